// SPDX-License-Identifier: MIT
#include "regularfile.h"

#include "openedfile.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace {

// What a byte array can hold: Qt 5 counts its bytes in int, less its header; Qt 6 in qsizetype.
using ByteCount = decltype(QByteArray().size());
constexpr qint64 largestByteArray = sizeof(ByteCount) < sizeof(qint64)
                                        ? qint64(std::numeric_limits<ByteCount>::max()) - 64
                                        : std::numeric_limits<qint64>::max() / 2;

FileRead failed(FileRead read, const FileError &why)
{
    read.bytes.clear();
    read.error = why;
    return read;
}

} // namespace

FileRead readRegularFile(const QString &path, qint64 sizeLimit)
{
    const OpenedFile file(QFile::encodeName(path), OpenedFile::ReadOnly);
    if (!file.isOpen()) {
        FileRead read;
        return failed(read, file.error());
    }
    return readRegularFile(file, sizeLimit);
}

FileRead readRegularFile(const OpenedFile &file, qint64 sizeLimit)
{
    // One byte more than the limit is read, to see a file that grew past it.
    sizeLimit = qMin(sizeLimit, largestByteArray - 1);
    FileRead read;
    const int fd = file.descriptor();
    if (::fstat(fd, &read.status) != 0)
        return failed(read, FileError::failed(FileError::Reading, errno));
    if (read.status.st_size > sizeLimit) {
        read.tooLarge = true;
        FileError why = FileError::failed(FileError::TooLarge);
        why.size = read.status.st_size;
        why.limit = sizeLimit;
        return failed(read, why);
    }
    // One byte more than the status tells, to see a file that grew since.
    qint64 capacity = read.status.st_size + 1;
    read.bytes.resize(static_cast<ByteCount>(capacity));
    qint64 got = 0;
    for (;;) {
        if (got == capacity) {
            if (capacity > sizeLimit) {
                read.tooLarge = true;
                FileError why = FileError::failed(FileError::GrewPastLimit);
                why.limit = sizeLimit;
                return failed(read, why);
            }
            capacity = qMin(capacity * 2, sizeLimit + 1);
            read.bytes.resize(static_cast<ByteCount>(capacity));
        }
        const ssize_t done = ::pread(fd, read.bytes.data() + got,
                                     static_cast<size_t>(capacity - got), static_cast<off_t>(got));
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            return failed(read, FileError::failed(FileError::Reading, errno));
        if (done == 0)
            break;
        got += done;
    }
    read.bytes.truncate(static_cast<ByteCount>(got));
    return read;
}
