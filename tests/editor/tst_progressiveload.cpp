// SPDX-License-Identifier: MIT
// A large file's open through the controller: its first screen at once, the rest prepared on
// a thread of its own, the document whole and byte-exact at the end, a load cancelled by the
// user or by the next transaction without waiting for its work, and the saves asked for
// meanwhile made on the whole text or dropped.
#include "documentcontroller.h"
#include "documentjournal.h"
#include "filesupport.h"
#include "loadgate.h"
#include "openedfile.h"
#include "progressiveload.h"
#include "scriptedquestions.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <thread>

// Opens files big enough to load progressively through a DocumentController, and in the last test
// through a bare ProgressiveLoad, and acts while the load is under way. Most tests hand a LoadGate
// a lambda that runs before the outer open() has returned; it cancels, saves or starts another
// transaction and stores what it saw in locals, which are checked once open() is back. Answers to
// questions are scripted beforehand in the order they will be asked, so a question missing, extra
// or out of turn fails the test. Signal spies give the order in which transactions ended, and
// reading the files back shows what reached the disk.
class ProgressiveLoadTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the slot whose name ends in `_data` first, then runs the slot of the same name
    // once for every row it added. Renaming one of a pair without the other leaves the test
    // without its rows, and QFETCH then fails.
    void largeFileShowsItsFirstScreenThenWhole_data();
    void largeFileShowsItsFirstScreenThenWhole();
    void cancelLeavesAnEmptyUntitledDocument();
    void nextTransactionCancelsTheLoadFirst_data();
    void nextTransactionCancelsTheLoadFirst();
    void refusedFileLeavesTheDocumentAsItWas();
    void saveDuringTheLoadWaitsForTheWholeText_data();
    void saveDuringTheLoadWaitsForTheWholeText();
    void waitingSaveIsDroppedWhenTheLoadEndsOtherwise_data();
    void waitingSaveIsDroppedWhenTheLoadEndsOtherwise();
    void nextTransactionDoesNotWaitForTheCancelledWork_data();
    void nextTransactionDoesNotWaitForTheCancelledWork();
    void cancelledLoadLetsGoOfTheFile_data();
    void cancelledLoadLetsGoOfTheFile();
};

namespace {

using Finished = QPair<DocumentController::Transaction, DocumentController::Outcome>;

// Turns the spy's untyped argument lists into typed pairs, in the order the signals came, so that
// one QCOMPARE checks outcomes, count and order together.
QList<Finished> finishedOf(const QSignalSpy &spy)
{
    QList<Finished> all;
    for (const QList<QVariant> &signal : spy)
        all << Finished(signal.at(0).value<DocumentController::Transaction>(),
                        signal.at(1).value<DocumentController::Outcome>());
    return all;
}

// Reads at most `size` bytes, so a file grown past 256 MiB need not be taken into memory whole. A
// file that does not open gives an empty array, which fails the comparison with the bytes
// expected.
QByteArray startOfFile(const QString &path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(size) : QByteArray();
}

} // namespace

void ProgressiveLoadTest::largeFileShowsItsFirstScreenThenWhole_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("lastStatus");
    QTest::newRow("line feeds") << largeFileBytes("the end") << QString("File loaded");
    QTest::newRow("mixed line ends")
        << largeFileBytes("one\r\ntwo\rthree\n") << QString("File loaded");
    // The first screen is read in what its bytes tell; the whole in what all of them tell.
    QTest::newRow("a late byte that is not UTF-8")
        << largeFileBytes("caf\xe9\n") << QString("File loaded");
}

