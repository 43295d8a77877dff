// SPDX-License-Identifier: MIT
// What an editor that died leaves behind, offered back: for a file when it is opened, for any
// document at a start without a file; a live editor's file asked about; nothing left behind by
// a clean quit.
#include "documentjournal.h"
#include "editortest.h"
#include "journalfile.h"

#include <QDir>
#include <memory>

namespace {

QString journalFolder()
{
    return DocumentJournal::folder();
}

QStringList journals()
{
    return QDir(journalFolder()).entryList({"*.journal"}, QDir::Files);
}

void removeJournals()
{
    for (const QString &name : QDir(journalFolder()).entryList(QDir::Files))
        QFile::remove(journalFolder() + "/" + name);
}

// File > Open, the file dialog given `path`; `then` answers what comes after it.
void open(MainWindow &window, const QString &path, ModalScript &script,
          const std::function<void(ModalScript &)> &then = {})
{
    script.choose(path);
    if (then)
        then(script);
    findAction(window, "&Open...")->trigger();
}

// A window that edits `path` (or an untitled document) and dies without a word: its journal is
// left as a crash would leave it.
void editAndDie(const QString &path, const QString &typed)
{
    auto window = std::make_unique<MainWindow>();
    if (!path.isEmpty()) {
        ModalScript script;
        open(*window, path, script);
        QVERIFY(script.finished());
    }
    QTextEdit *editor = editorOf(*window);
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, typed);
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, "end");
}

} // namespace

class RecoveryTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { removeJournals(); }
    void openingAFileOffersItsChanges_data();
    void openingAFileOffersItsChanges();
    void fileChangedOnDiskSinceTheJournal();
    void largeFileChangedOnDiskGivesWhatWasTyped();
    void untitledDocumentsAtStart();
    void secondEditorOnTheSameFile_data();
    void secondEditorOnTheSameFile();
    void unreadableJournalIsSetAside();
    void journalTakenOverMeanwhileIsLeftAlone();
    void cleanQuitLeavesNothing();
};

void RecoveryTest::openingAFileOffersItsChanges_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("text");     // in the window afterwards
    QTest::addColumn<bool>("journalKept"); // for a later open
    QTest::newRow("Recover") << "Recover"
                             << "caf\u00e9\r\ntwo\r\nmore\nend" << false;
    QTest::newRow("Discard") << "Discard"
                             << "caf\u00e9\r\ntwo\r\n"
                             << false;
    QTest::newRow("Open Without Recovering") << "Open Without Recovering"
                                             << "caf\u00e9\r\ntwo\r\n"
                                             << true;
}

// The text comes back as typed, in the file's own encoding and line ends, and shows as
// modified.
void RecoveryTest::openingAFileOffersItsChanges()
{
    QFETCH(QString, answer);
    QFETCH(QString, text);
    QFETCH(bool, journalKept);
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    const QByteArray bytes("caf\xe9\r\ntwo\r\n");
    writeBytes(path, bytes);
    editAndDie(path, "more");
    QCOMPARE(journals().size(), 1);

    MainWindow window;
    ModalScript script;
    open(window, path, script, [&answer](ModalScript &s) { s.pressLabelled(answer); });
    QVERIFY(script.finished());
    QCOMPARE(script.seen.last().title, QString("Folivant"));
    QVERIFY(script.seen.last().text.startsWith(
        "Folivant was not closed properly. Unsaved changes to '" + path + "' from "));
    QVERIFY(script.seen.last().text.endsWith(" can be recovered."));
    QCOMPARE(script.seen.last().buttons,
             (QStringList{"Discard", "Open Without Recovering (Escape)", "Recover (default)"}));
    QString shown = editorOf(window)->toPlainText();
    text.replace("\r\n", "\n");
    QCOMPARE(shown, text);
    QCOMPARE(window.isWindowModified(), answer == "Recover");
    if (answer == "Recover") {
        findAction(window, "&Save")->trigger();
        QCOMPARE(readBytes(path), QByteArray("caf\xe9\r\ntwo\r\nmore\r\nend"));
    }

    // The window's own journal, and the dead one when it was kept for later.
    QCOMPARE(journals().size(), journalKept ? 2 : 1);
}

