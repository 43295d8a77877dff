// SPDX-License-Identifier: MIT
// What an editor that died leaves behind, offered back: for a file when it is opened, for any
// document at a start without a file; a live editor's file asked about; nothing left behind by
// a clean quit. Driven through the document's controller with scripted answers; the questions'
// own wording is checked on the window's boxes.
#include "documentjournal.h"
#include "editortest.h"
#include "journalfile.h"
#include "lineendtable.h"
#include "recovery.h"
#include "scriptedquestions.h"

#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QScopeGuard>
#include <QStatusBar>

namespace {

using Outcome = DocumentController::Outcome;
using Answer = Recovery::Answer;

QStringList journals()
{
    return QDir(DocumentJournal::folder()).entryList({"*.journal"}, QDir::Files);
}

void removeJournals()
{
    for (const QString &name : QDir(DocumentJournal::folder()).entryList(QDir::Files))
        QFile::remove(DocumentJournal::folder() + "/" + name);
}

// Every scripted question asked, in order, and none other.
bool askedAsScripted(const ScriptedQuestions &questions)
{
    return questions.finished() && questions.unexpected == 0;
}

QString titleOf(const QString &name)
{
    return name + "[*] - Folivant";
}

Answer answerLabelled(const QString &label)
{
    if (label == "Recover")
        return Answer::Recover;
    if (label == "Discard")
        return Answer::Discard;
    return Answer::OpenWithoutRecovering;
}

// Types at the end as the edit area takes keys: `typed`, Return (a break of the document's usual
// line end), then "end".
void typeLineAndEnd(ScriptedDocument &document, const QString &typed)
{
    QTextCursor cursor(document.text());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(typed);
    LineEndTable::insertBreak(cursor);
    cursor.insertText("end");
}

// An editor that edits `path` (or an untitled document) and dies without a word: its journal is
// left as a crash would leave it. False when the file did not open or nothing was edited.
bool editAndDie(const QString &path, const QString &typed)
{
    ScriptedDocument document;
    if (!path.isEmpty() && !document.open(path))
        return false;
    typeLineAndEnd(document, typed);
    return document.controller.isModified();
}

// The journal of a dead editor as the question shows it: of `path`, or of an untitled document.
Recovery::Found foundFor(const QString &path)
{
    Recovery::Found found;
    found.journalPath = DocumentJournal::folder() + "/dead.journal";
    found.contents.readable = true;
    found.contents.base.untitled = path.isEmpty();
    found.contents.base.path = path;
    found.contents.lastChangeMs = QDateTime::currentMSecsSinceEpoch();
    return found;
}

// Answers the question as scripted, but another editor takes the journal over first, as one can
// while the question is open.
class TakenOverWhileAsked : public ScriptedQuestions
{
public:
    using ScriptedQuestions::recover;
    Recovery::Answer recover(const Recovery::Found &found, bool changedOnDisk) override
    {
        QString problem;
        takenOver = other.rewrite(found.journalPath, found.contents.base, found.contents.baseBytes,
                                  found.contents.pieces, &problem);
        return ScriptedQuestions::recover(found, changedOnDisk);
    }

    JournalFile other;
    bool takenOver = false;
};

} // namespace

class RecoveryTest : public QObject
{
    Q_OBJECT

private slots:
    // The journals in this test's own home, whatever the environment names: init() empties it.
    void initTestCase()
    {
        qputenv("XDG_STATE_HOME", QFile::encodeName(QDir::homePath() + "/state"));
    }
    void init() { removeJournals(); }
    void openingAFileOffersItsChanges_data();
    void openingAFileOffersItsChanges();
    void recoveryQuestion_data();
    void recoveryQuestion();
    void fileChangedOnDiskSinceTheJournal();
    void fileThatHoldsTheJournalsTextOffersNothing_data();
    void fileThatHoldsTheJournalsTextOffersNothing();
    void largeFileChangedOnDiskGivesWhatWasTyped();
    void untitledDocumentsAtStart();
    void secondEditorOnTheSameFile_data();
    void secondEditorOnTheSameFile();
    void unreadableJournalIsSetAside();
    void journalTakenOverMeanwhileIsLeftAlone_data();
    void journalTakenOverMeanwhileIsLeftAlone();
    void cleanQuitLeavesNothing();
    void journalsInARefusedFolderAreLeftAlone();
    void onlyTheUsersOwnFilesAreJournals();
};

