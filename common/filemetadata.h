// SPDX-License-Identifier: MIT
#pragma once

#include "fileerror.h"

#include <QByteArray>
#include <QString>
#include <sys/stat.h>

// What a file has besides its bytes: owner, group, permission bits and extended attributes (the
// access control list among them, as the kernel stores it). Both take open file descriptors, so
// that what is checked is what gets written.

// Gives the file `to` the owner, group, mode and extended attributes of `from`, whose status is
// `fromStatus`. False, with the reason in `why`, when any of it cannot be given: an ordinary
// user cannot hand a file to another user, nor to a group that the user is not a member of.
bool carryMetadata(int from, const struct stat &fromStatus, int to, FileError *why);

// What writing a file takes away from it: the set-user-ID and set-group-ID bits, and file
// capabilities. Read before the writing, to be given back after it.
struct WriteKilledPrivileges
{
    mode_t mode = 0;         // the permission bits, when they hold either bit; otherwise 0
    QByteArray capabilities; // the attribute's value, or empty
};
WriteKilledPrivileges privilegesKilledByWriting(int fd, const struct stat &status);
bool restorePrivileges(int fd, const WriteKilledPrivileges &privileges, FileError *why);
// Why writing the file whose status is `status` would take `privileges` away for good, decided by
// the process's capabilities and groups before anything is written; empty when all of them can
// be kept or given back. The set-user-ID bit needs CAP_FSETID or the file's owner (or
// CAP_FOWNER), the set-group-ID bit CAP_FSETID or an owner who is a member of the file's group,
// a file capability CAP_SETFCAP.
FileError privilegesLostForGood(const WriteKilledPrivileges &privileges, const struct stat &status);

// The reason for a failed system call, as the C library words it.
QString systemError(int error);
