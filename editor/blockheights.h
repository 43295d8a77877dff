// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The heights of a document's blocks, in order, with the top of any block and the block at any
// height found in logarithmic time: a Fenwick tree of the heights. Each height says whether it
// is only estimated, measured from a layout since dropped, or measured from a layout still held.
class BlockHeights
{
public:
    enum class Kind : std::uint8_t { Estimated, Measured, LaidOut };

    int count() const { return static_cast<int>(heights.size()); }
    double height(int block) const { return heights[static_cast<std::size_t>(block)]; }
    Kind kind(int block) const { return kinds[static_cast<std::size_t>(block)]; }
    // The sum of the heights of the blocks before `block`.
    double top(int block) const;
    double total() const { return sum; }
    // The block whose span holds `y`; the first for a `y` above all, the last for one below.
    int blockAt(double y) const;

    void assign(std::vector<double> estimates);
    void set(int block, double height, Kind kind);
    void setKind(int block, Kind kind) { kinds[static_cast<std::size_t>(block)] = kind; }
    // `removed` blocks from `first` on give way to as many estimated blocks as `estimates` holds.
    void replace(int first, int removed, const std::vector<double> &estimates);

private:
    void rebuild();

    std::vector<double> heights;
    std::vector<Kind> kinds;
    std::vector<double> tree; // tree[i] sums the heights of blocks (i - lowbit(i), i]
    double sum = 0;
};
