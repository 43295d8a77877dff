// SPDX-License-Identifier: MIT
#include "accessibleedit.h"

#include "documenttext.h"
#include "lineendtable.h"
#include "longlines.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <utility>

namespace {

QAccessibleInterface *editAccessible(const QString &className, QObject *object)
{
    auto *edit = qobject_cast<QTextEdit *>(object);
    if (className != QLatin1String("PlainTextEdit") || !edit)
        return nullptr;
    return new AccessibleEdit(edit);
}

// Bytes kept from the file are no text a screen reader can say, nor one it can be sent: they
// read as the replacement character, as in the copies given to other programs.
QString readable(QString text)
{
    QChar *const characters = text.data();
    const TextIndex size = text.size();
    for (TextIndex i = 0; i < size; ++i) {
        if (isKeptByte(characters[i]) && (i == 0 || !characters[i - 1].isHighSurrogate()))
            characters[i] = QChar(QChar::ReplacementCharacter);
    }
    return text;
}

// Where the finder's items (characters, words, sentences) begin or end, as opposed to a mere
// chance to break, such as between two marks of punctuation.
bool isItemEdge(const QTextBoundaryFinder &finder)
{
    return finder.isAtBoundary() && (finder.boundaryReasons() & (QTextBoundaryFinder::StartOfItem |
                                                                 QTextBoundaryFinder::EndOfItem));
}

// The longest character, word or sentence read whole: what a call costs is bounded by it.
constexpr int longestItem = 65536;
// How far around an offset its character, word or sentence is looked for at first; the span is
// doubled until the item lies within it, or twice the longest item does.
constexpr int characterReach = 16;
constexpr int wordReach = 256;
constexpr int sentenceReach = 1024;

} // namespace

AccessibleEdit::AccessibleEdit(QTextEdit *edit) : QAccessibleWidget(edit, QAccessible::EditableText)
{
}

void AccessibleEdit::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(editAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

QTextEdit *AccessibleEdit::edit() const
{
    return static_cast<QTextEdit *>(widget());
}

QTextDocument *AccessibleEdit::document() const
{
    return edit()->document();
}

void *AccessibleEdit::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State AccessibleEdit::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.selectableText = true;
    state.multiLine = true;
    if (edit()->isReadOnly())
        state.readOnly = true;
    else
        state.editable = true;
    return state;
}

QString AccessibleEdit::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value) {
        // The raw text, taken whole, is quicker to come by than a cursor's selection of it.
        QString whole = LongLines::withJoinsResolved(document(), document()->toRawText());
        whole.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        return readable(std::move(whole));
    }
    return QAccessibleWidget::text(t);
}

void AccessibleEdit::setText(QAccessible::Text t, const QString &text)
{
    if (t == QAccessible::Value)
        changeText(0, characterCount(), text);
    else
        QAccessibleWidget::setText(t, text);
}

int AccessibleEdit::offsetOf(int position) const
{
    return LongLines::fileOffset(document(), position);
}

int AccessibleEdit::positionOf(int offset) const
{
    return LongLines::documentPosition(document(), offset);
}

int AccessibleEdit::characterPositionOf(int offset) const
{
    const int position = positionOf(offset);
    const QTextBlock block = document()->findBlock(position);
    const bool atEmptyJoin = position == block.position() + block.length() - 1 &&
                             block.next().isValid() &&
                             LongLines::joinOf(block.next()) == LongLines::Join::Nothing;
    return atEmptyJoin ? position + 1 : position;
}

QString AccessibleEdit::fileText(int startOffset, int endOffset) const
{
    return LongLines::fileText(document(), positionOf(startOffset), positionOf(endOffset));
}

void AccessibleEdit::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    const QTextCursor cursor = edit()->textCursor();
    if (selectionIndex != 0 || !cursor.hasSelection())
        return;
    *startOffset = offsetOf(cursor.selectionStart());
    *endOffset = offsetOf(cursor.selectionEnd());
}

