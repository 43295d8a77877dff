// SPDX-License-Identifier: MIT
// Everyday editing: the find and replace bar, Go to Line, Undo and Redo, the cursor's line and
// column, a file from the command line and a file dropped on the window.
#include "editortest.h"

#include <QDockWidget>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QSpinBox>
#include <QTextBlock>
#include <QUrl>

namespace {

// Kept as a named constant because in a string literal it would look like an ordinary space, and
// several rows below turn on telling the two apart.
const QChar noBreakSpace(0x00a0);

// The lookup goes by object name, here and in the three helpers below, so the names set in the
// window and the strings here must stay equal: findChild returns null for a name it can't find.
QDockWidget *findBarOf(MainWindow &window)
{
    return window.findChild<QDockWidget *>("findBar");
}

QLineEdit *findFieldOf(MainWindow &window)
{
    return window.findChild<QLineEdit *>("findField");
}

QLineEdit *replaceFieldOf(MainWindow &window)
{
    return window.findChild<QLineEdit *>("replaceField");
}

// Reads the label as the user sees it, so tests compare the finished "Ln 2, Col 4" text and not a
// cursor position.
QString positionText(MainWindow &window)
{
    return window.findChild<QLabel *>("cursorPosition")->text();
}

// The position counts UTF-16 units from the start of the document, a line break being one.
// textCursor() gives a copy, so the move takes effect when the copy is set back; setPosition
// without KeepAnchor also drops any selection.
void placeCursor(MainWindow &window, int position)
{
    QTextCursor cursor = editorOf(window)->textCursor();
    cursor.setPosition(position);
    editorOf(window)->setTextCursor(cursor);
}

// Presses a key in the widget that has the focus.
void press(QWidget *widget, const QString &key)
{
    // Keys are named by strings so that a data row can list them. QFAIL marks the running test as
    // failed and returns from this helper.
    if (key == "Return")
        QTest::keyClick(widget, Qt::Key_Return);
    else if (key == "Shift+Return")
        QTest::keyClick(widget, Qt::Key_Return, Qt::ShiftModifier);
    else
        QFAIL(qPrintable("no key " + key));
}

// Plays a drop as a user's drag would deliver it: the enter event, which the target may accept or
// refuse, and then the drop at the same point with the same data. The events hold a plain pointer
// and don't take ownership, so `data` stays the caller's and must outlive the call; the callers
// keep it on the stack.
void dropOn(QWidget *target, QMimeData *data)
{
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

} // namespace

// Qt Test runs these private slots in the order declared. A slot ending in _data fills a table
// first, and the slot it is named after then runs once for every row. The tests that need a window
// build their own, so no cursor, search text or undo history passes from one to the next.
class EditingTest : public QObject
{
    Q_OBJECT

private slots:
    void find_data();
    void find();
    void findGrowsAsYouType();
    void escapeGivesTheTextItsMatch();
    void f3FindsFromTheText();
    void replace();
    void replaceAllIsOneUndoStep_data();
    void replaceAllIsOneUndoStep();
    void goToLine_data();
    void goToLine();
    void undoRedoAndTheSavedState();
    void cursorPosition_data();
    void cursorPosition();
    void commandLineFile_data();
    void commandLineFile();
    void commandLineUsage_data();
    void commandLineUsage();
    void droppedFile_data();
    void droppedFile();
};

// In the text shared by the first rows, "Two" starts at 4, "two" at 8, "twofold" at 12 and the
// last "two" at 20. Typing the needle already selects a match, so a key in `keys` moves on from
// that one.
void EditingTest::find_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start"); // the cursor, before Find
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWords");
    QTest::addColumn<QStringList>("keys"); // pressed in the find field after typing
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("status");

