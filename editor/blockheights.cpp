// SPDX-License-Identifier: MIT
#include "blockheights.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace {

// Chunks are cut to about this many blocks. A block typed or removed moves the blocks of its
// chunk; a chunk split off or merged, about once per this many typed in one place, moves the
// chunks after it and the tree's leaves for them.
constexpr int chunkTarget = 512;
constexpr int chunkMost = 2 * chunkTarget;
// A chunk this small is merged with a neighbour, so that the chunks stay few.
constexpr int chunkLeast = chunkTarget / 4;
constexpr int groupSize = 32;
// The room a chunk grows by: few enough to keep the memory near that of the heights alone,
// enough that a line typed seldom reallocates.
constexpr std::size_t chunkSlack = chunkTarget / 8;

std::ptrdiff_t distance(int offset)
{
    return static_cast<std::ptrdiff_t>(offset);
}

// Sums in four runs, so that each addition need not wait for the one before. Any fixed order
// serves: top() and the search for a height add up the sums so made in the same order.
double sumOf(std::vector<double>::const_iterator begin, std::vector<double>::const_iterator end)
{
    std::array<double, 4> runs = {0, 0, 0, 0};
    for (; end - begin >= 4; begin += 4) {
        for (std::size_t run = 0; run < runs.size(); ++run)
            runs[run] += begin[static_cast<std::ptrdiff_t>(run)];
    }
    for (std::size_t run = 0; begin != end; ++begin, ++run)
        runs[run] += *begin;
    return (runs[0] + runs[1]) + (runs[2] + runs[3]);
}

} // namespace

void BlockHeights::Chunk::resum(int from, int to)
{
    const int groupCount = (size() + groupSize - 1) / groupSize;
    groups.resize(static_cast<std::size_t>(groupCount));
    const int lastGroup = std::min(groupCount, (to + groupSize - 1) / groupSize);
    for (int group = from / groupSize; group < lastGroup; ++group) {
        const auto begin = std::next(heights.begin(), distance(group * groupSize));
        const auto end =
            std::next(heights.begin(), distance(std::min(size(), (group + 1) * groupSize)));
        groups[static_cast<std::size_t>(group)] = sumOf(begin, end);
    }
    sum = sumOf(groups.begin(), groups.end());
}

double BlockHeights::Chunk::top(double above, int offset) const
{
    const int group = offset / groupSize;
    for (int i = 0; i < group; ++i)
        above += groups[static_cast<std::size_t>(i)];
    for (int i = group * groupSize; i < offset; ++i)
        above += heights[static_cast<std::size_t>(i)];
    return above;
}

// The number of the chunk's blocks that end at or above `y`, `above` being the chunk's top. The
// sums are made in the order top() makes them, so that a block's own top finds that block.
int BlockHeights::Chunk::blocksAtOrAbove(double above, double y) const
{
    std::size_t group = 0;
    for (; group < groups.size() && above + groups[group] <= y; ++group)
        above += groups[group];
    auto block = group * groupSize;
    for (; block < heights.size() && above + heights[block] <= y; ++block)
        above += heights[block];
    return static_cast<int>(block);
}

void BlockHeights::Chunk::makeRoom(std::size_t more)
{
    const std::size_t needed = heights.size() + more;
    if (needed > heights.capacity()) {
        heights.reserve(needed + chunkSlack);
        kinds.reserve(needed + chunkSlack);
    }
}

void BlockHeights::Chunk::release()
{
    if (heights.capacity() > heights.size() + 2 * chunkSlack) {
        heights.shrink_to_fit();
        kinds.shrink_to_fit();
        groups.shrink_to_fit();
    }
}

double BlockHeights::top(int block) const
{
    int offset = std::clamp(block, 0, count());
    if (offset == count())
        return total();
    std::size_t node = 1;
    double above = 0;
    while (node < leaves()) {
        const Node &left = nodes[2 * node];
        node = 2 * node;
        if (offset >= left.count) {
            offset -= left.count;
            above += left.sum;
            ++node;
        }
    }
    return chunks[node - leaves()].top(above, offset);
}

int BlockHeights::blockAt(double y) const
{
    if (count() == 0)
        return -1;
    // Descends the tree for the last chunk whose top is at or above `y`, adding the sums as
    // top() does.
    std::size_t node = 1;
    double above = 0;
    int first = 0;
    while (node < leaves()) {
        const Node &left = nodes[2 * node];
        node = 2 * node;
        if (nodes[node + 1].count > 0 && above + left.sum <= y) {
            above += left.sum;
            first += left.count;
            ++node;
        }
    }
    const int block = first + chunks[node - leaves()].blocksAtOrAbove(above, y);
    return std::min(block, count() - 1);
}

void BlockHeights::assign(std::vector<double> estimates)
{
    chunks.clear();
    chunks = cut(std::move(estimates), nullptr);
    rebuildIndex();
}

