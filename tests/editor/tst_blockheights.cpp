// SPDX-License-Identifier: MIT
// The block heights against a plain list of heights summed one by one: after each change the
// same count, heights, kinds, tops and blocks at any height, at sizes from none to many chunks.
#include "blockheights.h"

#include <QtTest>
#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace {

using Kind = BlockHeights::Kind;

struct Model
{
    std::vector<double> heights;
    std::vector<Kind> kinds;

    int count() const { return static_cast<int>(heights.size()); }
    std::vector<double> tops() const
    {
        std::vector<double> result(1, 0.0);
        for (const double height : heights)
            result.push_back(result.back() + height);
        return result;
    }
    // The last block whose top is at or above `y`, within the blocks there are, given the tops.
    int blockAt(const std::vector<double> &tops, double y) const
    {
        if (heights.empty())
            return -1;
        const auto after = std::upper_bound(tops.begin(), tops.end(), y) - tops.begin();
        return std::clamp(static_cast<int>(after) - 1, 0, count() - 1);
    }
};

struct Step
{
    enum Type { Assign, Set, SetKind, Replace } type = Replace;
    int block = 0;   // the block set, or the first replaced
    int removed = 0; // the blocks replaced
    std::vector<double> heights;
    Kind kind = Kind::Estimated;
};

void apply(const Step &step, BlockHeights &heights, Model &model)
{
    const auto at = std::next(model.heights.begin(), step.block);
    const auto kindAt = std::next(model.kinds.begin(), step.block);
    switch (step.type) {
    case Step::Assign:
        heights.assign(step.heights);
        model.heights = step.heights;
        model.kinds.assign(step.heights.size(), Kind::Estimated);
        break;
    case Step::Set:
        heights.set(step.block, step.heights.front(), step.kind);
        *at = step.heights.front();
        *kindAt = step.kind;
        break;
    case Step::SetKind:
        heights.setKind(step.block, step.kind);
        *kindAt = step.kind;
        break;
    case Step::Replace:
        heights.replace(step.block, step.removed, step.heights);
        model.heights.insert(model.heights.erase(at, std::next(at, step.removed)),
                             step.heights.begin(), step.heights.end());
        model.kinds.insert(model.kinds.erase(kindAt, std::next(kindAt, step.removed)),
                           step.heights.size(), Kind::Estimated);
        break;
    }
}

// Heights in quarters, so that every sum is exact in either order and compared exactly; some
// are zero, to test blocks that a height's search passes over.
std::vector<double> someHeights(std::mt19937 &random, int count)
{
    std::vector<double> result(static_cast<std::size_t>(count));
    for (double &height : result)
        height = random() % 16 == 0 ? 0.0 : static_cast<double>(1 + random() % 80) / 4;
    return result;
}

// The blocks about `changed`, as callers ask for them after a change, but from the last back:
// a lookup remembers the chunk it found, so the first one asked lies past the change.
std::vector<int> near(const Model &model, int changed)
{
    std::vector<int> blocks;
    for (int block = std::min(model.count(), changed + 11) - 1; block >= std::max(0, changed - 2);
         --block)
        blocks.push_back(block);
    return blocks;
}

// Checks the blocks in the order given, stopping at the first difference.
void compareBlocks(const BlockHeights &heights, const Model &model, const std::vector<int> &blocks)
{
    const std::vector<double> tops = model.tops();
    for (const int block : blocks) {
        const auto index = static_cast<std::size_t>(block);
        if (heights.height(block) != model.heights[index] ||
            heights.kind(block) != model.kinds[index] || heights.top(block) != tops[index])
            QFAIL(qPrintable(QStringLiteral("block %1 of %2: height %3, top %4, kind %5")
                                 .arg(block)
                                 .arg(model.count())
                                 .arg(heights.height(block))
                                 .arg(heights.top(block))
                                 .arg(int(heights.kind(block)))));
    }
}

