// SPDX-License-Identifier: MIT
#include "writebatch.h"

#include <QFile>
#include <QMap>
#include <QPair>
#include <QSet>
#include <cstdio>
#include <future>
#include <linux/magic.h>
#include <sys/resource.h>
#include <sys/vfs.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

WriteBatch::WriteBatch(Report reportDone, FolderReport reportFolderUnsynced, int mostFiles)
    : report(std::move(reportDone)), reportUnsynced(std::move(reportFolderUnsynced))
{
    struct rlimit files
    {
    };
    const rlim_t room = ::getrlimit(RLIMIT_NOFILE, &files) == 0 ? files.rlim_cur : 1024;
    // Three for each writer (the file, its folder, the new bytes or the copy), two more for each
    // writer of the batch before, whose files are still being closed, and a few for the file
    // being read, its folder and the streams.
    // Half of them: the other half is for the files that workers have ahead of their turn.
    writerLimit = static_cast<int>(
        qBound<rlim_t>(1, room > 32 ? (room / 2 - 16) / 5 : 1, rlim_t(qMax(1, mostFiles))));
}

WriteBatch::~WriteBatch()
{
    waitForBackground();
    waitForClosing();
}

void WriteBatch::waitForClosing()
{
    for (std::future<void> &part : closing)
        part.wait();
    closing.clear();
}

bool WriteBatch::add(const QByteArray &name, int changes, std::unique_ptr<SafeFileWriter> writer,
                     const QByteArray &messages)
{
    const bool finished = !writer || writer->finish();
    if (writer) {
        ++writerCount;
        const std::lock_guard<std::mutex> lock(filesMutex);
        entryFiles.emplace(writer->originalStatus().st_dev, writer->originalStatus().st_ino);
    }
    entries.push_back(Entry{name, changes, std::move(writer), messages});
    return finished;
}

void WriteBatch::addMessages(const QByteArray &messages)
{
    if (!messages.isEmpty())
        entries.push_back(Entry{QByteArray(), -1, nullptr, messages});
}

bool WriteBatch::holds(const struct stat &status) const
{
    const FileKey file(status.st_dev, status.st_ino);
    const std::lock_guard<std::mutex> lock(filesMutex);
    return backgroundFiles.count(file) != 0 || entryFiles.count(file) != 0;
}

