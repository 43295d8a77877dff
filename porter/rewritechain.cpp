// SPDX-License-Identifier: MIT
#include "rewritechain.h"

#include "literalmatchers.h"
#include "triggers.h"

#include <algorithm>
#include <cstring>

namespace {

const char *const macroNames[] = {"VERIFY",       "FAIL",         "VERIFY2",     "COMPARE",
                                  "SKIP",         "VERIFY_EVENT", "EXPECT_FAIL", "FETCH",
                                  "FETCH_GLOBAL", "TEST",         "WARN"};

const unsigned macroTriggers[] = {VerifyName, FailName,   VerifyName, CompareName,
                                  SkipName,   VerifyName, FailName,   FetchName,
                                  FetchName,  TestName,   WarnName};

QRegExp compiled(const QString &pattern, bool minimal = false)
{
    QRegExp expression(pattern, Qt::CaseSensitive, QRegExp::RegExp);
    expression.setMinimal(minimal);
    return expression;
}

// The two kinds of text that the steps rewrite: a QString for plain matching, where the
// expressions do the matching, and the Latin-1 bytes of a line for the shortcuts, where the
// hand-written matchers do. The replacements are composed alike for both.
void append(QString &out, QStringView text)
{
    out += text;
}

void append(QString &out, QLatin1String text)
{
    out += text;
}

void append(QByteArray &out, QLatin1String text)
{
    out.append(text.data(), static_cast<int>(text.size()));
}

QStringView part(const QString &text, int at, int length)
{
    return QStringView(text).mid(at, length);
}

QLatin1String part(const QByteArray &text, int at, int length)
{
    return QLatin1String(text.constData() + at, length);
}

int lengthOf(const QString &text)
{
    return static_cast<int>(text.size());
}

int lengthOf(const QByteArray &text)
{
    return static_cast<int>(text.size());
}

Latin1Line lineOf(const QByteArray &text)
{
    return Latin1Line{text.constData(), lengthOf(text)};
}

// One match, as the replacement is composed from it: where it begins (-1 when there is none),
// the whole and its first two captures, as views of the text.
template <typename View>
struct Match
{
    int at = -1;
    View whole;
    View first;
    View second;
};

Match<QStringView> regExpMatch(const QString &line, const QRegExp &expression, int at)
{
    if (at < 0)
        return {};
    auto capture = [&](int n) {
        return n <= expression.captureCount()
                   ? part(line, expression.pos(n), lengthOf(expression.cap(n)))
                   : QStringView();
    };
    return {at, part(line, at, expression.matchedLength()), capture(1), capture(2)};
}

// The second capture of a hand-found match runs from its first to its end, unless it has its own.
Match<QLatin1String> foundMatch(const QByteArray &line, const FoundMatch &found)
{
    if (!found.found())
        return {};
    const int firstEnd = found.captureAt + found.captureLength;
    const QLatin1String second = found.secondAt >= 0
                                     ? part(line, found.secondAt, found.secondLength)
                                     : part(line, firstEnd, found.at + found.length - firstEnd);
    return {found.at, part(line, found.at, found.length),
            part(line, found.captureAt, found.captureLength), second};
}

// Replaces the matches that `search(from)` finds in `line`, each the first at or after `from`,
// left to right and without overlap, with what `compose` appends for it. Searching the old text
// after each match is the same as searching the new text after the inserted one: only step 14
// looks at the character before a match (through \b), and there the inserted text ends in the
// "(" that the match ended in.
template <typename Text, typename Search, typename Compose>
void composeMatches(Text &line, Search search, Compose compose)
{
    auto match = search(0);
    if (match.at < 0)
        return;
    Text result;
    result.reserve(line.size() + 32);
    int copied = 0;
    do {
        append(result, part(line, copied, match.at - copied));
        compose(result, match);
        copied = match.at + static_cast<int>(match.whole.size());
        match = search(copied);
    } while (match.at >= 0);
    append(result, part(line, copied, lengthOf(line) - copied));
    line = result;
}

// Replaces every match of `expression`, searched for from wherever the last one ended.
template <typename Compose>
void replaceMatches(QString &line, const QRegExp &expression, Compose compose)
{
    composeMatches(
        line,
        [&](int from) { return regExpMatch(line, expression, expression.indexIn(line, from)); },
        compose);
}

// Replaces every match that the hand-written `find(line, from)` finds.
template <typename Find, typename Compose>
void replaceFound(QByteArray &line, Find find, Compose compose)
{
    composeMatches(
        line, [&](int from) { return foundMatch(line, find(lineOf(line), from)); }, compose);
}

// The first index of the run of word characters that ends just before `end`.
int wordRunStart(const Latin1Line &line, int end)
{
    while (end > 0 && isRegExpWordCharacter(line.at(end - 1)))
        --end;
    return end;
}

// Step 2's matches, each holding ".defineElement" right after a run of word characters that
// starts the match. A match that uses one occurrence of the literal succeeds or fails alike from
// anywhere in the run before it, since the run cannot reach another: so only the run's start (or
// `from`, within it) is tried, and after a failure the search goes on from the next occurrence.
// An unanchored search would try every place in the run, each time across the rest of it, which
// takes time that grows with the square of the line's length; so would trying every occurrence
// when the names after each fail.
FoundMatch findColumnDefinition(const Latin1Line &line, int from)
{
    const QLatin1String literal(".defineElement");
    for (int at = indexOfLatin1(line, literal, from); at >= 0;
         at = indexOfLatin1(line, literal, at + 1)) {
        const FoundMatch found = matchColumnDefinitionAt(line, qMax(from, wordRunStart(line, at)));
        if (found.found() || found.noneLater)
            return found;
    }
    return {};
}

// The steps' replacements, for either kind of text.
const auto dropTable = [](auto &out, const auto &m) {
    append(out, QLatin1String("_data"));
    append(out, m.first);
    append(out, QLatin1String("()"));
};
const auto addColumn = [](auto &out, const auto &m) {
    append(out, QLatin1String("QTest::addColumn<"));
    append(out, m.first);
    if (m.first.endsWith(QLatin1Char('>')))
        append(out, QLatin1String(" "));
    append(out, QLatin1String(">(\""));
    append(out, m.second);
    append(out, QLatin1String("\")"));
};
const auto newRow = [](auto &out, const auto &m) {
    append(out, QLatin1String("QTest::newRow"));
    append(out, m.first);
    append(out, m.second);
};
const auto newNamespace = [](auto &out, const auto &m) {
    append(out, QLatin1String("namespace"));
    append(out, m.first);
    append(out, QLatin1String("QTest"));
};
const auto newQualifier = [](auto &out, const auto &m) {
    append(out, QLatin1String("QTest"));
    append(out, m.first);
    append(out, QLatin1String("::"));
};
const auto withQ = [](auto &out, const auto &m) {
    append(out, QLatin1String("Q"));
    append(out, m.whole);
};

// A composer as a function for each kind of text, so that a rule's row can hold it.
using ComposeString = void (*)(QString &, const Match<QStringView> &);
using ComposeBytes = void (*)(QByteArray &, const Match<QLatin1String> &);

template <const auto &Compose>
void composeString(QString &out, const Match<QStringView> &match)
{
    Compose(out, match);
}

template <const auto &Compose>
void composeBytes(QByteArray &out, const Match<QLatin1String> &match)
{
    Compose(out, match);
}

// One rule of the chain, from which the plain chain, the shortcut chain and --list-rules are all
// built: its name and what it rewrites; its expression, or the literal text it renames; the
// trigger text that a line must hold for it to run; and its hand-written matcher and
// replacement. The test macros' rule is one row over the macro names.
struct Rule
{
    enum Kind { Expression, Literal, TestMacros };
    const char *name;
    const char *what;
    Kind kind;
    const char *pattern; // the expression; for a literal rule, the text it renames
    bool minimal;
    const char *renamed; // for a literal rule, the new text
    unsigned trigger;    // for the test macros, each name's own (macroTriggers)
    FoundMatch (*find)(const Latin1Line &line, int from);
    ComposeString composeText;
    ComposeBytes composeLatin1;
};

const Rule rules[] = {
    {"table-parameter", "a data function's QtTestTable & parameter is dropped", Rule::Expression,
     "_data(\\s*)\\((\\s*)QtTestTable\\s*\\&\\s*\\w*\\s*\\)", false, nullptr, OldNamespace,
     findDataSignature, composeString<dropTable>, composeBytes<dropTable>},
    {"column-definition",
     "t.defineElement(\"TYPE\", \"NAME\") becomes QTest::addColumn<TYPE>(\"NAME\")",
     Rule::Expression, "\\w+\\.defineElement\\s*\\(\\s*\"(.+)\"\\s*,\\s*\"(.+)\"\\s*\\)", true,
     nullptr, ColumnCall, findColumnDefinition, composeString<addColumn>, composeBytes<addColumn>},
    {"row-definition", "*t.newData(\"NAME\") becomes QTest::newRow(\"NAME\")", Rule::Expression,
     "\\*\\w+\\.newData(\\s*)(\\(\\s*\".*\"\\s*\\))", true, nullptr, RowCall, findRowCreation,
     composeString<newRow>, composeBytes<newRow>},
    {"namespace", "namespace QtTest becomes namespace QTest", Rule::Expression,
     "namespace(\\s+)QtTest", false, nullptr, OldNamespace, findNamespaceDeclaration,
     composeString<newNamespace>, composeBytes<newNamespace>},
    {"qualifier", "QtTest:: becomes QTest::", Rule::Expression, "QtTest(\\s*)::", false, nullptr,
     OldNamespace, findNamespaceQualifier, composeString<newQualifier>, composeBytes<newQualifier>},
    {"main-macro", "QTTEST_MAIN becomes QTEST_MAIN", Rule::Literal, "QTTEST_MAIN", false,
     "QTEST_MAIN", OldMainMacro, nullptr, nullptr, nullptr},
    {"appless-main-macro", "QTTEST_APPLESS_MAIN becomes QTEST_APPLESS_MAIN", Rule::Literal,
     "QTTEST_APPLESS_MAIN", false, "QTEST_APPLESS_MAIN", OldMainMacro, nullptr, nullptr, nullptr},
    {"noop-main-macro", "QTTEST_NOOP_MAIN becomes QTEST_NOOP_MAIN", Rule::Literal,
     "QTTEST_NOOP_MAIN", false, "QTEST_NOOP_MAIN", OldMainMacro, nullptr, nullptr, nullptr},
    {"event-loop", "QtTestEventLoop becomes QTestEventLoop", Rule::Literal, "QtTestEventLoop",
     false, "QTestEventLoop", OldEventType, nullptr, nullptr, nullptr},
    {"event-list", "QtTestEventList becomes QTestEventList", Rule::Literal, "QtTestEventList",
     false, "QTestEventList", OldEventType, nullptr, nullptr, nullptr},
    {"accessibility", "QtTestAccessibility becomes QTestAccessibility", Rule::Literal,
     "QtTestAccessibility", false, "QTestAccessibility", OldAccessibility, nullptr, nullptr,
     nullptr},
    {"sleep", "QTest::sleep becomes QTest::qSleep", Rule::Literal, "QTest::sleep", false,
     "QTest::qSleep", SleepCall, nullptr, nullptr, nullptr},
    {"wait", "QTest::wait becomes QTest::qWait", Rule::Literal, "QTest::wait", false,
     "QTest::qWait", WaitCall, nullptr, nullptr, nullptr},
    {"test-macros",
     "VERIFY, FAIL, VERIFY2, COMPARE, SKIP, VERIFY_EVENT, EXPECT_FAIL, FETCH, FETCH_GLOBAL, TEST "
     "and WARN get their Q",
     Rule::TestMacros, "\\b%1(\\s*\\()", false, nullptr, 0, nullptr, composeString<withQ>,
     composeBytes<withQ>},
};
constexpr int ruleCount = sizeof(rules) / sizeof(rules[0]);
static_assert(ruleCount == 14, "the chain has fourteen rules");
static_assert(sizeof(macroNames) / sizeof(macroNames[0]) ==
                  sizeof(macroTriggers) / sizeof(macroTriggers[0]),
              "a trigger for each macro name");

} // namespace

