#include "safefilewriter.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file that gets the new bytes: a symbolic link is followed, so that it stays a link. A
// dangling link names the file to create.
QString resolvedTarget(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

} // namespace

SafeFileWriter::SafeFileWriter(const QString &path) : targetPath(resolvedTarget(path)) {}

SafeFileWriter::~SafeFileWriter()
{
    // A QSaveFile that is destroyed uncommitted removes its temporary file.
    if (replacement)
        replacement->cancelWriting();
}

bool SafeFileWriter::fail(const QString &why)
{
    if (!failed) {
        failed = true;
        error = why;
    }
    return false;
}

bool SafeFileWriter::open()
{
    struct stat existing
    {
    };
    const bool exists = ::stat(QFile::encodeName(targetPath).constData(), &existing) == 0;

    if (exists && (!S_ISREG(existing.st_mode) || existing.st_nlink > 1)) {
        inPlace = std::make_unique<QFile>(targetPath);
        if (!S_ISREG(existing.st_mode)) {
            if (!inPlace->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
                return fail(inPlace->errorString());
            return true;
        }
        if (!inPlace->open(QIODevice::ReadWrite | QIODevice::Unbuffered))
            return fail(inPlace->errorString());
        oldContents = inPlace->readAll();
        if (inPlace->error() != QFileDevice::NoError || !inPlace->seek(0))
            return fail(inPlace->errorString());
        // Only old bytes read whole may be put back; a partial copy would cut the file short.
        restorable = true;
        return true;
    }

    if (exists) {
        // A rename needs only the folder's permission; the file's own must hold as well.
        QFile probe(targetPath);
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly))
            return fail(probe.errorString());
    }

    replacement = std::make_unique<QSaveFile>(targetPath);
    if (!replacement->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(replacement->errorString());
    if (exists) {
        const int handle = replacement->handle();
        // Only a privileged process may give the file away; any other keeps its own as owner.
        const bool ownerKept = ::fchown(handle, existing.st_uid, existing.st_gid) == 0;
        Q_UNUSED(ownerKept)
        if (::fchmod(handle, existing.st_mode & 07777) != 0)
            return fail(QString::fromLocal8Bit(strerror(errno)));
    }
    return true;
}

QFileDevice *SafeFileWriter::device() const
{
    if (replacement)
        return replacement.get();
    return inPlace.get();
}

// Small pieces are gathered into large writes; a large piece goes out as it is.
void SafeFileWriter::write(const char *data, qint64 size)
{
    if (failed || !device())
        return;
    if (pending.size() + size < pendingLimit) {
        pending.append(data, static_cast<int>(size));
        return;
    }
    if (writePending())
        writeOut(data, size);
}

bool SafeFileWriter::writePending()
{
    const bool done = writeOut(pending.constData(), pending.size());
    pending.clear();
    return done;
}

// The device is unbuffered, so that a short write is retried here and the write that fails
// leaves the reason in the device's error text.
bool SafeFileWriter::writeOut(const char *data, qint64 size)
{
    const qint64 startedAt = written;
    while (!failed && size > 0) {
        const qint64 done = device()->write(data, size);
        if (done <= 0)
            return fail(device()->errorString());
        data += done;
        size -= done;
        written += done;
    }
#ifdef __linux__
    // The disk starts on these bytes now rather than at the sync before the rename.
    if (!failed && replacement && written > startedAt)
        ::sync_file_range(replacement->handle(), startedAt, written - startedAt,
                          SYNC_FILE_RANGE_WRITE);
#endif
    return !failed;
}

bool SafeFileWriter::commit()
{
    if (replacement) {
        // QSaveFile::commit() reports success even when its own final flush fails, so every
        // byte is written and checked here first.
        if (writePending() && replacement->error() != QFileDevice::NoError)
            fail(replacement->errorString());
        if (failed) {
            replacement.reset();
            return false;
        }
        const bool committed = replacement->commit();
        if (!committed)
            fail(replacement->errorString());
        replacement.reset();
        return committed;
    }
    if (inPlace) {
        if (writePending() &&
            (inPlace->error() != QFileDevice::NoError || (restorable && !inPlace->resize(written))))
            fail(inPlace->errorString());
        if (failed && restorable)
            restoreInPlace();
        inPlace->close();
        inPlace.reset();
        return !failed;
    }
    return fail(error.isEmpty() ? QStringLiteral("File not open") : error);
}

// The old bytes fit in the blocks that the file already had, so putting them back needs no new
// space even when the new contents ran out of it. Bytes that a failed write could not reach are
// still the old ones, should this fail in turn.
void SafeFileWriter::restoreInPlace()
{
    inPlace->unsetError();
    if (inPlace->seek(0) && inPlace->write(oldContents) == oldContents.size())
        inPlace->resize(oldContents.size());
}
