// SPDX-License-Identifier: MIT
#pragma once

#include "lineends.h"

#include <QString>
#include <optional>
#include <vector>

class QTextBlock;
class QTextCharFormat;
class QTextCursor;
class QTextDocument;

// Each line of a document keeps the line end it had in the file. The end travels with the
// break itself: the character format of the block separator before a block holds the end of
// the line above it. A removed break takes its end with it, joining two lines keeps the second
// line's end, and undo and redo give back each break with its format. A break without an end of
// its own (every break the user types or pastes) ends its line with the document's usual end.
class LineEndTable
{
public:
    // The lines of `text` from a file, each line end made a line feed, with the ends noted.
    struct Split
    {
        LineEnd usual = LineEnd::LineFeed; // the most common; a line feed where there is none
        std::vector<std::pair<int, LineEnd>> others; // (block number, the end of the line above)
        bool mixed() const { return !others.empty(); }
    };
    static Split split(QString &text);

    // Gives the blocks of `document`, whose text was just set, the ends of `split`; undo is not
    // touched.
    static void apply(QTextDocument *document, const Split &split);

    // The text of `document` with each line end as it is kept, or with `every` line end made
    // the same.
    static QString text(const QTextDocument *document, LineEnd usual,
                        std::optional<LineEnd> every = std::nullopt);
    // Whether every break ends its line with `usual`.
    static bool allUsual(const QTextDocument *document);

    // The end of the line above `block`, when its break keeps one of its own.
    static std::optional<LineEnd> ownEnd(const QTextBlock &block);

    // Inserts `pasted` at `cursor`, each line break in it a break of the document's usual end.
    static void insertText(QTextCursor &cursor, const QString &pasted);
    // The format of a new break at `cursor`: it ends its line with the document's usual end.
    static QTextCharFormat breakFormat(const QTextCursor &cursor);
    // A new break at `cursor`, as the Return key makes.
    static void insertBreak(QTextCursor &cursor);
};