void ProgressiveLoadTest::largeFileShowsItsFirstScreenThenWhole()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, lastStatus);
    QTemporaryDir dir;
    const QString path = dir.filePath("large.txt");
    writeBytes(path, bytes);
    ScriptedDocument document;
    // Made before the open, so that the first message of the load is caught as well.
    QSignalSpy progress(&document.controller, SIGNAL(loadProgress(QString)));
    QString shownWhileLoading;
    QString titleWhileLoading;
    // This value and the `true` below are the opposite of what is expected: if the lambda never
    // ran, the checks after the open fail instead of passing on defaults.
    QString pathWhileLoading = "unset";
    bool modifiedWhileLoading = true;
    LoadGate gate;
    // Runs while open() is still on the stack, so it may use the locals by reference. It only
    // records: a QVERIFY or QCOMPARE that fails inside a lambda returns from the lambda, not from
    // the test.
    gate.whileLoading(&document.controller, [&] {
        shownWhileLoading = document.plainText();
        titleWhileLoading =
            document.titles.isEmpty() ? QString() : document.titles.last().at(0).toString();
        pathWhileLoading = document.controller.path();
        modifiedWhileLoading = document.controller.isModified();
    });
    QVERIFY(document.open(path));

    const QString whole = document.plainText();
    // The lower bound rules out an empty or token first screen. The upper one compares UTF-16
    // units with a count of bytes, which holds because a byte of UTF-8 or of a single-byte
    // encoding gives at most one unit.
    QVERIFY(shownWhileLoading.size() > 1000);
    QVERIFY(shownWhileLoading.size() <= ProgressiveLoad::firstScreenBytes);
    QVERIFY(whole.startsWith(shownWhileLoading));
    QVERIFY(shownWhileLoading.startsWith("line 0 of a large file\nline 1 of"));
    QCOMPARE(titleWhileLoading, QString("large.txt[*] - Folivant"));
    // Tied to the file only once it is whole: nothing reloads or saves a part of it.
    QCOMPARE(pathWhileLoading, QString());
    QVERIFY(!modifiedWhileLoading);

    // At least one message with a percentage, and the empty one that clears it at the end.
    QVERIFY(progress.size() >= 2);
    QVERIFY(progress.first().at(0).toString().startsWith("Loading large.txt\u2026 "));
    QCOMPARE(progress.last().at(0).toString(), QString());
    // Below zero, so that a first message of 0% passes.
    int previous = -1;
    // Stops before the last message, which is the empty one and holds no percentage.
    for (int said = 0; said + 1 < progress.size(); ++said) {
        const QString message = progress.at(said).at(0).toString();
        // Takes what follows the last space and drops its percent sign: "Loading large.txt… 42%"
        // gives "42%", then 42. The same percentage may come twice, but it may not fall.
        const int percent = message.section(' ', -1).chopped(1).toInt();
        QVERIFY2(percent >= previous && percent <= 100, qPrintable(message));
        previous = percent;
    }
    QCOMPARE(document.controller.path(), path);
    QVERIFY(!document.controller.isModified());
    QCOMPARE(document.lastStatus(), lastStatus);
    QCOMPARE(document.controller.title(), QString("large.txt[*] - Folivant"));

    // Every byte comes back, and the journal follows what is typed on the whole text.
    QCOMPARE(document.controller.save(), DocumentController::Outcome::Done);
    // Nothing was edited before this save, so any difference would come from the load itself: a
    // line end made uniform, or the late \xe9 byte read or written in another encoding.
    QCOMPARE(readBytes(path), bytes);
    document.typeAtEnd("typed");
    QCOMPARE(document.controller.save(), DocumentController::Outcome::Done);
    // The second save adds just the typed text. Had the edit changed the encoding or the line ends
    // of the rest, the earlier bytes would differ here.
    QCOMPARE(readBytes(path), bytes + "typed");
    QVERIFY(!document.controller.journal()->path().isEmpty());
}

