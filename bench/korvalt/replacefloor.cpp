// SPDX-License-Identifier: MIT
// The file system's own cost of replacing files as korvalt promises to, for the benchmark to set
// korvalt's -j against: WORKERS threads each take the files of every WORKERS-th folder, so that
// no two of them work in one folder, and for each opens it, reads it, writes its bytes to
// NAME.new beside it and closes both, keeping no file open beyond its turn. The renames come in
// the order the names were given: the thread that finishes a file renames it, and every file
// after it that is ready, once all before it are renamed, unless another thread is renaming and
// takes it on; so no rename waits for a later file's I/O and no thread waits for another's
// renames. Nothing is synced and nothing is ported. Prints the wall time in microseconds.
// usage: replacefloor WORKERS FILE... | replacefloor WORKERS --files-from=LIST (NUL-separated)
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::string folderOf(const std::string &path)
{
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

void failOn(const std::string &name)
{
    std::perror(name.c_str());
    std::exit(1);
}

// The renames, in the order of the names, by whichever thread finds the next one ready: the
// thread that makes a file ready renames it and every ready file after it, unless another
// thread is renaming, which then finds it ready; no thread waits for the renames of another.
class OrderedRenames
{
public:
    explicit OrderedRenames(const std::vector<std::string> &names)
        : files(names), ready(new std::atomic<bool>[names.size()]())
    {
    }

    void readyToRename(std::size_t file)
    {
        ready[file].store(true);
        for (;;) {
            {
                const std::unique_lock<std::mutex> lock(renaming, std::try_to_lock);
                if (!lock.owns_lock())
                    return;
                std::size_t at = next.load();
                for (; at < files.size() && ready[at].load(); ++at) {
                    if (::rename((files[at] + ".new").c_str(), files[at].c_str()) != 0)
                        failOn(files[at]);
                }
                next.store(at);
            }
            // A file made ready while the lock was held found it taken: it is renamed here.
            const std::size_t at = next.load();
            if (at >= files.size() || !ready[at].load())
                return;
        }
    }

private:
    const std::vector<std::string> &files;
    std::unique_ptr<std::atomic<bool>[]> ready;
    std::mutex renaming;
    std::atomic<std::size_t> next{0};
};

void replaceOne(const std::string &name, std::vector<char> &buffer)
{
    const int original = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (original < 0)
        failOn(name);
    std::size_t size = 0;
    for (;;) {
        if (size == buffer.size())
            buffer.resize(2 * buffer.size());
        const ssize_t got = ::read(original, buffer.data() + size, buffer.size() - size);
        if (got < 0)
            failOn(name);
        if (got == 0)
            break;
        size += static_cast<std::size_t>(got);
    }
    ::close(original);
    const int written =
        ::open((name + ".new").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (written < 0 || ::write(written, buffer.data(), size) != static_cast<ssize_t>(size))
        failOn(name);
    ::close(written);
}

} // namespace

int main(int argc, char **argv)
{
    const int workers = argc > 1 ? std::atoi(argv[1]) : 0;
    if (workers < 1 || argc < 3) {
        std::fprintf(stderr, "usage: replacefloor WORKERS FILE... | --files-from=LIST\n");
        return 2;
    }
    std::vector<std::string> files(argv + 2, argv + argc);
    const std::string listOption = "--files-from=";
    if (files.size() == 1 && files[0].compare(0, listOption.size(), listOption) == 0) {
        std::ifstream list(files[0].substr(listOption.size()), std::ios::binary);
        files.clear();
        for (std::string name; std::getline(list, name, '\0');)
            files.push_back(name);
    }
    std::vector<std::vector<std::size_t>> shares(static_cast<std::size_t>(workers));
    std::size_t folder = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (i > 0 && folderOf(files[i]) != folderOf(files[i - 1]))
            ++folder;
        shares[folder % shares.size()].push_back(i);
    }
    OrderedRenames renames(files);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    threads.reserve(shares.size());
    for (const std::vector<std::size_t> &share : shares) {
        threads.emplace_back([&files, &renames, &share] {
            std::vector<char> buffer(1 << 16);
            for (const std::size_t i : share) {
                replaceOne(files[i], buffer);
                renames.readyToRename(i);
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    const auto took = std::chrono::steady_clock::now() - start;
    std::printf("%lld\n", static_cast<long long>(
                              std::chrono::duration_cast<std::chrono::microseconds>(took).count()));
    return 0;
}
