// SPDX-License-Identifier: MIT
#pragma once

#include "blockheights.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QPointer>
#include <QTextOption>

class QScrollBar;
class QTextEdit;
class QTextLayout;

// The layout of a plain-text document that lays out only the blocks it is asked about: those
// drawn, hit or measured. The others have heights estimated from their length, corrected as
// they are laid out; the tops of all blocks come from a tree of their heights, so that a large
// document opens, scrolls and takes a keystroke at its end in the time of the blocks in view.
// Lines wrap at the document's text width unless its text option says not to wrap, and the
// document's margin surrounds the text, as with the toolkit's own layout. Layouts of blocks far
// from those last laid out are dropped, keeping their measured heights. The document's line count
// of a block is this layout's mark of the blocks that hold a layout: 2 for those, 1 for the others,
// so the document's own line count and its blocks by line number do not tell lines.
class DocumentLayout : public QAbstractTextDocumentLayout
{
    Q_OBJECT

public:
    explicit DocumentLayout(QTextDocument *document);

    void draw(QPainter *painter, const PaintContext &context) override;
    int hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override;
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame *frame) const override;
    QRectF blockBoundingRect(const QTextBlock &block) const override;

    // The edit that shows this document. The line at the top of its view stays there while the
    // heights around it are measured or estimated anew, and a scroll lays out what comes into view
    // before it is drawn, moving the view by the correction of what came in above, so that the
    // text that stays in view moves exactly as far as the scroll.
    void keepViewOf(QTextEdit *editor);
    // How many blocks hold a layout now; at most a few thousand, whatever the document's size.
    int laidOutBlockCount() const;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private slots:
    void announceSizeChange();
    void followView(int top);

private:
    struct Geometry
    {
        QFont font;
        QTextOption option;
        double textWidth = -1;
        double margin = 0;
        bool operator==(const Geometry &other) const;
    };

    // Measuring and estimating, in documentlayout.cpp.
    Geometry currentGeometry() const;
    bool wraps() const;
    double lineWidth() const;
    double estimatedHeight(int length) const;
    void estimateAll();
    void dropFarLayouts(int nearBlock);
    void catchUp();
    double blockTop(int blockNumber) const;
    // Lays the block out if it is not laid out, and returns its height.
    double ensureLaidOut(const QTextBlock &block);

    // Drawing and hitting, in documentlayoutdrawing.cpp.
    int hitLaidOut(const QPointF &point, Qt::HitTestAccuracy accuracy);
    void drawBlock(QPainter *painter, const PaintContext &context, const QTextBlock &block,
                   const QPointF &topLeft) const;

    // Keeping the view on its text and telling it the size, in documentlayoutview.cpp.
    void finishRequest();
    void announceSize();
    QScrollBar *viewScrollBar() const;
    int viewHeight() const;
    // Lays out the blocks in a view whose top is at `top`; returns whether a height changed.
    bool layOutView(double top);
    void anchorAt(double top);
    double anchorTop();
    void keepAnchorInView();
    void moveAnchorWith(int firstNumber, int oldSpan, int newSpan);

    BlockHeights heights;
    Geometry geometry;
    double lineHeight = 0;
    double lastLineExtra = 0;
    double characterWidth = 0;
    double widestLine = 0;
    QSizeF announcedSize;
    bool sizeAnnouncementQueued = false;
    bool drawing = false;
    bool heightChangedWhileDrawing = false;

    // The line at the top of the view: its block, the position in that block where the line
    // starts, and how far below the line's top the view begins.
    struct Anchor
    {
        int block = 0;
        int position = 0;
        double offset = 0;
    };
    QPointer<QTextEdit> view;
    Anchor anchor;
    bool anchored = false;
    bool movingView = false;
    int viewTop = 0;
};