void RecoveryTest::openingAFileOffersItsChanges_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("text");     // in the document afterwards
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
    QVERIFY(editAndDie(path, "more"));
    QCOMPARE(journals().size(), 1);

    ScriptedDocument document;
    document.questions.open(path).recover(answerLabelled(answer));
    QCOMPARE(document.controller.open(), Outcome::Done);
    QVERIFY(askedAsScripted(document.questions));
    QCOMPARE(document.questions.kinds(), (QStringList{"open", "recover"}));
    QCOMPARE(document.questions.asked.last().detail, path); // the file as the journal found it
    text.replace("\r\n", "\n");
    QCOMPARE(document.plainText(), text);
    QCOMPARE(document.controller.title(), titleOf("a.txt"));
    QCOMPARE(document.controller.isModified(), answer == "Recover");
    QCOMPARE(document.lastStatus(),
             QString(answer == "Recover" ? "Unsaved changes recovered" : "File loaded"));
    if (answer == "Recover") {
        QCOMPARE(document.controller.save(), Outcome::Done);
        QCOMPARE(readBytes(path), QByteArray("caf\xe9\r\ntwo\r\nmore\r\nend"));
    }

    // The document's own journal, and the dead one when it was kept for later.
    QCOMPARE(journals().size(), journalKept ? 2 : 1);
}

void RecoveryTest::recoveryQuestion_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("path"); // empty: an untitled document
    QTest::addColumn<bool>("changedOnDisk");
    const QString file = "/home/user/a.txt";
    QTest::newRow("Recover") << "Recover" << file << false;
    QTest::newRow("Discard") << "Discard" << file << false;
    QTest::newRow("Open Without Recovering") << "Open Without Recovering" << file << false;
    QTest::newRow("file changed on disk") << "Recover" << file << true;
    QTest::newRow("untitled document") << "Recover" << QString() << false;
}

// The window's question: Recover by default, Escape keeping the journal for a later open.
void RecoveryTest::recoveryQuestion()
{
    QFETCH(QString, button);
    QFETCH(QString, path);
    QFETCH(bool, changedOnDisk);
    BoxSeen box;
    answerNextBox(box, button);
    const Answer answer = Recovery::askToRecover(nullptr, foundFor(path), changedOnDisk);
    QVERIFY(box.answered);
    QCOMPARE(answer, answerLabelled(button));
    QCOMPARE(box.title, QString("Folivant"));
    const QString name = path.isEmpty() ? QString("untitled.txt") : path;
    QVERIFY2(box.text.startsWith("Folivant was not closed properly. Unsaved changes to '" + name +
                                 "' from "),
             qPrintable(box.text));
    QVERIFY2(box.text.endsWith(changedOnDisk
                                   ? " can be recovered.\nThe file was changed on disk since then; "
                                     "Recover gives back your text as it was, not the file's new "
                                     "text."
                                   : " can be recovered."),
             qPrintable(box.text));
    QCOMPARE(box.buttons,
             (QStringList{"Discard", "Open Without Recovering (Escape)", "Recover (default)"}));
}

// Recover gives back the text as it was typed, on the file as it was then, and the save asks
// before it overwrites the other program's change.
void RecoveryTest::fileThatHoldsTheJournalsTextOffersNothing_data()
{
    QTest::addColumn<QByteArray>("onDisk"); // after the editor typed "typed" and died
    QTest::addColumn<bool>("offered");
    QTest::addColumn<bool>("startingWithoutAFile");
    // The save that ended just before the kill: its rename was done, the journal not yet begun
    // anew.
    QTest::newRow("saved just before the kill, opened")
        << QByteArray("one\ntyped\nend") << false << false;
    QTest::newRow("saved just before the kill, at a start")
        << QByteArray("one\ntyped\nend") << false << true;
    QTest::newRow("same text, other line ends")
        << QByteArray("one\r\ntyped\r\nend") << true << false;
    QTest::newRow("changed by another program") << QByteArray("one\ntyped\nEND") << true << false;
}

