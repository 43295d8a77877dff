// SPDX-License-Identifier: MIT
#include "progressiveload.h"

#include "encodingdetection.h"
#include "iothread.h"
#include "lineendtable.h"

#include <QEventLoop>
#include <QMetaObject>
#include <condition_variable>
#include <mutex>

// What the I/O thread works on: the prepared text is the job's until `finished` is set under
// the mutex.
struct ProgressiveLoad::Job
{
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;
    Document::Prepared prepared;
};

ProgressiveLoad::ProgressiveLoad(QObject *parent) : QObject(parent) {}

ProgressiveLoad::~ProgressiveLoad()
{
    if (!job)
        return;
    std::unique_lock<std::mutex> lock(job->mutex);
    job->ended.wait(lock, [this] { return job->finished; });
}

QString ProgressiveLoad::firstScreen(const QString &path, const QByteArray &encodingName)
{
    const QByteArray start = Document::startOf(path, firstScreenBytes);
    ChosenEncoding chosen =
        encodingName.isEmpty() ? chooseEncoding(start) : decodeWith(start, encodingName);
    if (!chosen.decoded.decoded)
        return QString();
    QString &text = chosen.decoded.text;
    // The bytes read may end inside a character or a line end: the last line is left out.
    const int lastLineEnd = static_cast<int>(text.lastIndexOf(QLatin1Char('\n')));
    if (lastLineEnd >= 0)
        text.truncate(lastLineEnd);
    LineEndTable::split(text);
    return text;
}

bool ProgressiveLoad::run(Document::Prepared &prepared, const QByteArray &encodingName)
{
    auto started = std::make_shared<Job>();
    started->prepared = std::move(prepared);
    job = started;
    const int load = ++loads;
    running = true;
    cancelled = false;
    emit progress(0);
    IoThread::shared().post([started, encodingName, load, this] {
        Document::Prepared working;
        {
            const std::lock_guard<std::mutex> lock(started->mutex);
            working = std::move(started->prepared);
        }
        Document::prepare(working, encodingName, [load, this](int percent) {
            QMetaObject::invokeMethod(this, "stepOnThread", Qt::QueuedConnection, Q_ARG(int, load),
                                      Q_ARG(int, percent));
        });
        {
            const std::lock_guard<std::mutex> lock(started->mutex);
            started->prepared = std::move(working);
        }
        // Told before the job counts as finished: the destructor waits for that.
        QMetaObject::invokeMethod(this, "preparedOnThread", Qt::QueuedConnection, Q_ARG(int, load));
        {
            const std::lock_guard<std::mutex> lock(started->mutex);
            started->finished = true;
        }
        started->ended.notify_all();
    });
    while (running && !cancelled) {
        QEventLoop loop;
        connect(this, SIGNAL(done()), &loop, SLOT(quit()));
        // The loop ends early only when the program quits: the load is then given up.
        if (loop.exec() != 0 || (running && !cancelled))
            cancelled = true;
    }
    // A load started while this one waited (an Open that cancelled it) ran inside this wait and
    // has ended: this one is over, whatever the flags that load left say.
    const bool superseded = load != loads;
    if (cancelled || superseded) {
        if (!superseded)
            running = false;
        return false;
    }
    const std::lock_guard<std::mutex> lock(started->mutex);
    prepared = std::move(started->prepared);
    return true;
}

void ProgressiveLoad::cancel()
{
    if (!running)
        return;
    cancelled = true;
    emit done();
}

// A cancelled load's steps and end are not the one under way's.
void ProgressiveLoad::stepOnThread(int load, int percent)
{
    if (running && !cancelled && load == loads)
        emit progress(percent);
}

void ProgressiveLoad::preparedOnThread(int load)
{
    if (!running || cancelled || load != loads)
        return;
    running = false;
    emit done();
}
