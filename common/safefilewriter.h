// SPDX-License-Identifier: MIT
#pragma once

#include "fileerror.h"
#include "filemetadata.h"
#include "openedfile.h"
#include "siblingfiles.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <sys/stat.h>

// Replaces a file's contents so that a failure at any point leaves the old contents in place,
// and the file keeps everything else it had: owner, group, permission bits, access control list
// and extended attributes, its inode where other names or owners depend on it.
//
// It works only through the file as it was opened (OpenedFile): the old bytes come from that
// descriptor, an in-place write goes to it, and the replacement is created and renamed in the
// folder that the name was found in, so the name is never resolved again. It takes the file's
// exclusive lock and keeps it, with the descriptor, until the new contents are published or
// given up.
//
// The usual way is a temporary file `.NAME.new-XXXXXX` beside the target that is given the
// target's metadata, filled, synced and renamed over it; the folder is synced after the rename.
// Where the temporary file cannot carry the metadata (an ordinary user cannot give a file to
// root) or the target has several hard links, the target is written in place instead: it is
// marked with an extended attribute naming `.NAME.copy-XXXXXX`, its old bytes are copied there,
// synced and renamed `.NAME.old-XXXXXX`, and the mark then names that; the copy is removed, and
// then the mark, only once the new bytes are synced, and puts the old bytes back should the write
// fail. After a crash, a `.NAME.old-` file holds the whole old contents and the mark tells any
// name of the file about it; a `.NAME.copy-` or `.NAME.new-` file is what a killed run left
// while the target was still untouched, and the next writer that holds the lock removes it (a
// `.copy-` by any name of the file, since the mark names it: removeUnfinishedCopies()).
// Where neither way can be taken, nothing is written: that includes a file whose set-user-ID or
// set-group-ID bit or capabilities writing would take away for good.
//
// Opening a writer makes the process ignore SIGXFSZ, so that a file-size limit fails the write
// with its reason instead of killing the process with the user's text.
class SafeFileWriter
{
public:
    // `file` opened ReadWrite, and MayBeMissing where a new file may be made.
    explicit SafeFileWriter(std::shared_ptr<OpenedFile> opened);
    // Opens the file at `path` itself.
    explicit SafeFileWriter(const QString &path);
    ~SafeFileWriter();

    SafeFileWriter(const SafeFileWriter &) = delete;
    SafeFileWriter &operator=(const SafeFileWriter &) = delete;

    bool open();
    // Errors are remembered and reported by commit().
    void write(const char *data, qint64 size);
    void write(const QByteArray &data) { write(data.constData(), data.size()); }
    // The new contents begin with the first `size` bytes of the old ones, which the opened file
    // holds. Called first, before any write. Written in place, they are there already.
    void keepOldBytes(qint64 size);
    // Where the old bytes can be read while the new ones are written: the copy of the target
    // while writing in place, or -1 while the target itself keeps them until the rename.
    int oldBytesDescriptor() const { return inPlace ? copyFd : -1; }
    // True when the new contents are in place; otherwise the target is as it was. A failed sync
    // of the folder after the rename is not undone, since the file is replaced: commit() is then
    // true and folderSyncError() gives the reason.
    bool commit();
    // Writes the new bytes out and waits for them, without flushing the device's cache, so that
    // a later sync of their file system or of the file has little left to do: a worker does
    // that while others are committed. False, with the reason kept, when writing them failed.
    bool writeBack();
    // Gives up on the new contents, as destroying the writer does; should the old ones not come
    // back, the error then tells where they are kept.
    void abandon() { discard(); }

    const struct stat &originalStatus() const { return original; }
    qint64 bytesWritten() const { return written; }
    // Why the write failed, or was refused; empty while nothing did.
    const FileError &error() const { return failure; }
    const FileError &folderSyncError() const { return folderFailure; }
    bool writesInPlace() const { return inPlace; }
    // Leftovers of interrupted runs beside the target that open() removed, as paths.
    QList<QByteArray> removedLeftovers() const { return removed; }
    // True when the file system gave no lock, and the file is written without one.
    bool writtenWithoutLock() const { return lockUnsupported; }

    // Makes a rename or a new name in `folder` durable. False, with the reason, where the sync
    // fails; a file system that cannot sync a folder (EINVAL) is no failure.
    static bool syncFolder(int folder, FileError *why);

private:
    // commit() in its stages, for a batch that commits many files at once: finish() each, make
    // their bytes durable (together, then each by sync()), then publish() each and sync their
    // folders. Only in that order: a stage called before the one it needs fails. A writer that
    // fails a stage, or is destroyed before publish(), leaves its target as it was.
    friend class WriteBatch;
    bool finish(); // the new bytes written out, and what writing took away given back
    bool sync();   // the new bytes durable, on their own
    // After a sync of the whole file system that succeeded: the new bytes are durable unless
    // writing them back failed, which this asks the file alone, without another flush.
    bool confirmSynced();
    bool publish(); // the new contents in place of the old; their folder is still to be synced
    int outputDescriptor() const { return outputFd; }
    const OpenedFile &openedFile() const { return *file; }

    bool fail(const FileError &why);
    bool failWithSystemError(FileError::Kind kind, int errorNumber);
    bool openReplacement();
    bool openInPlace();
    bool mark(const QByteArray &leaf, bool durably);
    void unmark();
    bool writePending();
    bool writeOut(const char *data, qint64 size);
    bool restoreInPlace();
    void removeLeftovers();
    void discard();
    FileError cannotCreate(int errorNumber) const;

    static constexpr int pendingLimit = 1 << 20;

    std::shared_ptr<OpenedFile> file;
    FileError failure;
    FileError folderFailure;
    struct stat original
    {
    };
    WriteKilledPrivileges privileges; // of the original, for after writing
    bool exists = false;
    bool inPlace = false;
    bool targetTouched = false; // a write went to the target in place, if only in part
    bool marked = false;        // the target names its copy in an extended attribute
    bool lockUnsupported = false;
    int outputFd = -1;        // where the new bytes go: the temporary file, or the target
    int copyFd = -1;          // the old bytes, while writing in place
    QByteArray temporaryLeaf; // in the target's folder
    QByteArray copyLeaf;      // the old bytes, while writing in place
    QList<QByteArray> removed;
    QByteArray pending; // written out in large pieces
    qint64 written = 0;
    bool failed = false;
    bool finished = false;
    bool synced = false;
};