// Checks everything that can be asked: the blocks about `changed` first, then all in order, then
// all by leaps, since lookups in order and out of it take different ways.
void compare(const BlockHeights &heights, const Model &model, int changed)
{
    QCOMPARE(heights.count(), model.count());
    const std::vector<double> tops = model.tops();
    const double total = tops.back();
    QCOMPARE(heights.total(), total);
    QCOMPARE(heights.top(model.count()), total);
    QCOMPARE(heights.top(model.count() + 3), total);
    QCOMPARE(heights.top(-2), 0.0);
    std::vector<int> blocks = near(model, changed);
    for (int block = 0; block < model.count(); ++block)
        blocks.push_back(block);
    // A stride prime and larger than any count visits every block.
    for (int i = 0; i < model.count(); ++i)
        blocks.push_back(static_cast<int>(static_cast<long long>(i) * 104729 % model.count()));
    compareBlocks(heights, model, blocks);
    if (QTest::currentTestFailed())
        return;
    std::vector<double> places = {-1e300, -1.0, -0.25, total, total + 0.25, 1e300};
    for (int block = 0; block < model.count(); ++block) {
        const double blockTop = tops[static_cast<std::size_t>(block)];
        const double height = model.heights[static_cast<std::size_t>(block)];
        places.insert(places.end(),
                      {blockTop, blockTop + height / 2, std::nextafter(blockTop + height, -1e300)});
    }
    for (const double y : places) {
        if (heights.blockAt(y) != model.blockAt(tops, y))
            QFAIL(qPrintable(QStringLiteral("y %1 of %2: block %3, not %4")
                                 .arg(y)
                                 .arg(total)
                                 .arg(heights.blockAt(y))
                                 .arg(model.blockAt(tops, y))));
    }
}

Step assigned(std::vector<double> heights)
{
    Step step;
    step.type = Step::Assign;
    step.heights = std::move(heights);
    return step;
}

Step replaced(int first, int removed, std::vector<double> heights)
{
    Step step;
    step.block = first;
    step.removed = removed;
    step.heights = std::move(heights);
    return step;
}

Step measured(int block, double height)
{
    Step step;
    step.type = Step::Set;
    step.block = block;
    step.heights = {height};
    step.kind = Kind::LaidOut;
    return step;
}

// The same height for many blocks, each told apart by its place in the test.
std::vector<double> alike(int count, double height)
{
    return std::vector<double>(static_cast<std::size_t>(count), height);
}

} // namespace

Q_DECLARE_METATYPE(std::vector<Step>)

class BlockHeightsTest : public QObject
{
    Q_OBJECT

private slots:
    void edgeCases_data();
    void edgeCases();
    void randomChangesAgreeWithTheModel_data();
    void randomChangesAgreeWithTheModel();
    void totalStaysExactThroughManyMeasures();
};

void BlockHeightsTest::edgeCases_data()
{
    QTest::addColumn<std::vector<Step>>("steps");
    const std::vector<double> ramp = [] {
        std::vector<double> result(5000);
        for (std::size_t i = 0; i < result.size(); ++i)
            result[i] = static_cast<double>(1 + i % 7);
        return result;
    }();
    QTest::newRow("empty") << std::vector<Step>{};
    QTest::newRow("assigned none") << std::vector<Step>{assigned({})};
    QTest::newRow("one block") << std::vector<Step>{assigned({3.5})};
    QTest::newRow("grown from empty, one at a time")
        << std::vector<Step>{replaced(0, 0, {1}), replaced(1, 0, {2}), replaced(0, 0, {3})};
    QTest::newRow("grown from empty, many at once")
        << std::vector<Step>{replaced(0, 0, ramp), replaced(2500, 0, ramp)};
    QTest::newRow("everything removed")
        << std::vector<Step>{assigned(ramp), measured(10, 40), replaced(0, 5000, {})};
    QTest::newRow("everything removed, then grown")
        << std::vector<Step>{assigned(ramp), replaced(0, 5000, {}), replaced(0, 0, {2, 4})};
    QTest::newRow("everything replaced by a few")
        << std::vector<Step>{assigned(ramp), replaced(0, 5000, {5, 6, 7})};
    QTest::newRow("a few replaced by many")
        << std::vector<Step>{assigned({1, 2, 3}), replaced(1, 1, ramp)};
    QTest::newRow("inserted at the start")
        << std::vector<Step>{assigned(ramp), replaced(0, 0, {9, 9}), replaced(0, 1, {1, 2, 3})};
    QTest::newRow("inserted at the end")
        << std::vector<Step>{assigned(ramp), replaced(5000, 0, {9}), replaced(5000, 1, {1, 2})};
    QTest::newRow("removed at the end")
        << std::vector<Step>{assigned(ramp), replaced(4990, 10, {}), replaced(4989, 1, {})};
    QTest::newRow("a chunk overfilled at one place") << std::vector<Step>{
        assigned(ramp), replaced(2500, 0, alike(2000, 0.5)), replaced(2600, 1, alike(3, 0.75))};
    std::vector<Step> typed = {assigned(ramp)};
    for (int i = 0; i < 1500; ++i)
        typed.push_back(replaced(1000 + i, 1, {2, 3}));
    QTest::newRow("many line breaks typed in one place") << typed;
    std::vector<Step> joined = {assigned(ramp)};
    for (int i = 0; i < 1500; ++i)
        joined.push_back(replaced(1000, 2, {4}));
    QTest::newRow("many line breaks removed in one place") << joined;
    QTest::newRow("the last chunk nearly emptied")
        << std::vector<Step>{assigned(ramp), replaced(4600, 400, {}), replaced(4590, 5, {})};
    QTest::newRow("removed across two chunks")
        << std::vector<Step>{assigned(ramp), replaced(990, 20, {})};
    QTest::newRow("removed across many chunks")
        << std::vector<Step>{assigned(ramp), replaced(100, 4000, {8}), replaced(0, 99, {})};
    QTest::newRow("all but the first and last block removed")
        << std::vector<Step>{assigned(ramp), replaced(1, 4998, {})};
    QTest::newRow("as many replaced as removed keeps the others")
        << std::vector<Step>{assigned(ramp), measured(700, 30), measured(1300, 31),
                             replaced(600, 1000, alike(1000, 2.25))};
    QTest::newRow("zero heights at the start, middle and end")
        << std::vector<Step>{assigned({0, 0, 1, 0, 0, 2, 0, 0}), replaced(4, 0, alike(3000, 0)),
                             measured(0, 0), measured(3003, 0)};
}

