// SPDX-License-Identifier: MIT
//
// slowstore: a pass-through FUSE file system for tests, which shows a backing folder at a mount
// point and can make it slow, and then failing, while the tests run, as a USB stick, a network
// share or a dying disk is.
//
// usage: slowstore BACKING MOUNTPOINT CONTROL [-f] [-s] [-d]
//
// CONTROL is a file of "key=value" lines, read again whenever it changes (its inode, size or
// modification time), checked at the start of every operation; a missing or empty file means a
// plain pass-through. Replace it whole (write beside it, then rename over it) so that no
// operation sees half a setting. The keys:
//
//   delay_ms=N        each delayed operation first sleeps N milliseconds (0: none)
//   delay_ops=LIST    which operations are delayed; default "disk"
//   fail_ops=LIST     which operations fail; default "none"
//   fail_after=N      the first N operations of fail_ops after this setting was read still
//                     succeed; the ones after fail (default 0: failing from now on)
//   fail_errno=NAME   the error the failing operations give: EIO (default), ENOSPC, EROFS,
//                     EDQUOT, or a number
//
// A LIST is a comma-separated list of operation names: getattr, readlink, mknod, mkdir, unlink,
// rmdir, symlink, rename, link, chmod, chown, truncate, open, read, write, statfs, flush,
// fsync, setxattr, getxattr, listxattr, removexattr, opendir, readdir, fsyncdir, access,
// create, utimens, fallocate, lseek; or "all"; or "disk", the operations that reach a disk's
// platter (read, write, fsync, fsyncdir, rename, link, unlink, create, mkdir, rmdir, truncate,
// fallocate); or "none". Closing a file or folder never fails and is never delayed.
//
// The store is mounted with default_permissions and allow_other, so that the kernel checks each
// caller's rights as on a local disk and other users may use it; files and folders made through
// it belong to their caller. Unlinked files go at once (no .fuse_hidden files) and nothing is
// cached, so that what a test sees in a folder is what the backing folder holds.
#define FUSE_USE_VERSION 31

#include "slowstorecontrol.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

int backing = -1;

#define ENTER(operation)                                                                           \
    do {                                                                                           \
        if (const int failure = enterOperation(operation))                                         \
            return -failure;                                                                       \
    } while (false)

// The path within the backing folder, for the *at() calls on its descriptor.
std::string inside(const char *path)
{
    while (*path == '/')
        ++path;
    return *path ? std::string(path) : std::string(".");
}

int result(int status)
{
    return status < 0 ? -errno : status;
}

void giveToCaller(const std::string &path)
{
    const fuse_context *caller = fuse_get_context();
    if (::fchownat(backing, path.c_str(), caller->uid, caller->gid, AT_SYMLINK_NOFOLLOW) != 0)
        std::fprintf(stderr, "slowstore: cannot give %s to its caller: %s\n", path.c_str(),
                     std::strerror(errno));
}

