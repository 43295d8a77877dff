// SPDX-License-Identifier: MIT
#pragma once

#include "leftovers.h"

#include <QByteArray>
#include <QList>
#include <cstddef>
#include <vector>

// -check's findings as SARIF 2.1.0, for CI and code review: one run, korvalt as its tool with a
// rule for each kind of finding, and a result for each finding, written as it is found.
class SarifReport
{
public:
    explicit SarifReport(const char *version);
    // Before the first result, and after the last.
    void begin();
    // A result made by resultOf().
    void addResult(const QByteArray &result);
    void end();

    // One finding as a SARIF result, at `column` in code points, with the fingerprint that
    // follows its line: it can be made on any thread and added in order later.
    static QByteArray resultOf(const QByteArray &name, const LeftoverScan::Finding &finding,
                               int column, const QByteArray &lineFingerprint);

    // A string as JSON writes it, quoted; its text as Unicode.
    static QByteArray jsonString(const QString &value);
    // A file's name as a URI reference: relative names stay relative (to SRCROOT), absolute ones
    // become file:// URIs; every byte but the unreserved ones and "/" percent-encoded.
    static QByteArray uriOf(const QByteArray &name);

private:
    QByteArray toolVersion;
    bool first = true;
};

// One file's findings as SARIF results, made once the whole file is read: SARIF readers count
// columns in code points, of the file's text read as UTF-8 where the whole file is valid UTF-8,
// and of its Latin-1 bytes otherwise; korvalt reads a line as bytes. Each result's fingerprint
// stays the same while its line's text does, wherever the line moves, so that code review keeps
// a finding across edits above it; the count of identical lines before it keeps two identical
// lines two findings. The lines counted are those the scan looks at, which every line that is
// the same as a finding's is (it holds the same old text, or lies in a data function's body
// like the table's use it repeats): the lines passed by cost nothing and take no memory.
class SarifFileResults
{
public:
    explicit SarifFileResults(const QByteArray &fileName);
    // Every piece of the file as read, in order, lines whole.
    void addText(const char *data, qint64 size);
    // A line that the scan looked at, as read and as it saw it ported (where the columns are),
    // with its findings, in order.
    void addLine(const QByteArray &lineRead, const QByteArray &linePorted,
                 const QList<LeftoverScan::Finding> &findings);
    // The results, in the order the findings came; the file's lines are all given.
    QList<QByteArray> takeResults();

    // The fingerprint's line hash: the same for the same text on every machine and in every
    // run. A line's end is no part of its text.
    static quint64 lineHash(const char *line, qint64 size);
    static bool isValidUtf8(const char *data, qint64 size);

private:
    struct Pending
    {
        LeftoverScan::Finding finding;
        int utf8Column;
        std::size_t lineIndex; // its line's in countedLines
    };

    QByteArray name;
    bool validUtf8 = true;
    std::vector<quint64> countedLines; // the hashes of the lines that count, in order
    QList<Pending> pending;
};
