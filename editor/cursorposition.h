// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>

class QTextEdit;

// The status bar's `Ln 12, Col 5`: lines and columns from 1, a column counting characters (a tab
// is one). Worked out from the cursor's own line, never by counting from the start.
class CursorPositionLabel : public QLabel
{
    Q_OBJECT

public:
    explicit CursorPositionLabel(QTextEdit *textEdit, QWidget *parent = nullptr);

private slots:
    void showPosition();

private:
    QTextEdit *editor;
};