// Recover gives back the text as it was typed, on the file as it was then, and the save asks
// before it overwrites the other program's change.
void RecoveryTest::fileChangedOnDiskSinceTheJournal()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, "one\n");
    editAndDie(path, "typed");
    writeBytes(path, "another program's\n");

    MainWindow window;
    {
        ModalScript script;
        open(window, path, script, [](ModalScript &s) { s.pressLabelled("Recover"); });
        QVERIFY(script.finished());
        QVERIFY(script.seen.last().text.endsWith(
            "\nThe file was changed on disk since then; Recover gives back your text as it was, "
            "not the file's new text."));
    }
    QCOMPARE(editorOf(window)->toPlainText(), QString("one\ntyped\nend"));
    ModalScript save;
    save.pressLabelled("Overwrite");
    findAction(window, "&Save")->trigger();
    QVERIFY(save.finished());
    QCOMPARE(readBytes(path), QByteArray("one\ntyped\nend"));
}

// The journal keeps no copy of a file over 4 MB: when the file has changed, what was typed opens
// as a new untitled document, never applied to other bytes.
void RecoveryTest::largeFileChangedOnDiskGivesWhatWasTyped()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("large.txt");
    writeBytes(path, QByteArray("a line of a large file\n").repeated(200000));
    editAndDie(path, "typed");
    writeBytes(path, "another program's\n");

    MainWindow window;
    ModalScript script;
    open(window, path, script, [](ModalScript &s) { s.pressLabelled("Recover"); });
    QVERIFY(script.finished());
    QCOMPARE(editorOf(window)->toPlainText(), QString("typed\nend"));
    QCOMPARE(window.windowTitle(), QString("untitled.txt[*] - Folivant"));
    QVERIFY(window.isWindowModified());
    QCOMPARE(window.statusBar()->currentMessage(),
             "The file '" + path +
                 "' is not as it was; what was typed in it is recovered here, piece by piece");
    QCOMPARE(readBytes(path), QByteArray("another program's\n"));

    // What was recovered is in the new document's journal: it survives another crash.
    const QStringList left = journals();
    QCOMPARE(left.size(), 1);
    const JournalContents contents = readJournal(journalFolder() + "/" + left.first());
    QVERIFY(contents.readable);
    QVERIFY(contents.base.untitled);
    QCOMPARE(contents.pieces.text(QString()), QString("typed\nend"));
}

// At a start without a file, the newest is offered, one a start.
void RecoveryTest::untitledDocumentsAtStart()
{
    editAndDie(QString(), "older");
    QTest::qWait(5); // the two journals' times differ
    editAndDie(QString(), "newer");
    QCOMPARE(journals().size(), 2);

    MainWindow window;
    {
        ModalScript script;
        script.pressLabelled("Recover");
        window.offerRecoveryAtStart();
        QVERIFY(script.finished());
        QVERIFY(script.seen.last().text.startsWith(
            "Folivant was not closed properly. Unsaved changes to 'untitled.txt' from "));
    }
    QCOMPARE(editorOf(window)->toPlainText(), QString("newer\nend"));
    QVERIFY(window.isWindowModified());
    QCOMPARE(window.statusBar()->currentMessage(),
             QString("1 more unsaved documents will be offered at the next starts"));

    MainWindow next;
    ModalScript nextScript;
    nextScript.pressLabelled("Recover");
    next.offerRecoveryAtStart();
    QVERIFY(nextScript.finished());
    QCOMPARE(editorOf(next)->toPlainText(), QString("older\nend"));
}

void RecoveryTest::secondEditorOnTheSameFile_data()
{
    QTest::addColumn<bool>("openAnyway");
    QTest::newRow("Cancel") << false;
    QTest::newRow("Open Anyway") << true;
}

