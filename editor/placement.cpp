// SPDX-License-Identifier: MIT
#include "placement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

namespace {

// Works out a window's position and size as plain values, which the caller applies. placeWindow()
// starts from stored values, taking only those of the right type, and picks a screen; fitFrame()
// starts from the real frame. Both bound the size first, since the limits in boundedWithin()
// depend on it.
bool holds(const QVariant &value, int type)
{
    return value.isValid() && value.userType() == type;
}

// The place nearest to `position` where `size` lies within `available`; its top left where it
// is larger.
QPoint boundedWithin(const QPoint &position, const QSize &size, const QRect &available)
{
    // In an area from 0 to 1920, a window 800 wide stored at 1500 moves to 1120.
    return QPoint(
        qBound(available.left(), position.x(), available.left() + available.width() - size.width()),
        qBound(available.top(), position.y(),
               available.top() + available.height() - size.height()));
}

} // namespace

WindowPlacement placeWindow(const QVariant &storedPosition, const QVariant &storedSize,
                            const QPoint &defaultPosition, const QSize &defaultSize)
{
    WindowPlacement placement{defaultPosition, defaultSize};
    if (holds(storedPosition, QMetaType::QPoint))
        placement.position = storedPosition.toPoint();
    if (holds(storedSize, QMetaType::QSize) && !storedSize.toSize().isEmpty())
        placement.size = storedSize.toSize();

    QScreen *screen = QGuiApplication::screenAt(placement.position);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return placement;
    const QRect available = screen->availableGeometry();
    placement.size = placement.size.boundedTo(available.size());
    placement.position = boundedWithin(placement.position, placement.size, available);
    return placement;
}

WindowPlacement fitFrame(const QRect &frame, const QRect &client, const QRect &available)
{
    // A frame of 820x640 around a client of 800x600 has margins of 20x40; in an area of 700x500
    // the client becomes 680x460.
    const QSize margins = frame.size() - client.size();
    const QSize frameSize = frame.size().boundedTo(available.size());
    return WindowPlacement{boundedWithin(frame.topLeft(), frameSize, available),
                           (frameSize - margins).expandedTo(QSize(1, 1))};
}
