// SPDX-License-Identifier: MIT
#include "desktopentrytexts.h"

#include <QtGlobal>

// Keywords are a list that ends with ';', in every language.
const DesktopEntryText desktopEntryTexts[4] = {
    QT_TRANSLATE_NOOP3("Desktop entry", "Folivant", "Name"),
    QT_TRANSLATE_NOOP3("Desktop entry", "Text Editor", "GenericName"),
    QT_TRANSLATE_NOOP3("Desktop entry", "Edit plain-text files", "Comment"),
    QT_TRANSLATE_NOOP3("Desktop entry", "text;editor;plain;notepad;encoding;", "Keywords"),
};
