// SPDX-License-Identifier: MIT
// The window while a large file loads: its name and first lines shown, the edit area taking no
// key or paste, Find and Go to Line waiting for the whole text, the status bar's progress and
// Cancel, and a cancel that does not wait for the cancelled work.
#include "documentcontroller.h"
#include "documentjournal.h"
#include "editortest.h"
#include "filesupport.h"
#include "loadgate.h"

#include <QClipboard>
#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBlock>

namespace {

// What the window showed while the load was under way.
struct SeenWhileLoading
{
    // Starts false, so that a callback that never ran fails the check on it.
    bool readOnly = false;
    QString title;
    // Stays empty when the progress widget is absent or hidden.
    QString progress;
    // In the order the commands are asked for, as the tests compare the whole list.
    QStringList enabledWholeTextCommands;
    QString firstLine;
};

// Also called once the load is over, to show that the same commands are still enabled then.
SeenWhileLoading seeWhileLoading(MainWindow &window)
{
    SeenWhileLoading seen;
    QTextEdit *editor = editorOf(window);
    seen.readOnly = editor->isReadOnly();
    seen.title = window.windowTitle();
    auto *progress = window.findChild<QWidget *>("loadProgress");
    // isVisible() is false for any child of a window not yet shown, so the window must be up
    // before the load starts.
    if (progress && progress->isVisible())
        seen.progress = progress->findChild<QLabel *>()->text();
    // A command that is not found is left out just as a disabled one is; either shows up as a
    // shorter list.
    for (const char *command : {"&Save", "Save &As...", "&Find...", "&Go to Line..."})
        if (QAction *action = findAction(window, command); action && action->isEnabled())
            seen.enabledWholeTextCommands << command;
    seen.firstLine = editor->document()->firstBlock().text();
    return seen;
}

// An empty string means that no progress is shown, which is what the tests expect once the load is
// over.
QString progressOf(MainWindow &window)
{
    auto *progress = window.findChild<QWidget *>("loadProgress");
    return progress && progress->isVisible() ? progress->findChild<QLabel *>()->text() : QString();
}

// From the event loop, once Go to Line's dialog is up: notes its range and label, and accepts
// `typed`.
void answerGoToLine(const QString &typed, int *maximum, QString *label)
{
    // Must be called before the command is triggered: the dialog runs its own event loop, and only
    // a timer set beforehand gets a turn in it. The lambda copies the pointers, as this function
    // has returned by then, so what they point to has to outlive the dialog.
    QTimer::singleShot(0, [=] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        auto *spin = dialog ? dialog->findChild<QSpinBox *>() : nullptr;
        if (!spin) {
            // The dialog is not up yet, or another window is the modal one: try again on the next
            // turn of the event loop.
            answerGoToLine(typed, maximum, label);
            return;
        }
        *maximum = spin->maximum();
        if (auto *shown =
                qobject_cast<QLabel *>(dialog->findChild<QFormLayout *>()->labelForField(spin)))
            *label = shown->text();
        // The number the spin box opened with is selected, so that the typed digits replace it and
        // are not added to it.
        spin->findChild<QLineEdit *>()->selectAll();
        // A spin box refuses digits that would pass its maximum, so the line typed here can only
        // be taken if the range already reaches it.
        QTest::keyClicks(spin, typed);
        QTest::keyClick(spin, Qt::Key_Return);
    });
}

} // namespace

// Each test sets its callback on the gate, then opens the file; the callback runs while
// openFromCommandLine() is under way. It only acts and notes what it sees in locals, and the
// checks come after the open: a QVERIFY in the lambda would return from the lambda alone and let
// the test go on.
class LoadWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void keysAndPastesDuringTheLoadAreRefused();
    void cancelLeavesAnEmptyUntitledWindow();
    void closeDuringTheLoadCancelsItFirst();
    void findAndGoToLineWaitForTheWholeText();
    void searchWaitingInAClosedFindBarIsDropped();
    void cancelDoesNotWaitForTheCancelledWork();
};

