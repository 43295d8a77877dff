// SPDX-License-Identifier: MIT
#include "diskstate.h"

#include "openedfile.h"
#include "regularfile.h"

#include <QCryptographicHash>
#include <QFile>

namespace {

// Larger files are not opened; one grown past this is a change whatever it holds.
constexpr qint64 comparedSizeLimit = qint64(1) << 30;

} // namespace

bool DiskState::Stamp::operator==(const Stamp &other) const
{
    return size == other.size && modifiedNs == other.modifiedNs && changedNs == other.changedNs &&
           inode == other.inode && device == other.device;
}

DiskState::Stamp DiskState::Stamp::of(const struct stat &status)
{
    Stamp stamp;
    stamp.size = status.st_size;
    stamp.modifiedNs = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    stamp.changedNs = qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
    stamp.inode = status.st_ino;
    stamp.device = status.st_dev;
    return stamp;
}

// The hash tells this program's own bytes from another program's, not a forgery from the real
// thing, so speed decides: Qt's MD5 takes 15 ms for 10 MB where its SHA-256 takes 80.
QByteArray DiskState::hashOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

void DiskState::forget()
{
    *this = DiskState();
}

void DiskState::remember(const struct stat &status, const QByteArray &hash)
{
    known = true;
    knownStamp = Stamp::of(status);
    knownHash = hash;
    lastSeenStamp = knownStamp;
    lastSeenHash = knownHash;
    takenHash = knownHash;
}

QByteArray DiskState::currentHash(const QString &path)
{
    const OpenedFile file(QFile::encodeName(path), OpenedFile::ReadOnly);
    return file.isOpen() ? currentHash(file) : QByteArray();
}

QByteArray DiskState::currentHash(const OpenedFile &file)
{
    struct stat status
    {
    };
    if (!file.exists() || ::fstat(file.descriptor(), &status) != 0)
        return QByteArray();
    const Stamp stamp = Stamp::of(status);
    if (stamp == knownStamp)
        return knownHash;
    if (stamp == lastSeenStamp)
        return lastSeenHash;
    const FileRead read = readRegularFile(file, comparedSizeLimit);
    // What is no longer a readable file cannot be compared, nor written; saving then says why.
    if (!read.error.isEmpty() && !read.tooLarge)
        return QByteArray();
    QByteArray hash = read.tooLarge ? QByteArray("too large") : hashOf(read.bytes);
    lastSeenStamp = read.tooLarge ? stamp : Stamp::of(read.status);
    lastSeenHash = hash;
    return hash;
}

bool DiskState::takeChange(const QByteArray &hash)
{
    if (hash.isEmpty() || hash == knownHash)
        return false;
    takenHash = hash;
    return true;
}

bool DiskState::changedSinceKnown(const QString &path)
{
    return known && takeChange(currentHash(path));
}

bool DiskState::changedSinceKnown(const OpenedFile &file)
{
    return known && takeChange(currentHash(file));
}

bool DiskState::takeUnseenChange(const QString &path)
{
    if (!known)
        return false;
    const QByteArray hash = currentHash(path);
    if (hash.isEmpty() || hash == takenHash)
        return false;
    takenHash = hash;
    return hash != knownHash;
}
