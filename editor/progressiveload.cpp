// SPDX-License-Identifier: MIT
#include "progressiveload.h"

#include "encodingdetection.h"
#include "lineendtable.h"

#include <QEventLoop>
#include <QMetaObject>
#include <atomic>
#include <mutex>

namespace {

// What holds each load before its work starts, set from any thread.
struct LoadHold
{
    std::mutex mutex;
    std::function<void()> hold;
};

LoadHold &loadHold()
{
    static LoadHold hold;
    return hold;
}

} // namespace

// A load's work and what the window's thread knows of it. The prepared text is the load's
// thread's until it is done; `abandoned` tells that thread to drop what it prepares.
struct ProgressiveLoad::Job
{
    int number = 0;
    std::mutex mutex;
    Document::Prepared prepared;
    std::atomic<bool> abandoned{false};
    std::atomic<bool> ended{false}; // its thread has nothing left to do
    bool told = false;              // the window's thread has seen it prepared
};

ProgressiveLoad::ProgressiveLoad(QObject *parent) : QObject(parent) {}

ProgressiveLoad::~ProgressiveLoad()
{
    for (auto &[job, thread] : threads) {
        job->abandoned = true;
        thread.join();
    }
}

void ProgressiveLoad::holdLoadsWith(std::function<void()> hold)
{
    LoadHold &held = loadHold();
    const std::lock_guard<std::mutex> lock(held.mutex);
    held.hold = std::move(hold);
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

bool ProgressiveLoad::run(Document::Prepared &prepared, const QByteArray &encodingName,
                          const std::function<void()> &meanwhile)
{
    joinEndedThreads();
    auto job = std::make_shared<Job>();
    job->number = ++loads;
    job->prepared = std::move(prepared);
    current = job;
    emit progress(0);
    threads.emplace_back(job, std::thread([this, job, encodingName] { work(job, encodingName); }));
    meanwhile();
    QEventLoop loop;
    connect(this, SIGNAL(done()), &loop, SLOT(quit()));
    loop.exec();
    // A load started while this one waited (an Open that cancelled it) ran inside this wait and
    // has ended: this one was over from its start. The loop ends otherwise, with the load still
    // under way, only when the program quits: the load is then given up.
    const bool whole = current == job && job->told;
    if (current == job) {
        current.reset();
        if (!whole)
            let(job);
    }
    if (!whole)
        return false;
    const std::lock_guard<std::mutex> lock(job->mutex);
    prepared = std::move(job->prepared);
    return true;
}

void ProgressiveLoad::cancel()
{
    if (!current)
        return;
    let(current);
    current.reset();
    emit done();
}

// Lets a load go: its thread drops what it prepares from now on, and what it has prepared
// already, which the window's thread was not yet told of, is dropped here, with its file and
// the file's lock, rather than held until the next load.
void ProgressiveLoad::let(const std::shared_ptr<Job> &job)
{
    job->abandoned = true;
    Document::Prepared dropped;
    const std::lock_guard<std::mutex> lock(job->mutex);
    dropped = std::move(job->prepared);
}

bool ProgressiveLoad::working() const
{
    for (const auto &entry : threads) {
        if (!entry.first->ended)
            return true;
    }
    return false;
}

// On the load's thread. The window's thread is told through its event loop, by the load's
// number, so that a cancelled load's steps and end are never taken for the next one's.
void ProgressiveLoad::work(const std::shared_ptr<Job> &job, const QByteArray &encodingName)
{
    std::function<void()> hold;
    {
        LoadHold &held = loadHold();
        const std::lock_guard<std::mutex> lock(held.mutex);
        hold = held.hold;
    }
    if (hold)
        hold();
    Document::Prepared working;
    {
        // A load let go of before its work starts has had its file dropped already.
        const std::lock_guard<std::mutex> lock(job->mutex);
        if (job->abandoned) {
            job->ended = true;
            return;
        }
        working = std::move(job->prepared);
    }
    const int load = job->number;
    Document::prepare(working, encodingName, [this, &job, load](int percent) {
        if (!job->abandoned)
            QMetaObject::invokeMethod(this, "stepOnThread", Qt::QueuedConnection, Q_ARG(int, load),
                                      Q_ARG(int, percent));
    });
    bool kept = false;
    {
        // Under the lock, so that a load let go of meanwhile either finds the text here to drop
        // or is seen let go of.
        const std::lock_guard<std::mutex> lock(job->mutex);
        if (!job->abandoned) {
            job->prepared = std::move(working);
            kept = true;
        }
    }
    if (kept)
        QMetaObject::invokeMethod(this, "preparedOnThread", Qt::QueuedConnection, Q_ARG(int, load));
    // An abandoned load's text, as large as the file or more, is given back here, off the
    // window's thread, and with it the file.
    working = Document::Prepared();
    job->ended = true;
}

void ProgressiveLoad::joinEndedThreads()
{
    for (auto entry = threads.begin(); entry != threads.end();) {
        if (entry->first->ended) {
            entry->second.join();
            entry = threads.erase(entry);
        } else {
            ++entry;
        }
    }
}

void ProgressiveLoad::stepOnThread(int load, int percent)
{
    if (current && current->number == load)
        emit progress(percent);
}

void ProgressiveLoad::preparedOnThread(int load)
{
    if (!current || current->number != load)
        return;
    current->told = true;
    emit done();
}
