// SPDX-License-Identifier: MIT
#include "encodingguess.h"

#include "encodingdetection.h"
#include "plausibility.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <uchardet/uchardet.h>
#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>

namespace {

struct DetectorCloser
{
    void operator()(UCharsetDetector *detector) const { ucsdet_close(detector); }
};

// A detector's answer by the converter that reads it.
QByteArray readAs(const QByteArray &name)
{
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

// uchardet gives no confidence: an answer is one it is sure enough of, and none is "do not
// know". It names a few encodings as ICU does not. It reads the first megabyte of the sample
// and its last 64 KiB: it takes ten times as long as ICU's detector for the same bytes.
QByteArray detectedLegacyEncoding(const QByteArray &sample)
{
    const TextIndex head = TextIndex(1024) * 1024;
    const TextIndex tail = TextIndex(64) * 1024;
    const QByteArray bytes =
        sample.size() <= head + tail ? sample : sample.left(head) + sample.right(tail);
    uchardet_t detector = uchardet_new();
    if (!detector)
        return QByteArray();
    QByteArray name;
    if (uchardet_handle_data(detector, bytes.constData(), static_cast<size_t>(bytes.size())) == 0) {
        uchardet_data_end(detector);
        name = uchardet_get_charset(detector);
    }
    uchardet_delete(detector);
    return readAs(name);
}

bool sameEncoding(const QByteArray &a, const QByteArray &b)
{
    return ucnv_compareNames(offeredName(a).constData(), offeredName(b).constData()) == 0;
}

TextIndex c1Controls(const QString &text)
{
    return static_cast<TextIndex>(std::count_if(text.cbegin(), text.cend(), [](QChar character) {
        return character.unicode() >= 0x80 && character.unicode() <= 0x9f;
    }));
}

struct Superset
{
    const char *named;
    const char *superset;
};
// Each superset reads the bytes the named encoding decodes as it does, but for GB2312's two
// dashes and middle dot (ICU's table has older code points than GB18030 and the Encoding
// Standard), and defines bytes that the named one leaves undefined or gives to C1 controls.
// Windows-1255 is not ISO-8859-8's (it reads ¤ as ₪), nor Windows-1253 ISO-8859-7's. ICU's
// Shift_JIS is Microsoft's table already, so that CP932 is not on the list.
const Superset supersets[] = {
    {"ISO-8859-9", "windows-1254"}, {"TIS-620", "windows-874"}, {"ISO-8859-11", "windows-874"},
    {"EUC-KR", "windows-949"},      {"GB2312", "GB18030"},      {"ISO-8859-1", "windows-1252"},
};

// Whether the two are one encoding, or one a superset of the other.
bool sameOrSuperset(const QByteArray &a, const QByteArray &b)
{
    if (sameEncoding(a, b))
        return true;
    return std::any_of(std::begin(supersets), std::end(supersets), [&](const Superset &entry) {
        return (sameEncoding(a, entry.named) && sameEncoding(b, entry.superset)) ||
               (sameEncoding(b, entry.named) && sameEncoding(a, entry.superset));
    });
}

// The superset is read in place of the encoding named where the file holds bytes that only the
// superset decodes.
QByteArray inSuperset(const QByteArray &sample, const QByteArray &name)
{
    for (const Superset &entry : supersets) {
        if (!sameEncoding(name, entry.named))
            continue;
        const DecodedText named = decodeText(sample.constData(), sample.size(), name);
        const DecodedText superset = decodeText(sample.constData(), sample.size(), entry.superset);
        if (superset.decoded && (!named.decoded || superset.keptBytes + c1Controls(superset.text) <
                                                       named.keptBytes + c1Controls(named.text)))
            return entry.superset;
    }
    return name;
}

// Encodings of the same script that the detectors confuse, or cannot name at all.
const QList<QList<QByteArray>> &relatedEncodings()
{
    static const QList<QList<QByteArray>> groups = {
        {"windows-1252", "ISO-8859-15", "macintosh", "IBM850"},
        {"windows-1250", "ISO-8859-2", "IBM852", "ISO-8859-16"},
        {"windows-1251", "KOI8-R", "ISO-8859-5", "IBM866", "IBM855", "x-mac-cyrillic"},
        {"windows-1253", "ISO-8859-7"},
        {"windows-1254", "ISO-8859-9"},
        {"windows-1255", "ISO-8859-8"},
        {"windows-1256", "ISO-8859-6"},
        {"windows-1257", "ISO-8859-13"},
        {"windows-874", "TIS-620"},
        {"windows-1258", "VISCII"},
        {"windows-949", "EUC-KR", "JOHAB"},
        {"Shift_JIS", "EUC-JP"},
    };
    return groups;
}

QList<QByteArray> relatedTo(const QByteArray &name)
{
    for (const QList<QByteArray> &group : relatedEncodings()) {
        for (const QByteArray &member : group) {
            if (sameEncoding(member, name))
                return group;
        }
    }
    return {};
}

// The encodings of two bytes a character and more, of the East Asian scripts.
bool isMultiByte(const QByteArray &name)
{
    static const char *const multiByte[] = {"Shift_JIS",   "EUC-JP", "GB18030",    "GBK",
                                            "GB2312",      "Big5",   "Big5-HKSCS", "EUC-KR",
                                            "windows-949", "JOHAB",  "EUC-TW"};
    return std::any_of(std::begin(multiByte), std::end(multiByte),
                       [&name](const char *each) { return sameEncoding(name, each); });
}

// The places where two decodings of the same bytes differ, counted by character.
TextIndex differences(const QString &a, const QString &b)
{
    const TextIndex common = qMin(a.size(), b.size());
    TextIndex differing = qMax(a.size(), b.size()) - common;
    for (TextIndex i = 0; i < common; ++i)
        differing += a.at(i) != b.at(i);
    return differing;
}

// What the score compares: a piece of the sample, enough to tell the encodings apart.
QByteArray scoredSample(const QByteArray &sample)
{
    const TextIndex size = TextIndex(64) * 1024;
    return sample.size() <= size ? sample : sample.left(size);
}

// The legacy encodings that may be meant, likeliest first by the plausibility of their text;
// among equals, the detectors' order, uchardet's answer first.
QList<RankedEncoding> rankedLegacyEncodings(const QByteArray &sample, const QByteArray &detected,
                                            const QList<DetectorAnswer> &icuAnswers)
{
    QList<QByteArray> names;
    const auto add = [&names](const QByteArray &name) {
        if (name.isEmpty())
            return;
        for (const QByteArray &known : names) {
            if (sameEncoding(known, name))
                return;
        }
        names.append(name);
    };
    const QByteArray scored = scoredSample(sample);
    add(inSuperset(scored, detected));
    for (const DetectorAnswer &answer : icuAnswers) {
        if (answer.confidence >= 10)
            add(inSuperset(scored, answer.name));
    }
    add(localeEncoding());
    for (const QByteArray &related : relatedTo(detected))
        add(related);
    if (!icuAnswers.isEmpty()) {
        for (const QByteArray &related : relatedTo(icuAnswers.first().name))
            add(related);
    }
    add("windows-1252");
    // Neither detector names Johab: it is tried where uchardet names nothing or another East
    // Asian encoding.
    if (detected.isEmpty() || isMultiByte(detected))
        add("JOHAB");
    QList<RankedEncoding> ranked;
    for (const QByteArray &name : names) {
        DecodedText decoded = decodeText(scored.constData(), scored.size(), name);
        if (decoded.decoded)
            ranked.append({name, plausibility(decoded.text), std::move(decoded.text)});
    }
    std::stable_sort(
        ranked.begin(), ranked.end(),
        [](const RankedEncoding &a, const RankedEncoding &b) { return a.score > b.score; });
    return ranked;
}

// The encodings a language's legacy files are most often in, likeliest first.
QList<QByteArray> languageEncodings(const QByteArray &language)
{
    static const struct
    {
        const char *languages;
        QList<QByteArray> encodings;
    } usual[] = {
        {"ro", {"ISO-8859-16", "windows-1250"}},
        {"en fr de it pt es nl sv da no fi", {"windows-1252", "ISO-8859-15"}},
        {"cs hu pl sk sl hr", {"windows-1250", "ISO-8859-2"}},
        {"ru bg", {"windows-1251", "KOI8-R"}},
        {"el", {"ISO-8859-7", "windows-1253"}},
        {"tr", {"windows-1254"}},
        {"he", {"windows-1255"}},
        {"ar", {"windows-1256"}},
        {"ja", {"Shift_JIS", "EUC-JP"}},
        {"zh", {"GB18030", "Big5"}},
        {"ko", {"windows-949"}},
    };
    if (language.isEmpty())
        return {};
    for (const auto &entry : usual) {
        if (QByteArray(entry.languages).split(' ').contains(language))
            return entry.encodings;
    }
    return {};
}

} // namespace

QList<DetectorAnswer> icuDetectorAnswers(const QByteArray &bytes)
{
    QList<DetectorAnswer> answers;
    UErrorCode error = U_ZERO_ERROR;
    const std::unique_ptr<UCharsetDetector, DetectorCloser> detector(ucsdet_open(&error));
    if (U_FAILURE(error))
        return answers;
    ucsdet_setText(detector.get(), bytes.constData(), static_cast<int32_t>(bytes.size()), &error);
    int32_t found = 0;
    const UCharsetMatch **matches = ucsdet_detectAll(detector.get(), &found, &error);
    if (U_FAILURE(error))
        return answers;
    for (int32_t i = 0; i < found; ++i) {
        UErrorCode matchError = U_ZERO_ERROR;
        DetectorAnswer answer;
        answer.name = ucsdet_getName(matches[i], &matchError);
        answer.confidence = ucsdet_getConfidence(matches[i], &matchError);
        const char *language = ucsdet_getLanguage(matches[i], &matchError);
        answer.language = language ? QByteArray(language) : QByteArray();
        if (U_FAILURE(matchError) || answer.name.startsWith("UTF-") ||
            answer.name.startsWith("IBM42"))
            continue;
        answers.append(answer);
    }
    return answers;
}

// The next few encodings to offer: those that give a text other than `chosen` and each other.
QList<QByteArray> alternativesTo(const QByteArray &chosen, const LegacyGuess &guess)
{
    QList<QByteArray> alternatives;
    QList<QString> texts;
    TextIndex chosenKeeps = 0;
    for (const RankedEncoding &candidate : guess.ranked) {
        if (sameEncoding(candidate.name, chosen)) {
            texts.append(candidate.text);
            chosenKeeps = countKeptBytes(candidate.text);
            break;
        }
    }
    for (const RankedEncoding &candidate : guess.ranked) {
        if (alternatives.size() == 3)
            break;
        // An offer that leaves more bytes unread than the choice is no way out of a wrong guess.
        if (sameEncoding(candidate.name, chosen) || texts.contains(candidate.text) ||
            countKeptBytes(candidate.text) > chosenKeeps)
            continue;
        texts.append(candidate.text);
        alternatives.append(offeredName(candidate.name));
    }
    return alternatives;
}

LegacyGuess guessLegacyEncoding(const QByteArray &sample)
{
    LegacyGuess guess;
    const QByteArray detected = detectedLegacyEncoding(sample);
    QList<DetectorAnswer> icuAnswers = icuDetectorAnswers(sample);
    for (DetectorAnswer &answer : icuAnswers)
        answer.name = readAs(answer.name);
    guess.ranked = rankedLegacyEncodings(sample, detected, icuAnswers);
    const QByteArray scored = scoredSample(sample);
    const QByteArray detectedRead = detected.isEmpty() ? detected : inSuperset(scored, detected);
    const DetectorAnswer icuFirst = icuAnswers.value(0);

    if (guess.ranked.isEmpty()) {
        guess.encoding = detected.isEmpty() ? QByteArray("windows-1252") : detectedRead;
        return guess;
    }
    // About as plausible as the best: within a few characters' worth of it where the two texts
    // differ in many places, within two points where they differ in a few.
    const RankedEncoding &top = guess.ranked.first();
    QList<QByteArray> near;
    for (const RankedEncoding &candidate : guess.ranked) {
        const long margin =
            qBound(2L, static_cast<long>(differences(top.text, candidate.text) / 4), 20L);
        if (candidate.score >= top.score - margin)
            near.append(candidate.name);
    }
    const auto isNear = [&near](const QByteArray &name) {
        return std::any_of(near.cbegin(), near.cend(),
                           [&name](const QByteArray &each) { return sameEncoding(each, name); });
    };

    // Both detectors naming the same encoding, or one a superset of the other's, is taken as
    // it is, unless another gives a clearly more plausible text (ISO-8859-15's € where both
    // took the file for Windows-1252): the score tells single-byte encodings apart, not the
    // East Asian ones, whose every reading is made of letters. ICU's confidence is seldom above 60
    // for a single-byte encoding.
    guess.agreed = !detected.isEmpty() && icuFirst.confidence >= 10 &&
                   sameOrSuperset(detected, icuFirst.name) &&
                   (isMultiByte(detectedRead) || isNear(detectedRead));
    if (guess.agreed) {
        guess.encoding = detectedRead;
        return guess;
    }

    // Otherwise the encodings about as plausible as the best are told apart by the language ICU
    // took the text for, then the locale, then the likelier detector: ICU where it is
    // confident, uchardet where it is not.
    const int confident = 50;
    QList<QByteArray> preferred;
    if (icuFirst.confidence >= confident)
        preferred += languageEncodings(icuFirst.language);
    preferred.append(localeEncoding());
    preferred.append(icuFirst.confidence >= confident || detected.isEmpty()
                         ? inSuperset(scored, icuFirst.name)
                         : detectedRead);
    guess.encoding = top.name;
    for (const QByteArray &likely : preferred) {
        const auto found =
            std::find_if(near.cbegin(), near.cend(), [&likely](const QByteArray &name) {
                return !likely.isEmpty() && sameEncoding(name, likely);
            });
        if (found != near.cend()) {
            guess.encoding = *found;
            break;
        }
    }
    return guess;
}