const QVector<RewriteChain::RuleInfo> &RewriteChain::rules()
{
    static const QVector<RuleInfo> all = [] {
        QVector<RuleInfo> listed;
        for (const Rule &rule : ::rules)
            listed.append(RuleInfo{rule.name, rule.what});
        return listed;
    }();
    return all;
}

RewriteChain::RewriteChain(Matching matching) : shortcuts(matching == WithShortcuts)
{
    for (const Rule &rule : ::rules) {
        if (rule.kind == Rule::Expression) {
            expressions.append(compiled(QString::fromLatin1(rule.pattern), rule.minimal));
        } else if (rule.kind == Rule::TestMacros) {
            for (const char *name : macroNames)
                expressions.append(compiled(
                    QString::fromLatin1(rule.pattern).arg(QLatin1String(name)), rule.minimal));
        }
    }
}

TextOffset RewriteChain::findTrigger(const char *latin1, TextOffset size, TextOffset from)
{
    unsigned found = 0;
    return nextTrigger(reinterpret_cast<const uchar *>(latin1), size, from, &found);
}

bool RewriteChain::mayChange(const char *latin1, TextOffset size)
{
    return findTrigger(latin1, size, 0) >= 0;
}

unsigned RewriteChain::triggersIn(const char *latin1, TextOffset size)
{
    const auto *bytes = reinterpret_cast<const uchar *>(latin1);
    unsigned all = 0;
    unsigned found = 0;
    for (TextOffset at = nextTrigger(bytes, size, 0, &found); at >= 0;
         at = nextTrigger(bytes, size, at + 1, &found))
        all |= found;
    return all;
}

