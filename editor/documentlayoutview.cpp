// SPDX-License-Identifier: MIT
// The part of the document layout that keeps the view of its edit on text rather than on
// pixels: the anchor at the top line, the scrolls it follows, and the sizes it tells the view.
#include "documentlayout.h"
#include "documentlayoutparts.h"

#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <cmath>

namespace {

// Rounds of laying a scrolled view out again where the heights it measured moved it. A round that
// changes a height has laid out a block only estimated till then, one the move brought into
// view, so a view of up to this many lines settles within them; in a taller one, the blocks still
// estimated after them are laid out as they are drawn and the view corrected after.
const int scrollRounds = 64;
// Rounds of laying the view out again at its top line when heights or sizes changed while
// nothing scrolled. Nothing above the line moves: a round changes heights only where the one
// before made the blocks in view shorter and so pulled estimated ones into view, or where the size
// it told showed or hid a scroll bar and the text wrapped anew. Two or three rounds settle it;
// what is still estimated after these is laid out as it is drawn.
const int anchorRounds = 4;

} // namespace

using DocumentLayoutParts::lineStep;

void DocumentLayout::keepViewOf(QTextEdit *editor)
{
    if (view)
        disconnect(view->verticalScrollBar(), nullptr, this, nullptr);
    view = editor;
    anchored = false;
    if (!editor)
        return;
    viewTop = editor->verticalScrollBar()->value();
    // Connected after the edit's own scrolling, so the view has moved its pixels when this runs;
    // a height changed here has the whole view drawn again before it is shown.
    connect(editor->verticalScrollBar(), SIGNAL(valueChanged(int)), this, SLOT(followView(int)));
}

QScrollBar *DocumentLayout::viewScrollBar() const
{
    return view ? view->verticalScrollBar() : nullptr;
}

int DocumentLayout::viewHeight() const
{
    return view ? view->viewport()->height() : 0;
}

void DocumentLayout::moveAnchorWith(int firstNumber, int oldSpan, int newSpan)
{
    // The line at the top of the view stays at the top while the text changes elsewhere; where
    // its own block changed, the view keeps its place among the changed blocks.
    if (anchor.block >= firstNumber + oldSpan)
        anchor.block += newSpan - oldSpan;
    else if (anchor.block >= firstNumber)
        anchor.block = qMin(anchor.block, firstNumber + newSpan - 1);
}

void DocumentLayout::announceSize()
{
    const QSizeF size = documentSize();
    if (size == announcedSize)
        return;
    announcedSize = size;
    emit documentSizeChanged(size);
}

void DocumentLayout::finishRequest()
{
    if (drawing) {
        // Scroll bars are not to change while the view paints.
        if (!sizeAnnouncementQueued &&
            (documentSize() != announcedSize || heightChangedWhileDrawing)) {
            sizeAnnouncementQueued = true;
            QMetaObject::invokeMethod(this, "announceSizeChange", Qt::QueuedConnection);
        }
        return;
    }
    announceSize();
    keepAnchorInView();
}

void DocumentLayout::announceSizeChange()
{
    sizeAnnouncementQueued = false;
    finishRequest();
    if (heightChangedWhileDrawing) {
        // What was drawn beside the blocks laid out while drawing stood where estimates put it.
        heightChangedWhileDrawing = false;
        emit update();
    }
}

bool DocumentLayout::layOutView(double top)
{
    const double bottom = top + viewHeight();
    int number = qMax(0, heights.blockAt(top - geometry.margin));
    double blockStart = blockTop(number);
    bool changed = false;
    for (QTextBlock block = document()->findBlockByNumber(number);
         block.isValid() && blockStart < bottom; block = block.next(), ++number) {
        const double before = heights.height(number);
        const double height = ensureLaidOut(block);
        changed |= height != before;
        blockStart += height;
    }
    return changed;
}

void DocumentLayout::anchorAt(double top)
{
    int number = qMax(0, heights.blockAt(top - geometry.margin));
    QTextBlock block = document()->findBlockByNumber(number);
    // Laid out, a block may end above `top`; the view then begins in one after it.
    while (block.isValid() && blockTop(number) + ensureLaidOut(block) <= top &&
           block.next().isValid()) {
        block = block.next();
        ++number;
    }
    if (!block.isValid()) {
        anchored = false;
        return;
    }
    const double local = top - blockTop(number);
    const QTextLayout *layout = block.layout();
    QTextLine line;
    for (int i = 0; i < layout->lineCount(); ++i) {
        line = layout->lineAt(i);
        if (local < line.y() + lineStep(line))
            break;
    }
    anchor.block = number;
    anchor.position = line.isValid() ? line.textStart() : 0;
    anchor.offset = local - (line.isValid() ? line.y() : 0);
    anchored = true;
}

double DocumentLayout::anchorTop()
{
    const int number = qBound(0, anchor.block, heights.count() - 1);
    const QTextBlock block = document()->findBlockByNumber(number);
    ensureLaidOut(block);
    const QTextLine line =
        block.layout()->lineForTextPosition(qBound(0, anchor.position, block.length() - 1));
    return blockTop(number) + (line.isValid() ? line.y() : 0) + anchor.offset;
}

void DocumentLayout::keepAnchorInView()
{
    QScrollBar *bar = viewScrollBar();
    if (!bar || movingView || heights.count() == 0)
        return;
    const QScopedValueRollback<bool> moving(movingView, true);
    if (!anchored)
        anchorAt(bar->value());
    if (std::lround(anchorTop()) == bar->value()) {
        // Blocks in view still estimated are laid out as they are drawn, below the line at the top.
        viewTop = bar->value();
        return;
    }
    // Laying out the view changes no height above its top line, but may change the range.
    for (int round = 0; round < anchorRounds && layOutView(anchorTop()); ++round)
        announceSize();
    announceSize();
    const int wanted = static_cast<int>(std::lround(anchorTop()));
    if (wanted != bar->value()) {
        bar->setValue(wanted);
        emit update();
    }
    if (bar->value() != wanted)
        anchorAt(bar->value());
    viewTop = bar->value();
}

void DocumentLayout::followView(int top)
{
    if (movingView || !view)
        return;
    catchUp();
    const QScopedValueRollback<bool> moving(movingView, true);
    QScrollBar *bar = viewScrollBar();
    // A view taken to the end stays at the end, however much the text there grows as laid out.
    const bool toEnd = top > 0 && top >= bar->maximum();
    const int scrolled = viewTop - top;
    bool changed = false;
    double wanted = top;
    if (anchored && std::abs(scrolled) <= viewHeight()) {
        // The text that stays in view moves as far as the scroll; what comes into view above it
        // is laid out first and moves the view by its correction.
        for (int round = 0; round < scrollRounds; ++round) {
            wanted = anchorTop() - scrolled;
            if (!layOutView(wanted))
                break;
            changed = true;
        }
    } else {
        anchorAt(top);
        changed = layOutView(top);
        wanted = anchorTop();
    }
    announceSize();
    for (int round = 0; toEnd && round < scrollRounds; ++round) {
        wanted = bar->maximum();
        if (!layOutView(wanted))
            break;
        changed = true;
        announceSize();
    }
    const int wantedTop = static_cast<int>(std::lround(wanted));
    if (wantedTop != bar->value()) {
        bar->setValue(wantedTop);
        changed = true;
    }
    anchorAt(bar->value());
    viewTop = bar->value();
    if (changed)
        emit update();
}
