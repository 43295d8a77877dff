// SPDX-License-Identifier: MIT
#pragma once

// korvalt's whole run: the command line, then each named file in turn. Returns the exit status;
// the usage text and a file that cannot be opened end the process themselves.
int runKorvalt(int argc, char **argv);

[[noreturn]] void printUsage(char **argv);
