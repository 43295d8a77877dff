// SPDX-License-Identifier: MIT
#include "encodingdetection.h"

#include "encodingguess.h"

#include <QtGlobal>
#include <algorithm>
#include <cstring>
#include <langinfo.h>
#include <unicode/ucnv.h>

namespace {

// What the NUL pattern and the detector look at; the whole file is decoded afterwards.
const TextIndex prefixSize = TextIndex(64) * 1024;

struct ByteOrderMark
{
    const char *bytes;
    TextIndex size;
    const char *encoding;
};

// Longest first: the UTF-32 LE mark begins with the UTF-16 LE one.
const ByteOrderMark byteOrderMarks[] = {
    {"\xff\xfe\0\0", 4, "UTF-32LE"}, {"\0\0\xfe\xff", 4, "UTF-32BE"}, {"\xef\xbb\xbf", 3, "UTF-8"},
    {"\xff\xfe", 2, "UTF-16LE"},     {"\xfe\xff", 2, "UTF-16BE"},
};

const char *markedEncoding(const QByteArray &bytes, TextIndex *markSize)
{
    for (const ByteOrderMark &mark : byteOrderMarks) {
        if (bytes.size() >= mark.size &&
            std::memcmp(bytes.constData(), mark.bytes, static_cast<size_t>(mark.size)) == 0) {
            *markSize = mark.size;
            return mark.encoding;
        }
    }
    return nullptr;
}

unsigned byteAt(const QByteArray &bytes, TextIndex i)
{
    return static_cast<unsigned char>(bytes.at(i));
}

// UTF-32 text has a NUL in the top byte of every unit and, outside the supplementary planes, in
// the one below it too; every unit is a character.
const char *utf32ByItsNuls(const QByteArray &bytes)
{
    const TextIndex units = qMin(bytes.size(), prefixSize) / 4;
    if (bytes.size() % 4 != 0 || units == 0)
        return nullptr;
    for (const bool littleEndian : {true, false}) {
        TextIndex characters = 0;
        bool valid = true;
        for (TextIndex unit = 0; unit < units && valid; ++unit) {
            const TextIndex at = unit * 4;
            const unsigned value =
                littleEndian ? byteAt(bytes, at) | byteAt(bytes, at + 1) << 8 |
                                   byteAt(bytes, at + 2) << 16 | byteAt(bytes, at + 3) << 24
                             : byteAt(bytes, at + 3) | byteAt(bytes, at + 2) << 8 |
                                   byteAt(bytes, at + 1) << 16 | byteAt(bytes, at) << 24;
            valid = value <= 0x10ffff && (value < 0xd800 || value > 0xdfff);
            if (value != 0)
                ++characters;
        }
        if (valid && characters * 2 >= units)
            return littleEndian ? "UTF-32LE" : "UTF-32BE";
    }
    return nullptr;
}

// UTF-16 text of the Latin, Greek, Cyrillic and most other alphabets has a NUL in the high
// byte of its spaces, digits and punctuation at least, and almost none in the low byte. A
// tenth of the units with a NUL in one half, and ten times fewer in the other, says so.
const char *utf16ByItsNuls(const QByteArray &bytes)
{
    // An odd byte at the end is kept, as any byte that does not decode. A few bytes say too
    // little: "a\0b\n" is as likely a UTF-8 text with a NUL in it.
    const TextIndex units = qMin(bytes.size(), prefixSize) / 2;
    if (units < 8)
        return nullptr;
    TextIndex nulsAtEven = 0;
    TextIndex nulsAtOdd = 0;
    for (TextIndex unit = 0; unit < units; ++unit) {
        nulsAtEven += bytes.at(unit * 2) == 0;
        nulsAtOdd += bytes.at(unit * 2 + 1) == 0;
    }
    if (nulsAtOdd * 10 >= units && nulsAtEven * 10 <= nulsAtOdd)
        return "UTF-16LE";
    if (nulsAtEven * 10 >= units && nulsAtOdd * 10 <= nulsAtEven)
        return "UTF-16BE";
    return nullptr;
}

// Text that is valid UTF-8 but for a few stray bytes: at least four well-formed characters
// beyond ASCII for each stray byte. A legacy text with an accent or two has none.
bool mostlyUtf8(const DecodedText &decoded)
{
    if (decoded.invalidBytes == 0)
        return true;
    TextIndex wellFormed = 0;
    for (const QChar character : decoded.text)
        wellFormed += character.unicode() >= 0x80 && !character.isLowSurrogate();
    // A kept break character is well-formed UTF-8 of two or three bytes.
    wellFormed += (decoded.keptBytes - decoded.invalidBytes) / 3;
    return wellFormed >= 4 * decoded.invalidBytes;
}

// ISO-2022 text is all ASCII, and so valid UTF-8, but for what its escapes designate: the
// converters that read the sets designated, in the order they are tried. `ESC ( B` alone
// designates ASCII, as terminal logs do.
QList<QByteArray> iso2022Designated(const QByteArray &prefix)
{
    if (!prefix.contains('\x1b') || !std::all_of(prefix.cbegin(), prefix.cend(), [](char byte) {
            return static_cast<unsigned char>(byte) < 0x80;
        }))
        return {};
    static const struct
    {
        const char *escape;
        const char *converter;
    } designations[] = {
        {"\x1b$B", "ISO-2022-JP"},    {"\x1b$@", "ISO-2022-JP"},    {"\x1b(I", "ISO-2022-JP"},
        {"\x1b(J", "ISO-2022-JP"},    {"\x1b$(D", "ISO-2022-JP-2"}, {"\x1b$A", "ISO-2022-JP-2"},
        {"\x1b$(C", "ISO-2022-JP-2"}, {"\x1b.A", "ISO-2022-JP-2"},  {"\x1b$)C", "ISO-2022-KR"},
        {"\x1b$)A", "ISO-2022-CN"},   {"\x1b$)G", "ISO-2022-CN"},   {"\x1b$*H", "ISO-2022-CN"},
    };
    QList<QByteArray> converters;
    for (const auto &designation : designations) {
        if (prefix.contains(designation.escape) && !converters.contains(designation.converter))
            converters.append(designation.converter);
    }
    // A file in ISO-2022-JP is read by ISO-2022-JP-2 as well, which writes it back the same.
    if (converters.contains("ISO-2022-JP") && !converters.contains("ISO-2022-JP-2"))
        converters.append("ISO-2022-JP-2");
    return converters;
}

ChosenEncoding decodedIn(const QByteArray &bytes, TextIndex markSize, const QByteArray &name)
{
    ChosenEncoding chosen;
    chosen.encoding.name = offeredName(name);
    chosen.encoding.byteOrderMark = markSize > 0;
    chosen.decoded = decodeText(bytes.constData() + markSize, bytes.size() - markSize, name);
    chosen.sure = chosen.decoded.keptBytes == 0;
    return chosen;
}

// What the detectors read: the first 4 MB and the last 64 KB.
QByteArray guessSample(const QByteArray &bytes)
{
    const TextIndex head = TextIndex(4) * 1024 * 1024;
    const TextIndex tail = TextIndex(64) * 1024;
    if (bytes.size() <= head + tail)
        return bytes;
    return bytes.left(head) + bytes.right(tail);
}

} // namespace