int AccessibleEdit::selectionCount() const
{
    return edit()->textCursor().hasSelection() ? 1 : 0;
}

void AccessibleEdit::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void AccessibleEdit::removeSelection(int selectionIndex)
{
    if (selectionIndex != 0)
        return;
    QTextCursor cursor = edit()->textCursor();
    cursor.clearSelection();
    edit()->setTextCursor(cursor);
}

void AccessibleEdit::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    QTextCursor cursor = edit()->textCursor();
    cursor.setPosition(positionOf(startOffset));
    cursor.setPosition(positionOf(endOffset), QTextCursor::KeepAnchor);
    edit()->setTextCursor(cursor);
}

int AccessibleEdit::cursorPosition() const
{
    return offsetOf(edit()->textCursor().position());
}

void AccessibleEdit::setCursorPosition(int position)
{
    QTextCursor cursor = edit()->textCursor();
    cursor.setPosition(positionOf(position));
    edit()->setTextCursor(cursor);
}

QString AccessibleEdit::text(int startOffset, int endOffset) const
{
    const int count = characterCount();
    const int start = qBound(0, qMin(startOffset, endOffset), count);
    const int end = qBound(0, qMax(startOffset, endOffset), count);
    return readable(fileText(start, end));
}

int AccessibleEdit::characterCount() const
{
    return offsetOf(document()->characterCount() - 1);
}

// The file's line at `offset`, from its first block through the blocks its joins join on, with
// its line end; an offset on a line end belongs to the line it ends.
AccessibleEdit::Span AccessibleEdit::lineAt(int offset) const
{
    QTextBlock first = document()->findBlock(positionOf(offset));
    while (first.previous().isValid() && LongLines::joinOf(first))
        first = first.previous();
    const QTextBlock last = LongLines::lineEnd(first);
    const int end = offsetOf(last.position() + last.length() - 1);
    return {offsetOf(first.position()), last.next().isValid() ? end + 1 : end};
}

// The character, word or sentence at `offset`, found in as little of the text around it as
// holds it. An item longer than longestItem (a line of one word, or a sentence that never ends)
// is read in pieces, cut where the file's text falls into cells of that length: each piece is
// found from any offset in it, and the pieces follow each other, as the items do.
AccessibleEdit::Span AccessibleEdit::itemAt(int offset, QTextBoundaryFinder::BoundaryType type,
                                            int reach) const
{
    const int count = characterCount();
    if (offset >= count)
        return {count, count};
    for (;; reach = qMin(2 * reach, 2 * longestItem)) {
        const int from = qMax(0, offset - reach);
        const int to = qMin(count, offset + reach);
        const QString around = fileText(from, to);
        const int size = static_cast<int>(around.size());
        QTextBoundaryFinder finder(type, around);
        finder.setPosition(static_cast<TextIndex>(offset - from));
        while (finder.position() > 0 && !isItemEdge(finder))
            finder.toPreviousBoundary();
        const int start = qMax(0, static_cast<int>(finder.position()));
        int end = size;
        while (finder.toNextBoundary() >= 0) {
            if (isItemEdge(finder)) {
                end = static_cast<int>(finder.position());
                break;
            }
        }
        // An edge at the end of the text taken, short of the file's own, is none; nor is one a
        // character from it, which may be the half of a pair or a mark the cut split.
        const bool startKnown = from == 0 || start > 1;
        const bool endKnown = to == count || end < size - 1;
        if ((!startKnown || !endKnown) && reach < 2 * longestItem)
            continue;
        const Span item{from + start, from + end};
        if (startKnown && endKnown && item.second - item.first <= longestItem)
            return item;
        const int cell = offset - offset % longestItem;
        const int cellEnd = qMin(count, cell + longestItem);
        return {startKnown ? qMax(item.first, cell) : cell,
                endKnown ? qMin(item.second, cellEnd) : cellEnd};
    }
}

