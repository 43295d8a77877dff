// SPDX-License-Identifier: MIT
#include "lockedopen.h"

#include "messages.h"
#include "runreport.h"
#include "safefilewriter.h"
#include "shownnames.h"

#include <atomic>

namespace {

// The files before this one are committed first: they keep what was written to them. Where
// that fails, that is told, and the run still ends with this file, which is the one it could
// not open.
RunStop releasingLocks(const LockedOpenRules &rules, RunFailure failure)
{
    if (rules.releaseLocks) {
        if (RunStop failed = rules.releaseLocks())
            tellFailure(*failed, QByteArray());
    }
    return failure;
}

RunStop failOpening(const char *name, bool writing, const QString &why,
                    const LockedOpenRules &rules)
{
    return releasingLocks(rules, writing ? RunFailure::openingToWrite(name, why.toLocal8Bit())
                                         : RunFailure::openingToRead(name, why.toLocal8Bit()));
}

// Said once in a run: a file system without locks is usually the same for every file.
void tellNoLocks(const char *name, const LockedOpenRules &rules)
{
    static std::atomic<bool> told{false};
    if (told.exchange(true))
        return;
    const QByteArray note = shownName(name) + ": not locked, since its file system gives no locks";
    if (rules.note)
        rules.note(note);
    else
        tellUser("%s", note.constData());
}

// A writer that holds the file's lock knows that no writer of these programs is at work on it:
// the copies that killed ones left of it go, whether or not this run changes it.
void removeUnfinished(const OpenedFile &file, const char *name, const LockedOpenRules &rules)
{
    const QList<QByteArray> copies = removeUnfinishedCopies(file);
    if (rules.removed) {
        *rules.removed += copies;
        return;
    }
    for (const QByteArray &copy : copies) {
        const QByteArray note =
            shownName(name) + ": removed " + quotedShownName(copy) + " left by an interrupted run";
        if (rules.note)
            rules.note(note);
        else
            tellUser("%s", note.constData());
    }
}

} // namespace

RunStop openLocked(PieceReader &source, const char *name, const LockedOpenRules &rules)
{
    const OpenedFile::Access access = rules.writing ? OpenedFile::ReadWrite : OpenedFile::ReadOnly;
    bool toldWaiting = false;
    bool lockedForWriting = false;
    for (;;) {
        if (!source.open(QByteArray(name), access))
            return failOpening(name, false, source.errorString(), rules);
        if (rules.heldByRun && rules.heldByRun(source.status())) {
            source.close();
            if (RunStop failed = rules.releaseLocks())
                return failed;
            continue;
        }
        OpenedFile &file = *source.file();
        OpenedFile::LockResult locked = file.tryLock(rules.writing);
        if (locked == OpenedFile::Busy) {
            if (rules.noWait)
                return failOpening(name, rules.writing,
                                   QStringLiteral("another process is writing it"), rules);
            if (rules.releaseLocks) {
                if (RunStop failed = rules.releaseLocks())
                    return failed;
            }
            if (!toldWaiting)
                tellUser("%s: waiting for another process that is writing it",
                         shownName(name).constData());
            toldWaiting = true;
            locked = file.lock(rules.writing);
        }
        if (locked == OpenedFile::Unsupported)
            tellNoLocks(name, rules);
        else if (locked == OpenedFile::LockFailed)
            return failOpening(name, false, systemError(errno), rules);
        // A writer that renamed a new file over the name while this one waited has left it
        // leading elsewhere: that file is the one to read.
        if (!file.nameStillLeadsHere()) {
            source.close();
            continue;
        }
        lockedForWriting = rules.writing && locked == OpenedFile::Locked;
        break;
    }
    const OpenedFile &file = *source.file();
    const QByteArray kept = keptOldContents(file);
    if (!kept.isEmpty()) {
        source.close();
        const QByteArray fix =
            "cat " + shellWord(kept) + " > " + shellWord(name) + " && rm " + shellWord(kept);
        return releasingLocks(rules, RunFailure::openingToRead(
                                         name, "an interrupted write left its old contents in " +
                                                   quotedShownName(kept) +
                                                   "; put them back with: " + fix));
    }
    if (lockedForWriting)
        removeUnfinished(file, name, rules);
    passFileSeam("opened", file.givenName());
    return std::nullopt;
}

bool tryOpenLocked(PieceReader &source, const char *name, const LockedOpenRules &rules)
{
    const OpenedFile::Access access = rules.writing ? OpenedFile::ReadWrite : OpenedFile::ReadOnly;
    if (!source.open(QByteArray(name), access))
        return false;
    const auto leftForItsTurn = [&source] {
        source.close();
        return false;
    };
    if (rules.heldByRun && rules.heldByRun(source.status()))
        return leftForItsTurn();
    OpenedFile &file = *source.file();
    if (file.tryLock(rules.writing) != OpenedFile::Locked || !file.nameStillLeadsHere() ||
        !keptOldContents(file).isEmpty())
        return leftForItsTurn();
    if (rules.writing)
        removeUnfinished(file, name, rules);
    passFileSeam("opened", file.givenName());
    return true;
}
