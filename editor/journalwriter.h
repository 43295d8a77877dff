// SPDX-License-Identifier: MIT
#pragma once

#include "journalfile.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

// Writes a document's journal on the I/O thread (IoThread), so that the window never waits for
// the disk while the user types. Each call returns at once and its step is done in the order of
// the calls; records that pile up while the disk is busy are written together, so a slow disk
// costs the journal a longer step, not a longer queue. A step that fails is said by failed();
// the appends and syncs after it are dropped until a whole journal is written again (create or
// rewrite), which is what the journal does next after a failure.
class JournalWriter : public QObject
{
    Q_OBJECT

public:
    explicit JournalWriter(QObject *parent = nullptr);
    // Waits for every step asked for: the journal is on the disk as it was last asked to be.
    ~JournalWriter() override;

    // See JournalFile for what each step does.
    void create(const QString &path, const JournalBase &base);
    void rewrite(const QString &path, const JournalBase &base,
                 const std::optional<QByteArray> &baseBytes, const PieceTable &pieces);
    void append(const JournalRecord &record);
    void sync();
    void remove();
    // Returns once every step asked for so far is done (or failed): for a close, and for tests
    // and benchmarks that read the journal.
    void waitForWrites();
    // The journal's size once the steps asked for so far are done.
    qint64 bytesWritten() const { return written; }

signals:
    void failed(const QString &problem);
    // A whole journal was written (created or rewritten) at the path it was asked for.
    void wholeWritten();

private slots:
    void tellFailure(const QString &problem);

private:
    struct Step;
    void ask(Step step);
    void writeSteps();
    bool perform(const Step &step, QString *problem);

    std::mutex mutex;
    std::condition_variable allDone;
    std::deque<Step> steps;
    bool writing = false; // a job on the I/O thread is taking the steps
    // Touched by the I/O thread only, while it takes the steps.
    JournalFile file;
    bool droppingAppends = false;
    std::atomic<qint64> written{0};
};
