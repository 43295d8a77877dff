// SPDX-License-Identifier: MIT
#pragma once

#include "piecereader.h"
#include "safefilewriter.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <utility>

class RewriteChain;

enum class RunMode { Write, Diff, Check, Patch };

// What the work on a file tells: written at once where the files are worked on one at a time,
// otherwise held until the file's turn comes, so that every output is in the order of the names.
class FileOutput
{
public:
    explicit FileOutput(bool writeAtOnce) : direct(writeAtOnce) {}
    void out(const QByteArray &bytes);
    // A message for standard error, without its line end.
    void message(const QByteArray &line);
    // What is held, out to standard output and standard error.
    void flush();
    // The messages held, each line with its line end, which the caller then tells.
    QByteArray takeMessages() { return std::exchange(heldErr, QByteArray()); }

private:
    bool direct;
    QByteArray heldOut;
    QByteArray heldErr;
};

// One file of a run: opened and locked (by the run, in the order of the names), then read,
// ported and, in write mode, written to its replacement by doFileWork, on whichever thread; its
// results are committed by the run, in order.
struct FileWork
{
    FileWork(const QByteArray &fileName, RunMode runMode, bool direct)
        : name(fileName), mode(runMode), output(direct)
    {
    }

    QByteArray name;
    RunMode mode;
    std::unique_ptr<PieceReader> source; // none for a name that is only told about
    bool opened = false;                 // it was opened, to be worked on
    bool sarif = false;                  // -check's findings as SARIF results
    bool writeBack = false; // a worker writes the new bytes out, so the batch's sync waits less

    FileOutput output;
    int changeCount = 0;
    std::unique_ptr<SafeFileWriter> writer; // write mode, when something changed
    QString readFailure;                    // why reading failed; the run ends at this file
    bool found = false;                     // -check found something, -patch a change
    bool leftOut = false;                   // -patch could not hold the file
    QList<QByteArray> sarifResults;
    // What opening or writing it removed that interrupted runs had left beside it, as paths.
    QList<QByteArray> removedLeftovers;
};

// Reads, ports and reports one opened file as its mode asks. Touches nothing shared: safe on any
// thread, one file each.
void doFileWork(const RewriteChain &chain, FileWork &work);
