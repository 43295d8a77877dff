// SPDX-License-Identifier: MIT
#pragma once

#include "safefilewriter.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <vector>

// The files of a run in write mode, committed in batches rather than one by one: a batch's new
// contents are written to their replacements (or in place), made durable together with one sync
// of their file system, then put in place in the order the files were named, and their folders
// synced. Each file stays atomic; the run still stops at the first file that fails, with the
// files before it committed and the ones after it untouched; a file's summary still comes only
// once its new contents are on disk.
class WriteBatch
{
public:
    // Tells that `name`, with `changes` changes, is done: its new contents, if any, on disk.
    using Report = std::function<void(const QByteArray &name, int changes)>;
    // Tells, in one message, that the files `names` of a batch were renamed into place, but a
    // sync of their folders failed, for `why`: their new contents may not be on disk, and none
    // of them gets a summary.
    using FolderReport = std::function<void(const QList<QByteArray> &names, const FileError &why)>;

    // A batch holds at most `mostFiles` writers, fewer where the process may open few files.
    WriteBatch(Report reportDone, FolderReport reportFolderUnsynced, int mostFiles = 1024);
    ~WriteBatch();
    WriteBatch(const WriteBatch &) = delete;
    WriteBatch &operator=(const WriteBatch &) = delete;
    // The files of the last batch, closed in the background, closed.
    void waitForClosing();

    // A file that was ported: `writer` is null when nothing changed. Its new bytes are written
    // out at once: false when that failed, and the batch is to be committed to report it.
    // `messages` (lines, each with its line end) are told just before the file's summary.
    bool add(const QByteArray &name, int changes, std::unique_ptr<SafeFileWriter> writer,
             const QByteArray &messages = QByteArray());
    // Messages about a name that is not ported, told in their place among the summaries.
    void addMessages(const QByteArray &messages);
    // True when a file of the batch is the file with `status`: it must be committed before that
    // file is read again. Safe on any thread: workers ask it before they open a file.
    bool holds(const struct stat &status) const;
    bool full() const { return writerCount >= writerLimit; }

    // Writes out what `writer` holds of its new bytes, and gives back what writing took away,
    // before the writer joins a batch: a worker does that while the batch commits others. False
    // when it failed; adding the writer then reports that.
    static bool finishOnItsOwn(SafeFileWriter &writer) { return writer.finish(); }

    // Commits the batch, reporting each file. False on the first file that fails, whose name and
    // reason are then given; the files after it are left as they were. The batch committed in
    // the background, if any, is waited for first.
    bool commit();
    // Commits the batch on another thread, while the run goes on: false when the batch before
    // it failed, which is then given as commit() gives it.
    bool commitInBackground();
    // The batch committed in the background, done; false when it failed.
    bool waitForBackground();
    QByteArray failedFileName() const { return failedName; }
    // Whether any commit so far left a folder unsynced.
    bool anyFolderUnsynced() const { return folderSyncFailed; }
    FileError failureReason() const { return failedWhy; }

private:
    struct Entry
    {
        QByteArray name;
        int changes; // -1: only messages
        std::unique_ptr<SafeFileWriter> writer;
        QByteArray messages;
    };
    bool commitEntries(std::vector<Entry> &batchEntries);

    // Each writer holds a file or two open until it is committed, so a batch takes at most
    // mostFiles, fewer where the process may open few files.
    int writerLimit;

    std::size_t syncTogether(std::vector<Entry> &batchEntries, std::size_t end);

    Report report;
    std::vector<std::future<void>> closing; // the last batch's replaced files, being closed
    FolderReport reportUnsynced;
    bool folderSyncFailed = false;
    std::vector<Entry> entries;
    std::future<bool> background; // the batch committed meanwhile
    using FileKey = std::pair<dev_t, ino_t>;
    mutable std::mutex filesMutex;     // for the two sets of files, which workers read
    std::set<FileKey> backgroundFiles; // its files, for holds()
    std::set<FileKey> entryFiles;      // the files of `entries`, for holds()
    int writerCount = 0;
    QByteArray failedName;
    FileError failedWhy;
};
