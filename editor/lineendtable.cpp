// SPDX-License-Identifier: MIT
#include "lineendtable.h"

#include "blockmarks.h"
#include "documenttext.h"
#include "longlines.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <array>

namespace {

// Keeps the line ends that differ from a document's usual one, as a property on the character
// format of the block below the break. split() reduces a text's breaks to line feeds and notes the
// exceptions by block number, apply() marks them once that text is in the document, and text()
// writes the breaks out again. insertText() and insertBreak() give new breaks a format without the
// property, so they end in the usual way. Breaks inside a long line carry a property of LongLines
// instead and write no line end.
const int lineEndProperty = QTextFormat::UserProperty + 0x4c45; // "LE"

QLatin1String lineEndText(LineEnd end)
{
    switch (end) {
    case LineEnd::CarriageReturnLineFeed:
        return QLatin1String("\r\n");
    case LineEnd::CarriageReturn:
        return QLatin1String("\r");
    case LineEnd::LineFeed:
        break;
    }
    return QLatin1String("\n");
}

} // namespace

// That of the text before it, without an end of its own, and ending its line.
QTextCharFormat LineEndTable::breakFormat(const QTextCursor &cursor)
{
    QTextCharFormat format = cursor.charFormat();
    format.clearProperty(lineEndProperty);
    format.clearProperty(LongLines::joinProperty());
    return format;
}

std::optional<LineEnd> LineEndTable::ownEnd(const QTextBlock &block)
{
    const QVariant end = block.charFormat().property(lineEndProperty);
    if (!end.isValid())
        return std::nullopt;
    return static_cast<LineEnd>(end.toInt());
}

// Rewrites the text in place, which works because out never gets ahead of in. Blocks count from 0,
// so the first break opens block 1. Two CR LF breaks and then a line feed give counts of 2 and 1,
// CR LF as the usual end and (3, LineFeed) as the only entry in others.
LineEndTable::Split LineEndTable::split(QString &text)
{
    Split result;
    std::array<TextIndex, 3> counts{};
    std::vector<std::pair<int, LineEnd>> ends;
    QChar *data = text.data();
    const TextIndex size = text.size();
    TextIndex out = 0;
    int block = 0;
    for (TextIndex in = 0; in < size; ++in) {
        const QChar character = data[in];
        if (character == QLatin1Char('\r')) {
            // A CR as the last character has nothing after it to pair with and counts alone.
            const bool pair = in + 1 < size && data[in + 1] == QLatin1Char('\n');
            const LineEnd end = pair ? LineEnd::CarriageReturnLineFeed : LineEnd::CarriageReturn;
            in += pair;
            ++counts[static_cast<size_t>(end)];
            ends.emplace_back(++block, end);
            data[out++] = QLatin1Char('\n');
        } else {
            if (character == QLatin1Char('\n')) {
                ++counts[static_cast<size_t>(LineEnd::LineFeed)];
                ++block;
            }
            data[out++] = character;
        }
    }
    text.truncate(out);
    // Ties go to the line feed, then to CR LF.
    for (const LineEnd end : {LineEnd::CarriageReturnLineFeed, LineEnd::CarriageReturn}) {
        if (counts[static_cast<size_t>(end)] > counts[static_cast<size_t>(result.usual)])
            result.usual = end;
    }
    // Line feeds were not noted one by one: where they are not the usual end, every block
    // without another end has one.
    if (result.usual != LineEnd::LineFeed && counts[static_cast<size_t>(LineEnd::LineFeed)] > 0) {
        std::vector<std::pair<int, LineEnd>> all;
        all.reserve(static_cast<size_t>(block));
        // Both the block numbers and ends rise, so one index into ends is enough to merge them.
        size_t next = 0;
        for (int b = 1; b <= block; ++b) {
            if (next < ends.size() && ends[next].first == b)
                all.push_back(ends[next++]);
            else
                all.emplace_back(b, LineEnd::LineFeed);
        }
        ends.swap(all);
    }
    for (const auto &end : ends) {
        if (end.second != result.usual)
            result.others.push_back(end);
    }
    return result;
}

