// SPDX-License-Identifier: MIT
#pragma once

#include <QDockWidget>

#include "textsearch.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTextEdit;
class QWidget;

// The find and replace bar at the bottom of the window. Typing finds as you type, from where the
// search began; Return finds the next match and Shift+Return the previous one; at either end of
// the document the search wraps around; Escape hides the bar and gives the text the focus back,
// the match still selected.
class FindBar : public QDockWidget
{
    Q_OBJECT

public:
    FindBar(QTextEdit *textEdit, QStatusBar *bar, QWidget *parent);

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

private:
    void open(bool withReplace);
    void find(bool backward, int from);
    void showFound(bool found);
    SearchOptions options() const;

    QTextEdit *editor;
    QStatusBar *statusBar;
    QLineEdit *findField;
    QLineEdit *replaceField;
    QCheckBox *matchCase;
    QCheckBox *wholeWords;
    QWidget *replaceRow;
    QPalette fieldPalette;
    int searchStart = 0;
};
