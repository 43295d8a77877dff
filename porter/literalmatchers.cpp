// SPDX-License-Identifier: MIT
#include "literalmatchers.h"

namespace {

bool isWordAt(const QString &line, int i)
{
    return i >= 0 && i < line.size() && isRegExpWordCharacter(line.at(i));
}

int skipSpaces(const QString &line, int i)
{
    while (i < line.size() && line.at(i).isSpace())
        ++i;
    return i;
}

int skipWord(const QString &line, int i)
{
    while (isWordAt(line, i))
        ++i;
    return i;
}

bool charAt(const QString &line, int i, char c)
{
    return i >= 0 && i < line.size() && line.at(i) == QLatin1Char(c);
}

bool textAt(const QString &line, int i, QLatin1String text)
{
    return line.size() - i >= text.size() && QStringView(line).mid(i, text.size()) == text;
}

// Every line that the chain sees fits in an int, as QRegExp counts in int.
int lengthOf(QLatin1String text)
{
    return static_cast<int>(text.size());
}

int indexOf(const QString &line, char c, int from)
{
    const QChar *data = line.constData();
    const auto size = static_cast<int>(line.size());
    for (int i = from; i < size; ++i) {
        if (data[i] == QLatin1Char(c))
            return i;
    }
    return -1;
}

} // namespace

// The texts are a few characters long and the lines short, so a plain search beats one that
// first converts the text or builds tables.
int indexOfLatin1(const QString &line, QLatin1String text, int from)
{
    const int length = lengthOf(text);
    const auto size = static_cast<int>(line.size());
    const QChar *data = line.constData();
    const QLatin1Char first(text.data()[0]);
    for (int i = from; i <= size - length; ++i) {
        if (data[i] == first && QStringView(data + i, length) == text)
            return i;
    }
    return -1;
}

namespace {

int indexOf(const QString &line, QLatin1String text, int from)
{
    return indexOfLatin1(line, text, from);
}

FoundMatch matchOf(int at, int end, int captureAt, int captureEnd)
{
    return FoundMatch{at, end - at, captureAt, captureEnd - captureAt};
}

} // namespace

bool isRegExpWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == QLatin1Char('_');
}

FoundMatch findDataSignature(const QString &line, int from)
{
    const QLatin1String literal("_data");
    for (int at = indexOf(line, literal, from); at >= 0; at = indexOf(line, literal, at + 1)) {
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
FoundMatch findRowCreation(const QString &line, int from)
{
    const QLatin1String literal(".newData");
    for (int dot = indexOf(line, literal, from); dot >= 0; dot = indexOf(line, literal, dot + 1)) {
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
FoundMatch matchColumnDefinitionAt(const QString &line, int at)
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
            while (before > firstName && line.at(before - 1).isSpace())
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

FoundMatch findNamespaceDeclaration(const QString &line, int from)
{
    const QLatin1String literal("namespace");
    for (int at = indexOf(line, literal, from); at >= 0; at = indexOf(line, literal, at + 1)) {
        const int spacesAt = at + lengthOf(literal);
        const int spacesEnd = skipSpaces(line, spacesAt);
        if (spacesEnd > spacesAt && textAt(line, spacesEnd, QLatin1String("QtTest")))
            return matchOf(at, spacesEnd + 6, spacesAt, spacesEnd);
    }
    return {};
}

FoundMatch findNamespaceQualifier(const QString &line, int from)
{
    const QLatin1String literal("QtTest");
    for (int at = indexOf(line, literal, from); at >= 0; at = indexOf(line, literal, at + 1)) {
        const int spacesAt = at + lengthOf(literal);
        const int spacesEnd = skipSpaces(line, spacesAt);
        if (textAt(line, spacesEnd, QLatin1String("::")))
            return matchOf(at, spacesEnd + 2, spacesAt, spacesEnd);
    }
    return {};
}

FoundMatch findMacroCall(const QString &line, QLatin1String name, int from)
{
    for (int at = indexOf(line, name, from); at >= 0; at = indexOf(line, name, at + 1)) {
        if (isWordAt(line, at - 1))
            continue;
        const int spacesAt = at + lengthOf(name);
        const int spacesEnd = skipSpaces(line, spacesAt);
        if (charAt(line, spacesEnd, '('))
            return matchOf(at, spacesEnd + 1, spacesAt, spacesEnd + 1);
    }
    return {};
}
