// SPDX-License-Identifier: MIT
#include "textsearch.h"

#include "lineendtable.h"
#include "longlines.h"

#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Offsets within a line's text, in the type QString counts in.
using StringIndex = decltype(std::declval<QString>().size());

// QTextDocument counts positions in int; a line's text lies within them.
int documentOffset(StringIndex index)
{
    return static_cast<int>(index);
}

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c.isMark();
}

bool boundedAsWord(const QString &text, StringIndex index, StringIndex length)
{
    return (index == 0 || !isWordCharacter(text.at(index - 1))) &&
           (index + length == text.size() || !isWordCharacter(text.at(index + length)));
}

Qt::CaseSensitivity sensitivity(SearchOptions options)
{
    return options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

// The first match in `text` at or after `from`, or -1.
StringIndex indexIn(const QString &text, const QString &needle, StringIndex from,
                    SearchOptions options)
{
    for (StringIndex index = text.indexOf(needle, from, sensitivity(options)); index >= 0;
         index = text.indexOf(needle, index + 1, sensitivity(options))) {
        if (!options.wholeWords || boundedAsWord(text, index, needle.size()))
            return index;
    }
    return -1;
}

// The last match in `text` that starts at or before `from`, or -1.
StringIndex lastIndexIn(const QString &text, const QString &needle, StringIndex from,
                        SearchOptions options)
{
    // QString::lastIndexOf finds nothing from a position past the last character.
    from = qMin(from, text.size() - 1);
    if (from < 0)
        return -1;
    for (StringIndex index = text.lastIndexOf(needle, from, sensitivity(options)); index >= 0;
         index = index > 0 ? text.lastIndexOf(needle, index - 1, sensitivity(options)) : -1) {
        if (!options.wholeWords || boundedAsWord(text, index, needle.size()))
            return index;
    }
    return -1;
}

QTextCursor selection(const QTextDocument *document, int start, int end)
{
    QTextCursor cursor(const_cast<QTextDocument *>(document));
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    return cursor;
}

// A block's text as its line holds it: after the last character of the block it goes on from
// (for the word test) and before as much of the blocks it goes on into as a match can reach,
// each join as what it stands for. A block that is a whole line is its text alone.
class LineWindow
{
public:
    LineWindow(const QTextBlock &block, StringIndex reach)
    {
        const std::optional<LongLines::Join> joined = LongLines::joinOf(block);
        const QTextBlock previous = block.previous();
        if (joined && previous.isValid()) {
            const QString before = previous.text();
            if (!before.isEmpty())
                add(before.right(1), previous.position() + previous.length() - 2);
            if (*joined == LongLines::Join::Space)
                add(QStringLiteral(" "), block.position() - 1);
        }
        start = text.size();
        add(block.text(), block.position());
        end = text.size();
        for (QTextBlock next = block.next(); reach > 0 && next.isValid(); next = next.next()) {
            const std::optional<LongLines::Join> join = LongLines::joinOf(next);
            if (!join)
                break;
            if (*join == LongLines::Join::Space) {
                add(QStringLiteral(" "), next.position() - 1);
                --reach;
                // The space is the last character of the block before it.
                end += next.previous() == block ? 1 : 0;
            }
            const QString taken = next.text().left(reach);
            add(taken, next.position());
            reach -= taken.size();
        }
    }

    QString text;
    StringIndex start = 0; // where the block's own characters begin
    StringIndex end = 0;   // and end, with the space that joins the next block on

    // The selection of the match at `index`, `length` characters long.
    QTextCursor match(const QTextDocument *document, StringIndex index, StringIndex length) const
    {
        return selection(document, positionOf(index), positionOf(index + length - 1) + 1);
    }

private:
    void add(const QString &part, int position)
    {
        if (part.isEmpty())
            return;
        pieces.emplace_back(text.size(), position);
        text += part;
    }

    int positionOf(StringIndex index) const
    {
        auto piece = std::upper_bound(pieces.begin(), pieces.end(), index,
                                      [](StringIndex i, const auto &p) { return i < p.first; });
        --piece;
        return piece->second + documentOffset(index - piece->first);
    }

    std::vector<std::pair<StringIndex, int>> pieces; // where each piece begins, and its position
};

} // namespace

QTextCursor findForward(const QTextDocument *document, const QString &needle, int from,
                        SearchOptions options)
{
    if (needle.isEmpty())
        return QTextCursor();
    QTextBlock block = document->findBlock(qMax(from, 0));
    StringIndex offset = qMax(from, 0) - block.position();
    for (; block.isValid(); block = block.next(), offset = 0) {
        const LineWindow window(block, needle.size());
        const StringIndex index = indexIn(window.text, needle, window.start + offset, options);
        if (index >= 0 && index < window.end)
            return window.match(document, index, needle.size());
    }
    return QTextCursor();
}

QTextCursor findBackward(const QTextDocument *document, const QString &needle, int before,
                         SearchOptions options)
{
    if (needle.isEmpty() || before <= 0)
        return QTextCursor();
    QTextBlock block = document->findBlock(before - 1);
    StringIndex offset = before - 1 - block.position();
    for (; block.isValid(); block = block.previous(), offset = -1) {
        const LineWindow window(block, needle.size());
        if (offset < 0)
            offset = window.end - window.start;
        const StringIndex index =
            lastIndexIn(window.text, needle, qMin(window.start + offset, window.end - 1), options);
        if (index >= window.start)
            return window.match(document, index, needle.size());
    }
    return QTextCursor();
}

bool isMatch(const QString &candidate, const QString &needle, SearchOptions options)
{
    if (needle.isEmpty())
        return false;
    if (!candidate.contains(QChar::ParagraphSeparator))
        return candidate.compare(needle, sensitivity(options)) == 0;
    // No match holds a line end: a break in it is a long line's join, which stands for a space
    // or for nothing.
    for (const QString &join : {QStringLiteral(" "), QString()}) {
        if (QString(candidate)
                .replace(QChar::ParagraphSeparator, join)
                .compare(needle, sensitivity(options)) == 0)
            return true;
    }
    return false;
}

// Each line with a match is replaced whole, so that the document takes one edit per line
// rather than one per match; a long line's blocks are one line, which comes back in blocks cut
// anew. The search goes on after the inserted text: a replacement that holds line breaks makes
// lines of its own, which are not searched again.
int replaceEveryMatch(QTextDocument *document, const QString &needle, const QString &replacement,
                      SearchOptions options)
{
    if (needle.isEmpty())
        return 0;
    int count = 0;
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    const bool joined = LongLines::holdsJoins(document);
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextBlock last = joined ? LongLines::lineEnd(block) : block;
        // The block's length counts the line break after its text.
        const int end = last.position() + last.length() - 1;
        const QString text =
            last == block ? block.text() : LongLines::fileText(document, block.position(), end);
        StringIndex index = indexIn(text, needle, 0, options);
        if (index < 0) {
            block = last;
            continue;
        }
        QString replaced;
        StringIndex copied = 0;
        replaced.reserve(text.size());
        for (; index >= 0; index = indexIn(text, needle, copied, options)) {
            replaced.append(text.constData() + copied, index - copied);
            replaced += replacement;
            copied = index + needle.size();
            ++count;
        }
        replaced.append(text.constData() + copied, text.size() - copied);
        cursor.setPosition(block.position());
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        LineEndTable::insertText(cursor, replaced);
        block = cursor.block();
    }
    cursor.endEditBlock();
    return count;
}