    const QString words = "one Two two\ntwofold two";
    // Without match case, typing "two" from position 0 stops at "Two" at 4, with no key pressed.
    QTest::newRow("as typed") << words << 0 << "two" << false << false << QStringList{} << 4
                              << "Two"
                              << "";
    // Typing selects 4 and Return goes on to the next match, at 8.
    QTest::newRow("forward") << words << 0 << "two" << false << false << QStringList{"Return"} << 8
                             << "two"
                             << "";
    // Typing selects 4. Nothing matches before it, so searching backward wraps around to the last
    // match, at 20.
    QTest::newRow("backward") << words << 0 << "two" << false << false
                              << QStringList{"Shift+Return"} << 20 << "two"
                              << "Search wrapped around the start of the document";
    // "Two" with its capital occurs once, so Return wraps around and lands on the same match at 4;
    // the message is what shows that a search took place.
    QTest::newRow("match case") << words << 0 << "Two" << true << false << QStringList{"Return"}
                                << 4 << "Two"
                                << "Search wrapped around the end of the document";
    // The cursor starts at 9, inside the "two" at 8. Typing passes over "twofold" at 12, which
    // isn't a whole word, and selects 20; Return then wraps around to 4.
    QTest::newRow("whole words") << words << 9 << "two" << false << true << QStringList{"Return"}
                                 << 4 << "Two"
                                 << "Search wrapped around the end of the document";
    QTest::newRow("wrap at the end")
        << words << 0 << "twofold" << false << false << QStringList{"Return"} << 12 << "twofold"
        << "Search wrapped around the end of the document";
    // A failed search leaves the cursor where it was, at 3, with nothing selected.
    QTest::newRow("not found") << words << 3 << "three" << false << false << QStringList{} << 3
                               << ""
                               << "Not found";
    // The text begins with "a b", with a space, and the match expected is the one at 4 that has a
    // tab: the two kinds of white space must not be taken for each other.
    QTest::newRow("a tab") << "a b\ta\tb" << 0 << "a\tb" << false << false << QStringList{} << 4
                           << "a\tb"
                           << "";
    // The same letters stand at 0 with an ordinary space and at 4 with a no-break space; the
    // needle has the no-break space, so 4 is right and 0 would be wrong.
    QTest::newRow("a no-break space matches only itself")
        << QString("a b a") + noBreakSpace + "b" << 0 << QString("a") + noBreakSpace + "b" << false
        << false << QStringList{} << 4 << QString("a") + noBreakSpace + "b"
        << "";
    QTest::newRow("a space does not match a no-break space")
        << QString("a") + noBreakSpace + "b" << 0 << "a b" << false << false << QStringList{} << 0
        << ""
        << "Not found";
}

void EditingTest::find()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(QString, needle);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWords);
    QFETCH(QStringList, keys);
    QFETCH(int, selectionStart);
    QFETCH(QString, selected);
    QFETCH(QString, status);

    MainWindow window;
    window.show();
    // Keyboard focus goes to widgets of the active window, so the focus check below can't succeed
    // before this.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    editorOf(window)->setPlainText(text);
    placeCursor(window, start);
    findAction(window, "&Find...")->trigger();
    QVERIFY(findBarOf(window)->isVisible());
    QLineEdit *field = findFieldOf(window);
    QTRY_VERIFY(field->hasFocus());
    // The check boxes have no object names here and are told apart by their order in the bar:
    // match case first, whole words second. The label compared below guards that order, so a box
    // put in before them shows up as a failure there. Both are set before the needle goes in, so
    // the first search already uses them.
    findBarOf(window)->findChild<QCheckBox *>()->setChecked(matchCase);
    findBarOf(window)->findChildren<QCheckBox *>().at(1)->setChecked(wholeWords);
    QCOMPARE(findBarOf(window)->findChildren<QCheckBox *>().at(1)->text(), QString("Whole words"));
    // A new window starts out with "Ready" in the status bar, which would spoil the rows that
    // expect no message at all.
    window.statusBar()->clearMessage();
    field->insert(needle); // as typing, or pasting, would: a tab typed would move the focus
    for (const QString &key : keys)
        press(field, key);

    const QTextCursor cursor = editorOf(window)->textCursor();
    QCOMPARE(cursor.selectionStart(), selectionStart);
    QCOMPARE(cursor.selectedText(), selected);
    QCOMPARE(window.statusBar()->currentMessage(), status);
    // The field signals a failed search in two ways, a property and a changed background. Both are
    // compared with the expected status, so they must also be absent when there is a match.
    QCOMPARE(field->property("notFound").toBool(), status == "Not found");
    QCOMPARE(field->palette().color(QPalette::Base) != window.palette().color(QPalette::Base),
             status == "Not found");
}

