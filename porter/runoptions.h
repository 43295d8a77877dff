// SPDX-License-Identifier: MIT
#pragma once

#include "filework.h"
#include "sourcetree.h"

#include <QByteArray>
#include <QList>

// How a run is to go, as the command line gives it.
struct RunOptions
{
    RunMode mode = RunMode::Write;
    bool noWait = false; // --no-wait: a file that another process writes ends the run
    SourceTree::Rules treeRules;
    QList<QByteArray> names;     // as given, in order
    QList<QByteArray> listFiles; // --files-from: their names come after those given
    bool nulSeparated = false;   // --null: the lists' names end at NUL bytes
    bool sarifFormat = false;    // --format=sarif, for -check
    int jobCount = 1;            // -j 0 asks for one worker per processor
    bool verbose = false;        // --verbose: names the leftovers removed, not only their count
};

// What the command line asks for: a run, or a text that is all the process does.
struct CommandLine
{
    enum Request { Run, Usage, Help, Version, ListRules };

    Request request = Run;
    RunOptions options;       // for Run
    QByteArray unknownOption; // for Usage: the argument that was not understood, if one was
    QByteArray program;       // as it was called, for the usage text and --help
};

// Options, and one mode, in any order before the first name; "--" ends them. The first of
// --help, --version and --list-rules, or the first argument not understood, settles the request;
// what comes after it is not read.
CommandLine readCommandLine(int argc, const char *const *argv);