void ProgressiveLoadTest::cancelLeavesAnEmptyUntitledDocument()
{
    QTemporaryDir dir;
    const QString previous = dir.filePath("previous.txt");
    const QString large = dir.filePath("large.txt");
    const QByteArray bytes = largeFileBytes();
    writeBytes(previous, "kept as it was\n");
    writeBytes(large, bytes);
    ScriptedDocument document;
    QVERIFY(document.open(previous));
    // Makes the document modified, which is what brings up the save question in the next open.
    document.typeAtEnd("not saved");
    // The save question comes before the open, as for any file.
    document.questions.unsaved(DocumentQuestions::UnsavedChanges::Discard).open(large);
    // Made after the first open has ended, so the single signal expected below belongs to the
    // cancelled one.
    QSignalSpy finished(&document.controller, SIGNAL(finished(DocumentController::Transaction,
                                                              DocumentController::Outcome)));
    LoadGate gate;
    gate.whileLoading(&document.controller, [&] { document.controller.cancelLoad(); });
    QCOMPARE(document.controller.open(), DocumentController::Outcome::Cancelled);
    QVERIFY(document.questions.finished());
    // The log of questions also holds the open of previous.txt, hence "open" both before and after
    // "unsaved".
    QCOMPARE(document.questions.kinds(), QStringList({"open", "unsaved", "open"}));
    QCOMPARE(document.questions.unexpected, 0);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(1).value<DocumentController::Outcome>(),
             DocumentController::Outcome::Cancelled);

    // The previous text does not come back: its changes were given up by the Discard answer, and
    // the first screen of the large file is gone too. Compare
    // refusedFileLeavesTheDocumentAsItWas(), where the load never starts.
    QCOMPARE(document.plainText(), QString());
    QCOMPARE(document.controller.path(), QString());
    QCOMPARE(document.controller.title(), QString("untitled.txt[*] - Folivant"));
    QVERIFY(!document.controller.isModified());
    QCOMPARE(document.lastStatus(), QString("Loading large.txt cancelled"));
    // "not saved" was typed in the document but discarded, so it must not have reached the file.
    QCOMPARE(readBytes(previous), QByteArray("kept as it was\n"));
    QCOMPARE(readBytes(large), bytes);

    // The cancelled load's end, still to come from the I/O thread, is not the next one's.
    QVERIFY(document.open(large));
    QCOMPARE(document.plainText().toUtf8(), bytes);
    document.typeAtEnd("x");
    QCOMPARE(document.controller.save(), DocumentController::Outcome::Done);
    QCOMPARE(readBytes(large), bytes + "x");
}

void ProgressiveLoadTest::nextTransactionCancelsTheLoadFirst_data()
{
    QTest::addColumn<QString>("transaction");
    QTest::addColumn<QByteArray>("nextBytes"); // what the next file holds
    QTest::addColumn<QString>("pathName");     // the document's file at the end; empty: none
    QTest::newRow("New") << "new" << QByteArray("small\n") << QString();
    QTest::newRow("Open of a small file") << "open" << QByteArray("small\n") << "small.txt";
    // The next file loads inside the first one's wait: the first must not land over it.
    QTest::newRow("Open of another large file")
        << "open" << largeFileBytes("the next file's end\n") << "small.txt";
    // A drop hands the path to open(path), so no question about which file is scripted for it.
    QTest::newRow("a dropped file") << "drop" << QByteArray("small\n") << "small.txt";
}

void ProgressiveLoadTest::nextTransactionCancelsTheLoadFirst()
{
    QFETCH(QString, transaction);
    QFETCH(QByteArray, nextBytes);
    QFETCH(QString, pathName);
    QTemporaryDir dir;
    const QString large = dir.filePath("large.txt");
    const QString small = dir.filePath("small.txt");
    writeBytes(large, largeFileBytes());
    writeBytes(small, nextBytes);
    ScriptedDocument document;
    // The first answer is for the outer open(), the second for the one nested in its wait. New and
    // the dropped file ask for no file, and an answer left over would make finished() false.
    document.questions.open(large);
    if (transaction == "open")
        document.questions.open(small);
    DocumentController::Outcome next = DocumentController::Outcome::Failed;
    LoadGate gate;
    // The next transaction runs to its end inside the wait of the first open(), so `next` is set
    // before that open() returns Cancelled.
    gate.whileLoading(&document.controller, [&] {
        if (transaction == "new")
            next = document.controller.newFile();
        else if (transaction == "open")
            next = document.controller.open();
        else
            next = document.controller.open(small);
    });
    QCOMPARE(document.controller.open(), DocumentController::Outcome::Cancelled);
    QCOMPARE(next, DocumentController::Outcome::Done);
    QVERIFY(document.questions.finished());
    QCOMPARE(document.questions.unexpected, 0);
    // The outer open() returns last, yet what is in the document must be the result of the nested
    // transaction.
    QCOMPARE(document.plainText(), pathName.isEmpty() ? QString() : QString::fromLatin1(nextBytes));
    QCOMPARE(document.controller.path(), pathName.isEmpty() ? QString() : dir.filePath(pathName));
    QVERIFY(!document.controller.isModified());
    // Typing must work on whatever the nested transaction left. After New there is no file to save
    // to, so that row ends here.
    document.typeAtEnd("typed");
    if (pathName.isEmpty())
        return;
    QCOMPARE(document.controller.save(), DocumentController::Outcome::Done);
    QCOMPARE(readBytes(small), nextBytes + "typed");
}

