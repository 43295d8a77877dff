// SPDX-License-Identifier: MIT
#include "jobs.h"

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
    inOrder.clear();
}

void OrderedWork::runWorker()
{
    for (;;) {
        std::shared_ptr<Entry> entry;
        {
            std::unique_lock<std::mutex> lock(mutex);
            workAdded.wait(lock, [this] { return stopping || !waiting.empty(); });
            if (stopping)
                return;
            entry = waiting.front();
            waiting.pop_front();
        }
        doFileWork(chain, *entry->work);
        {
            const std::lock_guard<std::mutex> lock(mutex);
            entry->done = true;
        }
        workDone.notify_all();
    }
}

RunStop OrderedWork::add(std::unique_ptr<FileWork> work)
{
    auto entry = std::make_shared<Entry>();
    entry->hasFile = work->source != nullptr;
    if (entry->hasFile)
        entry->status = work->source->status();
    entry->work = std::move(work);
    if (direct()) {
        doFileWork(chain, *entry->work);
        return commit(*entry->work);
    }
    {
        const std::lock_guard<std::mutex> lock(mutex);
        inOrder.push_back(entry);
        waiting.push_back(entry);
    }
    workAdded.notify_one();
    // Files whose turn has come are committed as they are done; the run waits only when too
    // many are ahead.
    for (;;) {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (inOrder.empty() || (!inOrder.front()->done && inOrder.size() < ahead))
                return std::nullopt;
        }
        if (RunStop failed = commitFront())
            return failed;
    }
}

RunStop OrderedWork::commitFront()
{
    std::shared_ptr<Entry> front;
    {
        std::unique_lock<std::mutex> lock(mutex);
        workDone.wait(lock, [this] { return inOrder.front()->done; });
        front = inOrder.front();
        inOrder.pop_front();
    }
    return commit(*front->work);
}

RunStop OrderedWork::drain()
{
    for (;;) {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (inOrder.empty())
                return std::nullopt;
        }
        if (RunStop failed = commitFront())
            return failed;
    }
}

bool OrderedWork::holds(const struct stat &status) const
{
    const std::lock_guard<std::mutex> lock(mutex);
    for (const std::shared_ptr<Entry> &entry : inOrder) {
        if (entry->hasFile && entry->status.st_dev == status.st_dev &&
            entry->status.st_ino == status.st_ino)
            return true;
    }
    return false;
}