// Tries the keys and pastes in the middle of the load and looks for traces of them in the whole
// text afterwards.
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
    // Set before the open, which has finished loading by the time it returns.
    gate.whileLoading(&window, [&] {
        seen = seeWhileLoading(window);
        QTest::keyClicks(editor, "typed");
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        // Called directly as well, so that the refusal cannot rest on the handling of keys alone.
        editor->paste();
    });
    window.openFromCommandLine(path);

    QVERIFY(seen.readOnly);
    // windowTitle() gives the title as it was set, with Qt's [*] placeholder for the modified mark
    // still in it.
    QCOMPARE(seen.title, QString("large.txt[*] - Folivant"));
    // Only the start is compared, as the percentage after it depends on how far the load has come.
    QVERIFY2(seen.progress.startsWith("Loading large.txt\u2026 "), qPrintable(seen.progress));
    // Available, as they wait for the whole text.
    QCOMPARE(seen.enabledWholeTextCommands,
             QStringList({"&Save", "Save &As...", "&Find...", "&Go to Line..."}));
    QCOMPARE(seen.firstLine, QString("line 0 of a large file"));

    QVERIFY(!editor->isReadOnly());
    // Shows two things at once: the whole file is there, and neither "typed", the line break nor
    // "pasted" went into it.
    QCOMPARE(editor->toPlainText().toUtf8(), bytes);
    // Refused keys must not mark the document modified either.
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

// Presses Cancel from within the load; by the time the open returns, the window must be back to an
// untitled one that can be typed in.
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
        // Without a button the load runs to its end, and the check on cancelShown reports it.
        if (cancel)
            QTest::mouseClick(cancel, Qt::LeftButton);
    });
    window.openFromCommandLine(path);
    QVERIFY(cancelShown);
    QCOMPARE(window.windowTitle(), QString("untitled.txt[*] - Folivant"));
    // The first lines, already shown during the load, have to go too.
    QCOMPARE(editorOf(window)->toPlainText(), QString());
    QVERIFY(!editorOf(window)->isReadOnly());
    QVERIFY(!window.isWindowModified());
    QCOMPARE(window.statusBar()->currentMessage(), QString("Loading large.txt cancelled"));
    QTest::keyClicks(editorOf(window), "new");
    QCOMPARE(editorOf(window)->toPlainText(), QString("new"));
}

// close() has to be accepted in the middle of the load, with nothing left of the text and the file
// on disk untouched.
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
    // The window is a local that outlives its closing, so its editor can still be asked.
    QCOMPARE(editorOf(window)->toPlainText(), QString());
    QCOMPARE(readBytes(path), bytes);
}

// The find bar opens at once and Go to Line takes a line past the first screen; the search and
// the move are made on the whole text once it is there.
void LoadWindowTest::findAndGoToLineWaitForTheWholeText()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("large.txt");
    const QByteArray bytes = largeFileBytes("the needle\nlast line\n");
    writeBytes(path, bytes);
    const int lastLine = static_cast<int>(bytes.count('\n'));
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTextEdit *editor = editorOf(window);
    auto *findField = window.findChild<QLineEdit *>("findField");
    QVERIFY(findField);
    bool barShown = false;
    QString progressWhileSearching;
    QString progressWhileGoing;
    int maximum = 0;
    QString label;
    // Starts true, so that only the callback can clear it.
    bool foundWhileLoading = true;
    QStringList selections; // each selection made, with the line that holds it
    // The move to the last line drops the selection made by the search, so the end state alone
    // would not show that the search ran. This keeps a record of it.
    connect(editor, &QTextEdit::cursorPositionChanged, &window, [&] {
        if (editor->textCursor().hasSelection())
            selections << editor->textCursor().selectedText() + " in " +
                              editor->textCursor().block().text();
    });
    LoadGate gate;
    gate.whileLoading(&window, [&] {
        findAction(window, "&Find...")->trigger();
        barShown = findField->isVisible() && findField->isEnabled();
        QTest::keyClicks(findField, "needle");
        progressWhileSearching = progressOf(window);
        // While the text is incomplete the search may give neither answer: no match selected, and
        // no "not found" shown in the field.
        foundWhileLoading =
            editor->textCursor().hasSelection() || findField->property("notFound").toBool();
        // Comes before the trigger, which returns only when the dialog has been answered.
        answerGoToLine(QString::number(lastLine), &maximum, &label);
        findAction(window, "&Go to Line...")->trigger();
        // The move, asked for last, is now the one named in the progress, in place of the search.
        progressWhileGoing = progressOf(window);
    });
    window.openFromCommandLine(path);

    QVERIFY(barShown);
    QVERIFY2(progressWhileSearching.endsWith("% (searching once the file is read)"),
             qPrintable(progressWhileSearching));
    QVERIFY(!foundWhileLoading);
    // The range must already pass the last line with text, though only part of the file is loaded.
    QVERIFY(maximum > lastLine);
    QCOMPARE(label, QString("Line (the file is still loading):"));
    QVERIFY2(progressWhileGoing.endsWith(
                 QString("% (going to line %1 once the file is read)").arg(lastLine)),
             qPrintable(progressWhileGoing));
    // The search, then the move, in the order asked.
    QTRY_COMPARE(editor->textCursor().blockNumber() + 1, lastLine);
    QCOMPARE(editor->textCursor().block().text(), QString("last line"));
    QCOMPARE(editor->textCursor().positionInBlock(), 0);
    QVERIFY(!findField->property("notFound").toBool());
    // One entry only: the shorter texts on the way to "needle" ("n", "ne" and so on) were not
    // searched for one by one.
    QCOMPARE(selections, QStringList({"needle in the needle"}));
    QCOMPARE(progressOf(window), QString());
}