// Refused before its first byte is read, a large file leaves the document as a small one does.
void ProgressiveLoadTest::refusedFileLeavesTheDocumentAsItWas()
{
    QTemporaryDir dir;
    const QString previous = dir.filePath("previous.txt");
    const QString large = dir.filePath("large.txt");
    writeBytes(previous, "previous\n");
    writeBytes(large, largeFileBytes());
    // Sparse: more than the editor opens, without the disk space.
    QVERIFY(QFile::resize(large, (qint64(256) << 20) + 1));
    ScriptedDocument document;
    QVERIFY(document.open(previous));
    document.typeAtEnd("typed");
    // Taken after the typing, so the comparison below also covers the unsaved edit: the Discard
    // answer alone must not throw it away when the new file is then refused.
    const DocumentSnapshot before(document);
    QSignalSpy progress(&document.controller, SIGNAL(loadProgress(QString)));
    // Scripted in the order they come up: the unsaved changes, the file to open, then the warning
    // that refuses it.
    document.questions.unsaved(DocumentQuestions::UnsavedChanges::Discard).open(large).warning();
    QCOMPARE(document.controller.open(), DocumentController::Outcome::Failed);
    QVERIFY(document.questions.finished());
    QVERIFY(document.questions.warnings().last().contains("more than the 256 MiB"));
    QVERIFY(DocumentSnapshot(document) == before);
    // No progress message at all, not even an empty one: the refusal comes before a load is
    // announced.
    QCOMPARE(progress.size(), 0);
}

void ProgressiveLoadTest::saveDuringTheLoadWaitsForTheWholeText_data()
{
    QTest::addColumn<bool>("saveAs");
    QTest::newRow("Save") << false;
    QTest::newRow("Save As") << true;
}

// The first screen is not the file: a save asked for meanwhile (twice, here) writes the whole
// text once it is there, and only then asks for a name.
void ProgressiveLoadTest::saveDuringTheLoadWaitsForTheWholeText()
{
    QFETCH(bool, saveAs);
    QTemporaryDir dir;
    const QString large = dir.filePath("large.txt");
    const QString other = dir.filePath("other.txt");
    // The two-byte é near the end has to come back as the same two bytes, which also shows that
    // the end of the text was there when the save ran.
    const QByteArray bytes = largeFileBytes("caf\xc3\xa9 at the end\n");
    writeBytes(large, bytes);
    ScriptedDocument document;
    document.questions.open(large);
    // Scripted now, but it must not be asked until the load is over; the list of questions taken
    // inside the lambda checks that.
    if (saveAs)
        document.questions.saveTo(other);
    QSignalSpy progress(&document.controller, SIGNAL(loadProgress(QString)));
    QSignalSpy finished(&document.controller, SIGNAL(finished(DocumentController::Transaction,
                                                              DocumentController::Outcome)));
    QList<DocumentController::Outcome> asked;
    QStringList questionsWhileLoading;
    QString progressWhileWaiting;
    // Starts as true so that a lambda that never ran fails the check below.
    bool otherWrittenWhileLoading = true;
    LoadGate gate;
    gate.whileLoading(&document.controller, [&] {
        // The second request must be taken like the first, with Waiting as its answer, without
        // leading to a second save.
        for (int time = 0; time < 2; ++time)
            asked << (saveAs ? document.controller.saveAs() : document.controller.save());
        questionsWhileLoading = document.questions.kinds();
        progressWhileWaiting = progress.last().at(0).toString();
        otherWrittenWhileLoading = QFile::exists(other);
    });
    QCOMPARE(document.controller.open(), DocumentController::Outcome::Done);

    QCOMPARE(asked, QList<DocumentController::Outcome>({DocumentController::Outcome::Waiting,
                                                        DocumentController::Outcome::Waiting}));
    QCOMPARE(questionsWhileLoading, QStringList({"open"}));
    QVERIFY2(progressWhileWaiting.startsWith("Loading large.txt\u2026 ") &&
                 progressWhileWaiting.endsWith("% (saving once the file is read)"),
             qPrintable(progressWhileWaiting));
    QVERIFY(!otherWrittenWhileLoading);
    QVERIFY(document.questions.finished());
    QCOMPARE(document.questions.unexpected, 0);
    const DocumentController::Transaction transaction =
        saveAs ? DocumentController::Transaction::SaveAs : DocumentController::Transaction::Save;
    // Two requests give one finished save. It comes before the Open's own signal, because the
    // waiting save is made before the load's transaction is reported as ended.
    QCOMPARE(finishedOf(finished),
             QList<Finished>({Finished(transaction, DocumentController::Outcome::Done),
                              Finished(DocumentController::Transaction::Open,
                                       DocumentController::Outcome::Done)}));
    // The save's message is the last one shown, not the "File loaded" that ends a load without a
    // waiting save.
    QCOMPARE(document.lastStatus(), QString("File saved"));
    // With Save As the bytes go to the other file, and the document is tied to that one from then
    // on.
    QCOMPARE(readBytes(saveAs ? other : large), bytes);
    QCOMPARE(document.controller.path(), saveAs ? other : large);
    QVERIFY(!document.controller.isModified());
}

