// SPDX-License-Identifier: MIT
#pragma once

#include "piecereader.h"
#include "runfailure.h"

#include <QByteArray>
#include <functional>
#include <sys/stat.h>

// Opening a file for korvalt: once, by its name's bytes, and locked against other writers. A
// writer takes an exclusive lock, -diff and -check a shared one, so that none of them sees a file
// half written in place. A lock is never waited for while others are held: `releaseLocks`
// commits what the run holds first.
struct LockedOpenRules
{
    bool writing = false; // write mode: read-write and an exclusive lock
    bool noWait = false;  // a busy file ends the run instead of being waited for
    // True when the run holds the file with `status` already (named twice, or reached again
    // through a hard link): it is committed, with every lock, before the file is opened again.
    std::function<bool(const struct stat &status)> heldByRun;
    // What ends the run where committing fails.
    std::function<RunStop()> releaseLocks;
    // Where a note about the file goes (that its file system gives no locks); by default, at
    // once to standard error.
    std::function<void(const QByteArray &note)> note;
    // Where the leftovers of interrupted runs that the open removed are kept, as paths, for the
    // run to count; by default each is told at once.
    QList<QByteArray> *removed = nullptr;
};

// Opens `name` into `source`, locked, the name checked to lead to the locked file, and refuses a
// file that an interrupted write left torn. Otherwise returns what ends the run there, once the
// files before it are committed.
RunStop openLocked(PieceReader &source, const char *name, const LockedOpenRules &rules);
// A worker's open, which never waits and ends nothing: true when `name` is opened into `source`
// and locked at once, and nothing about it asks for more. False, with `source` closed, where
// the run holds the file, another process does, its file system gives no locks, the name moved,
// an interrupted write left it torn or it could not be opened: the file is opened again in its
// turn, by openLocked(), which then says and does what that asks.
bool tryOpenLocked(PieceReader &source, const char *name, const LockedOpenRules &rules);
