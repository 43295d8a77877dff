// SPDX-License-Identifier: MIT
// Another program changes the open file: saving asks before overwriting its change, and the
// document offers to reload the file when the user comes to its window. Driven through the
// document's controller with scripted answers; the questions as the window words them, and its
// Reload command, are in tst_windowquestions.
#include "scriptedquestions.h"

#include <QGuiApplication>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

using Outcome = DocumentController::Outcome;
using Unsaved = DocumentQuestions::UnsavedChanges;

const QByteArray mine = "mine\n";
const QByteArray theirs = "theirs, and longer\n";

// A later modification time, as a touch or a quick second write gives.
void touchLater(const QString &path)
{
    struct timespec times[2];
    QCOMPARE(::clock_gettime(CLOCK_REALTIME, &times[0]), 0);
    times[0].tv_sec += 10;
    times[1] = times[0];
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// What another program does to the file.
void change(const QString &path, const QString &how)
{
    if (how == "touch") {
        touchLater(path);
    } else if (how == "same bytes") {
        writeBytes(path, mine);
        touchLater(path);
    } else if (how == "other bytes") {
        writeBytes(path, theirs);
    } else if (how == "same size, time put back") {
        // As rsync --inplace -t or cp --preserve=timestamps do.
        const struct stat before = statOf(path);
        QByteArray same = mine.toUpper();
        writeBytes(path, same);
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        QCOMPARE(statOf(path).st_size, before.st_size);
        QCOMPARE(statOf(path).st_ino, before.st_ino);
    } else if (how == "replaced by rename") {
        writeBytes(path + ".new", theirs);
        QVERIFY(::rename(QFile::encodeName(path + ".new").constData(),
                         QFile::encodeName(path).constData()) == 0);
    } else if (how == "deleted") {
        QVERIFY(QFile::remove(path));
    } else {
        QFAIL(qPrintable("no change " + how));
    }
}

// Types `typed` at `position` of the document's text, as the user would in its window.
void typeAt(ScriptedDocument &document, int position, const QString &typed)
{
    QTextCursor cursor(document.text());
    cursor.setPosition(position);
    cursor.insertText(typed);
}

// Everything that was queued on the event loop before this call has run: what the controller
// asks from the event loop when the user comes back has been asked by then. False when the
// loop did not come round.
bool eventLoopCameRound()
{
    bool cameRound = false;
    QObject context;
    QMetaObject::invokeMethod(
        &context, [&cameRound] { cameRound = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&cameRound] { return cameRound; });
}

// The user turns to another window and back, and what that asks is asked.
bool comeBack(ScriptedDocument &document)
{
    document.controller.userIsHere(false);
    document.controller.userIsHere(true);
    return eventLoopCameRound();
}

} // namespace

class DiskChangeTest : public QObject
{
    Q_OBJECT

private slots:
    void saveAsksBeforeOverwriting_data();
    void saveAsksBeforeOverwriting();
    void activationOffersToReload_data();
    void activationOffersToReload();
    void keptChangeIsAskedOnceAndStillGuarded();
    void changeWhileActiveIsAskedAtOnce_data();
    void changeWhileActiveIsAskedAtOnce();
    void reloadCommand();
};

void DiskChangeTest::saveAsksBeforeOverwriting_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("answer"); // none: no question; Escape answers as Cancel does
    QTest::addColumn<bool>("saved");

    QTest::newRow("touched") << "touch"
                             << "" << true;
    QTest::newRow("same bytes written again") << "same bytes"
                                              << "" << true;
    QTest::newRow("deleted") << "deleted"
                             << "" << true;
    QTest::newRow("other bytes, Overwrite") << "other bytes"
                                            << "Overwrite" << true;
    QTest::newRow("other bytes, Cancel") << "other bytes"
                                         << "Cancel" << false;
    QTest::newRow("other bytes, Escape") << "other bytes"
                                         << "Escape" << false;
    QTest::newRow("replaced by rename, Cancel") << "replaced by rename"
                                                << "Cancel" << false;
    QTest::newRow("same size, time put back, Cancel") << "same size, time put back"
                                                      << "Cancel" << false;
}

