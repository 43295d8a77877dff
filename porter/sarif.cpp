// SPDX-License-Identifier: MIT
#include "sarif.h"

#include "messages.h"

#include <QHash>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

void put(const QByteArray &bytes)
{
    writeOutput(bytes.constData(), static_cast<size_t>(bytes.size()));
}

QByteArray text(const char *latin1)
{
    return SarifReport::jsonString(QString::fromLatin1(latin1));
}

// Where a finding's help is: korvalt has no web site, its manual page is installed beside it.
const char manualPage[] = "man:korvalt(1)";
const char manualSection[] = "the section CHECK REPORT of the manual page korvalt(1) (man korvalt)";

// A rule's id as the one word that SARIF readers show as its name: old-macro as OldMacro.
QByteArray friendlyName(const char *id)
{
    QByteArray name;
    bool wordStart = true;
    for (const char *c = id; *c; ++c) {
        if (*c == '-') {
            wordStart = true;
            continue;
        }
        name += wordStart && *c >= 'a' && *c <= 'z' ? static_cast<char>(*c - 'a' + 'A') : *c;
        wordStart = false;
    }
    return name;
}

// The text of a line without its line end, which CRLF and LF files share.
qint64 textSize(const char *line, qint64 size)
{
    if (size > 0 && line[size - 1] == '\n')
        --size;
    if (size > 0 && line[size - 1] == '\r')
        --size;
    return size;
}

} // namespace

SarifReport::SarifReport(const char *version) : toolVersion(version) {}

QByteArray SarifReport::jsonString(const QString &value)
{
    QByteArray out = "\"";
    for (const char c : value.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            static const char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[byte >> 4];
            out += hex[byte & 15];
        } else {
            out += c;
        }
    }
    return out + '"';
}

QByteArray SarifReport::uriOf(const QByteArray &name)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out = name.startsWith('/') ? QByteArray("file://") : QByteArray();
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~' || c == '/';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 15];
        }
    }
    return out;
}

void SarifReport::begin()
{
    QByteArray out =
        QByteArray("{\n  \"$schema\": \"https://json.schemastore.org/sarif-2.1.0.json\",\n"
                   "  \"version\": \"2.1.0\",\n  \"runs\": [\n    {\n"
                   "      \"tool\": {\n        \"driver\": {\n"
                   "          \"name\": \"korvalt\",\n          \"informationUri\": \"") +
        manualPage + "\",\n          \"version\": " + text(toolVersion.constData()) +
        ",\n          \"rules\": [";
    for (int kind = 0; kind < LeftoverScan::KindCount; ++kind) {
        const LeftoverScan::KindInfo &info =
            LeftoverScan::kindInfo(static_cast<LeftoverScan::Kind>(kind));
        out += kind == 0 ? "\n" : ",\n";
        const QByteArray fullDescription =
            QByteArray(info.description) + ". Help: " + manualSection + '.';
        out += "            {\"id\": " + text(info.id) +
               ", \"name\": " + text(friendlyName(info.id).constData()) +
               ",\n             \"shortDescription\": {\"text\": " + text(info.description) +
               "},\n             \"fullDescription\": {\"text\": " +
               text(fullDescription.constData()) + "},\n             \"helpUri\": \"" + manualPage +
               "\", \"help\": {\"text\": " + text(info.help) +
               "},\n             \"defaultConfiguration\": {\"level\": \"warning\"}}";
    }
    out += "\n          ]\n        }\n      },\n"
           "      \"columnKind\": \"unicodeCodePoints\",\n      \"results\": [";
    put(out);
}

QByteArray SarifReport::resultOf(const QByteArray &name, const LeftoverScan::Finding &finding,
                                 int column, const QByteArray &lineFingerprint)
{
    const LeftoverScan::KindInfo &info = LeftoverScan::kindInfo(finding.kind);
    QString message = finding.what;
    if (!finding.hint.isEmpty())
        message += QStringLiteral("; ") + finding.hint;
    QByteArray location = "\"uri\": " + jsonString(QString::fromLatin1(uriOf(name)));
    if (!name.startsWith('/'))
        location += ", \"uriBaseId\": \"SRCROOT\"";
    return "        {\"ruleId\": " + text(info.id) +
           ", \"ruleIndex\": " + QByteArray::number(int(finding.kind)) +
           ", \"level\": \"warning\", \"message\": {\"text\": " + jsonString(message) +
           "},\n         \"locations\": [{\"physicalLocation\": {\"artifactLocation\": {" +
           location + "}, \"region\": {\"startLine\": " + QByteArray::number(finding.line) +
           ", \"startColumn\": " + QByteArray::number(column) +
           "}}}],\n         \"partialFingerprints\": {\"primaryLocationLineHash\": \"" +
           lineFingerprint + "\"}}";
}

void SarifReport::addResult(const QByteArray &result)
{
    put((first ? "\n" : ",\n") + result);
    first = false;
}

void SarifReport::end()
{
    put(first ? "]\n    }\n  ]\n}\n" : "\n      ]\n    }\n  ]\n}\n");
}

SarifFileResults::SarifFileResults(const QByteArray &fileName) : name(fileName) {}