// Each letter typed searches again from where the search began, so the match grows in place.
void EditingTest::findGrowsAsYouType()
{
    // In "ab abc abcd" the words start at 0, 3 and 7. The cursor starts at 1, past the first "a",
    // so "a", "ab" and "abc" all match at 3, and "abcd" moves on to 7.
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    editorOf(window)->setPlainText("ab abc abcd");
    placeCursor(window, 1);
    findAction(window, "&Find...")->trigger();
    QLineEdit *field = findFieldOf(window);
    const QList<QPair<QString, int>> steps{{"a", 3}, {"b", 3}, {"c", 3}, {"d", 7}};
    for (const auto &step : steps) {
        QTest::keyClicks(field, step.first);
        QCOMPARE(editorOf(window)->textCursor().selectionStart(), step.second);
    }
    QCOMPARE(editorOf(window)->textCursor().selectedText(), QString("abcd"));
    // Deleting the "d" must bring the match back from 7 to 3. A search going on from the current
    // match would stay at 7, where "abc" matches too.
    QTest::keyClick(field, Qt::Key_Backspace);
    QCOMPARE(editorOf(window)->textCursor().selectedText(), QString("abc"));
    QCOMPARE(editorOf(window)->textCursor().selectionStart(), 3);
}

void EditingTest::escapeGivesTheTextItsMatch()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    editorOf(window)->setPlainText("keep the word here");
    // The selection is what the bar looks for.
    QTextCursor cursor = editorOf(window)->textCursor();
    // Positions 5 to 8 cover "the": the first call sets the anchor, the second moves the cursor
    // and keeps the anchor in place.
    cursor.setPosition(5);
    cursor.setPosition(8, QTextCursor::KeepAnchor);
    editorOf(window)->setTextCursor(cursor);
    findAction(window, "&Find...")->trigger();
    QCOMPARE(findFieldOf(window)->text(), QString("the"));
    // The text taken over is selected in the field, so that typing "word" next replaces it and
    // doesn't make "theword".
    QCOMPARE(findFieldOf(window)->selectedText(), QString("the"));
    QTest::keyClicks(findFieldOf(window), "word");
    QTest::keyClick(findFieldOf(window), Qt::Key_Escape);
    QVERIFY(!findBarOf(window)->isVisible());
    QTRY_VERIFY(editorOf(window)->hasFocus());
    QCOMPARE(editorOf(window)->textCursor().selectedText(), QString("word"));
    // The match is still selected when the editor gets the focus back, so typing replaces it; a
    // lost selection would leave "word" in the text.
    QTest::keyClicks(editorOf(window), "text");
    QCOMPARE(editorOf(window)->toPlainText(), QString("keep the text here"));
}

void EditingTest::f3FindsFromTheText()
{
    // The three matches start at 0, 3 and 6. Escape leaves the first one selected, F3 goes to 3
    // and then 6, and Shift+F3 goes back to 3. The keys are sent to the editor with the bar
    // closed, so the search text has to outlast the bar, and the bar must not come back.
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    editorOf(window)->setPlainText("x1 x2 x3");
    findAction(window, "&Find...")->trigger();
    QTest::keyClicks(findFieldOf(window), "x");
    QTest::keyClick(findFieldOf(window), Qt::Key_Escape);
    QTRY_VERIFY(editorOf(window)->hasFocus());
    QCOMPARE(editorOf(window)->textCursor().selectionStart(), 0);
    QTest::keyClick(editorOf(window), Qt::Key_F3);
    QCOMPARE(editorOf(window)->textCursor().selectionStart(), 3);
    QTest::keyClick(editorOf(window), Qt::Key_F3);
    QCOMPARE(editorOf(window)->textCursor().selectionStart(), 6);
    QTest::keyClick(editorOf(window), Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(editorOf(window)->textCursor().selectionStart(), 3);
    QVERIFY(!findBarOf(window)->isVisible());
}

// Replace changes the current match and goes on to the next one.
void EditingTest::replace()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    editorOf(window)->setPlainText("cat dog cat");
    findAction(window, "R&eplace...")->trigger();
    QVERIFY(replaceFieldOf(window)->isVisible());
    QTest::keyClicks(findFieldOf(window), "cat");
    // Typing has already made the first "cat" the current match, so the first Return below
    // replaces it at once and doesn't merely look for it.
    QCOMPARE(editorOf(window)->textCursor().selectionStart(), 0);
    replaceFieldOf(window)->setText("cow");
    QTest::keyClick(replaceFieldOf(window), Qt::Key_Return);
    QCOMPARE(editorOf(window)->toPlainText(), QString("cow dog cat"));
    // "cat" and "cow" are equally long, so the second match is still at 8 after the first
    // replacement.
    QCOMPARE(editorOf(window)->textCursor().selectionStart(), 8);
    QTest::keyClick(replaceFieldOf(window), Qt::Key_Return);
    QCOMPARE(editorOf(window)->toPlainText(), QString("cow dog cow"));
    // With the last match replaced there is nothing to go on to, and the search must not take the
    // "cow" it has just put in for a match.
    QCOMPARE(window.statusBar()->currentMessage(), QString("Not found"));
    // Single replacements are separate undo steps: one undo takes back the second and leaves the
    // first.
    editorOf(window)->undo();
    QCOMPARE(editorOf(window)->toPlainText(), QString("cow dog cat"));
}

