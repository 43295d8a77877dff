// SPDX-License-Identifier: MIT
#include "rewritechain.h"

#include "literalmatchers.h"

#include <array>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

const char *const macroNames[] = {"VERIFY",       "FAIL",         "VERIFY2",     "COMPARE",
                                  "SKIP",         "VERIFY_EVENT", "EXPECT_FAIL", "FETCH",
                                  "FETCH_GLOBAL", "TEST",         "WARN"};

// Literal texts that the steps need, one bit each; a step runs only when the line as read holds
// its bit. That is enough because no step creates a trigger text for a later step: the rewrites
// insert "QTest", a "Q" directly before a macro name and fixed punctuation, and the one text that
// a step makes for a later one, "QTest::sleep" or "QTest::wait" from "QtTest::...", keeps the
// "::sleep" or "::wait" that the line already held.
enum Trigger : unsigned {
    ColumnCall = 1u << 0,
    RowCall = 1u << 1,
    OldNamespace = 1u << 2,
    OldMainMacro = 1u << 3,
    OldEventType = 1u << 4,
    OldAccessibility = 1u << 5,
    SleepCall = 1u << 6,
    WaitCall = 1u << 7,
    VerifyName = 1u << 8, // VERIFY, VERIFY2, VERIFY_EVENT
    FailName = 1u << 9,   // FAIL, EXPECT_FAIL
    CompareName = 1u << 10,
    SkipName = 1u << 11,
    FetchName = 1u << 12, // FETCH, FETCH_GLOBAL
    TestName = 1u << 13,
    WarnName = 1u << 14,
    AllTriggers = (1u << 15) - 1
};

struct TriggerText
{
    const char *text;
    int length;
    unsigned bit;
};

const TriggerText triggerTexts[] = {
    {".defineElement", 14, ColumnCall},
    {".newData", 8, RowCall},
    {"QtTest", 6, OldNamespace},
    {"QTTEST_", 7, OldMainMacro},
    {"QtTestEvent", 11, OldEventType},
    {"QtTestAccessibility", 19, OldAccessibility},
    {"::sleep", 7, SleepCall},
    {"::wait", 6, WaitCall},
    {"VERIFY", 6, VerifyName},
    {"FAIL", 4, FailName},
    {"COMPARE", 7, CompareName},
    {"SKIP", 4, SkipName},
    {"FETCH", 5, FetchName},
    {"TEST", 4, TestName},
    {"WARN", 4, WarnName},
};

const unsigned macroTriggers[] = {VerifyName, FailName,   VerifyName, CompareName,
                                  SkipName,   VerifyName, FailName,   FetchName,
                                  FetchName,  TestName,   WarnName};

struct LiteralRenaming
{
    const char *from;
    const char *to;
    unsigned trigger;
};

const LiteralRenaming literalRenamings[] = {
    {"QTTEST_MAIN", "QTEST_MAIN", OldMainMacro},
    {"QTTEST_APPLESS_MAIN", "QTEST_APPLESS_MAIN", OldMainMacro},
    {"QTTEST_NOOP_MAIN", "QTEST_NOOP_MAIN", OldMainMacro},
    {"QtTestEventLoop", "QTestEventLoop", OldEventType},
    {"QtTestEventList", "QTestEventList", OldEventType},
    {"QtTestAccessibility", "QTestAccessibility", OldAccessibility},
    {"QTest::sleep", "QTest::qSleep", SleepCall},
    {"QTest::wait", "QTest::qWait", WaitCall},
};

// Finds the trigger texts by their first two characters, so that most characters of a line cost
// one lookup in a small table, and a pair that starts some trigger text is checked only against
// the texts that start with it.
struct TriggerTable
{
    static constexpr int textCount = sizeof(triggerTexts) / sizeof(triggerTexts[0]);

    std::array<bool, 256> startsTrigger{};
    std::array<quint16, 65536> textsStartingWithPair{}; // a bit for each entry of triggerTexts
#ifdef __SSE2__
    __m128i firstBytes[textCount] = {}; // each distinct first byte, in every lane
    int firstByteCount = 0;
#endif

    TriggerTable()
    {
        for (int i = 0; i < textCount; ++i) {
            const auto first = static_cast<uchar>(triggerTexts[i].text[0]);
            const auto second = static_cast<uchar>(triggerTexts[i].text[1]);
#ifdef __SSE2__
            if (!startsTrigger[first])
                firstBytes[firstByteCount++] = _mm_set1_epi8(static_cast<char>(first));
#endif
            startsTrigger[first] = true;
            textsStartingWithPair[(first << 8) | second] |= static_cast<quint16>(1u << i);
        }
    }
};

const TriggerTable &triggerTable()
{
    static const TriggerTable table;
    return table;
}

