// SPDX-License-Identifier: MIT
#include "filemetadata.h"

#include <QByteArray>
#include <QList>
#include <cerrno>
#include <cstring>
#include <sys/xattr.h>
#include <unistd.h>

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

bool fail(QString *why, const char *what, int error)
{
    *why = QString::fromLatin1(what) + QStringLiteral(": ") + systemError(error);
    return false;
}

// A new file may have inherited attributes, a default access list above all, that `from`
// lacks; those go, and every one that `from` has is set unless it is there already.
bool carryAttributes(int from, int to, QString *why)
{
    QList<QByteArray> fromNames;
    QList<QByteArray> toNames;
    if (!attributeNames(from, &fromNames))
        return fail(why, "cannot list the extended attributes", errno);
    if (!attributeNames(to, &toNames))
        return fail(why, "cannot list the extended attributes", errno);
    for (const QByteArray &name : toNames) {
        if (!fromNames.contains(name) && ::fremovexattr(to, name.constData()) != 0)
            return fail(why, "cannot remove an inherited extended attribute", errno);
    }
    for (const QByteArray &name : fromNames) {
        QByteArray value;
        if (!attributeValue(from, name, &value))
            return fail(why, "cannot read an extended attribute", errno);
        QByteArray present;
        if (toNames.contains(name) && attributeValue(to, name, &present) && present == value)
            continue;
        if (::fsetxattr(to, name.constData(), value.constData(), static_cast<size_t>(value.size()),
                        0) != 0)
            return fail(why, "cannot keep an extended attribute", errno);
    }
    return true;
}

} // namespace

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool carryMetadata(int from, const struct stat &fromStatus, int to, QString *why)
{
    struct stat toStatus
    {
    };
    if (::fstat(to, &toStatus) != 0)
        return fail(why, "cannot read the file's status", errno);
    if (toStatus.st_uid != fromStatus.st_uid || toStatus.st_gid != fromStatus.st_gid) {
        const uid_t owner = toStatus.st_uid != fromStatus.st_uid ? fromStatus.st_uid : uid_t(-1);
        const gid_t group = toStatus.st_gid != fromStatus.st_gid ? fromStatus.st_gid : gid_t(-1);
        if (::fchown(to, owner, group) != 0)
            return fail(why, "cannot keep the owner", errno);
    }
    if (!carryAttributes(from, to, why))
        return false;
    // Last, since a change of owner clears the set-user-ID and set-group-ID bits, and setting an
    // access list sets the group bits from its mask.
    if (::fchmod(to, fromStatus.st_mode & 07777) != 0)
        return fail(why, "cannot keep the permissions", errno);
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

bool restorePrivileges(int fd, const WriteKilledPrivileges &privileges, QString *why)
{
    if (privileges.mode != 0 && ::fchmod(fd, privileges.mode) != 0)
        return fail(why, "cannot keep the permissions", errno);
    if (!privileges.capabilities.isEmpty() &&
        ::fsetxattr(fd, capabilityAttribute, privileges.capabilities.constData(),
                    static_cast<size_t>(privileges.capabilities.size()), 0) != 0)
        return fail(why, "cannot keep an extended attribute", errno);
    return true;
}
