// SPDX-License-Identifier: MIT
// One measurement per run, printed in milliseconds: Folivant's start-up, Open (what follows the
// open dialog, by the window's document controller) and Save (the window's own action), each
// beside its bare Qt counterpart.
// usage: benchfolivant startup|startup-bare
//        benchfolivant open|open-bare|save|save-bare FILE
//        benchfolivant find|find-bare|find-bare-unshown FILE
//                                   (Find Next from the start to the word "needle"; the bare one
//                                   shows the match, as an editor must, or only finds it)
//        benchfolivant replace|replace-bare FILE  (every "needle" replaced by "thread")
//        benchfolivant type|type-unjournalled|type-journal-bytes FILE
//                                   (100 keys typed in the middle of the file, with the recovery
//                                   journal, with it paused, or the journal's bytes per key)
//        benchfolivant type-gaps FILE [SECONDS]
//                                   (a key typed at the end every 20 ms for SECONDS, 6 if none,
//                                   with the recovery journal where XDG_STATE_HOME says: the
//                                   longest time between two keys, the window's longest freeze)
//        benchfolivant save-gaps FILE [SECONDS]
//                                   (File > Save of FILE, changed, with a key typed every 20 ms
//                                   for SECONDS, 4 if none: the longest time between two keys)
//        benchfolivant steps|steps-textedit|steps-plaintextedit FILE [WIDTHxHEIGHT]
//                                   (in Folivant, a bare QTextEdit or a bare QPlainTextEdit of
//                                   the size, 400x400 if none: the open, then from the event to
//                                   the next paint that ends: Ctrl+End and a typed character,
//                                   the same until the event loop is idle, PageDown, the scroll
//                                   bar dragged to the middle, a character typed there, the
//                                   cursor put on the last line as Go to Line does; one line)
//        benchfolivant line FILE    (a file of long lines, in the first window: the open until
//                                   idle, then from the event to the next paint: a character
//                                   typed in the middle of the text, Home, End, Find Next from
//                                   the start to "needle", Ctrl+End and a typed character; then
//                                   Save; one line)
//        benchfolivant first-screen FILE
//                                   (File > Open in a shown window: until the end of the first
//                                   paint that shows its text, and until the document is whole
//                                   and shown; one line)
//        benchfolivant memory|memory-document|memory-textedit|memory-plaintextedit FILE
//                                   (the resident kilobytes once the file is open in Folivant's
//                                   window, set in a bare QTextDocument without a widget, or
//                                   shown in a bare QTextEdit or QPlainTextEdit)
#include "documentcontroller.h"
#include "documentjournal.h"
#include "editortest.h"

#include <QAbstractEventDispatcher>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextStream>
#include <QTimer>
#include <QTimerEvent>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

void showAndWait(QWidget &window)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        qFatal("the window was not shown");
}

// The bare program: a main window holding a text edit.
struct BareWindow
{
    QMainWindow window;
    QTextEdit *editor = new QTextEdit;
    BareWindow() { window.setCentralWidget(editor); }
};

// The file opened as a dropped one is, by the window's document controller: what File > Open
// does once its dialog has given the name, without the dialog's own time.
qint64 openInWindow(MainWindow &window, const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    const DocumentController::Outcome outcome = window.documentController()->open(path);
    const qint64 elapsed = timer.elapsed();
    if (outcome != DocumentController::Outcome::Done || editorOf(window)->document()->isEmpty())
        qFatal("the file did not open");
    return elapsed;
}

void readBare(QTextEdit *editor, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("cannot read %s", qPrintable(path));
    QTextStream stream(&file);
    editor->setPlainText(stream.readAll());
}

// Times from an event to the end of the next paint of a view's viewport. The paint is handed on
// to the view from within the filter, so that the clock stops once it is drawn.
class PaintClock : public QObject
{
public:
    explicit PaintClock(QAbstractScrollArea *view) : viewport(view->viewport())
    {
        viewport->installEventFilter(this);
    }

