// SPDX-License-Identifier: MIT
#include "lockedopen.h"

#include "messages.h"
#include "safefilewriter.h"

namespace {

// The files before this one are committed first: they keep what was written to them.
[[noreturn]] void failOpening(const char *name, bool writing, const QString &why,
                              const LockedOpenRules &rules)
{
    if (rules.releaseLocks)
        rules.releaseLocks();
    failRun("Unable to open file '%s' for %s: %s", name, writing ? "writing" : "reading",
            why.toLocal8Bit().constData());
}

// Said once in a run: a file system without locks is usually the same for every file.
void tellNoLocks(const char *name, const LockedOpenRules &rules)
{
    static bool told = false;
    if (told)
        return;
    told = true;
    const QByteArray note = QByteArray(name) + ": not locked, since its file system gives no locks";
    if (rules.note)
        rules.note(note);
    else
        tellUser("%s", note.constData());
}

} // namespace

void openLocked(PieceReader &source, const char *name, const LockedOpenRules &rules)
{
    const OpenedFile::Access access = rules.writing ? OpenedFile::ReadWrite : OpenedFile::ReadOnly;
    bool toldWaiting = false;
    for (;;) {
        if (!source.open(QByteArray(name), access))
            failOpening(name, false, source.errorString(), rules);
        if (rules.heldByRun && rules.heldByRun(source.status())) {
            source.close();
            rules.releaseLocks();
            continue;
        }
        OpenedFile &file = *source.file();
        OpenedFile::LockResult locked = file.tryLock(rules.writing);
        if (locked == OpenedFile::Busy) {
            if (rules.noWait)
                failOpening(name, rules.writing, QStringLiteral("another process is writing it"),
                            rules);
            if (rules.releaseLocks)
                rules.releaseLocks();
            if (!toldWaiting)
                tellUser("%s: waiting for another process that is writing it", name);
            toldWaiting = true;
            locked = file.lock(rules.writing);
        }
        if (locked == OpenedFile::Unsupported)
            tellNoLocks(name, rules);
        else if (locked == OpenedFile::LockFailed)
            failOpening(name, false, systemError(errno), rules);
        // A writer that renamed a new file over the name while this one waited has left it
        // leading elsewhere: that file is the one to read.
        if (!file.nameStillLeadsHere()) {
            source.close();
            continue;
        }
        break;
    }
    const OpenedFile &file = *source.file();
    const QByteArray kept = keptOldContents(file);
    if (!kept.isEmpty()) {
        source.close();
        if (rules.releaseLocks)
            rules.releaseLocks();
        const QByteArray fix =
            "cat " + shellQuoted(kept) + " > " + shellQuoted(name) + " && rm " + shellQuoted(kept);
        failRun("Unable to open file '%s' for reading: an interrupted write left its old contents "
                "in '%s'; put them back with: %s",
                name, kept.constData(), fix.constData());
    }
    passFileSeam("opened", file.givenName());
}