// Only a file whose bytes differ from what was typed is said to have changed on disk.
void RecoveryTest::fileThatHoldsTheJournalsTextOffersNothing()
{
    QFETCH(QByteArray, onDisk);
    QFETCH(bool, offered);
    QFETCH(bool, startingWithoutAFile);
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, "one\n");
    QVERIFY(editAndDie(path, "typed"));
    // A new file under the name, as a save's rename leaves it.
    QVERIFY(QFile::remove(path));
    writeBytes(path, onDisk);

    ScriptedDocument document;
    if (offered)
        document.questions.open(path).recover(Answer::OpenWithoutRecovering);
    else if (!startingWithoutAFile)
        document.questions.open(path);
    if (startingWithoutAFile)
        document.controller.offerRecoveryAtStart();
    else
        QCOMPARE(document.controller.open(), Outcome::Done);
    QVERIFY(askedAsScripted(document.questions));
    QStringList othersJournals = journals();
    othersJournals.removeAll(QFileInfo(document.controller.journal()->path()).fileName());
    if (offered) {
        QCOMPARE(document.questions.asked.last().detail, path + "|changed");
        QCOMPARE(othersJournals.size(), 1);
        return;
    }
    QVERIFY(!document.controller.isModified());
    QCOMPARE(othersJournals, QStringList());
    if (!startingWithoutAFile)
        QCOMPARE(document.plainText(), QString::fromUtf8(onDisk));
}

void RecoveryTest::fileChangedOnDiskSinceTheJournal()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, "one\n");
    QVERIFY(editAndDie(path, "typed"));
    writeBytes(path, "another program's\n");

    ScriptedDocument document;
    document.questions.open(path).recover(Answer::Recover);
    QCOMPARE(document.controller.open(), Outcome::Done);
    QVERIFY(askedAsScripted(document.questions));
    QCOMPARE(document.questions.asked.last().detail, path + "|changed");
    QCOMPARE(document.plainText(), QString("one\ntyped\nend"));
    QVERIFY(document.controller.isModified());

    document.questions.overwrite(true);
    QCOMPARE(document.controller.save(), Outcome::Done);
    QVERIFY(askedAsScripted(document.questions));
    QCOMPARE(document.questions.kinds(), (QStringList{"open", "recover", "overwrite"}));
    QCOMPARE(document.questions.asked.last().detail, path);
    QCOMPARE(readBytes(path), QByteArray("one\ntyped\nend"));
}

// The journal keeps no copy of a file over 4 MB: when the file has changed, what was typed opens
// as a new untitled document, never applied to other bytes.
void RecoveryTest::largeFileChangedOnDiskGivesWhatWasTyped()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("large.txt");
    writeBytes(path, QByteArray("a line of a large file\n").repeated(200000));
    QVERIFY(editAndDie(path, "typed"));
    writeBytes(path, "another program's\n");

    ScriptedDocument document;
    document.questions.open(path).recover(Answer::Recover);
    QCOMPARE(document.controller.open(), Outcome::Done);
    QVERIFY(askedAsScripted(document.questions));
    QCOMPARE(document.questions.asked.last().detail, path + "|changed");
    QCOMPARE(document.plainText(), QString("typed\nend"));
    QCOMPARE(document.controller.title(), titleOf("untitled.txt"));
    QCOMPARE(document.controller.path(), QString());
    QVERIFY(document.controller.isModified());
    QCOMPARE(document.lastStatus(),
             "The file '" + path +
                 "' is not as it was; what was typed in it is recovered here, piece by piece");
    QCOMPARE(readBytes(path), QByteArray("another program's\n"));

    // What was recovered is in the new document's journal, once written: it survives another
    // crash.
    document.controller.journal()->waitForWrites();
    const QStringList left = journals();
    QCOMPARE(left.size(), 1);
    const JournalContents contents = readJournal(DocumentJournal::folder() + "/" + left.first());
    QVERIFY(contents.readable);
    QVERIFY(contents.base.untitled);
    QCOMPARE(contents.pieces.text(QString()), QString("typed\nend"));
}

