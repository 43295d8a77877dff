// SPDX-License-Identifier: MIT
#pragma once

#include "document.h"
#include "loadprogress.h"
#include "recovery.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class DiskWatch;
class DocumentJournal;
class DocumentQuestions;
class ProgressiveLoad;
class SaveWriter;
class QTextDocument;

// The one document of a window and everything that happens to it as a file: its text, the file
// it is tied to, its journal, what is known of the file on disk and the watch on it. New, Open,
// Save and the others are transactions that ask what they need through DocumentQuestions and say
// how they ended, as a result and as the signal finished(). Nothing here is a widget: the window
// shows the text document, and a test drives the transactions with scripted answers.
class DocumentController : public QObject, public WholeText
{
    Q_OBJECT

public:
    // Waiting: a save asked for while a large file loads waits for its whole text; finished()
    // says how it ends, once it has.
    enum class Outcome { Done, Cancelled, Failed, Waiting };
    Q_ENUM(Outcome)
    enum class Transaction {
        New,
        Open,
        Save,
        SaveAs,
        Reload,
        ReopenWithEncoding,
        SaveWithEncoding,
        Recover
    };
    Q_ENUM(Transaction)

    explicit DocumentController(DocumentQuestions *userQuestions, QObject *parent = nullptr);
    ~DocumentController() override;

    QTextDocument *textDocument() const { return text; }
    Document *document() const { return fileSide; }
    DocumentJournal *journal() const { return documentJournal; }
    // The file the document is tied to; empty for an untitled one.
    const QString &path() const { return documentPath; }
    // "untitled.txt", or the file's name without its folder.
    QString shownName() const;
    // The window's title: the shown name, the modified marker's place and the program's name.
    QString title() const;
    static QString shortFileName(const QString &fullPath);
    bool isModified() const;

    // The transactions, each ending as it returns for now; finished() says the same.
    Outcome newFile();
    Outcome open();
    // A file dropped on the window: opened as File > Open opens what its dialog chose.
    Outcome open(const QString &path);
    Outcome save();
    Outcome saveAs();

    // At a start with a file named: opened, or, when there is none of that name yet, an empty
    // document that the first save creates.
    void openAtStart(const QString &path);
    // At a start without a file: the newest document that a dead editor left unsaved, offered.
    void offerRecoveryAtStart();
    // Before the text is replaced or dropped: asks about unsaved changes, and saves when told.
    // False means stop and leave everything as it is.
    bool offerToSave();
    // The window closed over this document, after offerToSave(): nothing is left to recover.
    void closed();
    // Reads the file at `path` into the document, in the encoding its bytes tell or in
    // `encodingName`; false, with a warning, when it cannot be read.
    bool read(const QString &path, const QByteArray &encodingName = QByteArray());
    // Writes the document to `path`, in `encoding` (its own when none), its lines ending as
    // `every` says (each its own when none); Cancelled when the user said not to, after a
    // question about another program's change or what the encoding cannot hold.
    Outcome write(const QString &path, const std::optional<TextEncoding> &encoding = std::nullopt,
                  std::optional<LineEnd> every = std::nullopt);

    // The document, as it is now, is tied to `path` (empty: untitled) and holds no unsaved
    // changes.
    void setPath(const QString &path);

