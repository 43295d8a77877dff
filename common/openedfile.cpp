// SPDX-License-Identifier: MIT
#include "openedfile.h"

#include <QHash>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

FileSeam fileSeam = nullptr;

// Links followed on one name at most, as the kernel's own limit.
constexpr int linkLimit = 40;

bool trustedOwner(uid_t owner)
{
    return owner == 0 || owner == ::geteuid();
}

// A folder descriptor that files opened in it share, and the cache that keeps them for a run.
struct FolderKept
{
    std::shared_ptr<FolderHandle> handle;
    QByteArray walked;
};
bool keepFolders = false;
// Files are opened on several threads at once in a run that keeps its folders.
std::mutex keptFoldersMutex;
QHash<QByteArray, FolderKept> keptFolders;
// Up to 256 folders, fewer where the process may open few files.
int keptFolderLimit()
{
    static const int limit = [] {
        struct rlimit files
        {
        };
        const rlim_t room = ::getrlimit(RLIMIT_NOFILE, &files) == 0 ? files.rlim_cur : 1024;
        return static_cast<int>(qBound<rlim_t>(1, room / 8, 256));
    }();
    return limit;
}

class Descriptor
{
public:
    explicit Descriptor(int descriptor = -1) : fd(descriptor) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd; }
    int release()
    {
        const int kept = fd;
        fd = -1;
        return kept;
    }
    void reset(int descriptor = -1)
    {
        if (fd >= 0)
            ::close(fd);
        fd = descriptor;
    }

private:
    int fd;
};

// The target of the link open on `linkFd`, or false with errno.
bool linkTarget(int linkFd, QByteArray *target)
{
    QByteArray buffer(PATH_MAX, '\0');
    const ssize_t size = ::readlinkat(linkFd, "", buffer.data(), size_t(buffer.size()));
    if (size < 0)
        return false;
    if (size >= buffer.size()) {
        errno = ENAMETOOLONG;
        return false;
    }
    *target = buffer.left(int(size));
    return true;
}

// `folder` + "/" + `component`, as a path for messages.
QByteArray joined(const QByteArray &folder, const QByteArray &component)
{
    if (folder.isEmpty() || folder == ".")
        return component;
    return folder.endsWith('/') ? folder + component : folder + '/' + component;
}

} // namespace

QByteArray shellQuoted(const QByteArray &name)
{
    QByteArray quoted = "'";
    for (const char c : name) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + '\'';
}

void setFileSeam(FileSeam seam)
{
    fileSeam = seam;
}

void passFileSeam(const char *moment, const QByteArray &name)
{
    if (fileSeam)
        fileSeam(moment, name);
}

OpenedFile::OpenedFile(const QByteArray &givenName, Access access, Missing missing)
    : name(givenName)
{
    resolve(access, missing);
}

FolderHandle::~FolderHandle()
{
    if (fd >= 0)
        ::close(fd);
}

void keepOpenedFolders(bool keep)
{
    const std::lock_guard<std::mutex> lock(keptFoldersMutex);
    keepFolders = keep;
    keptFolders.clear();
}

OpenedFile::~OpenedFile()
{
    if (fd >= 0)
        ::close(fd);
}

bool OpenedFile::fail(const FileError &why)
{
    if (failure.isEmpty())
        failure = why;
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    heldExclusively = false;
    return false;
}

bool OpenedFile::failWithSystemError(int errorNumber)
{
    return fail(FileError::failed(FileError::Opening, errorNumber));
}

bool OpenedFile::resolve(Access access, Missing missing)
{
    // A name swapped between the look and the open is walked again; another process that keeps
    // swapping it wins nothing but a refusal.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const WalkResult result = walk(access, missing);
        if (result != WalkAgain)
            return result == WalkDone;
    }
    return failWithSystemError(EAGAIN);
}

