// SPDX-License-Identifier: MIT
#pragma once

#include "fileerror.h"

#include <QString>

// What went wrong with a file (common/fileerror.h), as Folivant tells it in its dialogs: in the
// user's language, through the translations' context FileError. The system's own reason is the
// C library's wording. Empty for an empty error.
QString translatedFileError(const FileError &error);
