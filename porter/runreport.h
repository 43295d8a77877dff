// SPDX-License-Identifier: MIT
#pragma once

#include "fileerror.h"
#include "filework.h"
#include "runfailure.h"
#include "sarif.h"

#include <QByteArray>
#include <QString>

// What korvalt tells: the texts that are all a process does (--help, --version, --list-rules),
// each file's output in the order of the names, -check's findings and SARIF report, write
// mode's summaries, and what ended a run early.

// On standard output; the status, which is Trouble where standard output failed.
ExitStatus tellHelp(const QByteArray &program);
ExitStatus tellVersion();
ExitStatus tellRules();
// What ended the run, told as the last thing the process does; returns its status.
ExitStatus tellFailure(const RunFailure &failure, const QByteArray &program);

// Write mode's summary of a file, once its new contents are on disk, and the word that its
// folder could not be synced, so that the rename may not last (WriteBatch's reports).
void tellChanges(const QByteArray &name, int changeCount);
void tellFolderUnsynced(const QList<QByteArray> &names, const FileError &why);

// What is told in place of a name's work: one of korvalt's own files beside another, and a
// file that -patch cannot name.
QByteArray keptBesideNote(const QByteArray &name);
// A leftover of an interrupted run that was removed from beside `name`, named (--verbose), and
// the one line that counts them at the end of a run.
QByteArray removedLeftoverNote(const QByteArray &name, const QByteArray &leftover);
void tellLeftoversRemoved(int count, bool named);
QByteArray outsideFolderNote(const QByteArray &name);

// A run's output besides the messages: each file's, in its turn, and -check's findings, as text
// or as a SARIF report; from them, the status of a run that goes to its end.
class RunReport
{
public:
    RunReport(RunMode mode, bool sarifFormat);

    bool sarif() const { return sarifReport; }
    // Before the first file.
    RunStop begin();
    // What the file's work wrote or held for standard output and standard error, out.
    RunStop fileOutput(FileWork &done);
    // Its findings, after its output: found, left out of a patch, SARIF results.
    RunStop fileFindings(const FileWork &done);
    // After the last file.
    RunStop end();
    // Standard output flushed, and the status of a run that went to its end without writing.
    RunOutcome finish();

private:
    SarifReport sarifResults;
    bool sarifReport;
    bool found = false;
    bool leftOut = false;
};
