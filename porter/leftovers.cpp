// SPDX-License-Identifier: MIT
#include "leftovers.h"

LeftoverScan::LeftoverScan()
    : include(QStringLiteral("#\\s*include\\s*[<\"]([^>\"]*qttest[^>\"]*)[>\"]")),
      oldMacro(QStringLiteral("\\bQTTEST_\\w*")), oldType(QStringLiteral("\\bQtTest[A-Z]\\w*")),
      oldCall(QStringLiteral("\\b(defineElement|newData)\\s*\\(")),
      tableParameter(QStringLiteral("_data\\s*\\(\\s*QtTestTable\\s*&\\s*(\\w+)\\s*\\)"))
{
}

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

void LeftoverScan::report(Kind kind, qint64 line, qsizetype at, const QString &what,
                          const QString &hint)
{
    found.append(Finding{kind, line, static_cast<int>(at) + 1, what, hint});
}

void LeftoverScan::scanLine(qint64 lineNumber, const QString &lineRead, const QString &linePorted)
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
        if (name == QLatin1String("QtTestLib"))
            continue; // the library's name, in prose
        report(OldType, lineNumber, type.capturedStart(), QStringLiteral("old type '%1'").arg(name),
               name == QLatin1String("QtTestTable")
                   ? QStringLiteral("data functions take no table in the new API")
                   : QString());
    }
    for (auto match = oldCall.globalMatch(linePorted); match.hasNext();) {
        const QRegularExpressionMatch callMatch = match.next();
        const QString call = callMatch.captured(1);
        report(UnportedCall, lineNumber, callMatch.capturedStart(1),
               QStringLiteral("old call '%1(' that the rules could not rewrite").arg(call),
               call == QLatin1String("defineElement")
                   ? QStringLiteral("write it as QTest::addColumn<TYPE>(\"NAME\") on one line")
                   : QStringLiteral("write it as QTest::newRow(\"NAME\") on one line"));
    }

    // A data function whose table the rules took out of its signature: its body is followed,
    // by its braces, for uses of the table.
    const QRegularExpressionMatch signature = tableParameter.match(lineRead);
    if (table.isEmpty() && signature.hasMatch() && !tableParameter.match(linePorted).hasMatch() &&
        !(linePorted.contains(QLatin1Char(';')) && !linePorted.contains(QLatin1Char('{')))) {
        table = signature.captured(1);
        tableUse.setPattern(
            QStringLiteral("(?<![\\w.>:])%1\\s*\\.").arg(QRegularExpression::escape(table)));
        depth = 0;
        inBody = false;
    }
    if (table.isEmpty())
        return;
    if (inBody || linePorted.contains(QLatin1Char('{'))) {
        const QRegularExpressionMatch use = tableUse.match(linePorted);
        if (use.hasMatch())
            report(RemovedTableParameter, lineNumber, use.capturedStart(),
                   QStringLiteral("the table '%1' that the data function no longer takes is "
                                  "still used")
                       .arg(table),
                   QStringLiteral("add columns with QTest::addColumn and rows with "
                                  "QTest::newRow"));
    }
    for (const QChar c : linePorted) {
        if (c == QLatin1Char('{')) {
            ++depth;
            inBody = true;
        } else if (c == QLatin1Char('}')) {
            --depth;
        }
    }
    if (inBody && depth <= 0)
        table.clear();
}
