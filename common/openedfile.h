// SPDX-License-Identifier: MIT
#pragma once

#include "fileerror.h"

#include <QByteArray>
#include <memory>
#include <sys/stat.h>

// A file opened once by its name, and the folder it was found in: everything that reads it,
// locks it, copies it, writes it in place or renames a replacement over it works through these
// two descriptors, so that a name swapped by another process between a read and a write cannot
// send the write anywhere else.
//
// The name is resolved one component at a time. A symbolic link on the way is followed only when
// it belongs to the process's user or to root, as the kernel's protected-symlinks rule has it for
// sticky folders: a link of another user's could lead a privileged run into a file its owner may
// not touch.
// A folder's descriptor, shared by the files opened in it.
struct FolderHandle
{
    explicit FolderHandle(int descriptor) : fd(descriptor) {}
    ~FolderHandle();
    FolderHandle(const FolderHandle &) = delete;
    FolderHandle &operator=(const FolderHandle &) = delete;
    int fd;
};

class OpenedFile
{
public:
    enum Access {
        ReadOnly,
        ReadWrite, // read-write where the process may write it, otherwise read-only
    };
    enum Missing {
        MustExist,
        MayBeMissing, // a missing file is not an error: its folder is opened, to create it in
    };

    // `name` is the path's bytes as given (relative to the working folder, or absolute).
    OpenedFile(const QByteArray &name, Access access, Missing missing = MustExist);
    ~OpenedFile();
    OpenedFile(const OpenedFile &) = delete;
    OpenedFile &operator=(const OpenedFile &) = delete;

    bool isOpen() const { return failure.isEmpty(); }
    // Why it could not be opened: Opening with the system's error, NotRegularFile, LinkRefused.
    const FileError &error() const { return failure; }
    // The system's error number for a failure, or 0 where the refusal is this class's own.
    int errorNumber() const { return failure.errorNumber; }
    bool exists() const { return fd >= 0; }

    int descriptor() const { return fd; }
    int folderDescriptor() const
    {
        return folderDescriptorHandle ? folderDescriptorHandle->fd : -1;
    }
    const struct stat &status() const { return fileStatus; }
    // Whether the descriptor may be written; otherwise why not.
    bool writable() const { return writeError == 0; }
    int whyNotWritable() const { return writeError; }

    // The name as given, and the file's own name within its folder once links are followed.
    QByteArray givenName() const { return name; }
    QByteArray leafName() const { return leaf; }
    // The folder as a path, for messages and for names beside the file: relative where the name
    // was.
    QByteArray folderPath() const { return folder; }
    // A name beside the file, as a path.
    QByteArray pathBeside(const QByteArray &siblingLeaf) const;

    // Whether the file's name in its folder still leads to this file: a rename may have put
    // another in its place since it was opened.
    bool nameStillLeadsHere() const;

    // Takes the lock on the descriptor without waiting: an exclusive one for a writer, a shared
    // one for a reader that must not see a half-written file. Busy when another open file holds
    // a conflicting one; Unsupported where the file system gives no locks.
    enum LockResult { Locked, Busy, Unsupported, LockFailed };
    LockResult tryLock(bool exclusive);
    // The same, waiting for the lock.
    LockResult lock(bool exclusive);

private:
    enum WalkResult { WalkDone, WalkFailed, WalkAgain };
    bool fail(const FileError &why);
    bool failWithSystemError(int errorNumber);
    bool resolve(Access access, Missing missing);
    WalkResult walk(Access access, Missing missing);
    WalkResult openLast(int inFolder, const QByteArray &component, Access access);
    WalkResult failWalk(int errorNumber);
    void settle(std::shared_ptr<FolderHandle> folderHandle, const QByteArray &folderName,
                const QByteArray &leafInFolder);

    QByteArray name;
    QByteArray leaf;
    QByteArray folder;
    int fd = -1;
    bool heldExclusively = false; // the descriptor holds the file's exclusive lock
    std::shared_ptr<FolderHandle> folderDescriptorHandle;
    int writeError = EBADF;
    struct stat fileStatus
    {
    };
    FileError failure;
};

// A run over many names keeps the folders it walked, by the folder part of each name, so that
// the files of one folder do not walk its path again. Only folders reached without a link are
// kept; an editor, whose files are minutes apart, keeps none.
void keepOpenedFolders(bool keep);

// A name quoted for a POSIX shell: in single quotes, each single quote spelt '\''.
QByteArray shellQuoted(const QByteArray &name);

// A place between opening a file and writing it where a test can act as another process would:
// swap a link, rename a file, take its lock. The programs set none.
using FileSeam = void (*)(const char *moment, const QByteArray &name);
void setFileSeam(FileSeam seam);
void passFileSeam(const char *moment, const QByteArray &name);
