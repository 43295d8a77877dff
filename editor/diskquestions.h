// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class QWidget;

// The two questions about a file that another program changed, as modal boxes over `parent`.
// Each defaults to the answer that loses nothing.

// Before a save: true to overwrite the other program's change; Cancel and Escape say no.
bool askToOverwrite(QWidget *parent, const QString &path);
// When the window becomes active: true to reload the file; Keep and Escape say no. The
// question says that reloading discards `unsavedText`, when there is any.
bool askToReload(QWidget *parent, const QString &path, bool unsavedText);
