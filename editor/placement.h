// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVariant>

// Where the window opens: the stored position and size, or the defaults where a stored value is
// missing or is not a valid point or size, brought within the available area of the screen that
// the position is on (or of the primary screen), so that a place stored on a larger or a lost
// screen cannot open the window out of sight or larger than the screen.
struct WindowPlacement
{
    QPoint position;
    QSize size;
};

WindowPlacement placeWindow(const QVariant &storedPosition, const QVariant &storedSize,
                            const QPoint &defaultPosition, const QSize &defaultSize);

// The window brought within `available` once its frame is known, from its frame and client
// geometry now: the frame's size bounded by the area, then its place. The position is the
// frame's, as move() takes it; the size is the client's, as resize() takes it.
WindowPlacement fitFrame(const QRect &frame, const QRect &client, const QRect &available);
