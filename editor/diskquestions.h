// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class QWidget;

// The questions asked before a file is read again or written, as modal boxes over `parent`.
// Each defaults to the answer that loses nothing.

// Before a save: true to overwrite the other program's change; Cancel and Escape say no.
bool askToOverwrite(QWidget *parent, const QString &path);
// When the window becomes active: true to reload the file; Keep and Escape say no. The
// question says that reloading discards `unsavedText`, when there is any.
bool askToReload(QWidget *parent, const QString &path, bool unsavedText);
// Before a save in `encoding`, which cannot hold `character` on `line`: true to save as UTF-8
// instead; Cancel and Escape say no, and nothing is written.
bool askToSaveAsUtf8(QWidget *parent, const QString &encoding, const QString &character, int line);
