// SPDX-License-Identifier: MIT
#include "messages.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void (*beforeFailingRun)(void *) = nullptr;
void *beforeFailingContext = nullptr;

void tellUserNow(const char *format, va_list arguments)
{
    std::vfprintf(stderr, format, arguments);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void tellOutputFailed(int error)
{
    tellUser("Unable to write to standard output: %s", std::strerror(error));
}

void runBeforeFailing();

[[noreturn]] void failOutput(int error)
{
    runBeforeFailing();
    tellOutputFailed(error);
    std::exit(Trouble);
}

// 0 when everything written so far has reached standard output, or the error.
int flushOutput()
{
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        return errno != 0 ? errno : EIO;
    return 0;
}

} // namespace

void tellUser(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    tellUserNow(format, arguments);
    va_end(arguments);
}

namespace {

void runBeforeFailing()
{
    if (auto before = beforeFailingRun) {
        beforeFailingRun = nullptr; // once, should it fail itself
        before(beforeFailingContext);
    }
}

} // namespace

void setBeforeFailing(void (*beforeFailing)(void *context), void *context)
{
    beforeFailingRun = beforeFailing;
    beforeFailingContext = context;
}

void failRun(const char *format, ...)
{
    runBeforeFailing();
    const int outputError = flushOutput();
    va_list arguments;
    va_start(arguments, format);
    tellUserNow(format, arguments);
    va_end(arguments);
    if (outputError != 0)
        tellOutputFailed(outputError);
    std::exit(Trouble);
}

void writeOutput(const char *data, std::size_t size)
{
    if (size != 0 && std::fwrite(data, 1, size, stdout) != size)
        failOutput(errno);
}

void printOutput(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vfprintf(stdout, format, arguments);
    const int error = errno;
    va_end(arguments);
    if (written < 0)
        failOutput(error);
}

void finishOutput()
{
    if (const int error = flushOutput())
        failOutput(error);
}
