// SPDX-License-Identifier: MIT
#pragma once

#include "progressiveload.h"

#include <QByteArray>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>

// Holds every large file's load started while it lives on the load's own thread, before its
// work starts, until released, so that a test acts while a load is surely under way.
class LoadGate
{
public:
    // A held load goes on by itself after this long, so that a load that something waits for
    // ends a test by its checks rather than by its timeout.
    static constexpr std::chrono::seconds longestHold{30};

    LoadGate()
    {
        std::shared_future<void> opened = gate.get_future().share();
        std::shared_ptr<std::atomic<int>> through = passed;
        ProgressiveLoad::holdLoadsWith([opened, through] {
            opened.wait_for(longestHold);
            ++*through;
        });
    }
    ~LoadGate()
    {
        release();
        ProgressiveLoad::holdLoadsWith({});
    }
    LoadGate(const LoadGate &) = delete;
    LoadGate &operator=(const LoadGate &) = delete;

    // `duringLoad` runs from the event loop that the load runs, the gate just opened. The load
    // goes on from there on its thread; its end is told through the event loop, so it cannot
    // end before `duringLoad` returns.
    void whileLoading(QObject *context, const std::function<void()> &duringLoad)
    {
        QTimer::singleShot(0, context, [this, duringLoad] {
            release();
            duringLoad();
        });
    }
    // `whileHeld` runs from the event loop that the load runs, the gate still shut.
    static void whileHeld(QObject *context, const std::function<void()> &whileHeld)
    {
        QTimer::singleShot(0, context, whileHeld);
    }
    void release()
    {
        if (!released)
            gate.set_value();
        released = true;
    }
    // How many loads have gone through the gate.
    int passedThrough() const { return *passed; }

private:
    std::promise<void> gate;
    std::shared_ptr<std::atomic<int>> passed = std::make_shared<std::atomic<int>>(0);
    bool released = false;
};

// A file large enough to be loaded progressively: numbered lines, then `tail`.
inline QByteArray largeFileBytes(const QByteArray &tail = QByteArray())
{
    QByteArray bytes;
    bytes.reserve(ProgressiveLoad::progressiveSize + 4096);
    for (int line = 0; bytes.size() < ProgressiveLoad::progressiveSize + 1024; ++line)
        bytes += "line " + QByteArray::number(line) + " of a large file\n";
    return bytes + tail;
}
