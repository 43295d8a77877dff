// SPDX-License-Identifier: MIT
#pragma once

#include "journalfile.h"
#include "journalwriter.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

class QTextDocument;

// Keeps the journal of the window's one document: every edit appended as it happens (so that
// text typed survives the editor's death at once), made durable within two seconds, compacted
// once typing stops. The writing is JournalWriter's, off the window's thread: a failure is known
// once the disk has answered, and handled then. A journal that cannot be written is said once;
// editing goes on, and the journal starts again, whole, as soon as it can be written. A journal
// folder that cannot be trusted (see JournalFolder) is not written in, and that is said until it
// can be.
class DocumentJournal : public QObject
{
    Q_OBJECT

public:
    DocumentJournal(QTextDocument *document, std::function<void(const QString &)> tell,
                    QObject *parent = nullptr);
    ~DocumentJournal() override;

    // The folder the journals live in: $XDG_STATE_HOME/Folivant, by default
    // ~/.local/state/Folivant; made with mode 700 where it can be trusted.
    static QString folder();
    // What the names of the journals of the file at `path` begin with.
    static QString keyOf(const QString &path);
    // A journal name for `path` that no journal has, or for an untitled document.
    static QString newJournalPath(const QString &path);

    // Starts the journal of the document whose text was just set from `startedFrom`; `bytes` are
    // kept in it (from the first edit on) for untitled documents and small files.
    // `typedOnLength`, where it is not -1, is the length of the text that `startedFrom` holds,
    // which the document's text has changed from since (it was typed on during a save): the
    // text as it is now is the journal's first edit.
    void start(const JournalBase &startedFrom, std::optional<QByteArray> bytes,
               const QString &journalPath = QString(), qint64 typedOnLength = -1);
    // Takes over a dead editor's journal, the document's text being already what it holds.
    void takeOver(const QString &journalPath, const JournalContents &contents);
    // Nothing is left to recover: the journal goes.
    void remove();
    // While it lives, the text set by the program itself (a read, a recovery) is not recorded
    // as an edit.
    class Paused
    {
    public:
        explicit Paused(DocumentJournal *journal) : pausedJournal(journal)
        {
            pausedJournal->paused = true;
        }
        ~Paused() { pausedJournal->paused = false; }
        Paused(const Paused &) = delete;
        Paused &operator=(const Paused &) = delete;

    private:
        DocumentJournal *pausedJournal;
    };

    // The journal's path: where it is, or is being written.
    QString path() const { return currentPath; }
    // Once every write asked for is done.
    qint64 bytesWritten() const { return writer.bytesWritten(); }
    // Returns once everything asked of the disk so far is done: before the editor closes, and
    // for a reader of the journal's file.
    void waitForWrites() { writer.waitForWrites(); }

public slots:
    void syncNow();

signals:
    // The journal folder is refused: `brief` for the status bar, `reason` the whole story; both
    // empty once journals are kept again. Sent after the call that found it returns, so that
    // what is connected right after the journal is made hears of its first start.
    void folderRefused(const QString &brief, const QString &reason);

private slots:
    void announceRefusal();
    void recordChange(int position, int removed, int added);
    void compactNow();
    void retryNow();
    void writeFailed(const QString &problem);
    void wholeWritten();

private:
    void failed(const QString &problem);
    bool rewriteWhole(QString *problem);
    // Whether the folder of the journal wanted can be written in; the refusal, or its end, is
    // announced when it changes.
    bool folderTrusted();
    void setRefusal(const QString &brief, const QString &reason);

    QTextDocument *textDocument;
    std::function<void(const QString &)> tellUser;
    JournalWriter writer;
    QString currentPath;
    JournalBase base;
    std::optional<QByteArray> baseBytes;
    bool baseBytesWritten = false;
    PieceTable pieces;
    bool active = false; // a document is being journalled
    bool broken = false; // the last write failed: the next edit writes the journal anew
    bool told = false;   // the user was told, and is not told again until a write succeeds
    bool paused = false;
    bool unsynced = false;
    int editsSinceCompaction = 0;
    QString wantedPath;
    QString refusalBrief;
    QString refusalReason;
    QString announcedReason;
    QElapsedTimer sinceLastTry;
    QTimer retryTimer;
    QTimer syncTimer;
    QTimer idleTimer;
};
