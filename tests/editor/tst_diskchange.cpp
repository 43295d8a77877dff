// SPDX-License-Identifier: MIT
// Another program changes the open file: saving asks before overwriting its change, and the
// window offers to reload the file when it becomes active.
#include "editortest.h"

#include <QFileInfo>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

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

ModalScript &answer(ModalScript &script, const QString &button)
{
    if (button == "Escape")
        return script.escape();
    if (button == "Cancel")
        return script.press(QMessageBox::Cancel);
    return script.pressLabelled(button);
}

// The window loses and regains the focus, and what that posts is handled.
void activateAgain(MainWindow &window)
{
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(&window);
    QTRY_VERIFY(window.isActiveWindow());
    QCoreApplication::sendPostedEvents(&window);
}

QString overwriteQuestion(const QString &path)
{
    return "The file '" + path +
           "' was changed on disk by another program. Overwrite it with your text?";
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
    QTest::addColumn<QString>("answer"); // none: no question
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
    MainWindow window;
    openFile(window, path);
    editorOf(window)->textCursor().insertText("x");
    ::change(path, change);
    const QByteArray onDisk = readBytes(path);
    const QString title = window.windowTitle();

    ModalScript script;
    if (!answer.isEmpty())
        ::answer(script, answer);
    findAction(window, "&Save")->trigger();
    QVERIFY(script.finished());
    QCOMPARE(script.unexpected, 0);
    QCOMPARE(script.seen.size(), answer.isEmpty() ? 0 : 1);
    if (!answer.isEmpty()) {
        QCOMPARE(script.seen.first().text, overwriteQuestion(path));
        QCOMPARE(script.seen.first().buttons,
                 (QStringList{"Cancel (default) (Escape)", "Overwrite"}));
    }
    if (saved) {
        QCOMPARE(readBytes(path), QByteArray("x") + mine);
        QVERIFY(!window.isWindowModified());
        // What Folivant wrote itself is no change.
        editorOf(window)->textCursor().insertText("y");
        ModalScript none;
        findAction(window, "&Save")->trigger();
        QCOMPARE(none.seen.size(), 0);
        QCOMPARE(readBytes(path), QByteArray("xy") + mine);
    } else {
        QCOMPARE(readBytes(path), onDisk);
        QVERIFY(window.isWindowModified());
        QCOMPARE(window.windowTitle(), title);
        QCOMPARE(editorOf(window)->toPlainText(), QString("x") + mine);
    }
}

void DiskChangeTest::activationOffersToReload_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("answer"); // none: no question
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
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    openFile(window, path);
    if (modified)
        editorOf(window)->textCursor().insertText("x");
    const QString text = editorOf(window)->toPlainText();
    ::change(path, change);

    ModalScript script;
    if (!answer.isEmpty())
        ::answer(script, answer);
    activateAgain(window);
    QTRY_VERIFY(script.finished());
    QCOMPARE(script.unexpected, 0);
    QCOMPARE(script.seen.size(), answer.isEmpty() ? 0 : 1);
    if (!answer.isEmpty()) {
        const QString question =
            modified ? "The file '" + path +
                           "' was changed on disk by another program. Reload it and discard your "
                           "unsaved changes?"
                     : "The file '" + path + "' was changed on disk by another program. Reload it?";
        QCOMPARE(script.seen.first().text, question);
        QCOMPARE(script.seen.first().buttons, (QStringList{"Keep (default) (Escape)", "Reload"}));
    }
    if (reloaded) {
        QCOMPARE(editorOf(window)->toPlainText(), QString::fromUtf8(theirs));
        QVERIFY(!window.isWindowModified());
    } else {
        QCOMPARE(editorOf(window)->toPlainText(), text);
        QCOMPARE(window.isWindowModified(), modified);
    }
}

// Keep answers for this change: coming back to the window does not ask again, but a save still
// asks before overwriting, and a further change is asked about anew.
void DiskChangeTest::keptChangeIsAskedOnceAndStillGuarded()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, mine);
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    openFile(window, path);
    change(path, "other bytes");

    ModalScript script;
    script.pressLabelled("Keep").press(QMessageBox::Cancel).pressLabelled("Keep");
    activateAgain(window);
    QTRY_COMPARE(script.seen.size(), 1);
    activateAgain(window);
    QCOMPARE(script.seen.size(), 1);

    findAction(window, "&Save")->trigger();
    QCOMPARE(script.seen.size(), 2);
    QCOMPARE(script.seen.at(1).text, overwriteQuestion(path));
    QCOMPARE(readBytes(path), theirs);
    activateAgain(window); // the overwrite question told of this change too
    QCOMPARE(script.seen.size(), 2);

    writeBytes(path, "a third text\n");
    activateAgain(window);
    QTRY_VERIFY(script.finished());
    QCOMPARE(script.seen.size(), 3);
    QCOMPARE(script.unexpected, 0);
    QCOMPARE(editorOf(window)->toPlainText(), QString::fromUtf8(mine));
}

void DiskChangeTest::changeWhileActiveIsAskedAtOnce_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("written in place") << "other bytes";
    QTest::newRow("replaced by rename") << "replaced by rename";
}

// The file is watched: while the window is active the question comes without a change of focus,
// once for each change, also after a rename took the watched file away.
void DiskChangeTest::changeWhileActiveIsAskedAtOnce()
{
    QFETCH(QString, how);
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, mine);
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    openFile(window, path);
    activateAgain(window);

    ModalScript script;
    script.pressLabelled("Keep").pressLabelled("Reload");
    change(path, how);
    QTRY_COMPARE(script.seen.size(), 1);
    QCOMPARE(script.seen.first().text,
             "The file '" + path + "' was changed on disk by another program. Reload it?");
    // The box took the focus; with it back, and nothing new on the disk, nothing is asked.
    activateAgain(window);
    QCOMPARE(script.seen.size(), 1);
    writeBytes(path + ".next", "the next text\n");
    QVERIFY(::rename(QFile::encodeName(path + ".next").constData(),
                     QFile::encodeName(path).constData()) == 0);
    QTRY_VERIFY(script.finished());
    QTRY_COMPARE(editorOf(window)->toPlainText(), QString("the next text\n"));
    QCOMPARE(script.seen.size(), 2);
    QCOMPARE(script.unexpected, 0);
}

// File > Reload reads the file again; with unsaved text it asks first.
void DiskChangeTest::reloadCommand()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, mine);
    MainWindow window;
    openFile(window, path);
    QAction *reload = findAction(window, "&Reload");
    QCOMPARE(reload->shortcut(), QKeySequence("F5"));
    writeBytes(path, theirs);
    reload->trigger();
    QCOMPARE(editorOf(window)->toPlainText(), QString::fromUtf8(theirs));

    QTest::keyClicks(editorOf(window), "x");
    writeBytes(path, mine);
    {
        ModalScript script;
        script.press(QMessageBox::Cancel);
        reload->trigger();
        QVERIFY(script.finished());
        QCOMPARE(script.seen.first().text,
                 QString("The document has been modified.\nDo you want to save your changes?"));
    }
    QCOMPARE(editorOf(window)->toPlainText(), "x" + QString::fromUtf8(theirs));
    {
        ModalScript script;
        script.press(QMessageBox::Discard);
        findAction(window, "&New")->trigger();
    }
    QVERIFY(!reload->isEnabled());
}

FOLIVANT_TEST_MAIN(DiskChangeTest)
#include "tst_diskchange.moc"
