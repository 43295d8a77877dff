// SPDX-License-Identifier: MIT
#include "iothread.h"

#include <utility>

// Runs posted jobs in turn on one worker thread: post() queues them under the mutex and wakes
// work(), which takes from the front until the destructor sets `stopping`.
IoThread &IoThread::shared()
{
    static IoThread thread;
    return thread;
}

IoThread::IoThread() : worker([this] { work(); }) {}

// Every job posted runs before the thread ends: a journal's last records, a save's bytes.
IoThread::~IoThread()
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    posted.notify_one();
    worker.join();
}

void IoThread::post(std::function<void()> job)
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        jobs.push_back(std::move(job));
    }
    posted.notify_one();
}

void IoThread::work()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(mutex);
            posted.wait(lock, [this] { return stopping || !jobs.empty(); });
            // Empty here means stopping as well; jobs still queued run first.
            if (jobs.empty())
                return;
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        // Run without the lock, so that post() need not wait for it.
        job();
    }
}
