// SPDX-License-Identifier: MIT
// The steps a user waits for in a large file or a long line, each from its event to the end of
// the next paint: in Folivant's window, and in a bare QTextEdit and QPlainTextEdit.
#include "benchshared.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The steps a user waits for in a large file, in a view that holds it; one line of figures.
template <typename View>
void timeSteps(View *view, qint64 opened)
{
    PaintClock clock(view);
    QWidget *input = view;
    const double endAndType = clock.time([&] {
        postKey(input, Qt::Key_End, Qt::ControlModifier);
        postKey(input, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    });
    // The "y" lands behind the "x" of the step before, which gives the "xy" looked for at the end.
    const double endAndTypeIdle = clock.time(
        [&] {
            postKey(input, Qt::Key_End, Qt::ControlModifier);
            postKey(input, Qt::Key_Y, Qt::NoModifier, QStringLiteral("y"));
        },
        true);
    // Moved outside the clock; `time` settles first, so the paint of this jump is not counted as
    // the page down's.
    view->moveCursor(QTextCursor::Start);
    const double pageDown = clock.time([&] { postKey(input, Qt::Key_PageDown); });
    QScrollBar *bar = view->verticalScrollBar();
    // Pressed, moved and released as a drag would be: a bar from 0 to 9000 is put at 4500.
    const double dragToMiddle = clock.time([&] {
        bar->setSliderDown(true);
        bar->setSliderPosition((bar->minimum() + bar->maximum()) / 2);
        bar->setSliderDown(false);
    });
    // The cursor goes to the text now in the middle of the view, so that the next key is typed
    // where the drag ended and does not scroll back to the old place.
    const QPoint middleOfView = view->viewport()->rect().center();
    view->setTextCursor(view->cursorForPosition(middleOfView));
    const double typeInMiddle =
        clock.time([&] { postKey(input, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z")); });
    const double lastLine = clock.time([&] {
        QTextCursor cursor = view->textCursor();
        cursor.setPosition(view->document()->lastBlock().position());
        view->setTextCursor(cursor);
        view->ensureCursorVisible();
    });
    // Checked after the last timing, since this copies the whole document. The "z" went into the
    // middle and does not disturb the ending.
    if (!view->document()->toPlainText().endsWith(QStringLiteral("xy")))
        qFatal("the typed characters are not at the end");
    std::printf("open %lld end+type %.1f end+type-idle %.1f pagedown %.1f drag-middle %.1f "
                "type-middle %.1f last-line %.1f\n",
                static_cast<long long>(opened), endAndType, endAndTypeIdle, pageDown, dragToMiddle,
                typeInMiddle, lastLine);
}

// The steps of a long line, timed as timeSteps does.
void timeLongLine(MainWindow &window, qint64 opened)
{
    QTextEdit *view = editorOf(window);
    PaintClock clock(view);
    QTextCursor middle = view->textCursor();
    // The count includes the final paragraph separator, so half of it is a valid position even in
    // an empty document: 1001 gives 500, and 1 gives 0.
    middle.setPosition(view->document()->characterCount() / 2);
    view->setTextCursor(middle);
    PaintClock::settle();
    const double typeInMiddle =
        clock.time([&] { postKey(view, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z")); });
    // Home comes before End so that each has a distance to move the cursor; a key that moves
    // nothing might bring no paint, and `time` waits for one.
    const double home = clock.time([&] { postKey(view, Qt::Key_Home); });
    const double end = clock.time([&] { postKey(view, Qt::Key_End); });
    findAction(window, "&Find...")->trigger();
    window.findChild<QLineEdit *>("findField")->setText("needle");
    view->moveCursor(QTextCursor::Start);
    // Opening the search, filling its field and jumping to the start are all finished here, so
    // that the figure holds the search and the showing of its match.
    PaintClock::settle();
    const double findToEnd = clock.time([&] { findAction(window, "Find &Next")->trigger(); });
    if (view->textCursor().selectedText() != "needle")
        qFatal("nothing found");
    view->setFocus();
    const double endAndType = clock.time([&] {
        postKey(view, Qt::Key_End, Qt::ControlModifier);
        postKey(view, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    });
    // The file has to end in "needle" with no line break after it. Ctrl+End drops the selection of
    // the match first, so the "x" is added behind the word and does not replace it.
    if (!view->document()->toPlainText().endsWith(QStringLiteral("needlex")))
        qFatal("the typed character is not at the end");
    // A plain timer, since the save is measured until the action returns and not until a paint.
    QElapsedTimer timer;
    timer.start();
    findAction(window, "&Save")->trigger();
    const qint64 saved = timer.elapsed();
    if (window.statusBar()->currentMessage() != "File saved")
        qFatal("the file was not saved");
    std::printf("open %lld type-middle %.1f home %.1f end %.1f find-end %.1f end+type %.1f "
                "save %lld\n",
                static_cast<long long>(opened), typeInMiddle, home, end, findToEnd, endAndType,
                static_cast<long long>(saved));
}

// Keys typed in the middle of the document (its middle character, or the start of the line there
// for a file of short lines), each from its event to the end of the next paint: the best, median
// and longest of them; one line.
void timeKeys(MainWindow &window, int count, const QString &text)
{
    QTextEdit *view = editorOf(window);
    PaintClock clock(view);
    QTextCursor middle = view->textCursor();
    middle.setPosition(view->document()->characterCount() / 2);
    view->setTextCursor(middle);
    // A key typed out of sight might not repaint the viewport, so the cursor is brought into view
    // before the first one.
    view->ensureCursorVisible();
    std::vector<double> figures;
    figures.reserve(static_cast<size_t>(count));
    // Each key waits for the paint of the one before it. The key code is unknown because the text
    // alone is what gets typed.
    for (int key = 0; key < count; ++key)
        figures.push_back(clock.time([&] { postKey(view, Qt::Key_unknown, {}, text); }));
    // The keys follow one another at the cursor, so their texts stand together: "ab" typed three
    // times has to appear as "ababab".
    if (!view->document()->toPlainText().contains(text.repeated(count)))
        qFatal("the typed characters are not in the document");
    std::sort(figures.begin(), figures.end());
    // Of 20 sorted figures the median is the one at index 10, the upper of the middle two. The
    // caller passes at least 1, so there is a first and a last figure.
    std::printf("keys %.1f %.1f %.1f\n", figures.front(), figures[figures.size() / 2],
                figures.back());
}

} // namespace

// Builds the window by hand where other modes use FolivantWindow, because that one shows its
// window in its constructor and the size has to be set before. The resources are still registered
// ahead of the application.
bool runStepModes(BenchArguments &arguments)
{
    const QString &mode = arguments.mode;
    const QString &path = arguments.path;
    if (mode == "steps" || mode == "line" || mode == "keys") {
        registerResourceBundle();
        QApplication application(arguments.argc, arguments.argv, QT_VERSION);
        MainWindow window;
        if (mode != "line")
            window.resize(sizeArgument(arguments));
        showAndWait(window);
        PaintClock::settle();
        QElapsedTimer timer;
        timer.start();
        openInWindow(window, path);
        // Settled before the timer is read below, so the open's figure runs until the event loop
        // is idle; the shorter one that openInWindow returns is dropped.
        PaintClock::settle();
        // A count that is not a number, zero or negative becomes 1: "abc" reads as 0 and is
        // raised.
        if (mode == "steps")
            timeSteps(editorOf(window), timer.elapsed());
        else if (mode == "line")
            timeLongLine(window, timer.elapsed());
        else
            timeKeys(window, arguments.argc > 4 ? qMax(std::atoi(arguments.argv[4]), 1) : 20,
                     arguments.argc > 5 ? QString::fromUtf8(arguments.argv[5])
                                        : QStringLiteral("x"));
    } else if (mode == "steps-textedit" || mode == "steps-plaintextedit") {
        QApplication application(arguments.argc, arguments.argv, QT_VERSION);
        BareEditWindow bare(mode == "steps-plaintextedit", sizeArgument(arguments));
        PaintClock::settle();
        QElapsedTimer timer;
        timer.start();
        // Reading the file is inside the timed span, as it is when the window opens one.
        bare.setPlainText(readText(path));
        PaintClock::settle();
        if (bare.textEdit)
            timeSteps(bare.textEdit, timer.elapsed());
        else
            timeSteps(bare.plainTextEdit, timer.elapsed());
    } else {
        return false;
    }
    return true;
}
