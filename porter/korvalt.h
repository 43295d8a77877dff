// SPDX-License-Identifier: MIT
#pragma once

// korvalt's process, all but its end: the command line read, then the text it asks for, or the
// run, and what ended the run early told. Returns the exit status (messages.h) for main to end
// the process with; nothing below it ends the process.
int runKorvalt(int argc, char **argv);
