// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

// korvalt's exit statuses, one table for every mode, as diff and grep have them.
enum ExitStatus : int {
    RunComplete = 0,    // every file handled; with -check, nothing found
    FoundSomething = 1, // -check found what the port left of the old API
    Trouble = 2,        // the usage text, or a file that could not be read or written
};

// Messages go to standard error as they are. Qt's message output would let QT_LOGGING_RULES
// drop them and QT_MESSAGE_PATTERN rewrite them, and its fatal message aborts.
void tellUser(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Called by failRun before the process ends: what the run must give up first.
void setBeforeFailing(void (*beforeFailing)(void *context), void *context);
// The message, then the end of the run with status 2. Standard output is flushed first, so
// that the report so far comes out whole.
[[noreturn]] void failRun(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Standard output, where every write is checked: a report that did not reach its reader is
// not a complete run. A failure ends the run with status 2.
void writeOutput(const char *data, std::size_t size);
void printOutput(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Flushes standard output, with the same check; called before the run ends.
void finishOutput();
