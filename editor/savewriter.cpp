// SPDX-License-Identifier: MIT
#include "savewriter.h"

#include "iothread.h"

#include <QEventLoop>
#include <QMetaObject>

// What the I/O thread hands back: the outcome, once `finished` is set under the mutex.
struct SaveWriter::Job
{
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;
    Document::Written written;
    std::function<void(const Document::Written &)> whenWritten;
};

SaveWriter::SaveWriter(QObject *parent) : QObject(parent) {}

SaveWriter::~SaveWriter()
{
    if (!job)
        return;
    std::unique_lock<std::mutex> lock(job->mutex);
    // Blocks without running events, so a writtenOnThread() call still queued is dropped with this
    // object, and whenWritten is then not called for that save.
    job->ended.wait(lock, [this] { return job->finished; });
}

void SaveWriter::write(const std::shared_ptr<OpenedFile> &file, const QByteArray &bytes,
                       const std::function<void(const Document::Written &)> &whenWritten)
{
    waitUntilDone();
    auto started = std::make_shared<Job>();
    started->whenWritten = whenWritten;
    job = started;
    running = true;
    // The lambda holds its own reference to the job, so the final notify_all() still has a live
    // condition variable when the destructor has already seen finished and let go of the job.
    IoThread::shared().post([started, file, bytes, this] {
        Document::Written written = Document::writeBytes(file, bytes);
        {
            const std::lock_guard<std::mutex> lock(started->mutex);
            started->written = std::move(written);
        }
        // Told before the job counts as finished: the writer's destructor waits for that.
        QMetaObject::invokeMethod(this, "writtenOnThread", Qt::QueuedConnection);
        {
            const std::lock_guard<std::mutex> lock(started->mutex);
            started->finished = true;
        }
        started->ended.notify_all();
    });
    waitUntilDone();
}

void SaveWriter::waitUntilDone()
{
    // One done() quits the loops of all waiters, but a nested one resumes first and may start its
    // own save, so running is tested again.
    while (running) {
        QEventLoop loop;
        connect(this, SIGNAL(done()), &loop, SLOT(quit()));
        loop.exec();
    }
}

void SaveWriter::writtenOnThread()
{
    Document::Written written;
    {
        const std::lock_guard<std::mutex> lock(job->mutex);
        written = job->written;
    }
    // Called while running is still true, which keeps a waiting write() from replacing job before
    // its outcome has been delivered.
    job->whenWritten(written);
    running = false;
    emit done();
}
