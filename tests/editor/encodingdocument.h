// SPDX-License-Identifier: MIT
#pragma once

// A document of the encoding tests, driven through its controller with scripted answers: the
// encoding and line ends it names, a save that asks nothing, and edits at a line and column made
// as the edit area makes them.
#include "lineendtable.h"
#include "scriptedquestions.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

inline QString encodingOf(const ScriptedDocument &document)
{
    return document.controller.document()->encoding().displayName();
}

inline QString lineEndsOf(const ScriptedDocument &document)
{
    return document.controller.document()->lineEndsName();
}

// File > Save, with nothing asked, leaving nothing unsaved.
inline bool save(ScriptedDocument &document)
{
    const auto asked = document.questions.asked.size();
    return document.controller.save() == DocumentController::Outcome::Done &&
           document.questions.asked.size() == asked && !document.controller.isModified();
}

// Puts `cursor` on `line` (from 1) at `column` (from 0), selecting from where it was when told.
inline void moveTo(QTextCursor &cursor, int line, int column,
                   QTextCursor::MoveMode mode = QTextCursor::MoveAnchor)
{
    cursor.setPosition(cursor.document()->findBlockByNumber(line - 1).position() + column, mode);
}

// Runs steps such as "at 2 0", "select 1 0 3 1", "key Return", "type xy", "paste x\ny" on the
// text, each as the edit area does it: a break and a paste by the line-end table, the other
// keys and typing by the cursor's own edits.
inline void edit(QTextDocument *text, const QStringList &steps)
{
    QTextCursor cursor(text);
    for (const QString &step : steps) {
        const QString argument = step.section(' ', 1);
        const QStringList numbers = argument.split(' ');
        if (step.startsWith("at ")) {
            moveTo(cursor, numbers.at(0).toInt(), numbers.at(1).toInt());
        } else if (step.startsWith("select ")) {
            moveTo(cursor, numbers.at(0).toInt(), numbers.at(1).toInt());
            moveTo(cursor, numbers.at(2).toInt(), numbers.at(3).toInt(), QTextCursor::KeepAnchor);
        } else if (step == "key Return") {
            LineEndTable::insertBreak(cursor);
        } else if (step == "key Backspace") {
            cursor.deletePreviousChar();
        } else if (step == "key Delete") {
            cursor.deleteChar();
        } else if (step.startsWith("type ")) {
            cursor.insertText(argument);
        } else if (step.startsWith("paste ")) {
            LineEndTable::insertText(cursor, QString(argument).replace("\\n", "\n"));
        } else {
            qFatal("no step %s", qPrintable(step));
        }
    }
}
