// SPDX-License-Identifier: MIT
#pragma once

#include "messages.h"

#include <QByteArray>
#include <optional>
#include <utility>

// What ends a run before its end. It goes back up to korvalt's main as a value, once the run has
// given up what it held (its workers stopped, its batch committed or given up), and is told
// there (runreport.h), with status 2.
struct RunFailure
{
    enum Kind {
        Usage,          // the usage text; `name` is the unknown option told before it, if any
        OpeningFile,    // `name` could not be opened for reading or writing, for `why`
        StandardOutput, // standard output could not be written, for `error`
    };

    static RunFailure usage(const QByteArray &unknownOption = QByteArray())
    {
        return RunFailure{Usage, unknownOption, false, QByteArray(), 0};
    }
    // `why` as the user reads it: in the locale's encoding, and names as their bytes.
    static RunFailure openingToRead(const QByteArray &file, const QByteArray &why)
    {
        return RunFailure{OpeningFile, file, false, why, 0};
    }
    static RunFailure openingToWrite(const QByteArray &file, const QByteArray &why)
    {
        return RunFailure{OpeningFile, file, true, why, 0};
    }
    static RunFailure outputLost(int error)
    {
        return RunFailure{StandardOutput, QByteArray(), false, QByteArray(), error};
    }

    Kind kind;
    QByteArray name;
    bool forWriting; // OpeningFile: for writing, not reading
    QByteArray why;
    int error; // StandardOutput: the errno
};

// Where a step of the run may end it: nothing, or what ended it.
using RunStop = std::optional<RunFailure>;

// The standard output's first failure so far, as a run's end, or nothing.
inline RunStop outputStop()
{
    if (const std::optional<int> error = outputError())
        return RunFailure::outputLost(*error);
    return std::nullopt;
}

// What a run comes back with: the status of a run that went to its end, or what ended it early.
class RunOutcome
{
public:
    RunOutcome(ExitStatus status) : endStatus(status) {}
    RunOutcome(RunFailure failure) : stop(std::move(failure)) {}

    bool failed() const { return stop.has_value(); }
    const RunFailure &failure() const { return *stop; }
    // Of a run that went to its end.
    ExitStatus status() const { return endStatus; }

private:
    ExitStatus endStatus = Trouble;
    RunStop stop;
};