void EditingTest::replaceAllIsOneUndoStep_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("replaced"); // lines joined by line feeds
    QTest::addColumn<QString>("status");

    // Case is ignored, so "A B" counts, while the "a" and "b" joined by a no-break space don't:
    // three matches. That character must also come through the replacement unchanged.
    QTest::newRow("characters compared exactly")
        << QString("tab\tand a") + noBreakSpace + "b, A B, a b\nlast a b"
        << "a b"
        << "[x]" << QString("tab\tand a") + noBreakSpace + "b, [x], [x]\nlast [x]"
        << "Replaced 3 occurrences";
    // Each line break makes a line that must not be searched again.
    QTest::newRow("line break in the replacement") << "a"
                                                   << "a"
                                                   << "\na"
                                                   << "\na"
                                                   << "Replaced 1 occurrence";
    // Two matches in the first line and one in the second make three, though every replacement
    // adds a line that itself begins with "a". Searching the inserted text again would count more,
    // or not end.
    QTest::newRow("line break and the searched text") << "a b a\nba"
                                                      << "a"
                                                      << "a\na"
                                                      << "a\na b a\na\nba\na"
                                                      << "Replaced 3 occurrences";
    // The replacement "aa" contains the needle twice, so the search has to go on behind what was
    // inserted.
    QTest::newRow("replacement holds the searched text") << "a a\na"
                                                         << "a"
                                                         << "aa"
                                                         << "aa aa\naa"
                                                         << "Replaced 3 occurrences";
    // Removing text shifts what follows it to the left: "banana" loses three letters and "anna"
    // two, and none may be skipped.
    QTest::newRow("empty replacement") << "banana\nanna"
                                       << "a"
                                       << ""
                                       << "bnn\nnn"
                                       << "Replaced 5 occurrences";
}

void EditingTest::replaceAllIsOneUndoStep()
{
    QFETCH(QString, text);
    QFETCH(QString, needle);
    QFETCH(QString, replacement);
    QFETCH(QString, replaced);
    QFETCH(QString, status);
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    editorOf(window)->setPlainText(text);
    findAction(window, "R&eplace...")->trigger();
    QTest::keyClicks(findFieldOf(window), needle);
    replaceFieldOf(window)->setText(replacement);
    // A line edit holds one line, yet some replacements contain a line break; this makes sure that
    // the field gives them back unchanged before they are used.
    QCOMPARE(replaceFieldOf(window)->text(), replacement);
    // The button is found by its label, as it has no object name here. If the label changes,
    // nothing is clicked and the comparison of the text below fails.
    for (QPushButton *button : findBarOf(window)->findChildren<QPushButton *>()) {
        if (button->text() == "Replace All")
            button->click();
    }
    // The raw text is compared because toPlainText() turns no-break spaces into ordinary ones,
    // which would hide their loss. Raw text separates blocks by the paragraph separator, so the
    // expected line feeds are converted to it.
    QCOMPARE(editorOf(window)->document()->toRawText(),
             QString(replaced).replace('\n', QChar(QChar::ParagraphSeparator)));
    QCOMPARE(window.statusBar()->currentMessage(), status);
    QVERIFY(window.isWindowModified());
    editorOf(window)->undo();
    QCOMPARE(editorOf(window)->document()->toRawText().replace(QChar::ParagraphSeparator, '\n'),
             text);
    // After a single undo the text is back and no step is left, so the replacements were joined
    // into one step, however many there were.
    QVERIFY(!editorOf(window)->document()->isUndoAvailable());
}