    // Runs `step`, whose events are posted, and returns the milliseconds until the paint after
    // them has ended, or until the event loop is idle after it.
    double time(const std::function<void()> &step, bool untilIdle = false)
    {
        settle();
        painted = false;
        clock.start();
        step();
        while (!painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        const qint64 shown = paintEnded;
        if (!untilIdle)
            return static_cast<double>(shown) / 1e6;
        settle();
        return static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }

    static void settle()
    {
        QCoreApplication::sendPostedEvents();
        while (QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents))
            QCoreApplication::sendPostedEvents();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != viewport || event->type() != QEvent::Paint || handing)
            return false;
        handing = true;
        QCoreApplication::sendEvent(viewport, event);
        handing = false;
        paintEnded = clock.nsecsElapsed();
        painted = true;
        return true;
    }

private:
    QWidget *viewport;
    QElapsedTimer clock;
    qint64 paintEnded = 0;
    bool painted = false;
    bool handing = false;
};

void postKey(QWidget *target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             const QString &text = QString())
{
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, modifiers, text));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, modifiers, text));
}

// The steps a user waits for in a large file, in a view that holds it; one line of figures.
template <typename View>
void timeSteps(View *view, QWidget &window, qint64 opened)
{
    PaintClock clock(view);
    QWidget *input = view;
    const double endAndType = clock.time([&] {
        postKey(input, Qt::Key_End, Qt::ControlModifier);
        postKey(input, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    });
    const double endAndTypeIdle = clock.time(
        [&] {
            postKey(input, Qt::Key_End, Qt::ControlModifier);
            postKey(input, Qt::Key_Y, Qt::NoModifier, QStringLiteral("y"));
        },
        true);
    view->moveCursor(QTextCursor::Start);
    const double pageDown = clock.time([&] { postKey(input, Qt::Key_PageDown); });
    QScrollBar *bar = view->verticalScrollBar();
    const double dragToMiddle = clock.time([&] {
        bar->setSliderDown(true);
        bar->setSliderPosition((bar->minimum() + bar->maximum()) / 2);
        bar->setSliderDown(false);
    });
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
    if (!view->document()->toPlainText().endsWith(QStringLiteral("xy")))
        qFatal("the typed characters are not at the end");
    Q_UNUSED(window)
    std::printf("open %lld end+type %.1f end+type-idle %.1f pagedown %.1f drag-middle %.1f "
                "type-middle %.1f last-line %.1f\n",
                static_cast<long long>(opened), endAndType, endAndTypeIdle, pageDown, dragToMiddle,
                typeInMiddle, lastLine);
}

// The resident set of this process, in kilobytes.
// Notes when the first paint that shows text has ended, on the clock of the open.
class FirstTextPaint : public QObject
{
public:
    FirstTextPaint(QTextEdit *view, const QElapsedTimer &openClock) : editor(view), clock(openClock)
    {
        editor->viewport()->installEventFilter(this);
    }
    qint64 paintedAt = -1; // nanoseconds

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != editor->viewport() || event->type() != QEvent::Paint || handing ||
            paintedAt >= 0 || editor->document()->firstBlock().text().isEmpty())
            return false;
        handing = true;
        QCoreApplication::sendEvent(watched, event);
        handing = false;
        paintedAt = clock.nsecsElapsed();
        return true;
    }

private:
    QTextEdit *editor;
    const QElapsedTimer &clock;
    bool handing = false;
};