void DiskChangeTest::saveAsksBeforeOverwriting()
{
    QFETCH(QString, change);
    QFETCH(QString, answer);
    QFETCH(bool, saved);
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, mine);
    ScriptedDocument document;
    QVERIFY(document.open(path));
    typeAt(document, 0, "x");
    ::change(path, change);
    const QByteArray onDisk = readBytes(path);
    const DocumentSnapshot before(document);

    ScriptedQuestions &questions = document.questions;
    if (!answer.isEmpty())
        questions.overwrite(answer == "Overwrite");
    const Outcome outcome = document.controller.save();
    QVERIFY(questions.finished());
    QCOMPARE(questions.unexpected, 0);
    QCOMPARE(questions.kinds(),
             answer.isEmpty() ? QStringList{"open"} : (QStringList{"open", "overwrite"}));
    if (!answer.isEmpty())
        QCOMPARE(questions.asked.last().detail, path);
    if (saved) {
        QCOMPARE(outcome, Outcome::Done);
        QCOMPARE(readBytes(path), QByteArray("x") + mine);
        QVERIFY(!document.controller.isModified());
        QCOMPARE(document.lastStatus(), QString("File saved"));
        // What Folivant wrote itself is no change.
        typeAt(document, 1, "y");
        QCOMPARE(document.controller.save(), Outcome::Done);
        QCOMPARE(questions.asked.size(), answer.isEmpty() ? 1 : 2);
        QCOMPARE(readBytes(path), QByteArray("xy") + mine);
    } else {
        // Declined: the save is cancelled, not failed.
        QCOMPARE(outcome, Outcome::Cancelled);
        QCOMPARE(readBytes(path), onDisk);
        QVERIFY(DocumentSnapshot(document) == before);
        QVERIFY(document.controller.isModified());
        QCOMPARE(document.plainText(), QString("x") + mine);
    }
}

void DiskChangeTest::activationOffersToReload_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("answer"); // none: no question; Escape answers as Keep does
    QTest::addColumn<bool>("reloaded");

    QTest::newRow("touched") << false << "touch"
                             << "" << false;
    QTest::newRow("same bytes written again") << false << "same bytes"
                                              << "" << false;
    QTest::newRow("deleted") << false << "deleted"
                             << "" << false;
    QTest::newRow("changed, Reload") << false << "other bytes"
                                     << "Reload" << true;
    QTest::newRow("changed, Keep") << false << "other bytes"
                                   << "Keep" << false;
    QTest::newRow("changed, Escape") << false << "other bytes"
                                     << "Escape" << false;
    QTest::newRow("changed with unsaved text, Reload") << true << "other bytes"
                                                       << "Reload" << true;
    QTest::newRow("changed with unsaved text, Keep") << true << "other bytes"
                                                     << "Keep" << false;
}

void DiskChangeTest::activationOffersToReload()
{
    QFETCH(bool, modified);
    QFETCH(QString, change);
    QFETCH(QString, answer);
    QFETCH(bool, reloaded);
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, mine);
    ScriptedDocument document;
    QVERIFY(document.open(path));
    if (modified)
        typeAt(document, 0, "x");
    const QString text = document.plainText();
    ::change(path, change);

    ScriptedQuestions &questions = document.questions;
    if (!answer.isEmpty())
        questions.reload(answer == "Reload");
    document.controller.userIsHere(true);
    if (answer.isEmpty()) {
        QVERIFY(eventLoopCameRound());
        QCOMPARE(questions.kinds(), QStringList{"open"});
    } else {
        QTRY_COMPARE(questions.asked.size(), 2);
        QCOMPARE(questions.asked.last().kind, QString("reload"));
        QCOMPARE(questions.asked.last().detail, modified ? path + "|unsaved" : path);
    }
    QVERIFY(questions.finished());
    QCOMPARE(questions.unexpected, 0);
    if (reloaded) {
        QCOMPARE(document.plainText(), QString::fromUtf8(theirs));
        QVERIFY(!document.controller.isModified());
    } else {
        QCOMPARE(document.plainText(), text);
        QCOMPARE(document.controller.isModified(), modified);
    }
}

