// SPDX-License-Identifier: MIT
#include "literalmatchers.h"

#include <QChar>
#include <array>
#include <cstring>

namespace {

// What \s and \w match in a QRegExp pattern, for each Latin-1 character, as QChar tells.
struct CharacterClasses
{
    std::array<bool, 256> space{};
    std::array<bool, 256> word{};

    CharacterClasses()
    {
        for (int c = 0; c < 256; ++c) {
            const QChar character(static_cast<ushort>(c));
            space[c] = character.isSpace();
            word[c] = character.isLetterOrNumber() || character.isMark() || c == '_';
        }
    }
};

const CharacterClasses &classes()
{
    static const CharacterClasses table;
    return table;
}

bool isSpaceAt(const Latin1Line &line, int i)
{
    return i >= 0 && i < line.size && classes().space[line.at(i)];
}

bool isWordAt(const Latin1Line &line, int i)
{
    return i >= 0 && i < line.size && classes().word[line.at(i)];
}

int skipSpaces(const Latin1Line &line, int i)
{
    while (isSpaceAt(line, i))
        ++i;
    return i;
}

int skipWord(const Latin1Line &line, int i)
{
    while (isWordAt(line, i))
        ++i;
    return i;
}

bool charAt(const Latin1Line &line, int i, char c)
{
    return i >= 0 && i < line.size && line.data[i] == c;
}

bool textAt(const Latin1Line &line, int i, QLatin1String text)
{
    return line.size - i >= text.size() &&
           std::memcmp(line.data + i, text.data(), static_cast<size_t>(text.size())) == 0;
}

// Every line that the chain sees fits in an int, as QRegExp counts in int.
int lengthOf(QLatin1String text)
{
    return static_cast<int>(text.size());
}

int indexOf(const Latin1Line &line, char c, int from)
{
    if (from >= line.size)
        return -1;
    const auto *found = static_cast<const char *>(
        std::memchr(line.data + from, c, static_cast<size_t>(line.size - from)));
    return found ? static_cast<int>(found - line.data) : -1;
}

FoundMatch matchOf(int at, int end, int captureAt, int captureEnd)
{
    return FoundMatch{at, end - at, captureAt, captureEnd - captureAt};
}

} // namespace

bool isRegExpWordCharacter(uchar c)
{
    return classes().word[c];
}

int indexOfLatin1(const Latin1Line &line, QLatin1String text, int from)
{
    const int length = lengthOf(text);
    for (int at = indexOf(line, text.data()[0], from); at >= 0 && at <= line.size - length;
         at = indexOf(line, text.data()[0], at + 1)) {
        if (std::memcmp(line.data + at, text.data(), static_cast<size_t>(length)) == 0)
            return at;
    }
    return -1;
}

FoundMatch findDataSignature(const Latin1Line &line, int from)
{
    const QLatin1String literal("_data");
    for (int at = indexOfLatin1(line, literal, from); at >= 0;
         at = indexOfLatin1(line, literal, at + 1)) {
        const int spacesEnd = skipSpaces(line, at + lengthOf(literal));
        if (!charAt(line, spacesEnd, '('))
            continue;
        int i = skipSpaces(line, spacesEnd + 1);
        if (!textAt(line, i, QLatin1String("QtTestTable")))
            continue;
        i = skipSpaces(line, i + 11);
        if (!charAt(line, i, '&'))
            continue;
        i = skipSpaces(line, skipWord(line, skipSpaces(line, i + 1)));
        if (charAt(line, i, ')'))
            return matchOf(at, i + 1, at + lengthOf(literal), spacesEnd);
    }
    return {};
}

// The shortest match ends at the first "\s*) after the opening quote. Once no such end follows
// one opening quote, none follows a later one either, so the search ends there.
FoundMatch findRowCreation(const Latin1Line &line, int from)
{
    const QLatin1String literal(".newData");
    for (int dot = indexOfLatin1(line, literal, from); dot >= 0;
         dot = indexOfLatin1(line, literal, dot + 1)) {
        int wordStart = dot;
        while (isWordAt(line, wordStart - 1))
            --wordStart;
        const int star = wordStart - 1;
        if (wordStart == dot || star < from || !charAt(line, star, '*'))
            continue;
        const int spacesEnd = skipSpaces(line, dot + lengthOf(literal));
        if (!charAt(line, spacesEnd, '('))
            continue;
        const int openingQuote = skipSpaces(line, spacesEnd + 1);
        if (!charAt(line, openingQuote, '"'))
            continue;
        for (int quote = indexOf(line, '"', openingQuote + 1); quote >= 0;
             quote = indexOf(line, '"', quote + 1)) {
            const int end = skipSpaces(line, quote + 1);
            if (charAt(line, end, ')'))
                return matchOf(star, end + 1, dot + lengthOf(literal), spacesEnd);
        }
        return {};
    }
    return {};
}

