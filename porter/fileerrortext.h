// SPDX-License-Identifier: MIT
#pragma once

#include "fileerror.h"

#include <QString>

// What went wrong with a file (common/fileerror.h), in korvalt's words: English, as scripts
// read them, and as they have always been. Empty for an empty error.
QString fileErrorText(const FileError &error);