// The bits of the trigger texts that begin at `i`. Characters beyond Latin-1 are part of none.
template <typename Char>
unsigned triggersAt(const TriggerTable &table, const Char *text, TextOffset size, TextOffset i)
{
    const unsigned first = text[i];
    if (i + 1 >= size || first > 0xff || !table.startsTrigger[first])
        return 0;
    const unsigned second = text[i + 1];
    unsigned candidates = second > 0xff ? 0 : table.textsStartingWithPair[(first << 8) | second];
    unsigned found = 0;
    for (int t = 0; candidates; ++t, candidates >>= 1) {
        const TriggerText &trigger = triggerTexts[t];
        if (!(candidates & 1) || trigger.length > size - i)
            continue;
        int matched = 2;
        while (matched < trigger.length && static_cast<unsigned>(text[i + matched]) ==
                                               static_cast<uchar>(trigger.text[matched]))
            ++matched;
        if (matched == trigger.length)
            found |= trigger.bit;
    }
    return found;
}

// The bits of all the trigger texts in `text`.
unsigned findTriggers(const ushort *text, TextOffset size)
{
    const TriggerTable &table = triggerTable();
    unsigned found = 0;
    for (TextOffset i = 0; i + 1 < size; ++i)
        found |= triggersAt(table, text, size, i);
    return found;
}

QRegExp compiled(const QString &pattern, bool minimal = false)
{
    QRegExp expression(pattern, Qt::CaseSensitive, QRegExp::RegExp);
    expression.setMinimal(minimal);
    return expression;
}

// The first index of the run of word characters that ends just before `end`.
int wordRunStart(const QString &line, int end)
{
    while (end > 0 && isRegExpWordCharacter(line.at(end - 1)))
        --end;
    return end;
}

// One match, as the replacement is composed from it: the whole and its first two captures.
struct Match
{
    int at = -1; // -1 when there is none
    QStringView whole;
    QStringView first;
    QStringView second;
};

Match regExpMatch(const QString &line, const QRegExp &expression, int at)
{
    if (at < 0)
        return {};
    auto capture = [&](int n) {
        return n <= expression.captureCount()
                   ? QStringView(line).mid(expression.pos(n), expression.cap(n).size())
                   : QStringView();
    };
    return Match{at, QStringView(line).mid(at, expression.matchedLength()), capture(1), capture(2)};
}

// The second capture of a hand-found match runs from its first to its end, unless it has its own.
Match foundMatch(const QString &line, const FoundMatch &found)
{
    if (!found.found())
        return {};
    const int firstEnd = found.captureAt + found.captureLength;
    const QStringView second =
        found.secondAt >= 0 ? QStringView(line).mid(found.secondAt, found.secondLength)
                            : QStringView(line).mid(firstEnd, found.at + found.length - firstEnd);
    return Match{found.at, QStringView(line).mid(found.at, found.length),
                 QStringView(line).mid(found.captureAt, found.captureLength), second};
}

// Replaces the matches that `search(from)` finds in `line`, each the first at or after `from`,
// left to right and without overlap, with what `compose` appends for it. Searching the old text
// after each match is the same as searching the new text after the inserted one: only step 14
// looks at the character before a match (through \b), and there the inserted text ends in the
// "(" that the match ended in.
template <typename Search, typename Compose>
void composeMatches(QString &line, Search search, Compose compose)
{
    Match match = search(0);
    if (match.at < 0)
        return;
    QString result;
    result.reserve(line.size() + 32);
    int copied = 0;
    do {
        result.append(QStringView(line).mid(copied, match.at - copied));
        compose(result, match);
        copied = match.at + static_cast<int>(match.whole.size());
        match = search(copied);
    } while (match.at >= 0);
    result.append(QStringView(line).mid(copied));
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
void replaceFound(QString &line, Find find, Compose compose)
{
    composeMatches(
        line, [&](int from) { return foundMatch(line, find(line, from)); }, compose);
}

// Step 2's matches, each holding ".defineElement" right after a run of word characters that
// starts the match. A match that uses one occurrence of the literal succeeds or fails alike from
// anywhere in the run before it, since the run cannot reach another: so only the run's start (or
// `from`, within it) is tried, and after a failure the search goes on from the next occurrence.
// An unanchored search would try every place in the run, each time across the rest of it, which
// takes time that grows with the square of the line's length; so would trying every occurrence
// when the names after each fail.
template <typename Compose>
void replaceColumnDefinitions(QString &line, Compose compose)
{
    const QLatin1String literal(".defineElement");
    composeMatches(
        line,
        [&](int from) {
            for (int at = indexOfLatin1(line, literal, from); at >= 0;
                 at = indexOfLatin1(line, literal, at + 1)) {
                const FoundMatch found =
                    matchColumnDefinitionAt(line, qMax(from, wordRunStart(line, at)));
                if (found.found() || found.noneLater)
                    return foundMatch(line, found);
            }
            return Match{};
        },
        compose);
}

} // namespace

RewriteChain::RewriteChain(Matching matching)
    : dataSignature(
          compiled(QStringLiteral("_data(\\s*)\\((\\s*)QtTestTable\\s*\\&\\s*\\w*\\s*\\)"))),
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

