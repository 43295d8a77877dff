// SPDX-License-Identifier: MIT
#include "openedfile.h"

#include "filemetadata.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

FileSeam fileSeam = nullptr;

// Links followed on one name at most, as the kernel's own limit.
constexpr int linkLimit = 40;

bool trustedOwner(uid_t owner)
{
    return owner == 0 || owner == ::geteuid();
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

QString untrustedLinkReason()
{
    return QStringLiteral("it leads through a symbolic link owned by another user");
}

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

OpenedFile::~OpenedFile()
{
    if (fd >= 0)
        ::close(fd);
    if (folderFd >= 0)
        ::close(folderFd);
}

bool OpenedFile::fail(const QString &why)
{
    if (error.isEmpty())
        error = why;
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    return false;
}

bool OpenedFile::failWithSystemError(int errorNumber)
{
    if (error.isEmpty())
        errorCode = errorNumber;
    return fail(systemError(errorNumber));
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
    Descriptor current;
    auto restartAt = [&](const QByteArray &path) {
        const bool absolute = path.startsWith('/');
        current.reset(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
        walked = absolute ? QByteArray("/") : QByteArray();
        return current.get() >= 0;
    };
    if (!restartAt(rest))
        return failWalk(errno);
    int linksFollowed = 0;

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
        Descriptor next(
            ::openat(current.get(), component.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (next.get() < 0) {
            if (errno == ENOENT && last && missing == MayBeMissing) {
                settle(current.release(), walked, component);
                writeError = 0;
                return WalkDone;
            }
            return failWalk(errno);
        }
        struct stat status
        {
        };
        if (::fstat(next.get(), &status) != 0)
            return failWalk(errno);
        if (S_ISLNK(status.st_mode)) {
            if (!trustedOwner(status.st_uid)) {
                fail(untrustedLinkReason());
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
        if (S_ISDIR(status.st_mode)) {
            if (last)
                return failWalk(EISDIR);
            walked = joined(walked, component);
            current.reset(next.release());
            continue;
        }
        if (!last)
            return failWalk(ENOTDIR);
        if (!S_ISREG(status.st_mode)) {
            fail(QStringLiteral("Not a regular file"));
            return WalkFailed;
        }
        // The file itself, opened in its folder without following anything; should the name
        // have been swapped since it was looked at, the two differ and the walk starts again.
        int opened = -1;
        writeError = EBADF;
        if (access == ReadWrite) {
            opened = ::openat(current.get(), component.constData(),
                              O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
            writeError = opened < 0 ? errno : 0;
        }
        if (opened < 0)
            opened = ::openat(current.get(), component.constData(),
                              O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (opened < 0)
            return errno == ELOOP || errno == ENOENT ? WalkAgain : failWalk(errno);
        Descriptor file(opened);
        if (::fstat(file.get(), &fileStatus) != 0)
            return failWalk(errno);
        if (fileStatus.st_dev != status.st_dev || fileStatus.st_ino != status.st_ino)
            return WalkAgain;
        // Reads and writes wait as on any regular file.
        ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
        fd = file.release();
        settle(current.release(), walked, component);
        return WalkDone;
    }
}

OpenedFile::WalkResult OpenedFile::failWalk(int errorNumber)
{
    failWithSystemError(errorNumber);
    return WalkFailed;
}

void OpenedFile::settle(int folderDescriptor, const QByteArray &folderName,
                        const QByteArray &leafInFolder)
{
    folderFd = folderDescriptor;
    folder = folderName.isEmpty() ? QByteArray(".") : folderName;
    leaf = leafInFolder;
}

QByteArray OpenedFile::pathBeside(const QByteArray &siblingLeaf) const
{
    return joined(folder, siblingLeaf);
}

bool OpenedFile::nameStillLeadsHere() const
{
    const OpenedFile again(name, ReadOnly, exists() ? MustExist : MayBeMissing);
    if (!again.isOpen() || again.exists() != exists())
        return false;
    if (!exists())
        return true;
    return again.status().st_dev == fileStatus.st_dev && again.status().st_ino == fileStatus.st_ino;
}

OpenedFile::LockResult OpenedFile::tryLock(bool exclusive)
{
    if (fd < 0)
        return Locked; // nothing to lock yet: a new file
    for (;;) {
        if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0)
            return Locked;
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
    for (;;) {
        if (::flock(fd, exclusive ? LOCK_EX : LOCK_SH) == 0)
            return Locked;
        if (errno == EINTR)
            continue;
        return errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL ? Unsupported : LockFailed;
    }
}
