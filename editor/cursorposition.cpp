// SPDX-License-Identifier: MIT
#include "cursorposition.h"

#include "longlines.h"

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
    // A character outside the Basic Multilingual Plane takes two UTF-16 units; a long line's
    // blocks before the cursor's count the characters their joins stand for.
    const auto charactersIn = [](const QString &text, int length) {
        int characters = length;
        for (int i = 0; i < length && i < text.size(); ++i)
            characters -= text.at(i).isLowSurrogate();
        return characters;
    };
    const QTextBlock block = cursor.block();
    int column = charactersIn(block.text(), cursor.positionInBlock());
    for (QTextBlock before = block; LongLines::joinOf(before);) {
        column += *LongLines::joinOf(before) == LongLines::Join::Space ? 1 : 0;
        before = before.previous();
        column += charactersIn(before.text(), before.length() - 1);
    }
    setText(tr("Ln %1, Col %2").arg(LongLines::lineNumber(block) + 1).arg(column + 1));
}
