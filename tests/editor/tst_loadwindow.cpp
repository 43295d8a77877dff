// SPDX-License-Identifier: MIT
// The window while a large file loads: its name and first lines shown, the edit area taking no
// key or paste, the commands that need the whole text unavailable, and the status bar's
// progress and Cancel.
#include "documentcontroller.h"
#include "editortest.h"
#include "filesupport.h"
#include "loadgate.h"

#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>

namespace {

// What the window showed while the load was under way.
struct SeenWhileLoading
{
    bool readOnly = false;
    QString title;
    QString progress;
    QStringList enabledWholeTextCommands;
    QString firstLine;
};

SeenWhileLoading seeWhileLoading(MainWindow &window)
{
    SeenWhileLoading seen;
    QTextEdit *editor = editorOf(window);
    seen.readOnly = editor->isReadOnly();
    seen.title = window.windowTitle();
    auto *progress = window.findChild<QWidget *>("loadProgress");
    if (progress && progress->isVisible())
        seen.progress = progress->findChild<QLabel *>()->text();
    for (const char *command : {"&Save", "Save &As...", "&Find...", "&Go to Line..."})
        if (QAction *action = findAction(window, command); action && action->isEnabled())
            seen.enabledWholeTextCommands << command;
    seen.firstLine = editor->document()->firstBlock().text();
    return seen;
}

} // namespace

class LoadWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void keysAndPastesDuringTheLoadAreRefused();
    void cancelLeavesAnEmptyUntitledWindow();
    void closeDuringTheLoadCancelsItFirst();
};

void LoadWindowTest::keysAndPastesDuringTheLoadAreRefused()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("large.txt");
    const QByteArray bytes = largeFileBytes();
    writeBytes(path, bytes);
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTextEdit *editor = editorOf(window);
    editor->setFocus();
    QApplication::clipboard()->setText("pasted");
    SeenWhileLoading seen;
    LoadGate gate;
    gate.whileLoading(&window, [&] {
        seen = seeWhileLoading(window);
        QTest::keyClicks(editor, "typed");
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        editor->paste();
    });
    window.openFromCommandLine(path);

    QVERIFY(seen.readOnly);
    QCOMPARE(seen.title, QString("large.txt[*] - Folivant"));
    QVERIFY2(seen.progress.startsWith("Loading large.txt\u2026 "), qPrintable(seen.progress));
    QCOMPARE(seen.enabledWholeTextCommands, QStringList());
    QCOMPARE(seen.firstLine, QString("line 0 of a large file"));

    QVERIFY(!editor->isReadOnly());
    QCOMPARE(editor->toPlainText().toUtf8(), bytes);
    QVERIFY(!window.isWindowModified());
    QCOMPARE(window.statusBar()->currentMessage(), QString("File loaded"));
    QVERIFY(!window.findChild<QWidget *>("loadProgress")->isVisible());
    QCOMPARE(seeWhileLoading(window).enabledWholeTextCommands,
             QStringList({"&Save", "Save &As...", "&Find...", "&Go to Line..."}));
    // Once whole, the file takes keys as any other.
    QTest::keyClicks(editor, "k");
    QVERIFY(window.isWindowModified());
    QCOMPARE(editor->document()->firstBlock().text(), QString("kline 0 of a large file"));
}

void LoadWindowTest::cancelLeavesAnEmptyUntitledWindow()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("large.txt");
    writeBytes(path, largeFileBytes());
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    bool cancelShown = false;
    LoadGate gate;
    gate.whileLoading(&window, [&] {
        auto *cancel = window.findChild<QPushButton *>("cancelLoad");
        cancelShown = cancel && cancel->isVisible();
        if (cancel)
            QTest::mouseClick(cancel, Qt::LeftButton);
    });
    window.openFromCommandLine(path);
    QVERIFY(cancelShown);
    QCOMPARE(window.windowTitle(), QString("untitled.txt[*] - Folivant"));
    QCOMPARE(editorOf(window)->toPlainText(), QString());
    QVERIFY(!editorOf(window)->isReadOnly());
    QVERIFY(!window.isWindowModified());
    QCOMPARE(window.statusBar()->currentMessage(), QString("Loading large.txt cancelled"));
    QTest::keyClicks(editorOf(window), "new");
    QCOMPARE(editorOf(window)->toPlainText(), QString("new"));
}

void LoadWindowTest::closeDuringTheLoadCancelsItFirst()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("large.txt");
    const QByteArray bytes = largeFileBytes();
    writeBytes(path, bytes);
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    bool closed = false;
    LoadGate gate;
    gate.whileLoading(&window, [&] { closed = window.close(); });
    window.openFromCommandLine(path);
    QVERIFY(closed);
    QVERIFY(!window.isVisible());
    QCOMPARE(editorOf(window)->toPlainText(), QString());
    QCOMPARE(readBytes(path), bytes);
}

FOLIVANT_TEST_MAIN(LoadWindowTest)
#include "tst_loadwindow.moc"
