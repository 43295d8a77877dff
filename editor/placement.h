// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>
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