// The block numbers are those of the text that split() left, so this must run before an edit moves
// the blocks.
void LineEndTable::apply(QTextDocument *document, const Split &split)
{
    if (split.others.empty())
        return;
    markBlocks(document, split.others, lineEndProperty);
}

bool LineEndTable::allUsual(const QTextDocument *document)
{
    const QVector<QTextFormat> formats = document->allFormats();
    // A quick look first: if no format has the property, no block can have it. A format may stay
    // listed after its last block is gone, so a hit still needs the walk below.
    const bool anyOwnEnd = std::any_of(formats.cbegin(), formats.cend(), [](const QTextFormat &f) {
        return f.hasProperty(lineEndProperty);
    });
    if (!anyOwnEnd)
        return true;
    // The first block is skipped, as there is no break above it.
    for (QTextBlock block = document->begin().next(); block.isValid(); block = block.next()) {
        if (ownEnd(block))
            return false;
    }
    return true;
}

QString LineEndTable::text(const QTextDocument *document, LineEnd usual,
                           std::optional<LineEnd> every)
{
    // QTextDocument::toPlainText turns a no-break space into a space and a line separator into
    // a line feed: the raw text keeps every character as it stands.
    const bool joined = LongLines::holdsJoins(document);
    if (every || allUsual(document)) {
        // Joins are resolved while the separators still stand, since afterwards a join could not
        // be told from the end of a line.
        QString text = LongLines::withJoinsResolved(document, document->toRawText());
        text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        return withLineEnds(text, every.value_or(usual));
    }
    QString text;
    // One more character for each block leaves room for the second half of CR LF.
    text.reserve(document->characterCount() + document->blockCount());
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block == document->begin()) {
        } else if (const std::optional<LongLines::Join> join =
                       joined ? LongLines::joinOf(block) : std::nullopt) {
            text += LongLines::textOf(*join);
        } else {
            text += lineEndText(every ? *every : ownEnd(block).value_or(usual));
        }
        text += block.text();
    }
    return text;
}

void LineEndTable::insertText(QTextCursor &cursor, const QString &pasted)
{
    // The text document would break the line at each of these too, giving the new break the
    // format of the line it splits.
    QString text = pasted;
    // CR LF goes first; the other way round, each would become two line feeds.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    // A long line pasted comes in blocks, as it would from a file.
    const LongLines::Joins joins = LongLines::split(text, nullptr);
    auto nextJoin = joins.cbegin();
    cursor.beginEditBlock();
    if (cursor.hasSelection())
        cursor.removeSelectedText();
    TextIndex from = 0;
    // The block number is that of the block the next break opens, counted within the pasted text,
    // which is how the joins are matched to their breaks.
    for (int block = 1;; ++block) {
        const TextIndex lineFeed = text.indexOf(QLatin1Char('\n'), from);
        const QString line = text.mid(from, lineFeed < 0 ? -1 : lineFeed - from);
        if (!line.isEmpty())
            cursor.insertText(line);
        if (lineFeed < 0)
            break;
        QTextCharFormat format = breakFormat(cursor);
        if (nextJoin != joins.cend() && nextJoin->first == block) {
            format.setProperty(LongLines::joinProperty(), static_cast<int>(nextJoin->second));
            ++nextJoin;
        }
        // The format goes to the block below the break, where joinOf() and ownEnd() look for their
        // marks.
        cursor.insertBlock(cursor.blockFormat(), format);
        from = lineFeed + 1;
    }
    cursor.endEditBlock();
}

// The format is passed because insertBlock() without one takes over the cursor's, and an end of
// its own could then be copied from an earlier break to the new one.
void LineEndTable::insertBreak(QTextCursor &cursor)
{
    cursor.beginEditBlock();
    if (cursor.hasSelection())
        cursor.removeSelectedText();
    cursor.insertBlock(cursor.blockFormat(), breakFormat(cursor));
    cursor.endEditBlock();
}