// At a start without a file, the newest is offered, one a start.
void RecoveryTest::untitledDocumentsAtStart()
{
    QVERIFY(editAndDie(QString(), "older"));
    const qint64 olderTyped = QDateTime::currentMSecsSinceEpoch();
    // The two journals' times differ, so that which is newer is known.
    QTRY_VERIFY(QDateTime::currentMSecsSinceEpoch() > olderTyped);
    QVERIFY(editAndDie(QString(), "newer"));
    QCOMPARE(journals().size(), 2);

    ScriptedDocument document;
    document.questions.recover(Answer::Recover);
    document.controller.offerRecoveryAtStart();
    QVERIFY(askedAsScripted(document.questions));
    QCOMPARE(document.questions.asked.last().detail, QString("untitled.txt"));
    QCOMPARE(document.plainText(), QString("newer\nend"));
    QVERIFY(document.controller.isModified());
    QCOMPARE(document.lastStatus(),
             QString("1 more unsaved documents will be offered at the next starts"));

    ScriptedDocument next;
    next.questions.recover(Answer::Recover);
    next.controller.offerRecoveryAtStart();
    QVERIFY(askedAsScripted(next.questions));
    QCOMPARE(next.plainText(), QString("older\nend"));
    QCOMPARE(next.lastStatus(), QString("Unsaved changes recovered"));
}

void RecoveryTest::secondEditorOnTheSameFile_data()
{
    QTest::addColumn<bool>("openAnyway");
    QTest::addColumn<QString>("name");
    QTest::newRow("Cancel") << false << "a.txt";
    QTest::newRow("Open Anyway") << true << "a.txt";
    QTest::newRow("a percent sign in the name") << false << "100%2 off.txt";
}

// Asked in the window with Cancel, which opens nothing, as the default and on Escape.
void RecoveryTest::secondEditorOnTheSameFile()
{
    QFETCH(bool, openAnyway);
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    writeBytes(path, "shared\n");
    ScriptedDocument first;
    QVERIFY(first.open(path));

    ScriptedDocument second;
    second.questions.open(path).openAnyway(openAnyway);
    QCOMPARE(second.controller.open(), openAnyway ? Outcome::Done : Outcome::Cancelled);
    QVERIFY(askedAsScripted(second.questions));
    QCOMPARE(second.questions.kinds(), (QStringList{"open", "openAnyway"}));
    const qint64 process = QCoreApplication::applicationPid();
    QCOMPARE(second.questions.asked.last().detail, path + "|" + QString::number(process));
    QCOMPARE(second.plainText(), openAnyway ? QString("shared\n") : QString());
    QCOMPARE(second.controller.title(), titleOf(openAnyway ? name : "untitled.txt"));
    // Each editor's journal: the first's, the second's untitled or named one.
    QCOMPARE(journals().size(), 2);

    BoxSeen box;
    answerNextBox(box, openAnyway ? "Open Anyway" : "Cancel");
    QCOMPARE(Recovery::askToOpenAnyway(nullptr, path, process), openAnyway);
    QVERIFY(box.answered);
    QCOMPARE(box.title, QString("Folivant"));
    QCOMPARE(box.buttons, (QStringList{"Cancel (default) (Escape)", "Open Anyway"}));
    QCOMPARE(box.text, QString("'%1' is already open in another Folivant window (process %2).")
                           .arg(path, QString::number(process)));
}

