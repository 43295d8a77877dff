// SPDX-License-Identifier: MIT
#pragma once

#include "leftovers.h"

#include <QByteArray>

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

    // One finding as a SARIF result: it can be made on any thread and added in order later.
    static QByteArray resultOf(const QByteArray &name, const LeftoverScan::Finding &finding);

    // A string as JSON writes it, quoted; its text as Unicode.
    static QByteArray jsonString(const QString &value);
    // A file's name as a URI reference: relative names stay relative (to SRCROOT), absolute ones
    // become file:// URIs; every byte but the unreserved ones and "/" percent-encoded.
    static QByteArray uriOf(const QByteArray &name);

private:
    QByteArray toolVersion;
    bool first = true;
};
