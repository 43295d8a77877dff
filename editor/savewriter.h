// SPDX-License-Identifier: MIT
#pragma once

#include "document.h"

#include <QObject>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// Writes a save's bytes on the I/O thread (IoThread) while the window goes on: write() returns
// once they are written, or the write failed, and runs the event loop until then, so the window
// draws, takes keys and says that the save is under way. One save at a time: a call while one
// runs first waits for it.
class SaveWriter : public QObject
{
    Q_OBJECT

public:
    explicit SaveWriter(QObject *parent = nullptr);
    // A save under way is waited for, without the event loop: its bytes are never cut short.
    ~SaveWriter() override;

    // Document::writeBytes(file, bytes), on the I/O thread; `whenWritten` is called with the
    // outcome on this thread as soon as it is known, before any other save can start.
    void write(const std::shared_ptr<OpenedFile> &file, const QByteArray &bytes,
               const std::function<void(const Document::Written &)> &whenWritten);
    bool busy() const { return running; }
    // Returns once the save under way, if any, has ended; the event loop runs meanwhile.
    void waitUntilDone();

signals:
    // The save under way ended.
    void done();

private slots:
    void writtenOnThread();

private:
    struct Job;
    std::shared_ptr<Job> job;
    bool running = false;
};
