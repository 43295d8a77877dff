// SPDX-License-Identifier: MIT
#include "statusmessages.h"

#include <QEvent>
#include <QFontMetrics>
#include <QStatusBar>
#include <QWidget>

namespace {

int timeout = 2000;
// The room the bar keeps around its message: its margin on the left, the gap before the first
// permanent widget, the frame of the size grip.
const int messageMargins = 16;

} // namespace

int statusMessageTimeout()
{
    return timeout;
}

void setStatusMessageTimeout(int milliseconds)
{
    timeout = milliseconds;
}

WholeStatusMessage::WholeStatusMessage(QStatusBar *bar) : QObject(bar), statusBar(bar)
{
    connect(statusBar, SIGNAL(messageChanged(QString)), this, SLOT(messageShown(QString)));
    statusBar->installEventFilter(this);
}

bool WholeStatusMessage::cut(const QString &message) const
{
    // The message is drawn from the bar's left edge to the first widget that stays beside it.
    int room = statusBar->width();
    for (const QObject *child : statusBar->children()) {
        const auto *widget = qobject_cast<const QWidget *>(child);
        if (widget && widget->isVisible() && !widget->isWindow() && widget->x() > 0)
            room = qMin(room, widget->x());
    }
    return statusBar->fontMetrics().horizontalAdvance(message) > room - messageMargins;
}

void WholeStatusMessage::messageShown(const QString &message)
{
    const QString whole = cut(message) ? message : QString();
    statusBar->setToolTip(whole);
    statusBar->setAccessibleDescription(whole);
}

bool WholeStatusMessage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == statusBar && event->type() == QEvent::Resize)
        messageShown(statusBar->currentMessage());
    return QObject::eventFilter(watched, event);
}
