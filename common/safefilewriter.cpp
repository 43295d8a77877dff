// SPDX-License-Identifier: MIT
#include "safefilewriter.h"

#include "descriptorwrites.h"
#include "filemetadata.h"
#include "siblingfiles.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

// Copies the bytes of `from` from `offset` to `end` (-1: to its end) to `to` at its current
// offset; false with errno. A source that ends before `end` is an error. `afterFirstPiece`, if
// any, is called once the first piece is written.
bool copyBytes(int from, qint64 offset, qint64 end, int to,
               const std::function<void()> &afterFirstPiece = nullptr)
{
    std::vector<char> buffer(1 << 20);
    const qint64 firstOffset = offset;
    while (end < 0 || offset < end) {
        const qint64 wanted =
            end < 0 ? qint64(buffer.size()) : qMin(end - offset, qint64(buffer.size()));
        const ssize_t got = ::pread(from, buffer.data(), static_cast<size_t>(wanted), offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0) {
            if (end < 0)
                return true;
            errno = EIO; // the source is shorter than it was
            return false;
        }
        if (!writeAll(to, buffer.data(), got))
            return false;
        offset += got;
        if (afterFirstPiece && offset == got + firstOffset)
            afterFirstPiece();
    }
    return true;
}

} // namespace

bool SafeFileWriter::syncFolder(int folder, FileError *why)
{
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *why = FileError::failed(FileError::SyncingFolder, errno);
        return false;
    }
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    if (!synced)
        *why = FileError::failed(FileError::SyncingFolder, errno);
    ::close(fd);
    return synced;
}

SafeFileWriter::SafeFileWriter(std::shared_ptr<OpenedFile> opened) : file(std::move(opened)) {}

SafeFileWriter::SafeFileWriter(const QString &path)
    : file(std::make_shared<OpenedFile>(QFile::encodeName(path), OpenedFile::ReadWrite,
                                        OpenedFile::MayBeMissing))
{
}

SafeFileWriter::~SafeFileWriter()
{
    discard();
}

bool SafeFileWriter::fail(const FileError &why)
{
    if (!failed) {
        failed = true;
        failure = why;
    }
    return false;
}

bool SafeFileWriter::failWithSystemError(FileError::Kind kind, int errorNumber)
{
    return fail(FileError::failed(kind, errorNumber));
}

// No replacement nor copy can be made in the file's folder, named absolute where it can be.
FileError SafeFileWriter::cannotCreate(int errorNumber) const
{
    const QByteArray absolute = absolutePathOf(file->folderDescriptor());
    return FileError::naming(FileError::CreatingInFolder,
                             absolute.isEmpty() ? file->folderPath() : absolute, errorNumber);
}

bool SafeFileWriter::open()
{
    std::signal(SIGXFSZ, SIG_IGN);
    if (!file->isOpen()) {
        // A folder on the way that is not there takes no new file.
        if (file->errorNumber() == ENOENT)
            return fail(FileError::naming(
                FileError::CreatingInFolder,
                QFile::encodeName(QFileInfo(QFile::decodeName(file->givenName())).absolutePath()),
                ENOENT));
        return fail(file->error());
    }
    exists = file->exists();
    if (exists) {
        if (!file->writable())
            return failWithSystemError(FileError::Opening, file->whyNotWritable());
        switch (file->tryLock(true)) {
        case OpenedFile::Locked:
            break;
        case OpenedFile::Busy:
            return fail(FileError::failed(FileError::Busy));
        case OpenedFile::Unsupported:
            lockUnsupported = true;
            break;
        case OpenedFile::LockFailed:
            return failWithSystemError(FileError::Locking, errno);
        }
        if (::fstat(file->descriptor(), &original) != 0)
            return failWithSystemError(FileError::Opening, errno);
        const QByteArray kept = keptOldContents(*file);
        if (!kept.isEmpty())
            return fail(FileError::naming(FileError::OldContentsKept, kept));
        privileges = privilegesKilledByWriting(file->descriptor(), original);
    }
    // Only a writer that holds the file's lock knows that no other writer is at work on it.
    if (exists && !lockUnsupported)
        removeLeftovers();
    passFileSeam("writer opened", file->givenName());
    if (exists && original.st_nlink > 1)
        return openInPlace();
    return openReplacement();
}

