// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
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

    // Looks at one line as read and as ported, as their Latin-1 bytes, lines given in order and
    // numbered from 1.
    void scanLine(qint64 lineNumber, const QByteArray &lineRead, const QByteArray &linePorted);
    // While a data function's body is followed, every line must be scanned.
    bool followingTable() const { return !table.isEmpty(); }
    // The findings so far, which the scan then forgets.
    QList<Finding> takeFindings() { return std::exchange(found, {}); }

private:
    void scanForOldApi(qint64 lineNumber, const QString &linePorted);
    void report(Kind kind, qint64 line, qsizetype at, const QString &what,
                const QString &hint = QString());

    QRegularExpression include;
    QRegularExpression oldMacro;
    QRegularExpression oldType;
    QRegularExpression oldCall;
    QRegularExpression tableParameter;
    QByteArray table; // the data function's table, while inside its body
    int depth = 0;
    bool inBody = false;
    QList<Finding> found;
};

// Where in a piece of a file lines begin that may hold a finding: every finding needs one of a
// few literal texts in the line as read (the rules remove such texts, they never make them),
// so the lines between are passed by without building a string.
class LeftoverCandidates
{
public:
    LeftoverCandidates(const char *piece, qint64 pieceSize);
    // The first place at or after `from` where one of the texts begins, or -1.
    qint64 next(qint64 from);

private:
    const char *data;
    qint64 size;
};
