// SPDX-License-Identifier: MIT
// The window on a slow disk (the test store, every disk step 200 ms): a save goes on while the
// window draws and takes keys, says that it is under way, writes exactly the text it was given,
// and a second save or a close waits for it.
#include "documentcontroller.h"
#include "documentjournal.h"
#include "editortest.h"
#include "slowstore.h"

#include <QLabel>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// A timer in the window that ticks every 20 ms, as the window's own drawing and keys need it to,
// and acts on some ticks while a save is under way.
class Ticker : public QObject
{
    Q_OBJECT

public:
    explicit Ticker(MainWindow &shown) : window(shown)
    {
        progress = window.statusBar()->findChild<QLabel *>("saveProgress");
        timer.setInterval(20);
        connect(&timer, SIGNAL(timeout()), this, SLOT(tick()));
        timer.start();
    }

    int ticks = 0;
    QStringList progressSeen;
    int keysToType = 0;
    bool saveAgain = false;
    bool closeWindow = false;

private slots:
    void tick()
    {
        ++ticks;
        if (progress && progress->isVisible() && !progressSeen.contains(progress->text()))
            progressSeen << progress->text();
        if (keysToType > 0) {
            --keysToType;
            QTest::keyClick(editorOf(window), Qt::Key_K);
        } else if (saveAgain) {
            saveAgain = false;
            findAction(window, "&Save")->trigger();
        } else if (closeWindow) {
            closeWindow = false;
            window.close();
        }
    }

private:
    MainWindow &window;
    QLabel *progress = nullptr;
    QTimer timer;
};

QStringList messagesOf(const QSignalSpy &spy)
{
    QStringList messages;
    for (const QList<QVariant> &arguments : spy)
        messages << arguments.at(0).toString();
    return messages;
}

} // namespace

class SlowDiskTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void windowGoesOnDuringASave();
    void secondSaveWaitsForTheFirst();
    void closingWaitsForTheSave();
    void journalOnAFailingDiskIsSaidWhole();

private:
    // The window with the store's a.txt open and "x" typed at its start.
    bool openChanged(MainWindow &window);
    QString path() const { return store->path() + "/a.txt"; }

    QTemporaryDir *temporary = nullptr;
    SlowStore *store = nullptr;
    QByteArray original;
};

void SlowDiskTest::init()
{
    if (!SlowStore::usable())
        QSKIP(qPrintable(SlowStore::whyNotUsable()));
    temporary = new QTemporaryDir;
    store = new SlowStore;
    QVERIFY2(store->mount(temporary->path()), qPrintable(store->error()));
    // The journals that the tests' windows, never closed, left.
    for (const QString &name : folderEntries(DocumentJournal::folder()))
        QFile::remove(DocumentJournal::folder() + "/" + name);
    original.clear();
    for (int line = 0; line < 2000; ++line)
        original += "line " + QByteArray::number(line) + " of the file on a slow disk\n";
    writeBytes(store->backing() + "/a.txt", original);
}

void SlowDiskTest::cleanup()
{
    if (store)
        QVERIFY(store->unmount());
    delete store;
    delete temporary;
    store = nullptr;
    temporary = nullptr;
}

bool SlowDiskTest::openChanged(MainWindow &window)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window) ||
        window.documentController()->open(path()) != DocumentController::Outcome::Done)
        return false;
    QTest::keyClick(editorOf(window), Qt::Key_X);
    return window.isWindowModified() && store->set({{"delay_ms", "200"}});
}

