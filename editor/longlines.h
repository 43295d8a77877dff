// SPDX-License-Identifier: MIT
#pragma once

#include "lineends.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

class QTextBlock;
class QTextCursor;
class QTextDocument;

// A line of the file longer than a block should be is held as several blocks, so that a key
// typed in it lays out tens of thousands of characters rather than millions. The break between
// two such blocks is a join: it ends no line. Where the line has a space near the cut, the
// break stands for that space (so the document keeps one position for each character of the
// file, and the cut falls where the line would wrap anyway); elsewhere it stands for nothing.
// Like a line end, a join travels with its break, in the character format of the block
// separator before the block it joins on, through every edit, undo and redo.
namespace LongLines {

enum class Join { Nothing, Space };

// Blocks are cut once they are this long; a space in the last half of that is taken for the cut.
constexpr int blockLength = 20000;

// The blocks that continue the line above, by block number, with what their break stands for.
using Joins = std::vector<std::pair<int, Join>>;

// Cuts every line of `text` (its lines ending in line feeds) that is longer than `length` into
// blocks, each cut a line feed, and renumbers `lineEnds` (block numbers with the end of the line
// above) to the blocks as cut.
Joins split(QString &text, std::vector<std::pair<int, LineEnd>> *lineEnds,
            int length = blockLength);

// Gives the breaks before the blocks of `document`, whose text was just set, named in `joins`
// their join; undo is not touched.
void apply(QTextDocument *document, const Joins &joins);

// What the break before `block` stands for, when it joins `block` on to the line above.
std::optional<Join> joinOf(const QTextBlock &block);
// The characters of the file that a join stands for.
QString textOf(Join join);
// Whether any break in `document` joins, without looking at each block where none does.
bool holdsJoins(const QTextDocument *document);

// The last block of the file's line that `block` is part of.
QTextBlock lineEnd(QTextBlock block);
// The number, from 0, of the file's line that `block` is part of.
int lineNumber(const QTextBlock &block);
// The number of the file's lines in `document`.
int lineCount(const QTextDocument *document);
// The first block of the file's line `line`, from 0; the last line's for a number past the end.
QTextBlock blockOfLine(const QTextDocument *document, int line);

// The text from `from` to `to` as the file holds it: each join as what it stands for, each line
// end as a line feed.
QString fileText(const QTextDocument *document, int from, int to);

// The selection of `cursor` as the file holds it (see fileText).
QString selectedText(const QTextCursor &cursor);

// The offset in the file's text (each line end one character, each join what it stands for) of
// `position` in `document`. The two positions a join that stands for nothing gives to one place
// of the file have the same offset.
int fileOffset(const QTextDocument *document, int position);
// The first position in `document` at `offset` of the file's text; fileOffset gives it back.
int documentPosition(const QTextDocument *document, int offset);

// Cuts the block at `position` in two, as a file's line would be cut, where typing has made it
// twice as long as a block should be; the cut joins the last edit's undo step.
void recutGrownBlock(QTextDocument *document, int position);

// `raw`, the raw text of `document`, with each join's break as what the join stands for.
QString withJoinsResolved(const QTextDocument *document, const QString &raw);

// Takes `cursor`'s position, just moved from `before` by one character, past the second
// position that a join standing for nothing gives to the same place in the file.
void stepOverEmptyJoin(QTextCursor &cursor, int before);
// Whether `position` is next to a join that stands for nothing, on either side.
bool besideEmptyJoin(const QTextDocument *document, int position);
// Whether `position` is at the end or the start of a block joined to its neighbour.
bool atJoin(const QTextDocument *document, int position);

// The property of the block separator's format that holds its join.
int joinProperty();

} // namespace LongLines
