// SPDX-License-Identifier: MIT
// Where the edit's characters show, for a screen reader or a magnifier that follows it.
#include "accessibleedit.h"

#include "longlines.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

QRect AccessibleEdit::characterRect(int offset) const
{
    if (offset < 0 || offset > characterCount())
        return QRect();
    QTextCursor cursor(document());
    cursor.setPosition(characterPositionOf(offset));
    QRect rect = edit()->cursorRect(cursor);
    const QString character = text(offset, offset + 1);
    rect.setWidth(qMax(1, edit()->fontMetrics().horizontalAdvance(character)));
    rect.moveTo(edit()->viewport()->mapToGlobal(rect.topLeft()));
    return rect;
}

int AccessibleEdit::offsetAtPoint(const QPoint &point) const
{
    const QPoint inView = edit()->viewport()->mapFromGlobal(point);
    const QPoint inDocument = inView + QPoint(edit()->horizontalScrollBar()->value(),
                                              edit()->verticalScrollBar()->value());
    const int position = document()->documentLayout()->hitTest(inDocument, Qt::ExactHit);
    QTextCursor cursor(document());
    if (position >= 0) {
        // The hit is the place between characters nearest to the point; the character under
        // the point is the one before it when that place lies right of the point.
        cursor.setPosition(position);
        const bool pastPoint =
            !cursor.atBlockStart() && edit()->cursorRect(cursor).left() > inView.x();
        return offsetOf(pastPoint ? position - 1 : position);
    }
    // The space a join stands for shows as the end of its block's last line, past its text.
    const int near = document()->documentLayout()->hitTest(inDocument, Qt::FuzzyHit);
    cursor.setPosition(qMax(0, near));
    const QRect end = edit()->cursorRect(cursor);
    const bool onJoinedSpace = near >= 0 && cursor.atBlockEnd() &&
                               LongLines::joinOf(cursor.block().next()) == LongLines::Join::Space;
    return onJoinedSpace && inView.x() >= end.left() && inView.y() >= end.top() &&
                   inView.y() <= end.bottom()
               ? offsetOf(near)
               : -1;
}

// Scrolls the start of the span into view, and as much of the rest as fits; twice, as the
// heights of blocks not yet laid out are only estimated.
void AccessibleEdit::scrollToSubstring(int startIndex, int endIndex)
{
    QTextCursor cursor(document());
    for (int pass = 0; pass < 2; ++pass) {
        cursor.setPosition(characterPositionOf(startIndex));
        QRect span = edit()->cursorRect(cursor);
        cursor.setPosition(positionOf(endIndex));
        span = span.united(edit()->cursorRect(cursor));
        const QRect view = edit()->viewport()->rect();
        QScrollBar *vertical = edit()->verticalScrollBar();
        if (span.top() < view.top() || span.top() >= view.bottom())
            vertical->setValue(vertical->value() + span.top() - view.top());
        else if (span.bottom() > view.bottom() && span.height() < view.height())
            vertical->setValue(vertical->value() + span.bottom() - view.bottom());
        QScrollBar *horizontal = edit()->horizontalScrollBar();
        if (span.left() < view.left() || span.left() >= view.right())
            horizontal->setValue(horizontal->value() + span.left() - view.left());
    }
}
