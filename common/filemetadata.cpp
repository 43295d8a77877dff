// SPDX-License-Identifier: MIT
#include "filemetadata.h"

#include <QByteArray>
#include <QList>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

// The names of the extended attributes that the process may see, or false.
bool attributeNames(int fd, QList<QByteArray> *names)
{
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP;
        QByteArray list(static_cast<int>(size), '\0');
        const ssize_t got = size > 0 ? ::flistxattr(fd, list.data(), static_cast<size_t>(size)) : 0;
        if (got < 0 && errno == ERANGE)
            continue; // the list grew in between
        if (got < 0)
            return false;
        names->clear();
        for (const QByteArray &name : list.left(static_cast<int>(got)).split('\0')) {
            if (!name.isEmpty())
                names->append(name);
        }
        return true;
    }
}

bool attributeValue(int fd, const QByteArray &name, QByteArray *value)
{
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, name.constData(), nullptr, 0);
        if (size < 0)
            return false;
        value->resize(static_cast<int>(size));
        const ssize_t got =
            size > 0 ? ::fgetxattr(fd, name.constData(), value->data(), static_cast<size_t>(size))
                     : 0;
        if (got < 0 && errno == ERANGE)
            continue;
        if (got < 0)
            return false;
        value->truncate(static_cast<int>(got));
        return true;
    }
}

bool fail(FileError *why, FileError::Kind what, int error)
{
    *why = FileError::failed(what, error);
    return false;
}

// A new file may have inherited attributes, a default access list above all, that `from`
// lacks; those go, and every one that `from` has is set unless it is there already.
bool carryAttributes(int from, int to, FileError *why)
{
    QList<QByteArray> fromNames;
    QList<QByteArray> toNames;
    if (!attributeNames(from, &fromNames))
        return fail(why, FileError::AttributesNotListed, errno);
    if (!attributeNames(to, &toNames))
        return fail(why, FileError::AttributesNotListed, errno);
    for (const QByteArray &name : toNames) {
        if (!fromNames.contains(name) && ::fremovexattr(to, name.constData()) != 0)
            return fail(why, FileError::InheritedAttributeNotRemoved, errno);
    }
    for (const QByteArray &name : fromNames) {
        QByteArray value;
        if (!attributeValue(from, name, &value))
            return fail(why, FileError::AttributeNotRead, errno);
        QByteArray present;
        if (toNames.contains(name) && attributeValue(to, name, &present) && present == value)
            continue;
        if (::fsetxattr(to, name.constData(), value.constData(), static_cast<size_t>(value.size()),
                        0) != 0)
            return fail(why, FileError::AttributeNotKept, errno);
    }
    return true;
}

} // namespace

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool carryMetadata(int from, const struct stat &fromStatus, int to, FileError *why)
{
    struct stat toStatus
    {
    };
    if (::fstat(to, &toStatus) != 0)
        return fail(why, FileError::StatusUnread, errno);
    if (toStatus.st_uid != fromStatus.st_uid || toStatus.st_gid != fromStatus.st_gid) {
        const uid_t owner = toStatus.st_uid != fromStatus.st_uid ? fromStatus.st_uid : uid_t(-1);
        const gid_t group = toStatus.st_gid != fromStatus.st_gid ? fromStatus.st_gid : gid_t(-1);
        if (::fchown(to, owner, group) != 0)
            return fail(why, FileError::OwnerNotKept, errno);
    }
    if (!carryAttributes(from, to, why))
        return false;
    // Last, since a change of owner clears the set-user-ID and set-group-ID bits, and setting an
    // access list sets the group bits from its mask.
    if (::fchmod(to, fromStatus.st_mode & 07777) != 0)
        return fail(why, FileError::PermissionsNotKept, errno);
    return true;
}

namespace {
const char capabilityAttribute[] = "security.capability";
}

WriteKilledPrivileges privilegesKilledByWriting(int fd, const struct stat &status)
{
    WriteKilledPrivileges privileges;
    if (status.st_mode & (S_ISUID | S_ISGID))
        privileges.mode = status.st_mode & 07777;
    if (!attributeValue(fd, capabilityAttribute, &privileges.capabilities))
        privileges.capabilities.clear();
    return privileges;
}

// Only what writing did take away is set again: the kernel keeps the set-group-ID bit for a
// member of the group, who could not set it.
bool restorePrivileges(int fd, const WriteKilledPrivileges &privileges, FileError *why)
{
    struct stat now
    {
    };
    if (::fstat(fd, &now) != 0)
        return fail(why, FileError::StatusUnread, errno);
    if (privileges.mode != 0 && (now.st_mode & 07777) != privileges.mode &&
        ::fchmod(fd, privileges.mode) != 0)
        return fail(why, FileError::PermissionsNotKept, errno);
    QByteArray present;
    if (!privileges.capabilities.isEmpty() &&
        !(attributeValue(fd, capabilityAttribute, &present) &&
          present == privileges.capabilities) &&
        ::fsetxattr(fd, capabilityAttribute, privileges.capabilities.constData(),
                    static_cast<size_t>(privileges.capabilities.size()), 0) != 0)
        return fail(why, FileError::AttributeNotKept, errno);
    return true;
}

namespace {

// Whether the process has `capability` in its effective set.
bool hasCapability(int capability)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    return (data[capability / 32].effective & (1u << (capability % 32))) != 0;
}

bool inGroup(gid_t group)
{
    if (::getegid() == group)
        return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int got = ::getgroups(count, groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, group) != groups.end();
}

} // namespace

FileError privilegesLostForGood(const WriteKilledPrivileges &privileges, const struct stat &status)
{
    // With CAP_FSETID the kernel keeps both bits. Otherwise it may take them away (the
    // set-group-ID bit only from those outside the group, on some kernels), and only a chmod
    // gives them back, which needs the owner, and for the set-group-ID bit a member of the group.
    const bool keptByKernel = hasCapability(CAP_FSETID);
    const bool mayChangeMode = status.st_uid == ::geteuid() || hasCapability(CAP_FOWNER);
    if ((privileges.mode & S_ISUID) && !keptByKernel && !mayChangeMode)
        return FileError::failed(FileError::SetUserIdWouldGo);
    if ((privileges.mode & S_ISGID) && (privileges.mode & S_IXGRP) && !keptByKernel &&
        !(mayChangeMode && inGroup(status.st_gid)))
        return FileError::failed(FileError::SetGroupIdWouldGo);
    if (!privileges.capabilities.isEmpty() && !hasCapability(CAP_SETFCAP))
        return FileError::failed(FileError::CapabilitiesWouldGo);
    return FileError();
}
