// SPDX-License-Identifier: MIT
#include "plaintextedit.h"

#include <QDropEvent>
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

bool PlainTextEdit::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasText() || source->hasHtml();
}

void PlainTextEdit::insertFromMimeData(const QMimeData *source)
{
    QString text;
    if (source->hasText()) {
        text = source->text();
    } else if (source->hasHtml()) {
        text = QTextDocumentFragment::fromHtml(source->html()).toPlainText();
        // An image or other object has no text of its own.
        text.remove(QChar::ObjectReplacementCharacter);
    }
    if (text.isEmpty())
        return;
    // A text edit breaks the line at each carriage return as well as at each line feed.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    textCursor().insertText(text);
    ensureCursorVisible();
}
