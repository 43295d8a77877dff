// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

class QTextEdit;
class QWidget;
class WholeText;

// Edit > Go to Line: asks for a line number, from 1 to the number of lines, and puts the cursor
// at the start of that line, scrolled into view. While a large file loads, any line may be asked
// for, and the cursor goes there once the whole text is in.
class GoToLine : public QObject
{
    Q_OBJECT

public:
    GoToLine(QTextEdit *textEdit, WholeText *whole, QWidget *parentWindow);

    // Lines count from 1; a number out of range goes to the nearest line there is.
    static void moveToLine(QTextEdit *editor, int line);

public slots:
    void ask();

private slots:
    void goToWaitingLine();

private:
    QTextEdit *editor;
    WholeText *wholeText;
    QWidget *window;
    int waitingLine = 0; // the line to go to once the text is whole; 0: none
};
