// SPDX-License-Identifier: MIT
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// The one thread on which the editor waits for its disk: the journal's appends and syncs, and
// the bytes of a save. Jobs run one at a time, in the order they were posted, so that what was
// typed reaches the journal in its order and a save never overtakes the journal's last sync. The
// window's thread only posts and is told; it never waits here but to close.
class IoThread
{
public:
    static IoThread &shared();

    IoThread();
    ~IoThread();
    IoThread(const IoThread &) = delete;
    IoThread &operator=(const IoThread &) = delete;

    void post(std::function<void()> job);

private:
    void work();

    std::mutex mutex;
    std::condition_variable posted;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;
    std::thread worker;
};
