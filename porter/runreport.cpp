// SPDX-License-Identifier: MIT
#include "runreport.h"

#include "fileerrortext.h"
#include "leftovers.h"
#include "rewritechain.h"
#include "shownnames.h"

#include <cstring>

namespace {

// Flushes standard output and lets a write failure override `status`: the failure is told and
// Trouble comes back. The program's name may be empty, since tellFailure uses it for the usage
// text only.
ExitStatus finished(ExitStatus status)
{
    if (const std::optional<int> error = finishOutput())
        return tellFailure(RunFailure::outputLost(*error), QByteArray());
    return status;
}

void tellOutputFailed(int error)
{
    tellUser("Unable to write to standard output: %s", std::strerror(error));
}

void tellUsage(const QByteArray &program)
{
    tellUser("Usage: %s [-diff] FILES", program.constData());
    tellUser("updates files from QtTestLib 2.x to QTestLib 4.1");
    tellUser("\noptions:\n    -diff   Don't write any changes, output differences instead.");
    // The text above names one mode only; where the rest is, as GNU tools end such a message.
    tellUser("Try '%s --help' for more information.", program.constData());
}

} // namespace

// The usage text with a line on each option and the statuses.
ExitStatus tellHelp(const QByteArray &program)
{
    // The whole text is one printf-style format with the program's name as its one argument, so a
    // percent sign added to it must be doubled.
    printOutput(
        "Usage: %s [-diff] FILES\n"
        "updates files from QtTestLib 2.x to QTestLib 4.1\n"
        "\n"
        "options:\n"
        "    -diff      Don't write any changes, output differences instead.\n"
        "    -check     Don't write any changes, report what still uses the old API.\n"
        "    -patch     Don't write any changes, output them as a unified diff.\n"
        "    --include=GLOB     Port the files below a folder that match GLOB, not\n"
        "                       the C and C++ sources.\n"
        "    --exclude=GLOB     Leave out the files and folders that match GLOB.\n"
        "    --files-from=FILE  Take names from FILE (- for standard input), one a line.\n"
        "    --null, -0         Names in FILE are separated by NUL bytes.\n"
        "    --format=sarif     Report -check's findings as SARIF 2.1.0 (default: text,\n"
        "                       FILE:LINE:COLUMN with COLUMN in bytes, as GCC counts).\n"
        "    -j N, --jobs=N     Work on N files at once (default 1); the output is the same.\n"
        "                       -j 0 works on as many as there are processors.\n"
        "    --verbose  Name each leftover of an interrupted run that is removed.\n"
        "    --no-wait  Stop at a file that another process is writing, rather than wait.\n"
        "    --list-rules  Show the rules in their order and the kinds of findings.\n"
        "    --help     Show this text and exit.\n"
        "    --version  Show korvalt's version and exit.\n"
        "\n"
        "exit status:\n"
        "    0  the run is complete (with -check: nothing found)\n"
        "    1  -check found something, or -patch found changes\n"
        "    2  trouble: the usage text, or a file that could not be read or written\n",
        program.constData());
    return finished(RunComplete);
}

ExitStatus tellVersion()
{
    printOutput("korvalt %s\n", KORVALT_VERSION);
    return finished(RunComplete);
}

// The rules in their order, then the kinds of -check findings.
ExitStatus tellRules()
{
    // Incremented before it is printed, so the rules count from 1.
    int number = 0;
    for (const RewriteChain::RuleInfo &rule : RewriteChain::rules())
        printOutput("%d. %s: %s\n", ++number, rule.name, rule.what);
    printOutput("\n-check findings:\n");
    // The kinds go in the same order in which SarifReport::begin lists them, so a kind's place
    // here, counted from 0, is its ruleIndex in a SARIF report.
    for (int kind = 0; kind < LeftoverScan::KindCount; ++kind) {
        const LeftoverScan::KindInfo &info =
            LeftoverScan::kindInfo(static_cast<LeftoverScan::Kind>(kind));
        printOutput("%s: %s\n", info.id, info.description);
    }
    return finished(RunComplete);
}

