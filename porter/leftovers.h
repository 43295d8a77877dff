// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <utility>

// What a ported text still holds of the old test API, which the rules could not rewrite and a
// person has to: old test headers, QTTEST_ macros, QtTest... types, column and row calls that
// the rules left, and a data function's table that its signature lost but its body still uses.
// Comments and strings count like code, as the rules rewrite them too.
class LeftoverScan
{
public:
    // The kinds of finding, with the ids that SARIF reports give them.
    enum Kind { OldTestHeader, OldMacro, OldType, UnportedCall, RemovedTableParameter, KindCount };
    struct KindInfo
    {
        const char *id;
        const char *description;
        const char *help;
    };
    static const KindInfo &kindInfo(Kind kind);

    struct Finding
    {
        Kind kind;
        qint64 line;
        int column; // from 1, counting characters (bytes, as korvalt reads a line)
        QString what;
        QString hint; // empty when none is known
    };

    LeftoverScan();

    // Looks at one line as read and as ported, lines given in order and numbered from 1.
    void scanLine(qint64 lineNumber, const QString &lineRead, const QString &linePorted);
    // The findings so far, which the scan then forgets.
    QList<Finding> takeFindings() { return std::exchange(found, {}); }

private:
    void report(Kind kind, qint64 line, qsizetype at, const QString &what,
                const QString &hint = QString());

    QRegularExpression include;
    QRegularExpression oldMacro;
    QRegularExpression oldType;
    QRegularExpression oldCall;
    QRegularExpression tableParameter;
    QRegularExpression tableUse; // of the table being followed
    QString table;               // the data function's table, while inside its body
    int depth = 0;
    bool inBody = false;
    QList<Finding> found;
};