QByteArray localeEncoding()
{
    const char *codeset = nl_langinfo(CODESET);
    if (!codeset || !*codeset)
        return QByteArray();
    if (ucnv_compareNames(codeset, "UTF-8") == 0 || ucnv_compareNames(codeset, "US-ASCII") == 0 ||
        ucnv_compareNames(codeset, "ANSI_X3.4-1968") == 0)
        return QByteArray();
    return QByteArray(codeset);
}

ChosenEncoding chooseEncoding(const QByteArray &bytes)
{
    TextIndex markSize = 0;
    if (const char *marked = markedEncoding(bytes, &markSize))
        return decodedIn(bytes, markSize, marked);

    for (const char *byNuls : {utf32ByItsNuls(bytes), utf16ByItsNuls(bytes)}) {
        if (byNuls) {
            // A stray unit or an odd byte at the end among them is kept: up to two bytes, or
            // one in a hundred.
            ChosenEncoding chosen = decodedIn(bytes, 0, byNuls);
            const TextIndex invalid = chosen.decoded.invalidBytes;
            if (chosen.decoded.decoded && (invalid <= 2 || invalid * 100 <= bytes.size()))
                return chosen;
        }
    }

    const QList<QByteArray> designated = iso2022Designated(bytes.left(prefixSize));
    for (const QByteArray &iso2022 : designated) {
        ChosenEncoding chosen = decodedIn(bytes, 0, iso2022);
        if (chosen.decoded.decoded)
            return chosen;
    }
    if (!designated.isEmpty()) {
        // No converter writes its escapes back as they are: read as the ASCII it is, so that
        // a character beyond it is asked about before it is written.
        ChosenEncoding ascii = decodedIn(bytes, 0, "US-ASCII");
        if (ascii.decoded.decoded) {
            ascii.sure = false;
            return ascii;
        }
    }

    ChosenEncoding utf8 = decodedIn(bytes, 0, "UTF-8");
    if (utf8.decoded.decoded && utf8.decoded.invalidBytes == 0)
        return utf8;
    const LegacyGuess guess = guessLegacyEncoding(guessSample(bytes));
    if (utf8.decoded.decoded && mostlyUtf8(utf8.decoded)) {
        utf8.sure = false;
        utf8.alternatives = alternativesTo("UTF-8", guess);
        return utf8;
    }

    // The guess reads the beginning and the end of a big file; where bytes between them do not
    // decode in the encoding guessed, they are kept, and the choice is no longer sure.
    QList<QByteArray> order{guess.encoding};
    for (const RankedEncoding &candidate : guess.ranked)
        order.append(candidate.name);
    order.append("windows-1252");
    for (const QByteArray &name : order) {
        if (name.isEmpty())
            continue;
        ChosenEncoding chosen = decodedIn(bytes, 0, name);
        if (chosen.decoded.decoded) {
            chosen.sure = chosen.sure && guess.agreed && name == guess.encoding;
            chosen.alternatives = alternativesTo(name, guess);
            return chosen;
        }
    }
    return decodedIn(bytes, 0, "windows-1252");
}

ChosenEncoding decodeWith(const QByteArray &bytes, const QByteArray &encodingName)
{
    const QByteArray mark = byteOrderMarkOf(encodingName);
    const TextIndex markSize = !mark.isEmpty() && bytes.startsWith(mark) ? mark.size() : 0;
    return decodedIn(bytes, markSize, encodingName);
}