void BlockHeights::set(int block, double height, Kind kind)
{
    const Spot spot = locate(block);
    Chunk &chunk = chunks[spot.chunk];
    const auto index = static_cast<std::size_t>(spot.offset);
    chunk.kinds[index] = kind;
    if (chunk.heights[index] == height)
        return;
    chunk.heights[index] = height;
    chunk.resum(spot.offset, spot.offset + 1);
    updateLeaf(spot.chunk);
}

void BlockHeights::setKind(int block, Kind kind)
{
    const Spot spot = locate(block);
    chunks[spot.chunk].kinds[static_cast<std::size_t>(spot.offset)] = kind;
}

void BlockHeights::replace(int first, int removed, const std::vector<double> &estimates)
{
    const int added = static_cast<int>(estimates.size());
    if (added == removed) {
        // The blocks stay where they are: only the heights of their chunks change.
        Spot spot = added > 0 ? locate(first) : Spot();
        for (int done = 0; done < added; spot = {spot.chunk + 1, 0}) {
            Chunk &chunk = chunks[spot.chunk];
            const int here = std::min(added - done, chunk.size() - spot.offset);
            const auto from = std::next(estimates.begin(), distance(done));
            std::copy(from, std::next(from, distance(here)),
                      std::next(chunk.heights.begin(), distance(spot.offset)));
            std::fill_n(std::next(chunk.kinds.begin(), distance(spot.offset)), here,
                        Kind::Estimated);
            chunk.resum(spot.offset, spot.offset + here);
            updateLeaf(spot.chunk);
            done += here;
        }
        return;
    }
    if (chunks.empty()) {
        assign(estimates);
        return;
    }
    // The blocks go into the chunk that holds `first`, or after the last block into the last.
    const Spot from =
        first < count() ? locate(first) : Spot{chunks.size() - 1, chunks.back().size()};
    const int remaining = chunks[from.chunk].size() - removed + added;
    if (from.offset + removed <= chunks[from.chunk].size() && remaining <= chunkMost &&
        (remaining >= chunkLeast || (chunks.size() == 1 && remaining > 0))) {
        Chunk &chunk = chunks[from.chunk];
        if (added > removed)
            chunk.makeRoom(static_cast<std::size_t>(added - removed));
        const auto height = std::next(chunk.heights.begin(), distance(from.offset));
        chunk.heights.insert(chunk.heights.erase(height, std::next(height, distance(removed))),
                             estimates.begin(), estimates.end());
        const auto kind = std::next(chunk.kinds.begin(), distance(from.offset));
        chunk.kinds.insert(chunk.kinds.erase(kind, std::next(kind, distance(removed))),
                           estimates.size(), Kind::Estimated);
        if (removed > added)
            chunk.release();
        chunk.resumFrom(from.offset);
        updateLeaf(from.chunk);
        recent = {};
        return;
    }

    // Otherwise the chunks touched are cut anew from what is left of them and the estimates,
    // with a neighbour when that would be too little for a chunk of its own.
    const Spot to = removed > 0 ? locate(first + removed - 1) : from;
    const int tailFrom = removed > 0 ? to.offset + 1 : from.offset;
    std::size_t begin = from.chunk;
    std::size_t end = to.chunk + 1;
    const int left = from.offset + added + chunks[to.chunk].size() - tailFrom;
    const bool withNext = left < chunkLeast && end < chunks.size();
    const bool withPrevious = left < chunkLeast && !withNext && begin > 0;
    std::vector<double> heights;
    std::vector<Kind> kinds;
    const auto append = [&](const Chunk &chunk, int offset, int last) {
        heights.insert(heights.end(), std::next(chunk.heights.begin(), distance(offset)),
                       std::next(chunk.heights.begin(), distance(last)));
        kinds.insert(kinds.end(), std::next(chunk.kinds.begin(), distance(offset)),
                     std::next(chunk.kinds.begin(), distance(last)));
    };
    if (withPrevious) {
        --begin;
        append(chunks[begin], 0, chunks[begin].size());
    }
    append(chunks[from.chunk], 0, from.offset);
    heights.insert(heights.end(), estimates.begin(), estimates.end());
    kinds.insert(kinds.end(), estimates.size(), Kind::Estimated);
    append(chunks[to.chunk], tailFrom, chunks[to.chunk].size());
    if (withNext) {
        append(chunks[end], 0, chunks[end].size());
        ++end;
    }
    std::vector<Chunk> pieces = cut(std::move(heights), &kinds);
    const auto replaced = static_cast<std::ptrdiff_t>(end - begin);
    const auto made = static_cast<std::ptrdiff_t>(pieces.size());
    const std::ptrdiff_t both = std::min(replaced, made);
    const auto at = std::next(chunks.begin(), static_cast<std::ptrdiff_t>(begin));
    std::move(pieces.begin(), std::next(pieces.begin(), both), at);
    if (replaced > made)
        chunks.erase(std::next(at, both), std::next(at, replaced));
    else
        chunks.insert(std::next(at, both), std::make_move_iterator(std::next(pieces.begin(), both)),
                      std::make_move_iterator(pieces.end()));
    reindex(begin, end - begin, pieces.size());
}