// Keep answers for this change: coming back to the window does not ask again, but a save still
// asks before overwriting, and a further change is asked about anew.
void DiskChangeTest::keptChangeIsAskedOnceAndStillGuarded()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, mine);
    ScriptedDocument document;
    QVERIFY(document.open(path));
    change(path, "other bytes");

    ScriptedQuestions &questions = document.questions;
    questions.reload(false).overwrite(false).reload(false);
    document.controller.userIsHere(true);
    QTRY_COMPARE(questions.asked.size(), 2);
    QCOMPARE(questions.asked.at(1).kind, QString("reload"));
    QCOMPARE(questions.asked.at(1).detail, path);
    QVERIFY(comeBack(document));
    QCOMPARE(questions.asked.size(), 2);

    QCOMPARE(document.controller.save(), Outcome::Cancelled);
    QCOMPARE(questions.asked.size(), 3);
    QCOMPARE(questions.asked.at(2).kind, QString("overwrite"));
    QCOMPARE(questions.asked.at(2).detail, path);
    QCOMPARE(readBytes(path), theirs);
    QVERIFY(comeBack(document)); // the overwrite question told of this change too
    QCOMPARE(questions.asked.size(), 3);

    writeBytes(path, "a third text\n");
    QVERIFY(comeBack(document));
    QTRY_VERIFY(questions.finished());
    QCOMPARE(questions.kinds(), (QStringList{"open", "reload", "overwrite", "reload"}));
    QCOMPARE(questions.unexpected, 0);
    QCOMPARE(document.plainText(), QString::fromUtf8(mine));
}

void DiskChangeTest::changeWhileActiveIsAskedAtOnce_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("written in place") << "other bytes";
    QTest::newRow("replaced by rename") << "replaced by rename";
}

// The file is watched: while the user is at the window the question comes without a change of
// focus, once for each change, also after a rename took the watched file away.
void DiskChangeTest::changeWhileActiveIsAskedAtOnce()
{
    QFETCH(QString, how);
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, mine);
    ScriptedDocument document;
    QVERIFY(document.open(path));
    document.controller.userIsHere(true);
    QVERIFY(eventLoopCameRound());

    ScriptedQuestions &questions = document.questions;
    questions.reload(false).reload(true);
    change(path, how);
    QTRY_COMPARE(questions.asked.size(), 2);
    QCOMPARE(questions.asked.at(1).kind, QString("reload"));
    QCOMPARE(questions.asked.at(1).detail, path);
    // Back at the window with nothing new on the disk, nothing is asked.
    QVERIFY(comeBack(document));
    QCOMPARE(questions.asked.size(), 2);
    writeBytes(path + ".next", "the next text\n");
    QVERIFY(::rename(QFile::encodeName(path + ".next").constData(),
                     QFile::encodeName(path).constData()) == 0);
    QTRY_VERIFY(questions.finished());
    QTRY_COMPARE(document.plainText(), QString("the next text\n"));
    QCOMPARE(questions.kinds(), (QStringList{"open", "reload", "reload"}));
    QCOMPARE(questions.unexpected, 0);
}

// Reload reads the file again; with unsaved text it asks first, and an untitled document has
// nothing to read again.
void DiskChangeTest::reloadCommand()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, mine);
    ScriptedDocument document;
    QSignalSpy named(&document.controller, SIGNAL(namedChanged(bool)));
    QVERIFY(document.open(path));
    QCOMPARE(named.last().at(0).toBool(), true);
    writeBytes(path, theirs);
    QCOMPARE(document.controller.reload(), Outcome::Done);
    QCOMPARE(document.plainText(), QString::fromUtf8(theirs));

    ScriptedQuestions &questions = document.questions;
    typeAt(document, 0, "x");
    writeBytes(path, mine);
    questions.unsaved(Unsaved::Cancel);
    const DocumentSnapshot before(document);
    QCOMPARE(document.controller.reload(), Outcome::Cancelled);
    QCOMPARE(questions.kinds(), (QStringList{"open", "unsaved"}));
    QVERIFY(DocumentSnapshot(document) == before);
    QCOMPARE(document.plainText(), "x" + QString::fromUtf8(theirs));

    questions.unsaved(Unsaved::Discard);
    QCOMPARE(document.controller.reload(), Outcome::Done);
    QCOMPARE(document.plainText(), QString::fromUtf8(mine));
    QVERIFY(!document.controller.isModified());

    QCOMPARE(document.controller.newFile(), Outcome::Done);
    QCOMPARE(named.last().at(0).toBool(), false);
    QCOMPARE(document.controller.reload(), Outcome::Cancelled);
    QVERIFY(questions.finished());
    QCOMPARE(questions.asked.size(), 3);
    QCOMPARE(questions.unexpected, 0);
}

FOLIVANT_DOCUMENT_TEST_MAIN(DiskChangeTest)
#include "tst_diskchange.moc"
