// SPDX-License-Identifier: MIT
#include "siblingfiles.h"

#include "openedfile.h"

#include <QMap>
#include <QPair>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/xattr.h>
#include <unistd.h>

const char temporaryTag[] = ".new-";
const char partialCopyTag[] = ".copy-";
const char oldCopyTag[] = ".old-";
const char interruptedMark[] = "user.kalvenor.old-contents";

namespace {

constexpr int suffixLength = 6;

QByteArray randomSuffix()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray suffix(suffixLength, '\0');
    for (char &c : suffix)
        c = letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return suffix;
}

} // namespace

QByteArray siblingLeaf(const QByteArray &leaf, const char *tag, const QByteArray &suffix)
{
    const auto room = NAME_MAX - 1 - QByteArray(tag).size() - suffix.size();
    return "." + leaf.left(static_cast<int>(room)) + tag + suffix;
}

bool isSiblingOf(const QByteArray &entry, const QByteArray &leaf, const char *tag)
{
    const QByteArray whole = "." + leaf + tag;
    // A name shortened to fit could be another file's: only whole names are recognised.
    if (whole.size() + suffixLength > NAME_MAX || entry.size() != whole.size() + suffixLength ||
        !entry.startsWith(whole))
        return false;
    return std::all_of(entry.cend() - suffixLength, entry.cend(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

namespace {

// Writers on several threads share the listings.
std::mutex listingsMutex;
bool keepListings = false;
QMap<QPair<dev_t, ino_t>, QList<QByteArray>> keptListings;

QPair<dev_t, ino_t> folderKey(int folder)
{
    struct stat status
    {
    };
    if (::fstat(folder, &status) != 0)
        return qMakePair(dev_t(0), ino_t(0));
    return qMakePair(status.st_dev, status.st_ino);
}

bool mayBeLeftover(const QByteArray &entry)
{
    return entry.startsWith('.') && (entry.contains(temporaryTag) ||
                                     entry.contains(partialCopyTag) || entry.contains(oldCopyTag));
}

bool listFolder(int folder, QList<QByteArray> *entries)
{
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR *listing = ::fdopendir(fd);
    if (!listing) {
        ::close(fd);
        return false;
    }
    while (const dirent *entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (mayBeLeftover(name))
            entries->append(name);
    }
    ::closedir(listing);
    std::sort(entries->begin(), entries->end());
    return true;
}

} // namespace

void keepFolderListings(bool keep)
{
    const std::lock_guard<std::mutex> lock(listingsMutex);
    keepListings = keep;
    keptListings.clear();
}

bool leftoverCandidates(int folder, QList<QByteArray> *entries)
{
    const std::lock_guard<std::mutex> lock(listingsMutex);
    if (!keepListings)
        return listFolder(folder, entries);
    const QPair<dev_t, ino_t> key = folderKey(folder);
    auto kept = keptListings.find(key);
    if (kept == keptListings.end()) {
        QList<QByteArray> listed;
        if (!listFolder(folder, &listed))
            return false;
        kept = keptListings.insert(key, listed);
    }
    *entries = kept.value();
    return true;
}

void forgetLeftover(int folder, const QByteArray &entry)
{
    const std::lock_guard<std::mutex> lock(listingsMutex);
    if (keepListings)
        keptListings[folderKey(folder)].removeAll(entry);
}

int createSibling(int folder, const QByteArray &leaf, const char *tag, mode_t mode,
                  QByteArray *created, QByteArray *suffix)
{
    return createSibling(folder, leaf, tag, mode, created, suffix,
                         [](const QByteArray &) { return true; });
}

int createSibling(int folder, const QByteArray &leaf, const char *tag, mode_t mode,
                  QByteArray *created, QByteArray *suffix,
                  const std::function<bool(const QByteArray &name)> &beforeCreating)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        *suffix = randomSuffix();
        *created = siblingLeaf(leaf, tag, *suffix);
        if (!beforeCreating(*created))
            return -1;
        const int fd = ::openat(folder, created->constData(),
                                O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// File systems without RENAME_NOREPLACE (NFS, some FUSE ones) get a hard link, which refuses an
// existing name as well, and the old name removed.
bool renameWithoutReplacing(int folder, const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(folder, from.constData(), folder, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    if (::linkat(folder, from.constData(), folder, to.constData(), 0) != 0)
        return false;
    if (::unlinkat(folder, from.constData(), 0) == 0)
        return true;
    const int reason = errno;
    ::unlinkat(folder, to.constData(), 0);
    errno = reason;
    return false;
}

QByteArray absolutePathOf(int fd)
{
    QByteArray path(PATH_MAX, '\0');
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t size = ::readlink(link.constData(), path.data(), size_t(path.size()));
    return size > 0 && size < path.size() ? path.left(int(size)) : QByteArray();
}

bool sameFile(const struct stat &one, const struct stat &other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Only a name that a writer gives its copy: `.NAME.old-` and six letters or digits.
bool isOldCopyName(const QByteArray &leaf)
{
    const QByteArray tag = oldCopyTag;
    if (!leaf.startsWith('.') || leaf.size() < 1 + 1 + tag.size() + suffixLength)
        return false;
    const QByteArray suffix = leaf.right(suffixLength);
    return leaf.mid(leaf.size() - suffixLength - tag.size(), tag.size()) == tag &&
           std::all_of(suffix.cbegin(), suffix.cend(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
           });
}

QByteArray keptOldContents(const OpenedFile &file)
{
    if (!file.exists())
        return QByteArray();
    const int fd = file.descriptor();
    QByteArray copyPath(PATH_MAX, '\0');
    const ssize_t size = ::fgetxattr(fd, interruptedMark, copyPath.data(), size_t(copyPath.size()));
    if (size >= 0) {
        copyPath.truncate(int(size));
        const QByteArray copyLeaf = copyPath.mid(copyPath.lastIndexOf('/') + 1);
        // Anyone who may write the file may write its mark: a mark that names no copy of ours
        // is not one.
        if (!isOldCopyName(copyLeaf))
            return QByteArray();
        // Looked for beside the name first, as the user named the file; the folder may have
        // moved since the mark was made.
        struct stat copyStatus
        {
        };
        if (::fstatat(file.folderDescriptor(), copyLeaf.constData(), &copyStatus,
                      AT_SYMLINK_NOFOLLOW) == 0)
            return file.pathBeside(copyLeaf);
        const int besideError = errno;
        if (::lstat(copyPath.constData(), &copyStatus) == 0)
            return copyPath;
        // Put back by hand, and removed: the mark goes too. Any other failure to look keeps it.
        if (besideError == ENOENT && errno == ENOENT) {
            if (file.writable())
                ::fremovexattr(fd, interruptedMark);
            return QByteArray();
        }
        return copyPath;
    }
    if (errno != ENOTSUP && errno != EOPNOTSUPP)
        return QByteArray();
    QList<QByteArray> entries;
    if (!leftoverCandidates(file.folderDescriptor(), &entries))
        return QByteArray();
    for (const QByteArray &entry : entries) {
        if (isSiblingOf(entry, file.leafName(), oldCopyTag) && isOldCopyName(entry))
            return file.pathBeside(entry);
    }
    return QByteArray();
}

namespace {

// `.LEAF` + `tag` + six letters or digits: the LEAF, or empty where `entry` is no such name.
QByteArray leafOfSibling(const QByteArray &entry, const char *tag)
{
    const int tagSize = int(qstrlen(tag));
    const QByteArray leaf = entry.mid(1, entry.size() - 1 - tagSize - suffixLength);
    return !leaf.isEmpty() && isSiblingOf(entry, leaf, tag) ? leaf : QByteArray();
}

// Removes `entry`, a regular file, from `folder`; true when it is gone, removed here or not there
// at all. `removed` gets `shown` where it was removed here.
bool removeRegularFile(int folder, const QByteArray &entry, const QByteArray &shown,
                       QList<QByteArray> *removed)
{
    struct stat status
    {
    };
    if (::fstatat(folder, entry.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISREG(status.st_mode) || ::unlinkat(folder, entry.constData(), 0) != 0)
        return false;
    removed->append(shown);
    forgetLeftover(folder, entry);
    return true;
}

bool isThere(int folder, const QByteArray &entry)
{
    struct stat status
    {
    };
    return ::fstatat(folder, entry.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 ||
           errno != ENOENT;
}

// The copy that the mark names while it is unfinished, `copyPath`, and the `.old-` that it may
// have become just before a kill, while the file was still untouched: removed from a folder
// where the name that the copy was made beside leads to the file. True when neither is left.
bool removeMarkedCopy(const OpenedFile &file, const QByteArray &copyPath,
                      QList<QByteArray> *removed)
{
    const QByteArray copyLeaf = copyPath.mid(copyPath.lastIndexOf('/') + 1);
    const QByteArray leaf = leafOfSibling(copyLeaf, partialCopyTag);
    if (leaf.isEmpty())
        return false; // names no copy of ours: it stays, as harmless as it is
    const QByteArray oldLeaf = siblingLeaf(leaf, oldCopyTag, copyLeaf.right(suffixLength));
    // Beside the name first, as keptOldContents() looks: the folder may have moved since.
    const int besideFolder = file.folderDescriptor();
    if (leaf == file.leafName() &&
        (isThere(besideFolder, copyLeaf) || isThere(besideFolder, oldLeaf))) {
        const bool copyGone =
            removeRegularFile(besideFolder, copyLeaf, file.pathBeside(copyLeaf), removed);
        return removeRegularFile(besideFolder, oldLeaf, file.pathBeside(oldLeaf), removed) &&
               copyGone;
    }
    const QByteArray folderPath = copyPath.left(copyPath.size() - copyLeaf.size());
    const int folder = ::open(folderPath.isEmpty() ? "." : folderPath.constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return errno == ENOENT;
    struct stat named
    {
    };
    const bool leadsHere = ::fstatat(folder, leaf.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                           sameFile(named, file.status());
    bool gone = false;
    if (leadsHere) {
        const bool copyGone = removeRegularFile(folder, copyLeaf, copyPath, removed);
        gone = removeRegularFile(folder, oldLeaf, folderPath + oldLeaf, removed) && copyGone;
    } else {
        // That name leads elsewhere now: what lies beside it is left to its own writers.
        gone = !isThere(folder, copyLeaf) && !isThere(folder, oldLeaf);
    }
    ::close(folder);
    return gone;
}

} // namespace

QList<QByteArray> removeUnfinishedCopies(const OpenedFile &file)
{
    QList<QByteArray> removed;
    if (!file.exists() || !file.writable())
        return removed;
    const int fd = file.descriptor();
    QByteArray copyPath(PATH_MAX, '\0');
    const ssize_t size = ::fgetxattr(fd, interruptedMark, copyPath.data(), size_t(copyPath.size()));
    if (size > 0) {
        copyPath.truncate(int(size));
        if (removeMarkedCopy(file, copyPath, &removed))
            ::fremovexattr(fd, interruptedMark);
    }
    const int folder = file.folderDescriptor();
    QList<QByteArray> entries;
    if (leftoverCandidates(folder, &entries)) {
        for (const QByteArray &entry : entries) {
            if (isSiblingOf(entry, file.leafName(), temporaryTag) ||
                isSiblingOf(entry, file.leafName(), partialCopyTag))
                removeRegularFile(folder, entry, file.pathBeside(entry), &removed);
        }
    }
    std::sort(removed.begin(), removed.end());
    return removed;
}
