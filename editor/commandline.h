// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class QCoreApplication;

// Folivant's command line: `Folivant [FILE]`, with --help and --version. Returns the file to open,
// or an empty string; ends the process after --help or --version, and with a usage message on
// standard error and status 1 for an unknown option or more than one file.
QString fileFromCommandLine(const QCoreApplication &application);
