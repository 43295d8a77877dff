// SPDX-License-Identifier: MIT
#pragma once

#include "filework.h"
#include "runfailure.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <utility>
#include <vector>

// Works on files with a number of workers and hands each file to `commit` in the order the files
// were given, so that every output is the same for any number of workers; a commit that ends the
// run stops the handing back. Whichever thread finds the file whose turn it is done commits it,
// and every done file after it, while no other thread commits: the worker that finished it, or
// the run's thread; the others go on with their own files. Results that are done before their
// turn are held; no more than a few files per worker are ahead of the one whose turn it is, which
// bounds the memory and the descriptors they take. With one worker, each file is opened and
// worked on as it is given, on the run's thread.
//
// With several, a worker opens and locks its file itself, but only where that needs no wait and
// the file is no other file given and not yet committed: a file named twice, or reached again by
// another of its names, is opened in its turn, once the earlier one is committed, by `openInTurn`
// on the run's thread, which also takes any file whose open asked for more (a lock to wait for, a
// message, a failure). Before such a file is opened again, later files that hold the same file
// are given back and worked on in their turn as well, so each pass works on what the one before
// it wrote.
class OrderedWork
{
public:
    // Called by one thread at a time, the run's or a worker's, each call seeing what the one
    // before it did.
    using Commit = std::function<RunStop(FileWork &work)>;
    // Opens a file in its turn, as the run's thread opens files; what ends the run there.
    using OpenInTurn = std::function<RunStop(FileWork &work)>;
    // True when the file with that status is held beyond the work (in the batch being written):
    // asked by the workers, so it must be safe on any thread.
    using HeldElsewhere = std::function<bool(const struct stat &status)>;

    OrderedWork(int workers, const RewriteChain &rewriteChain, Commit commitWork);
    ~OrderedWork();
    OrderedWork(const OrderedWork &) = delete;
    OrderedWork &operator=(const OrderedWork &) = delete;

    // Where the workers open their own files: how each is opened, and what the run holds.
    void openOnWorkers(OpenInTurn openFileInTurn, HeldElsewhere heldBeyondWork, bool writing);

    // Whether files are worked on at once, with their output written as it comes.
    bool direct() const { return threads.empty(); }
    // Gives a file to the workers, and commits the files whose turn has come; what ends the run
    // where a commit does. A file with a source that is not open is opened by its worker.
    RunStop add(std::unique_ptr<FileWork> work);
    // Commits every file given so far, or stops at the commit that ends the run.
    RunStop drain();
    // True when a file given and not yet committed is the file with `status`.
    bool holds(const struct stat &status) const;
    // Called by openInTurn's open before it locks the file, on the run's thread: the file whose
    // turn it is holds `status` from now on, and later files that hold it are given back.
    void claimInTurn(const struct stat &status);
    // Every later file given back, to be opened and worked on in its turn: before the run's
    // thread waits for another process's lock, which none of its own may hold.
    void giveBackLater();
    // The workers finish the file each is on and stop, and the files not committed are given up,
    // their new bytes with them; the destructor does it, where a run ends early.
    void stop();

private:
    using FileKey = std::pair<dev_t, ino_t>;
    struct Entry
    {
        std::unique_ptr<FileWork> work;
        std::size_t number = 0; // in the order given
        FileKey key{};
        bool hasKey = false;
        bool done = false;
        bool inTurn = false; // to be opened and worked on by the run's thread, in its turn
    };
    void runWorker();
    void workOn(Entry &entry);
    bool frontReady() const;
    void commitReady(std::unique_lock<std::mutex> &lock, bool onRunThread);
    RunStop waitOnRunThread(std::unique_lock<std::mutex> &lock, bool toEmpty);
    bool registerKey(Entry &entry, const struct stat &status);
    void forgetKey(Entry &entry);
    void giveBack(const std::shared_ptr<Entry> &entry, std::unique_lock<std::mutex> &lock);

    const RewriteChain &chain;
    Commit commit;
    OpenInTurn openInTurn;
    HeldElsewhere heldElsewhere;
    bool writing = false;
    std::size_t ahead;
    std::vector<std::thread> threads;
    mutable std::mutex mutex;
    std::condition_variable workAdded;
    std::condition_variable workDone;
    std::deque<std::shared_ptr<Entry>> inOrder; // given, not yet committed
    std::deque<std::shared_ptr<Entry>> waiting; // not yet taken by a worker
    std::multimap<FileKey, std::size_t> keys;   // the files that given entries hold, by number
    std::size_t given = 0;
    int idleWorkers = 0;                        // waiting for files to be given
    static constexpr std::size_t wakeEvery = 4; // files waiting before an idle worker is woken
    bool waitingForAny = false; // the run's thread waits for a file other than the first
    bool runWaiting = false;    // the run's thread waits for room, or for the commits to end
    bool committing = false;    // a thread commits the files whose turn has come
    RunStop ended;              // what a commit that ended the run gave
    bool stopping = false;
};
