// SPDX-License-Identifier: MIT
#pragma once

// The test store's control file (see slowstore.cpp): read again whenever it changes, and asked at
// the start of every operation how long to wait and whether to fail.
#include <string>

enum Operation : unsigned {
    Getattr,
    Readlink,
    Mknod,
    Mkdir,
    Unlink,
    Rmdir,
    Symlink,
    Rename,
    Link,
    Chmod,
    Chown,
    Truncate,
    Open,
    Read,
    Write,
    Statfs,
    Flush,
    Fsync,
    Setxattr,
    Getxattr,
    Listxattr,
    Removexattr,
    Opendir,
    Readdir,
    Fsyncdir,
    Access,
    Create,
    Utimens,
    Fallocate,
    Lseek,
    OperationCount
};

// The control file, as an absolute path.
void setControlPath(const std::string &path);
// Waits as long as the settings say for `operation`, then returns 0 when it goes on, or the
// error it is to fail with.
int enterOperation(Operation operation);
