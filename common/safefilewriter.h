// SPDX-License-Identifier: MIT
#pragma once

#include "filemetadata.h"

#include <QByteArray>
#include <QString>
#include <sys/stat.h>

// Replaces a file's contents so that a failure at any point leaves the old contents in place,
// and the file keeps everything else it had: owner, group, permission bits, access control list
// and extended attributes, its inode where other names or owners depend on it.
//
// The usual way is a temporary file `.NAME.new-XXXXXX` beside the target that is given the
// target's metadata, filled, synced and renamed over it; the folder is synced after the rename.
// Where the temporary file cannot carry the metadata (an ordinary user cannot give a file to
// root) or the target has several hard links, the target is written in place instead: first its
// old bytes are copied to `.NAME.copy-XXXXXX`, synced and renamed `.NAME.old-XXXXXX`; that copy
// is removed only once the new bytes are synced, and puts the old bytes back should the write
// fail. After a crash, a `.NAME.old-` file holds the whole old contents, a `.NAME.copy-` file is a
// copy cut short while the target was still untouched. Where neither way can be taken, nothing is
// written. A symbolic link stays a link and its target gets the new bytes; a target that is not a
// regular file, or that the process may not write, is refused.
//
// Opening a writer makes the process ignore SIGXFSZ, so that a file-size limit fails the write
// with its reason instead of killing the process with the user's text.
class SafeFileWriter
{
public:
    explicit SafeFileWriter(const QString &path);
    ~SafeFileWriter();

    SafeFileWriter(const SafeFileWriter &) = delete;
    SafeFileWriter &operator=(const SafeFileWriter &) = delete;

    bool open();
    // Errors are remembered and reported by commit().
    void write(const char *data, qint64 size);
    void write(const QByteArray &data) { write(data.constData(), data.size()); }
    // The new contents begin with the first `size` bytes of the old ones, which `source`, open
    // on the target, reads. Called first, before any write. Written in place, they are there.
    void keepOldBytes(int source, qint64 size);
    // Where the old bytes can be read while the new ones are written: the copy of the target
    // while writing in place, or -1 while the target itself keeps them until the rename.
    int oldBytesDescriptor() const { return inPlace ? copyFd : -1; }
    // True when the new contents are in place; otherwise the target is as it was.
    bool commit();

    // commit() in its stages, for committing many files at once: finish() each, make their bytes
    // durable, all together or each by sync(), then publish() each and sync their folders. A
    // writer that fails a stage, or is destroyed before publish(), leaves its target as it was.
    bool finish();  // the new bytes written out, and what writing took away given back
    bool sync();    // the new bytes durable, on their own
    bool publish(); // the new contents in place of the old; their folder is still to be synced
    // Gives up on the new contents, as destroying the writer does; should the old ones not come
    // back, the error then tells where they are kept.
    void abandon() { discard(); }
    // Where the new bytes go, once finished: to make them durable with the file system's.
    int outputDescriptor() const { return outputFd; }
    QString folderPath() const;
    // So that a crash cannot bring back a name that was renamed or take away one that was made.
    static void syncFolder(const QString &folder);
    const struct stat &originalStatus() const { return original; }

    QString errorString() const { return error; }
    bool writesInPlace() const { return inPlace; }

private:
    bool fail(const QString &why);
    bool failWithSystemError(int errorNumber);
    bool openReplacement();
    bool openInPlace();
    bool writePending();
    bool writeOut(const char *data, qint64 size);
    bool restoreInPlace();
    void discard();

    static constexpr int pendingLimit = 1 << 20;

    QString targetPath;
    QString error;
    struct stat original
    {
    };
    WriteKilledPrivileges privileges; // of the original, for after writing
    bool exists = false;
    bool inPlace = false;
    bool targetTouched = false; // a write went to the target in place, if only in part
    int targetFd = -1;          // the target itself, open for writing
    int outputFd = -1;          // where the new bytes go: the temporary file, or the target
    int copyFd = -1;            // the old bytes, while writing in place
    QString temporaryPath;
    QString copyPath;   // the old bytes, while writing in place
    QByteArray pending; // written out in large pieces
    qint64 written = 0;
    bool failed = false;
    bool finished = false;
};