// The usage text leaves standard output to be flushed as the process ends: a SARIF report begun
// before the run found nothing to check comes out as far as it went.
ExitStatus tellFailure(const RunFailure &failure, const QByteArray &program)
{
    switch (failure.kind) {
    case RunFailure::Usage:
        // The name is empty when there is no argument to blame, as for a call without arguments;
        // the usage text then stands alone.
        if (!failure.name.isEmpty())
            tellUser("Unknown option: %s\n", shownName(failure.name).constData());
        tellUsage(program);
        break;
    case RunFailure::OpeningFile: {
        // The report so far comes out whole before the message.
        const std::optional<int> outputFailed = finishOutput();
        // The file's message comes even when the flush failed; that failure follows as a second
        // message, so neither hides the other.
        tellUser("Unable to open file %s for %s: %s", quotedShownName(failure.name).constData(),
                 failure.forWriting ? "writing" : "reading", failure.why.constData());
        if (outputFailed)
            tellOutputFailed(*outputFailed);
        break;
    }
    case RunFailure::StandardOutput:
        tellOutputFailed(failure.error);
        break;
    }
    return Trouble;
}

void tellChanges(const QByteArray &name, int changeCount)
{
    tellUser("%s: %d change%s made.", shownName(name).constData(), changeCount,
             changeCount == 1 ? "" : "s");
}

void tellFolderUnsynced(const QList<QByteArray> &names, const FileError &why)
{
    // Joins the quoted names with one space between them and none before the first, so that they
    // can end the message, after the reason.
    QByteArray shown;
    for (const QByteArray &name : names)
        shown += (shown.isEmpty() ? "" : " ") + quotedShownName(name);
    // The integer type of size() differs between Qt versions, so the cast makes it fit %lld. The
    // temporaries behind the constData() calls live until the call returns.
    tellUser("Unable to sync the folders of %lld file%s after renaming them, so their new "
             "contents may not be on disk: %s: %s",
             static_cast<long long>(names.size()), names.size() == 1 ? "" : "s",
             fileErrorText(why).toLocal8Bit().constData(), shown.constData());
}

QByteArray removedLeftoverNote(const QByteArray &name, const QByteArray &leftover)
{
    // Returns the text rather than telling it, so the caller decides where and when it comes out.
    return shownName(name) + ": removed " + quotedShownName(leftover) +
           " left by an interrupted run";
}

void tellLeftoversRemoved(int count, bool named)
{
    // A count of 0 is not held back here: it would be told as `removed 0 files`.
    tellUser("korvalt: removed %d file%s that interrupted runs had left beside the files they "
             "were writing%s",
             count, count == 1 ? "" : "s", named ? "" : " (--verbose names them)");
}

QByteArray keptBesideNote(const QByteArray &name)
{
    return shownName(name) +
           ": not ported: it is a file that korvalt keeps beside another while writing it";
}

QByteArray outsideFolderNote(const QByteArray &name)
{
    return shownName(name) +
           ": left out of the patch: a patch names files below the current folder";
}

// The SARIF format counts for -check alone; with another mode it is ignored, and begin() and end()
// then write nothing.
RunReport::RunReport(RunMode mode, bool sarifFormat)
    : sarifResults(KORVALT_VERSION), sarifReport(mode == RunMode::Check && sarifFormat)
{
}

RunStop RunReport::begin()
{
    if (sarifReport)
        sarifResults.begin();
    return outputStop();
}

RunStop RunReport::fileOutput(FileWork &done)
{
    // Flushed before the check, so that a failure to write this file's output can end the run
    // here.
    done.output.flush();
    return outputStop();
}

RunStop RunReport::fileFindings(const FileWork &done)
{
    // Results are written as they come, with addResult putting the commas between them, so files
    // must be given in their order, between begin() and end().
    for (const QByteArray &result : done.sarifResults)
        sarifResults.addResult(result);
    // Once true, both flags stay true: a later file with nothing found does not clear them.
    found = found || done.found;
    leftOut = leftOut || done.leftOut;
    return outputStop();
}

RunStop RunReport::end()
{
    // Closes the JSON that begin() opened, so it must come before finish() flushes the output.
    if (sarifReport)
        sarifResults.end();
    return outputStop();
}

RunOutcome RunReport::finish()
{
    // The order of the tests sets what wins: lost output, then a file left out, then findings. A
    // run with both a finding and a left-out file gives Trouble, status 2, not 1. That Trouble is
    // a plain status, so the outcome's failed() stays false, unlike for lost output.
    if (const std::optional<int> error = finishOutput())
        return RunFailure::outputLost(*error);
    if (leftOut)
        return Trouble;
    return found ? FoundSomething : RunComplete;
}
