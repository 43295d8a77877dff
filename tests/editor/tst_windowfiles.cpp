// SPDX-License-Identifier: MIT
// The document's life as the window shows it, end to end through the real file dialogs and
// message boxes: the title and marker, the status bar, typing, and closing over unsaved text.
// The transactions' cases are in tst_document, through the controller.
#include "documentcontroller.h"
#include "editortest.h"
#include "statusmessages.h"

namespace {

QString titleOf(const QString &name)
{
    return name + "[*] - Folivant";
}

} // namespace

class WindowFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void openAndSaveThroughTheDialogs();
    void closeOverUnsavedTextSavesThroughTheDialog();
    void statusMessagesExpire();
    void typedBreaksTakeTheUsualLineEnd_data();
    void typedBreaksTakeTheUsualLineEnd();
};

void WindowFilesTest::openAndSaveThroughTheDialogs()
{
    QTemporaryDir dir;
    writeBytes(dir.filePath("a.txt"), "text\n");
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(openFile(window, dir.filePath("a.txt")));
    QCOMPARE(editorOf(window)->toPlainText(), QString("text\n"));
    QCOMPARE(window.windowTitle(), titleOf("a.txt"));
    QVERIFY(!window.isWindowModified());
    QCOMPARE(window.statusBar()->currentMessage(), QString("File loaded"));
    QCOMPARE(editorOf(window)->textCursor().position(), 0);

    editorOf(window)->textCursor().insertText("more ");
    QVERIFY(window.isWindowModified());
    QCOMPARE(window.windowTitle(), titleOf("a.txt")); // the marker is drawn at [*]
    {
        ModalScript script;
        script.choose(dir.filePath("b.txt"));
        findAction(window, "Save &As...")->trigger();
        QVERIFY(script.finished());
        QCOMPARE(script.unexpected, 0);
    }
    QCOMPARE(readBytes(dir.filePath("b.txt")), QByteArray("more text\n"));
    QCOMPARE(window.windowTitle(), titleOf("b.txt"));
    QVERIFY(!window.isWindowModified());
    QCOMPARE(window.statusBar()->currentMessage(), QString("File saved"));

    // Saved under its name from now on, with no dialog.
    editorOf(window)->textCursor().insertText("again ");
    ModalScript none;
    findAction(window, "&Save")->trigger();
    QCOMPARE(none.seen.size(), 0);
    QCOMPARE(readBytes(dir.filePath("b.txt")), QByteArray("more again text\n"));
    QCOMPARE(readBytes(dir.filePath("a.txt")), QByteArray("text\n"));
}

void WindowFilesTest::closeOverUnsavedTextSavesThroughTheDialog()
{
    QTemporaryDir dir;
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    editorOf(window)->textCursor().insertText("unsaved");
    ModalScript script;
    script.press(QMessageBox::Save).choose(dir.filePath("kept.txt"));
    QVERIFY(window.close());
    QVERIFY(script.finished());
    QCOMPARE(script.unexpected, 0);
    QCOMPARE(script.seen.first().title, QString("Folivant"));
    QCOMPARE(script.seen.first().text,
             QString("The document has been modified.\nDo you want to save your changes?"));
    // The toolkit picks this box's default and Escape buttons as it shows it.
    QStringList buttons = script.seen.first().buttons;
    buttons.replaceInStrings(QRegularExpression(" \\(.*\\)"), QString());
    QCOMPARE(buttons, QStringList({"Cancel", "Discard", "Save"}));
    QCOMPARE(readBytes(dir.filePath("kept.txt")), QByteArray("unsaved"));
    QVERIFY(!window.isVisible());
}

// Two seconds in the program; shortened here, so as not to wait them out.
void WindowFilesTest::statusMessagesExpire()
{
    QCOMPARE(statusMessageTimeout(), 2000);
    setStatusMessageTimeout(50);
    QTemporaryDir dir;
    writeBytes(dir.filePath("a.txt"), "x");
    MainWindow window;
    QCOMPARE(window.documentController()->open(dir.filePath("a.txt")),
             DocumentController::Outcome::Done);
    QCOMPARE(window.statusBar()->currentMessage(), QString("File loaded"));
    QTRY_COMPARE(window.statusBar()->currentMessage(), QString());
    setStatusMessageTimeout(2000);
}

// Each line keeps its own end; a break the user types gets the file's most common one, a line
// feed where there is a tie or no line end at all.
void WindowFilesTest::typedBreaksTakeTheUsualLineEnd_data()
{
    QTest::addColumn<QByteArray>("bytes"); // none: a new document
    QTest::addColumn<QByteArray>("saved"); // after a new line typed at the start

    QTest::newRow("new document") << QByteArray() << QByteArray("new\n");
    QTest::newRow("LF") << QByteArray("a\nb") << QByteArray("new\na\nb");
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QByteArray("new\r\na\r\nb\r\n");
    QTest::newRow("CR") << QByteArray("a\rb") << QByteArray("new\ra\rb");
    QTest::newRow("mixed, a tie") << QByteArray("a\r\nb\nc\rd") << QByteArray("new\na\r\nb\nc\rd");
    QTest::newRow("mixed, mostly CR LF")
        << QByteArray("a\nb\r\nc\r\nd") << QByteArray("new\r\na\nb\r\nc\r\nd");
    QTest::newRow("one line without an end") << QByteArray("a") << QByteArray("new\na");
}

void WindowFilesTest::typedBreaksTakeTheUsualLineEnd()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, saved);
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    MainWindow window;
    DocumentController *controller = window.documentController();
    if (!bytes.isEmpty()) {
        writeBytes(path, bytes);
        QCOMPARE(controller->open(path), DocumentController::Outcome::Done);
    }
    QTextEdit *editor = editorOf(window);
    editor->moveCursor(QTextCursor::Start);
    QTest::keyClicks(editor, "new");
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(controller->write(path), DocumentController::Outcome::Done);
    QCOMPARE(readBytes(path), saved);

    // New starts over with line feeds.
    QCOMPARE(controller->newFile(), DocumentController::Outcome::Done);
    editor->setPlainText("x\ny");
    QCOMPARE(controller->write(dir.filePath("b.txt")), DocumentController::Outcome::Done);
    QCOMPARE(readBytes(dir.filePath("b.txt")), QByteArray("x\ny"));
}

FOLIVANT_TEST_MAIN(WindowFilesTest)
#include "tst_windowfiles.moc"
