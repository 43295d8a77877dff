#include "rewritechain.h"

#include <QStringList>
#include <array>
#include <cstring>

namespace {

const char *const macroNames[] = {"VERIFY",      "FAIL",  "VERIFY2",      "COMPARE",
                                  "SKIP",        "VERIFY_EVENT", "EXPECT_FAIL", "FETCH",
                                  "FETCH_GLOBAL", "TEST",  "WARN"};

struct LiteralRenaming
{
    const char *from;
    const char *to;
};

const LiteralRenaming literalRenamings[] = {
    {"QTTEST_MAIN", "QTEST_MAIN"},
    {"QTTEST_APPLESS_MAIN", "QTEST_APPLESS_MAIN"},
    {"QTTEST_NOOP_MAIN", "QTEST_NOOP_MAIN"},
    {"QtTestEventLoop", "QTestEventLoop"},
    {"QtTestEventList", "QTestEventList"},
    {"QtTestAccessibility", "QTestAccessibility"},
    {"QTest::sleep", "QTest::qSleep"},
    {"QTest::wait", "QTest::qWait"},
};

// Every step needs one of these in the line as read. The rewrites insert only "QTest", "Q" before
// a macro name and fixed punctuation, and the one piece of text that a step can create for a
// later step is "QTest::" (from "QtTest::"), which "QtTest" already covers.
const char *const triggerTexts[] = {".defineElement", ".newData", "QtTest", "QTTEST_", "QTest::",
                                    "VERIFY",         "FAIL",     "COMPARE", "SKIP",   "FETCH",
                                    "TEST",           "WARN"};

// Finds the trigger texts by their first two bytes, so that most bytes of a line cost one lookup.
struct TriggerTable
{
    std::array<bool, 256> startsTrigger{};
    std::array<bool, 65536> startsTriggerPair{};

    TriggerTable()
    {
        for (const char *text : triggerTexts) {
            const auto first = static_cast<uchar>(text[0]);
            const auto second = static_cast<uchar>(text[1]);
            startsTrigger[first] = true;
            startsTriggerPair[(first << 8) | second] = true;
        }
    }
};

QRegExp compiled(const QString &pattern, bool minimal = false)
{
    QRegExp expression(pattern, Qt::CaseSensitive, QRegExp::RegExp);
    expression.setMinimal(minimal);
    return expression;
}

// What \w matches in a QRegExp pattern.
bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == QLatin1Char('_');
}

// The first index of the run of word characters that ends just before `end`.
int wordRunStart(const QString &line, int end)
{
    while (end > 0 && isWordCharacter(line.at(end - 1)))
        --end;
    return end;
}

// Replaces every match of `expression` at or after `from`, left to right and without overlap,
// with what `compose` appends for it. Searching the old text after each match is the same as
// searching the new text after the inserted one: only step 14 looks at the character before a
// match (through \b), and there the inserted text ends in the "(" that the match ended in.
template <typename Compose>
void replaceMatches(QString &line, const QRegExp &expression, int from, Compose compose)
{
    int at = expression.indexIn(line, from);
    if (at < 0)
        return;
    QString result;
    result.reserve(line.size() + 32);
    int copied = 0;
    do {
        result.append(line.midRef(copied, at - copied));
        compose(result, expression);
        copied = at + expression.matchedLength();
        at = expression.indexIn(line, copied);
    } while (at >= 0);
    result.append(line.midRef(copied));
    line = result;
}

} // namespace

RewriteChain::RewriteChain(Matching matching)
    : dataSignature(compiled(QStringLiteral("_data(\\s*)\\((\\s*)QtTestTable\\s*\\&\\s*\\w*\\s*\\)"))),
      columnDefinition(compiled(
          QStringLiteral("\\w+\\.defineElement\\s*\\(\\s*\"(.+)\"\\s*,\\s*\"(.+)\"\\s*\\)"), true)),
      rowCreation(compiled(QStringLiteral("\\*\\w+\\.newData(\\s*)(\\(\\s*\".*\"\\s*\\))"), true)),
      namespaceDeclaration(compiled(QStringLiteral("namespace(\\s+)QtTest"))),
      namespaceQualifier(compiled(QStringLiteral("QtTest(\\s*)::"))),
      shortcuts(matching == WithShortcuts)
{
    const QString macroPattern = QStringLiteral("\\b%1(\\s*\\()");
    for (const char *name : macroNames)
        macroCalls.append(compiled(macroPattern.arg(QLatin1String(name))));
}

