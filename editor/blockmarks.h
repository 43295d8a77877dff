// SPDX-License-Identifier: MIT
#pragma once

#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <utility>
#include <vector>

// Gives each listed block `property` with its value, in the format of the break before it, where
// every edit, undo and redo keeps it. `marks` holds (block number, value) in the blocks' order,
// so that each block is reached from the one before, not looked up from the start. The marks are
// no edit of the user's: one edit block (the document is laid out once), outside the undo history,
// and the document's modified state stays as it was.
template <typename Value>
void markBlocks(QTextDocument *document, const std::vector<std::pair<int, Value>> &marks,
                int property)
{
    const bool undoing = document->isUndoRedoEnabled();
    const bool modified = document->isModified();
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    QTextBlock block = document->begin();
    int number = 0;
    for (const auto &mark : marks) {
        for (; block.isValid() && number < mark.first; ++number)
            block = block.next();
        if (!block.isValid())
            break;
        cursor.setPosition(block.position());
        QTextCharFormat format = block.charFormat();
        format.setProperty(property, static_cast<int>(mark.second));
        cursor.setBlockCharFormat(format);
    }
    cursor.endEditBlock();
    document->setUndoRedoEnabled(undoing);
    document->setModified(modified);
}
