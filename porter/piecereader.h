// SPDX-License-Identifier: MIT
#pragma once

#include "openedfile.h"
#include "sourceencoding.h"

#include <QString>
#include <memory>
#include <sys/stat.h>
#include <vector>

// Reads a regular file in pieces of whole lines, so that memory stays bounded whatever the
// file's size: about a mebibyte at a time, plus the longest line. A piece ends at a line feed or
// at the file's end; the last piece of a file that ends without a line feed holds its last line.
// A file in UTF-16 or UTF-32 is read whole and handed out as one piece of its text in UTF-8,
// without its byte-order mark; one whose bytes are not exactly text in its encoding fails.
class PieceReader
{
public:
    // A line may hold this many bytes: beyond it, its text would not fit in one string.
    static constexpr qint64 lineLimit = (qint64(1) << 29) - 1;

    PieceReader() = default;
    ~PieceReader();
    PieceReader(const PieceReader &) = delete;
    PieceReader &operator=(const PieceReader &) = delete;

    // Anything that is not a regular file (a pipe that would block, a device without end) is
    // refused before a byte is read. The name's bytes are used as given.
    bool open(const QByteArray &name, OpenedFile::Access access);
    void close();
    // The file as opened: a writer of it works through the same descriptors.
    const std::shared_ptr<OpenedFile> &file() const { return opened; }
    // The next piece, valid until the next call; false at the end of the file or on an error.
    bool next(const char **data, qint64 *size);
    bool failed() const { return !error.isEmpty(); }
    QString errorString() const { return error; }

    // Known once the first piece is read.
    SourceEncoding encoding() const { return found.encoding; }
    // The byte-order mark at the start of the file, as it was.
    QByteArray byteOrderMark() const { return mark; }
    // A file in UTF-16 or UTF-32 held a NUL byte.
    bool heldNul() const { return nulHeld; }

    // Where the last piece began in the file.
    qint64 pieceOffset() const { return pieceStart; }
    const struct stat &status() const { return opened->status(); }
    // The rest of the file is read from `copy`, which holds the same bytes: the file itself is
    // about to be written over.
    void continueFrom(int copy) { source = copy; }

private:
    bool fail(const QString &why);
    bool readMore();
    bool readDecoded(const char **data, qint64 *size);

    static constexpr qint64 readSize = 1 << 20;

    std::shared_ptr<OpenedFile> opened;
    int fd = -1;
    int source = -1; // what is read: the file, or its copy
    std::vector<char> buffer;
    qint64 bufferUsed = 0; // the bytes read into the buffer so far
    qint64 pieceEnd = 0;   // in the buffer: where the piece handed out last ends
    qint64 pieceStart = 0; // in the file
    qint64 readOffset = 0; // in the file: where the next read starts
    bool atEnd = false;
    bool encodingKnown = false;
    FoundEncoding found;
    QByteArray mark;
    QByteArray decoded; // the text of a file in UTF-16 or UTF-32, as UTF-8
    bool nulHeld = false;
    QString error;
};