    // While a large file loads: the saves (Save, Save As, Save with Encoding, each Waiting) and
    // the commands given here wait for its whole text, and run once it is there, in the order
    // asked; a cancel, or a load that fails, drops them.
    bool loading() const override { return loadingWhole; }
    bool whenWhole(QObject *receiver, const char *slot, const QString &waiting) override;

public slots:
    // File > Reload, Reopen with Encoding and Save with Encoding.
    DocumentController::Outcome reload();
    DocumentController::Outcome reopenWithEncoding();
    // Reopen with Encoding, in `encodingName` without its dialog: as the encoding notice offers.
    DocumentController::Outcome reopenIn(const QByteArray &encodingName);
    DocumentController::Outcome saveWithEncoding();
    // What was typed is on the disk before the user turns to another window.
    void syncJournal();
    // The user turned to the window (true) or away from it. Another program's change to the
    // file is asked about while the user is here, and when the user comes back.
    void userIsHere(bool here);
    // Asks once about each change another program made to the file on disk.
    void offerToReload();
    // A large file's load under way ends, leaving an empty untitled document.
    void cancelLoad();

signals:
    void finished(DocumentController::Transaction transaction, DocumentController::Outcome outcome);
    // The document is now tied to `path` (empty: untitled) and holds no unsaved changes.
    void pathChanged(const QString &path);
    void titleChanged(const QString &title);
    // Whether the document holds changes that are not saved; said again at each pathChanged().
    void modifiedChanged(bool modified);
    // Whether the document has a file to read again.
    void namedChanged(bool named);
    // The text was set anew from a file, a recovery or New; `holdsKeptBytes` says whether it
    // holds bytes its encoding does not decode.
    void textReplaced(bool holdsKeptBytes);
    // The file's encoding was guessed, not told by its bytes for sure: `encodingName` is the one
    // it was read in, `others` the next likeliest, likeliest first. Emitted after textReplaced()
    // and pathChanged(); a text replaced without it (New, a sure open, an encoding the user
    // chose) was not guessed.
    void encodingGuessed(const QByteArray &encodingName, const QList<QByteArray> &others);
    // A message for the status bar, shown for `timeout` milliseconds (0: until the next one).
    void statusMessage(const QString &message, int timeout);
    // A large file is being loaded: `message` says so, with the file's name and how far it
    // has come, and the document shows its first screen and takes no edits; empty once the
    // load has ended, whole or cancelled.
    void loadProgress(const QString &message);
    // A save is under way: `message` says so, with the file's name, for as long as it lasts;
    // empty once it has ended.
    void saveProgress(const QString &message);
    // The journal cannot be written: unsaved changes are not kept for recovery until it can.
    void journalFailed(const QString &message);
    // The journal folder cannot be trusted, so no journal is kept: `brief` for the status bar,
    // `reason` the whole story; both empty once journals are kept again.
    void journalRefused(const QString &brief, const QString &reason);
    // Another program may have changed the file on disk; asked about while the user is here.
    void changedOnDisk();

private slots:
    void changeSeenOnDisk();
    void showLoadProgress(int percent);

private:
    // Says how the transaction ended, and returns that.
    Outcome finish(Transaction transaction, Outcome outcome);
    Outcome openChecked(const QString &path);
    // read(), saying how it ended: Cancelled when a load was cancelled before its end.
    Outcome readFile(const QString &path, const QByteArray &encodingName = QByteArray());
    // Shows the first screen of the file opened in `prepared` and prepares the rest on the I/O
    // thread; false when the load was cancelled meanwhile.
    bool loadProgressively(const QString &path, Document::Prepared &prepared,
                           const QByteArray &encodingName);
    void becomeUntitled();
    // A command waiting for the whole text: `run` once it is there, `drop` when it never is.
    struct WaitingCommand
    {
        QPointer<QObject> receiver;
        QByteArray slot;
        QString waiting;
        std::function<void()> run;
        std::function<void()> drop;
    };
    bool waitForWholeText(WaitingCommand command);
    // True when `transaction`, a save, waits for the whole text of the load under way.
    bool saveWaits(Transaction transaction);
    // The commands that waited for the load that ends now; none wait any more.
    std::vector<WaitingCommand> endLoadWait();
    void dropWaitingCommands();
    void offerToReloadSoon();
    void replaceWithEmpty();
    bool overwriteAllowed(const QString &path);
    // `typedOnLength`: the length of the text that `written` was taken from, where the text
    // changed since (typed during the save); -1 where it is the text as it is.
    void startJournal(const QString &path, const Document::Read *read,
                      const Document::Written *written, qint64 typedOnLength = -1);
    // What a save's bytes were taken from.
    struct SavedText
    {
        QString path;
        TextEncoding encoding;
        std::optional<LineEnd> every;
        int revision;
        qint64 length;
    };
    Outcome saved(const SavedText &taken, const Document::Written &written);
    void waitForSave();
    std::optional<Outcome> offerJournalsOf(const QString &path);
    Recovery::Answer recoveryAnswer(const Recovery::Found &found, const QString &path);
    void recover(const Recovery::Found &found);
    void warnAboutSetAside(const QStringList &setAside);

    DocumentQuestions *questions;
    QTextDocument *text;
    Document *fileSide;
    DocumentJournal *documentJournal;
    DiskWatch *diskWatch;
    SaveWriter *saveWriter;
    ProgressiveLoad *loader;
    QString savingName;
    QString loadingName;
    bool loadingWhole = false;
    int loadPercent = 0;
    std::vector<WaitingCommand> waitingCommands;
    QString documentPath;
    bool askingAboutDisk = false;
    bool userPresent = false;
};
