// SPDX-License-Identifier: MIT
#include "sarif.h"

#include "messages.h"

namespace {

void put(const QByteArray &bytes)
{
    writeOutput(bytes.constData(), static_cast<size_t>(bytes.size()));
}

QByteArray text(const char *latin1)
{
    return SarifReport::jsonString(QString::fromLatin1(latin1));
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
    QByteArray out = "{\n  \"$schema\": \"https://json.schemastore.org/sarif-2.1.0.json\",\n"
                     "  \"version\": \"2.1.0\",\n  \"runs\": [\n    {\n"
                     "      \"tool\": {\n        \"driver\": {\n"
                     "          \"name\": \"korvalt\",\n          \"version\": " +
                     text(toolVersion.constData()) + ",\n          \"rules\": [";
    for (int kind = 0; kind < LeftoverScan::KindCount; ++kind) {
        const LeftoverScan::KindInfo &info =
            LeftoverScan::kindInfo(static_cast<LeftoverScan::Kind>(kind));
        out += kind == 0 ? "\n" : ",\n";
        out += "            {\"id\": " + text(info.id) +
               ", \"shortDescription\": {\"text\": " + text(info.description) +
               "}, \"help\": {\"text\": " + text(info.help) + "}}";
    }
    out += "\n          ]\n        }\n      },\n"
           "      \"columnKind\": \"unicodeCodePoints\",\n      \"results\": [";
    put(out);
}

QByteArray SarifReport::resultOf(const QByteArray &name, const LeftoverScan::Finding &finding)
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
           ", \"startColumn\": " + QByteArray::number(finding.column) + "}}}]}";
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