void ProgressiveLoadTest::waitingSaveIsDroppedWhenTheLoadEndsOtherwise_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<DocumentController::Transaction>("lastTransaction");
    QTest::addColumn<DocumentController::Outcome>("lastOutcome");
    // All three rows end with the Open's signal; they differ in how the load is stopped and so in
    // its outcome.
    QTest::newRow("cancelled") << "cancel" << DocumentController::Transaction::Open
                               << DocumentController::Outcome::Cancelled;
    QTest::newRow("New") << "new" << DocumentController::Transaction::Open
                         << DocumentController::Outcome::Cancelled;
    // The file grows past what the editor opens before its bytes are read.
    QTest::newRow("the read fails")
        << "fail" << DocumentController::Transaction::Open << DocumentController::Outcome::Failed;
}

// A save that waited for a load that never became whole writes nothing: above all not the first
// screen over the file.
void ProgressiveLoadTest::waitingSaveIsDroppedWhenTheLoadEndsOtherwise()
{
    QFETCH(QString, end);
    QFETCH(DocumentController::Transaction, lastTransaction);
    QFETCH(DocumentController::Outcome, lastOutcome);
    QTemporaryDir dir;
    const QString large = dir.filePath("large.txt");
    const QByteArray bytes = largeFileBytes();
    writeBytes(large, bytes);
    // 256 × 1,048,576 + 1 = 268,435,457 bytes, one byte past the limit of 256 MiB.
    const qint64 grown = (qint64(256) << 20) + 1;
    ScriptedDocument document;
    document.questions.open(large);
    if (end == "fail")
        document.questions.warning();
    QSignalSpy finished(&document.controller, SIGNAL(finished(DocumentController::Transaction,
                                                              DocumentController::Outcome)));
    // Neither start value is the one expected, so both must be set by the lambda; `next` is
    // compared only in the "new" row.
    DocumentController::Outcome saved = DocumentController::Outcome::Done;
    DocumentController::Outcome next = DocumentController::Outcome::Failed;
    LoadGate gate;
    // The work is held back while the lambda runs, so the save request and the chosen end both
    // come before it can go on.
    LoadGate::whileHeld(&document.controller, [&] {
        saved = document.controller.save();
        if (end == "cancel") {
            document.controller.cancelLoad();
        } else if (end == "new") {
            next = document.controller.newFile();
        } else {
            QVERIFY(QFile::resize(large, grown));
        }
        // Has to come last. In the "fail" row the file must have grown before the work reads it,
        // and nothing but that read ends the load there.
        gate.release();
    });
    QCOMPARE(document.controller.open(), lastOutcome);

    QCOMPARE(saved, DocumentController::Outcome::Waiting);
    QVERIFY(document.questions.finished());
    QCOMPARE(document.questions.unexpected, 0); // never asked where to save the first screen
    // The waiting save is reported as cancelled first, then New where there is one, and last the
    // outer Open, whose call returns after everything nested in it.
    QList<Finished> expected{
        Finished(DocumentController::Transaction::Save, DocumentController::Outcome::Cancelled)};
    if (end == "new") {
        QCOMPARE(next, DocumentController::Outcome::Done);
        expected << Finished(DocumentController::Transaction::New,
                             DocumentController::Outcome::Done);
    }
    expected << Finished(lastTransaction, lastOutcome);
    QCOMPARE(finishedOf(finished), expected);
    if (end == "fail") {
        QVERIFY(document.questions.warnings().last().contains("more than the 256 MiB"));
        // The size and the first bytes together show that nothing was written over the file: a
        // save of the first screen would have shortened it.
        QCOMPARE(QFileInfo(large).size(), grown);
        QCOMPARE(startOfFile(large, bytes.size()), bytes);
    } else {
        QCOMPARE(readBytes(large), bytes);
    }
    // When the read fails the document ends empty and untitled, as after a cancel. The first
    // screen already shown must not stay, since it would look like the whole file.
    QCOMPARE(document.plainText(), QString());
    QCOMPARE(document.controller.path(), QString());
    QVERIFY(!document.controller.isModified());
}