void RecoveryTest::unreadableJournalIsSetAside()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, "text\n");
    const QString broken =
        DocumentJournal::folder() + "/" + DocumentJournal::keyOf(path) + ".journal";
    writeBytes(broken, "not a journal");
    ScriptedDocument document;
    document.questions.open(path).warning();
    QCOMPARE(document.controller.open(), Outcome::Done);
    QVERIFY(askedAsScripted(document.questions));
    const QString aside = broken.left(broken.size() - 8) + ".broken";
    QCOMPARE(document.questions.warnings(),
             QStringList{QString("The recovery data '%1' could not be read; it was set aside as "
                                 "'%2'.")
                             .arg(broken, aside)});
    QCOMPARE(readBytes(aside), QByteArray("not a journal"));
    QCOMPARE(document.plainText(), QString("text\n"));
}

void RecoveryTest::journalTakenOverMeanwhileIsLeftAlone_data()
{
    QTest::addColumn<bool>("ofAFile"); // offered when the file is opened, else at a start
    QTest::newRow("at a start without a file") << false;
    QTest::newRow("when its file is opened") << true;
}

// Another editor that takes the journal over while the question is open keeps it, whatever
// this one is answered.
void RecoveryTest::journalTakenOverMeanwhileIsLeftAlone()
{
    QFETCH(bool, ofAFile);
    QTemporaryDir dir;
    const QString path = ofAFile ? dir.filePath("a.txt") : QString();
    if (ofAFile)
        writeBytes(path, "file\n");
    QVERIFY(editAndDie(path, "orphan"));
    const QStringList before = journals();
    QCOMPARE(before.size(), 1);
    const QString orphan = DocumentJournal::folder() + "/" + before.first();

    TakenOverWhileAsked questions;
    DocumentController controller(&questions);
    if (ofAFile) {
        questions.open(path).recover(Answer::Discard);
        QCOMPARE(controller.open(), Outcome::Done);
    } else {
        questions.recover(Answer::Discard);
        controller.offerRecoveryAtStart();
    }
    QVERIFY(questions.takenOver);
    QVERIFY(askedAsScripted(questions));
    QVERIFY(QFile::exists(orphan));
    QVERIFY(JournalFile::heldByAnother(orphan));
    const QString base = ofAFile ? QString("file\n") : QString();
    QCOMPARE(readJournal(orphan).pieces.text(base), base + "orphan\nend");
    QCOMPARE(controller.textDocument()->toPlainText(), base);
    QVERIFY(!controller.isModified());
}

// A save leaves nothing to recover, a clean quit no journal at all.
void RecoveryTest::cleanQuitLeavesNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, "text\n");
    {
        ScriptedDocument document;
        QVERIFY(document.open(path));
        document.typeAtEnd("x");
        QCOMPARE(journals().size(), 1);
        QCOMPARE(document.controller.save(), Outcome::Done);
        const JournalContents contents =
            readJournal(DocumentJournal::folder() + "/" + journals().first());
        QVERIFY(contents.readable);
        QVERIFY(contents.pieces.sameAsBase());
        document.typeAtEnd("y");
        document.questions.unsaved(DocumentQuestions::UnsavedChanges::Discard);
        QVERIFY(document.controller.offerToSave());
        document.controller.closed();
        QVERIFY(askedAsScripted(document.questions));
    }
    QCOMPARE(journals(), QStringList());
    ScriptedDocument again;
    QVERIFY(again.open(path));
    QCOMPARE(again.questions.kinds(), QStringList{"open"}); // no recovery offered
}

