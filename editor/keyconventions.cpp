// SPDX-License-Identifier: MIT
#include "keyconventions.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTextEdit>

namespace {

// A character typed with Alt held for a command: one that a window manager, a menu or a button
// would have taken. AltGr comes as a group switch, or as Ctrl with Alt on some systems, and types
// its character. Keys without a character to insert (Alt+Backspace, Alt+Return) are left to the
// edit area's own bindings.
bool altCommand(const QKeyEvent *key)
{
    const Qt::KeyboardModifiers held = key->modifiers();
    const QString text = key->text();
    return (held & Qt::AltModifier) && !(held & Qt::ControlModifier) &&
           !(held & Qt::GroupSwitchModifier) && !text.isEmpty() &&
           (text.at(0).isPrint() || text.at(0) == QLatin1Char('\t'));
}

bool asksForContextMenu(const QKeyEvent *key)
{
    const Qt::KeyboardModifiers held = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                           Qt::AltModifier | Qt::MetaModifier);
    return (key->key() == Qt::Key_Menu && held == Qt::NoModifier) ||
           (key->key() == Qt::Key_F10 && held == Qt::ShiftModifier);
}

} // namespace

KeyConventions::KeyConventions(QMainWindow *window, QMenu *firstMenu, QTextEdit *editArea)
    : QObject(window), mainWindow(window), menuOfF10(firstMenu), edit(editArea)
{
    auto *f10 = new QShortcut(QKeySequence(Qt::Key_F10), window);
    connect(f10, SIGNAL(activated()), this, SLOT(openFirstMenu()));
    editArea->installEventFilter(this);
}

void KeyConventions::openFirstMenu()
{
    mainWindow->menuBar()->setActiveAction(menuOfF10->menuAction());
}

bool KeyConventions::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != edit || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (asksForContextMenu(key)) {
        openContextMenu();
        return true;
    }
    // Reaching the edit area, the key was no shortcut and no mnemonic.
    return altCommand(key);
}

// As a right click at the cursor would, but placed by the keyboard.
void KeyConventions::openContextMenu()
{
    QWidget *viewport = edit->viewport();
    const QPoint atCursor = edit->cursorRect().center();
    QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, viewport->mapTo(edit, atCursor),
                                viewport->mapToGlobal(atCursor));
    QApplication::sendEvent(edit, &menuEvent);
}
