// SPDX-License-Identifier: MIT
// Start-up to the first shown window, Open, Save, and the first screen of an open in a shown
// window, each beside its bare Qt counterpart where there is one.
#include "benchshared.h"
#include "documentcontroller.h"

#include <QTextBlock>
#include <QTextStream>
#include <cstdio>

namespace {

// Notes when the first paint that shows text has ended, on the clock of the open.
class FirstTextPaint : public QObject
{
public:
    // The clock is held by reference: it can be started after the filter is installed, and it has
    // to outlive this object.
    FirstTextPaint(QTextEdit *view, const QElapsedTimer &openClock) : editor(view), clock(openClock)
    {
        editor->viewport()->installEventFilter(this);
    }
    // Stays -1 until the paint is noted; any other value stops later paints from being timed.
    qint64 paintedAt = -1; // nanoseconds

protected:
    // Sends the paint on to the viewport itself, so that the clock is read after the drawing and
    // not before it. Returning true then keeps Qt from delivering the same paint a second time.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The nested paint passes through this filter too, and `handing` lets it reach the view.
        // Text counts as shown once the first block has some, so the file has to begin with a line
        // that is not blank.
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
    // Installed before the open, so that a paint during the open is seen as well.
    FirstTextPaint firstPaint(editorOf(window), clock);
    clock.start();
    if (window.documentController()->open(path) != DocumentController::Outcome::Done)
        qFatal("the file did not open");
    // The whole document shown: its paint after the open's end.
    PaintClock whole(editorOf(window));
    const double wholeShown = static_cast<double>(clock.nsecsElapsed()) / 1e6 +
                              whole.time([&window] { editorOf(window)->viewport()->update(); });
    // Skipped if the paint was already noted during the steps above; otherwise it sleeps between
    // events until it is.
    while (firstPaint.paintedAt < 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // Nanoseconds become milliseconds: 12,345,678 prints as 12.3.
    std::printf("first-screen %.1f whole %.1f\n", static_cast<double>(firstPaint.paintedAt) / 1e6,
                wholeShown);
}

} // namespace

bool runStartupAndOpenModes(BenchArguments &arguments)
{
    const QString &mode = arguments.mode;
    const QString &path = arguments.path;
    if (mode == "startup") {
        // The constructor returns once the window is exposed, so the clock running since main is
        // read at the end of the start-up.
        const FolivantWindow folivant(arguments);
        printFigure(arguments.sinceStart.elapsed());
    } else if (mode == "startup-bare") {
        QApplication application(arguments.argc, arguments.argv, QT_VERSION);
        BareWindow bare;
        showAndWait(bare.window);
        printFigure(arguments.sinceStart.elapsed());
    } else if (mode == "open" || mode == "save") {
        FolivantWindow folivant(arguments);
        MainWindow &window = folivant.window;
        qint64 elapsed = openInWindow(window, path);
        // Both modes open the file first; for a save the open's figure is replaced, not added to.
        if (mode == "save") {
            QElapsedTimer timer;
            timer.start();
            findAction(window, "&Save")->trigger();
            elapsed = timer.elapsed();
            if (window.statusBar()->currentMessage() != "File saved")
                qFatal("the file was not saved");
        }
        printFigure(elapsed);
    } else if (mode == "first-screen") {
        FolivantWindow folivant(arguments);
        MainWindow &window = folivant.window;
        timeFirstScreen(window, path);
    } else if (mode == "open-bare" || mode == "save-bare") {
        QApplication application(arguments.argc, arguments.argv, QT_VERSION);
        BareWindow bare;
        showAndWait(bare.window);
        QElapsedTimer timer;
        timer.start();
        readBare(bare.editor, path);
        qint64 elapsed = timer.elapsed();
        if (mode == "save-bare") {
            timer.restart();
            QFile file(path);
            // WriteOnly empties the file at the path before the text is written back into it.
            if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
                qFatal("cannot write %s", qPrintable(path));
            QTextStream stream(&file);
            stream << bare.editor->document()->toPlainText();
            // Flushed and closed before the timer is read, so that text still in the stream's
            // buffer is counted.
            stream.flush();
            file.close();
            elapsed = timer.elapsed();
        }
        printFigure(elapsed);
    } else {
        return false;
    }
    return true;
}
