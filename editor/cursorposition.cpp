// SPDX-License-Identifier: MIT
#include "cursorposition.h"

#include <QTextBlock>
#include <QTextEdit>

CursorPositionLabel::CursorPositionLabel(QTextEdit *textEdit, QWidget *parent)
    : QLabel(parent), editor(textEdit)
{
    setObjectName(QStringLiteral("cursorPosition"));
    setAccessibleDescription(tr("The line and column of the cursor"));
    connect(editor, SIGNAL(cursorPositionChanged()), this, SLOT(showPosition()));
    showPosition();
}

void CursorPositionLabel::showPosition()
{
    const QTextCursor cursor = editor->textCursor();
    const int inBlock = cursor.positionInBlock();
    // A character outside the Basic Multilingual Plane takes two UTF-16 units.
    const QString text = cursor.block().text();
    int column = inBlock;
    for (int i = 0; i < inBlock && i < text.size(); ++i)
        column -= text.at(i).isLowSurrogate();
    setText(tr("Ln %1, Col %2").arg(cursor.blockNumber() + 1).arg(column + 1));
}
