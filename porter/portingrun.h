// SPDX-License-Identifier: MIT
#pragma once

// korvalt's whole run: the command line, then each named file in turn. Returns the exit status
// (messages.h); the usage text and a file that cannot be read or written end the process
// themselves, with status 2.
int runKorvalt(int argc, char **argv);

[[noreturn]] void printUsage(char **argv);
