// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

class QMainWindow;
class QMenu;
class QTextEdit;

// The keys that desktops give the same meaning in every program, for the window and its edit
// area: F10 opens the first menu; Shift+F10 and the Menu key open the edit area's context menu
// at the cursor; and a key pressed with Alt that no shortcut or mnemonic took types nothing,
// where a text edit would insert its letter. Alt with Ctrl, and a key that switches the keyboard's
// group (AltGr), still type, as does text that an input method sends.
class KeyConventions : public QObject
{
    Q_OBJECT

public:
    // Lives as long as `window`; `firstMenu` is the menu F10 opens, `editArea` the one whose
    // keys are watched.
    KeyConventions(QMainWindow *window, QMenu *firstMenu, QTextEdit *editArea);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void openFirstMenu();

private:
    void openContextMenu();

    QMainWindow *mainWindow;
    QMenu *menuOfF10;
    QTextEdit *edit;
};
