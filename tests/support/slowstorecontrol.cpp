// SPDX-License-Identifier: MIT
#include "slowstorecontrol.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>
#include <thread>

namespace {

// Decides how long an operation waits and which error it returns, from a text file of key=value
// lines. enterOperation() compares the file's stat data with that of the last reading; on a
// difference readSettings() builds a whole new Settings, with parseList() turning lists of names
// into bit sets. The settings, the stat data and the countdown are used under settingsMutex, but
// setControlPath() takes no lock, so it has to run before operations begin. The names here must
// keep the order of the Operation enum, as the index of a name is also its bit number.
const char *const operationNames[OperationCount] = {
    "getattr",  "readlink", "mknod",     "mkdir",       "unlink",    "rmdir",
    "symlink",  "rename",   "link",      "chmod",       "chown",     "truncate",
    "open",     "read",     "write",     "statfs",      "flush",     "fsync",
    "setxattr", "getxattr", "listxattr", "removexattr", "opendir",   "readdir",
    "fsyncdir", "access",   "create",    "utimens",     "fallocate", "lseek"};

using OperationSet = unsigned long long;
constexpr OperationSet bit(Operation operation)
{
    return 1ULL << operation;
}
constexpr OperationSet diskOperations = bit(Read) | bit(Write) | bit(Fsync) | bit(Fsyncdir) |
                                        bit(Rename) | bit(Link) | bit(Unlink) | bit(Create) |
                                        bit(Mkdir) | bit(Rmdir) | bit(Truncate) | bit(Fallocate);
// OperationCount is 30, so this sets bits 0 to 29; a count of 64 would make the shift undefined.
constexpr OperationSet allOperations = (1ULL << OperationCount) - 1;

struct Settings
{
    long delayMs = 0;
    // With delay_ms alone in the file, the delay falls on the disk operations, not on lookups such
    // as getattr.
    OperationSet delayed = diskOperations;
    OperationSet failing = 0;
    long failAfter = 0;
    int failErrno = EIO;
};

std::string controlPath;
std::mutex settingsMutex;
Settings settings;
struct stat controlSeen
{
};
// Counts down from fail_after and is set anew whenever the file is read again.
long failuresLeftToSkip = 0;

// Splits at commas: "write,rename" gives bits 14 and 7. The loop also takes the empty piece of an
// empty list or after a trailing comma, and skips it. Spaces are not trimmed, so " rename" is
// reported as unknown.
OperationSet parseList(const std::string &list)
{
    OperationSet set = 0;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        const std::string name = list.substr(start, end - start);
        if (name == "all")
            set |= allOperations;
        else if (name == "disk")
            set |= diskOperations;
        else if (!name.empty() && name != "none") {
            bool known = false;
            for (unsigned i = 0; i < OperationCount; ++i) {
                if (name == operationNames[i]) {
                    set |= 1ULL << i;
                    known = true;
                }
            }
            if (!known)
                std::fprintf(stderr, "slowstore: unknown operation '%s'\n", name.c_str());
        }
        start = end + 1;
    }
    return set;
}

// Takes four names or a positive number; atoi() gives 0 for other text, which becomes EIO.
int parseErrno(const std::string &name)
{
    if (name == "EIO")
        return EIO;
    if (name == "ENOSPC")
        return ENOSPC;
    if (name == "EROFS")
        return EROFS;
    if (name == "EDQUOT")
        return EDQUOT;
    const int number = std::atoi(name.c_str());
    return number > 0 ? number : EIO;
}

// Starts from the defaults, so a key left out goes back to its default instead of keeping its last
// value. A null file gives the defaults too.
Settings readSettings(FILE *file)
{
    Settings read;
    char line[4096];
    while (file && std::fgets(line, sizeof line, file)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
            text.pop_back();
        const size_t equals = text.find('=');
        if (text.empty() || text[0] == '#' || equals == std::string::npos)
            continue;
        const std::string key = text.substr(0, equals);
        const std::string value = text.substr(equals + 1);
        if (key == "delay_ms")
            read.delayMs = std::atol(value.c_str());
        else if (key == "delay_ops")
            read.delayed = parseList(value);
        else if (key == "fail_ops")
            read.failing = parseList(value);
        else if (key == "fail_after")
            read.failAfter = std::atol(value.c_str());
        else if (key == "fail_errno")
            read.failErrno = parseErrno(value);
        else
            std::fprintf(stderr, "slowstore: unknown setting '%s'\n", key.c_str());
    }
    return read;
}

} // namespace

void setControlPath(const std::string &path)
{
    controlPath = path;
}

int enterOperation(Operation operation)
{
    long delayMs = 0;
    int failure = 0;
    {
        const std::lock_guard<std::mutex> lock(settingsMutex);
        struct stat now
        {
        };
        const bool exists = ::stat(controlPath.c_str(), &now) == 0;
        // A missing file counts as all zeros: it matches the initial controlSeen, and a file
        // removed later brings the defaults back.
        if (!exists)
            now = {};
        // A file replaced by rename, as SlowStore::set() does it, differs in inode from the one it
        // replaces; size and time catch edits in place.
        if (now.st_ino != controlSeen.st_ino || now.st_size != controlSeen.st_size ||
            now.st_mtim.tv_sec != controlSeen.st_mtim.tv_sec ||
            now.st_mtim.tv_nsec != controlSeen.st_mtim.tv_nsec) {
            FILE *file = exists ? std::fopen(controlPath.c_str(), "r") : nullptr;
            settings = readSettings(file);
            if (file)
                std::fclose(file);
            controlSeen = now;
            failuresLeftToSkip = settings.failAfter;
        }
        if (settings.delayed & bit(operation))
            delayMs = settings.delayMs;
        if (settings.failing & bit(operation)) {
            // Just the operations in the failing set use up the countdown: with fail_after=2 the
            // third one is the first to fail.
            if (failuresLeftToSkip > 0)
                --failuresLeftToSkip;
            else
                failure = settings.failErrno;
        }
    }
    // Sleeps after the lock is released, so that other threads' operations are not held up; a
    // failing operation waits as well.
    if (delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    return failure;
}
