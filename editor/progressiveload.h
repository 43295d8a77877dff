// SPDX-License-Identifier: MIT
#pragma once

#include "document.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

// A large file's bytes read, decoded and split into lines on the I/O thread (IoThread), while
// the window shows its first screen and says how far the rest has come. run() returns once the
// text is ready to be shown, or the load was cancelled, and runs the event loop until then. A
// cancelled load's work ends on the I/O thread and is dropped there; nothing of it is shown.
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
    // A load under way is waited for, without the event loop, so that its file is let go of.
    ~ProgressiveLoad() override;

    // The text of the first lines of the file at `path`, in the encoding its first bytes tell
    // or in `encodingName`, up to its last whole line; empty when they do not decode.
    static QString firstScreen(const QString &path, const QByteArray &encodingName);
    // Document::prepare(prepared, encodingName), on the I/O thread. True once it is prepared;
    // false when the load was cancelled meanwhile, `prepared` then holding nothing.
    bool run(Document::Prepared &prepared, const QByteArray &encodingName);
    bool busy() const { return running; }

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
    std::shared_ptr<Job> job;
    bool running = false;
    bool cancelled = false;
    int loads = 0; // the number of the load under way, or of the last one
};
