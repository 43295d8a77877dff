// SPDX-License-Identifier: MIT
#include "converters.h"

#include <QtGlobal>
#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <unicode/ucnv.h>

namespace {

// The text's own units, as iconv names them on this machine.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
const char *const utf16 = "UTF-16LE";
#else
const char *const utf16 = "UTF-16BE";
#endif

class Iconv
{
public:
    Iconv(const char *to, const char *from) : descriptor(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (isOpen())
            iconv_close(descriptor);
    }
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;

    // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv's own failure value
    bool isOpen() const { return descriptor != reinterpret_cast<iconv_t>(-1); }
    // Converts what fits; -1 with errno set as iconv sets it when not all of it did.
    size_t convert(const char **in, size_t *inLeft, char **out, size_t *outLeft)
    {
        return iconv(descriptor, const_cast<char **>(in), inLeft, out, outLeft);
    }
    void reset() { iconv(descriptor, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t descriptor;
};

QByteArray iconvName(const QByteArray &encodingName)
{
    for (const OfferedEncoding &offered : iconvEncodings()) {
        if (ucnv_compareNames(offered.name.constData(), encodingName.constData()) == 0 ||
            ucnv_compareNames(offered.displayName.toLatin1().constData(),
                              encodingName.constData()) == 0)
            return offered.name;
    }
    return QByteArray();
}

// Characters that the text document would take for its own breaks.
bool isDocumentBreak(QChar character)
{
    return character.unicode() == 0x2029 || character.unicode() == 0xfdd0 ||
           character.unicode() == 0xfdd1;
}

// The whole of `bytes` through `converter`; false where any of it did not convert.
bool convertWhole(Iconv &converter, const char *bytes, size_t size, QByteArray &target)
{
    converter.reset();
    target.resize(static_cast<TextIndex>(size) * 2 + 16);
    const char *in = bytes;
    size_t inLeft = size;
    size_t written = 0;
    for (;;) {
        char *out = target.data() + written;
        size_t outLeft = static_cast<size_t>(target.size()) - written;
        const size_t result = converter.convert(&in, &inLeft, &out, &outLeft);
        written = static_cast<size_t>(out - target.constData());
        if (result != static_cast<size_t>(-1)) {
            // A state left at the end is flushed; stateless encodings leave none.
            size_t flushLeft = static_cast<size_t>(target.size()) - written;
            if (converter.convert(nullptr, nullptr, &out, &flushLeft) == static_cast<size_t>(-1))
                return false;
            written = static_cast<size_t>(out - target.constData());
            target.resize(static_cast<TextIndex>(written));
            return true;
        }
        if (errno != E2BIG)
            return false;
        target.resize(target.size() * 2 + 64);
    }
}

QString unitsToText(const QByteArray &units)
{
    return QString(reinterpret_cast<const QChar *>(units.constData()), units.size() / 2);
}

// One character from `bytes` at `at`, in an output buffer of one UTF-16 unit and, for a
// character beyond the first plane, two; its bytes end at `*end`. Empty where the byte there
// does not decode, or the bytes left do not make a whole character.
QString decodeOneCharacter(Iconv &decoder, const char *bytes, size_t size, size_t at, size_t *end)
{
    for (const size_t room : {size_t(2), size_t(4)}) {
        decoder.reset();
        char buffer[4];
        const char *in = bytes + at;
        size_t inLeft = size - at;
        char *out = buffer;
        size_t outLeft = room;
        const size_t result = decoder.convert(&in, &inLeft, &out, &outLeft);
        const auto produced = static_cast<size_t>(out - buffer);
        // Whatever stopped it after the first character (no room, or the next bytes) is the
        // next call's.
        if (produced > 0) {
            *end = static_cast<size_t>(in - bytes);
            return unitsToText(QByteArray(buffer, static_cast<int>(produced)));
        }
        if (result == static_cast<size_t>(-1) && errno == E2BIG && produced == 0)
            continue; // a surrogate pair wants the second unit
        break;
    }
    return QString();
}

QByteArray encodeOne(Iconv &encoder, const QString &characters)
{
    QByteArray bytes;
    const QByteArray units(reinterpret_cast<const char *>(characters.constData()),
                           static_cast<int>(characters.size() * 2));
    if (!convertWhole(encoder, units.constData(), static_cast<size_t>(units.size()), bytes))
        return QByteArray();
    return bytes;
}

// The text one character at a time: what does not decode, or does not encode back to the bytes
// it came from, is kept as those bytes.
QString decodeByCharacter(Iconv &decoder, Iconv &encoder, const char *bytes, size_t size,
                          TextIndex *invalidBytes)
{
    QString text;
    text.reserve(static_cast<TextIndex>(size) + 16);
    size_t at = 0;
    while (at < size) {
        size_t end = at;
        const QString character = decodeOneCharacter(decoder, bytes, size, at, &end);
        if (character.isEmpty() || end <= at) {
            text.append(keptByteCharacter(static_cast<unsigned char>(bytes[at])));
            ++*invalidBytes;
            ++at;
            continue;
        }
        const QByteArray original(bytes + at, static_cast<int>(end - at));
        if (!isDocumentBreak(character.at(0)) && encodeOne(encoder, character) == original) {
            text.append(character);
        } else {
            for (const char byte : original)
                text.append(keptByteCharacter(static_cast<unsigned char>(byte)));
        }
        at = end;
    }
    return text;
}

// Runs of bytes that iconv decodes whole, each up to the first byte it does not, which is kept:
// a run that encodes back to its bytes is taken as it is, any other is read one character at a
// time.
QString decodeByRuns(Iconv &decoder, Iconv &encoder, const char *bytes, size_t size,
                     TextIndex *invalidBytes)
{
    QString text;
    text.reserve(static_cast<TextIndex>(size) + 16);
    size_t at = 0;
    while (at < size) {
        decoder.reset();
        const char *in = bytes + at;
        size_t inLeft = size - at;
        QByteArray units(static_cast<TextIndex>(inLeft) * 2 + 16, Qt::Uninitialized);
        size_t written = 0;
        bool stopped = false;
        for (;;) {
            char *out = units.data() + written;
            size_t outLeft = static_cast<size_t>(units.size()) - written;
            const size_t result = decoder.convert(&in, &inLeft, &out, &outLeft);
            written = static_cast<size_t>(out - units.constData());
            if (result != static_cast<size_t>(-1))
                break;
            if (errno != E2BIG) {
                stopped = true;
                break;
            }
            units.resize(units.size() * 2 + 64);
        }
        units.resize(static_cast<TextIndex>(written));
        const auto end = static_cast<size_t>(in - bytes);
        const bool nothingDecoded = end == at;
        if (!nothingDecoded) {
            const QString run = unitsToText(units);
            QByteArray back;
            const bool comesBack =
                std::none_of(run.cbegin(), run.cend(), isDocumentBreak) &&
                convertWhole(encoder, units.constData(), static_cast<size_t>(units.size()), back) &&
                back == QByteArray::fromRawData(bytes + at, static_cast<int>(end - at));
            text += comesBack
                        ? run
                        : decodeByCharacter(decoder, encoder, bytes + at, end - at, invalidBytes);
        }
        at = end;
        if (at < size && (stopped || nothingDecoded)) {
            text.append(keptByteCharacter(static_cast<unsigned char>(bytes[at])));
            ++*invalidBytes;
            ++at;
        }
    }
    return text;
}

} // namespace

const QList<OfferedEncoding> &iconvEncodings()
{
    static const QList<OfferedEncoding> encodings = {
        {QStringLiteral("ISO-8859-16"), "ISO-8859-16"}, // Romanian and its neighbours
        {QStringLiteral("VISCII"), "VISCII"},           // Vietnamese
        {QStringLiteral("Johab"), "JOHAB"},             // Korean, CP1361
        {QStringLiteral("ARMSCII-8"), "ARMSCII-8"},     // Armenian
        {QStringLiteral("Georgian-PS"), "GEORGIAN-PS"}, // Georgian
        {QStringLiteral("PT154"), "PT154"},             // Kazakh
    };
    return encodings;
}

bool isIconvEncoding(const QByteArray &encodingName)
{
    return !iconvName(encodingName).isEmpty();
}

DecodedText decodeWithIconv(const char *bytes, TextIndex size, const QByteArray &encodingName)
{
    DecodedText result;
    const QByteArray name = iconvName(encodingName);
    if (name.isEmpty())
        return result;
    Iconv decoder(utf16, name.constData());
    Iconv encoder(name.constData(), utf16);
    if (!decoder.isOpen() || !encoder.isOpen())
        return result;
    const auto length = static_cast<size_t>(size);
    QByteArray units;
    bool whole = convertWhole(decoder, bytes, length, units);
    if (whole) {
        result.text = unitsToText(units);
        whole = std::none_of(result.text.cbegin(), result.text.cend(), isDocumentBreak);
    }
    if (whole) {
        QByteArray again;
        whole =
            convertWhole(encoder, units.constData(), static_cast<size_t>(units.size()), again) &&
            again == QByteArray::fromRawData(bytes, static_cast<int>(size));
    }
    if (!whole)
        result.text = decodeByRuns(decoder, encoder, bytes, length, &result.invalidBytes);
    bool converted = false;
    const EncodedText back = encodeWithIconv(result.text, name, true, &converted);
    if (!converted || back.bytes != QByteArray::fromRawData(bytes, static_cast<int>(size))) {
        result.text.clear();
        result.invalidBytes = 0;
        return result;
    }
    result.keptBytes = countKeptBytes(result.text);
    result.decoded = true;
    return result;
}

EncodedText encodeWithIconv(const QString &text, const QByteArray &encodingName, bool writeKept,
                            bool *converted)
{
    EncodedText result;
    *converted = false;
    const QByteArray name = iconvName(encodingName);
    Iconv encoder(name.constData(), utf16);
    if (name.isEmpty() || !encoder.isOpen())
        return result;
    // Runs of text between kept bytes, each converted whole; a kept byte is written as it was.
    TextIndex runStart = 0;
    const auto encodeRun = [&](TextIndex end) {
        if (end <= runStart)
            return true;
        QByteArray bytes;
        const QString run = text.mid(runStart, end - runStart);
        if (convertWhole(encoder, reinterpret_cast<const char *>(run.constData()),
                         static_cast<size_t>(run.size()) * 2, bytes)) {
            result.bytes += bytes;
            return true;
        }
        // The first character that does not encode, found one at a time.
        for (TextIndex i = 0; i < run.size(); ++i) {
            const TextIndex length = run.at(i).isHighSurrogate() && i + 1 < run.size() ? 2 : 1;
            if (encodeOne(encoder, run.mid(i, length)).isEmpty()) {
                result.firstUnencodable = runStart + i;
                return false;
            }
            i += length - 1;
        }
        result.firstUnencodable = runStart;
        return false;
    };
    for (TextIndex i = 0; i < text.size(); ++i) {
        if (!isKeptByteAt(text, i))
            continue;
        if (!encodeRun(i))
            break;
        if (!writeKept) {
            result.firstUnencodable = i;
            break;
        }
        result.bytes.append(static_cast<char>(keptByteValue(text.at(i))));
        runStart = i + 1;
    }
    if (result.firstUnencodable < 0 && encodeRun(text.size()))
        *converted = true;
    else
        result.bytes.clear();
    return result;
}
