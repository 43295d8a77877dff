// SPDX-License-Identifier: MIT
#include "encodingdetection.h"

#include <QtGlobal>
#include <algorithm>
#include <cstring>
#include <langinfo.h>
#include <uchardet/uchardet.h>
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

// uchardet gives no confidence: an answer is one it is sure enough of, and none is "do not
// know". It names a few encodings as ICU does not.
QByteArray detectedLegacyEncoding(const QByteArray &bytes)
{
    uchardet_t detector = uchardet_new();
    if (!detector)
        return QByteArray();
    QByteArray name;
    if (uchardet_handle_data(detector, bytes.constData(),
                             static_cast<size_t>(qMin(bytes.size(), prefixSize))) == 0) {
        uchardet_data_end(detector);
        name = uchardet_get_charset(detector);
    }
    uchardet_delete(detector);
    static const struct
    {
        const char *detected;
        const char *converter;
    } renamed[] = {
        {"UHC", "windows-949"},
        // The same text where the two differ at all, and without C1 controls for € “ ”.
        {"ISO-8859-1", "windows-1252"},
    };
    for (const auto &entry : renamed) {
        if (qstricmp(name.constData(), entry.detected) == 0)
            return entry.converter;
    }
    // The UTF encodings and ASCII were looked at before the detector.
    if (name.startsWith("UTF-") || qstricmp(name.constData(), "ASCII") == 0)
        return QByteArray();
    return name;
}

bool mayBeIso2022(const QByteArray &bytes)
{
    const QByteArray prefix = bytes.left(prefixSize);
    if (!prefix.contains("\x1b$"))
        return false;
    return std::all_of(prefix.cbegin(), prefix.cend(),
                       [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

ChosenEncoding decodedIn(const QByteArray &bytes, TextIndex markSize, const QByteArray &name)
{
    ChosenEncoding chosen;
    chosen.encoding.name = offeredName(name);
    chosen.encoding.byteOrderMark = markSize > 0;
    chosen.decoded = decodeText(bytes.constData() + markSize, bytes.size() - markSize, name);
    return chosen;
}

// Whether the choice was sure, and what else the bytes may be in. Sure: a byte-order mark, the
// NUL pattern or valid UTF-8, with no byte kept. Otherwise the others offered are the detector's
// answer, the locale's encoding and Windows-1252, each where it differs from the choice and
// decodes what the detector looked at, up to its last line feed, without a byte kept.
void judgeChoice(ChosenEncoding &chosen, const QByteArray &bytes)
{
    const QByteArray &name = chosen.encoding.name;
    chosen.sure =
        chosen.decoded.keptBytes == 0 && (chosen.encoding.byteOrderMark || name == "UTF-8" ||
                                          name.startsWith("UTF-16") || name.startsWith("UTF-32"));
    chosen.alternatives.clear();
    if (chosen.sure)
        return;
    QByteArray checked = bytes.left(prefixSize);
    if (checked.size() < bytes.size() && checked.contains('\n'))
        checked.truncate(checked.lastIndexOf('\n') + 1);
    for (const QByteArray &candidate :
         {detectedLegacyEncoding(bytes), localeEncoding(), QByteArray("windows-1252")}) {
        const QByteArray offered = offeredName(candidate);
        if (candidate.isEmpty() || ucnv_compareNames(offered.constData(), name.constData()) == 0 ||
            chosen.alternatives.contains(offered))
            continue;
        const DecodedText decoded = decodeText(checked.constData(), checked.size(), candidate);
        if (decoded.decoded && decoded.keptBytes == 0)
            chosen.alternatives.append(offered);
    }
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

namespace {

ChosenEncoding chosenInOrder(const QByteArray &bytes)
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

    // ISO-2022 text is all ASCII, and so valid UTF-8, but for what its escapes switch to.
    if (mayBeIso2022(bytes)) {
        const QByteArray detected = detectedLegacyEncoding(bytes);
        if (detected.startsWith("ISO-2022")) {
            ChosenEncoding chosen = decodedIn(bytes, 0, detected);
            if (chosen.decoded.decoded)
                return chosen;
        }
    }

    ChosenEncoding utf8 = decodedIn(bytes, 0, "UTF-8");
    if (utf8.decoded.decoded && mostlyUtf8(utf8.decoded))
        return utf8;

    for (const QByteArray &legacy : {detectedLegacyEncoding(bytes), localeEncoding()}) {
        if (legacy.isEmpty())
            continue;
        ChosenEncoding chosen = decodedIn(bytes, 0, legacy);
        if (chosen.decoded.decoded)
            return chosen;
    }
    return decodedIn(bytes, 0, "windows-1252");
}

} // namespace

ChosenEncoding chooseEncoding(const QByteArray &bytes)
{
    ChosenEncoding chosen = chosenInOrder(bytes);
    judgeChoice(chosen, bytes);
    return chosen;
}

ChosenEncoding decodeWith(const QByteArray &bytes, const QByteArray &encodingName)
{
    const QByteArray mark = byteOrderMarkOf(encodingName);
    const TextIndex markSize = !mark.isEmpty() && bytes.startsWith(mark) ? mark.size() : 0;
    return decodedIn(bytes, markSize, encodingName);
}
