// SPDX-License-Identifier: MIT
// The document layout's measuring: the estimated heights of blocks and their correction as they
// are laid out, the layouts it keeps, and the bounds and sizes it answers with.
#include "documentlayout.h"
#include "documentlayoutparts.h"

#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextLayout>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Layouts held at most; past it, those far from the block just laid out are dropped.
const int keptLayouts = 4000;
// Blocks this near the one just laid out keep their layouts when others are dropped.
const int nearBlocks = 1000;
// A change of at most this many blocks and characters is laid out at once, so that typing never
// shows an estimate; a larger one is estimated and laid out as it comes into view.
const int blocksLaidOutAtOnce = 64;
const int charactersLaidOutAtOnce = 16384;
// A line that may not wrap is laid out within this width, a QFixed's bound with room to spare.
const double unboundedWidth = 8.0e6;

// The document keeps a line count for each block that only its layout sets, sums it in its tree
// of blocks, and carries it with the block through every change. Within an edit block the
// document tells its layout of the changes only at the end, when the blocks have already moved;
// so the blocks that hold a layout are marked by this count rather than known by their numbers,
// and the sum of the counts, less the number of blocks, is how many of them there are.
const int unmarkedLineCount = 1; // as the document makes every block
const int holdingLineCount = 2;

bool holdsLayout(const QTextBlock &block)
{
    return block.lineCount() == holdingLineCount;
}

void dropLayout(QTextBlock block)
{
    block.layout()->clearLayout();
    block.setLineCount(unmarkedLineCount);
}

int marksBefore(const QTextDocument *document, int number)
{
    if (number >= document->blockCount())
        return document->lineCount() - document->blockCount();
    return document->findBlockByNumber(number).firstLineNumber() - number;
}

// The numbers of the blocks from `first` to before `end` that hold layouts, found by halving the
// span where the sums of the marks say some are, without a walk over the blocks between them.
void collectHolding(const QTextDocument *document, int first, int end, int marksAtFirst,
                    int marksAtEnd, std::vector<int> &holding)
{
    const int marks = marksAtEnd - marksAtFirst;
    if (marks == 0)
        return;
    if (marks == end - first) {
        for (int number = first; number < end; ++number)
            holding.push_back(number);
        return;
    }
    const int middle = first + (end - first) / 2;
    const int marksAtMiddle = marksBefore(document, middle);
    collectHolding(document, first, middle, marksAtFirst, marksAtMiddle, holding);
    collectHolding(document, middle, end, marksAtMiddle, marksAtEnd, holding);
}

bool sameOption(const QTextOption &a, const QTextOption &b)
{
    return a.wrapMode() == b.wrapMode() && a.alignment() == b.alignment() &&
           a.flags() == b.flags() && a.textDirection() == b.textDirection() &&
           a.tabStopDistance() == b.tabStopDistance() && a.tabs() == b.tabs();
}

// The toolkit's own layout puts text with no alignment of its own on the side its direction
// starts from.
Qt::Alignment visualAlignment(Qt::LayoutDirection direction, Qt::Alignment alignment)
{
    if (!(alignment & Qt::AlignHorizontal_Mask))
        alignment |= Qt::AlignLeft;
    if (direction == Qt::RightToLeft && !(alignment & Qt::AlignAbsolute)) {
        if (alignment & Qt::AlignLeft)
            alignment = (alignment & ~Qt::AlignLeft) | Qt::AlignRight;
        else if (alignment & Qt::AlignRight)
            alignment = (alignment & ~Qt::AlignRight) | Qt::AlignLeft;
    }
    return alignment;
}

// Whether the text may break only at its end. Such a line, wrapped at word boundaries or else
// anywhere, breaks as one wrapped anywhere; the toolkit looks for a word boundary to the end of
// the text again for each line of it, which takes minutes for a line of a few hundred thousand
// characters.
bool withoutLineBreaks(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    const auto end = finder.toNextBoundary();
    return end < 0 || end >= text.size();
}

double widestLineOf(const QTextLayout *layout)
{
    double widest = 0;
    for (int i = 0; i < layout->lineCount(); ++i)
        widest = qMax(widest, layout->lineAt(i).naturalTextWidth());
    return widest;
}

} // namespace

using DocumentLayoutParts::lineStep;

bool DocumentLayout::Geometry::operator==(const Geometry &other) const
{
    return font == other.font && sameOption(option, other.option) && textWidth == other.textWidth &&
           margin == other.margin;
}

DocumentLayout::DocumentLayout(QTextDocument *document) : QAbstractTextDocumentLayout(document) {}

DocumentLayout::Geometry DocumentLayout::currentGeometry() const
{
    Geometry now;
    now.font = document()->defaultFont();
    now.option = document()->defaultTextOption();
    now.textWidth = document()->pageSize().width();
    now.margin = document()->documentMargin();
    return now;
}

