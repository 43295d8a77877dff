// SPDX-License-Identifier: MIT
#include "journalwriter.h"

#include "iothread.h"

#include <QMetaObject>
#include <utility>

// Carries journal work from the caller's thread to the I/O thread. Calls such as create() and
// append() pack what they need into a step, and ask() queues it under the mutex, posting
// writeSteps() if no job is running. That job takes steps from the front and performs them with
// the mutex free, so callers can go on queueing. Outcomes come back as queued calls to this
// object. The writing flag stays true until the queue is found empty, which is what
// waitForWrites() waits for.
struct JournalWriter::Step
{
    enum Kind { Create, Rewrite, Append, Sync, Remove } kind;
    QString path;
    JournalBase base;
    std::optional<QByteArray> baseBytes;
    PieceTable pieces{0};
    QByteArray records;
};

JournalWriter::JournalWriter(QObject *parent) : QObject(parent) {}

JournalWriter::~JournalWriter()
{
    // The posted job holds this object's address, so it must be over before the members go.
    waitForWrites();
}

void JournalWriter::create(const QString &path, const JournalBase &base)
{
    Step step{Step::Create, path, base, std::nullopt, PieceTable(0), QByteArray()};
    ask(std::move(step));
}

void JournalWriter::rewrite(const QString &path, const JournalBase &base,
                            const std::optional<QByteArray> &baseBytes, const PieceTable &pieces)
{
    ask(Step{Step::Rewrite, path, base, baseBytes, pieces, QByteArray()});
}

void JournalWriter::append(const JournalRecord &record)
{
    ask(Step{Step::Append, QString(), JournalBase(), std::nullopt, PieceTable(0), record.bytes()});
}

void JournalWriter::sync()
{
    ask(Step{Step::Sync, QString(), JournalBase(), std::nullopt, PieceTable(0), QByteArray()});
}

void JournalWriter::remove()
{
    ask(Step{Step::Remove, QString(), JournalBase(), std::nullopt, PieceTable(0), QByteArray()});
}

void JournalWriter::ask(Step step)
{
    bool startWriting = false;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        // Only the last waiting step is added to, so appends on either side of a sync stay apart
        // and the order holds. A step already taken is out of the queue and cannot grow.
        if (step.kind == Step::Append && !steps.empty() && steps.back().kind == Step::Append)
            steps.back().records += step.records;
        else if (!(step.kind == Step::Sync && !steps.empty() && steps.back().kind == Step::Sync))
            steps.push_back(std::move(step));
        startWriting = !writing;
        writing = true;
    }
    if (startWriting)
        IoThread::shared().post([this] { writeSteps(); });
}

// On the I/O thread: every step asked for, until none is left.
void JournalWriter::writeSteps()
{
    for (;;) {
        Step step{Step::Sync, QString(), JournalBase(), std::nullopt, PieceTable(0), QByteArray()};
        {
            const std::lock_guard<std::mutex> lock(mutex);
            // The queue is seen empty and the flag cleared under one lock: a step asked for before
            // this is found by the loop, and one asked for after it posts a new job.
            if (steps.empty()) {
                writing = false;
                allDone.notify_all();
                return;
            }
            step = std::move(steps.front());
            steps.pop_front();
        }
        QString problem;
        const bool done = perform(step, &problem);
        written = file.size();
        if (!done && !problem.isEmpty())
            QMetaObject::invokeMethod(this, "tellFailure", Qt::QueuedConnection,
                                      Q_ARG(QString, problem));
        else if (done && (step.kind == Step::Create || step.kind == Step::Rewrite))
            QMetaObject::invokeMethod(this, "wholeWritten", Qt::QueuedConnection);
    }
}

// False with `problem` set when the step failed, false with none when it was dropped.
bool JournalWriter::perform(const Step &step, QString *problem)
{
    switch (step.kind) {
    case Step::Create:
        droppingAppends = !file.create(step.path, step.base, problem);
        return !droppingAppends;
    case Step::Rewrite:
        droppingAppends = !file.rewrite(step.path, step.base, step.baseBytes, step.pieces, problem);
        return !droppingAppends;
    case Step::Append:
        // Each edit's position counts on the edits before it, so once a record is lost, those
        // after it would rebuild the wrong text.
        if (droppingAppends)
            return false;
        droppingAppends = !file.appendRecords(step.records, problem);
        return !droppingAppends;
    case Step::Sync:
        if (droppingAppends || !file.isOpen())
            return false;
        droppingAppends = !file.sync(problem);
        return !droppingAppends;
    case Step::Remove:
        file.remove();
        droppingAppends = false;
        return true;
    }
    return false;
}

// Outcomes are queued calls, so failed() or wholeWritten() may still be on its way when this
// returns.
void JournalWriter::waitForWrites()
{
    std::unique_lock<std::mutex> lock(mutex);
    allDone.wait(lock, [this] { return !writing; });
}

void JournalWriter::tellFailure(const QString &problem)
{
    emit failed(problem);
}
