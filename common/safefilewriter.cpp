#include "safefilewriter.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>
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
            if (!inPlace->open(QIODevice::WriteOnly))
                return fail(inPlace->errorString());
            return true;
        }
        if (!inPlace->open(QIODevice::ReadWrite))
            return fail(inPlace->errorString());
        restorable = true;
        oldContents = inPlace->readAll();
        if (inPlace->error() != QFileDevice::NoError || !inPlace->seek(0))
            return fail(inPlace->errorString());
        return true;
    }

    if (exists) {
        // A rename needs only the folder's permission; the file's own must hold as well.
        QFile probe(targetPath);
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly))
            return fail(probe.errorString());
    }

    replacement = std::make_unique<QSaveFile>(targetPath);
    if (!replacement->open(QIODevice::WriteOnly))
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

void SafeFileWriter::write(const char *data, qint64 size)
{
    QFileDevice *device = replacement ? static_cast<QFileDevice *>(replacement.get())
                                      : static_cast<QFileDevice *>(inPlace.get());
    if (failed || !device)
        return;
    if (device->write(data, size) != size)
        fail(device->errorString());
    written += size;
}

bool SafeFileWriter::commit()
{
    if (replacement) {
        // QSaveFile::commit() reports success even when its own final flush fails, so the
        // buffered bytes are flushed and checked here first.
        if (!failed && (!replacement->flush() || replacement->error() != QFileDevice::NoError))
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
        if (!failed && (!inPlace->flush() || inPlace->error() != QFileDevice::NoError ||
                        (restorable && !inPlace->resize(written))))
            fail(inPlace->errorString());
        if (failed && restorable)
            restoreInPlace();
        inPlace->close();
        inPlace.reset();
        return !failed;
    }
    return fail(error.isEmpty() ? QStringLiteral("File not open") : error);
}

bool SafeFileWriter::restoreInPlace()
{
    // The old bytes fit in the blocks that the file already had, so putting them back needs no
    // new space even when the new contents ran out of it.
    inPlace->unsetError();
    return inPlace->seek(0) && inPlace->write(oldContents) == oldContents.size() &&
           inPlace->flush() && inPlace->resize(oldContents.size());
}
