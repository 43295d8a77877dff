// SPDX-License-Identifier: MIT
#pragma once

#include "document.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

// A large file's bytes read, decoded and split into lines on a thread of the load's own, while
// the window shows its first screen and says how far the rest has come. run() returns once the
// text is ready to be shown, or the load was cancelled, and runs the event loop until then. A
// cancelled load is let go of at once: its work runs on to its end on its thread, which nothing
// waits for, and its text is dropped there unseen. The I/O thread is never held by a load, so
// the journal of the document that replaces a cancelled load starts at once.
class ProgressiveLoad : public QObject
{
    Q_OBJECT

public:
    // Files this large, or larger, are shown by their first screen while the rest is read;
    // smaller ones are read at once, as quickly as their first screen would be.
    static const qint64 progressiveSize = qint64(4) << 20;
    // How many bytes are read for the first screen: enough for a tall window of long lines.
    static const int firstScreenBytes = 64 * 1024;

    explicit ProgressiveLoad(QObject *parent = nullptr);
    // The loads' threads are waited for, a cancelled one's too, so that none outlives its file
    // or this object.
    ~ProgressiveLoad() override;

    // The text of the first lines of the file at `path`, in the encoding its first bytes tell
    // or in `encodingName`, up to its last whole line; empty when they do not decode.
    static QString firstScreen(const QString &path, const QByteArray &encodingName);
    // Document::prepare(prepared, encodingName), on the load's thread, while `meanwhile` runs
    // on this one. True once it is prepared; false when the load was cancelled meanwhile,
    // `prepared` then holding nothing.
    bool run(Document::Prepared &prepared, const QByteArray &encodingName,
             const std::function<void()> &meanwhile);
    bool busy() const { return current != nullptr; }
    // Whether the work of any load, a cancelled one's too, is still under way on its thread.
    bool working() const;

    // Called on each load's thread before its work starts, `hold` keeps it there: a test holds
    // a load under way with it. Empty: loads start at once.
    static void holdLoadsWith(std::function<void()> hold);

public slots:
    // Ends the load under way: run() returns false.
    void cancel();

signals:
    // How far the load has come, from 0 to 100.
    void progress(int percent);
    // The load under way ended, prepared or cancelled.
    void done();

private slots:
    void stepOnThread(int load, int percent);
    void preparedOnThread(int load);

private:
    struct Job;
    void work(const std::shared_ptr<Job> &job, const QByteArray &encodingName);
    void joinEndedThreads();
    static void let(const std::shared_ptr<Job> &job);

    std::shared_ptr<Job> current; // the load under way; null when none is
    std::vector<std::pair<std::shared_ptr<Job>, std::thread>> threads;
    int loads = 0; // the number of the last load started
};
