// SPDX-License-Identifier: MIT
#include "descriptorwrites.h"

#include <cerrno>
#include <unistd.h>

bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t done = ::write(fd, data, static_cast<size_t>(size));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            // write sets errno only when it returns -1, so without this the caller would read a
            // stale value.
            if (done == 0)
                errno = EIO;
            return false;
        }
        // With 3 of 10 bytes taken, 7 remain.
        data += done;
        size -= done;
    }
    return true;
}
