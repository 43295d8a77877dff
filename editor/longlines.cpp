// SPDX-License-Identifier: MIT
#include "longlines.h"

#include "blockmarks.h"
#include "documenttext.h"
#include "lineendtable.h"

#include <QObject>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace {

const int joinFormatProperty = QTextFormat::UserProperty + 0x4a4e; // "JN"

// The numbers of the joined blocks of a document, kept through each change of its text: the line
// count and the line of a block are asked at every move of the cursor, in documents of millions
// of blocks too. A change (within an edit block, the span of all its changes) leaves the blocks
// before it as they were and moves those after it by as many blocks as it added or removed.
class JoinIndex : public QObject
{
    Q_OBJECT

public:
    explicit JoinIndex(QTextDocument *document) : QObject(document), indexed(document)
    {
        setObjectName(QStringLiteral("joinIndex"));
        connect(document, SIGNAL(contentsChange(int, int, int)), this,
                SLOT(changed(int, int, int)));
    }

    static JoinIndex *of(const QTextDocument *document)
    {
        auto *index = document->findChild<JoinIndex *>(QStringLiteral("joinIndex"),
                                                       Qt::FindDirectChildrenOnly);
        return index ? index : new JoinIndex(const_cast<QTextDocument *>(document));
    }

    // The joins just given to a document whose text was set anew.
    void seed(const LongLines::Joins &joins)
    {
        joined.clear();
        emptyJoined.clear();
        for (const auto &join : joins) {
            joined.push_back(join.first);
            if (join.second == LongLines::Join::Nothing)
                emptyJoined.push_back(join.first);
        }
        blocks = indexed->blockCount();
        known = true;
    }

    const std::vector<int> &joinedBlocks()
    {
        if (!known) {
            joined.clear();
            emptyJoined.clear();
            addJoined(indexed->begin().next(), QTextBlock(), joined, emptyJoined);
            blocks = indexed->blockCount();
            known = true;
        }
        return joined;
    }

    // Those of the joined blocks whose join stands for nothing: each takes a place in the
    // document that the file does not have.
    const std::vector<int> &emptyJoinedBlocks()
    {
        joinedBlocks();
        return emptyJoined;
    }

    // How many of the blocks before block number `number` are joined.
    int joinedBefore(int number)
    {
        const std::vector<int> &numbers = joinedBlocks();
        return static_cast<int>(std::lower_bound(numbers.begin(), numbers.end(), number) -
                                numbers.begin());
    }

private slots:
    void changed(int position, int removed, int added)
    {
        Q_UNUSED(removed)
        if (!known)
            return;
        const QTextBlock first = indexed->findBlock(position);
        QTextBlock last = indexed->findBlock(position + added);
        // A change of most of the text (a text set anew) is found anew once asked.
        if (!first.isValid() || !last.isValid() ||
            last.blockNumber() - first.blockNumber() > wholeChange) {
            known = false;
            return;
        }
        // The block after the change too: the break before it may have changed.
        last = last.next();
        const int moved = indexed->blockCount() - blocks;
        const int from = first.blockNumber();
        const int to = last.isValid() ? last.blockNumber() : indexed->blockCount();
        std::vector<int> found;
        std::vector<int> foundEmpty;
        addJoined(first, last.isValid() ? last.next() : QTextBlock(), found, foundEmpty);
        renumber(joined, from, to - moved, moved, found);
        renumber(emptyJoined, from, to - moved, moved, foundEmpty);
        blocks = indexed->blockCount();
    }

private:
    static constexpr int wholeChange = 100000; // blocks

    static void addJoined(QTextBlock block, const QTextBlock &end, std::vector<int> &all,
                          std::vector<int> &empty)
    {
        for (; block.isValid() && block != end; block = block.next()) {
            const std::optional<LongLines::Join> join = LongLines::joinOf(block);
            if (!join)
                continue;
            all.push_back(block.blockNumber());
            if (*join == LongLines::Join::Nothing)
                empty.push_back(block.blockNumber());
        }
    }

    // Puts `found`, the joined blocks of a changed span that now runs from block `from`, in
    // place of those numbered from `from` to `oldTo` before the change, and moves the numbers
    // after it by `moved`.
    static void renumber(std::vector<int> &numbers, int from, int oldTo, int moved,
                         const std::vector<int> &found)
    {
        const auto begin = std::lower_bound(numbers.begin(), numbers.end(), from);
        const auto end = std::upper_bound(begin, numbers.end(), oldTo);
        const std::ptrdiff_t at = numbers.erase(begin, end) - numbers.begin();
        for (auto number = numbers.begin() + at; number != numbers.end(); ++number)
            *number += moved;
        numbers.insert(numbers.begin() + at, found.begin(), found.end());
    }

    QTextDocument *indexed;
    std::vector<int> joined;
    std::vector<int> emptyJoined;
    int blocks = 0;
    bool known = false;
};

