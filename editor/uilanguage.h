// SPDX-License-Identifier: MIT
#pragma once

#include <QTranslator>

// Folivant's texts and the toolkit's own (standard buttons, --help) in the user's language, as
// the locale names it (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), for as long as this object lives.
// A language without a translation stays English. File names and settings keys are never
// translated, so they stay the same in every language.
class UiLanguage
{
public:
    UiLanguage();
    ~UiLanguage();

    UiLanguage(const UiLanguage &) = delete;
    UiLanguage &operator=(const UiLanguage &) = delete;

private:
    QTranslator program;
    QTranslator toolkit;
};