// Holding the lock, no writer of these programs is at work on the file: what killed ones left of
// it holds nothing that the file lacks.
void SafeFileWriter::removeLeftovers()
{
    removed = removeUnfinishedCopies(*file);
}

bool SafeFileWriter::openReplacement()
{
    QByteArray suffix;
    // A new file gets the permissions that any new file would; a replacement is readable by its
    // owner alone until it has the target's.
    const int fd = createSibling(file->folderDescriptor(), file->leafName(), temporaryTag,
                                 exists ? 0600 : 0666, &temporaryLeaf, &suffix);
    if (fd < 0) {
        const int reason = errno;
        temporaryLeaf.clear();
        return fail(cannotCreate(reason));
    }
    FileError why;
    if (exists && !carryMetadata(file->descriptor(), original, fd, &why)) {
        ::close(fd);
        ::unlinkat(file->folderDescriptor(), temporaryLeaf.constData(), 0);
        temporaryLeaf.clear();
        return openInPlace();
    }
    outputFd = fd;
    return true;
}

bool SafeFileWriter::openInPlace()
{
    inPlace = true;
    // Writing in place takes the set-user-ID and set-group-ID bits and capabilities away; a
    // file that could not get them back is not touched at all.
    const FileError lost = privilegesLostForGood(privileges, original);
    if (!lost.isEmpty())
        return fail(lost);

    const int folder = file->folderDescriptor();
    QByteArray partialLeaf;
    QByteArray suffix;
    // The mark names the copy before it exists, so that a kill at any point leaves the copy
    // named on the file, for a writer by any of its names to remove.
    copyFd = createSibling(folder, file->leafName(), partialCopyTag, 0600, &partialLeaf, &suffix,
                           [this](const QByteArray &leaf) { return mark(leaf, false); });
    if (copyFd < 0) {
        const int reason = errno;
        unmark();
        return failed ? false : fail(cannotCreate(reason));
    }
    // The copy keeps the target's group where it can; otherwise it is for its owner alone, so
    // that no one reads it who could not read the target.
    mode_t copyMode = original.st_mode & 0777;
    if (::fchown(copyFd, uid_t(-1), original.st_gid) != 0)
        copyMode &= 0700;
    const QByteArray oldLeaf = siblingLeaf(file->leafName(), oldCopyTag, suffix);
    const QByteArray givenName = file->givenName();
    const auto copying = [&givenName] { passFileSeam("copying old bytes", givenName); };
    int reason = 0;
    if (!copyBytes(file->descriptor(), 0, -1, copyFd, copying) || ::fchmod(copyFd, copyMode) != 0 ||
        ::fsync(copyFd) != 0 || !renameWithoutReplacing(folder, partialLeaf, oldLeaf))
        reason = errno;
    if (reason != 0) {
        ::close(copyFd);
        copyFd = -1;
        ::unlinkat(folder, partialLeaf.constData(), 0);
        unmark();
        return failWithSystemError(FileError::CopyingOldBytes, reason);
    }
    copyLeaf = oldLeaf;
    FileError why;
    if (!syncFolder(folder, &why))
        return fail(why);
    // Before the first byte goes to the target, it names its finished copy, durably, so that any
    // of its names tells of an interrupted write.
    if (!mark(oldLeaf, true))
        return false;
    if (::lseek(file->descriptor(), 0, SEEK_SET) != 0)
        return failWithSystemError(FileError::Writing, errno);
    outputFd = file->descriptor();
    return true;
}