AccessibleEdit::Span AccessibleEdit::spanAt(int offset,
                                            QAccessible::TextBoundaryType boundaryType) const
{
    switch (boundaryType) {
    case QAccessible::CharBoundary:
        return itemAt(offset, QTextBoundaryFinder::Grapheme, characterReach);
    case QAccessible::WordBoundary:
        return itemAt(offset, QTextBoundaryFinder::Word, wordReach);
    case QAccessible::SentenceBoundary:
        return itemAt(offset, QTextBoundaryFinder::Sentence, sentenceReach);
    case QAccessible::ParagraphBoundary:
    case QAccessible::LineBoundary:
        return lineAt(offset);
    case QAccessible::NoBoundary:
        break;
    }
    return {0, characterCount()};
}

QString AccessibleEdit::textOf(Span span, int *startOffset, int *endOffset) const
{
    *startOffset = span.first;
    *endOffset = span.second;
    return text(span.first, span.second);
}

QString AccessibleEdit::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                     int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = -1;
    if (offset < 0 || offset > characterCount())
        return QString();
    return textOf(spanAt(offset, boundaryType), startOffset, endOffset);
}

// The item before the one at `offset`; before the first, nothing.
QString AccessibleEdit::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                         int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = -1;
    if (offset < 0 || offset > characterCount())
        return QString();
    const Span at = spanAt(offset, boundaryType);
    if (boundaryType == QAccessible::NoBoundary)
        return textOf(at, startOffset, endOffset);
    if (at.first == 0)
        return QString();
    return textOf(spanAt(at.first - 1, boundaryType), startOffset, endOffset);
}

// The item after the one at `offset`; after the last, nothing.
QString AccessibleEdit::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                        int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = -1;
    const int count = characterCount();
    if (offset < 0 || offset > count)
        return QString();
    const Span at = spanAt(offset, boundaryType);
    if (boundaryType == QAccessible::NoBoundary)
        return textOf(at, startOffset, endOffset);
    if (at.second >= count)
        return QString();
    return textOf(spanAt(at.second, boundaryType), startOffset, endOffset);
}

// Plain text: one run of the edit's font, all through.
QString AccessibleEdit::attributes(int offset, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = -1;
    const int count = characterCount();
    if (offset < 0 || offset > count)
        return QString();
    *startOffset = 0;
    *endOffset = count;
    const QFont font = document()->defaultFont();
    const QString size = font.pointSizeF() > 0 ? QString::number(font.pointSizeF())
                                               : QString::number(font.pixelSize());
    return QStringLiteral("font-family:\"%1\";font-size:%2%3;font-weight:%4;font-style:%5;"
                          "text-position:baseline;text-align:left;")
        .arg(font.family(), size,
             font.pointSizeF() > 0 ? QStringLiteral("pt") : QStringLiteral("px"),
             font.bold() ? QStringLiteral("bold") : QStringLiteral("normal"),
             font.italic() ? QStringLiteral("italic") : QStringLiteral("normal"));
}

// An edit made by a screen reader is the user's, as a key or a paste would make it: one undo
// step, line breaks with the document's line end, a line grown too long cut again.
void AccessibleEdit::changeText(int startOffset, int endOffset, const QString &text)
{
    if (edit()->isReadOnly())
        return;
    const int count = characterCount();
    const int start = qBound(0, qMin(startOffset, endOffset), count);
    const int end = qBound(0, qMax(startOffset, endOffset), count);
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.setPosition(positionOf(start));
    cursor.setPosition(positionOf(end), QTextCursor::KeepAnchor);
    if (text.isEmpty())
        cursor.removeSelectedText();
    else
        LineEndTable::insertText(cursor, text);
    cursor.endEditBlock();
    LongLines::recutGrownBlock(document(), cursor.position());
}

void AccessibleEdit::deleteText(int startOffset, int endOffset)
{
    changeText(startOffset, endOffset, QString());
}

void AccessibleEdit::insertText(int offset, const QString &text)
{
    changeText(offset, offset, text);
}

void AccessibleEdit::replaceText(int startOffset, int endOffset, const QString &text)
{
    changeText(startOffset, endOffset, text);
}