void EditingTest::goToLine_data()
{
    // What is typed into the dialog's number field; the text has five lines and the cursor starts
    // in the third.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("line"); // where the cursor goes
    QTest::newRow("first") << "1" << 1;
    QTest::newRow("last") << "5" << 5;
    QTest::newRow("beyond the last") << "9" << 3; // refused as typed: the current line stays
    QTest::newRow("zero") << "0" << 3;
}

void EditingTest::goToLine()
{
    QFETCH(QString, typed);
    QFETCH(int, line);
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    editorOf(window)->setPlainText("l1\nl2\nl3 here\nl4\nl5");
    placeCursor(window, 8); // in line 3

    int maximum = 0;
    // Queued before the action is triggered, because the dialog is modal: trigger() returns once
    // it is closed, and this code runs from the dialog's own event loop in between. For the same
    // reason `maximum` can be captured by reference and read afterwards.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto *spin = dialog->findChild<QSpinBox *>();
        // The current line is offered and selected, so that typing replaces it. Typing before the
        // selection is there would add to the number: "35" in place of "5".
        QTRY_COMPARE(spin->findChild<QLineEdit *>()->selectedText(), QString("3"));
        maximum = spin->maximum();
        QTest::keyClicks(spin, typed);
        QTest::keyClick(spin, Qt::Key_Return);
    });
    findAction(window, "&Go to Line...")->trigger();
    // The largest number allowed is the count of lines. It stays 0 if the code above didn't reach
    // the dialog.
    QCOMPARE(maximum, 5);
    QCOMPARE(editorOf(window)->textCursor().blockNumber() + 1, line);
    QCOMPARE(editorOf(window)->textCursor().positionInBlock(), 0);
    QCOMPARE(positionText(window), QString("Ln %1, Col 1").arg(line));
}

// Undo back to the saved text clears the marker, and Redo sets it again.
void EditingTest::undoRedoAndTheSavedState()
{
    QTemporaryDir dir;
    writeBytes(dir.filePath("a.txt"), "saved");
    MainWindow window;
    QVERIFY(openFile(window, dir.filePath("a.txt")));
    QAction *undo = findAction(window, "&Undo");
    QAction *redo = findAction(window, "&Redo");
    // Loading a file must not count as an edit, or Undo could empty a document that has just been
    // opened.
    QVERIFY(!undo->isEnabled() && !redo->isEnabled());
    placeCursor(window, 5);
    editorOf(window)->textCursor().insertText("!");
    QVERIFY(window.isWindowModified());
    QVERIFY(undo->isEnabled() && !redo->isEnabled());
    undo->trigger();
    QCOMPARE(editorOf(window)->toPlainText(), QString("saved"));
    // The marker goes by the distance from the saved state and not by whether anything was ever
    // done, so being back at the saved text clears it.
    QVERIFY(!window.isWindowModified());
    QVERIFY(!undo->isEnabled() && redo->isEnabled());
    redo->trigger();
    QCOMPARE(editorOf(window)->toPlainText(), QString("saved!"));
    QVERIFY(window.isWindowModified());
    findAction(window, "Select &All")->trigger();
    QCOMPARE(editorOf(window)->textCursor().selectedText(), QString("saved!"));
}

void EditingTest::cursorPosition_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("shown");
    QTest::newRow("start") << 0 << "Ln 1, Col 1";
    // A tab counts as one column, whatever width it is shown at: position 2 is behind "a" and the
    // tab, so column 3.
    QTest::newRow("after a tab") << 2 << "Ln 1, Col 3";
    QTest::newRow("second line") << 6 << "Ln 2, Col 2";
    QTest::newRow("after a character of two units") << 9 << "Ln 2, Col 4";
    QTest::newRow("end") << 11 << "Ln 2, Col 6";
}

void EditingTest::cursorPosition()
{
    QFETCH(int, position);
    QFETCH(QString, shown);
    MainWindow window;
    // A new window shows its position and "Ready" before anything moves the cursor; a label filled
    // in on cursor moves alone would be empty here.
    QCOMPARE(positionText(window), QString("Ln 1, Col 1"));
    QCOMPARE(window.statusBar()->currentMessage(), QString("Ready"));
    editorOf(window)->setPlainText(QString("a\tbc\nd") + QString::fromUcs4(U"e\U0001F600f") + "g");
    placeCursor(window, position);
    QCOMPARE(positionText(window), shown);
}