// What dead editors left in a folder that another user has since taken over is neither read,
// offered, set aside nor removed, and the window says that it is there.
void RecoveryTest::journalsInARefusedFolderAreLeftAlone()
{
    if (!runningAsRoot())
        QSKIP("The folder is given to another user by root: run as root.");
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, "file\n");
    QVERIFY(editAndDie(QString(), "orphan"));
    QVERIFY(editAndDie(path, "changed"));
    const QString folder = DocumentJournal::folder();
    writeBytes(folder + "/unreadable.journal", "not a journal");
    QCOMPARE(journals().size(), 3);
    QMap<QString, QByteArray> before;
    for (const QString &name : folderEntries(folder))
        before.insert(name, readBytes(folder + "/" + name));
    const QByteArray native = QFile::encodeName(folder);
    QVERIFY(::chown(native.constData(), 65534, 65534) == 0 &&
            ::chmod(native.constData(), 0777) == 0);
    const auto asBefore = qScopeGuard([native] {
        QVERIFY(::chown(native.constData(), 0, 0) == 0 && ::chmod(native.constData(), 0700) == 0);
    });

    QStringList setAside;
    QVERIFY(Recovery::orphans(&setAside).isEmpty());
    const Recovery::OfFile ofFile = Recovery::journalsOf(path, QString(), &setAside);
    QVERIFY(!ofFile.recoverable && !ofFile.liveProcess);
    QCOMPARE(setAside, QStringList());
    ScriptedDocument document;
    QVERIFY(document.open(path));
    QCOMPARE(document.questions.kinds(), QStringList{"open"}); // no recovery offered
    document.controller.offerRecoveryAtStart();
    QCOMPARE(document.questions.kinds(), QStringList{"open"});

    MainWindow window;
    window.show();
    auto *refusal = window.statusBar()->findChild<QLabel *>("journalRefusal");
    QVERIFY(refusal);
    QTRY_VERIFY(refusal->isVisible());
    QCOMPARE(refusal->text(),
             QString("Unsaved changes are not being kept; earlier recovery data is not read"));
    QCOMPARE(refusal->toolTip(),
             QString("Unsaved changes are not being kept for recovery: '%1' belongs to another "
                     "user. The recovery data already in '%1' is neither read nor removed.")
                 .arg(folder));
    QCOMPARE(refusal->accessibleDescription(), refusal->toolTip());
    QTextCursor cursor(editorOf(window)->document());
    cursor.insertText("typed");
    QCOMPARE(editorOf(window)->toPlainText(), QString("typed"));

    QMap<QString, QByteArray> after;
    for (const QString &name : folderEntries(folder))
        after.insert(name, readBytes(folder + "/" + name));
    QCOMPARE(after, before);
}

// In a folder of the user's own, a file of another user's or a link with a journal's name is
// not a journal: it is not read, set aside or removed.
void RecoveryTest::onlyTheUsersOwnFilesAreJournals()
{
    if (!runningAsRoot())
        QSKIP("A file of another user's is made by root: run as root.");
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, "file\n");
    QVERIFY(editAndDie(path, "changed"));
    const QString folder = DocumentJournal::folder();
    const QString journal = folder + "/" + journals().first();
    const QString foreign = folder + "/" + DocumentJournal::keyOf(path) + "-2.journal";
    QVERIFY(QFile::copy(journal, foreign));
    QVERIFY(::chown(QFile::encodeName(foreign).constData(), 65534, 65534) == 0);
    QVERIFY(QFile::rename(journal, dir.filePath("elsewhere.journal")));
    QVERIFY(QFile::link(dir.filePath("elsewhere.journal"), journal));
    const QStringList before = folderEntries(folder);
    const QByteArray foreignBytes = readBytes(foreign);

    QStringList setAside;
    QVERIFY(Recovery::orphans(&setAside).isEmpty());
    QVERIFY(!Recovery::journalsOf(path, QString(), &setAside).recoverable);
    QCOMPARE(setAside, QStringList());
    ScriptedDocument document;
    QVERIFY(document.open(path));
    QCOMPARE(document.questions.kinds(), QStringList{"open"});
    // Beside the document's own new journal, all is as it was.
    const QStringList after = folderEntries(folder);
    QCOMPARE(after.size(), before.size() + 1);
    for (const QString &name : before)
        QVERIFY2(after.contains(name), qPrintable(name));
    QVERIFY(QFileInfo(journal).isSymLink());
    QCOMPARE(readBytes(foreign), foreignBytes);
    QCOMPARE(statOf(foreign).st_uid, uid_t(65534));
}

FOLIVANT_TEST_MAIN(RecoveryTest)
#include "tst_recovery.moc"
