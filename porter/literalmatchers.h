// SPDX-License-Identifier: MIT
#pragma once

#include <QLatin1String>
#include <QtGlobal>

// Hand-written matchers for the chain's expressions whose every match begins at a literal text
// and, from there, can be matched in one pass without backtracking. Each gives the same match as
// its QRegExp on the line's characters, the first one that begins at or after `from`: \s is
// QChar::isSpace, \w a letter, number, mark or "_", as in QRegExp. They take time in proportion
// to the line's length.

// A line of Latin-1 text, one byte a character, as korvalt reads it.
struct Latin1Line
{
    const char *data;
    int size;

    uchar at(int i) const { return static_cast<uchar>(data[i]); }
};
// What \w matches in a QRegExp pattern.
bool isRegExpWordCharacter(uchar c);

struct FoundMatch
{
    int at = -1; // -1 when there is none
    int length = 0;
    // The first capture, where the expression has one: its start and its length.
    int captureAt = 0;
    int captureLength = 0;
    // The second, where it is not the rest of the match after the first.
    int secondAt = -1;
    int secondLength = 0;
    // Set when no match can begin at any later place either.
    bool noneLater = false;

    bool found() const { return at >= 0; }
};

// Where `text`, not empty, first stands in `line` at or after `from`, or -1.
int indexOfLatin1(const Latin1Line &line, QLatin1String text, int from);

// _data(\s*)\((\s*)QtTestTable\s*\&\s*\w*\s*\)
FoundMatch findDataSignature(const Latin1Line &line, int from);
// \*\w+\.newData(\s*)(\(\s*".*"\s*\)), minimal; the second capture runs from the end of the
// first to the end of the match.
FoundMatch findRowCreation(const Latin1Line &line, int from);
// \w+\.defineElement\s*\(\s*"(.+)"\s*,\s*"(.+)"\s*\), minimal, the match beginning at
// `at`: QRegExp's minimal match is the shortest, and of its ways to split the two names, the
// one with the longest first name. Once the names fail after an opening quote, they fail after
// every later one, which `noneLater` tells.
FoundMatch matchColumnDefinitionAt(const Latin1Line &line, int at);
// namespace(\s+)QtTest
FoundMatch findNamespaceDeclaration(const Latin1Line &line, int from);
// QtTest(\s*)::
FoundMatch findNamespaceQualifier(const Latin1Line &line, int from);
// \bNAME(\s*\(), for a NAME that starts with a word character
FoundMatch findMacroCall(const Latin1Line &line, QLatin1String name, int from);
