// SPDX-License-Identifier: MIT
#include "textsearch.h"

#include "lineendtable.h"

#include <QTextBlock>
#include <QTextDocument>
#include <utility>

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

QTextCursor selection(const QTextDocument *document, int start, int length)
{
    QTextCursor cursor(const_cast<QTextDocument *>(document));
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    return cursor;
}

} // namespace

QTextCursor findForward(const QTextDocument *document, const QString &needle, int from,
                        SearchOptions options)
{
    if (needle.isEmpty())
        return QTextCursor();
    QTextBlock block = document->findBlock(qMax(from, 0));
    StringIndex offset = qMax(from, 0) - block.position();
    for (; block.isValid(); block = block.next(), offset = 0) {
        const StringIndex index = indexIn(block.text(), needle, offset, options);
        if (index >= 0)
            return selection(document, block.position() + documentOffset(index),
                             documentOffset(needle.size()));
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
        const QString text = block.text();
        if (offset < 0)
            offset = text.size();
        const StringIndex index = lastIndexIn(text, needle, offset, options);
        if (index >= 0)
            return selection(document, block.position() + documentOffset(index),
                             documentOffset(needle.size()));
    }
    return QTextCursor();
}

bool isMatch(const QString &candidate, const QString &needle, SearchOptions options)
{
    return !needle.isEmpty() && candidate.compare(needle, sensitivity(options)) == 0;
}

// Each line with a match is replaced whole, so that the document takes one edit per line
// rather than one per match. The search goes on after the inserted text: a replacement that
// holds line breaks makes lines of its own, which are not searched again.
int replaceEveryMatch(QTextDocument *document, const QString &needle, const QString &replacement,
                      SearchOptions options)
{
    if (needle.isEmpty())
        return 0;
    int count = 0;
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        StringIndex index = indexIn(text, needle, 0, options);
        if (index < 0)
            continue;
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
        // The block's length counts the line break after its text.
        cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        LineEndTable::insertText(cursor, replaced);
        block = cursor.block();
    }
    cursor.endEditBlock();
    return count;
}
