// SPDX-License-Identifier: MIT
// The cost of the block heights' operations at the sizes of large files, each the mean over many
// calls at 0.5, 2 and 6 million blocks: one line break typed (replace(n/2, 1, {h, h})) and one
// removed (replace(n/2, 2, {h})) in the middle; a height measured, top and blockAt at random
// blocks; the kind of each block in order; and the heap the heights take. Then assign of the
// 781,250 blocks of a 50 MB file of 64-byte lines.
// usage: benchblockheights
#include "blockheights.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration span)
{
    return std::chrono::duration<double>(span).count();
}

// Estimates as wrapped lines give them: mostly one line, some two or three.
std::vector<double> estimates(int blocks)
{
    std::vector<double> result(static_cast<size_t>(blocks));
    std::mt19937 random(7);
    for (double &height : result)
        height = 17.0 * static_cast<double>(random() % 8 == 0 ? 1 + random() % 3 : 1);
    return result;
}

// Calls `step` `most` times, or fewer but at least `least` once a fifth of a second has gone; the
// mean call's microseconds and the slowest one's.
template <typename Step>
void timeCalls(const char *name, int least, int most, Step step)
{
    const Clock::time_point start = Clock::now();
    double slowest = 0;
    int calls = 0;
    while (calls < most && (calls < least || seconds(Clock::now() - start) < 0.2)) {
        const Clock::time_point before = Clock::now();
        step(calls);
        slowest = std::max(slowest, seconds(Clock::now() - before));
        ++calls;
    }
    std::printf("  %-28s %12.3f us mean %12.3f us slowest (%d calls)\n", name,
                seconds(Clock::now() - start) / calls * 1e6, slowest * 1e6, calls);
}

// Queries too quick to time one by one: the mean over a batch.
template <typename Query>
void timeBatch(const char *name, int calls, Query query)
{
    double sink = 0;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < calls; ++i)
        sink += query(i);
    const double mean = seconds(Clock::now() - start) / calls;
    std::printf("  %-28s %12.3f us mean (%d calls, checksum %g)\n", name, mean * 1e6, calls, sink);
}

// The bytes the heap has handed out and not had back.
double heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

void measure(int blocks)
{
    std::printf("%d blocks\n", blocks);
    const double heapBefore = heapInUse();
    BlockHeights heights;
    heights.assign(estimates(blocks));
    std::printf("  %-28s %12.3f bytes a block\n", "memory", (heapInUse() - heapBefore) / blocks);
    const std::vector<double> two = {17.0, 17.0};
    const std::vector<double> one = {17.0};
    // As many removed as typed, so that the count is the same after; enough that the chunk
    // typed into is split and merged again several times.
    const int most = 5000;
    timeCalls("line break typed", 5, most,
              [&](int) { heights.replace(heights.count() / 2, 1, two); });
    timeCalls("line break removed", 5, most,
              [&](int) { heights.replace(heights.count() / 2, 2, one); });
    std::printf("  %-28s %12.3f bytes a block\n", "memory after the line breaks",
                (heapInUse() - heapBefore) / heights.count());
    std::mt19937 random(11);
    const int count = heights.count();
    std::vector<int> places(1 << 16);
    for (int &place : places)
        place = static_cast<int>(random() % static_cast<unsigned>(count));
    const auto mask = places.size() - 1;
    timeBatch("height measured", 1000000, [&](int i) {
        heights.set(places[static_cast<size_t>(i) & mask], 17.0 * (1 + i % 2),
                    BlockHeights::Kind::LaidOut);
        return 0.0;
    });
    timeBatch("top", 1000000,
              [&](int i) { return heights.top(places[static_cast<size_t>(i) & mask]); });
    // As the layout visits every block, for those whose layout it drops.
    timeBatch("kind, every block in order", count,
              [&](int i) { return static_cast<double>(heights.kind(i)); });
    const double total = heights.total();
    timeBatch("blockAt", 1000000, [&](int i) {
        return heights.blockAt(total * places[static_cast<size_t>(i) & mask] / count);
    });
}

} // namespace

int main()
{
    for (const int blocks : {500000, 2000000, 6000000})
        measure(blocks);
    const int fiftyMegabytes = 781250;
    BlockHeights heights;
    double fastest = 1e9;
    for (int run = 0; run < 10; ++run) {
        std::vector<double> all = estimates(fiftyMegabytes);
        const Clock::time_point start = Clock::now();
        heights.assign(std::move(all));
        fastest = std::min(fastest, seconds(Clock::now() - start));
    }
    std::printf("assign of %d blocks: %.3f ms (fastest of 10)\n", heights.count(), fastest * 1e3);
    return 0;
}