// The operations, named as fuse_operations names them.
namespace pass {

void *initialise(fuse_conn_info *, fuse_config *config)
{
    config->use_ino = 1;
    config->nullpath_ok = 1;
    config->hard_remove = 1;
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    return nullptr;
}

int getattr(const char *path, struct stat *status, fuse_file_info *info)
{
    ENTER(Getattr);
    if (info)
        return result(::fstat(int(info->fh), status));
    return result(::fstatat(backing, inside(path).c_str(), status, AT_SYMLINK_NOFOLLOW));
}

int readlink(const char *path, char *buffer, size_t size)
{
    ENTER(Readlink);
    const ssize_t length = ::readlinkat(backing, inside(path).c_str(), buffer, size - 1);
    if (length < 0)
        return -errno;
    buffer[length] = '\0';
    return 0;
}

int mknod(const char *path, mode_t mode, dev_t device)
{
    ENTER(Mknod);
    const std::string at = inside(path);
    if (::mknodat(backing, at.c_str(), mode, device) != 0)
        return -errno;
    giveToCaller(at);
    return 0;
}

int mkdir(const char *path, mode_t mode)
{
    ENTER(Mkdir);
    const std::string at = inside(path);
    if (::mkdirat(backing, at.c_str(), mode) != 0)
        return -errno;
    giveToCaller(at);
    return 0;
}

int unlink(const char *path)
{
    ENTER(Unlink);
    return result(::unlinkat(backing, inside(path).c_str(), 0));
}

int rmdir(const char *path)
{
    ENTER(Rmdir);
    return result(::unlinkat(backing, inside(path).c_str(), AT_REMOVEDIR));
}

int symlink(const char *target, const char *path)
{
    ENTER(Symlink);
    const std::string at = inside(path);
    if (::symlinkat(target, backing, at.c_str()) != 0)
        return -errno;
    giveToCaller(at);
    return 0;
}

int rename(const char *from, const char *to, unsigned int flags)
{
    ENTER(Rename);
    return result(::renameat2(backing, inside(from).c_str(), backing, inside(to).c_str(), flags));
}

int link(const char *from, const char *to)
{
    ENTER(Link);
    return result(::linkat(backing, inside(from).c_str(), backing, inside(to).c_str(), 0));
}

int chmod(const char *path, mode_t mode, fuse_file_info *info)
{
    ENTER(Chmod);
    if (info)
        return result(::fchmod(int(info->fh), mode));
    return result(::fchmodat(backing, inside(path).c_str(), mode, 0));
}

int chown(const char *path, uid_t owner, gid_t group, fuse_file_info *info)
{
    ENTER(Chown);
    if (info)
        return result(::fchown(int(info->fh), owner, group));
    return result(::fchownat(backing, inside(path).c_str(), owner, group, AT_SYMLINK_NOFOLLOW));
}

int truncate(const char *path, off_t size, fuse_file_info *info)
{
    ENTER(Truncate);
    if (info)
        return result(::ftruncate(int(info->fh), size));
    const int fd = ::openat(backing, inside(path).c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    const int status = result(::ftruncate(fd, size));
    ::close(fd);
    return status;
}

int open(const char *path, fuse_file_info *info)
{
    ENTER(Open);
    const int fd = ::openat(backing, inside(path).c_str(), info->flags & ~O_NOFOLLOW);
    if (fd < 0)
        return -errno;
    info->fh = uint64_t(fd);
    return 0;
}

int create(const char *path, mode_t mode, fuse_file_info *info)
{
    ENTER(Create);
    const std::string at = inside(path);
    const int fd = ::openat(backing, at.c_str(), info->flags | O_CREAT, mode);
    if (fd < 0)
        return -errno;
    const fuse_context *caller = fuse_get_context();
    if (::fchown(fd, caller->uid, caller->gid) != 0)
        std::fprintf(stderr, "slowstore: cannot give %s to its caller: %s\n", at.c_str(),
                     std::strerror(errno));
    info->fh = uint64_t(fd);
    return 0;
}

int read(const char *, char *buffer, size_t size, off_t offset, fuse_file_info *info)
{
    ENTER(Read);
    return int(result(int(::pread(int(info->fh), buffer, size, offset))));
}

int write(const char *, const char *buffer, size_t size, off_t offset, fuse_file_info *info)
{
    ENTER(Write);
    return int(result(int(::pwrite(int(info->fh), buffer, size, offset))));
}

int statfs(const char *, struct statvfs *status)
{
    ENTER(Statfs);
    return result(::fstatvfs(backing, status));
}

int flush(const char *, fuse_file_info *info)
{
    ENTER(Flush);
    return result(::close(::dup(int(info->fh))));
}

int release(const char *, fuse_file_info *info)
{
    ::close(int(info->fh));
    return 0;
}

int fsync(const char *, int dataOnly, fuse_file_info *info)
{
    ENTER(Fsync);
    return result(dataOnly ? ::fdatasync(int(info->fh)) : ::fsync(int(info->fh)));
}

// The xattr calls have no *at() form: they go through /proc's view of the backing descriptor.
std::string procPath(const char *path)
{
    return "/proc/self/fd/" + std::to_string(backing) + "/" + inside(path);
}

int setxattr(const char *path, const char *name, const char *value, size_t size, int flags)
{
    ENTER(Setxattr);
    return result(::lsetxattr(procPath(path).c_str(), name, value, size, flags));
}

int getxattr(const char *path, const char *name, char *value, size_t size)
{
    ENTER(Getxattr);
    return int(result(int(::lgetxattr(procPath(path).c_str(), name, value, size))));
}

int listxattr(const char *path, char *list, size_t size)
{
    ENTER(Listxattr);
    return int(result(int(::llistxattr(procPath(path).c_str(), list, size))));
}

int removexattr(const char *path, const char *name)
{
    ENTER(Removexattr);
    return result(::lremovexattr(procPath(path).c_str(), name));
}

// A folder's handle is its descriptor; each listing reads it through a copy of its own.
int opendir(const char *path, fuse_file_info *info)
{
    ENTER(Opendir);
    const int fd = ::openat(backing, inside(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    info->fh = uint64_t(fd);
    return 0;
}

int readdir(const char *, void *buffer, fuse_fill_dir_t fill, off_t, fuse_file_info *info,
            fuse_readdir_flags)
{
    ENTER(Readdir);
    const int copy = ::dup(int(info->fh));
    DIR *folder = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (!folder) {
        const int error = errno;
        if (copy >= 0)
            ::close(copy);
        return -error;
    }
    ::rewinddir(folder);
    errno = 0;
    while (const dirent *entry = ::readdir(folder)) {
        struct stat status
        {
        };
        status.st_ino = entry->d_ino;
        status.st_mode = mode_t(entry->d_type) << 12;
        if (fill(buffer, entry->d_name, &status, 0, fuse_fill_dir_flags(0)))
            break;
    }
    const int error = errno;
    ::closedir(folder);
    return -error;
}

int releasedir(const char *, fuse_file_info *info)
{
    ::close(int(info->fh));
    return 0;
}

int fsyncdir(const char *, int dataOnly, fuse_file_info *info)
{
    ENTER(Fsyncdir);
    const int fd = int(info->fh);
    return result(dataOnly ? ::fdatasync(fd) : ::fsync(fd));
}

int access(const char *path, int mode)
{
    ENTER(Access);
    return result(::faccessat(backing, inside(path).c_str(), mode, AT_SYMLINK_NOFOLLOW));
}

int utimens(const char *path, const struct timespec times[2], fuse_file_info *info)
{
    ENTER(Utimens);
    if (info)
        return result(::futimens(int(info->fh), times));
    return result(::utimensat(backing, inside(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}

int fallocate(const char *, int mode, off_t offset, off_t length, fuse_file_info *info)
{
    ENTER(Fallocate);
    return result(::fallocate(int(info->fh), mode, offset, length));
}

off_t lseek(const char *, off_t offset, int whence, fuse_file_info *info)
{
    ENTER(Lseek);
    const off_t position = ::lseek(int(info->fh), offset, whence);
    return position < 0 ? -errno : position;
}

} // namespace pass
} // namespace

int main(int argc, char *argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s BACKING MOUNTPOINT CONTROL [-f] [-s] [-d]\n", argv[0]);
        return 2;
    }
    backing = ::open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (backing < 0) {
        std::fprintf(stderr, "slowstore: cannot open %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    char *control = ::realpath(argv[3], nullptr);
    setControlPath(control ? control : argv[3]);
    std::free(control);

    fuse_operations operations{};
    operations.init = pass::initialise;
    operations.getattr = pass::getattr;
    operations.readlink = pass::readlink;
    operations.mknod = pass::mknod;
    operations.mkdir = pass::mkdir;
    operations.unlink = pass::unlink;
    operations.rmdir = pass::rmdir;
    operations.symlink = pass::symlink;
    operations.rename = pass::rename;
    operations.link = pass::link;
    operations.chmod = pass::chmod;
    operations.chown = pass::chown;
    operations.truncate = pass::truncate;
    operations.open = pass::open;
    operations.create = pass::create;
    operations.read = pass::read;
    operations.write = pass::write;
    operations.statfs = pass::statfs;
    operations.flush = pass::flush;
    operations.release = pass::release;
    operations.fsync = pass::fsync;
    operations.setxattr = pass::setxattr;
    operations.getxattr = pass::getxattr;
    operations.listxattr = pass::listxattr;
    operations.removexattr = pass::removexattr;
    operations.opendir = pass::opendir;
    operations.readdir = pass::readdir;
    operations.releasedir = pass::releasedir;
    operations.fsyncdir = pass::fsyncdir;
    operations.access = pass::access;
    operations.utimens = pass::utimens;
    operations.fallocate = pass::fallocate;
    operations.lseek = pass::lseek;

    std::vector<char *> arguments{argv[0], argv[2]};
    for (int i = 4; i < argc; ++i)
        arguments.push_back(argv[i]);
    static char options[] = "-odefault_permissions,allow_other,fsname=slowstore,subtype=slowstore";
    arguments.push_back(options);
    return fuse_main(int(arguments.size()), arguments.data(), &operations, nullptr);
}
