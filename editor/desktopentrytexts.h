// SPDX-License-Identifier: MIT
#pragma once

// The desktop entry's words that a desktop shows in the user's language. They stand here, in
// the "Desktop entry" context, so that lupdate keeps them in the translations; the build writes
// the entry (org.kalvenor.Folivant.desktop) from the translations, each under its key.
struct DesktopEntryText
{
    const char *source; // the English text, as the entry's untranslated key holds it
    const char *key;    // the entry's key, which also tells the translations' entries apart
};

extern const DesktopEntryText desktopEntryTexts[4];
