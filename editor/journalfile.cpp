// SPDX-License-Identifier: MIT
#include "journalfile.h"

#include "descriptorwrites.h"
#include "filemetadata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

bool writeBytes(int descriptor, const QByteArray &bytes, QString *problem)
{
    if (writeAll(descriptor, bytes.constData(), bytes.size()))
        return true;
    *problem = systemError(errno);
    return false;
}

bool syncFolderOf(const QString &path)
{
    const int folder = ::open(QFile::encodeName(QFileInfo(path).path()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    const bool synced = ::fsync(folder) == 0;
    ::close(folder);
    return synced;
}

} // namespace

JournalFile::~JournalFile()
{
    close();
}

void JournalFile::close()
{
    if (descriptor >= 0)
        ::close(descriptor); // the lock goes with it
    descriptor = -1;
}

bool JournalFile::create(const QString &path, const JournalBase &base, QString *problem)
{
    close();
    // Made whole and locked beside its name, then linked there, so that no other editor ever
    // sees it there empty or unlocked, and none that took the name meanwhile is overwritten.
    const QByteArray name = QFile::encodeName(path);
    const QByteArray temporary = name + ".new";
    ::unlink(temporary.constData());
    const int opened =
        ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (opened < 0) {
        *problem = systemError(errno);
        return false;
    }
    const QByteArray bytes = JournalRecord::fileStart() + JournalRecord::base(base).bytes();
    // The first journal in the folder is lost with the folder's entry unless that is synced;
    // later ones find the folder on the disk already.
    const bool firstInFolder = QDir(QFileInfo(path).path())
                                   .entryList({QStringLiteral("*.journal")}, QDir::Files)
                                   .isEmpty();
    const bool made = ::flock(opened, LOCK_EX | LOCK_NB) == 0 && ::fchmod(opened, 0600) == 0 &&
                      writeBytes(opened, bytes, problem) &&
                      ::link(temporary.constData(), name.constData()) == 0;
    if (!made && problem->isEmpty())
        *problem = systemError(errno);
    ::unlink(temporary.constData());
    if (!made) {
        ::close(opened);
        return false;
    }
    descriptor = opened;
    filePath = path;
    written = bytes.size();
    if (firstInFolder)
        syncFolderOf(path);
    return true;
}

bool JournalFile::heldByAnother(const QString &path)
{
    const int opened =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (opened < 0)
        return false;
    const bool held = ::flock(opened, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(opened);
    return held;
}

bool JournalFile::append(const JournalRecord &record, QString *problem)
{
    if (descriptor < 0) {
        *problem = QStringLiteral("no journal");
        return false;
    }
    // The payload written as it is: an edit may hold the whole text.
    const QByteArray head = record.head();
    const QByteArray tail = record.tail();
    if (!writeBytes(descriptor, head, problem) ||
        !writeBytes(descriptor, record.payload, problem) ||
        !writeBytes(descriptor, tail, problem)) {
        // A record cut short would end the journal there: take it back.
        if (::ftruncate(descriptor, written) == 0)
            ::lseek(descriptor, 0, SEEK_END);
        return false;
    }
    written += head.size() + record.payload.size() + tail.size();
    return true;
}

bool JournalFile::appendBaseBytes(const QByteArray &bytes, QString *problem)
{
    return append(JournalRecord::baseBytes(bytes), problem);
}

bool JournalFile::appendEdit(qint64 position, qint64 removed, const QString &inserted,
                             QString *problem)
{
    return append(JournalRecord::edit(position, removed, inserted), problem);
}

bool JournalFile::rewrite(const QString &path, const JournalBase &base,
                          const std::optional<QByteArray> &baseBytes, const PieceTable &pieces,
                          QString *problem)
{
    const QString temporary = path + QStringLiteral(".new");
    const QByteArray temporaryName = QFile::encodeName(temporary);
    ::unlink(temporaryName.constData());
    const int opened = ::open(temporaryName.constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (opened < 0) {
        *problem = systemError(errno);
        return false;
    }
    // Locked before it takes the name, so that it is never seen unlocked there.
    QByteArray bytes = JournalRecord::fileStart();
    bytes += JournalRecord::base(base).bytes();
    if (baseBytes)
        bytes += JournalRecord::baseBytes(*baseBytes).bytes();
    bytes += JournalRecord::pieces(pieces).bytes();
    const bool ready =
        ::flock(opened, LOCK_EX | LOCK_NB) == 0 && ::fchmod(opened, 0600) == 0 &&
        writeBytes(opened, bytes, problem) && ::fdatasync(opened) == 0 &&
        ::rename(temporaryName.constData(), QFile::encodeName(path).constData()) == 0;
    if (!ready) {
        if (problem->isEmpty())
            *problem = systemError(errno);
        ::unlink(temporaryName.constData());
        ::close(opened);
        return false;
    }
    syncFolderOf(path);
    close();
    descriptor = opened;
    filePath = path;
    written = bytes.size();
    return true;
}

bool JournalFile::sync(QString *problem)
{
    if (descriptor >= 0 && ::fdatasync(descriptor) != 0) {
        *problem = systemError(errno);
        return false;
    }
    return true;
}

void JournalFile::remove()
{
    if (descriptor >= 0)
        ::unlink(QFile::encodeName(filePath).constData());
    close();
    filePath.clear();
    written = 0;
}