TextOffset RewriteChain::findTrigger(const char *latin1, TextOffset size, TextOffset from)
{
    const TriggerTable &table = triggerTable();
    const auto *bytes = reinterpret_cast<const uchar *>(latin1);
    TextOffset i = from;
#ifdef __SSE2__
    // Sixteen bytes at a time: only a byte that begins some trigger text is looked at further.
    for (; i + 16 <= size; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i));
        __m128i starts = _mm_setzero_si128();
        for (int f = 0; f < table.firstByteCount; ++f)
            starts = _mm_or_si128(starts, _mm_cmpeq_epi8(block, table.firstBytes[f]));
        for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(starts)); mask; mask &= mask - 1) {
            const TextOffset at = i + __builtin_ctz(mask);
            if (triggersAt(table, bytes, size, at))
                return at;
        }
    }
#endif
    for (; i < size; ++i) {
        if (triggersAt(table, bytes, size, i))
            return i;
    }
    return -1;
}

bool RewriteChain::mayChange(const char *latin1, TextOffset size)
{
    return findTrigger(latin1, size, 0) >= 0;
}

// With shortcuts, a step runs only when the line holds its trigger text, and its matches are
// found by hand; plain matching runs
// every expression over every whole line.
QString RewriteChain::rewriteLine(const QString &line) const
{
    const unsigned triggers = shortcuts ? findTriggers(line.utf16(), line.size()) : AllTriggers;
    if (triggers == 0)
        return line;
    QString text = line;

    // 1: a data function's table parameter goes away.
    auto dropTable = [](QString &out, const Match &m) {
        out += QLatin1String("_data");
        out += m.first;
        out += QLatin1String("()");
    };
    if ((triggers & OldNamespace) && shortcuts)
        replaceFound(text, findDataSignature, dropTable);
    else if (triggers & OldNamespace)
        replaceMatches(text, dataSignature, dropTable);

    // 2: column definitions become QTest::addColumn<Type>("name").
    auto addColumn = [](QString &out, const Match &m) {
        out += QLatin1String("QTest::addColumn<");
        out += m.first;
        if (m.first.endsWith(QLatin1Char('>')))
            out += QLatin1Char(' ');
        out += QLatin1String(">(\"");
        out += m.second;
        out += QLatin1String("\")");
    };
    if ((triggers & ColumnCall) && shortcuts)
        replaceColumnDefinitions(text, addColumn);
    else if (triggers & ColumnCall)
        replaceMatches(text, columnDefinition, addColumn);

    // 3: row creation becomes QTest::newRow("name").
    auto newRow = [](QString &out, const Match &m) {
        out += QLatin1String("QTest::newRow");
        out += m.first;
        out += m.second;
    };
    if ((triggers & RowCall) && shortcuts)
        replaceFound(text, findRowCreation, newRow);
    else if (triggers & RowCall)
        replaceMatches(text, rowCreation, newRow);

    // 4 and 5: the namespace, declared and as a qualifier.
    auto newNamespace = [](QString &out, const Match &m) {
        out += QLatin1String("namespace");
        out += m.first;
        out += QLatin1String("QTest");
    };
    auto newQualifier = [](QString &out, const Match &m) {
        out += QLatin1String("QTest");
        out += m.first;
        out += QLatin1String("::");
    };
    if ((triggers & OldNamespace) && shortcuts) {
        replaceFound(text, findNamespaceDeclaration, newNamespace);
        replaceFound(text, findNamespaceQualifier, newQualifier);
    } else if (triggers & OldNamespace) {
        replaceMatches(text, namespaceDeclaration, newNamespace);
        replaceMatches(text, namespaceQualifier, newQualifier);
    }

    // 6 to 13: renamed macros, types and calls.
    for (const LiteralRenaming &renaming : literalRenamings) {
        if (!(triggers & renaming.trigger))
            continue;
        const QLatin1String from(renaming.from);
        const QLatin1String to(renaming.to);
        if (shortcuts)
            replaceFound(
                text,
                [from](const QString &s, int at) {
                    return FoundMatch{indexOfLatin1(s, from, at), static_cast<int>(from.size())};
                },
                [to](QString &out, const Match &) { out += to; });
        else
            text.replace(from, to, Qt::CaseSensitive);
    }

    // 14: test macros get their "Q".
    auto withQ = [](QString &out, const Match &m) {
        out += QLatin1Char('Q');
        out += m.whole;
    };
    for (int i = 0; i < macroCalls.size(); ++i) {
        if (!(triggers & macroTriggers[i]))
            continue;
        if (shortcuts) {
            const QLatin1String name(macroNames[i]);
            replaceFound(
                text, [name](const QString &s, int from) { return findMacroCall(s, name, from); },
                withQ);
        } else {
            replaceMatches(text, macroCalls.at(i), withQ);
        }
    }
    return text;
}
