// SPDX-License-Identifier: MIT
#pragma once

#include <QDockWidget>
#include <QKeySequence>
#include <QList>
#include <QString>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QTextEdit;

// The bar above the text where the window tells what the user should know about the document
// now, and offers the ways out: a message, a few buttons, and a close button. One notice shows
// at a time; a new one takes the place of the one before. F6 moves the focus into the bar and
// Escape there closes it, giving the text the focus back; a screen reader is told when a notice
// comes.
class NoticeArea : public QDockWidget
{
    Q_OBJECT

public:
    struct Action
    {
        QString text;           // on the button
        QString accessibleName; // what a screen reader says the button does
        QString detail;         // shown under the message while the button has the focus or pointer
        QKeySequence key;       // chooses the action from anywhere in the window; may be empty
    };

    NoticeArea(QTextEdit *textEdit, QWidget *parent);

    // Shows `message` with `actions`, replacing any notice shown; returns the notice's number,
    // which its signals carry.
    int showNotice(const QString &message, const QList<Action> &actions);
    // The notice shown, or 0 when there is none.
    int shownNotice() const { return current; }

public slots:
    // Closes the notice `notice` when it is still the one shown.
    void closeNotice(int notice);
    // Closes whatever is shown, as the close button and Escape do.
    void closeShown();
    // Gives the focus to the notice's first button, when a notice is shown.
    void focusNotice();

signals:
    // The user chose the action at `index` of the notice `notice`, which stays shown.
    void actionChosen(int notice, int index);
    // The user closed the notice `notice`.
    void closedByUser(int notice);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void buttonClicked();
    void closeClicked();

private:
    void clearButtons();
    void showDetailOf(QObject *button);

    QTextEdit *editor;
    QLabel *messageLabel;
    QLabel *detailLabel;
    QHBoxLayout *buttonRow;
    QAbstractButton *closeButton;
    QList<QAbstractButton *> buttons;
    QList<Action> shownActions;
    int current = 0;
    int lastNotice = 0;
};