void RecoveryTest::secondEditorOnTheSameFile()
{
    QFETCH(bool, openAnyway);
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, "shared\n");
    MainWindow first;
    {
        ModalScript script;
        open(first, path, script);
        QVERIFY(script.finished());
    }
    MainWindow second;
    ModalScript script;
    open(second, path, script, [openAnyway](ModalScript &s) {
        if (openAnyway)
            s.pressLabelled("Open Anyway");
        else
            s.press(QMessageBox::Cancel);
    });
    QVERIFY(script.finished());
    QCOMPARE(script.seen.last().text,
             QString("'%1' is already open in another Folivant window (process %2).")
                 .arg(path)
                 .arg(QCoreApplication::applicationPid()));
    QCOMPARE(script.seen.last().buttons, (QStringList{"Cancel (default) (Escape)", "Open Anyway"}));
    QCOMPARE(editorOf(second)->toPlainText(), openAnyway ? QString("shared\n") : QString());
    // Each window's journal: the first's, the second's untitled or named one.
    QCOMPARE(journals().size(), 2);
}

void RecoveryTest::unreadableJournalIsSetAside()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, "text\n");
    const QString broken = journalFolder() + "/" + DocumentJournal::keyOf(path) + ".journal";
    writeBytes(broken, "not a journal");
    MainWindow window;
    ModalScript script;
    open(window, path, script, [](ModalScript &s) { s.press(QMessageBox::Ok); });
    QVERIFY(script.finished());
    const QString aside = broken.left(broken.size() - 8) + ".broken";
    QCOMPARE(script.seen.last().text,
             QString("The recovery data '%1' could not be read; it was set aside as '%2'.")
                 .arg(broken, aside));
    QCOMPARE(readBytes(aside), QByteArray("not a journal"));
    QCOMPARE(editorOf(window)->toPlainText(), QString("text\n"));
}

// Another editor that takes the journal over while the question is open keeps it, whatever
// this one is answered.
void RecoveryTest::journalTakenOverMeanwhileIsLeftAlone()
{
    editAndDie(QString(), "orphan");
    const QStringList before = journals();
    QCOMPARE(before.size(), 1);
    const QString orphan = journalFolder() + "/" + before.first();
    const JournalContents contents = readJournal(orphan);
    JournalFile other;
    MainWindow window;
    ModalScript script;
    script.act([&](QWidget *modal) {
        QString problem;
        if (!other.rewrite(orphan, contents.base, contents.baseBytes, contents.pieces, &problem))
            return false;
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box || !box->button(QMessageBox::Discard))
            return false;
        box->button(QMessageBox::Discard)->click();
        return true;
    });
    window.offerRecoveryAtStart();
    QVERIFY(script.finished());
    QVERIFY(QFile::exists(orphan));
    QVERIFY(JournalFile::heldByAnother(orphan));
    QCOMPARE(readJournal(orphan).pieces.text(QString()), QString("orphan\nend"));
    QCOMPARE(editorOf(window)->toPlainText(), QString());
}

// A save leaves nothing to recover, a clean quit no journal at all.
void RecoveryTest::cleanQuitLeavesNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, "text\n");
    {
        MainWindow window;
        {
            ModalScript script;
            open(window, path, script);
            QVERIFY(script.finished());
        }
        QTest::keyClicks(editorOf(window), "x");
        QCOMPARE(journals().size(), 1);
        findAction(window, "&Save")->trigger();
        const JournalContents contents = readJournal(journalFolder() + "/" + journals().first());
        QVERIFY(contents.readable);
        QVERIFY(contents.pieces.sameAsBase());
        QTest::keyClicks(editorOf(window), "y");
        ModalScript discard;
        discard.press(QMessageBox::Discard);
        QVERIFY(window.close());
        QVERIFY(discard.finished());
    }
    QCOMPARE(journals(), QStringList());
    MainWindow again;
    ModalScript script;
    open(again, path, script);
    QVERIFY(script.finished());
    QCOMPARE(script.seen.size(), 1); // the file dialog alone
}

FOLIVANT_TEST_MAIN(RecoveryTest)
#include "tst_recovery.moc"
