// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <sys/stat.h>

// What Folivant last read from or wrote to its document's file, to tell when another program has
// changed the file since. The file's size, modification and change times and inode tell at once
// that nothing happened; when any of them differs, a hash of the bytes decides, so that a mere
// touch, or a rewrite with the same bytes, is not taken for a change. The change time is the one
// no program can set: a rewrite in place that puts the modification time back still moves it.
class OpenedFile;

class DiskState
{
public:
    // The document has no file, or one that Folivant has not read or written.
    void forget();
    // The file, whose status is `status`, holds the bytes whose hashOf() is `hash`, as Folivant
    // has just read or written them.
    void remember(const struct stat &status, const QByteArray &hash);

    // The bytes at `path` differ from those read or written last. A file that no longer exists
    // has not changed: saving it again loses nothing. A change found here is taken, as below.
    bool changedSinceKnown(const QString &path);
    // The same, for the file as opened for a save.
    bool changedSinceKnown(const OpenedFile &file);
    // The same, for a change that has not been taken yet: each change is taken once, so that a
    // question about it is asked once.
    bool takeUnseenChange(const QString &path);

    static QByteArray hashOf(const QByteArray &bytes);

private:
    struct Stamp
    {
        qint64 size = -1;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        quint64 inode = 0;
        quint64 device = 0;
        bool operator==(const Stamp &other) const;
        static Stamp of(const struct stat &status);
    };
    // The hash of the bytes at `path` now, or an empty one when there is no file.
    QByteArray currentHash(const QString &path);
    QByteArray currentHash(const OpenedFile &file);
    bool takeChange(const QByteArray &hash);

    bool known = false;
    Stamp knownStamp;
    QByteArray knownHash;
    Stamp lastSeenStamp; // what currentHash found last, so that it hashes a file once
    QByteArray lastSeenHash;
    QByteArray takenHash; // the last change taken
};
