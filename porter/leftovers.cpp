// SPDX-License-Identifier: MIT
#include "leftovers.h"

#include "rewritechain.h"

#include <cstring>

namespace {

// One of these is in every line that the expressions below can match: "qttest" for the header,
// "QTTEST_" for the macro, "QtTest" for the types (and "QtTestTable"), and the two call names.
const char *const candidateTexts[] = {"qttest", "QTTEST_", "QtTest", "defineElement", "newData"};

} // namespace

namespace {

// The first place at or after `from` in `data` where one of candidateTexts begins, or -1: one
// pass, each byte looked up in a table of the texts' first bytes.
qint64 nextCandidate(const char *data, qint64 size, qint64 from)
{
    // Two of the texts begin with Q and share one entry, so a marked byte says only that some text
    // may begin there.
    struct FirstBytes
    {
        bool starts[256] = {};
        FirstBytes()
        {
            for (const char *text : candidateTexts)
                starts[static_cast<uchar>(text[0])] = true;
        }
    };
    // Built once, at the first call, and only read after that.
    static const FirstBytes first;
    for (qint64 at = from; at < size; ++at) {
        // The cast keeps a byte above 127 from becoming a negative index where char is signed.
        if (!first.starts[static_cast<uchar>(data[at])])
            continue;
        for (const char *text : candidateTexts) {
            const auto length = static_cast<qint64>(std::strlen(text));
            // The length is tested before memcmp, so a text cut off by the end of the data is not
            // read past it: with "QtTe" as the last four bytes, 6 <= 4 fails.
            if (text[0] == data[at] && length <= size - at &&
                std::memcmp(data + at, text, static_cast<size_t>(length)) == 0)
                return at;
        }
    }
    return -1;
}

} // namespace

// Only the pointer is kept, so the piece must outlive this object.
LeftoverCandidates::LeftoverCandidates(const char *piece, qint64 pieceSize)
    : data(piece), size(pieceSize)
{
}

// A text that begins at `from` itself is found, so a caller that goes on must pass a place after
// the last result.
qint64 LeftoverCandidates::next(qint64 from)
{
    return nextCandidate(data, size, from);
}

// An upper-case letter must follow QtTest in oldType, so the new header <QtTest> and the qualifier
// QtTest:: do not match. The captures are used later: the header's name, the call's name and the
// table parameter's name.
LeftoverScan::LeftoverScan()
    : include(QStringLiteral("#\\s*include\\s*[<\"]([^>\"]*qttest[^>\"]*)[>\"]")),
      oldMacro(QStringLiteral("\\bQTTEST_\\w*")), oldType(QStringLiteral("\\bQtTest[A-Z]\\w*")),
      oldCall(QStringLiteral("\\b(defineElement|newData)\\s*\\(")),
      tableParameter(QStringLiteral("_data\\s*\\(\\s*QtTestTable\\s*&\\s*(\\w+)\\s*\\)"))
{
}

// The rows are indexed by Kind and must stay in the enum's order; a new kind needs its row here,
// or its texts are null. KindCount itself is no valid argument.
const LeftoverScan::KindInfo &LeftoverScan::kindInfo(Kind kind)
{
    static const KindInfo kinds[KindCount] = {
        {"old-test-header", "An #include of a QtTestLib 2.x test header",
         "The new API's header is <QtTest>; a project's own test header has its own new name."},
        {"old-macro", "A QTTEST_ macro that no rule renames",
         "The new API's macros are named QTEST_..."},
        {"old-type", "A QtTestLib 2.x type (QtTestTable, QtTestData, ...)",
         "Data functions take no table in the new API; the other types have no direct "
         "successor."},
        {"unported-call", "A defineElement( or newData( call that the rules could not rewrite",
         "Write it as QTest::addColumn<TYPE>(\"NAME\") or QTest::newRow(\"NAME\") on one "
         "line."},
        {"removed-table-parameter",
         "A data function's table that its signature lost but its body still uses",
         "Add columns with QTest::addColumn and rows with QTest::newRow."},
    };
    return kinds[kind];
}

// `at` counts from 0 and the column from 1, so a match at the line's start is in column 1.
void LeftoverScan::report(Kind kind, qint64 line, qsizetype at, const QString &what,
                          const QString &hint)
{
    found.append(Finding{kind, line, static_cast<int>(at) + 1, what, hint});
}

