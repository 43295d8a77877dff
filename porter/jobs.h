// SPDX-License-Identifier: MIT
#pragma once

#include "filework.h"
#include "runfailure.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <vector>

// Works on files with a number of workers and hands each file back to `commit`, on the run's
// thread, in the order the files were given, so that every output is the same for any number of
// workers; a commit that ends the run stops the handing back. Results that are done before their
// turn are held; no more than a few files per worker are ahead of the one whose turn it is, which
// bounds the memory they take. With one worker, each file is worked on as it is given, on the
// run's thread.
class OrderedWork
{
public:
    using Commit = std::function<RunStop(FileWork &work)>;

    OrderedWork(int workers, const RewriteChain &rewriteChain, Commit commitWork);
    ~OrderedWork();
    OrderedWork(const OrderedWork &) = delete;
    OrderedWork &operator=(const OrderedWork &) = delete;

    // Whether files are worked on at once, with their output written as it comes.
    bool direct() const { return threads.empty(); }
    // Gives a file to the workers, and commits the files whose turn has come; what ends the run
    // where a commit does.
    RunStop add(std::unique_ptr<FileWork> work);
    // Commits every file given so far, or stops at the commit that ends the run.
    RunStop drain();
    // True when a file given and not yet committed is the file with `status`.
    bool holds(const struct stat &status) const;
    // The workers finish the file each is on and stop, and the files not committed are given up,
    // their new bytes with them; the destructor does it, where a run ends early.
    void stop();

private:
    struct Entry
    {
        std::unique_ptr<FileWork> work;
        struct stat status
        {
        };
        bool hasFile = false;
        bool done = false;
    };
    void runWorker();
    RunStop commitFront();

    const RewriteChain &chain;
    Commit commit;
    std::size_t ahead;
    std::vector<std::thread> threads;
    mutable std::mutex mutex;
    std::condition_variable workAdded;
    std::condition_variable workDone;
    std::deque<std::shared_ptr<Entry>> inOrder; // given, not yet committed
    std::deque<std::shared_ptr<Entry>> waiting; // not yet taken by a worker
    bool stopping = false;
};
