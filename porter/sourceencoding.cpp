// SPDX-License-Identifier: MIT
#include "sourceencoding.h"

#include <cstring>

namespace {

// Qt 5's and Qt 6's decoders differ in what they make of a lone surrogate, and neither says
// where a byte was lost: the code units are converted here, exactly, and any file whose bytes do
// not come back as they were is refused.

int unitSize(SourceEncoding encoding)
{
    return encoding == SourceEncoding::Utf32LE || encoding == SourceEncoding::Utf32BE ? 4 : 2;
}

bool bigEndian(SourceEncoding encoding)
{
    return encoding == SourceEncoding::Utf16BE || encoding == SourceEncoding::Utf32BE;
}

char32_t unitAt(const unsigned char *bytes, int size, bool big)
{
    char32_t unit = 0;
    for (int i = 0; i < size; ++i)
        unit |= char32_t(bytes[big ? i : size - 1 - i]) << (8 * (size - 1 - i));
    return unit;
}

void appendUnit(char32_t unit, int size, bool big, QByteArray *encoded)
{
    for (int i = 0; i < size; ++i) {
        const int shift = 8 * (big ? size - 1 - i : i);
        encoded->append(static_cast<char>((unit >> shift) & 0xff));
    }
}

void appendUtf8(char32_t point, QByteArray *utf8)
{
    if (point < 0x80) {
        utf8->append(static_cast<char>(point));
        return;
    }
    char bytes[4];
    int count = point < 0x800 ? 2 : point < 0x10000 ? 3 : 4;
    for (int i = count - 1; i > 0; --i) {
        bytes[i] = static_cast<char>(0x80 | (point & 0x3f));
        point >>= 6;
    }
    static const unsigned char leads[] = {0, 0, 0xc0, 0xe0, 0xf0};
    bytes[0] = static_cast<char>(leads[count] | point);
    utf8->append(bytes, count);
}

bool isSurrogate(char32_t point)
{
    return point >= 0xd800 && point <= 0xdfff;
}

// The code point that starts at `*at`, which moves past it; false where the bytes are not
// UTF-8: a stray or missing continuation, an overlong form, a surrogate, beyond U+10FFFF.
bool nextPoint(const unsigned char *utf8, qint64 size, qint64 *at, char32_t *point)
{
    const unsigned char lead = utf8[*at];
    if (lead < 0x80) {
        *point = lead;
        ++*at;
        return true;
    }
    const int count = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 0;
    if (count == 0 || lead > 0xf4 || size - *at < count)
        return false;
    char32_t value = lead & (0x7f >> count);
    for (int i = 1; i < count; ++i) {
        const unsigned char next = utf8[*at + i];
        if ((next & 0xc0) != 0x80)
            return false;
        value = (value << 6) | (next & 0x3f);
    }
    static const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < smallest[count] || value > 0x10ffff || isSurrogate(value))
        return false;
    *point = value;
    *at += count;
    return true;
}

} // namespace

FoundEncoding findEncoding(const char *start, qint64 size)
{
    struct Mark
    {
        char bytes[4];
        int size;
        SourceEncoding encoding;
    };
    // UTF-32LE's mark begins with UTF-16LE's, so it is looked for first.
    static const Mark marks[] = {{{'\xff', '\xfe', '\0', '\0'}, 4, SourceEncoding::Utf32LE},
                                 {{'\0', '\0', '\xfe', '\xff'}, 4, SourceEncoding::Utf32BE},
                                 {{'\xff', '\xfe'}, 2, SourceEncoding::Utf16LE},
                                 {{'\xfe', '\xff'}, 2, SourceEncoding::Utf16BE}};
    for (const Mark &mark : marks) {
        if (size >= mark.size && std::memcmp(start, mark.bytes, size_t(mark.size)) == 0)
            return {mark.encoding, mark.size};
    }
    // Without a mark: most characters of a source are ASCII, whose UTF-16 code unit holds a NUL
    // byte on the same side each time, while the other side is rarely NUL (a surrogate's low
    // half may end in one).
    const qint64 units = qMin<qint64>(size, 4096) / 2;
    if (std::memchr(start, '\0', size_t(2 * units)) == nullptr)
        return {};
    qint64 nulsFirst = 0;
    qint64 nulsSecond = 0;
    for (qint64 i = 0; i < units; ++i) {
        nulsFirst += start[2 * i] == '\0';
        nulsSecond += start[2 * i + 1] == '\0';
    }
    if (nulsSecond > units / 2 && nulsFirst * 8 < nulsSecond)
        return {SourceEncoding::Utf16LE, 0};
    if (nulsFirst > units / 2 && nulsSecond * 8 < nulsFirst)
        return {SourceEncoding::Utf16BE, 0};
    return {};
}

const char *encodingName(SourceEncoding encoding)
{
    switch (encoding) {
    case SourceEncoding::Utf16LE:
        return "UTF-16LE";
    case SourceEncoding::Utf16BE:
        return "UTF-16BE";
    case SourceEncoding::Utf32LE:
        return "UTF-32LE";
    case SourceEncoding::Utf32BE:
        return "UTF-32BE";
    case SourceEncoding::Bytes:
        break;
    }
    return "bytes";
}

bool decodeText(SourceEncoding encoding, const char *data, qint64 size, QByteArray *utf8)
{
    const int unit = unitSize(encoding);
    const bool big = bigEndian(encoding);
    if (encoding == SourceEncoding::Bytes || size % unit != 0)
        return false;
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    utf8->clear();
    utf8->reserve(static_cast<decltype(utf8->size())>(size / unit + size / 8));
    for (qint64 at = 0; at < size; at += unit) {
        char32_t point = unitAt(bytes + at, unit, big);
        if (unit == 2 && point >= 0xd800 && point <= 0xdbff && at + 2 < size) {
            const char32_t low = unitAt(bytes + at + 2, unit, big);
            if (low >= 0xdc00 && low <= 0xdfff) {
                point = 0x10000 + ((point - 0xd800) << 10) + (low - 0xdc00);
                at += 2;
            }
        }
        if (isSurrogate(point) || point > 0x10ffff)
            return false;
        appendUtf8(point, utf8);
    }
    QByteArray back;
    back.reserve(static_cast<decltype(back.size())>(size));
    return encodeText(encoding, utf8->constData(), utf8->size(), &back) && back.size() == size &&
           std::memcmp(back.constData(), data, size_t(size)) == 0;
}

bool encodeText(SourceEncoding encoding, const char *utf8, qint64 size, QByteArray *encoded)
{
    if (encoding == SourceEncoding::Bytes)
        return false;
    const int unit = unitSize(encoding);
    const bool big = bigEndian(encoding);
    const auto *bytes = reinterpret_cast<const unsigned char *>(utf8);
    for (qint64 at = 0; at < size;) {
        char32_t point = 0;
        if (!nextPoint(bytes, size, &at, &point))
            return false;
        if (unit == 2 && point >= 0x10000) {
            appendUnit(0xd800 + ((point - 0x10000) >> 10), unit, big, encoded);
            appendUnit(0xdc00 + ((point - 0x10000) & 0x3ff), unit, big, encoded);
        } else {
            appendUnit(point, unit, big, encoded);
        }
    }
    return true;
}
