// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

class QTextEdit;
class QWidget;

// Edit > Go to Line: asks for a line number, from 1 to the number of lines, and puts the cursor
// at the start of that line, scrolled into view.
class GoToLine : public QObject
{
    Q_OBJECT

public:
    GoToLine(QTextEdit *textEdit, QWidget *parentWindow);

    // Lines count from 1; a number out of range goes to the nearest line there is.
    static void moveToLine(QTextEdit *editor, int line);

public slots:
    void ask();

private:
    QTextEdit *editor;
    QWidget *window;
};