// Names `leaf`, beside the file, in the file's mark; `durably` syncs the file after. Where the
// file system keeps no such attribute, the copy beside the name is what tells.
bool SafeFileWriter::mark(const QByteArray &leaf, bool durably)
{
    QByteArray folder = absolutePathOf(file->folderDescriptor());
    if (folder.isEmpty())
        folder = file->folderPath();
    const QByteArray copyPath = folder.endsWith('/') ? folder + leaf : folder + '/' + leaf;
    const int fd = file->descriptor();
    if (::fsetxattr(fd, interruptedMark, copyPath.constData(), size_t(copyPath.size()), 0) != 0)
        return errno == ENOTSUP || errno == EOPNOTSUPP
                   ? true
                   : failWithSystemError(FileError::Marking, errno);
    marked = true;
    if (durably && ::fsync(fd) != 0)
        return failWithSystemError(FileError::Marking, errno);
    return true;
}

void SafeFileWriter::unmark()
{
    if (marked)
        ::fremovexattr(file->descriptor(), interruptedMark);
    marked = false;
}

// Small pieces are gathered into large writes; a large piece goes out as it is.
void SafeFileWriter::write(const char *data, qint64 size)
{
    if (failed || outputFd < 0)
        return;
    if (pending.size() + size < pendingLimit) {
        pending.append(data, static_cast<int>(size));
        return;
    }
    if (writePending())
        writeOut(data, size);
}

void SafeFileWriter::keepOldBytes(qint64 size)
{
    if (failed || outputFd < 0 || size <= 0)
        return;
    if (written > 0 || !pending.isEmpty()) {
        fail(FileError::failed(FileError::OldBytesAfterNew));
        return;
    }
    if (inPlace) {
        if (::lseek(outputFd, size, SEEK_SET) != size)
            failWithSystemError(FileError::Writing, errno);
        written = size;
        return;
    }
    loff_t from = 0;
    while (from < size) {
        const ssize_t done = ::copy_file_range(file->descriptor(), &from, outputFd, nullptr,
                                               static_cast<size_t>(size - from), 0);
        if (done < 0 && errno == EINTR)
            continue;
        if (done > 0)
            continue;
        if (done == 0)
            errno = EIO; // the source is shorter than it was
        else if (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)
            break; // left to read and write below
        failWithSystemError(FileError::Writing, errno);
        return;
    }
    if (!copyBytes(file->descriptor(), from, size, outputFd)) {
        failWithSystemError(FileError::Writing, errno);
        return;
    }
    written = size;
}

bool SafeFileWriter::writePending()
{
    const bool done = writeOut(pending.constData(), pending.size());
    pending.clear();
    return done;
}

bool SafeFileWriter::writeOut(const char *data, qint64 size)
{
    if (failed || size <= 0)
        return !failed;
    const bool firstInPlace = inPlace && !targetTouched;
    targetTouched = targetTouched || inPlace;
    if (!writeAll(outputFd, data, size))
        return failWithSystemError(FileError::Writing, errno);
#ifdef __linux__
    // The disk starts on these bytes now rather than at the sync before the rename. A small file
    // is written at once, just before that sync.
    if (!inPlace && !finished)
        ::sync_file_range(outputFd, written, size, SYNC_FILE_RANGE_WRITE);
#endif
    written += size;
    if (firstInPlace)
        passFileSeam("written in place in part", file->givenName());
    return true;
}

bool SafeFileWriter::commit()
{
    const bool committed = finish() && sync() && publish();
    if (committed && !inPlace)
        syncFolder(file->folderDescriptor(), &folderFailure);
    discard();
    return committed;
}

bool SafeFileWriter::finish()
{
    if (outputFd < 0)
        return fail(FileError::failed(FileError::NotOpen));
    if (finished || failed)
        return !failed;
    finished = true;
    writePending();
    if (inPlace) {
        targetTouched = true;
        FileError why;
        if (!failed && ::ftruncate(outputFd, written) != 0)
            failWithSystemError(FileError::Writing, errno);
        if (!failed && !restorePrivileges(outputFd, privileges, &why))
            fail(why);
        return !failed;
    }
    FileError why;
    if (!failed && exists && !restorePrivileges(outputFd, privileges, &why))
        fail(why);
    return !failed;
}

bool SafeFileWriter::sync()
{
    if (!finish())
        return false;
    if ((inPlace ? ::fdatasync(outputFd) : ::fsync(outputFd)) != 0)
        return failWithSystemError(FileError::Syncing, errno);
    synced = true;
    return true;
}

