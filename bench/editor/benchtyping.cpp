// SPDX-License-Identifier: MIT
// Keys typed into an open file: 100 in its middle with the recovery journal and without, the
// journal's bytes a key, and the longest wait between keys typed at a steady pace, alone or
// while File > Save writes.
#include "benchshared.h"
#include "documentjournal.h"

#include <QEventLoop>
#include <QTextBlock>
#include <QTimerEvent>
#include <cstdlib>
#include <optional>

namespace {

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

qint64 secondsArgument(const BenchArguments &arguments, qint64 fallbackMs)
{
    return arguments.argc > 3 ? qint64(std::atof(arguments.argv[3]) * 1000) : fallbackMs;
}

} // namespace

bool runTypingModes(BenchArguments &arguments)
{
    const QString &mode = arguments.mode;
    const QString &path = arguments.path;
    if (mode == "type" || mode == "type-unjournalled" || mode == "type-journal-bytes") {
        FolivantWindow folivant(arguments);
        MainWindow &window = folivant.window;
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
        qint64 elapsed = timer.elapsed();
        if (mode == "type-journal-bytes") {
            journal->waitForWrites();
            elapsed = (journal->bytesWritten() - before) / keys;
        }
        printFigure(elapsed);
    } else if (mode == "type-gaps") {
        FolivantWindow folivant(arguments);
        MainWindow &window = folivant.window;
        openInWindow(window, path);
        QTextEdit *editor = editorOf(window);
        editor->moveCursor(QTextCursor::End);
        KeyPacer pacer(editor, secondsArgument(arguments, 6000));
        printFigure(pacer.run());
    } else if (mode == "save-gaps") {
        FolivantWindow folivant(arguments);
        MainWindow &window = folivant.window;
        openInWindow(window, path);
        QTextEdit *editor = editorOf(window);
        QTest::keyClick(editor, 'x');
        editor->moveCursor(QTextCursor::End);
        // Saved from the event loop, while the keys come.
        QTimer::singleShot(100, findAction(window, "&Save"), SLOT(trigger()));
        KeyPacer pacer(editor, secondsArgument(arguments, 4000));
        printFigure(pacer.run());
    } else {
        return false;
    }
    return true;
}