namespace {

bool holds(const QByteArray &line, const char *text)
{
    return ::memmem(line.constData(), static_cast<size_t>(line.size()), text, std::strlen(text));
}

// The expressions' \w and \s: QRegularExpression matches them in ASCII only.
bool isAsciiWord(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Where `table` is used in `line` as the expression (?<![\w.>:])TABLE\s*\. would find it, or -1.
qsizetype tableUseIn(const QByteArray &line, const QByteArray &table)
{
    // A rejected place does not end the search. With the table "data", the line "mydata.a data .b"
    // is rejected at 2, for the y before it, and gives 9, where a space and then the dot follow.
    for (auto at = line.indexOf(table); at >= 0; at = line.indexOf(table, at + 1)) {
        // At the line's start a space stands in for the missing character, so a use there counts.
        const char before = at > 0 ? line.at(at - 1) : ' ';
        if (isAsciiWord(before) || before == '.' || before == '>' || before == ':')
            continue;
        auto after = at + table.size();
        while (after < line.size() && isAsciiSpace(line.at(after)))
            ++after;
        if (after < line.size() && line.at(after) == '.')
            return at;
    }
    return -1;
}

} // namespace

// The expressions run only on the lines that hold their literal texts; the table is followed in
// the bytes.
void LeftoverScan::scanLine(qint64 lineNumber, const QByteArray &lineRead,
                            const QByteArray &linePorted)
{
    // Only the ported text is searched here, so an old name that a rule has rewritten gives no
    // finding.
    if (nextCandidate(linePorted.constData(), linePorted.size(), 0) >= 0)
        scanForOldApi(lineNumber, latin1String(linePorted));

    // A data function whose table the rules took out of its signature: its body is followed,
    // by its braces, for uses of the table.
    if (table.isEmpty() && holds(lineRead, "QtTestTable")) {
        const QRegularExpressionMatch signature = tableParameter.match(latin1String(lineRead));
        // The parameter must be in the line as read and gone from the ported one. A ported line
        // with a semicolon and no brace is a declaration, with no body to follow; a signature
        // alone on its line is followed, as its brace may come later.
        if (signature.hasMatch() && !tableParameter.match(latin1String(linePorted)).hasMatch() &&
            !(linePorted.contains(';') && !linePorted.contains('{'))) {
            // The captured name has at least one character, so a table that is not empty marks a
            // body being followed, until the body's end clears it.
            table = signature.captured(1).toLatin1();
            depth = 0;
            inBody = false;
        }
    }
    if (table.isEmpty())
        return;
    // Uses are looked for from the line with the first opening brace on. This comes before the
    // braces are counted, so the body's last line is searched too.
    if (inBody || linePorted.contains('{')) {
        const qsizetype use = tableUseIn(linePorted, table);
        // tableUseIn gives the first use only, so a line has at most one such finding.
        if (use >= 0)
            report(RemovedTableParameter, lineNumber, use,
                   QStringLiteral("the table '%1' that the data function no longer takes is "
                                  "still used")
                       .arg(QLatin1String(table)),
                   QStringLiteral("add columns with QTest::addColumn and rows with "
                                  "QTest::newRow"));
    }
    for (const char c : linePorted) {
        if (c == '{') {
            ++depth;
            inBody = true;
        } else if (c == '}') {
            --depth;
        }
    }
    // Without inBody, a signature whose brace is on the next line would end the following at once,
    // its depth being still 0. A body on one line goes to 1 and back to 0, and ends here in the
    // same call.
    if (inBody && depth <= 0)
        table.clear();
}

// Each expression goes over the whole line in turn, so a line's findings are grouped by kind and
// ordered by column only within a kind.
void LeftoverScan::scanForOldApi(qint64 lineNumber, const QString &linePorted)
{
    for (auto match = include.globalMatch(linePorted); match.hasNext();) {
        const QRegularExpressionMatch header = match.next();
        report(OldTestHeader, lineNumber, header.capturedStart(),
               QStringLiteral("old test header '%1'").arg(header.captured(1)),
               QStringLiteral("the new API's header is <QtTest> (a project's own test header "
                              "has its own new name)"));
    }
    for (auto match = oldMacro.globalMatch(linePorted); match.hasNext();) {
        const QRegularExpressionMatch macro = match.next();
        report(OldMacro, lineNumber, macro.capturedStart(),
               QStringLiteral("old macro '%1'").arg(macro.captured(0)),
               QStringLiteral("the new API's macros are named QTEST_..."));
    }
    for (auto match = oldType.globalMatch(linePorted); match.hasNext();) {
        const QRegularExpressionMatch type = match.next();
        const QString name = type.captured(0);
        // The whole name is compared, so a longer one that begins with QtTestLib is still
        // reported.
        if (name == QLatin1String("QtTestLib"))
            continue; // the library's name, in prose
        report(OldType, lineNumber, type.capturedStart(), QStringLiteral("old type '%1'").arg(name),
               name == QLatin1String("QtTestTable")
                   ? QStringLiteral("data functions take no table in the new API")
                   : QString());
    }
    // The column is that of the call's name, not of the object before it: "  t.newData(" gives
    // column 5.
    for (auto match = oldCall.globalMatch(linePorted); match.hasNext();) {
        const QRegularExpressionMatch callMatch = match.next();
        const QString call = callMatch.captured(1);
        report(UnportedCall, lineNumber, callMatch.capturedStart(1),
               QStringLiteral("old call '%1(' that the rules could not rewrite").arg(call),
               call == QLatin1String("defineElement")
                   ? QStringLiteral("write it as QTest::addColumn<TYPE>(\"NAME\") on one line")
                   : QStringLiteral("write it as QTest::newRow(\"NAME\") on one line"));
    }
}