void BlockHeightsTest::edgeCases()
{
    QFETCH(std::vector<Step>, steps);
    BlockHeights heights;
    Model model;
    for (const Step &step : steps) {
        apply(step, heights, model);
        compareBlocks(heights, model, near(model, step.block));
        if (QTest::currentTestFailed())
            return;
    }
    compare(heights, model, steps.empty() ? 0 : steps.back().block);
}

void BlockHeightsTest::randomChangesAgreeWithTheModel_data()
{
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("largest"); // the most blocks inserted or assigned at once
    QTest::newRow("within one chunk") << 1 << 40;
    QTest::newRow("a few chunks") << 2 << 600;
    QTest::newRow("many chunks") << 3 << 3000;
}

void BlockHeightsTest::randomChangesAgreeWithTheModel()
{
    QFETCH(int, seed);
    QFETCH(int, largest);
    std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
    const auto below = [&](int bound) {
        return bound <= 0 ? 0 : static_cast<int>(random() % static_cast<unsigned>(bound));
    };
    BlockHeights heights;
    Model model;
    for (int round = 0; round < 300; ++round) {
        Step step;
        const int choice = below(20);
        const int count = model.count();
        if (choice == 0) {
            step = assigned(someHeights(random, below(largest * 3)));
        } else if (choice < 4 && count > 0) {
            step = measured(below(count), someHeights(random, 1).front());
            step.kind = static_cast<Kind>(below(3));
            if (choice == 3)
                step.type = Step::SetKind;
        } else {
            // Mostly a line or two, at times many; at the start, the end or anywhere.
            const int where = below(4);
            const int first = where == 0 ? 0 : where == 1 ? count : below(count + 1);
            const int most = below(4) == 0 ? largest : 3;
            const int removed = below(std::min(most, count - first) + 1);
            // Removing more than is added at times, to shrink and merge chunks.
            const int added = below(most + 1) / (below(3) == 0 ? 4 : 1);
            step = replaced(first, removed, someHeights(random, added));
        }
        apply(step, heights, model);
        compare(heights, model, step.block);
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("after step %1").arg(round)));
    }
}

// Heights far larger than the rest come and go; sums kept by adding each change would lose the
// small heights' digits to them, and more with every change.
void BlockHeightsTest::totalStaysExactThroughManyMeasures()
{
    std::mt19937 random(5);
    std::vector<double> small(3000);
    for (double &height : small)
        height = 0.1 + static_cast<double>(random() % 1000) / 7;
    BlockHeights heights;
    heights.assign(small);
    for (int i = 0; i < 100000; ++i) {
        const int block = static_cast<int>(random() % small.size());
        heights.set(block, 1e15 + i, Kind::LaidOut);
        heights.set(block, small[static_cast<std::size_t>(block)], Kind::LaidOut);
    }
    const double expected = std::accumulate(small.begin(), small.end(), 0.0);
    QVERIFY2(std::abs(heights.total() - expected) < expected * 1e-13,
             qPrintable(QString::number(heights.total() - expected)));
    QVERIFY(std::abs(heights.top(heights.count()) - expected) < expected * 1e-13);
    double top = 0;
    for (int block = 0; block < heights.count(); ++block) {
        QVERIFY(std::abs(heights.top(block) - top) <= expected * 1e-13);
        top += small[static_cast<std::size_t>(block)];
    }
}

QTEST_APPLESS_MAIN(BlockHeightsTest)
#include "tst_blockheights.moc"
