#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

// A document's file bytes and its text, in the locale's encoding, converted so that a file that
// is opened and saved again untouched gets back the bytes it had: only a carriage return and line
// feed pair becomes a line feed. Each conversion fails, rather than replacing what it cannot
// convert, and then says why in `problem`.
bool decodeDocument(QByteArray bytes, QString *text, QString *problem);
bool encodeDocument(const QString &text, QByteArray *bytes, QString *problem);

// The whole text of `document`, every character as it stands, with a line feed between blocks.
// (QTextDocument::toPlainText turns a no-break space into a space and a line separator into a
// line feed.)
QString documentText(const QTextDocument *document);
