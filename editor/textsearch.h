// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QTextCursor>

class QTextDocument;

// Searching a document the way the find bar does. Characters are compared exactly: a no-break
// space matches only a no-break space (QTextDocument::find takes it for a space), and without
// Match case the comparison folds case and nothing else. A match lies within one line.
struct SearchOptions
{
    bool matchCase = false;
    bool wholeWords = false;
};

// The first match that starts at or after `from`, or a null cursor.
QTextCursor findForward(const QTextDocument *document, const QString &needle, int from,
                        SearchOptions options);
// The last match that starts before `before`, or a null cursor.
QTextCursor findBackward(const QTextDocument *document, const QString &needle, int before,
                         SearchOptions options);
// Whether `candidate` is one whole match of `needle`, as a selection would hold it.
bool isMatch(const QString &candidate, const QString &needle, SearchOptions options);
// Replaces every match, as one step for Undo, and returns how many there were.
int replaceEveryMatch(QTextDocument *document, const QString &needle, const QString &replacement,
                      SearchOptions options);
