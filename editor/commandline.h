// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class QCoreApplication;

// Folivant's command line: `Folivant [FILE]`, with --help and --version.

// Answers --help and --version, and ends the process, before the toolkit looks for a display,
// so that both work in a terminal without one (over ssh, or for help2man). Returns otherwise.
void answerHelpAndVersion(int &argc, char **argv);

// The file to open, or an empty string, from the command line that the application object left
// after taking its own options; ends the process with a usage message on standard error and
// status 1 for an unknown option or more than one file.
QString fileFromCommandLine(const QCoreApplication &application);

// The first argument left by the application object whose bytes do not survive decoding (see
// filenames.h), as text to show, or an empty string.
QString undecodableArgument(int argc, char **argv);
