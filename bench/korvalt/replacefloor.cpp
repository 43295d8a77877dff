// SPDX-License-Identifier: MIT
// The file system's own cost of replacing files, for the benchmark to set korvalt's -j against:
// WORKERS threads read each file and write its bytes to a new file beside it, each thread taking
// the files of every WORKERS-th folder, so that no two of them work in one folder; the calling
// thread renames the new files over the old ones in the order given, and four more threads close
// the replaced ones. Nothing is synced and nothing is ported. Prints the wall time in
// microseconds.
// usage: replacefloor WORKERS FILE...
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Replacement
{
    std::atomic<bool> ready{false};
    int original = -1;
    int written = -1;
};

// Descriptors closed on a few threads, as korvalt closes the files that its renames replaced.
class Closers
{
public:
    explicit Closers(int count)
    {
        for (int i = 0; i < count; ++i)
            threads.emplace_back([this] { run(); });
    }
    ~Closers()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        wake.notify_all();
        for (std::thread &thread : threads)
            thread.join();
    }
    void close(int fd)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            queue.push_back(fd);
        }
        wake.notify_one();
    }

private:
    void run()
    {
        for (;;) {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [this] { return done || !queue.empty(); });
            if (queue.empty())
                return;
            const int fd = queue.front();
            queue.pop_front();
            lock.unlock();
            ::close(fd);
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<int> queue;
    bool done = false;
    std::vector<std::thread> threads;
};

std::string folderOf(const std::string &path)
{
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

int main(int argc, char **argv)
{
    const int workers = argc > 1 ? std::atoi(argv[1]) : 0;
    if (workers < 1 || argc < 3) {
        std::fprintf(stderr, "usage: replacefloor WORKERS FILE...\n");
        return 2;
    }
    const std::vector<std::string> files(argv + 2, argv + argc);
    std::vector<std::vector<std::size_t>> shares(static_cast<std::size_t>(workers));
    std::size_t folder = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (i > 0 && folderOf(files[i]) != folderOf(files[i - 1]))
            ++folder;
        shares[folder % shares.size()].push_back(i);
    }
    std::vector<Replacement> replacements(files.size());
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    threads.reserve(shares.size());
    for (const std::vector<std::size_t> &share : shares) {
        threads.emplace_back([&files, &replacements, &share] {
            std::vector<char> buffer(1 << 20);
            for (const std::size_t i : share) {
                Replacement &replacement = replacements[i];
                replacement.original = ::open(files[i].c_str(), O_RDONLY | O_CLOEXEC);
                const ssize_t size = ::read(replacement.original, buffer.data(), buffer.size());
                replacement.written = ::open((files[i] + ".new").c_str(),
                                             O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
                if (replacement.original < 0 || replacement.written < 0 || size < 0 ||
                    ::write(replacement.written, buffer.data(), static_cast<size_t>(size)) !=
                        size) {
                    std::perror(files[i].c_str());
                    std::exit(1);
                }
                replacement.ready.store(true, std::memory_order_release);
            }
        });
    }
    {
        Closers closers(4);
        for (std::size_t i = 0; i < files.size(); ++i) {
            while (!replacements[i].ready.load(std::memory_order_acquire))
                std::this_thread::yield();
            if (::rename((files[i] + ".new").c_str(), files[i].c_str()) != 0) {
                std::perror(files[i].c_str());
                return 1;
            }
            ::close(replacements[i].written);
            closers.close(replacements[i].original);
        }
        for (std::thread &thread : threads)
            thread.join();
    }
    const auto took = std::chrono::steady_clock::now() - start;
    std::printf("%lld\n", static_cast<long long>(
                              std::chrono::duration_cast<std::chrono::microseconds>(took).count()));
    return 0;
}
