// SPDX-License-Identifier: MIT
#include "runoptions.h"

#include <cstring>
#include <thread>

namespace {

// The value of `--option=VALUE` in `argument`, or false when it is not that option.
bool optionValue(const char *argument, const char *option, QByteArray *value)
{
    // Equal over `length` characters means `argument` is at least that long, so argument[length]
    // is at worst its terminating NUL. The '=' test keeps a longer option that begins alike from
    // matching. `--include=` matches with an empty value, which the callers judge; `value` is left
    // as it was when nothing matches.
    const auto length = std::strlen(option);
    if (std::strncmp(argument, option, length) != 0 || argument[length] != '=')
        return false;
    *value = QByteArray(argument + length + 1);
    return true;
}

// -j N and --jobs=N: at least one worker, at most a few per processor; 0 asks for one per
// processor.
bool isJobCount(const QByteArray &value, int *jobCount)
{
    bool isNumber = false;
    *jobCount = value.toInt(&isNumber);
    // toInt gives 0 for text that is no number as well, so isNumber tells `-j 0` from `-j x`.
    // hardware_concurrency may return 0 when it cannot tell, and qBound then makes that 1.
    if (isNumber && *jobCount == 0)
        *jobCount = qBound(1, static_cast<int>(std::thread::hardware_concurrency()), 256);
    return isNumber && *jobCount >= 1 && *jobCount <= 256;
}

// Write stands for no match too, which readCommandLine takes as an argument that is no mode.
RunMode modeNamed(const char *argument)
{
    return qstrcmp(argument, "-diff") == 0    ? RunMode::Diff
           : qstrcmp(argument, "-check") == 0 ? RunMode::Check
           : qstrcmp(argument, "-patch") == 0 ? RunMode::Patch
                                              : RunMode::Write;
}

CommandLine asking(CommandLine::Request request, CommandLine command)
{
    command.request = request;
    return command;
}

CommandLine unknown(const char *argument, CommandLine command)
{
    command.unknownOption = argument;
    return asking(CommandLine::Usage, std::move(command));
}

} // namespace

CommandLine readCommandLine(int argc, const char *const *argv)
{
    CommandLine command;
    command.program = argv[0] ? argv[0] : "korvalt";
    if (argc < 2)
        return asking(CommandLine::Usage, std::move(command));
    RunOptions &options = command.options;
    bool modeGiven = false;
    int index = 1;
    // An empty argument ends the options, as its first character is NUL. A lone `-` does not, and
    // is told as unknown unless it comes after `--` or a name.
    for (; index < argc && argv[index][0] == '-'; ++index) {
        const char *argument = argv[index];
        QByteArray value;
        if (qstrcmp(argument, "--") == 0) {
            // break passes by the loop's own increment, so `--` is stepped over here and does not
            // become a name.
            ++index;
            break;
        }
        if (qstrcmp(argument, "--help") == 0)
            return asking(CommandLine::Help, std::move(command));
        if (qstrcmp(argument, "--version") == 0)
            return asking(CommandLine::Version, std::move(command));
        if (qstrcmp(argument, "--list-rules") == 0)
            return asking(CommandLine::ListRules, std::move(command));
        if (qstrcmp(argument, "--no-wait") == 0) {
            options.noWait = true;
            continue;
        }
        if (qstrcmp(argument, "--verbose") == 0) {
            options.verbose = true;
            continue;
        }
        if (qstrcmp(argument, "--null") == 0 || qstrcmp(argument, "-0") == 0) {
            options.nulSeparated = true;
            continue;
        }
        // An empty value falls through the tests below and is told as unknown, as `--format=xml`
        // is.
        if (optionValue(argument, "--include", &value) && !value.isEmpty()) {
            options.treeRules.include.append(value);
            continue;
        }
        if (optionValue(argument, "--exclude", &value) && !value.isEmpty()) {
            options.treeRules.exclude.append(value);
            continue;
        }
        if (optionValue(argument, "--format", &value) && (value == "text" || value == "sarif")) {
            options.sarifFormat = value == "sarif";
            continue;
        }
        if (optionValue(argument, "--files-from", &value) && !value.isEmpty()) {
            options.listFiles.append(value);
            continue;
        }
        // The number after -j is the argument told when it is no count.
        const bool shortJobs = qstrcmp(argument, "-j") == 0 && index + 1 < argc;
        if (shortJobs || optionValue(argument, "--jobs", &value)) {
            if (shortJobs)
                value = QByteArray(argv[++index]);
            if (isJobCount(value, &options.jobCount))
                continue;
            // After `-j x` the index has moved on to `x`, so that is told; for `--jobs=x` it is
            // the whole argument.
            return unknown(argv[index], std::move(command));
        }
        const RunMode named = modeNamed(argument);
        // A second mode is told as unknown, even the same one: `-diff -check` tells `-check`.
        if (named != RunMode::Write && !modeGiven) {
            options.mode = named;
            modeGiven = true;
            continue;
        }
        return unknown(argument, std::move(command));
    }
    // Nothing is read as an option from here on: in `a.cpp -diff` both are names.
    for (; index < argc; ++index)
        options.names.append(QByteArray(argv[index]));
    return command;
}
