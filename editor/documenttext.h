// SPDX-License-Identifier: MIT
#pragma once

#include "lineends.h"

#include <QByteArray>
#include <QString>

class QTextDocument;

// A document's file bytes and its text, in the locale's encoding, converted so that a file that
// is opened and saved again untouched gets back the bytes it had. The text's lines end in line
// feeds; the document's line end is that of the file's first line, and every line gets it back.
// Each conversion fails, rather than replacing what it cannot convert or keep, and then says why
// in `problem`.
bool decodeDocument(QByteArray bytes, QString *text, LineEnd *lineEnd, QString *problem);
bool encodeDocument(const QString &text, LineEnd lineEnd, QByteArray *bytes, QString *problem);

// The whole text of `document`, every character as it stands, with a line feed between blocks.
// (QTextDocument::toPlainText turns a no-break space into a space and a line separator into a
// line feed.)
QString documentText(const QTextDocument *document);
