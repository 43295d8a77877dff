// SPDX-License-Identifier: MIT
#include "blockheights.h"

#include <algorithm>
#include <iterator>

namespace {

size_t lowestBit(size_t i)
{
    return i & (~i + 1);
}

} // namespace

double BlockHeights::top(int block) const
{
    double above = 0;
    for (auto i = static_cast<size_t>(std::clamp(block, 0, count())); i > 0; i -= lowestBit(i))
        above += tree[i];
    return above;
}

int BlockHeights::blockAt(double y) const
{
    if (heights.empty())
        return -1;
    size_t step = 1;
    while (step * 2 <= heights.size())
        step *= 2;
    // Descends the tree for the number of blocks that end at or above `y`.
    size_t before = 0;
    double remaining = y;
    for (; step > 0; step /= 2) {
        const size_t next = before + step;
        if (next <= heights.size() && tree[next] <= remaining) {
            before = next;
            remaining -= tree[next];
        }
    }
    return std::min(static_cast<int>(before), count() - 1);
}

void BlockHeights::assign(std::vector<double> estimates)
{
    heights = std::move(estimates);
    kinds.assign(heights.size(), Kind::Estimated);
    rebuild();
}

void BlockHeights::set(int block, double height, Kind kind)
{
    const auto index = static_cast<size_t>(block);
    kinds[index] = kind;
    const double change = height - heights[index];
    if (change == 0)
        return;
    heights[index] = height;
    sum += change;
    for (size_t i = index + 1; i < tree.size(); i += lowestBit(i))
        tree[i] += change;
}

void BlockHeights::replace(int first, int removed, const std::vector<double> &estimates)
{
    const auto from = static_cast<size_t>(first);
    const auto gone = static_cast<size_t>(removed);
    if (gone == estimates.size()) {
        for (size_t i = 0; i < gone; ++i)
            set(first + static_cast<int>(i), estimates[i], Kind::Estimated);
        return;
    }
    const auto at = std::next(heights.begin(), static_cast<std::ptrdiff_t>(from));
    heights.erase(at, std::next(at, static_cast<std::ptrdiff_t>(gone)));
    heights.insert(std::next(heights.begin(), static_cast<std::ptrdiff_t>(from)), estimates.begin(),
                   estimates.end());
    const auto kindAt = std::next(kinds.begin(), static_cast<std::ptrdiff_t>(from));
    kinds.erase(kindAt, std::next(kindAt, static_cast<std::ptrdiff_t>(gone)));
    kinds.insert(std::next(kinds.begin(), static_cast<std::ptrdiff_t>(from)), estimates.size(),
                 Kind::Estimated);
    rebuild();
}

void BlockHeights::rebuild()
{
    tree.assign(heights.size() + 1, 0);
    sum = 0;
    for (size_t i = 1; i < tree.size(); ++i) {
        tree[i] += heights[i - 1];
        sum += heights[i - 1];
        const size_t parent = i + lowestBit(i);
        if (parent < tree.size())
            tree[parent] += tree[i];
    }
}
