// SPDX-License-Identifier: MIT
#include "placement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

namespace {

bool holds(const QVariant &value, int type)
{
    return value.isValid() && value.userType() == type;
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
    placement.position.setX(qBound(available.left(), placement.position.x(),
                                   available.left() + available.width() - placement.size.width()));
    placement.position.setY(qBound(available.top(), placement.position.y(),
                                   available.top() + available.height() - placement.size.height()));
    return placement;
}
