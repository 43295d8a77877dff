// SPDX-License-Identifier: MIT
// The document layout's two ways between its text and the pixels that show it: drawing the blocks
// in view, and finding the position under a point.
#include "documentlayout.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace {

// A list on Qt 6, a vector on Qt 5.
using Selections = decltype(QAbstractTextDocumentLayout::PaintContext::selections);

// The parts of the selections that fall in `block`, in the block's own positions.
QVector<QTextLayout::FormatRange> selectionsIn(const QTextBlock &block,
                                               const Selections &selections)
{
    QVector<QTextLayout::FormatRange> ranges;
    const int position = block.position();
    const int length = block.length();
    for (const QAbstractTextDocumentLayout::Selection &selection : selections) {
        const int start = selection.cursor.selectionStart() - position;
        const int end = selection.cursor.selectionEnd() - position;
        QTextLayout::FormatRange range;
        range.format = selection.format;
        if (start < length && end > 0 && end > start) {
            range.start = qMax(start, 0);
            range.length = qMin(end, length) - range.start;
        } else if (!selection.cursor.hasSelection() &&
                   selection.format.hasProperty(QTextFormat::FullWidthSelection) &&
                   block.contains(selection.cursor.position())) {
            // A line-wide highlight needs only a position to name its line.
            const QTextLine line =
                block.layout()->lineForTextPosition(selection.cursor.position() - position);
            range.start = line.textStart();
            range.length = line.textLength();
            if (range.start + range.length == length - 1)
                ++range.length;
        } else {
            continue;
        }
        ranges.append(range);
    }
    return ranges;
}

} // namespace

void DocumentLayout::draw(QPainter *painter, const PaintContext &context)
{
    catchUp();
    const QRectF &clip = context.clip;
    int number = clip.isValid() ? heights.blockAt(clip.top() - geometry.margin) : 0;
    QTextBlock block = document()->findBlockByNumber(qMax(number, 0));
    double top = blockTop(qMax(number, 0));
    drawing = true;
    painter->save();
    painter->setPen(context.palette.color(QPalette::Text));
    for (; block.isValid(); block = block.next(), ++number) {
        if (clip.isValid() && top > clip.bottom())
            break;
        const double height = ensureLaidOut(block);
        drawBlock(painter, context, block, QPointF(geometry.margin, top));
        top += height;
    }
    painter->restore();
    finishRequest();
    drawing = false;
}

void DocumentLayout::drawBlock(QPainter *painter, const PaintContext &context,
                               const QTextBlock &block, const QPointF &topLeft) const
{
    QTextLayout *layout = block.layout();
    // Lines highlighted whole end where the text's room does.
    QRectF clip(topLeft, QSizeF(documentSize().width() - 2 * geometry.margin,
                                layout->boundingRect().height()));
    if (context.clip.isValid())
        clip &= context.clip;
    layout->draw(painter, topLeft, selectionsIn(block, context.selections), clip);

    // A position below -1 is the cursor's place within the text being composed.
    const int cursor = context.cursorPosition;
    int inBlock = -1;
    if (cursor < -1 && !layout->preeditAreaText().isEmpty())
        inBlock = layout->preeditAreaPosition() - (cursor + 2);
    else if (cursor >= block.position() && cursor < block.position() + block.length())
        inBlock = cursor - block.position();
    if (inBlock < 0)
        return;
    bool widthGiven = false;
    const int width = property("cursorWidth").toInt(&widthGiven);
    layout->drawCursor(painter, topLeft, inBlock, widthGiven ? width : 1);
}

int DocumentLayout::hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const
{
    auto *self = const_cast<DocumentLayout *>(this);
    const int hit = self->hitLaidOut(point, accuracy);
    // A block hit outside the view, as a drag selects past its edge, may have changed height.
    self->finishRequest();
    return hit;
}

int DocumentLayout::hitLaidOut(const QPointF &point, Qt::HitTestAccuracy accuracy)
{
    // As with the toolkit's own layout, a point above the text is at its start, and one on the
    // line between two blocks is in the upper one.
    if (point.y() < geometry.margin)
        return 0;
    catchUp();
    int number = heights.blockAt(point.y() - geometry.margin);
    if (number > 0 && blockTop(number) == point.y())
        --number;
    const QTextBlock block = document()->findBlockByNumber(number);
    if (!block.isValid())
        return -1;
    ensureLaidOut(block);
    const QTextLayout *layout = block.layout();
    const QPointF local = point - QPointF(geometry.margin, blockTop(number));
    QTextLine line;
    for (int i = 0; i < layout->lineCount() && !line.isValid(); ++i) {
        if (local.y() < layout->lineAt(i).rect().bottom())
            line = layout->lineAt(i);
    }
    // Below its last line a block is hit at its end.
    if (!line.isValid())
        return accuracy == Qt::ExactHit ? -1 : block.position() + block.length() - 1;
    if (accuracy == Qt::ExactHit) {
        const QRectF text(line.x(), line.y(), line.naturalTextWidth(), line.height());
        if (!text.contains(local))
            return -1;
    }
    return block.position() + line.xToCursor(local.x());
}