// Walks the path from the working folder or the root, a component at a time, on O_PATH
// descriptors that follow nothing by themselves. A link is checked on its own descriptor, then
// its target takes the place of the component in what is left to walk.
OpenedFile::WalkResult OpenedFile::walk(Access access, Missing missing)
{
    if (name.isEmpty())
        return failWalk(ENOENT);
    QByteArray rest = name;
    QByteArray walked; // the folder so far, as a path
    std::shared_ptr<FolderHandle> current;
    auto restartAt = [&](const QByteArray &path) {
        const bool absolute = path.startsWith('/');
        current = std::make_shared<FolderHandle>(
            ::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
        walked = absolute ? QByteArray("/") : QByteArray();
        return current->fd >= 0;
    };
    // The folder part of the name, walked once in a run that keeps its folders; only a walk that
    // followed no link is kept.
    const auto lastSlash = name.lastIndexOf('/');
    const QByteArray folderPart = lastSlash < 0 ? QByteArray() : name.left(lastSlash + 1);
    bool wasKept = false;
    {
        const std::lock_guard<std::mutex> lock(keptFoldersMutex);
        const auto kept = keepFolders ? keptFolders.constFind(folderPart) : keptFolders.constEnd();
        if (kept != keptFolders.constEnd()) {
            current = kept->handle;
            walked = kept->walked;
            wasKept = true;
        }
    }
    if (wasKept) {
        rest = name.mid(lastSlash + 1);
    } else if (!restartAt(rest)) {
        return failWalk(errno);
    }
    int linksFollowed = 0;
    auto keepFolder = [&] {
        const std::lock_guard<std::mutex> lock(keptFoldersMutex);
        if (!keepFolders || linksFollowed > 0 || wasKept)
            return;
        if (keptFolders.size() >= keptFolderLimit())
            keptFolders.clear();
        keptFolders.insert(folderPart, FolderKept{current, walked});
    };

    for (;;) {
        while (rest.startsWith('/'))
            rest.remove(0, 1);
        if (rest.isEmpty()) // the name ends in a folder
            return failWalk(EISDIR);
        const auto slash = rest.indexOf('/');
        const QByteArray component = slash < 0 ? rest : rest.left(slash);
        rest = slash < 0 ? QByteArray() : rest.mid(slash);
        const bool last = rest.isEmpty();
        if (component == ".")
            continue;
        if (last) {
            // The file itself, opened in its folder without following anything: a link there
            // fails the open and is looked at below, like any other.
            const WalkResult opened = openLast(current->fd, component, access);
            if (opened == WalkDone) {
                keepFolder();
                settle(current, walked, component);
                return WalkDone;
            }
            if (opened == WalkFailed && failure.errorNumber == ENOENT && missing == MayBeMissing) {
                failure = FileError();
                writeError = 0;
                settle(current, walked, component);
                return WalkDone;
            }
            if (opened != WalkAgain) // a link, to be followed or refused
                return opened;
        }
        Descriptor next(
            ::openat(current->fd, component.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (next.get() < 0) {
            // Gone between the two looks: the walk starts again.
            if (errno == ENOENT && last)
                return WalkAgain;
            return failWalk(errno);
        }
        struct stat status
        {
        };
        if (::fstat(next.get(), &status) != 0)
            return failWalk(errno);
        if (S_ISLNK(status.st_mode)) {
            if (!trustedOwner(status.st_uid)) {
                fail(FileError::failed(FileError::LinkRefused));
                return WalkFailed;
            }
            if (++linksFollowed > linkLimit)
                return failWalk(ELOOP);
            QByteArray target;
            if (!linkTarget(next.get(), &target))
                return failWalk(errno);
            if (target.isEmpty())
                return failWalk(ENOENT);
            rest = target + rest;
            if (target.startsWith('/') && !restartAt(target))
                return failWalk(errno);
            continue;
        }
        if (last) // no longer a link: swapped between the two looks
            return WalkAgain;
        if (!S_ISDIR(status.st_mode))
            return failWalk(ENOTDIR);
        walked = joined(walked, component);
        current = std::make_shared<FolderHandle>(next.release());
    }
}

// Opens the last component in `inFolder`, refusing what is not a regular file. WalkAgain when it
// is a symbolic link, for the walk to look at.
OpenedFile::WalkResult OpenedFile::openLast(int inFolder, const QByteArray &component,
                                            Access access)
{
    // Not blocking, so that opening a pipe returns at once; the check below then refuses it.
    const int flags = O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    int opened = -1;
    writeError = EBADF;
    if (access == ReadWrite) {
        opened = ::openat(inFolder, component.constData(), O_RDWR | flags);
        writeError = opened < 0 ? errno : 0;
        if (opened < 0 && (errno == ELOOP || errno == ENOENT))
            return errno == ELOOP ? WalkAgain : failWalk(ENOENT);
    }
    if (opened < 0)
        opened = ::openat(inFolder, component.constData(), O_RDONLY | flags);
    if (opened < 0)
        return errno == ELOOP ? WalkAgain : failWalk(errno);
    Descriptor file(opened);
    if (::fstat(file.get(), &fileStatus) != 0)
        return failWalk(errno);
    if (S_ISDIR(fileStatus.st_mode))
        return failWalk(EISDIR);
    if (!S_ISREG(fileStatus.st_mode)) {
        fail(FileError::failed(FileError::NotRegularFile));
        return WalkFailed;
    }
    fd = file.release();
    return WalkDone;
}

OpenedFile::WalkResult OpenedFile::failWalk(int errorNumber)
{
    failWithSystemError(errorNumber);
    return WalkFailed;
}

void OpenedFile::settle(std::shared_ptr<FolderHandle> folderHandle, const QByteArray &folderName,
                        const QByteArray &leafInFolder)
{
    folderDescriptorHandle = std::move(folderHandle);
    folder = folderName.isEmpty() ? QByteArray(".") : folderName;
    leaf = leafInFolder;
}

QByteArray OpenedFile::pathBeside(const QByteArray &siblingLeaf) const
{
    return joined(folder, siblingLeaf);
}

// Looked up in the folder the file was found in, where a rename would have put another file:
// that folder is where the new contents go.
bool OpenedFile::nameStillLeadsHere() const
{
    if (!exists())
        return true;
    struct stat now
    {
    };
    return ::fstatat(folderDescriptor(), leaf.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
           now.st_dev == fileStatus.st_dev && now.st_ino == fileStatus.st_ino;
}

OpenedFile::LockResult OpenedFile::tryLock(bool exclusive)
{
    if (fd < 0)
        return Locked; // nothing to lock yet: a new file
    // The descriptor keeps its exclusive lock until it is closed: a writer of a file that the
    // run locked asks again, and the kernel would only say the same.
    if (exclusive && heldExclusively)
        return Locked;
    for (;;) {
        if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) {
            heldExclusively = exclusive;
            return Locked;
        }
        if (errno == EINTR)
            continue;
        if (errno == EWOULDBLOCK)
            return Busy;
        return errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL ? Unsupported : LockFailed;
    }
}

OpenedFile::LockResult OpenedFile::lock(bool exclusive)
{
    if (fd < 0)
        return Locked;
    if (exclusive && heldExclusively)
        return Locked;
    for (;;) {
        if (::flock(fd, exclusive ? LOCK_EX : LOCK_SH) == 0) {
            heldExclusively = exclusive;
            return Locked;
        }
        if (errno == EINTR)
            continue;
        return errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL ? Unsupported : LockFailed;
    }
}
