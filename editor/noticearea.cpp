// SPDX-License-Identifier: MIT
#include "noticearea.h"

#include <QAccessible>
#include <QBoxLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTextEdit>
#include <QToolButton>

// Fills and empties a bar that holds one notice at a time. showNotice() builds the buttons and
// hands out a number by which the signals and closeNotice() name the notice, with 0 for none.
// `buttons` and `shownActions` run in step, so a button's index finds its action's detail and is
// what actionChosen() carries. closeShown() and closeClicked() both end in closeNotice(), which
// hides the bar and clears the two lists; closeClicked() then adds the signal that the user did
// it.
NoticeArea::NoticeArea(QTextEdit *textEdit, QWidget *parent)
    : QDockWidget(tr("Notice"), parent), editor(textEdit)
{
    setObjectName(QStringLiteral("noticeArea"));
    setAccessibleName(tr("Notice"));
    setFeatures(QDockWidget::NoDockWidgetFeatures);
    setTitleBarWidget(new QWidget(this));
    setAllowedAreas(Qt::TopDockWidgetArea);

    auto *contents = new QWidget(this);
    auto *columns = new QHBoxLayout(contents);
    columns->setContentsMargins(6, 4, 6, 4);
    auto *texts = new QVBoxLayout;
    messageLabel = new QLabel(contents);
    messageLabel->setObjectName(QStringLiteral("noticeMessage"));
    messageLabel->setWordWrap(true);
    // Plain text, so that markup characters in a message show as written instead of being taken
    // for formatting.
    messageLabel->setTextFormat(Qt::PlainText);
    detailLabel = new QLabel(contents);
    detailLabel->setObjectName(QStringLiteral("noticeDetail"));
    detailLabel->setTextFormat(Qt::PlainText);
    detailLabel->setWordWrap(true);
    texts->addWidget(messageLabel);
    texts->addWidget(detailLabel);
    columns->addLayout(texts, 1);
    buttonRow = new QHBoxLayout;
    columns->addLayout(buttonRow);
    auto *close = new QToolButton(contents);
    close->setObjectName(QStringLiteral("noticeClose"));
    close->setAutoRaise(true);
    close->setText(QStringLiteral("\u00d7"));
    close->setToolTip(tr("Close"));
    close->setAccessibleName(tr("Close the notice"));
    close->setFocusPolicy(Qt::TabFocus);
    connect(close, SIGNAL(clicked()), this, SLOT(closeClicked()));
    closeButton = close;
    columns->addWidget(close, 0, Qt::AlignTop);
    setWidget(contents);

    // Escape closes the notice while the focus is in it, or in the text, where Escape does
    // nothing else.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, SIGNAL(activated()), this, SLOT(closeClicked()));
    // The text lies outside the bar, where the shortcut above does not reach, so its Escape is
    // caught in eventFilter().
    editor->installEventFilter(this);
    // The text takes Tab for itself: F6 is the way into the bar.
    auto *focusKey = new QShortcut(QKeySequence(Qt::Key_F6), parent);
    connect(focusKey, SIGNAL(activated()), this, SLOT(focusNotice()));
    hide();
}

int NoticeArea::showNotice(const QString &message, const QList<Action> &actions)
{
    // This has to come first: clearButtons() empties `shownActions` too, and run later it would
    // take the new actions with it.
    clearButtons();
    // Counting up from 1 leaves 0 to mean none. A late closeNotice(3) does nothing once notice 4
    // is shown.
    current = ++lastNotice;
    shownActions = actions;
    messageLabel->setText(message);
    for (const Action &action : actions) {
        auto *button = new QPushButton(action.text, widget());
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::TabFocus);
        button->setAccessibleName(action.accessibleName);
        button->setAccessibleDescription(action.detail);
        const QString key = action.key.toString(QKeySequence::NativeText);
        // With either part empty the sum is just the other one; with both, "Read it again" and
        // Ctrl+R give "Read it again (Ctrl+R)".
        button->setToolTip(key.isEmpty() || action.detail.isEmpty()
                               ? action.detail + key
                               : tr("%1 (%2)").arg(action.detail, key));
        // Setting an empty key would wipe the shortcut that an ampersand in the button's text has
        // given it.
        if (!action.key.isEmpty())
            button->setShortcut(action.key);
        button->installEventFilter(this);
        connect(button, SIGNAL(clicked()), this, SLOT(buttonClicked()));
        buttonRow->addWidget(button);
        buttons.append(button);
    }
    // In the order they read, the close button last.
    QWidget *previous = nullptr;
    for (QAbstractButton *button : buttons) {
        if (previous)
            setTabOrder(previous, button);
        previous = button;
    }
    if (previous)
        setTabOrder(previous, closeButton);
    // The first button's detail shows before any button has the focus; without buttons the detail
    // line is hidden.
    showDetailOf(buttons.isEmpty() ? nullptr : buttons.first());
    show();
    QAccessibleEvent alert(messageLabel, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
    return current;
}

void NoticeArea::closeNotice(int notice)
{
    if (notice == 0 || notice != current)
        return;
    // From here on a click, Escape or F6 finds no notice, even while the bar is still being taken
    // down.
    current = 0;
    const bool hadFocus = isAncestorOf(QWidget::focusWidget());
    hide();
    clearButtons();
    if (hadFocus)
        editor->setFocus();
}

void NoticeArea::closeShown()
{
    closeNotice(current);
}

void NoticeArea::closeClicked()
{
    // Kept because closeShown() sets `current` to 0, and the signal must carry the number of the
    // notice that was closed.
    const int closed = current;
    closeShown();
    if (closed != 0)
        emit closedByUser(closed);
}

void NoticeArea::focusNotice()
{
    if (current == 0)
        return;
    if (!buttons.isEmpty())
        buttons.first()->setFocus(Qt::ShortcutFocusReason);
    else
        closeButton->setFocus(Qt::ShortcutFocusReason);
}

void NoticeArea::buttonClicked()
{
    // A button that clearButtons() has already dropped from the list gives -1, so its click is not
    // taken for an action of the next notice.
    const int index = static_cast<int>(buttons.indexOf(qobject_cast<QAbstractButton *>(sender())));
    if (index >= 0 && current != 0)
        emit actionChosen(current, index);
}

bool NoticeArea::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == editor) {
        // Escape is swallowed only while a notice shows; with a modifier, or without a notice, the
        // key goes on to the text.
        if (current != 0 && event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape &&
            static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier) {
            closeClicked();
            return true;
        }
        return false;
    }
    // Nothing is done on leaving a button, so the last detail stays until another button gets the
    // focus or the pointer.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::Enter)
        showDetailOf(watched);
    return QDockWidget::eventFilter(watched, event);
}

void NoticeArea::showDetailOf(QObject *button)
{
    const auto index = buttons.indexOf(qobject_cast<QAbstractButton *>(button));
    const QString detail = index >= 0 ? shownActions.at(index).detail : QString();
    detailLabel->setText(detail);
    detailLabel->setVisible(!detail.isEmpty());
}

// A button may be the one whose click is being handled: it goes once that is done.
void NoticeArea::clearButtons()
{
    // Hiding a focused button can pass the focus to the next one and so call showDetailOf() from
    // within this loop; the lists are emptied only afterwards, so that its index still fits both.
    for (QAbstractButton *button : buttons) {
        button->hide();
        button->removeEventFilter(this);
        button->deleteLater();
    }
    buttons.clear();
    shownActions.clear();
}