void timeFirstScreen(MainWindow &window, const QString &path)
{
    QElapsedTimer clock;
    FirstTextPaint firstPaint(editorOf(window), clock);
    clock.start();
    if (window.documentController()->open(path) != DocumentController::Outcome::Done)
        qFatal("the file did not open");
    // The whole document shown: its paint after the open's end.
    PaintClock whole(editorOf(window));
    const double wholeShown = static_cast<double>(clock.nsecsElapsed()) / 1e6 +
                              whole.time([&window] { editorOf(window)->viewport()->update(); });
    while (firstPaint.paintedAt < 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    std::printf("first-screen %.1f whole %.1f\n", static_cast<double>(firstPaint.paintedAt) / 1e6,
                wholeShown);
}

long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// The steps of a long line, timed as timeSteps does.
void timeLongLine(MainWindow &window, qint64 opened)
{
    QTextEdit *view = editorOf(window);
    PaintClock clock(view);
    QTextCursor middle = view->textCursor();
    middle.setPosition(view->document()->characterCount() / 2);
    view->setTextCursor(middle);
    PaintClock::settle();
    const double typeInMiddle =
        clock.time([&] { postKey(view, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z")); });
    const double home = clock.time([&] { postKey(view, Qt::Key_Home); });
    const double end = clock.time([&] { postKey(view, Qt::Key_End); });
    findAction(window, "&Find...")->trigger();
    window.findChild<QLineEdit *>("findField")->setText("needle");
    view->moveCursor(QTextCursor::Start);
    PaintClock::settle();
    const double findToEnd = clock.time([&] { findAction(window, "Find &Next")->trigger(); });
    if (view->textCursor().selectedText() != "needle")
        qFatal("nothing found");
    view->setFocus();
    const double endAndType = clock.time([&] {
        postKey(view, Qt::Key_End, Qt::ControlModifier);
        postKey(view, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    });
    if (!view->document()->toPlainText().endsWith(QStringLiteral("needlex")))
        qFatal("the typed character is not at the end");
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

// Types a key into the edit area at each tick of its timer, as a steady typist does, and keeps
// the longest time between two ticks: how long the window kept the next key waiting.
class KeyPacer : public QObject
{
public:
    KeyPacer(QTextEdit *edit, qint64 forMs) : editor(edit), lastingMs(forMs) {}
    qint64 run()
    {
        clock.start();
        ticks = startTimer(20, Qt::PreciseTimer);
        loop.exec();
        return longestGapMs;
    }

protected:
    // A timer event rather than a slot: the benchmark needs no meta-object code of its own.
    void timerEvent(QTimerEvent *event) override
    {
        if (event->timerId() != ticks)
            return;
        const qint64 now = clock.elapsed();
        if (lastTickMs >= 0)
            longestGapMs = qMax(longestGapMs, now - lastTickMs);
        lastTickMs = now;
        QTest::keyClick(editor, static_cast<char>('a' + typed++ % 26));
        if (now >= lastingMs) {
            killTimer(ticks);
            loop.quit();
        }
    }

private:
    QTextEdit *editor;
    qint64 lastingMs;
    int ticks = 0;
    QEventLoop loop;
    QElapsedTimer clock;
    qint64 lastTickMs = -1;
    qint64 longestGapMs = 0;
    int typed = 0;
};

QSize sizeArgument(int argc, char **argv)
{
    const QStringList size =
        argc > 3 ? QString::fromLatin1(argv[3]).split(QLatin1Char('x')) : QStringList();
    return size.size() == 2 ? QSize(size[0].toInt(), size[1].toInt()) : QSize(400, 400);
}

} // namespace

int main(int argc, char **argv)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString mode = argc > 1 ? QString::fromLatin1(argv[1]) : QString();
    const QString path = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    qint64 elapsed = -1;

    if (mode == "startup") {
        registerResourceBundle();
        QApplication application(argc, argv, QT_VERSION);
        MainWindow window;
        showAndWait(window);
        elapsed = sinceStart.elapsed();
    } else if (mode == "startup-bare") {
        QApplication application(argc, argv, QT_VERSION);
        BareWindow bare;
        showAndWait(bare.window);
        elapsed = sinceStart.elapsed();
    } else if (mode == "open" || mode == "save") {
        registerResourceBundle();
        QApplication application(argc, argv, QT_VERSION);
        MainWindow window;
        showAndWait(window);
        elapsed = openInWindow(window, path);
        if (mode == "save") {
            QElapsedTimer timer;
            timer.start();
            findAction(window, "&Save")->trigger();
            elapsed = timer.elapsed();
            if (window.statusBar()->currentMessage() != "File saved")
                qFatal("the file was not saved");
        }
    } else if (mode == "first-screen") {
        registerResourceBundle();
        QApplication application(argc, argv, QT_VERSION);
        MainWindow window;
        showAndWait(window);
        timeFirstScreen(window, path);
        return 0;
    } else if (mode == "open-bare" || mode == "save-bare") {
        QApplication application(argc, argv, QT_VERSION);
        BareWindow bare;
        showAndWait(bare.window);
        QElapsedTimer timer;
        timer.start();
        readBare(bare.editor, path);
        elapsed = timer.elapsed();
        if (mode == "save-bare") {
            timer.restart();
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
                qFatal("cannot write %s", qPrintable(path));
            QTextStream stream(&file);
            stream << bare.editor->document()->toPlainText();
            stream.flush();
            file.close();
            elapsed = timer.elapsed();
        }
    } else if (mode == "find" || mode == "replace") {
        registerResourceBundle();
        QApplication application(argc, argv, QT_VERSION);
        MainWindow window;
        showAndWait(window);
        openInWindow(window, path);
        QTextEdit *editor = editorOf(window);
        editor->moveCursor(QTextCursor::Start);
        findAction(window, mode == "find" ? "&Find..." : "R&eplace...")->trigger();
        window.findChild<QLineEdit *>("findField")->setText("needle");
        QElapsedTimer timer;
        if (mode == "find") {
            editor->moveCursor(QTextCursor::Start);
            timer.start();
            findAction(window, "Find &Next")->trigger();
            elapsed = timer.elapsed();
            if (editor->textCursor().selectedText() != "needle")
                qFatal("nothing found");
        } else {
            window.findChild<QLineEdit *>("replaceField")->setText("thread");
            QPushButton *replaceAll = nullptr;
            for (QPushButton *button : window.findChildren<QPushButton *>())
                replaceAll = button->text() == "Replace All" ? button : replaceAll;
            timer.start();
            replaceAll->click();
            elapsed = timer.elapsed();
            if (!window.statusBar()->currentMessage().startsWith("Replaced "))
                qFatal("nothing replaced");
            std::fprintf(stderr, "%s\n", qPrintable(window.statusBar()->currentMessage()));
        }
    } else if (mode == "find-bare" || mode == "find-bare-unshown" || mode == "replace-bare") {
        QApplication application(argc, argv, QT_VERSION);
        BareWindow bare;
        // As wide as Folivant's first window, since the lines are laid out to the width.
        bare.window.resize(400, 400);
        showAndWait(bare.window);
        readBare(bare.editor, path);
        QTextDocument *document = bare.editor->document();
        QElapsedTimer timer;
        timer.start();
        if (mode != "replace-bare") {
            const QTextCursor found = document->find("needle", QTextCursor(document));
            // Showing the match lays a large document out once more.
            if (mode == "find-bare")
                bare.editor->setTextCursor(found);
            elapsed = timer.elapsed();
            if (found.selectedText() != "needle")
                qFatal("nothing found");
        } else {
            QString text = document->toPlainText();
            text.replace("needle", "thread");
            bare.editor->setPlainText(text);
            elapsed = timer.elapsed();
        }
    } else if (mode == "type" || mode == "type-unjournalled" || mode == "type-journal-bytes") {
        registerResourceBundle();
        QApplication application(argc, argv, QT_VERSION);
        MainWindow window;
        showAndWait(window);
        openInWindow(window, path);
        auto *journal = window.findChild<DocumentJournal *>();
        if (!journal)
            qFatal("no journal");
        std::optional<DocumentJournal::Paused> unjournalled;
        if (mode == "type-unjournalled")
            unjournalled.emplace(journal);
        QTextEdit *editor = editorOf(window);
        QTextCursor middle(
            editor->document()->findBlockByNumber(editor->document()->blockCount() / 2));
        editor->setTextCursor(middle);
        journal->waitForWrites();
        const qint64 before = journal->bytesWritten();
        const int keys = 100;
        QElapsedTimer timer;
        timer.start();
        for (int key = 0; key < keys; ++key) {
            QTest::keyClick(editor, static_cast<char>('a' + key % 26));
            QCoreApplication::processEvents();
        }
        elapsed = timer.elapsed();
        if (mode == "type-journal-bytes") {
            journal->waitForWrites();
            elapsed = (journal->bytesWritten() - before) / keys;
        }
    } else if (mode == "type-gaps") {
        registerResourceBundle();
        QApplication application(argc, argv, QT_VERSION);
        MainWindow window;
        showAndWait(window);
        openInWindow(window, path);
        QTextEdit *editor = editorOf(window);
        editor->moveCursor(QTextCursor::End);
        KeyPacer pacer(editor, argc > 3 ? qint64(std::atof(argv[3]) * 1000) : 6000);
        elapsed = pacer.run();
    } else if (mode == "save-gaps") {
        registerResourceBundle();
        QApplication application(argc, argv, QT_VERSION);
        MainWindow window;
        showAndWait(window);
        openInWindow(window, path);
        QTextEdit *editor = editorOf(window);
        QTest::keyClick(editor, 'x');
        editor->moveCursor(QTextCursor::End);
        // Saved from the event loop, while the keys come.
        QTimer::singleShot(100, findAction(window, "&Save"), SLOT(trigger()));
        KeyPacer pacer(editor, argc > 3 ? qint64(std::atof(argv[3]) * 1000) : 4000);
        elapsed = pacer.run();
    } else if (mode == "steps") {
        registerResourceBundle();
        QApplication application(argc, argv, QT_VERSION);
        MainWindow window;
        window.resize(sizeArgument(argc, argv));
        showAndWait(window);
        PaintClock::settle();
        QElapsedTimer timer;
        timer.start();
        openInWindow(window, path);
        PaintClock::settle();
        timeSteps(editorOf(window), window, timer.elapsed());
        return 0;
    } else if (mode == "line") {
        registerResourceBundle();
        QApplication application(argc, argv, QT_VERSION);
        MainWindow window;
        showAndWait(window);
        PaintClock::settle();
        QElapsedTimer timer;
        timer.start();
        openInWindow(window, path);
        PaintClock::settle();
        timeLongLine(window, timer.elapsed());
        return 0;
    } else if (mode == "memory") {
        registerResourceBundle();
        QApplication application(argc, argv, QT_VERSION);
        MainWindow window;
        showAndWait(window);
        openInWindow(window, path);
        PaintClock::settle();
        elapsed = residentKilobytes();
    } else if (mode == "memory-document") {
        QApplication application(argc, argv, QT_VERSION);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            qFatal("cannot read %s", qPrintable(path));
        QTextDocument document;
        document.setPlainText(QTextStream(&file).readAll());
        elapsed = residentKilobytes();
    } else if (mode == "memory-textedit" || mode == "memory-plaintextedit") {
        QApplication application(argc, argv, QT_VERSION);
        QMainWindow window;
        QTextEdit *textEdit = mode == "memory-textedit" ? new QTextEdit : nullptr;
        QPlainTextEdit *plainTextEdit = textEdit ? nullptr : new QPlainTextEdit;
        window.setCentralWidget(textEdit ? static_cast<QWidget *>(textEdit) : plainTextEdit);
        window.resize(400, 400);
        showAndWait(window);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            qFatal("cannot read %s", qPrintable(path));
        const QString text = QTextStream(&file).readAll();
        if (textEdit)
            textEdit->setPlainText(text);
        else
            plainTextEdit->setPlainText(text);
        PaintClock::settle();
        elapsed = residentKilobytes();
    } else if (mode == "steps-textedit" || mode == "steps-plaintextedit") {
        QApplication application(argc, argv, QT_VERSION);
        QMainWindow window;
        QTextEdit *textEdit = mode == "steps-textedit" ? new QTextEdit : nullptr;
        QPlainTextEdit *plainTextEdit = textEdit ? nullptr : new QPlainTextEdit;
        window.setCentralWidget(textEdit ? static_cast<QWidget *>(textEdit) : plainTextEdit);
        window.resize(sizeArgument(argc, argv));
        showAndWait(window);
        PaintClock::settle();
        QElapsedTimer timer;
        timer.start();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            qFatal("cannot read %s", qPrintable(path));
        QTextStream stream(&file);
        const QString text = stream.readAll();
        if (textEdit)
            textEdit->setPlainText(text);
        else
            plainTextEdit->setPlainText(text);
        PaintClock::settle();
        if (textEdit)
            timeSteps(textEdit, window, timer.elapsed());
        else
            timeSteps(plainTextEdit, window, timer.elapsed());
        return 0;
    } else {
        std::fprintf(stderr, "usage: benchfolivant startup|startup-bare|open|open-bare|save|"
                             "save-bare|find|find-bare|find-bare-unshown|replace|replace-bare|type|"
                             "type-unjournalled|type-journal-bytes|type-gaps|save-gaps|steps|"
                             "steps-textedit|steps-plaintextedit|line|memory|memory-document|"
                             "memory-textedit|memory-plaintextedit [FILE] [WIDTHxHEIGHT]\n");
        return 2;
    }
    std::printf("%lld\n", static_cast<long long>(elapsed));
    return 0;
}
