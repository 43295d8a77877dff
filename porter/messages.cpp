// SPDX-License-Identifier: MIT
#include "messages.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>

namespace {

// Standard output's first failure, for the whole process, as ferror() is.
std::optional<int> outputFailure;

} // namespace

void tellUser(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void writeOutput(const char *data, std::size_t size)
{
    if (outputFailure || size == 0)
        return;
    // A short count is a failure even when part of the data went out. Standard output may be
    // buffered, so a full count can mean only that the bytes reached the buffer; finishOutput()
    // finds what fails later.
    if (std::fwrite(data, 1, size, stdout) != size)
        outputFailure = errno;
}

void printOutput(const char *format, ...)
{
    if (outputFailure)
        return;
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vfprintf(stdout, format, arguments);
    // Taken before va_end, so that nothing after the write can replace it.
    const int error = errno;
    va_end(arguments);
    if (written < 0)
        outputFailure = error;
}

std::optional<int> outputError()
{
    return outputFailure;
}

std::optional<int> finishOutput()
{
    if (outputFailure)
        return outputFailure;
    // Cleared so that an old value is not taken for this failure: ferror can report an earlier
    // error though the flush succeeds, and with errno still 0, EIO is kept.
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        outputFailure = errno != 0 ? errno : EIO;
    return outputFailure;
}