void ProgressiveLoadTest::nextTransactionDoesNotWaitForTheCancelledWork_data()
{
    QTest::addColumn<QString>("transaction");
    QTest::newRow("Cancel, then a key typed") << "cancel";
    QTest::newRow("New, then a key typed") << "new";
    QTest::newRow("Open of a small file, then a key typed") << "open";
}

// The cancelled load's work is still held on its thread while the next transaction starts its
// journal, which is written on the I/O thread, and ends; the work's end, once let go of, lands
// nowhere.
void ProgressiveLoadTest::nextTransactionDoesNotWaitForTheCancelledWork()
{
    QFETCH(QString, transaction);
    QTemporaryDir dir;
    const QString large = dir.filePath("large.txt");
    const QString small = dir.filePath("small.txt");
    const QByteArray bytes = largeFileBytes();
    writeBytes(large, bytes);
    writeBytes(small, "small\n");
    ScriptedDocument document;
    document.questions.open(large);
    if (transaction == "open")
        document.questions.open(small);
    DocumentController::Outcome next = DocumentController::Outcome::Failed;
    // Tells a lambda that never ran (-1) from one that ran while the work was still held (0).
    int passedWhileHeld = -1;
    QString journalWhileHeld;
    LoadGate gate;
    // Unlike in the test above, the lambda does not release the gate, so the outer open() has to
    // return while the cancelled work is still held.
    LoadGate::whileHeld(&document.controller, [&] {
        if (transaction == "cancel") {
            document.controller.cancelLoad();
            // cancelLoad() is not asked for an outcome here, so Done is set by hand to let the
            // three rows share one check.
            next = DocumentController::Outcome::Done;
        } else if (transaction == "new") {
            next = document.controller.newFile();
        } else {
            next = document.controller.open();
        }
        // An edit on the document left by the next transaction; its journal must be on the disk
        // although the old load's work has not moved.
        document.typeAtEnd("typed");
        document.controller.syncJournal();
        journalWhileHeld = document.controller.journal()->path();
        passedWhileHeld = gate.passedThrough();
    });
    QCOMPARE(document.controller.open(), DocumentController::Outcome::Cancelled);
    // Still zero at the end of the lambda: the transaction, the typing and the journal were all
    // done without the old work getting through the gate.
    QCOMPARE(passedWhileHeld, 0);
    QCOMPARE(next, DocumentController::Outcome::Done);
    QVERIFY(!journalWhileHeld.isEmpty());
    // Checked before the gate is released further down, so the file cannot owe its existence to
    // the old work having ended.
    QVERIFY(QFile::exists(journalWhileHeld));
    QVERIFY(document.questions.finished());
    QCOMPARE(document.questions.unexpected, 0);
    // The text typed follows the small file's own line in the "open" row; the other two rows start
    // from an empty document.
    const QString expected = transaction == "open" ? QString("small\ntyped") : QString("typed");
    QCOMPARE(document.plainText(), expected);

    // Let go of, the cancelled work runs to its end unseen; the next load of the file is whole.
    gate.release();
    // QTRY_COMPARE handles events while it polls, so news that the ended work sends to this thread
    // has a chance to arrive before the text is compared again.
    QTRY_COMPARE(gate.passedThrough(), 1);
    QCOMPARE(document.plainText(), expected);
    if (transaction == "open") {
        QCOMPARE(document.controller.save(), DocumentController::Outcome::Done);
        QCOMPARE(readBytes(small), QByteArray("small\ntyped"));
    }
    // In the "open" row the document has just been saved and no question comes. In the other two
    // "typed" is still unsaved, and the next open asks about it first.
    if (document.controller.isModified())
        document.questions.unsaved(DocumentQuestions::UnsavedChanges::Discard);
    QVERIFY(document.open(large));
    QCOMPARE(document.plainText().toUtf8(), bytes);
    QCOMPARE(document.controller.path(), large);
}

