// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QDockWidget>

#include "textsearch.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTextEdit;
class QWidget;
class WholeText;

// The find and replace bar at the bottom of the window. Typing finds as you type, from where the
// search began; Return finds the next match and Shift+Return the previous one; at either end of
// the document the search wraps around; Escape hides the bar and gives the text the focus back,
// the match still selected. While a large file loads, the bar opens at once and the search last
// asked for is made once the whole text is there.
class FindBar : public QDockWidget
{
    Q_OBJECT

public:
    FindBar(QTextEdit *textEdit, QStatusBar *bar, WholeText *whole, QWidget *parent);

public slots:
    void showFind();
    void showReplace();
    void findNext();
    void findPrevious();
    void replaceCurrent();
    void replaceAll();
    void hideBar();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void findAsTyped();
    void searchOnceWhole();

private:
    // True when the search or replace `slot` waits for the whole text, and is made then.
    bool waitsForWholeText(const char *slot);
    void open(bool withReplace);
    void find(bool backward, int from);
    void showFound(bool found);
    SearchOptions options() const;

    QTextEdit *editor;
    QStatusBar *statusBar;
    WholeText *wholeText;
    QByteArray waitingSearch; // the slot that waits for the whole text; empty: none
    QLineEdit *findField;
    QLineEdit *replaceField;
    QCheckBox *matchCase;
    QCheckBox *wholeWords;
    QWidget *replaceRow;
    QPalette fieldPalette;
    int searchStart = 0;
};