bool RewriteChain::mayChange(const char *latin1, int size)
{
    static const TriggerTable table;
    const auto *bytes = reinterpret_cast<const uchar *>(latin1);
    for (int i = 0; i + 1 < size; ++i) {
        if (!table.startsTrigger[bytes[i]] ||
            !table.startsTriggerPair[(bytes[i] << 8) | bytes[i + 1]])
            continue;
        for (const char *text : triggerTexts) {
            const auto length = static_cast<int>(std::strlen(text));
            if (length <= size - i && std::memcmp(bytes + i, text, length) == 0)
                return true;
        }
    }
    return false;
}

QString RewriteChain::rewriteLine(const QString &line) const
{
    QString text = line;

    // Where the search for a step begins: -1 skips the step because its literal text is missing.
    auto startAt = [&](int literalAt) { return shortcuts ? literalAt : 0; };
    auto contains = [&](const char *literal) {
        return !shortcuts || text.contains(QLatin1String(literal));
    };

    // 1: a data function's table parameter goes away.
    if (contains("QtTestTable")) {
        const int from = startAt(text.indexOf(QLatin1String("_data")));
        if (from >= 0)
            replaceMatches(text, dataSignature, from, [](QString &out, const QRegExp &m) {
                out += QLatin1String("_data") + m.cap(1) + QLatin1String("()");
            });
    }

    // 2: column definitions become QTest::addColumn<Type>("name").
    int dot = startAt(text.indexOf(QLatin1String(".defineElement")));
    if (dot >= 0)
        replaceMatches(text, columnDefinition, wordRunStart(text, dot),
                       [](QString &out, const QRegExp &m) {
                           const QString type = m.cap(1);
                           out += QLatin1String("QTest::addColumn<") + type;
                           if (type.endsWith(QLatin1Char('>')))
                               out += QLatin1Char(' ');
                           out += QLatin1String(">(\"") + m.cap(2) + QLatin1String("\")");
                       });

    // 3: row creation becomes QTest::newRow("name").
    dot = startAt(text.indexOf(QLatin1String(".newData")));
    if (dot >= 0)
        replaceMatches(text, rowCreation, qMax(0, wordRunStart(text, dot) - 1),
                       [](QString &out, const QRegExp &m) {
                           out += QLatin1String("QTest::newRow") + m.cap(1) + m.cap(2);
                       });

    // 4 and 5: the namespace, declared and as a qualifier.
    if (contains("QtTest")) {
        const int from = startAt(text.indexOf(QLatin1String("namespace")));
        if (from >= 0)
            replaceMatches(text, namespaceDeclaration, from, [](QString &out, const QRegExp &m) {
                out += QLatin1String("namespace") + m.cap(1) + QLatin1String("QTest");
            });
    }
    const int qualifierAt = startAt(text.indexOf(QLatin1String("QtTest")));
    if (qualifierAt >= 0)
        replaceMatches(text, namespaceQualifier, qualifierAt, [](QString &out, const QRegExp &m) {
            out += QLatin1String("QTest") + m.cap(1) + QLatin1String("::");
        });

    // 6 to 13: renamed macros, types and calls.
    for (const LiteralRenaming &renaming : literalRenamings) {
        if (contains(renaming.from))
            text.replace(QLatin1String(renaming.from), QLatin1String(renaming.to),
                         Qt::CaseSensitive);
    }

    // 14: test macros get their "Q".
    for (int i = 0; i < macroCalls.size(); ++i) {
        const QLatin1String name(macroNames[i]);
        const int from = startAt(text.indexOf(name));
        if (from >= 0)
            replaceMatches(text, macroCalls.at(i), from, [name](QString &out, const QRegExp &m) {
                out += QLatin1Char('Q') + name + m.cap(1);
            });
    }
    return text;
}
