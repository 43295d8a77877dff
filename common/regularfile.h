// SPDX-License-Identifier: MIT
#pragma once

#include "fileerror.h"

#include <QByteArray>
#include <QString>
#include <sys/stat.h>

// A whole regular file read into memory, with the status of what was read.
struct FileRead
{
    QByteArray bytes;
    struct stat status
    {
    };
    FileError error; // empty when the file was read whole
    bool tooLarge = false;
};

class OpenedFile;

// Reads the file at `path`, opened as OpenedFile opens it (links followed by its rule). Anything
// that is not a regular file (a pipe that would block, a device without end) is refused before a
// byte is read, and so is a file of more than `sizeLimit` bytes, or than a byte array can hold: a
// part of a file is never given as the whole.
FileRead readRegularFile(const QString &path, qint64 sizeLimit);
// The same, for a file opened already: read from its descriptor, from its start.
FileRead readRegularFile(const OpenedFile &file, qint64 sizeLimit);
