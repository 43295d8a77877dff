// SPDX-License-Identifier: MIT
#include "shownnames.h"

#include "openedfile.h"

namespace {

// A place in a QByteArray: int in Qt 5, qsizetype in Qt 6.
using Offset = decltype(QByteArray().size());

// The length of the character at `at` that the $'...' form escapes, or 0.
int escapedLength(const QByteArray &name, Offset at)
{
    const auto byte = [&name](Offset i) {
        return i < name.size() ? static_cast<unsigned char>(name.at(i)) : 0u;
    };
    const unsigned first = byte(at);
    if (first < 0x20 || first == 0x7f)
        return 1;
    // U+0080 to U+009F: a terminal that reads UTF-8 takes them for C1 controls.
    if (first == 0xc2 && byte(at + 1) >= 0x80 && byte(at + 1) <= 0x9f)
        return 2;
    // U+202A to U+202E and U+2066 to U+2069, the embeddings, overrides and isolates.
    if (first == 0xe2 && byte(at + 1) == 0x80 && byte(at + 2) >= 0xaa && byte(at + 2) <= 0xae)
        return 3;
    if (first == 0xe2 && byte(at + 1) == 0x81 && byte(at + 2) >= 0xa6 && byte(at + 2) <= 0xa9)
        return 3;
    return 0;
}

void appendEscaped(QByteArray &out, unsigned char byte)
{
    switch (byte) {
    case '\a':
        out += "\\a";
        return;
    case '\b':
        out += "\\b";
        return;
    case '\t':
        out += "\\t";
        return;
    case '\n':
        out += "\\n";
        return;
    case '\v':
        out += "\\v";
        return;
    case '\f':
        out += "\\f";
        return;
    case '\r':
        out += "\\r";
        return;
    default:
        // Always three digits, so that a digit after it is not taken into the escape.
        const char digits[] = {'\\', char('0' + (byte >> 6)), char('0' + ((byte >> 3) & 7)),
                               char('0' + (byte & 7))};
        out.append(digits, 4);
    }
}

QByteArray dollarQuoted(const QByteArray &name)
{
    QByteArray out = "$'";
    for (Offset at = 0; at < name.size();) {
        const int length = escapedLength(name, at);
        for (int i = 0; i < length; ++i)
            appendEscaped(out, static_cast<unsigned char>(name.at(at + i)));
        if (length > 0) {
            at += length;
            continue;
        }
        const char c = name.at(at++);
        if (c == '\'' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '\'';
}

} // namespace

bool needsShownEscapes(const QByteArray &name)
{
    for (Offset at = 0; at < name.size(); ++at) {
        if (escapedLength(name, at) > 0)
            return true;
    }
    return false;
}

QByteArray shownName(const QByteArray &name)
{
    return needsShownEscapes(name) ? dollarQuoted(name) : name;
}

QByteArray quotedShownName(const QByteArray &name)
{
    return needsShownEscapes(name) ? dollarQuoted(name) : '\'' + name + '\'';
}

QByteArray shellWord(const QByteArray &name)
{
    return needsShownEscapes(name) ? dollarQuoted(name) : shellQuoted(name);
}
