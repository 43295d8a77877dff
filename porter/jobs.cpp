// SPDX-License-Identifier: MIT
#include "jobs.h"

#include "lockedopen.h"

#include <sys/resource.h>
#include <system_error>

namespace {

// Files given ahead of their turn: a few per worker, as the descriptors allow. Each holds up to
// three (the file, its replacement or copy, the copy while reading); the batch keeps half of the
// process's descriptors (see WriteBatch), the run's walked folders an eighth.
std::size_t filesAhead(int workers)
{
    struct rlimit files
    {
    };
    const rlim_t room = ::getrlimit(RLIMIT_NOFILE, &files) == 0 ? files.rlim_cur : 1024;
    const rlim_t kept = room / 2 + room / 8 + 16; // the batch's share, the folders, the streams
    const rlim_t spare = room > kept ? (room - kept) / 3 : 1;
    return static_cast<std::size_t>(qBound<rlim_t>(1, spare, rlim_t(4 * workers)));
}

} // namespace

OrderedWork::OrderedWork(int workers, const RewriteChain &rewriteChain, Commit commitWork)
    : chain(rewriteChain), commit(std::move(commitWork)), ahead(filesAhead(workers))
{
    if (workers <= 1)
        return;
    // As many as the process may start: with none, the files are worked on one at a time.
    for (int i = 0; i < workers; ++i) {
        try {
            threads.emplace_back([this] { runWorker(); });
        } catch (const std::system_error &) {
            break;
        }
    }
}

OrderedWork::~OrderedWork()
{
    stop();
}

void OrderedWork::openOnWorkers(OpenInTurn openFileInTurn, HeldElsewhere heldBeyondWork,
                                bool writingMode)
{
    openInTurn = std::move(openFileInTurn);
    heldElsewhere = std::move(heldBeyondWork);
    writing = writingMode;
}

void OrderedWork::stop()
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
        waiting.clear();
    }
    workAdded.notify_all();
    for (std::thread &thread : threads) {
        if (thread.joinable())
            thread.join();
    }
    threads.clear();
    inOrder.clear();
    keys.clear();
}

// Under the lock: false where another file given and not committed is that file.
bool OrderedWork::registerKey(Entry &entry, const struct stat &status)
{
    const FileKey key(status.st_dev, status.st_ino);
    const auto same = keys.equal_range(key);
    for (auto it = same.first; it != same.second; ++it) {
        if (it->second != entry.number)
            return false;
    }
    if (entry.hasKey && entry.key == key)
        return true;
    forgetKey(entry);
    keys.emplace(key, entry.number);
    entry.key = key;
    entry.hasKey = true;
    return true;
}

void OrderedWork::forgetKey(Entry &entry)
{
    if (!entry.hasKey)
        return;
    const auto same = keys.equal_range(entry.key);
    for (auto it = same.first; it != same.second; ++it) {
        if (it->second == entry.number) {
            keys.erase(it);
            break;
        }
    }
    entry.hasKey = false;
}

// A worker's file: opened here where that is plain, otherwise left for its turn.
void OrderedWork::workOn(Entry &entry)
{
    FileWork &work = *entry.work;
    if (work.source && !work.opened) {
        LockedOpenRules rules;
        rules.writing = writing;
        rules.heldByRun = [this, &entry](const struct stat &status) {
            {
                const std::lock_guard<std::mutex> lock(mutex);
                if (!registerKey(entry, status))
                    return true;
            }
            return heldElsewhere && heldElsewhere(status);
        };
        rules.note = [&work](const QByteArray &note) { work.output.message(note); };
        rules.removed = &work.removedLeftovers;
        if (!tryOpenLocked(*work.source, work.name.constData(), rules)) {
            entry.inTurn = true;
            return;
        }
        work.opened = true;
    }
    doFileWork(chain, work);
}

void OrderedWork::runWorker()
{
    for (;;) {
        std::shared_ptr<Entry> entry;
        {
            std::unique_lock<std::mutex> lock(mutex);
            ++idleWorkers;
            workAdded.wait(lock, [this] { return stopping || !waiting.empty(); });
            --idleWorkers;
            if (stopping)
                return;
            entry = waiting.front();
            waiting.pop_front();
        }
        workOn(*entry);
        std::unique_lock<std::mutex> lock(mutex);
        entry->done = true;
        // The worker that finds the file whose turn it is done commits it and those done after
        // it, rather than waking the run's thread for each: the other workers go on meanwhile.
        if (!committing && frontReady()) {
            committing = true;
            commitReady(lock, false);
        }
        // The run's thread waits for a file given back, for room, or for a file in its turn;
        // waking it for any other would only cost it the wake.
        const bool wanted = waitingForAny || runWaiting;
        lock.unlock();
        if (wanted)
            workDone.notify_all();
    }
}

// Under the lock: the first file not committed is done, and no commit has ended the run.
bool OrderedWork::frontReady() const
{
    return !ended && !stopping && !inOrder.empty() && inOrder.front()->done;
}