// The names are "(.+)"\s*,\s*"(.+)" up to the first closing quote and parenthesis after which
// the text can be split so. Each comma with only spaces between it and a quote on either side
// is a way to split; of those before a closing quote, the last one that leaves the second name
// a character gives the longest first name. As the search goes on to later closing quotes, only
// later commas become usable, so the text is scanned once.
FoundMatch matchColumnDefinitionAt(const Latin1Line &line, int at)
{
    const QLatin1String literal(".defineElement");
    const int dot = skipWord(line, at);
    if (dot == at || !textAt(line, dot, literal))
        return {};
    const int parenthesis = skipSpaces(line, dot + lengthOf(literal));
    if (!charAt(line, parenthesis, '('))
        return {};
    const int openingQuote = skipSpaces(line, parenthesis + 1);
    if (!charAt(line, openingQuote, '"'))
        return {};
    const int firstName = openingQuote + 1;

    // The best split so far: where the first name ends and the second begins.
    int firstEnd = -1;
    int secondStart = -1;
    int comma = indexOf(line, ',', firstName);
    int afterComma = comma >= 0 ? skipSpaces(line, comma + 1) : -1;
    for (int closingQuote = indexOf(line, '"', firstName); closingQuote >= 0;
         closingQuote = indexOf(line, '"', closingQuote + 1)) {
        // A comma becomes usable once its second name, a character at least, ends before the
        // closing quote.
        while (comma >= 0 && afterComma <= closingQuote - 2) {
            int before = comma;
            while (before > firstName && isSpaceAt(line, before - 1))
                --before;
            if (before - 1 > firstName && charAt(line, before - 1, '"') &&
                charAt(line, afterComma, '"')) {
                firstEnd = before - 1;
                secondStart = afterComma + 1;
            }
            comma = indexOf(line, ',', comma + 1);
            afterComma = comma >= 0 ? skipSpaces(line, comma + 1) : -1;
        }
        const int end = skipSpaces(line, closingQuote + 1);
        if (firstEnd >= 0 && charAt(line, end, ')')) {
            FoundMatch match = matchOf(at, end + 1, firstName, firstEnd);
            match.secondAt = secondStart;
            match.secondLength = closingQuote - secondStart;
            return match;
        }
    }
    FoundMatch none;
    none.noneLater = true;
    return none;
}

FoundMatch findNamespaceDeclaration(const Latin1Line &line, int from)
{
    const QLatin1String literal("namespace");
    for (int at = indexOfLatin1(line, literal, from); at >= 0;
         at = indexOfLatin1(line, literal, at + 1)) {
        const int spacesAt = at + lengthOf(literal);
        const int spacesEnd = skipSpaces(line, spacesAt);
        if (spacesEnd > spacesAt && textAt(line, spacesEnd, QLatin1String("QtTest")))
            return matchOf(at, spacesEnd + 6, spacesAt, spacesEnd);
    }
    return {};
}

FoundMatch findNamespaceQualifier(const Latin1Line &line, int from)
{
    const QLatin1String literal("QtTest");
    for (int at = indexOfLatin1(line, literal, from); at >= 0;
         at = indexOfLatin1(line, literal, at + 1)) {
        const int spacesAt = at + lengthOf(literal);
        const int spacesEnd = skipSpaces(line, spacesAt);
        if (textAt(line, spacesEnd, QLatin1String("::")))
            return matchOf(at, spacesEnd + 2, spacesAt, spacesEnd);
    }
    return {};
}

FoundMatch findMacroCall(const Latin1Line &line, QLatin1String name, int from)
{
    for (int at = indexOfLatin1(line, name, from); at >= 0;
         at = indexOfLatin1(line, name, at + 1)) {
        if (isWordAt(line, at - 1))
            continue;
        const int spacesAt = at + lengthOf(name);
        const int spacesEnd = skipSpaces(line, spacesAt);
        if (charAt(line, spacesEnd, '('))
            return matchOf(at, spacesEnd + 1, spacesAt, spacesEnd + 1);
    }
    return {};
}