void ProgressiveLoadTest::cancelledLoadLetsGoOfTheFile_data()
{
    QTest::addColumn<bool>("workEndsFirst");
    QTest::newRow("cancelled while its work goes on") << false;
    // The work done and the window about to be told, when the user's Cancel comes first.
    QTest::newRow("cancelled once its work has ended") << true;
}

void ProgressiveLoadTest::cancelledLoadLetsGoOfTheFile()
{
    QFETCH(bool, workEndsFirst);
    QTemporaryDir dir;
    const QString path = dir.filePath("large.txt");
    writeBytes(path, largeFileBytes());
    // Used without a controller, so that the moment of the cancel can be set exactly against the
    // end of the work.
    ProgressiveLoad load;
    Document::Prepared prepared = Document::open(path);
    QVERIFY(prepared.read.problem.isEmpty());
    // Stays true in the row that does not wait, where the check after the run then has nothing to
    // say.
    bool workEnded = true;
    const bool whole = load.run(prepared, QByteArray(), [&] {
        // Queued, not called: the cancel is delivered once the lambda has returned and run()
        // handles events again. Since it is posted before the wait below, it stays ahead of what
        // is posted to this thread during that wait.
        QMetaObject::invokeMethod(&load, "cancel", Qt::QueuedConnection);
        if (!workEndsFirst)
            return;
        // No event may be taken here: the cancel must come before the news of the work's end.
        const QDeadlineTimer deadline(30000);
        // Polls with a sleep, which handles no events, unlike QTest::qWait(). The limit of 30
        // seconds turns work that never ends into a failed check instead of a test that hangs.
        while (load.working() && !deadline.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        workEnded = !load.working();
    });
    // Not whole in either row: even with all the work done, a cancel that is delivered first
    // decides the result.
    QVERIFY(!whole);
    QVERIFY(workEnded);
    // In the first row run() may return while the work is still going on its thread, and the file
    // is let go of for certain only once that has ended.
    QTRY_VERIFY_WITH_TIMEOUT(!load.working(), 30000);
    // Another program may now write the file, as after any cancelled open.
    OpenedFile other(QFile::encodeName(path), OpenedFile::ReadWrite);
    // Asked through a file opened separately. `load` and `prepared` are both still alive here, so
    // a lock that can be had shows that the load let go by itself, not through their destructors.
    QCOMPARE(other.tryLock(true), OpenedFile::Locked);
}

// The class with Q_OBJECT is declared in a .cpp file, so the moc file included below has to come
// in here; without it the class's meta-object would be missing at link time.
FOLIVANT_DOCUMENT_TEST_MAIN(ProgressiveLoadTest)
#include "tst_progressiveload.moc"
