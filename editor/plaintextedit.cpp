// SPDX-License-Identifier: MIT
#include "plaintextedit.h"

#include "accessibleedit.h"
#include "documentlayout.h"
#include "documenttext.h"
#include "lineendtable.h"
#include "longlines.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QUrl>
#include <utility>

QString localFileOf(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return QString();
    const QList<QUrl> urls = data->urls();
    return !urls.isEmpty() && urls.first().isLocalFile() ? urls.first().toLocalFile() : QString();
}

PlainTextEdit::PlainTextEdit(QWidget *parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
    // A screen reader reads the file's text, a long line's blocks as one line.
    AccessibleEdit::install();
    // The toolkit's own layout lays out every line before the end of a large text can show.
    auto *layout = new DocumentLayout(document());
    document()->setDocumentLayout(layout);
    layout->keepViewOf(this);
}

void PlainTextEdit::showDocument(QTextDocument *shown)
{
    setDocument(shown);
    auto *layout = qobject_cast<DocumentLayout *>(shown->documentLayout());
    if (!layout) {
        layout = new DocumentLayout(shown);
        shown->setDocumentLayout(layout);
    }
    layout->keepViewOf(this);
}

void PlainTextEdit::showStartOfText()
{
    QTextCursor start(document());
    setTextCursor(start);
    ensureCursorVisible();
}

void PlainTextEdit::setFileDropHandler(std::function<void(const QString &)> handler)
{
    fileDropHandler = std::move(handler);
}

