// SPDX-License-Identifier: MIT
#include "plaintextedit.h"

#include "documentlayout.h"
#include "documenttext.h"
#include "lineendtable.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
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

} // namespace

void PlainTextEdit::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::InsertParagraphSeparator && !isReadOnly()) {
        QTextCursor cursor = textCursor();
        LineEndTable::insertBreak(cursor);
        setTextCursor(cursor);
        ensureCursorVisible();
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

QMimeData *PlainTextEdit::createMimeDataFromSelection() const
{
    QString text = textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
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