void EditingTest::commandLineFile_data()
{
    QTest::addColumn<QByteArray>("bytes"); // none: no file
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("warning");

    // windowTitle() returns the title as it was set, with the [*] that Qt shows as the modified
    // marker or leaves out, so the placeholder belongs to the expected text.
    QTest::newRow("existing") << QByteArray("hello\n") << "hello\n"
                              << "a.txt[*] - Folivant"
                              << "";
    // A name with no file behind it gives an empty document that already carries the name in its
    // title.
    QTest::newRow("missing") << QByteArray() << ""
                             << "a.txt[*] - Folivant"
                             << "";
    // The byte 0xE9 alone at the end isn't valid UTF-8; the file is still expected to open, with
    // that byte read as "é" and without a warning.
    QTest::newRow("legacy encoding")
        << QByteArray("caf\xe9") << QString::fromUtf8("café") << "a.txt[*] - Folivant"
        << "";
}

void EditingTest::commandLineFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(QString, warning);
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    if (!bytes.isEmpty())
        writeBytes(path, bytes);
    MainWindow window;
    ModalScript script;
    if (!warning.isEmpty())
        script.press(QMessageBox::Ok);
    window.openFromCommandLine(path);
    QVERIFY(script.finished());
    QCOMPARE(script.unexpected, 0);
    if (!warning.isEmpty())
        QCOMPARE(script.seen.first().text, "Cannot read file " + path + ":\n" + warning + ".");
    QCOMPARE(editorOf(window)->toPlainText(), text);
    QCOMPARE(window.windowTitle(), title);
    QVERIFY(!window.isWindowModified());

    // A name that is not there yet is created by the first save.
    if (bytes.isEmpty()) {
        // Opening alone must not leave an empty file on disk.
        QVERIFY(!QFile::exists(path));
        editorOf(window)->textCursor().insertText("new");
        // A fresh script that watches the save alone: no dialog may come up, not even to ask for a
        // file name, since the command line has already given one.
        ModalScript none;
        findAction(window, "&Save")->trigger();
        QCOMPARE(none.seen.size(), 0);
        QCOMPARE(readBytes(path), QByteArray("new"));
    }
}

// The real program's command line.
void EditingTest::commandLineUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    // Output is compared by its beginning, so the usage text can change without the rows changing.
    // An empty value means that nothing at all may be printed.
    QTest::addColumn<QByteArray>("errStart");
    QTest::addColumn<bool>("display"); // false: no display at all, as over ssh

    QTest::newRow("--version") << QStringList{"--version"} << 0 << QByteArray("Folivant 1.0\n")
                               << QByteArray() << true;
    QTest::newRow("--help") << QStringList{"--help"} << 0 << QByteArray("Usage: ") << QByteArray()
                            << true;
    // Version and help must be answered before the toolkit looks for a display, as it ends the
    // program when it finds none.
    QTest::newRow("--version without a display")
        << QStringList{"--version"} << 0 << QByteArray("Folivant 1.0\n") << QByteArray() << false;
    QTest::newRow("--help without a display")
        << QStringList{"--help"} << 0 << QByteArray("Usage: ") << QByteArray() << false;
    // "-platform" and its value are meant for the toolkit: "offscreen" must not be taken for a
    // file name, nor keep --help from being seen.
    QTest::newRow("--help after a toolkit option")
        << QStringList{"-platform", "offscreen", "--help"} << 0 << QByteArray("Usage: ")
        << QByteArray() << true;
    // Wrong usage goes to standard error with status 1 and leaves standard output empty, so a
    // caller reading the output doesn't get the message as data.
    QTest::newRow("two files") << QStringList{"a.txt", "b.txt"} << 1 << QByteArray()
                               << QByteArray("Give one file at most.\n\nUsage: ") << true;
    QTest::newRow("unknown option")
        << QStringList{"--frobnicate"} << 1 << QByteArray()
        << QByteArray("Unknown option 'frobnicate'.\n\nUsage: ") << true;
}

