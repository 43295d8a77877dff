// SPDX-License-Identifier: MIT
#include "safefilewriter.h"

#include "filemetadata.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

// The file that gets the new bytes: a symbolic link is followed, so that it stays a link. A
// dangling link names the file to create.
QString resolvedTarget(const QString &path)
{
    struct stat status
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISLNK(status.st_mode))
        return path;
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

// The folder part of `path`, as given: relative paths stay relative, which saves asking for the
// working folder on every file of a large run.
QString folderOf(const QString &path)
{
    const auto slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

// For messages: the folder as an absolute path.
QString absoluteFolderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

// `.NAME` + `tag` + `suffix` beside `path`: hidden, and matched by no pattern of the file's own
// extension. A long name is shortened so that the whole stays within a name's limit.
QString siblingPath(const QString &path, const char *tag, const QByteArray &suffix)
{
    const auto slash = path.lastIndexOf(QLatin1Char('/'));
    QByteArray name = QFile::encodeName(path.mid(slash + 1));
    const auto room = NAME_MAX - 1 - QByteArray(tag).size() - suffix.size();
    name.truncate(room);
    return path.left(slash + 1) + QFile::decodeName("." + name + tag + suffix);
}

QByteArray randomSuffix()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray suffix(6, '\0');
    for (char &c : suffix)
        c = letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return suffix;
}

// Creates a new file beside `path`, named after it with `tag`, or returns -1 with errno set.
int createSibling(const QString &path, const char *tag, mode_t mode, QString *created,
                  QByteArray *suffix)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        *suffix = randomSuffix();
        *created = siblingPath(path, tag, *suffix);
        const int fd = ::open(QFile::encodeName(*created).constData(),
                              O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t done = ::write(fd, data, static_cast<size_t>(size));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            if (done == 0)
                errno = EIO;
            return false;
        }
        data += done;
        size -= done;
    }
    return true;
}

// Copies every byte of `from`, from its start, to `to` at its current offset; false with errno.
bool copyBytes(int from, int to)
{
    std::vector<char> buffer(1 << 20);
    for (off_t offset = 0;;) {
        const ssize_t got = ::pread(from, buffer.data(), buffer.size(), offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!writeAll(to, buffer.data(), got))
            return false;
        offset += got;
    }
}

// Renames `from` to `to` unless `to` exists. File systems without RENAME_NOREPLACE (NFS, some
// FUSE ones) get a hard link, which refuses an existing name as well, and the old name removed.
bool renameWithoutReplacing(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    if (::link(source.constData(), target.constData()) != 0)
        return false;
    ::unlink(source.constData());
    return true;
}

void removeFile(const QString &path)
{
    ::unlink(QFile::encodeName(path).constData());
}

} // namespace

