// SPDX-License-Identifier: MIT
#include "piecereader.h"

#include "fileerrortext.h"
#include "filemetadata.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

PieceReader::~PieceReader()
{
    close();
}

void PieceReader::close()
{
    opened.reset();
    fd = source = -1;
    bufferUsed = pieceEnd = pieceStart = readOffset = 0;
    atEnd = false;
    encodingKnown = false;
    found = FoundEncoding();
    mark.clear();
    decoded.clear();
    nulHeld = false;
    error.clear();
}

bool PieceReader::fail(const QString &why)
{
    if (error.isEmpty())
        error = why;
    return false;
}

bool PieceReader::open(const QByteArray &name, OpenedFile::Access access)
{
    opened = std::make_shared<OpenedFile>(name, access);
    if (!opened->isOpen())
        return fail(fileErrorText(opened->error()));
    fd = source = opened->descriptor();
    return true;
}

// The file's next bytes onto the end of the buffer: as much as the file holds, up to a piece, so
// that a small file needs no mebibyte of buffer, which would cost more to clear than to read the
// file. False, with the error, when the read fails.
bool PieceReader::readMore()
{
    const qint64 wanted = qBound<qint64>(4096, opened->status().st_size - readOffset + 1, readSize);
    if (qint64(buffer.size()) < bufferUsed + wanted)
        buffer.resize(static_cast<size_t>(bufferUsed + wanted));
    ssize_t got = 0;
    do {
        got = ::pread(source, buffer.data() + bufferUsed, static_cast<size_t>(wanted), readOffset);
    } while (got < 0 && errno == EINTR);
    if (got < 0)
        return fail(systemError(errno));
    // A regular file reads short only at its end, which saves a read that returns nothing.
    atEnd = got < wanted;
    bufferUsed += got;
    readOffset += got;
    return true;
}

bool PieceReader::next(const char **data, qint64 *size)
{
    if (failed() || fd < 0)
        return false;
    // What is left after the last piece, the start of a line, moves to the front.
    const qint64 carried = bufferUsed - pieceEnd;
    if (pieceEnd > 0 && carried > 0)
        std::memmove(buffer.data(), buffer.data() + pieceEnd, static_cast<size_t>(carried));
    pieceStart += pieceEnd;
    bufferUsed = carried;
    pieceEnd = 0;

    qint64 searched = 0; // the bytes of the buffer known to hold no line feed
    while (!atEnd) {
        const auto *lineFeed =
            bufferUsed > searched
                ? static_cast<const char *>(::memrchr(buffer.data() + searched, '\n',
                                                      static_cast<size_t>(bufferUsed - searched)))
                : nullptr;
        if (lineFeed) {
            pieceEnd = lineFeed - buffer.data() + 1;
            break;
        }
        searched = bufferUsed;
        if (bufferUsed > lineLimit)
            return fail(QStringLiteral("A line holds more than %1 bytes").arg(lineLimit));
        if (!readMore())
            return false;
        if (!encodingKnown) {
            encodingKnown = true;
            found = findEncoding(buffer.data(), bufferUsed);
            if (found.encoding != SourceEncoding::Bytes)
                return readDecoded(data, size);
        }
    }
    if (atEnd)
        pieceEnd = bufferUsed;
    *data = buffer.data();
    *size = pieceEnd;
    return pieceEnd > 0;
}

// The rest of the file, then its text. Its lines are found only in the text, so the file is
// read whole: sources in these encodings are few and small.
bool PieceReader::readDecoded(const char **data, qint64 *size)
{
    const char *name = encodingName(found.encoding);
    while (!atEnd) {
        if (bufferUsed > lineLimit)
            return fail(QStringLiteral("A %1 file of more than %2 bytes is not read")
                            .arg(QLatin1String(name))
                            .arg(lineLimit));
        if (!readMore())
            return false;
    }
    nulHeld = std::memchr(buffer.data(), '\0', static_cast<size_t>(bufferUsed)) != nullptr;
    mark = QByteArray(buffer.data(), found.markSize);
    if (!decodeText(found.encoding, buffer.data() + found.markSize, bufferUsed - found.markSize,
                    &decoded)) {
        const QString sign = found.markSize > 0 ? QStringLiteral("its byte-order mark says")
                                                : QStringLiteral("its NUL bytes say");
        return fail(QStringLiteral("%1 %2, but its bytes are not exactly %2 text")
                        .arg(sign, QLatin1String(name)));
    }
    std::vector<char>().swap(buffer);
    bufferUsed = pieceEnd = decoded.size();
    *data = decoded.constData();
    *size = pieceEnd;
    return pieceEnd > 0;
}
