// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

// File names are bytes; the window holds them as text. A name whose bytes do not come back the
// same from text (not valid in the locale's encoding, UTF-8 on Qt 6) is refused rather than
// opened or saved under another name.

// Whether `name`'s bytes come back unchanged through QString.
bool nameSurvivesDecoding(const QByteArray &name);
// Whether `name`, as the file dialog or a drop hands it over, lost bytes in decoding: it holds
// U+FFFD and names no file.
bool nameLostInDecoding(const QString &name);
// The refusal shown for such a name.
QString undecodableNameMessage(const QString &name);
// `path` as the window shows it, in its title and its dialogs: as it is, or, when it holds
// characters that act on what shows it or make it look like another name, in the shell's $'...'
// form (see shownnames.h).
QString shownPath(const QString &path);
