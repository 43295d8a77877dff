// SPDX-License-Identifier: MIT
#include "journaltext.h"

#include "documenttext.h"
#include "lineendtable.h"
#include "longlines.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <optional>

namespace {

// A break that keeps a line end of its own, by the end it keeps.
const char16_t ownEndMarks[] = {0xd800, 0xd801, 0xd802};

// The enum's number is the index, so the marks must stand in the order of LineEnd's values.
QChar markOf(LineEnd end)
{
    return QChar(ownEndMarks[static_cast<int>(end)]);
}

std::optional<LineEnd> endOfMark(QChar character)
{
    for (int end = 0; end < 3; ++end) {
        if (character.unicode() == ownEndMarks[end])
            return static_cast<LineEnd>(end);
    }
    return std::nullopt;
}

} // namespace

QChar JournalText::joinMark(LongLines::Join join)
{
    // Join marks are numbered from just past 0xd802, the last own-end mark, so that one character
    // tells the two kinds apart.
    return QChar(static_cast<char16_t>(0xd803 + static_cast<int>(join)));
}

std::optional<LongLines::Join> JournalText::joinOfMark(QChar character)
{
    for (const LongLines::Join join : {LongLines::Join::Nothing, LongLines::Join::Space}) {
        if (character == joinMark(join))
            return join;
    }
    return std::nullopt;
}

QString JournalText::of(const QTextDocument *document, int position, int length)
{
    // QTextCursor wants a document it may change, but this one only selects and reads.
    QTextCursor cursor(const_cast<QTextDocument *>(document));
    cursor.setPosition(position);
    cursor.setPosition(position + length, QTextCursor::KeepAnchor);
    QString text = cursor.selectedText();
    for (TextIndex i = 0; i < text.size(); ++i) {
        if (text.at(i) != QChar::ParagraphSeparator)
            continue;
        // A break's mark sits on the block it opens, which begins one character after the
        // separator: with position 10 and i 3, that is the block at 14.
        const QTextBlock block = document->findBlock(position + static_cast<int>(i) + 1);
        if (const std::optional<LongLines::Join> join = LongLines::joinOf(block)) {
            text[i] = joinMark(*join);
            continue;
        }
        const std::optional<LineEnd> own = LineEndTable::ownEnd(block);
        text[i] = own ? markOf(*own) : QChar(QLatin1Char('\n'));
    }
    return text;
}

// Counts the breaks from 1, which is the number of the block each one opens. For a, a line feed,
// b, the mark of CarriageReturn and c, the text comes back with two line feeds and ownEnds holds
// (2, CarriageReturn).
JournalText::Lines JournalText::lines(const QString &journalText)
{
    Lines lines;
    lines.text = journalText;
    int block = 0;
    for (QChar &character : lines.text) {
        if (character == QLatin1Char('\n') || joinOfMark(character)) {
            ++block;
        } else if (const std::optional<LineEnd> own = endOfMark(character)) {
            lines.ownEnds.emplace_back(++block, *own);
            character = QLatin1Char('\n');
        }
    }
    return lines;
}