// The timer fires all through the save; the keys typed meanwhile are in the document, which stays
// modified, and in its journal; the file holds exactly the text as it was when Save was chosen.
void SlowDiskTest::windowGoesOnDuringASave()
{
    MainWindow window;
    QVERIFY(openChanged(window));
    Ticker ticker(window);
    ticker.keysToType = 3;
    const int ticksBefore = ticker.ticks;
    findAction(window, "&Save")->trigger();
    QVERIFY2(ticker.ticks - ticksBefore >= 5, qPrintable(QString::number(ticker.ticks)));
    QCOMPARE(ticker.progressSeen, QStringList{"Saving " + path() + "..."});
    QCOMPARE(readBytes(path()), "x" + original);
    QCOMPARE(editorOf(window)->toPlainText(), "xkkk" + QString::fromUtf8(original));
    QVERIFY(window.isWindowModified());
    QVERIFY(!window.statusBar()->findChild<QLabel *>("saveProgress")->isVisible());
    QCOMPARE(window.statusBar()->currentMessage(), QString("File saved"));

    // Its journal starts from the saved file and gives back the keys typed during the save.
    DocumentJournal *journal = window.documentController()->journal();
    journal->waitForWrites();
    const JournalContents contents = readJournal(journal->path());
    QVERIFY(contents.readable);
    QCOMPARE(contents.base.baseLength, qint64(original.size() + 1));
    QCOMPARE(contents.pieces.text("x" + QString::fromUtf8(original)),
             "xkkk" + QString::fromUtf8(original));
}

void SlowDiskTest::secondSaveWaitsForTheFirst()
{
    MainWindow window;
    QVERIFY(openChanged(window));
    Ticker ticker(window);
    ticker.keysToType = 2;
    ticker.saveAgain = true;
    QSignalSpy progress(window.documentController(), SIGNAL(saveProgress(QString)));
    findAction(window, "&Save")->trigger();
    QTRY_VERIFY(!window.statusBar()->findChild<QLabel *>("saveProgress")->isVisible());
    const QString saving = "Saving " + path() + "...";
    QCOMPARE(
        messagesOf(progress),
        (QStringList{saving, "Waiting for the save of " + path() + " to finish", "", saving, ""}));
    QCOMPARE(readBytes(path()), "xkk" + original);
    QVERIFY(!window.isWindowModified());
}

void SlowDiskTest::closingWaitsForTheSave()
{
    MainWindow window;
    QVERIFY(openChanged(window));
    Ticker ticker(window);
    ticker.closeWindow = true;
    QSignalSpy progress(window.documentController(), SIGNAL(saveProgress(QString)));
    findAction(window, "&Save")->trigger();
    QTRY_VERIFY(!window.isVisible());
    QCOMPARE(messagesOf(progress),
             (QStringList{"Saving " + path() + "...",
                          "Waiting for the save of " + path() + " to finish", ""}));
    QCOMPARE(readBytes(path()), "x" + original);
    // A clean close: nothing is left to recover.
    QCOMPARE(folderEntries(DocumentJournal::folder()), QStringList());
}

// The journal on the store, which starts failing its writes: said once the disk has answered,
// the whole message in the tool tip where the bar cuts it.
void SlowDiskTest::journalOnAFailingDiskIsSaidWhole()
{
    const QByteArray state = qgetenv("XDG_STATE_HOME");
    const auto restore = qScopeGuard([&state] { qputenv("XDG_STATE_HOME", state); });
    qputenv("XDG_STATE_HOME", QFile::encodeName(store->path() + "/state"));
    MainWindow window;
    window.resize(400, 400);
    QVERIFY(openChanged(window));
    QVERIFY(window.documentController()->journal()->path().startsWith(store->path()));
    QVERIFY(store->set({{"fail_ops", "write"}}));
    QTest::keyClicks(editorOf(window), "typed");
    const QString said = "Unsaved changes are not being kept for recovery: Input/output error";
    QTRY_COMPARE(window.statusBar()->currentMessage(), said);
    QCOMPARE(window.statusBar()->toolTip(), said);
    QCOMPARE(window.statusBar()->accessibleDescription(), said);
    QCOMPARE(editorOf(window)->toPlainText(), "xtyped" + QString::fromUtf8(original));
}

FOLIVANT_TEST_MAIN(SlowDiskTest)
#include "tst_slowdisk.moc"
