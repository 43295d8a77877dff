// SPDX-License-Identifier: MIT
#include "korvalt.h"

#include "portingrun.h"
#include "runoptions.h"
#include "runreport.h"

#include <cstdio>
#include <unistd.h>

// Sets how stdout is buffered before anything is written to it, as setvbuf needs. Each request
// other than a run is answered inside the switch, where the telling function's result becomes the
// exit status; only a run goes on to portFiles. A failed run takes its status from tellFailure,
// any other from its outcome.
int runKorvalt(int argc, char **argv)
{
    // Reports can run to many megabytes; a terminal keeps its line buffering.
    if (!::isatty(STDOUT_FILENO))
        std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    const CommandLine command = readCommandLine(argc, argv);
    switch (command.request) {
    case CommandLine::Usage:
        return tellFailure(RunFailure::usage(command.unknownOption), command.program);
    case CommandLine::Help:
        return tellHelp(command.program);
    case CommandLine::Version:
        return tellVersion();
    case CommandLine::ListRules:
        return tellRules();
    case CommandLine::Run:
        break;
    }
    const RunOutcome outcome = portFiles(command.options);
    if (outcome.failed())
        return tellFailure(outcome.failure(), command.program);
    return outcome.status();
}