void EditingTest::commandLineUsage()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, errStart);
    QFETCH(bool, display);
    QTemporaryDir dir;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (display) {
        environment.insert("QT_QPA_PLATFORM", "offscreen");
    } else {
        // Without these the program can neither be told a platform nor find an X11 or Wayland
        // display through the environment it inherits from the test.
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(name);
    }
    // A Wayland client looks for its socket in this folder, under a default name even when
    // WAYLAND_DISPLAY isn't set. An empty folder keeps it from finding the session the test runs
    // in.
    environment.insert("XDG_RUNTIME_DIR", dir.path());
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(dir.path());
    process.start(FOLIVANT_PATH, arguments);
    // The program has to end by itself; one that opened its window and waited would run into this
    // limit of 20 seconds.
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), status);
    const QByteArray standardOutput = process.readAllStandardOutput();
    const QByteArray standardError = process.readAllStandardError();
    // Every text starts with the empty string, so expecting no output needs a check of its own.
    QVERIFY2(out.isEmpty() ? standardOutput.isEmpty() : standardOutput.startsWith(out),
             standardOutput.constData());
    if (arguments.contains("--help"))
        QVERIFY(standardOutput.contains("[file]") && standardOutput.contains("--version"));
    QVERIFY2(errStart.isEmpty() ? standardError.isEmpty() : standardError.startsWith(errStart),
             standardError.constData());
    // The folder is both the working folder and the runtime folder of the program, so this shows
    // that it left nothing behind in either.
    QCOMPARE(folderEntries(dir.path()), QStringList());
}

// A file dropped on the text opens after the save question; dropped text goes in as text.
void EditingTest::droppedFile_data()
{
    QTest::addColumn<QString>("answer"); // to the save question: Cancel, Discard
    QTest::addColumn<bool>("opened");
    QTest::newRow("Cancel keeps everything") << "Cancel" << false;
    QTest::newRow("Discard opens the file") << "Discard" << true;
}

void EditingTest::droppedFile()
{
    QFETCH(QString, answer);
    QFETCH(bool, opened);
    QTemporaryDir dir;
    writeBytes(dir.filePath("dropped.txt"), "dropped text\n");
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    editorOf(window)->setPlainText("unsaved");
    // Set by hand, so that the save question is due regardless of the state setPlainText() leaves
    // the document in.
    editorOf(window)->document()->setModified(true);
    const QString title = window.windowTitle();

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dir.filePath("dropped.txt"))});
    // The same drag offers the file's URL as text too. If the editor took that first, the URL
    // would end up in the document and both outcomes below would fail.
    data.setText(QUrl::fromLocalFile(dir.filePath("dropped.txt")).toString());
    ModalScript script;
    // The answer has to be ready before the drop, which is what brings up the question.
    script.press(answer == "Cancel" ? QMessageBox::Cancel : QMessageBox::Discard);
    // A text edit gets its mouse and drop events through its viewport, so that is the widget to
    // drop on.
    dropOn(editorOf(window)->viewport(), &data);
    QVERIFY(script.finished());
    QCOMPARE(script.seen.first().text,
             QString("The document has been modified.\nDo you want to save your changes?"));
    if (opened) {
        QCOMPARE(editorOf(window)->toPlainText(), QString("dropped text\n"));
        QCOMPARE(window.windowTitle(), QString("dropped.txt[*] - Folivant"));
        QVERIFY(!window.isWindowModified());
    } else {
        // Cancel has to leave the text, the title and the modified marker as they were, and not
        // just the file unopened.
        QCOMPARE(editorOf(window)->toPlainText(), QString("unsaved"));
        QCOMPARE(window.windowTitle(), title);
        QVERIFY(window.isWindowModified());
    }

    // Words without a URL go in as text. They are offered as HTML as well, and no tags may show up
    // in the result.
    QMimeData text;
    text.setText("plain words");
    text.setHtml("<b>plain</b> words");
    editorOf(window)->setPlainText(QString());
    dropOn(editorOf(window)->viewport(), &text);
    QCOMPARE(editorOf(window)->toPlainText(), QString("plain words"));
    // Still the one question from the file drop: dropping words doesn't replace the document, so
    // there is nothing to ask.
    QCOMPARE(script.seen.size(), 1);
}

FOLIVANT_TEST_MAIN(EditingTest)
#include "tst_editing.moc"
