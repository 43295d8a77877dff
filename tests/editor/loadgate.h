// SPDX-License-Identifier: MIT
#pragma once

#include "iothread.h"
#include "progressiveload.h"

#include <QByteArray>
#include <QTimer>
#include <functional>
#include <future>

// Holds the I/O thread until released, so that a test acts while a large file's load is
// surely under way: jobs there run in their order, and the load's waits behind this one.
class LoadGate
{
public:
    LoadGate()
    {
        std::shared_future<void> opened = gate.get_future().share();
        IoThread::shared().post([opened] { opened.wait(); });
    }
    ~LoadGate() { release(); }
    LoadGate(const LoadGate &) = delete;
    LoadGate &operator=(const LoadGate &) = delete;

    // `duringLoad` runs from the event loop that the load runs. The load goes on from there on
    // the I/O thread, where a journal's start waits for it; its end is told through the event
    // loop, so it cannot end before `duringLoad` returns.
    void whileLoading(QObject *context, const std::function<void()> &duringLoad)
    {
        QTimer::singleShot(0, context, [this, duringLoad] {
            release();
            duringLoad();
        });
    }
    void release()
    {
        if (!released)
            gate.set_value();
        released = true;
    }

private:
    std::promise<void> gate;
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
