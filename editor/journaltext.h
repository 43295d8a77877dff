// SPDX-License-Identifier: MIT
#pragma once

#include "lineends.h"
#include "longlines.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

class QTextDocument;

// The text a journal holds is the document's, one character for each line break: a line feed
// for a break that ends its line in the document's usual way, and a lone high surrogate (which
// the document never holds) for one that keeps an end of its own or that joins a long line's
// blocks (see joinMark).
namespace JournalText {
// `length` characters of `document` from `position`, as a journal holds them.
QString of(const QTextDocument *document, int position, int length);
// The character that stands for a break that joins the blocks of a long line: its line goes on.
QChar joinMark(LongLines::Join join);
std::optional<LongLines::Join> joinOfMark(QChar character);
// A journal's text as the document's: line feeds between lines, and the line ends of the lines
// that keep their own. A join stays its mark, counted as a block, for Document::showRecovered.
struct Lines
{
    QString text;
    std::vector<std::pair<int, LineEnd>> ownEnds; // (block number, end of the line above)
};
Lines lines(const QString &journalText);
} // namespace JournalText