bool SafeFileWriter::writeBack()
{
    if (!finish())
        return false;
    // The error is kept here: the kernel tells a failed write-back to the first who asks.
    if (::sync_file_range(outputFd, 0, 0,
                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                              SYNC_FILE_RANGE_WAIT_AFTER) != 0 &&
        errno != ESPIPE && errno != EINVAL)
        return failWithSystemError(FileError::Syncing, errno);
    return true;
}

bool SafeFileWriter::confirmSynced()
{
    if (!finish())
        return false;
    // Waiting on the file's pages reports the write-back errors that its descriptor has not yet
    // seen, as fsync() would, but issues no flush of the device's cache of its own.
    if (::sync_file_range(outputFd, 0, 0,
                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                              SYNC_FILE_RANGE_WAIT_AFTER) != 0)
        return failWithSystemError(FileError::Syncing, errno);
    synced = true;
    return true;
}

bool SafeFileWriter::publish()
{
    if (!finish())
        return false;
    if (!synced)
        return fail(FileError::failed(FileError::PublishedUnsynced));
    const int folder = file->folderDescriptor();
    if (inPlace) {
        // The copy goes first, durably: a mark without its copy is taken for one put back by
        // hand. Then the mark, durably, so that no crash brings back the one or the other to
        // say that the committed bytes are torn. The new bytes are in place already, so a
        // failure here is no failure of the write; the mark left says where the copy was.
        if (::unlinkat(folder, copyLeaf.constData(), 0) != 0)
            return failWithSystemError(FileError::RemovingOldBytes, errno);
        copyLeaf.clear();
        FileError why;
        syncFolder(folder, &why);
        if (marked && ::fremovexattr(outputFd, interruptedMark) == 0)
            ::fsync(outputFd);
        marked = false;
        outputFd = -1;
        return true;
    }
    const int fd = outputFd;
    outputFd = -1;
    if (::close(fd) != 0)
        return failWithSystemError(FileError::Writing, errno);
    if (::renameat(folder, temporaryLeaf.constData(), folder, file->leafName().constData()) != 0)
        return failWithSystemError(FileError::Renaming, errno);
    temporaryLeaf.clear();
    return true;
}

// The old bytes fit in the blocks that the file already had, so putting them back needs no new
// space even when the new contents ran out of it.
bool SafeFileWriter::restoreInPlace()
{
    const int target = file->descriptor();
    struct stat copyStatus
    {
    };
    const bool bytesBack = ::fstat(copyFd, &copyStatus) == 0 && ::lseek(target, 0, SEEK_SET) == 0 &&
                           copyBytes(copyFd, 0, -1, target) &&
                           ::ftruncate(target, copyStatus.st_size) == 0;
    // Writing them took the privileges away again; they were found restorable before the
    // first byte, so a failure here is reported as it comes.
    FileError why;
    if (bytesBack && !restorePrivileges(target, privileges, &why)) {
        failure.restoring = why.kind;
        failure.restoringErrorNumber = why.errorNumber;
        failed = true;
    }
    return bytesBack && ::fdatasync(target) == 0;
}

// Whatever was not committed is undone: the temporary file goes, a target written in place gets
// its old bytes back (one that no write reached is left alone), and its copy and then its mark
// go once they are back.
void SafeFileWriter::discard()
{
    const int folder = file->folderDescriptor();
    if (!temporaryLeaf.isEmpty()) {
        if (outputFd >= 0)
            ::close(outputFd);
        ::unlinkat(folder, temporaryLeaf.constData(), 0);
        temporaryLeaf.clear();
    }
    if (!copyLeaf.isEmpty()) {
        if (!targetTouched || restoreInPlace()) {
            ::unlinkat(folder, copyLeaf.constData(), 0);
            unmark();
        } else {
            failed = true;
            failure.oldContentsKeptIn = file->pathBeside(copyLeaf);
        }
        copyLeaf.clear();
    }
    if (copyFd >= 0) {
        ::close(copyFd);
        copyFd = -1;
    }
    outputFd = -1;
}
