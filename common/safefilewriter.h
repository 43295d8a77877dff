#pragma once

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <memory>

// Replaces a file's contents so that a failure at any point leaves the old contents in place.
//
// The new bytes go to a temporary file beside the target, which replaces the target by rename
// once every byte is written and flushed. The replacement keeps the target's permission bits and,
// where the process may set it, its owner; a symbolic link stays a link and its target gets the
// new bytes. A target with more than one hard link, or that is not a regular file, is written in
// place so that every name sees the new bytes; a regular one gets its old bytes back on failure.
// A target that the process may not write is refused, even where the folder would allow a rename.
class SafeFileWriter
{
public:
    explicit SafeFileWriter(const QString &path);
    ~SafeFileWriter();

    SafeFileWriter(const SafeFileWriter &) = delete;
    SafeFileWriter &operator=(const SafeFileWriter &) = delete;

    bool open();
    // Errors are remembered and reported by commit().
    void write(const char *data, qint64 size);
    void write(const QByteArray &data) { write(data.constData(), data.size()); }
    // True when the new contents are in place; otherwise the target is as it was.
    bool commit();

    QString errorString() const { return error; }

private:
    QFileDevice *device() const;
    bool fail(const QString &why);
    bool writePending();
    bool writeOut(const char *data, qint64 size);
    void restoreInPlace();

    static constexpr int pendingLimit = 1 << 20;

    QString targetPath;
    QString error;
    std::unique_ptr<QSaveFile> replacement;
    std::unique_ptr<QFile> inPlace;
    QByteArray pending;     // written out in large pieces
    QByteArray oldContents; // kept while writing a regular file in place, to put back on failure
    bool restorable = false;
    qint64 written = 0;
    bool failed = false;
};
