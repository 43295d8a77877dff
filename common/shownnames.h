// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

// Names as the programs show them: korvalt on standard error and in the text reports of -diff
// and -check, Folivant in its title and dialogs. A name that holds a character a terminal acts on
// (a byte below 0x20, DEL, a C1 control written in UTF-8) or a bidirectional control, which makes
// a name look like another, is shown in the shell's $'...' form: those characters as C escapes,
// every other byte as it is. Pasted into bash, zsh or ksh, the form names the file. Every other
// name is shown as it is, byte for byte.

// Whether the name is shown in the $'...' form.
bool needsShownEscapes(const QByteArray &name);
// The name in a message: as it is, or in the $'...' form.
QByteArray shownName(const QByteArray &name);
// A name that a message puts in single quotes: 'NAME', or the $'...' form in their place.
QByteArray quotedShownName(const QByteArray &name);
// A name as a word of a command that the user is told to run: in single quotes, each single
// quote spelt '\'', or the $'...' form.
QByteArray shellWord(const QByteArray &name);