namespace {

// `work` on a thread of its own, or, where the process may start no more threads (a limit on
// its memory or its tasks), later on the calling thread, when its result is asked for.
template <typename Work>
auto onAnotherThread(Work work) -> std::future<decltype(work())>
{
    try {
        return std::async(std::launch::async, work);
    } catch (const std::system_error &) {
        return std::async(std::launch::deferred, work);
    }
}

// The bytes that the whole system has yet to write out, from /proc/meminfo's "Dirty:", or -1.
qint64 dirtyBytes()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : meminfo.readAll().split('\n')) {
        if (line.startsWith("Dirty:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

// Whether the file system that `fd` is on keeps its files in memory alone: nothing there
// outlives the machine, and no sync of a file or a folder has anything to write.
bool inMemoryOnly(int fd)
{
    struct statfs fileSystem
    {
    };
    if (::fstatfs(fd, &fileSystem) != 0)
        return false;
    const auto type = static_cast<unsigned long>(fileSystem.f_type);
    return type == TMPFS_MAGIC || type == RAMFS_MAGIC;
}

// Whether a sync of the file system that `fd` is on makes its files durable, device cache and
// all, and leaves each file's own write-back errors for its descriptor to find without another
// flush. Known of ext4, XFS and btrfs, and so of a file system in memory, where there is nothing
// to make durable: a sync of each file there would only cost its call. Not so elsewhere: on
// overlayfs a file's pages and errors are the upper file's, not those of the file the
// descriptor holds; on FUSE the sync does not reach the server; on vfat and exfat it flushes no
// device cache.
bool syncOfFileSystemCoversItsFiles(int fd)
{
    struct statfs fileSystem
    {
    };
    if (::fstatfs(fd, &fileSystem) != 0)
        return false;
    switch (static_cast<unsigned long>(fileSystem.f_type)) {
    case EXT4_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
        return true;
    default:
        return false;
    }
}

} // namespace

// Makes the new bytes of the first `end` entries durable. One sync of each file system they are
// on writes them out together; each file then asks only whether its own write-back failed,
// which finds the first one that did. But a file system's sync also waits for every other
// program's unwritten bytes: where there are many more of those than the batch's own, where the
// file system's sync fails, or where it is not known to cover its files, each file is synced by
// its own descriptor as well, several at once. Returns how many entries are durable.
std::size_t WriteBatch::syncTogether(std::vector<Entry> &batchEntries, std::size_t end)
{
    qint64 own = 0;
    for (std::size_t i = 0; i < end; ++i) {
        if (batchEntries[i].writer)
            own += batchEntries[i].writer->bytesWritten();
    }
    const qint64 dirty = dirtyBytes();
    const bool othersWriting = dirty > own + (qint64(64) << 20);
    QSet<dev_t> tried;
    QSet<dev_t> synced; // the file systems whose sync succeeded
    if (!othersWriting) {
        for (std::size_t i = 0; i < end; ++i) {
            SafeFileWriter *writer = batchEntries[i].writer.get();
            if (!writer || tried.contains(writer->originalStatus().st_dev))
                continue;
            tried.insert(writer->originalStatus().st_dev);
            if (::syncfs(writer->outputDescriptor()) == 0 &&
                syncOfFileSystemCoversItsFiles(writer->outputDescriptor()))
                synced.insert(writer->originalStatus().st_dev);
        }
    }
    const auto durableOnItsOwn = [&synced](SafeFileWriter &writer) {
        return synced.contains(writer.originalStatus().st_dev) ? writer.confirmSynced()
                                                               : writer.sync();
    };
    // A sync by a file's own descriptor flushes the device each time: several at once share the
    // wait. Each file's asking after a sync of its file system costs next to nothing.
    const std::size_t threads = synced.size() == tried.size() && !othersWriting ? 1 : 8;
    std::vector<std::future<std::size_t>> syncing;
    for (std::size_t t = 0; t < threads; ++t) {
        const auto syncShare = [&batchEntries, &durableOnItsOwn, t, threads, end] {
            for (std::size_t i = t; i < end; i += threads) {
                if (batchEntries[i].writer && !durableOnItsOwn(*batchEntries[i].writer))
                    return i;
            }
            return end;
        };
        syncing.push_back(threads > 1 ? onAnotherThread(syncShare)
                                      : std::async(std::launch::deferred, syncShare));
    }
    std::size_t durable = end;
    for (std::future<std::size_t> &part : syncing)
        durable = qMin(durable, part.get());
    return durable;
}

bool WriteBatch::waitForBackground()
{
    if (!background.valid())
        return true;
    const bool committed = background.get();
    const std::lock_guard<std::mutex> lock(filesMutex);
    backgroundFiles.clear();
    return committed;
}

bool WriteBatch::commitInBackground()
{
    if (!waitForBackground() || !failedName.isEmpty())
        return false;
    {
        const std::lock_guard<std::mutex> lock(filesMutex);
        backgroundFiles = std::move(entryFiles);
        entryFiles.clear();
    }
    auto batch = std::make_shared<std::vector<Entry>>(std::move(entries));
    entries.clear();
    writerCount = 0;
    background = onAnotherThread([this, batch] { return commitEntries(*batch); });
    return true;
}

bool WriteBatch::commit()
{
    // A batch that failed in the background stays the failure to report.
    if (!waitForBackground() || !failedName.isEmpty())
        return false;
    const bool committed = commitEntries(entries);
    entries.clear();
    {
        const std::lock_guard<std::mutex> lock(filesMutex);
        entryFiles.clear();
    }
    writerCount = 0;
    return committed;
}

// Runs on the run's thread or in the background, never both at once.
bool WriteBatch::commitEntries(std::vector<Entry> &batchEntries)
{
    std::size_t end = 0; // the batchEntries that got through every stage so far
    while (end < batchEntries.size() &&
           (!batchEntries[end].writer || batchEntries[end].writer->finish()))
        ++end;
    end = syncTogether(batchEntries, end);
    std::size_t published = 0;
    // Each folder synced once, by the first writer that renamed a file in it.
    QMap<QPair<dev_t, ino_t>, std::size_t> folders;
    int lastFolder = -1; // the files of a folder share its descriptor, and come together
    for (; published < end; ++published) {
        SafeFileWriter *writer = batchEntries[published].writer.get();
        if (!writer)
            continue;
        if (!writer->publish())
            break;
        const int folderDescriptor = writer->openedFile().folderDescriptor();
        struct stat folder
        {
        };
        if (!writer->writesInPlace() && folderDescriptor != lastFolder &&
            ::fstat(folderDescriptor, &folder) == 0) {
            lastFolder = folderDescriptor;
            if (!folders.contains(qMakePair(folder.st_dev, folder.st_ino)))
                folders.insert(qMakePair(folder.st_dev, folder.st_ino), published);
        }
    }
    // The folders are synced at once, each on a thread of its own: a journaling file system
    // makes concurrent syncs durable together rather than one after the other. In memory, a
    // sync has nothing to wait for, and a thread would cost more than the call.
    QMap<std::size_t, FileError> unsyncedFolders; // by the entry that synced it
    std::vector<std::pair<std::size_t, std::future<FileError>>> syncing;
    for (const std::size_t entry : folders) {
        const int folder = batchEntries[entry].writer->openedFile().folderDescriptor();
        const auto syncIt = [folder] {
            FileError why;
            SafeFileWriter::syncFolder(folder, &why);
            return why;
        };
        syncing.emplace_back(entry, inMemoryOnly(folder) ? std::async(std::launch::deferred, syncIt)
                                                         : onAnotherThread(syncIt));
    }
    for (auto &folder : syncing) {
        const FileError why = folder.second.get();
        if (!why.isEmpty())
            unsyncedFolders.insert(folder.first, why);
    }
    // A summary says that the file's new contents are on disk: where a folder's sync failed,
    // a renamed file of the batch may come back with its old contents after a crash or as the
    // disk fails, and a failing folder sync speaks for the device, so none of the batch's
    // renamed files is summed up; they are named together instead. Files written in place are
    // synced on their own, and unchanged ones are as they were.
    QList<QByteArray> mayBeLost;
    for (std::size_t i = 0; !unsyncedFolders.isEmpty() && i < published; ++i) {
        if (batchEntries[i].writer && !batchEntries[i].writer->writesInPlace())
            mayBeLost.append(batchEntries[i].name);
    }
    for (std::size_t i = 0; i < published; ++i) {
        if (!batchEntries[i].messages.isEmpty())
            std::fwrite(batchEntries[i].messages.constData(), 1,
                        static_cast<size_t>(batchEntries[i].messages.size()), stderr);
        if (batchEntries[i].changes < 0)
            continue;
        if (mayBeLost.isEmpty() || !batchEntries[i].writer ||
            batchEntries[i].writer->writesInPlace())
            report(batchEntries[i].name, batchEntries[i].changes);
    }
    if (!unsyncedFolders.isEmpty()) {
        reportUnsynced(mayBeLost, unsyncedFolders.first());
        folderSyncFailed = true;
    }
    if (published < batchEntries.size()) {
        if (!batchEntries[published].messages.isEmpty())
            std::fwrite(batchEntries[published].messages.constData(), 1,
                        static_cast<size_t>(batchEntries[published].messages.size()), stderr);
        SafeFileWriter *failed = batchEntries[published].writer.get();
        failed->abandon();
        failedName = batchEntries[published].name;
        failedWhy = failed->error();
    }
    // The published writers of files replaced by rename are closed on another thread: closing
    // the last descriptor of the file that the rename replaced frees its blocks, which takes
    // longer than the rename. Destroying the writers that were not published leaves their
    // targets as they were; that, and closing files written in place, whose lock another open
    // in this run may wait for, is done here.
    std::vector<std::unique_ptr<SafeFileWriter>> replaced;
    for (std::size_t i = 0; i < published; ++i) {
        if (batchEntries[i].writer && !batchEntries[i].writer->writesInPlace())
            replaced.push_back(std::move(batchEntries[i].writer));
    }
    batchEntries.clear();
    waitForClosing();
    // On a few threads: the kernel frees the blocks of several files at once.
    constexpr std::size_t closers = 4;
    const std::size_t share = (replaced.size() + closers - 1) / closers;
    for (std::size_t from = 0; from < replaced.size(); from += share) {
        std::vector<std::unique_ptr<SafeFileWriter>> part;
        for (std::size_t i = from; i < qMin(from + share, replaced.size()); ++i)
            part.push_back(std::move(replaced[i]));
        auto writers =
            std::make_shared<std::vector<std::unique_ptr<SafeFileWriter>>>(std::move(part));
        closing.push_back(onAnotherThread([writers] { writers->clear(); }));
    }
    return failedName.isEmpty();
}
