#include "plaintextedit.h"

#include <QMimeData>
#include <QTextCursor>
#include <QTextDocumentFragment>

PlainTextEdit::PlainTextEdit(QWidget *parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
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