bool SarifFileResults::isValidUtf8(const char *data, qint64 size)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    for (qint64 at = 0; at < size;) {
        // Source text is mostly ASCII: eight bytes at a time.
        quint64 eight = 0;
        if (size - at >= 8 &&
            (std::memcpy(&eight, bytes + at, 8), eight & 0x8080808080808080u) == 0) {
            at += 8;
            continue;
        }
        const unsigned char lead = bytes[at];
        if (lead < 0x80) {
            ++at;
            continue;
        }
        // The second byte's range rules out overlong forms, surrogates and code points past
        // U+10FFFF.
        int following = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xbf;
        if (lead >= 0xc2 && lead <= 0xdf) {
            following = 1;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            following = 2;
            low = lead == 0xe0 ? 0xa0 : 0x80;
            high = lead == 0xed ? 0x9f : 0xbf;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            following = 3;
            low = lead == 0xf0 ? 0x90 : 0x80;
            high = lead == 0xf4 ? 0x8f : 0xbf;
        } else {
            return false;
        }
        if (size - at <= following || bytes[at + 1] < low || bytes[at + 1] > high)
            return false;
        for (int next = 2; next <= following; ++next) {
            if ((bytes[at + next] & 0xc0) != 0x80)
                return false;
        }
        at += following + 1;
    }
    return true;
}

// FNV-1a's steps, eight bytes at a time (read as little-endian, so that every machine gives the
// same), and the length last, since the last word is filled with zeros: small, quick, and fixed,
// so that the same line has the same hash in every version.
quint64 SarifFileResults::lineHash(const char *line, qint64 size)
{
    const qint64 length = textSize(line, size);
    quint64 hash = 0xcbf29ce484222325u;
    const auto step = [&hash](quint64 word) {
        hash ^= word;
        hash *= 0x100000001b3u;
        hash ^= hash >> 29;
    };
    qint64 at = 0;
    for (; length - at >= 8; at += 8)
        step(qFromLittleEndian<quint64>(line + at));
    if (at < length) {
        uchar last[8] = {};
        std::memcpy(last, line + at, static_cast<size_t>(length - at));
        step(qFromLittleEndian<quint64>(last));
    }
    step(static_cast<quint64>(length));
    return hash;
}

void SarifFileResults::addText(const char *data, qint64 size)
{
    // A piece ends at a line feed or at the file's end, so no character spans two pieces.
    validUtf8 = validUtf8 && isValidUtf8(data, size);
}

void SarifFileResults::addLine(const QByteArray &lineRead, const QByteArray &linePorted,
                               const QList<LeftoverScan::Finding> &findings)
{
    if (findings.isEmpty()) {
        // The old API's findings follow from a line's text alone, so a line without a finding
        // can only be the same as a line that holds a use of a data function's table, which
        // another table's body or none had here: TABLE.member, with its dot.
        if (lineRead.contains('.'))
            countedLines.push_back(lineHash(lineRead.constData(), lineRead.size()));
        return;
    }
    const std::size_t lineIndex = countedLines.size();
    countedLines.push_back(lineHash(lineRead.constData(), lineRead.size()));
    for (const LeftoverScan::Finding &finding : findings) {
        // A finding's column is in the ported line, whose bytes before it are the line's own
        // apart from the ASCII text that rules put in: one code point for each byte that begins
        // a character. A byte-order mark begins the file, not its text.
        const char *const text = linePorted.constData();
        const char *const end = text + qMin<qint64>(finding.column - 1, linePorted.size());
        const bool markFirst = finding.line == 1 && linePorted.startsWith("\xef\xbb\xbf");
        const char *const from = markFirst ? std::min(text + 3, end) : text;
        const auto utf8Column = 1 + static_cast<int>(std::count_if(from, end, [](char c) {
                                    return (static_cast<unsigned char>(c) & 0xc0) != 0x80;
                                }));
        pending.append(Pending{finding, utf8Column, lineIndex});
    }
}

QList<QByteArray> SarifFileResults::takeResults()
{
    // Each finding's line counted among the lines with its hash up to it, in one pass that looks
    // up only the findings' hashes.
    QHash<quint64, quint32> seen;
    for (const Pending &result : std::as_const(pending))
        seen.insert(countedLines[result.lineIndex], 0);
    QList<QByteArray> results;
    results.reserve(pending.size());
    std::size_t next = 0;
    // Each finding's texts go as its result is made, so that a file of many findings is not
    // held twice.
    for (Pending &result : pending) {
        for (; next <= result.lineIndex; ++next) {
            const auto counted = seen.find(countedLines[next]);
            if (counted != seen.end())
                ++*counted;
        }
        const quint64 hash = countedLines[result.lineIndex];
        const QByteArray fingerprint = QByteArray::number(hash, 16).rightJustified(16, '0') + ':' +
                                       QByteArray::number(seen.value(hash));
        results.append(SarifReport::resultOf(name, result.finding,
                                             validUtf8 ? result.utf8Column : result.finding.column,
                                             fingerprint));
        result.finding.what = QString();
        result.finding.hint = QString();
    }
    pending.clear();
    countedLines.clear();
    return results;
}