void SafeFileWriter::syncFolder(const QString &folder)
{
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

SafeFileWriter::SafeFileWriter(const QString &path) : targetPath(resolvedTarget(path)) {}

SafeFileWriter::~SafeFileWriter()
{
    discard();
}

bool SafeFileWriter::fail(const QString &why)
{
    if (!failed) {
        failed = true;
        error = why;
    }
    return false;
}

bool SafeFileWriter::failWithSystemError(int errorNumber)
{
    return fail(systemError(errorNumber));
}

bool SafeFileWriter::open()
{
    std::signal(SIGXFSZ, SIG_IGN);
    const QByteArray native = QFile::encodeName(targetPath);
    struct stat status
    {
    };
    // Checked before opening, since opening a pipe or a device may block or have effects.
    if (::stat(native.constData(), &status) == 0 && !S_ISREG(status.st_mode))
        return S_ISDIR(status.st_mode) ? failWithSystemError(EISDIR)
                                       : fail(QStringLiteral("Not a regular file"));

    // Opening the target for writing also checks that the process may write it: a rename needs
    // only the folder's permission.
    targetFd = ::open(native.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (targetFd < 0) {
        if (errno != ENOENT)
            return failWithSystemError(errno);
    } else {
        if (::fstat(targetFd, &original) != 0)
            return failWithSystemError(errno);
        if (!S_ISREG(original.st_mode))
            return fail(QStringLiteral("Not a regular file"));
        exists = true;
        privileges = privilegesKilledByWriting(targetFd, original);
    }
    if (exists && original.st_nlink > 1)
        return openInPlace();
    return openReplacement();
}

bool SafeFileWriter::openReplacement()
{
    QByteArray suffix;
    // A new file gets the permissions that any new file would; a replacement is readable by its
    // owner alone until it has the target's.
    const int fd =
        createSibling(targetPath, ".new-", exists ? 0600 : 0666, &temporaryPath, &suffix);
    if (fd < 0) {
        const int reason = errno;
        temporaryPath.clear();
        return fail(QStringLiteral("cannot create a file in '%1': %2")
                        .arg(absoluteFolderOf(targetPath), systemError(reason)));
    }
    QString why;
    if (exists && !carryMetadata(targetFd, original, fd, &why)) {
        ::close(fd);
        removeFile(temporaryPath);
        temporaryPath.clear();
        return openInPlace();
    }
    outputFd = fd;
    return true;
}

bool SafeFileWriter::openInPlace()
{
    inPlace = true;
    const QByteArray native = QFile::encodeName(targetPath);
    const int readFd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (readFd < 0)
        return failWithSystemError(errno);

    QString partialPath;
    QByteArray suffix;
    copyFd = createSibling(targetPath, ".copy-", 0600, &partialPath, &suffix);
    if (copyFd < 0) {
        const int reason = errno;
        ::close(readFd);
        return fail(QStringLiteral("cannot create a file in '%1': %2")
                        .arg(absoluteFolderOf(targetPath), systemError(reason)));
    }
    // The copy keeps the target's group where it can; otherwise it is for its owner alone, so
    // that no one reads it who could not read the target.
    mode_t copyMode = original.st_mode & 0777;
    if (::fchown(copyFd, uid_t(-1), original.st_gid) != 0)
        copyMode &= 0700;
    const QString oldPath = siblingPath(targetPath, ".old-", suffix);
    int reason = 0;
    if (!copyBytes(readFd, copyFd) || ::fchmod(copyFd, copyMode) != 0 || ::fsync(copyFd) != 0 ||
        !renameWithoutReplacing(partialPath, oldPath))
        reason = errno;
    ::close(readFd);
    if (reason != 0) {
        ::close(copyFd);
        copyFd = -1;
        removeFile(partialPath);
        return failWithSystemError(reason);
    }
    copyPath = oldPath;
    syncFolder(folderOf(targetPath));
    if (::lseek(targetFd, 0, SEEK_SET) != 0)
        return failWithSystemError(errno);
    outputFd = targetFd;
    return true;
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

void SafeFileWriter::keepOldBytes(int source, qint64 size)
{
    if (failed || outputFd < 0 || size <= 0)
        return;
    if (written > 0 || !pending.isEmpty()) {
        fail(QStringLiteral("The old bytes are kept only before any new ones"));
        return;
    }
    if (inPlace) {
        if (::lseek(outputFd, size, SEEK_SET) != size)
            failWithSystemError(errno);
        written = size;
        return;
    }
    loff_t from = 0;
    while (from < size) {
        const ssize_t done = ::copy_file_range(source, &from, outputFd, nullptr,
                                               static_cast<size_t>(size - from), 0);
        if (done < 0 && errno == EINTR)
            continue;
        if (done > 0)
            continue;
        if (done == 0)
            errno = EIO; // the source is shorter than it was
        else if (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)
            break; // left to read and write below
        failWithSystemError(errno);
        return;
    }
    std::vector<char> buffer(1 << 20);
    while (from < size) {
        const ssize_t got =
            ::pread(source, buffer.data(),
                    static_cast<size_t>(qMin<qint64>(size - from, qint64(buffer.size()))), from);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            failWithSystemError(got == 0 ? EIO : errno);
            return;
        }
        if (!writeAll(outputFd, buffer.data(), got)) {
            failWithSystemError(errno);
            return;
        }
        from += got;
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
    targetTouched = targetTouched || inPlace;
    if (!writeAll(outputFd, data, size))
        return failWithSystemError(errno);
#ifdef __linux__
    // The disk starts on these bytes now rather than at the sync before the rename. A small file
    // is written at once, just before that sync.
    if (!inPlace && !finished)
        ::sync_file_range(outputFd, written, size, SYNC_FILE_RANGE_WRITE);
#endif
    written += size;
    return true;
}

bool SafeFileWriter::commit()
{
    const bool committed = finish() && sync() && publish();
    if (committed && !inPlace)
        syncFolder(folderOf(targetPath));
    discard();
    return committed;
}

bool SafeFileWriter::finish()
{
    if (outputFd < 0)
        return fail(QStringLiteral("File not open"));
    if (finished || failed)
        return !failed;
    finished = true;
    writePending();
    if (inPlace) {
        targetTouched = true;
        QString why;
        if (!failed && ::ftruncate(targetFd, written) != 0)
            failWithSystemError(errno);
        if (!failed && !restorePrivileges(targetFd, privileges, &why))
            fail(why);
        return !failed;
    }
    QString why;
    if (!failed && exists && !restorePrivileges(outputFd, privileges, &why))
        fail(why);
    // The target is not needed any more: a batch of many files keeps fewer open.
    if (targetFd >= 0) {
        ::close(targetFd);
        targetFd = -1;
    }
    return !failed;
}

bool SafeFileWriter::sync()
{
    if (!finish())
        return false;
    if ((inPlace ? ::fdatasync(outputFd) : ::fsync(outputFd)) != 0)
        return failWithSystemError(errno);
    return true;
}

bool SafeFileWriter::publish()
{
    if (!finish())
        return false;
    if (inPlace) {
        removeFile(copyPath);
        copyPath.clear();
        outputFd = -1;
        return true;
    }
    const int fd = outputFd;
    outputFd = -1;
    if (::close(fd) != 0)
        return failWithSystemError(errno);
    if (::rename(QFile::encodeName(temporaryPath).constData(),
                 QFile::encodeName(targetPath).constData()) != 0)
        return failWithSystemError(errno);
    temporaryPath.clear();
    return true;
}

QString SafeFileWriter::folderPath() const
{
    return folderOf(targetPath);
}

// The old bytes fit in the blocks that the file already had, so putting them back needs no new
// space even when the new contents ran out of it.
bool SafeFileWriter::restoreInPlace()
{
    struct stat copyStatus
    {
    };
    const bool bytesBack = ::fstat(copyFd, &copyStatus) == 0 &&
                           ::lseek(targetFd, 0, SEEK_SET) == 0 && copyBytes(copyFd, targetFd) &&
                           ::ftruncate(targetFd, copyStatus.st_size) == 0;
    // Writing them took the privileges away again; where they cannot be given back, that is
    // what the save failed on, and it is reported already.
    QString why;
    if (bytesBack)
        restorePrivileges(targetFd, privileges, &why);
    return bytesBack && ::fdatasync(targetFd) == 0;
}

// Whatever was not committed is undone: the temporary file goes, a target written in place gets
// its old bytes back (one that no write reached is left alone), and its copy goes once they are
// back.
void SafeFileWriter::discard()
{
    if (!temporaryPath.isEmpty()) {
        if (outputFd >= 0)
            ::close(outputFd);
        removeFile(temporaryPath);
        temporaryPath.clear();
    }
    if (!copyPath.isEmpty()) {
        if (!targetTouched || restoreInPlace()) {
            removeFile(copyPath);
        } else {
            failed = true;
            error += QStringLiteral(" (the old contents are kept in '%1')")
                         .arg(QFileInfo(copyPath).absoluteFilePath());
        }
        copyPath.clear();
    }
    if (copyFd >= 0) {
        ::close(copyFd);
        copyFd = -1;
    }
    outputFd = -1;
    if (targetFd >= 0) {
        ::close(targetFd);
        targetFd = -1;
    }
}
