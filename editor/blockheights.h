// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The heights of a document's blocks, in order, with the top of any block and the block at any
// height found in logarithmic time, and blocks added or removed anywhere at a cost that does not
// grow with the document. Each height says whether it is only estimated, measured from a layout
// since dropped, or measured from a layout still held.
class BlockHeights
{
public:
    enum class Kind : std::uint8_t { Estimated, Measured, LaidOut };

    int count() const { return nodes[1].count; }
    double height(int block) const
    {
        const Spot spot = locate(block);
        return chunks[spot.chunk].heights[static_cast<std::size_t>(spot.offset)];
    }
    Kind kind(int block) const
    {
        const Spot spot = locate(block);
        return chunks[spot.chunk].kinds[static_cast<std::size_t>(spot.offset)];
    }
    // The sum of the heights of the blocks before `block`.
    double top(int block) const;
    double total() const { return nodes[1].sum; }
    // The block whose span holds `y`; the first for a `y` above all, the last for one below.
    int blockAt(double y) const;

    void assign(std::vector<double> estimates);
    void set(int block, double height, Kind kind);
    void setKind(int block, Kind kind);
    // `removed` blocks from `first` on give way to as many estimated blocks as `estimates` holds.
    void replace(int first, int removed, const std::vector<double> &estimates);

private:
    // A run of consecutive blocks, a few hundred long, so that a block added or removed moves
    // only the blocks of its own run. The sums of groups of a few dozen of its heights keep the
    // walk to a block within the run short.
    struct Chunk
    {
        std::vector<double> heights;
        std::vector<Kind> kinds;
        std::vector<double> groups;
        double sum = 0;

        int size() const { return static_cast<int>(heights.size()); }
        // Sums again the groups holding the blocks from `from` to before `to`, then all groups.
        void resum(int from, int to);
        void resumFrom(int offset) { resum(offset, size()); }
        double top(double above, int offset) const;
        int blocksAtOrAbove(double above, double y) const;
        void makeRoom(std::size_t more);
        void release();
    };
    // The chunks' heights and blocks summed in a complete binary tree: node i sums nodes 2i and
    // 2i + 1, and the chunks are the leaves from the middle of the array on, those past the last
    // chunk empty. Each sum is made afresh from its two parts, so none drifts.
    struct Node
    {
        double sum = 0;
        int count = 0;
    };
    struct Spot
    {
        std::size_t chunk = 0;
        int offset = 0;
    };
    struct ChunkStart
    {
        std::size_t chunk = 0;
        int first = 0;
    };

    std::size_t leaves() const { return nodes.size() / 2; }
    Spot locate(int block) const
    {
        const int offset = block - recent.first;
        if (recent.chunk < chunks.size() && offset >= 0 && offset < chunks[recent.chunk].size())
            return {recent.chunk, offset};
        return find(block);
    }
    Spot find(int block) const;
    Node leafOf(std::size_t chunk) const;
    void sumNodes(std::size_t node);
    void rebuildIndex();
    void reindex(std::size_t begin, std::size_t replaced, std::size_t made);
    void updateLeaf(std::size_t chunk);
    static std::vector<Chunk> cut(std::vector<double> heights, const std::vector<Kind> *kinds);

    std::vector<Chunk> chunks;
    std::vector<Node> nodes = std::vector<Node>(2);
    // The chunk of the block last looked up: blocks are mostly visited in order, so it or the
    // next one holds the block asked for next, found without descending the tree. Kept by the
    // const lookups, so the heights are for one thread only, as the layout that holds them is.
    mutable ChunkStart recent;
};