bool DocumentLayout::wraps() const
{
    return geometry.textWidth >= 0 && geometry.option.wrapMode() != QTextOption::NoWrap;
}

double DocumentLayout::lineWidth() const
{
    if (geometry.textWidth < 0)
        return unboundedWidth;
    return qMax(0.0, geometry.textWidth - 2 * geometry.margin);
}

double DocumentLayout::estimatedHeight(int length) const
{
    const double width = lineWidth();
    if (!wraps() || length <= 1 || width <= 0)
        return lineHeight + lastLineExtra;
    return lineHeight * std::ceil(length * characterWidth / width) + lastLineExtra;
}

void DocumentLayout::estimateAll()
{
    geometry = currentGeometry();
    {
        QTextLayout probe(QStringLiteral("x"), geometry.font, paintDevice());
        probe.beginLayout();
        QTextLine line = probe.createLine();
        line.setLeadingIncluded(true);
        probe.endLayout();
        lineHeight = lineStep(line);
        lastLineExtra = line.height() - lineHeight;
        characterWidth = QFontMetricsF(geometry.font, paintDevice()).averageCharWidth();
    }
    QTextDocument *doc = document();
    std::vector<double> estimates;
    estimates.reserve(static_cast<size_t>(doc->blockCount()));
    widestLine = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (holdsLayout(block))
            dropLayout(block);
        else if (block.lineCount() != unmarkedLineCount) // a count left by another layout
            block.setLineCount(unmarkedLineCount);
        estimates.push_back(estimatedHeight(block.length() - 1));
    }
    heights.assign(std::move(estimates));
    anchor.block = qMin(anchor.block, heights.count() - 1);
}

void DocumentLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    Q_UNUSED(charsRemoved)
    QTextDocument *doc = document();
    const int blockCount = doc->blockCount();
    if (!(currentGeometry() == geometry) || heights.count() == 0) {
        estimateAll();
    } else {
        const QTextBlock first = doc->findBlock(from);
        QTextBlock last = doc->findBlock(from + charsAdded);
        if (!last.isValid())
            last = doc->lastBlock();
        const int firstNumber = first.blockNumber();
        int newSpan = last.blockNumber() - firstNumber + 1;
        int oldSpan = newSpan - (blockCount - heights.count());
        // A change that ends where a block starts, such as a highlighter's of a whole block,
        // leaves that block as it was, layout and all.
        if (newSpan == oldSpan && newSpan > 1 && charsAdded > 0 &&
            last.position() == from + charsAdded) {
            last = last.previous();
            --newSpan;
            --oldSpan;
        }
        if (!first.isValid() || oldSpan < 1 || firstNumber + oldSpan > heights.count()) {
            estimateAll();
        } else {
            // What the view shows of the changed blocks: their old heights, when few.
            const bool few = newSpan <= blocksLaidOutAtOnce && oldSpan <= blocksLaidOutAtOnce;
            double oldHeight = 0;
            for (int i = 0; few && i < oldSpan; ++i)
                oldHeight += heights.height(firstNumber + i);
            std::vector<double> estimates;
            estimates.reserve(static_cast<size_t>(newSpan));
            bool wasLaidOut = false;
            QTextBlock block = first;
            for (int i = 0; i < newSpan; ++i, block = block.next()) {
                // A block whose text stayed keeps its layout otherwise, now out of date. Those
                // between the changes of an edit block have moved among the changed blocks.
                if (holdsLayout(block)) {
                    dropLayout(block);
                    wasLaidOut = true;
                }
                estimates.push_back(estimatedHeight(block.length() - 1));
            }
            heights.replace(firstNumber, oldSpan, estimates);
            moveAnchorWith(firstNumber, oldSpan, newSpan);
            // Only a change among blocks laid out, such as typing, is laid out at once; a pass of
            // the highlighter over the whole text leaves the blocks out of view estimated.
            const int characters = last.position() + last.length() - first.position();
            double newHeight = -1;
            if (wasLaidOut && newSpan <= blocksLaidOutAtOnce &&
                characters <= charactersLaidOutAtOnce) {
                newHeight = 0;
                block = first;
                for (int i = 0; i < newSpan; ++i, block = block.next())
                    newHeight += ensureLaidOut(block);
            }
            // A key that leaves the changed blocks as tall as they were redraws them alone, not
            // the whole view: a screen of text in a large window, in a script of many strokes
            // like Chinese, takes longer to draw and to put on the screen than the edit itself.
            // One that changes their height moves all below them.
            if (few && newHeight >= 0) {
                const QRectF changed(0, blockTop(firstNumber), std::numeric_limits<int>::max(),
                                     newHeight == oldHeight ? newHeight
                                                            : std::numeric_limits<int>::max());
                finishRequest();
                emit update(changed);
                return;
            }
        }
    }
    finishRequest();
    emit update();
}

int DocumentLayout::laidOutBlockCount() const
{
    return document()->lineCount() - document()->blockCount();
}