// The position in `text` at which a block of the line from `start` to `end` is cut, and whether
// the cut takes a space.
std::pair<TextIndex, bool> cutOf(const QString &text, TextIndex start, int length)
{
    const TextIndex limit = start + length;
    for (TextIndex i = limit; i > start + length / 2; --i) {
        if (text.at(i) == QLatin1Char(' '))
            return {i, true};
    }
    // Never between the halves of a surrogate pair.
    const TextIndex cut = text.at(limit).isLowSurrogate() ? limit - 1 : limit;
    return {cut, false};
}

} // namespace

int LongLines::joinProperty()
{
    return joinFormatProperty;
}

LongLines::Joins LongLines::split(QString &text, std::vector<std::pair<int, LineEnd>> *lineEnds,
                                  int length)
{
    Joins joins;
    const TextIndex size = text.size();
    // Only the long lines are cut; the text is copied once there is one, in runs of the lines
    // between them. Each long line is noted with the joins made up to its end.
    QString cut;
    TextIndex copied = 0;
    std::vector<std::pair<int, int>> cutLines; // (line, joins made in it and before it)
    int line = 0;
    for (TextIndex start = 0; start <= size; ++line) {
        TextIndex end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = size;
        if (end - start > length) {
            if (joins.empty())
                cut.reserve(size + size / length + 16);
            cut.append(text.constData() + copied, start - copied);
            while (end - start > length) {
                const std::pair<TextIndex, bool> at = cutOf(text, start, length);
                cut.append(text.constData() + start, at.first - start);
                cut.append(QLatin1Char('\n'));
                joins.emplace_back(line + static_cast<int>(joins.size()) + 1,
                                   at.second ? Join::Space : Join::Nothing);
                start = at.first + (at.second ? 1 : 0);
            }
            copied = start;
            cutLines.emplace_back(line, static_cast<int>(joins.size()));
        }
        start = end + 1;
    }
    if (joins.empty())
        return joins;
    cut.append(text.constData() + copied, size - copied);
    text = cut;
    // The line ends noted for a line's first block now name it by its new number: after it come
    // as many more blocks as the long lines above it were cut into.
    if (lineEnds) {
        auto above = cutLines.cbegin();
        int joinsAbove = 0;
        for (auto &end : *lineEnds) {
            for (; above != cutLines.cend() && above->first < end.first; ++above)
                joinsAbove = above->second;
            end.first += joinsAbove;
        }
    }
    return joins;
}

void LongLines::apply(QTextDocument *document, const Joins &joins)
{
    if (joins.empty())
        return;
    markBlocks(document, joins, joinFormatProperty);
    JoinIndex::of(document)->seed(joins);
}

std::optional<LongLines::Join> LongLines::joinOf(const QTextBlock &block)
{
    const QVariant join = block.charFormat().property(joinFormatProperty);
    if (!join.isValid())
        return std::nullopt;
    return static_cast<Join>(join.toInt());
}

QString LongLines::textOf(Join join)
{
    return join == Join::Space ? QStringLiteral(" ") : QString();
}

bool LongLines::holdsJoins(const QTextDocument *document)
{
    const QVector<QTextFormat> formats = document->allFormats();
    const bool anyJoin = std::any_of(formats.cbegin(), formats.cend(), [](const QTextFormat &f) {
        return f.hasProperty(joinFormatProperty);
    });
    return anyJoin && !JoinIndex::of(document)->joinedBlocks().empty();
}

QTextBlock LongLines::lineEnd(QTextBlock block)
{
    while (block.next().isValid() && joinOf(block.next()))
        block = block.next();
    return block;
}

int LongLines::lineNumber(const QTextBlock &block)
{
    if (!holdsJoins(block.document()))
        return block.blockNumber();
    // The joined blocks up to this one, itself included, continue lines above.
    return block.blockNumber() -
           JoinIndex::of(block.document())->joinedBefore(block.blockNumber() + 1);
}

int LongLines::lineCount(const QTextDocument *document)
{
    if (!holdsJoins(document))
        return document->blockCount();
    return document->blockCount() -
           static_cast<int>(JoinIndex::of(document)->joinedBlocks().size());
}

QTextBlock LongLines::blockOfLine(const QTextDocument *document, int line)
{
    line = qBound(0, line, lineCount(document) - 1);
    if (!holdsJoins(document))
        return document->findBlockByNumber(line);
    JoinIndex *index = JoinIndex::of(document);
    // The line's first block comes after as many joined blocks as lie before it.
    int number = line;
    for (int before = 0;;) {
        const int counted = index->joinedBefore(number + 1);
        if (counted == before)
            break;
        before = counted;
        number = line + before;
    }
    return document->findBlockByNumber(number);
}

