// SPDX-License-Identifier: MIT
#include "documenttext.h"

#include "converters.h"

#include <QCoreApplication>
#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

namespace {

// Turns bytes into text and text into bytes through ICU, or through iconv for encodings ICU cannot
// open, so that decoded text encodes back to the same bytes. A byte that has no character of its
// own travels in the text as a lone low surrogate, which the encoder turns back into that byte.
// Decoding in a non-Unicode encoding is proved by encoding the result again and comparing; where
// they differ, the text is repaired piece by piece and compared once more, or refused. Encoding
// puts in no substitutes: it stops at the first character it cannot write and gives its offset.
// Each conversion opens its own converter, and the callbacks reach their counters through a
// context pointer to the caller's local state.
struct Text
{
    Q_DECLARE_TR_FUNCTIONS(TextEncoding)
};

// Lets unique_ptr close the converter on every early return.
struct ConverterCloser
{
    void operator()(UConverter *converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter openConverter(const QByteArray &name)
{
    UErrorCode error = U_ZERO_ERROR;
    Converter converter(ucnv_open(name.constData(), &error));
    // Warnings, such as an alias that several converters share, are not failures, so such a name
    // still opens.
    if (U_FAILURE(error))
        return nullptr;
    return converter;
}

// ICU's name comparison ignores case and separators, so "utf8" equals "UTF-8"; real aliases differ
// in more than that and are compared by their canonical names.
bool sameConverter(const QByteArray &a, const QByteArray &b)
{
    if (ucnv_compareNames(a.constData(), b.constData()) == 0)
        return true;
    UErrorCode error = U_ZERO_ERROR;
    const char *canonicalA = ucnv_getCanonicalName(a.constData(), "", &error);
    // An ICU function given a failed code returns at once, so a failure on the first name must not
    // reach the second lookup.
    error = U_ZERO_ERROR;
    const char *canonicalB = ucnv_getCanonicalName(b.constData(), "", &error);
    // Without the null tests, two names unknown to ICU would compare as equal, since qstrcmp takes
    // two nulls for the same.
    return canonicalA && canonicalB && qstrcmp(canonicalA, canonicalB) == 0;
}

// In these encodings a byte's meaning depends on the escapes or shifts before it, so a stray byte
// cannot be kept and put back by itself. Both decodeText and encodeText turn the keeping of bytes
// off for them.
bool isStateful(UConverter *converter)
{
    switch (ucnv_getType(converter)) {
    case UCNV_ISO_2022:
    case UCNV_HZ:
    case UCNV_UTF7:
    case UCNV_IMAP_MAILBOX:
    case UCNV_SCSU:
    case UCNV_BOCU1:
    case UCNV_EBCDIC_STATEFUL:
    case UCNV_LMBCS_1:
        return true;
    default:
        return false;
    }
}

// Only the forms with a fixed byte order count. Plain UTF-16 and UTF-7 have types of their own,
// fall to the default, and so get decodeText's comparison with the original bytes.
bool isUnicodeConverter(UConverter *converter)
{
    switch (ucnv_getType(converter)) {
    case UCNV_UTF8:
    case UCNV_UTF16_BigEndian:
    case UCNV_UTF16_LittleEndian:
    case UCNV_UTF32_BigEndian:
    case UCNV_UTF32_LittleEndian:
        return true;
    default:
        return false;
    }
}

struct DecodingState
{
    // When false, the first byte that does not decode ends the conversion with an error.
    bool keepBytes = true;
    TextIndex keptBytes = 0;
    const char *callSource = nullptr; // where the running call to the converter began
};

// Each byte that does not decode becomes the character that keeps it.
void keepUndecodableBytes(const void *context, UConverterToUnicodeArgs *arguments,
                          const char *codeUnits, int32_t length, UConverterCallbackReason reason,
                          UErrorCode *error)
{
    // ICU also calls back when a converter is reset or closed. The reason must be tested before
    // the context is touched: in decodeText the state is declared after the converter, so it is
    // already gone when the converter closes.
    if (reason > UCNV_IRREGULAR)
        return;
    auto *state = static_cast<DecodingState *>(const_cast<void *>(context));
    if (!state->keepBytes)
        return; // the error stands and ends the conversion
    *error = U_ZERO_ERROR;
    // ICU adds where the bad bytes begin to the index given here.
    for (int32_t i = 0; i < length; ++i) {
        // Byte 0xe9 becomes U+DCE9. The cast to unsigned char matters: where char is signed, 0xe9
        // would be -23 and give U+DBE9, a high surrogate.
        const UChar kept = static_cast<UChar>(0xdc00 + static_cast<unsigned char>(codeUnits[i]));
        ucnv_cbToUWriteUChars(arguments, &kept, 1, i, error);
    }
    // One call can bring several bytes, such as a multi-byte sequence cut short, and each counts.
    state->keptBytes += length;
}

struct EncodingState
{
    // The start of the whole text, from which the offset of a failing character is measured.
    const UChar *textStart = nullptr;
    bool writeKeptBytes = true;
    // Stays -1 while no character has failed, which tells a character that cannot be encoded from
    // any other failure.
    TextIndex firstUnencodable = -1;
};

// Kept bytes are written back; any other character that cannot be encoded ends the conversion,
// its offset noted.
void writeKeptBytes(const void *context, UConverterFromUnicodeArgs *arguments,
                    const UChar *codeUnits, int32_t length, UChar32 codePoint,
                    UConverterCallbackReason reason, UErrorCode *error)
{
    Q_UNUSED(codePoint)
    if (reason > UCNV_IRREGULAR)
        return;
    // Reached only after the reason is checked, as in keepUndecodableBytes: encodeOne leaves its
    // converter pointing at a state that is gone by the next reset.
    auto *state = static_cast<EncodingState *>(const_cast<void *>(context));
    // A lone surrogate arrives as illegal and one unit long. A low surrogate after a high one is
    // encoded as a pair, so it is not mistaken for a kept byte.
    if (state->writeKeptBytes && reason == UCNV_ILLEGAL && length == 1 &&
        isKeptByte(QChar(codeUnits[0]))) {
        *error = U_ZERO_ERROR;
        const char byte = static_cast<char>(keptByteValue(QChar(codeUnits[0])));
        ucnv_cbFromUWriteBytes(arguments, &byte, 1, 0, error);
        return;
    }
    // The source already stands past the failing units, so their length is taken off: for "ab€" in
    // ISO-8859-1 it is 3 units in, and 3 - 1 gives offset 2. The error is left standing, which
    // ends the conversion.
    state->firstUnencodable =
        static_cast<TextIndex>((arguments->source - state->textStart) - length);
}

// The whole of `source` through `converter`, into `target`, grown as it fills.
template <typename Convert>
bool convertAll(Convert convert, TextIndex initialCapacity, QByteArray &target)
{
    // `convert` must remember its own place in the source between calls, since only the place in
    // the target is tracked here.
    target.resize(initialCapacity);
    TextIndex written = 0;
    for (;;) {
        // Cleared on each round, or ICU would refuse to go on after the overflow.
        UErrorCode error = U_ZERO_ERROR;
        // Worked out again each time, because growing the array may move its data.
        char *out = target.data() + written;
        convert(out, target.data() + target.size(), &error);
        written = static_cast<TextIndex>(out - target.constData());
        if (error != U_BUFFER_OVERFLOW_ERROR) {
            target.resize(written);
            return U_SUCCESS(error);
        }
        // What did not fit stays inside the converter and comes out first on the next call, so
        // nothing is lost. The added 64 lets even an empty target grow.
        target.resize(target.size() * 2 + 64);
    }
}

// Decodes everything in `bytes`, with `state` deciding whether bad bytes are kept or end it. If
// given, `offsets` receives for each UTF-16 unit the index of the byte it came from; it is sized
// like the buffer, so it may end up longer than the returned text.
QString decodeStrictly(UConverter *converter, const char *bytes, TextIndex size,
                       DecodingState *state, bool *decoded, std::vector<int32_t> *offsets)
{
    UErrorCode callbackError = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter, keepUndecodableBytes, state, nullptr, nullptr, &callbackError);
    // Each byte gives at most two UTF-16 units, except in a few multi-character mappings,
    // for which the text grows.
    QString text(qMax<TextIndex>(16, size * 2 + 16), Qt::Uninitialized);
    if (offsets)
        offsets->resize(static_cast<size_t>(text.size()));
    const char *in = bytes;
    const char *end = bytes + size;
    TextIndex written = 0;
    for (;;) {
        UErrorCode error = U_ZERO_ERROR;
        auto *out = reinterpret_cast<UChar *>(text.data()) + written;
        auto *start = out;
        int32_t *offsetOut = offsets ? offsets->data() + written : nullptr;
        // Noted before the call, which moves `in` forward.
        state->callSource = in;
        // The flush flag is true as all the input is at hand: a sequence cut off at the end is
        // then reported as bad rather than waited for.
        ucnv_toUnicode(converter, &out, reinterpret_cast<UChar *>(text.data()) + text.size(), &in,
                       end, offsetOut, true, &error);
        // If a second call began at byte 100, its offset 3 means byte 103 of the file.
        if (offsets) {
            // Each call counts its offsets from where it began.
            const auto base = static_cast<int32_t>(state->callSource - bytes);
            for (int32_t *offset = offsetOut; offset != offsetOut + (out - start); ++offset)
                *offset += base;
        }
        written += static_cast<TextIndex>(out - start);
        if (error == U_BUFFER_OVERFLOW_ERROR) {
            // The loop then takes the data pointers afresh, as both buffers may have moved.
            text.resize(text.size() * 2);
            if (offsets)
                offsets->resize(static_cast<size_t>(text.size()));
            continue;
        }
        *decoded = U_SUCCESS(error);
        break;
    }
    // The rest of the buffer was never initialized.
    text.truncate(written);
    return text;
}

// The Windows code pages leave a few bytes unused, which ICU decodes to the C1 control of the
// same value.
bool leavesC1BytesUnused(const QByteArray &name)
{
    static const char *const codePages[] = {
        "windows-874",  "windows-1250", "windows-1251", "windows-1252", "windows-1253",
        "windows-1254", "windows-1255", "windows-1256", "windows-1257", "windows-1258"};
    // Compared as converters, not as spellings, so an alias of a listed page is found too.
    return std::any_of(std::begin(codePages), std::end(codePages),
                       [&name](const char *codePage) { return sameConverter(name, codePage); });
}

// Changes the text in place and returns how many characters it changed. In windows-1252 byte 0x80
// decodes to the euro sign, outside this range, while the unused 0x81 decodes to U+0081 and
// becomes a kept byte.
TextIndex keepC1Bytes(QString &text)
{
    TextIndex kept = 0;
    for (QChar &character : text) {
        if (character.unicode() >= 0x80 && character.unicode() <= 0x9f) {
            character = keptByteCharacter(static_cast<unsigned char>(character.unicode()));
            ++kept;
        }
    }
    return kept;
}

// Characters that the text document would take for its own breaks, kept as their bytes.
const char16_t documentBreaks[] = {0x2029, 0xfdd0, 0xfdd1};

// Also used to send a non-Unicode text to repair even when its bytes do come back.
bool holdsDocumentBreak(const QString &text)
{
    return std::any_of(std::begin(documentBreaks), std::end(documentBreaks),
                       [&text](char16_t character) { return text.contains(QChar(character)); });
}

QByteArray encodeOne(UConverter *converter, const QChar *characters, TextIndex length);

// Each of the document's own breaks replaced by its bytes, kept.
QString withBreaksAsBytes(const QString &text, UConverter *converter)
{
    QString kept;
    kept.reserve(text.size() + 16);
    for (const QChar character : text) {
        // None of the breaks is a surrogate, so the halves of a pair are copied through untouched.
        if (std::find(std::begin(documentBreaks), std::end(documentBreaks), character.unicode()) ==
            std::end(documentBreaks)) {
            kept.append(character);
            continue;
        }
        // In UTF-8, U+2029 is e2 80 a9, so this one character becomes three kept ones.
        const QByteArray bytes = encodeOne(converter, &character, 1);
        for (const char byte : bytes)
            kept.append(keptByteCharacter(static_cast<unsigned char>(byte)));
    }
    ucnv_resetFromUnicode(converter);
    return kept;
}

// The bytes of one character, which may be several UTF-16 units, or nothing when it cannot be
// encoded. It resets the converter and replaces its callback, so it must not be called in the
// middle of another encoding on the same converter.
QByteArray encodeOne(UConverter *converter, const QChar *characters, TextIndex length)
{
    ucnv_resetFromUnicode(converter);
    EncodingState state;
    state.textStart = reinterpret_cast<const UChar *>(characters);
    // A lone surrogate must fail here rather than pass as the byte it stands for.
    state.writeKeptBytes = false;
    UErrorCode callbackError = U_ZERO_ERROR;
    ucnv_setFromUCallBack(converter, writeKeptBytes, &state, nullptr, nullptr, &callbackError);
    char buffer[64];
    char *out = buffer;
    const auto *in = reinterpret_cast<const UChar *>(characters);
    UErrorCode error = U_ZERO_ERROR;
    ucnv_fromUnicode(converter, &out, buffer + sizeof buffer, &in, in + length, nullptr, true,
                     &error);
    if (U_FAILURE(error))
        return QByteArray();
    return QByteArray(buffer, static_cast<int>(out - buffer));
}

// Every character that does not encode back to the bytes it was decoded from (a one-way
// mapping, or a break the document would take for its own) becomes kept bytes.
QString keepWhatDoesNotComeBack(UConverter *converter, const char *bytes, TextIndex size)
{
    DecodingState state;
    bool decoded = false;
    std::vector<int32_t> offsets;
    // decodeText has already run this converter over the same bytes, so it starts afresh. This
    // second decoding is the one that records offsets.
    ucnv_resetToUnicode(converter);
    const QString text = decodeStrictly(converter, bytes, size, &state, &decoded, &offsets);
    QString repaired;
    repaired.reserve(text.size() + 16);
    TextIndex i = 0;
    while (i < text.size()) {
        // Already a byte of the file, with nothing to compare.
        if (isKeptByteAt(text, i)) {
            repaired.append(text.at(i++));
            continue;
        }
        const auto offsetAt = [&offsets](TextIndex index) {
            return static_cast<TextIndex>(offsets[static_cast<size_t>(index)]);
        };
        // Units with the same offset came from the same bytes, as the two halves of a surrogate
        // pair do, and must be judged together.
        TextIndex next = i + 1;
        while (next < text.size() && !isKeptByteAt(text, next) && offsetAt(next) == offsetAt(i))
            ++next;
        const TextIndex from = offsetAt(i);
        // The bytes run up to where the next character began: offsets 5 and 7 give bytes 5 and 6.
        // The last character takes all that is left.
        const TextIndex to = next < text.size() ? offsetAt(next) : size;
        const QChar *characters = text.constData() + i;
        const TextIndex length = next - i;
        const bool isBreak =
            length == 1 && std::find(std::begin(documentBreaks), std::end(documentBreaks),
                                     characters[0].unicode()) != std::end(documentBreaks);
        // The range is checked before fromRawData makes a view of the bytes without copying. A
        // one-way mapping fails the comparison, since its character encodes to another sequence
        // than the one in the file.
        if (!isBreak && from >= 0 && to >= from && to <= size &&
            encodeOne(converter, characters, length) ==
                QByteArray::fromRawData(bytes + from, static_cast<int>(to - from))) {
            repaired.append(characters, length);
        } else {
            // The bounds hold the loop inside the file's bytes whatever the offsets say.
            for (TextIndex b = qBound<TextIndex>(0, from, size); b < qMin(to, size); ++b)
                repaired.append(keptByteCharacter(static_cast<unsigned char>(bytes[b])));
        }
        i = next;
    }
    return repaired;
}

} // namespace

QString TextEncoding::displayName() const
{
    // An encoding outside the offered list is shown by its own name.
    QString shown = QString::fromLatin1(name);
    for (const OfferedEncoding &offered : offeredEncodings()) {
        if (sameConverter(offered.name, name)) {
            shown = offered.displayName;
            break;
        }
    }
    if (byteOrderMark)
        shown += QLatin1String(" BOM");
    return shown;
}

// Also false for a name that ICU cannot open, including those left to iconv.
bool TextEncoding::isUnicode() const
{
    const Converter converter = openConverter(name);
    return converter && isUnicodeConverter(converter.get());
}

// Empty for every encoding without a mark here, and for names ICU does not know.
QByteArray byteOrderMarkOf(const QByteArray &encodingName)
{
    const Converter converter = openConverter(encodingName);
    if (!converter)
        return QByteArray();
    switch (ucnv_getType(converter.get())) {
    case UCNV_UTF8:
        return QByteArray("\xef\xbb\xbf");
    case UCNV_UTF16_LittleEndian:
        return QByteArray("\xff\xfe");
    case UCNV_UTF16_BigEndian:
        return QByteArray("\xfe\xff");
    case UCNV_UTF32_LittleEndian:
        // The length is given because the zero bytes would otherwise end the string early.
        return QByteArray("\xff\xfe\0\0", 4);
    case UCNV_UTF32_BigEndian:
        return QByteArray("\0\0\xfe\xff", 4);
    default:
        return QByteArray();
    }
}

// On refusal `problem` says why, and the text of a failed ICU conversion is cleared so that no
// partial text can be taken for the file's. On success `keptBytes` counts all bytes held as such,
// and `invalidBytes` only those that have no character in the encoding.
DecodedText decodeText(const char *bytes, TextIndex size, const QByteArray &encodingName)
{
    DecodedText result;
    // Offsets and several lengths below are 32-bit; the limit is 1073741823 bytes.
    if (size > std::numeric_limits<int32_t>::max() / 2) {
        result.problem =
            Text::tr("The file holds %1 bytes, more than the editor can convert").arg(size);
        return result;
    }
    const Converter converter = openConverter(encodingName);
    if (!converter && isIconvEncoding(encodingName)) {
        result = decodeWithIconv(bytes, size, encodingName);
        if (!result.decoded)
            result.problem = Text::tr("The file's %1 text would not be written back as it is")
                                 .arg(TextEncoding{encodingName, false}.displayName());
        return result;
    }
    if (!converter) {
        result.problem =
            Text::tr("The editor knows no encoding %1").arg(QString::fromLatin1(encodingName));
        return result;
    }
    const bool stateful = isStateful(converter.get());
    DecodingState state;
    // A stateful encoding cannot hold stray bytes, so one bad byte refuses the whole file.
    state.keepBytes = !stateful;
    bool decoded = false;
    // No offsets are asked for, as only the repair needs them.
    result.text = decodeStrictly(converter.get(), bytes, size, &state, &decoded, nullptr);
    if (!decoded) {
        result.text.clear();
        result.problem = Text::tr("The file is not valid %1 text")
                             .arg(TextEncoding{encodingName, false}.displayName());
        return result;
    }
    // The Unicode encodings give back exactly what they decoded, but for the document's own
    // breaks, which become their bytes; the others are checked.
    const bool unicode = isUnicodeConverter(converter.get());
    if (unicode && holdsDocumentBreak(result.text)) {
        result.text = withBreaksAsBytes(result.text, converter.get());
        // Counted anew, since the breaks have added kept bytes to those that did not decode.
        result.keptBytes = countKeptBytes(result.text);
    } else {
        result.keptBytes = state.keptBytes;
    }
    bool comesBack = unicode;
    if (!unicode) {
        // encodeText opens a converter of its own, so this one is left undisturbed.
        const EncodedText again = encodeText(result.text, encodingName);
        comesBack = !holdsDocumentBreak(result.text) && again.firstUnencodable < 0 &&
                    again.problem.isEmpty() &&
                    again.bytes == QByteArray::fromRawData(bytes, static_cast<int>(size));
    }
    if (!comesBack) {
        // The repair works by keeping bytes, which these encodings do not allow.
        if (stateful) {
            result.text.clear();
            result.problem = Text::tr("The file's %1 text would not be written back as it is")
                                 .arg(TextEncoding{encodingName, false}.displayName());
            return result;
        }
        result.text = keepWhatDoesNotComeBack(converter.get(), bytes, size);
        const EncodedText again = encodeText(result.text, encodingName);
        // The repaired text must pass the same test. A failed encoding returns no bytes, so it
        // differs from the file and is refused as well.
        if (again.bytes != QByteArray::fromRawData(bytes, static_cast<int>(size))) {
            result.text.clear();
            result.problem = Text::tr("The file's %1 text would not be written back as it is")
                                 .arg(TextEncoding{encodingName, false}.displayName());
            return result;
        }
        result.keptBytes = countKeptBytes(result.text);
    }
    // Taken from the first decoding: breaks and one-way mappings were valid in the file, so they
    // raise only `keptBytes`.
    result.invalidBytes = state.keptBytes;
    // Comes after the comparisons, on text already known to give the file back. A windows-1252
    // file whose only oddity is one byte 0x81 ends with both counts at 1.
    if (leavesC1BytesUnused(encodingName)) {
        const TextIndex unused = keepC1Bytes(result.text);
        result.keptBytes += unused;
        result.invalidBytes += unused;
    }
    result.decoded = true;
    return result;
}

// With `writeKept` false, a kept byte is reported as a character that cannot be encoded. Such a
// character is given by its offset in `firstUnencodable`, with `problem` left for other failures,
// so that the caller can tell the two apart.
EncodedText encodeText(const QString &text, const QByteArray &encodingName, bool writeKept)
{
    EncodedText result;
    const Converter converter = openConverter(encodingName);
    if (!converter && isIconvEncoding(encodingName)) {
        bool converted = false;
        result = encodeWithIconv(text, encodingName, writeKept, &converted);
        if (!converted && result.firstUnencodable < 0)
            result.problem = Text::tr("The text could not be converted to %1")
                                 .arg(TextEncoding{encodingName, false}.displayName());
        return result;
    }
    if (!converter) {
        result.problem =
            Text::tr("The editor knows no encoding %1").arg(QString::fromLatin1(encodingName));
        return result;
    }
    EncodingState state;
    state.textStart = reinterpret_cast<const UChar *>(text.constData());
    // Matches decodeText, which keeps no bytes in a stateful encoding: a raw byte written among
    // shifts could change the meaning of what follows.
    state.writeKeptBytes = writeKept && !isStateful(converter.get());
    UErrorCode callbackError = U_ZERO_ERROR;
    ucnv_setFromUCallBack(converter.get(), writeKeptBytes, &state, nullptr, nullptr,
                          &callbackError);
    // The lambda below holds it by reference, so a call after the buffer has grown goes on where
    // the last one stopped.
    const UChar *in = state.textStart;
    const UChar *end = in + text.size();
    const int maxBytes = ucnv_getMaxCharSize(converter.get());
    // Starts from the smaller of the worst case and about two bytes a unit. With at most 3 bytes a
    // unit, 1000 units start at 2064 bytes rather than 3016; if that fills, convertAll grows it to
    // 4192.
    const bool converted = convertAll(
        [&](char *&out, char *outEnd, UErrorCode *error) {
            ucnv_fromUnicode(converter.get(), &out, outEnd, &in, end, nullptr, true, error);
        },
        qMin<TextIndex>(text.size() * maxBytes + 16, text.size() * 2 + 64), result.bytes);
    if (!converted) {
        // The bytes before the failing character are dropped, so a caller cannot write half a
        // text.
        result.bytes.clear();
        if (state.firstUnencodable < 0)
            result.problem = Text::tr("The text could not be converted to %1")
                                 .arg(TextEncoding{encodingName, false}.displayName());
        result.firstUnencodable = state.firstUnencodable;
    }
    return result;
}

// Built at the first call and kept, so the reference stays valid. Each entry pairs the label shown
// with the name given to the converters; searches go from the top, and the first entry with the
// same converter wins.
const QList<OfferedEncoding> &offeredEncodings()
{
    static const QList<OfferedEncoding> encodings = {
        {QStringLiteral("UTF-8"), "UTF-8"},
        {QStringLiteral("UTF-16 LE"), "UTF-16LE"},
        {QStringLiteral("UTF-16 BE"), "UTF-16BE"},
        {QStringLiteral("UTF-32 LE"), "UTF-32LE"},
        {QStringLiteral("UTF-32 BE"), "UTF-32BE"},
        {QStringLiteral("Windows-1252"), "windows-1252"},
        {QStringLiteral("ISO-8859-1"), "ISO-8859-1"},
        {QStringLiteral("ISO-8859-15"), "ISO-8859-15"},
        {QStringLiteral("ISO-8859-16"), "ISO-8859-16"},
        {QStringLiteral("Mac Roman"), "macintosh"},
        {QStringLiteral("IBM437"), "IBM437"},
        {QStringLiteral("IBM850"), "IBM850"},
        {QStringLiteral("Windows-1250"), "windows-1250"},
        {QStringLiteral("ISO-8859-2"), "ISO-8859-2"},
        {QStringLiteral("Windows-1251"), "windows-1251"},
        {QStringLiteral("KOI8-R"), "KOI8-R"},
        {QStringLiteral("KOI8-U"), "KOI8-U"},
        {QStringLiteral("ISO-8859-5"), "ISO-8859-5"},
        {QStringLiteral("PT154"), "PT154"},
        {QStringLiteral("IBM866"), "IBM866"},
        {QStringLiteral("IBM855"), "IBM855"},
        {QStringLiteral("Mac Cyrillic"), "x-mac-cyrillic"},
        {QStringLiteral("Windows-1253"), "windows-1253"},
        {QStringLiteral("ISO-8859-7"), "ISO-8859-7"},
        {QStringLiteral("Windows-1254"), "windows-1254"},
        {QStringLiteral("ISO-8859-9"), "ISO-8859-9"},
        {QStringLiteral("Windows-1255"), "windows-1255"},
        {QStringLiteral("ISO-8859-8"), "ISO-8859-8"},
        {QStringLiteral("Windows-1256"), "windows-1256"},
        {QStringLiteral("ISO-8859-6"), "ISO-8859-6"},
        {QStringLiteral("Windows-1257"), "windows-1257"},
        {QStringLiteral("ISO-8859-4"), "ISO-8859-4"},
        {QStringLiteral("ISO-8859-13"), "ISO-8859-13"},
        {QStringLiteral("Windows-1258"), "windows-1258"},
        {QStringLiteral("VISCII"), "VISCII"},
        {QStringLiteral("Windows-874"), "windows-874"},
        {QStringLiteral("TIS-620"), "TIS-620"},
        {QStringLiteral("Shift_JIS"), "Shift_JIS"},
        {QStringLiteral("EUC-JP"), "EUC-JP"},
        {QStringLiteral("ISO-2022-JP"), "ISO-2022-JP"},
        {QStringLiteral("GB18030"), "GB18030"},
        {QStringLiteral("GBK"), "GBK"},
        {QStringLiteral("Big5"), "Big5"},
        {QStringLiteral("Big5-HKSCS"), "Big5-HKSCS"},
        {QStringLiteral("EUC-KR"), "EUC-KR"},
        {QStringLiteral("Windows-949"), "windows-949"},
        {QStringLiteral("ISO-2022-KR"), "ISO-2022-KR"},
        {QStringLiteral("Johab"), "JOHAB"},
        {QStringLiteral("ARMSCII-8"), "ARMSCII-8"},
        {QStringLiteral("Georgian-PS"), "GEORGIAN-PS"},
        {QStringLiteral("UTF-7"), "UTF-7"},
    };
    return encodings;
}

// Gives an alias the spelling used in the list, so that it can be matched with an entry; a name
// not offered comes back unchanged.
QByteArray offeredName(const QByteArray &name)
{
    for (const OfferedEncoding &offered : offeredEncodings()) {
        if (sameConverter(offered.name, name))
            return offered.name;
    }
    return name;
}

TextIndex countKeptBytes(const QString &text)
{
    TextIndex count = 0;
    // Tested by place in the text rather than by character alone, since a low surrogate can also
    // be the second half of an ordinary pair.
    for (TextIndex i = 0; i < text.size(); ++i)
        count += isKeptByteAt(text, i);
    return count;
}