void PlainTextEdit::dragEnterEvent(QDragEnterEvent *event)
{
    if (fileDropHandler && !localFileOf(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        QTextEdit::dragEnterEvent(event);
}

void PlainTextEdit::dragMoveEvent(QDragMoveEvent *event)
{
    if (fileDropHandler && !localFileOf(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        QTextEdit::dragMoveEvent(event);
}

void PlainTextEdit::dropEvent(QDropEvent *event)
{
    const QString file = fileDropHandler ? localFileOf(event->mimeData()) : QString();
    if (file.isEmpty()) {
        QTextEdit::dropEvent(event);
        return;
    }
    event->acceptProposedAction();
    fileDropHandler(file);
}

namespace {

// This program's own copies carry the text with its kept bytes too.
const char keptTextFormat[] = "application/x-kalvenor-folivant-text";

QString withoutKeptBytes(QString text)
{
    for (TextIndex i = 0; i < text.size(); ++i) {
        if (isKeptByteAt(text, i))
            text[i] = QChar(QChar::ReplacementCharacter);
    }
    return text;
}

// Text from elsewhere may hold lone surrogates of its own, which would pass for kept bytes; no
// text, not even this program's own copy, brings a lone high surrogate.
QString withoutLoneSurrogates(QString text, bool keepKeptBytes)
{
    for (TextIndex i = 0; i < text.size(); ++i) {
        const bool pair =
            i + 1 < text.size() && text.at(i).isHighSurrogate() && text.at(i + 1).isLowSurrogate();
        if (pair)
            ++i;
        else if (text.at(i).isHighSurrogate() || (text.at(i).isSurrogate() && !keepKeptBytes))
            text[i] = QChar(QChar::ReplacementCharacter);
    }
    return text;
}

bool isCharacterMove(const QKeyEvent *event)
{
    return event->matches(QKeySequence::MoveToNextChar) ||
           event->matches(QKeySequence::MoveToPreviousChar) ||
           event->matches(QKeySequence::SelectNextChar) ||
           event->matches(QKeySequence::SelectPreviousChar);
}

bool isWordMove(const QKeyEvent *event)
{
    return event->matches(QKeySequence::MoveToNextWord) ||
           event->matches(QKeySequence::MoveToPreviousWord) ||
           event->matches(QKeySequence::SelectNextWord) ||
           event->matches(QKeySequence::SelectPreviousWord);
}

} // namespace

// A long line's blocks are one line to the user: the keys that move by characters or words,
// and those that delete one, go on through a join as they go on through a wrap.
bool PlainTextEdit::moveThroughJoin(QKeyEvent *event)
{
    const QTextDocument *text = document();
    QTextCursor cursor = textCursor();
    if (isReadOnly() || cursor.hasSelection() || !LongLines::holdsJoins(text))
        return false;
    // As the text edit takes Backspace, with or without Shift.
    const bool back = event->key() == Qt::Key_Backspace &&
                      (event->modifiers() & ~Qt::ShiftModifier) == Qt::NoModifier;
    if ((!back && !event->matches(QKeySequence::Delete)) ||
        !LongLines::besideEmptyJoin(text, cursor.position()))
        return false;
    // The break itself stands for nothing: the character on its far side goes.
    const QTextCursor::MoveOperation step =
        back ? QTextCursor::PreviousCharacter : QTextCursor::NextCharacter;
    const bool atStart = cursor.atBlockStart();
    if (back == atStart)
        cursor.movePosition(step);
    cursor.movePosition(step, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    setTextCursor(cursor);
    event->accept();
    return true;
}

void PlainTextEdit::keyPressEvent(QKeyEvent *event)
{
    if (moveThroughJoin(event))
        return;
    if (LongLines::holdsJoins(document()) && (isCharacterMove(event) || isWordMove(event))) {
        const int before = textCursor().position();
        QTextEdit::keyPressEvent(event);
        QTextCursor cursor = textCursor();
        if (isCharacterMove(event)) {
            LongLines::stepOverEmptyJoin(cursor, before);
        } else {
            // A word move stops at a join only where a word starts or ends in the file.
            const QTextCursor::MoveOperation word =
                event->matches(QKeySequence::MoveToNextWord) ||
                        event->matches(QKeySequence::SelectNextWord)
                    ? QTextCursor::NextWord
                    : QTextCursor::PreviousWord;
            const QTextCursor::MoveMode mode =
                event->matches(QKeySequence::SelectNextWord) ||
                        event->matches(QKeySequence::SelectPreviousWord)
                    ? QTextCursor::KeepAnchor
                    : QTextCursor::MoveAnchor;
            const auto stopsHere = [&cursor] {
                const QTextBlock block = cursor.block();
                if (cursor.atBlockStart() && LongLines::joinOf(block) == LongLines::Join::Space)
                    return true;
                return !LongLines::atJoin(cursor.document(), cursor.position());
            };
            while (!stopsHere() && cursor.movePosition(word, mode)) {
            }
        }
        setTextCursor(cursor);
        return;
    }
    const bool typing = !event->text().isEmpty() && !isReadOnly();
    if (event->matches(QKeySequence::InsertParagraphSeparator) && !isReadOnly()) {
        QTextCursor cursor = textCursor();
        LineEndTable::insertBreak(cursor);
        setTextCursor(cursor);
        ensureCursorVisible();
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
    // A line typed longer than two blocks is cut, as a file's would be.
    if (typing)
        LongLines::recutGrownBlock(document(), textCursor().position());
}

// A word that goes on through a join that stands for nothing is selected whole.
void PlainTextEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTextEdit::mouseDoubleClickEvent(event);
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection() || !LongLines::holdsJoins(document()))
        return;
    const int start = cursor.selectionStart();
    int end = cursor.selectionEnd();
    QTextCursor word(document());
    word.setPosition(end);
    // Through each join at the word's end, to where the word ends in the next block.
    while (word.atBlockEnd() && word.block().next().isValid() &&
           LongLines::joinOf(word.block().next()) == LongLines::Join::Nothing) {
        word.movePosition(QTextCursor::NextCharacter);
        if (word.atBlockEnd() || !word.block().text().at(0).isLetterOrNumber())
            break;
        word.movePosition(QTextCursor::EndOfWord);
        end = word.position();
    }
    word.setPosition(start);
    int begin = start;
    while (word.atBlockStart() && LongLines::joinOf(word.block()) == LongLines::Join::Nothing) {
        word.movePosition(QTextCursor::PreviousCharacter);
        const QString before = word.block().text();
        if (word.atBlockStart() || !before.at(before.size() - 1).isLetterOrNumber())
            break;
        word.movePosition(QTextCursor::StartOfWord);
        begin = word.position();
    }
    if (begin == start && end == cursor.selectionEnd())
        return;
    const bool forward = cursor.position() >= cursor.anchor();
    cursor.setPosition(forward ? begin : end);
    cursor.setPosition(forward ? end : begin, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

QMimeData *PlainTextEdit::createMimeDataFromSelection() const
{
    // A long line's joins give what they stand for, not a line break.
    const QTextCursor selection = textCursor();
    const QString text =
        LongLines::fileText(document(), selection.selectionStart(), selection.selectionEnd());
    auto *copied = new QMimeData;
    copied->setText(withoutKeptBytes(text));
    copied->setData(QString::fromLatin1(keptTextFormat),
                    QByteArray(reinterpret_cast<const char *>(text.utf16()),
                               static_cast<int>(text.size() * 2)));
    return copied;
}

bool PlainTextEdit::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasText() || source->hasHtml();
}

void PlainTextEdit::insertFromMimeData(const QMimeData *source)
{
    QString text;
    bool ownCopy = false;
    if (source->hasFormat(QString::fromLatin1(keptTextFormat))) {
        const QByteArray raw = source->data(QString::fromLatin1(keptTextFormat));
        text = QString(reinterpret_cast<const QChar *>(raw.constData()), raw.size() / 2);
        ownCopy = true;
    } else if (source->hasText()) {
        text = source->text();
    } else if (source->hasHtml()) {
        text = QTextDocumentFragment::fromHtml(source->html()).toPlainText();
        // An image or other object has no text of its own.
        text.remove(QChar::ObjectReplacementCharacter);
    }
    text = withoutLoneSurrogates(text, ownCopy);
    if (text.isEmpty())
        return;
    QTextCursor cursor = textCursor();
    LineEndTable::insertText(cursor, text);
    setTextCursor(cursor);
    ensureCursorVisible();
    if (ownCopy && countKeptBytes(text) > 0)
        emit keptBytesPasted();
}
