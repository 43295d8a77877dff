// SPDX-License-Identifier: MIT
#include "plausibility.h"

#include "documenttext.h"

#include <QChar>
#include <bitset>
#include <unicode/ucnv.h>

namespace {

// The script a letter belongs to, with the scripts that are written together (Han, kana and
// Hangul) as one; none for what is not a letter.
const int noScript = -1;
const int eastAsian = QChar::ScriptCount;

int scriptOf(QChar character)
{
    if (!character.isLetter())
        return noScript;
    switch (character.script()) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul:
    case QChar::Script_Bopomofo:
        return eastAsian;
    default:
        return character.script();
    }
}

// A character of two bytes in the double-byte encodings: what is scored for it is worth
// twice that of a letter of one byte.
int weightOf(QChar character)
{
    const char16_t code = character.unicode();
    const bool halfWidth = code >= 0xff61 && code <= 0xff9f;
    return code >= 0x1100 && !halfWidth ? 2 : 1;
}

QChar at(const QString &text, TextIndex i)
{
    return i >= 0 && i < text.size() ? text.at(i) : QChar(QLatin1Char(' '));
}

bool isDigitNear(const QString &text, TextIndex i)
{
    for (TextIndex near : {i - 1, i + 1, i - 2, i + 2}) {
        if (at(text, near).isDigit())
            return true;
    }
    return false;
}

// The Han characters and Hangul syllables that texts are mostly written in: the first levels
// of GB2312, Big5 and JIS X 0208, and the syllables of KS X 1001. A text read in the wrong one
// of the East Asian encodings is as much made of letters, but of rare ones.
class CommonEastAsian
{
public:
    CommonEastAsian()
    {
        add("GB2312", 0xb0, 0xd7, 0xa1, 0xfe);
        add("Big5", 0xa4, 0xc6, 0x40, 0xfe);
        add("Shift_JIS", 0x88, 0x98, 0x40, 0xfc);
        add("EUC-KR", 0xb0, 0xc8, 0xa1, 0xfe);
    }
    bool contains(QChar character) const { return common.test(character.unicode()); }

private:
    void add(const char *encoding, int leadFrom, int leadTo, int trailFrom, int trailTo)
    {
        UErrorCode error = U_ZERO_ERROR;
        UConverter *converter = ucnv_open(encoding, &error);
        if (U_FAILURE(error))
            return;
        for (int lead = leadFrom; lead <= leadTo; ++lead) {
            for (int trail = trailFrom; trail <= trailTo; ++trail) {
                const char bytes[] = {static_cast<char>(lead), static_cast<char>(trail)};
                UChar unit[2];
                UErrorCode decodeError = U_ZERO_ERROR;
                const int32_t length = ucnv_toUChars(converter, unit, 2, bytes, 2, &decodeError);
                if (U_SUCCESS(decodeError) && length == 1 && unit[0] >= 0x3400)
                    common.set(unit[0]);
            }
        }
        ucnv_close(converter);
    }

    std::bitset<0x10000> common;
};

bool isHanOrHangul(QChar character)
{
    const char16_t code = character.unicode();
    return (code >= 0x3400 && code <= 0x9fff) || (code >= 0xac00 && code <= 0xd7a3) ||
           (code >= 0xf900 && code <= 0xfaff);
}

// Letters in words: of one script, in one of the usual cases (all small, all capitals, or a
// capital first), count for the text; letters that break either rule count against it.
long wordScore(const QString &text, TextIndex begin, TextIndex end)
{
    int script = noScript;
    bool mixedScripts = false;
    int upper = 0;
    int lower = 0;
    bool capitalAfterFirst = false;
    int nonAsciiLetters = 0;
    int weight = 0;
    for (TextIndex i = begin; i < end; ++i) {
        const QChar character = text.at(i);
        if (!character.isLetter())
            continue;
        const int own = scriptOf(character);
        if (script == noScript)
            script = own;
        else if (own != script)
            mixedScripts = true;
        if (character.isUpper()) {
            ++upper;
            capitalAfterFirst = capitalAfterFirst || i > begin;
        } else if (character.isLower()) {
            ++lower;
        }
        if (character.unicode() >= 0x80) {
            static const CommonEastAsian commonEastAsian;
            ++nonAsciiLetters;
            if (!isHanOrHangul(character) || commonEastAsian.contains(character))
                weight += weightOf(character);
            else
                weight -= 2;
        }
    }
    if (nonAsciiLetters == 0)
        return 0;
    if (mixedScripts)
        return -6L * nonAsciiLetters;
    // A lone letter against a number stands where a currency or unit sign was meant (£825).
    if (end - begin == 1 && (at(text, begin - 1).isDigit() || at(text, end).isDigit()))
        return -3L * nonAsciiLetters;
    const bool usualCase = upper == 0 || lower == 0 || !capitalAfterFirst;
    if (!usualCase)
        return -3L * nonAsciiLetters;
    return 2L * weight;
}

bool isWordPart(QChar character)
{
    return character.isLetter() || character.isMark();
}

// A character outside words: nothing for ASCII, which reads the same in every encoding
// compared; against kept bytes, controls and what no encoding assigns; against symbols and
// digits beside letters, where letters were more likely meant.
long otherScore(const QString &text, TextIndex i)
{
    const QChar character = text.at(i);
    const char16_t code = character.unicode();
    if (code < 0x80 || character.isLowSurrogate())
        return 0;
    if (isKeptByteAt(text, i))
        return -30;
    const bool besideLetter = at(text, i - 1).isLetter() || at(text, i + 1).isLetter();
    switch (character.category()) {
    case QChar::Other_Control:
    case QChar::Other_NotAssigned:
    case QChar::Other_PrivateUse:
    case QChar::Other_Surrogate:
    case QChar::Other_Format:
        return code == 0x200b || code == 0x200c || code == 0x200d || code == 0xfeff ? 0 : -20;
    case QChar::Symbol_Currency:
        // A currency beside a number is how prices are written; ¤ hardly ever is.
        if (code == 0xa4)
            return -4;
        if (isDigitNear(text, i))
            return 2;
        return besideLetter ? -4 : -1;
    case QChar::Symbol_Math:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other:
    case QChar::Number_Other:
    case QChar::Number_Letter:
    case QChar::Number_DecimalDigit:
        return besideLetter ? -4 : -1;
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_Other:
    case QChar::Punctuation_Connector:
        // Quotes, dashes and ellipses are typed beside words and spaces; only an apostrophe
        // goes between two letters.
        // An apostrophe in a word counts as a letter of it.
        if (at(text, i - 1).isLetter() && at(text, i + 1).isLetter())
            return code == 0x2019 ? 2 : -3;
        // A right single quote seldom opens a word (where Hungarian's » and German's “ may).
        if (code == 0x2019 && !at(text, i - 1).isLetterOrNumber() && at(text, i + 1).isLetter())
            return -2;
        return 1;
    default:
        return 0;
    }
}

} // namespace

long plausibility(const QString &text)
{
    long score = 0;
    for (TextIndex i = 0; i < text.size();) {
        if (isWordPart(text.at(i)) && !isKeptByteAt(text, i)) {
            TextIndex end = i + 1;
            while (end < text.size() && isWordPart(text.at(end)) && !isKeptByteAt(text, end))
                ++end;
            score += wordScore(text, i, end);
            // A mark that begins a word has no letter to go on.
            if (text.at(i).isMark())
                score -= 3;
            i = end;
            continue;
        }
        score += otherScore(text, i);
        ++i;
    }
    return score;
}