// Blocks asked for in order pass from the chunk remembered to the next; others descend the tree.
BlockHeights::Spot BlockHeights::find(int block) const
{
    const std::size_t next = recent.chunk + 1;
    if (next < chunks.size()) {
        const int offset = block - recent.first - chunks[recent.chunk].size();
        if (offset >= 0 && offset < chunks[next].size()) {
            recent = {next, block - offset};
            return {next, offset};
        }
    }
    std::size_t node = 1;
    int rest = block;
    while (node < leaves()) {
        const Node &left = nodes[2 * node];
        node = 2 * node;
        if (rest >= left.count) {
            rest -= left.count;
            ++node;
        }
    }
    recent = {node - leaves(), block - rest};
    return {recent.chunk, rest};
}

BlockHeights::Node BlockHeights::leafOf(std::size_t chunk) const
{
    return {chunks[chunk].sum, chunks[chunk].size()};
}

void BlockHeights::sumNodes(std::size_t node)
{
    nodes[node] = {nodes[2 * node].sum + nodes[2 * node + 1].sum,
                   nodes[2 * node].count + nodes[2 * node + 1].count};
}

void BlockHeights::rebuildIndex()
{
    std::size_t size = 1;
    while (size < chunks.size())
        size *= 2;
    nodes.assign(2 * size, Node());
    for (std::size_t i = 0; i < chunks.size(); ++i)
        nodes[size + i] = leafOf(i);
    for (std::size_t i = size - 1; i > 0; --i)
        sumNodes(i);
    recent = {};
}

// After `made` chunks from `begin` on took the place of `replaced` ones: the leaves of the chunks
// after them move, without reading those chunks, and only the sums over leaves that changed are
// made again.
void BlockHeights::reindex(std::size_t begin, std::size_t replaced, std::size_t made)
{
    const std::size_t size = leaves();
    // A tree far larger than the chunks would make every descent longer than it need be.
    if (chunks.size() > size || chunks.size() * 4 < size) {
        rebuildIndex();
        return;
    }
    const std::size_t before = chunks.size() + replaced - made;
    const auto leaf = [&](std::size_t chunk) {
        return std::next(nodes.begin(), static_cast<std::ptrdiff_t>(size + chunk));
    };
    if (made < replaced) {
        std::copy(leaf(begin + replaced), leaf(before), leaf(begin + made));
        std::fill(leaf(chunks.size()), leaf(before), Node());
    } else {
        std::copy_backward(leaf(begin + replaced), leaf(before), leaf(chunks.size()));
    }
    for (std::size_t chunk = begin; chunk < begin + made; ++chunk)
        nodes[size + chunk] = leafOf(chunk);
    // Each level up, the nodes over the leaves from `begin` to the last that changed.
    std::size_t low = size + begin;
    std::size_t high = size + std::max(before, chunks.size());
    while (low > 1) {
        low /= 2;
        high = (high + 1) / 2;
        for (std::size_t node = low; node < high; ++node)
            sumNodes(node);
    }
    recent = {};
}

void BlockHeights::updateLeaf(std::size_t chunk)
{
    std::size_t node = leaves() + chunk;
    nodes[node] = leafOf(chunk);
    for (node /= 2; node > 0; node /= 2)
        sumNodes(node);
}

// Cuts the blocks into chunks of near the target size, all estimated when there are no kinds.
std::vector<BlockHeights::Chunk> BlockHeights::cut(std::vector<double> heights,
                                                   const std::vector<Kind> *kinds)
{
    const std::size_t size = heights.size();
    const auto target = static_cast<std::size_t>(chunkTarget);
    std::size_t pieces = 1;
    if (size > static_cast<std::size_t>(chunkMost))
        pieces = (size + target / 2) / target;
    else if (size == 0)
        pieces = 0;
    std::vector<Chunk> result;
    // Room for the chunks that lines typed will split off, without moving all chunks.
    result.reserve(pieces + pieces / 8);
    result.resize(pieces);
    for (std::size_t i = 0; i < pieces; ++i) {
        const auto begin = static_cast<std::ptrdiff_t>(size * i / pieces);
        const auto end = static_cast<std::ptrdiff_t>(size * (i + 1) / pieces);
        Chunk &chunk = result[i];
        if (kinds)
            chunk.kinds.assign(std::next(kinds->begin(), begin), std::next(kinds->begin(), end));
        else
            chunk.kinds.assign(static_cast<std::size_t>(end - begin), Kind::Estimated);
        if (pieces > 1)
            chunk.heights.assign(std::next(heights.begin(), begin),
                                 std::next(heights.begin(), end));
    }
    // A single chunk takes the heights as they are.
    if (pieces == 1)
        result.front().heights = std::move(heights);
    for (Chunk &chunk : result) {
        chunk.release();
        chunk.resumFrom(0);
    }
    return result;
}