// Under the lock, by the one thread that set `committing`: commits the files whose turn has come,
// one after another, the lock let go while each is committed. A file left for its turn is opened
// only on the run's thread, which may wait for another process's lock: a worker leaves it there.
void OrderedWork::commitReady(std::unique_lock<std::mutex> &lock, bool onRunThread)
{
    while (frontReady()) {
        const std::shared_ptr<Entry> front = inOrder.front();
        const bool opensInTurn = front->inTurn && front->work->source;
        if (opensInTurn && !onRunThread)
            break;
        lock.unlock();
        RunStop committed;
        if (opensInTurn) {
            committed = openInTurn(*front->work);
            if (!committed) {
                front->work->opened = true;
                doFileWork(chain, *front->work);
            }
        }
        // The entry keeps its file until it is committed, so that no worker opens it meanwhile.
        if (!committed)
            committed = commit(*front->work);
        lock.lock();
        forgetKey(*front);
        inOrder.pop_front();
        if (committed) {
            ended = std::move(committed);
            break;
        }
    }
    committing = false;
}

// On the run's thread, under the lock: commits what is ready while no worker does, and waits
// until there is room for another file (or, with `toEmpty`, until every file is committed), or a
// commit ended the run, which it gives.
RunStop OrderedWork::waitOnRunThread(std::unique_lock<std::mutex> &lock, bool toEmpty)
{
    // The run's thread gives files again once a few can be given: a wake per file would cost it
    // about what opening a file costs a worker.
    const std::size_t room = std::min(ahead, wakeEvery);
    for (;;) {
        if (!committing && frontReady()) {
            committing = true;
            commitReady(lock, true);
        }
        if (!committing && ended)
            return ended;
        if (toEmpty ? inOrder.empty() && !committing : inOrder.size() < ahead)
            return std::nullopt;
        // Idle workers are woken before the wait, for the files not yet taken.
        if (!waiting.empty() && idleWorkers > 0)
            workAdded.notify_all();
        runWaiting = true;
        workDone.wait(lock, [this, toEmpty, room] {
            if (!committing && (ended || frontReady()))
                return true;
            return toEmpty ? inOrder.empty() && !committing : inOrder.size() + room <= ahead;
        });
        runWaiting = false;
    }
}

// Under the lock: the entry's results, once its worker is done, dropped with its new bytes and
// its lock; it is opened and worked on again in its turn. What its open removed stays told.
void OrderedWork::giveBack(const std::shared_ptr<Entry> &entry, std::unique_lock<std::mutex> &lock)
{
    waitingForAny = true;
    workDone.wait(lock, [&entry] { return entry->done; });
    waitingForAny = false;
    if (entry->inTurn)
        return;
    const FileWork &old = *entry->work;
    auto fresh = std::make_unique<FileWork>(old.name, old.mode, false);
    fresh->sarif = old.sarif;
    fresh->writeBack = old.writeBack;
    fresh->removedLeftovers = old.removedLeftovers;
    fresh->source = std::make_unique<PieceReader>();
    entry->work = std::move(fresh);
    forgetKey(*entry);
    entry->inTurn = true;
}

void OrderedWork::claimInTurn(const struct stat &status)
{
    std::unique_lock<std::mutex> lock(mutex);
    const std::shared_ptr<Entry> front = inOrder.front();
    const FileKey key(status.st_dev, status.st_ino);
    std::vector<std::shared_ptr<Entry>> later;
    for (const std::shared_ptr<Entry> &entry : inOrder) {
        if (entry != front && entry->hasKey && entry->key == key)
            later.push_back(entry);
    }
    for (const std::shared_ptr<Entry> &entry : later)
        giveBack(entry, lock);
    registerKey(*front, status);
}

void OrderedWork::giveBackLater()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (const std::shared_ptr<Entry> &entry : waiting) {
        entry->inTurn = true;
        entry->done = true;
    }
    waiting.clear();
    const std::vector<std::shared_ptr<Entry>> later(inOrder.begin() + (inOrder.empty() ? 0 : 1),
                                                    inOrder.end());
    for (const std::shared_ptr<Entry> &entry : later) {
        // Its worker may still change the work: what it holds is read once the worker is done.
        waitingForAny = true;
        workDone.wait(lock, [&entry] { return entry->done; });
        waitingForAny = false;
        if (entry->work->source || entry->work->opened)
            giveBack(entry, lock);
    }
}

RunStop OrderedWork::add(std::unique_ptr<FileWork> work)
{
    auto entry = std::make_shared<Entry>();
    entry->work = std::move(work);
    entry->number = given++;
    if (direct()) {
        doFileWork(chain, *entry->work);
        return commit(*entry->work);
    }
    if (entry->work->opened && entry->work->source) {
        const std::lock_guard<std::mutex> lock(mutex);
        registerKey(*entry, entry->work->source->status());
    }
    bool wake = false;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        inOrder.push_back(entry);
        waiting.push_back(entry);
        // An idle worker is woken for a few files at a time, not for each: a wake costs the
        // run's thread about what opening a file costs a worker. Before it waits, it wakes them
        // all (waitOnRunThread).
        wake = idleWorkers > 0 && waiting.size() >= wakeEvery;
    }
    if (wake)
        workAdded.notify_one();
    // Files whose turn has come are committed as they are done, by whichever thread finds them
    // so; the run's thread waits only when too many are ahead.
    std::unique_lock<std::mutex> lock(mutex);
    return waitOnRunThread(lock, false);
}

RunStop OrderedWork::drain()
{
    if (direct())
        return std::nullopt;
    std::unique_lock<std::mutex> lock(mutex);
    return waitOnRunThread(lock, true);
}

bool OrderedWork::holds(const struct stat &status) const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return keys.count(FileKey(status.st_dev, status.st_ino)) != 0;
}
