// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>

class QStatusBar;

// How long a confirmation stays in the status bar ("File saved", "Not found"): two seconds.
// Tests shorten it rather than wait it out.
int statusMessageTimeout();
void setStatusMessageTimeout(int milliseconds);

// A status bar message too long for the room the bar leaves it is cut there; its whole text is
// then the bar's tool tip and accessible description, for as long as it shows and does not fit.
class WholeStatusMessage : public QObject
{
    Q_OBJECT

public:
    explicit WholeStatusMessage(QStatusBar *bar);

    // Whether `message` is cut in the bar as it is now laid out.
    bool cut(const QString &message) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void messageShown(const QString &message);

private:
    QStatusBar *statusBar;
};