// Closed while its search waits for the whole text, the find bar makes none.
void LoadWindowTest::searchWaitingInAClosedFindBarIsDropped()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("large.txt");
    // The needle is in the file, so a search that was not dropped would find it and move the
    // cursor.
    writeBytes(path, largeFileBytes("the needle\n"));
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTextEdit *editor = editorOf(window);
    auto *findField = window.findChild<QLineEdit *>("findField");
    QVERIFY(findField);
    QString progressWhileSearching;
    LoadGate gate;
    gate.whileLoading(&window, [&] {
        findAction(window, "&Find...")->trigger();
        QTest::keyClicks(findField, "needle");
        progressWhileSearching = progressOf(window);
        // Escape closes the bar after the search has been put off, and before the text it waits
        // for is whole.
        QTest::keyClick(findField, Qt::Key_Escape);
    });
    window.openFromCommandLine(path);
    QVERIFY2(progressWhileSearching.endsWith("% (searching once the file is read)"),
             qPrintable(progressWhileSearching));
    QCOMPARE(window.statusBar()->currentMessage(), QString("File loaded"));
    QVERIFY(!findField->isVisible());
    QVERIFY(!editor->textCursor().hasSelection());
    // Still at the start: no search ran and left the cursor at the needle.
    QCOMPARE(editor->textCursor().position(), 0);
}

// The cancelled load's work is held on its thread: the window is untitled, takes keys and
// journals them meanwhile.
void LoadWindowTest::cancelDoesNotWaitForTheCancelledWork()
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
    // Starts at -1, so that the 0 expected below also proves that the callback ran.
    int passedWhileHeld = -1;
    QString typedWhileHeld;
    QString titleWhileHeld;
    bool journalledWhileHeld = false;
    LoadGate gate;
    LoadGate::whileHeld(&window, [&] {
        QTest::mouseClick(window.findChild<QPushButton *>("cancelLoad"), Qt::LeftButton);
        findAction(window, "&New")->trigger();
        QTest::keyClicks(editor, "typed");
        // After the typing and before the file is looked for, so that the journal found is one
        // that had these keys to take in.
        window.documentController()->syncJournal();
        const QString journal = window.documentController()->journal()->path();
        journalledWhileHeld = !journal.isEmpty() && QFile::exists(journal);
        typedWhileHeld = editor->toPlainText();
        titleWhileHeld = window.windowTitle();
        // Read last, so that a 0 covers all the steps above: the cancel, the new document, the
        // typing and the journal were done with no work let through.
        passedWhileHeld = gate.passedThrough();
    });
    window.openFromCommandLine(path);
    QCOMPARE(passedWhileHeld, 0);
    QCOMPARE(typedWhileHeld, QString("typed"));
    QCOMPARE(titleWhileHeld, QString("untitled.txt[*] - Folivant"));
    QVERIFY(journalledWhileHeld);
    // Only now may the cancelled work go on; it runs on its own thread, so its passing is waited
    // for.
    gate.release();
    QTRY_COMPARE(gate.passedThrough(), 1);
    // What the cancelled load still brings along must not replace the text typed since.
    QCOMPARE(editor->toPlainText(), QString("typed"));
    QVERIFY(!editor->isReadOnly());
    QCOMPARE(readBytes(path), bytes);
}

FOLIVANT_TEST_MAIN(LoadWindowTest)
#include "tst_loadwindow.moc"
