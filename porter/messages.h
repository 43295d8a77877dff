// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>

// korvalt's exit statuses, one table for every mode, as diff and grep have them.
enum ExitStatus : int {
    RunComplete = 0,    // every file handled; with -check, nothing found
    FoundSomething = 1, // -check found what the port left of the old API
    Trouble = 2,        // the usage text, or a file that could not be read or written
};

// Messages go to standard error as they are. Qt's message output would let QT_LOGGING_RULES
// drop them and QT_MESSAGE_PATTERN rewrite them, and its fatal message aborts.
void tellUser(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Standard output, where every write is checked: a report that did not reach its reader is
// not a complete run. The first failure is kept, and what would be written after it is dropped,
// so that the reader gets the same bytes as if the run had ended at once; the run asks for it
// (outputError) before it goes on to the next file.
void writeOutput(const char *data, std::size_t size);
void printOutput(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The errno of the first write to standard output that failed, if one did.
std::optional<int> outputError();
// Flushes standard output, with the same check: the error kept, if any.
std::optional<int> finishOutput();