QString RewriteChain::rewriteLine(const QString &line) const
{
    const bool latin1 =
        std::all_of(line.cbegin(), line.cend(), [](QChar c) { return c.unicode() <= 0xff; });
    if (shortcuts && latin1) {
        const QByteArray bytes = line.toLatin1();
        QByteArray ported;
        return rewriteLatin1(bytes.constData(), bytes.size(), &ported) ? latin1String(ported)
                                                                       : line;
    }
    return rewriteWithExpressions(line);
}

// With shortcuts, a step runs only when the line holds its trigger text, and its matches are
// found by hand. Korvalt's lines are read as Latin-1, so this is how every line of a file is
// rewritten.
bool RewriteChain::rewriteLatin1(const char *latin1, TextOffset size, QByteArray *ported) const
{
    if (!shortcuts) {
        const QString line = QString::fromLatin1(latin1, static_cast<int>(size));
        const QString rewritten = rewriteWithExpressions(line);
        if (rewritten == line)
            return false;
        *ported = rewritten.toLatin1();
        return true;
    }
    const unsigned triggers = triggersIn(latin1, size);
    if (triggers == 0)
        return false;
    QByteArray text(latin1, static_cast<int>(size));
    for (const Rule &rule : ::rules) {
        switch (rule.kind) {
        case Rule::Expression:
            if (triggers & rule.trigger)
                replaceFound(text, rule.find, rule.composeLatin1);
            break;
        case Rule::Literal: {
            if (!(triggers & rule.trigger))
                break;
            const QLatin1String from(rule.pattern);
            const QLatin1String to(rule.renamed);
            replaceFound(
                text,
                [from](const Latin1Line &line, int at) {
                    return FoundMatch{indexOfLatin1(line, from, at), static_cast<int>(from.size())};
                },
                [to](QByteArray &out, const Match<QLatin1String> &) { append(out, to); });
            break;
        }
        case Rule::TestMacros:
            for (std::size_t i = 0; i < std::size(macroNames); ++i) {
                if (!(triggers & macroTriggers[i]))
                    continue;
                const QLatin1String name(macroNames[i]);
                replaceFound(
                    text,
                    [name](const Latin1Line &line, int from) {
                        return findMacroCall(line, name, from);
                    },
                    rule.composeLatin1);
            }
            break;
        }
    }
    if (text.size() == size &&
        std::memcmp(text.constData(), latin1, static_cast<size_t>(size)) == 0)
        return false;
    *ported = text;
    return true;
}

// Plain matching: every expression over every whole line, in the order of the rules.
QString RewriteChain::rewriteWithExpressions(const QString &line) const
{
    QString text = line;
    int expression = 0;
    for (const Rule &rule : ::rules) {
        switch (rule.kind) {
        case Rule::Expression:
            replaceMatches(text, expressions.at(expression++), rule.composeText);
            break;
        case Rule::Literal:
            text.replace(QLatin1String(rule.pattern), QLatin1String(rule.renamed),
                         Qt::CaseSensitive);
            break;
        case Rule::TestMacros:
            for (std::size_t i = 0; i < std::size(macroNames); ++i)
                replaceMatches(text, expressions.at(expression++), rule.composeText);
            break;
        }
    }
    return text;
}