void DocumentLayout::dropFarLayouts(int nearBlock)
{
    QTextDocument *doc = document();
    std::vector<int> holding;
    holding.reserve(static_cast<size_t>(laidOutBlockCount()));
    collectHolding(doc, 0, doc->blockCount(), 0, laidOutBlockCount(), holding);
    for (const int number : holding) {
        if (std::abs(number - nearBlock) <= nearBlocks)
            continue;
        dropLayout(doc->findBlockByNumber(number));
        if (number < heights.count() && heights.kind(number) == BlockHeights::Kind::LaidOut)
            heights.setKind(number, BlockHeights::Kind::Measured);
    }
}

void DocumentLayout::catchUp()
{
    // Within an edit block the document tells of its changes only at the end, but its cursors
    // may ask about the blocks it has already.
    if (heights.count() != document()->blockCount())
        estimateAll();
}

double DocumentLayout::blockTop(int blockNumber) const
{
    return geometry.margin + heights.top(blockNumber);
}

double DocumentLayout::ensureLaidOut(const QTextBlock &block)
{
    const int number = block.blockNumber();
    if (number < 0 || number >= heights.count())
        return 0;
    QTextLayout *layout = block.layout();
    const BlockHeights::Kind kind = heights.kind(number);
    if (kind == BlockHeights::Kind::LaidOut && layout->lineCount() > 0)
        return heights.height(number);
    const double before = heights.height(number);

    QTextOption option = geometry.option;
    if (geometry.textWidth < 0)
        option.setWrapMode(QTextOption::NoWrap);
    else if (option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere &&
             block.length() > charactersLaidOutAtOnce && withoutLineBreaks(block.text()))
        option.setWrapMode(QTextOption::WrapAnywhere);
    const Qt::LayoutDirection direction = block.textDirection();
    option.setTextDirection(direction);
    option.setAlignment(visualAlignment(direction, block.blockFormat().alignment()));
    layout->setTextOption(option);
    const double width = lineWidth();
    double nextLine = 0;
    double height = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        // A line that may not wrap is as wide as its text where that is wider than the room, or
        // where there is no room given, as with the toolkit's layout, so that its alignment
        // leaves none of it out of reach.
        if (!wraps() && (geometry.textWidth < 0 || line.naturalTextWidth() > width))
            line.setLineWidth(line.naturalTextWidth());
        line.setPosition(QPointF(0, nextLine));
        // The last line takes its whole height, the others only their step.
        height = nextLine + line.height();
        nextLine += lineStep(line);
        widestLine = qMax(widestLine, line.naturalTextWidth());
    }
    layout->endLayout();

    heights.set(number, height, BlockHeights::Kind::LaidOut);
    if (!holdsLayout(block)) {
        QTextBlock marked = block;
        marked.setLineCount(holdingLineCount);
        if (laidOutBlockCount() > keptLayouts)
            dropFarLayouts(number);
    }
    if (drawing && height != before)
        heightChangedWhileDrawing = true;
    return height;
}

QSizeF DocumentLayout::documentSize() const
{
    const double height = heights.total() + 2 * geometry.margin;
    const double content = widestLine + 2 * geometry.margin;
    if (geometry.textWidth < 0)
        return QSizeF(content, height);
    return QSizeF(wraps() ? geometry.textWidth : qMax(geometry.textWidth, content), height);
}

int DocumentLayout::pageCount() const
{
    const double pageHeight = document()->pageSize().height();
    if (pageHeight <= 0)
        return 1;
    return qMax(1, static_cast<int>(std::ceil(documentSize().height() / pageHeight)));
}

QRectF DocumentLayout::frameBoundingRect(QTextFrame *frame) const
{
    if (frame != document()->rootFrame())
        return QRectF();
    return QRectF(QPointF(0, 0), documentSize());
}

QRectF DocumentLayout::blockBoundingRect(const QTextBlock &block) const
{
    if (!block.isValid() || block.document() != document())
        return QRectF();
    auto *self = const_cast<DocumentLayout *>(this);
    self->catchUp();
    const int number = block.blockNumber();
    if (number >= heights.count())
        return QRectF();
    const bool firstTime =
        number < heights.count() && heights.kind(number) == BlockHeights::Kind::Estimated;
    self->ensureLaidOut(block);
    if (firstTime && view) {
        // What a view scrolled to show this block would show above it is laid out now too, so
        // that the block does not move once the view is there.
        double above = 0;
        for (QTextBlock before = block.previous(); before.isValid() && above < viewHeight();
             before = before.previous())
            above += self->ensureLaidOut(before);
    }
    self->finishRequest();
    // Sizes told to the view may have made it wrap anew.
    self->ensureLaidOut(block);
    const QRectF bounds = block.layout()->boundingRect();
    const double width = geometry.textWidth < 0 ? widestLineOf(block.layout()) : bounds.width();
    return QRectF(geometry.margin, blockTop(number), width, heights.height(number));
}