QString LongLines::fileText(const QTextDocument *document, int from, int to)
{
    QTextCursor cursor(const_cast<QTextDocument *>(document));
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    QString text = cursor.selectedText();
    if (!holdsJoins(document)) {
        text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        return text;
    }
    // Copied in runs between the breaks: a long line's text is millions of characters.
    QString file;
    file.reserve(text.size());
    const int start = qMin(from, to);
    TextIndex copied = 0;
    for (TextIndex i = text.indexOf(QChar::ParagraphSeparator); i >= 0;
         i = text.indexOf(QChar::ParagraphSeparator, i + 1)) {
        file.append(text.constData() + copied, i - copied);
        const std::optional<Join> join =
            joinOf(document->findBlock(start + static_cast<int>(i) + 1));
        file.append(join ? textOf(*join) : QStringLiteral("\n"));
        copied = i + 1;
    }
    file.append(text.constData() + copied, text.size() - copied);
    return file;
}

QString LongLines::selectedText(const QTextCursor &cursor)
{
    return fileText(cursor.document(), cursor.selectionStart(), cursor.selectionEnd());
}

int LongLines::fileOffset(const QTextDocument *document, int position)
{
    position = qBound(0, position, document->characterCount() - 1);
    if (!holdsJoins(document))
        return position;
    const std::vector<int> &empty = JoinIndex::of(document)->emptyJoinedBlocks();
    // The breaks of the empty joins up to the block of `position` lie before it.
    const int number = document->findBlock(position).blockNumber();
    return position -
           static_cast<int>(std::upper_bound(empty.begin(), empty.end(), number) - empty.begin());
}

int LongLines::documentPosition(const QTextDocument *document, int offset)
{
    const int end = document->characterCount() - 1;
    if (!holdsJoins(document))
        return qBound(0, offset, end);
    const std::vector<int> &empty = JoinIndex::of(document)->emptyJoinedBlocks();
    // The break of the empty join numbered i (from 0) comes at offset (its position - i) of the
    // file; the offset's first position lies after as many breaks as come before that offset.
    // Those offsets only grow along the joins, so they are halved.
    const auto breakOffset = [document, &empty](size_t i) {
        return document->findBlockByNumber(empty[i]).position() - 1 - static_cast<int>(i);
    };
    size_t low = 0;
    size_t high = empty.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (breakOffset(middle) < offset)
            low = middle + 1;
        else
            high = middle;
    }
    return qBound(0, offset + static_cast<int>(low), end);
}

QString LongLines::withJoinsResolved(const QTextDocument *document, const QString &raw)
{
    if (!holdsJoins(document))
        return raw;
    QString text;
    text.reserve(raw.size());
    TextIndex copied = 0;
    for (const int number : JoinIndex::of(document)->joinedBlocks()) {
        const QTextBlock block = document->findBlockByNumber(number);
        const TextIndex separator = block.position() - 1;
        text.append(raw.constData() + copied, separator - copied);
        text += textOf(*joinOf(block));
        copied = separator + 1;
    }
    text.append(raw.constData() + copied, raw.size() - copied);
    return text;
}

void LongLines::recutGrownBlock(QTextDocument *document, int position)
{
    const QTextBlock block = document->findBlock(position);
    if (block.length() - 1 <= 2 * blockLength)
        return;
    const QString text = block.text();
    const std::pair<TextIndex, bool> at = cutOf(text, 0, blockLength);
    QTextCursor cursor(document);
    cursor.joinPreviousEditBlock();
    cursor.setPosition(block.position() + static_cast<int>(at.first));
    if (at.second)
        cursor.deleteChar();
    QTextCharFormat format = LineEndTable::breakFormat(cursor);
    format.setProperty(joinFormatProperty,
                       static_cast<int>(at.second ? Join::Space : Join::Nothing));
    cursor.insertBlock(block.blockFormat(), format);
    cursor.endEditBlock();
}

void LongLines::stepOverEmptyJoin(QTextCursor &cursor, int before)
{
    const QTextBlock block = cursor.block();
    const QTextCursor::MoveMode mode =
        cursor.hasSelection() ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
    const bool movedForward = cursor.position() == before + 1;
    const bool movedBack = cursor.position() == before - 1;
    if (movedForward && cursor.atBlockStart() && joinOf(block) == Join::Nothing)
        cursor.movePosition(QTextCursor::NextCharacter, mode);
    else if (movedBack && cursor.atBlockEnd() && block.next().isValid() &&
             joinOf(block.next()) == Join::Nothing)
        cursor.movePosition(QTextCursor::PreviousCharacter, mode);
}

bool LongLines::besideEmptyJoin(const QTextDocument *document, int position)
{
    const QTextBlock block = document->findBlock(position);
    if (position == block.position() && joinOf(block) == Join::Nothing)
        return true;
    return position == block.position() + block.length() - 1 && block.next().isValid() &&
           joinOf(block.next()) == Join::Nothing;
}

bool LongLines::atJoin(const QTextDocument *document, int position)
{
    const QTextBlock block = document->findBlock(position);
    if (position == block.position() && joinOf(block))
        return true;
    return position == block.position() + block.length() - 1 && block.next().isValid() &&
           joinOf(block.next());
}

#include "longlines.moc"
