// SPDX-License-Identifier: MIT
#pragma once

#include "runfailure.h"
#include "runoptions.h"

// The run itself: the names walked in order, each file opened and locked by the run's thread,
// worked on by the workers, and its results committed in the order of the names; in write
// mode, its new contents committed in batches. Returns the status, or what ended the run at the
// first file that could not be read or written, once the files before it are committed and
// those after it given up.
RunOutcome portFiles(const RunOptions &options);
