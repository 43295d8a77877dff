// SPDX-License-Identifier: MIT
#include "benchshared.h"
#include "documentcontroller.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QTextStream>
#include <cstdio>

// Opens files and windows, posts keys and times paints for the families of bench modes. A window
// that is not exposed, or a file that cannot be read or opened, ends the process through qFatal.
// The paint clock works through its flags: `time` empties the event queue, clears `painted`, runs
// the step and turns the event loop until the event filter has seen a paint to its end. `settle`
// also serves on its own, to clear pending work before or after another timer is read.
void printFigure(qint64 figure)
{
    std::printf("%lld\n", static_cast<long long>(figure));
}

BareEditWindow::BareEditWindow(bool plain, const QSize &size)
{
    if (plain)
        plainTextEdit = new QPlainTextEdit;
    else
        textEdit = new QTextEdit;
    // The window takes ownership of the widget. The cast gives both arms of the conditional one
    // type.
    window.setCentralWidget(plain ? static_cast<QWidget *>(plainTextEdit) : textEdit);
    window.resize(size);
    showAndWait(window);
}

void BareEditWindow::setPlainText(const QString &text)
{
    // The constructor sets exactly one of the two pointers, so the null one tells which widget is
    // shown.
    if (textEdit)
        textEdit->setPlainText(text);
    else
        plainTextEdit->setPlainText(text);
}

void showAndWait(QWidget &window)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        qFatal("the window was not shown");
}

qint64 openInWindow(MainWindow &window, const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    const DocumentController::Outcome outcome = window.documentController()->open(path);
    const qint64 elapsed = timer.elapsed();
    // Checked after the timer is read. A document left empty counts as a failure, so an empty file
    // cannot be measured.
    if (outcome != DocumentController::Outcome::Done || editorOf(window)->document()->isEmpty())
        qFatal("the file did not open");
    return elapsed;
}

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("cannot read %s", qPrintable(path));
    return QTextStream(&file).readAll();
}

void readBare(QTextEdit *editor, const QString &path)
{
    editor->setPlainText(readText(path));
}

long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A line such as "VmRSS:   51200 kB" loses its label, is trimmed to "51200 kB" and gives
    // 51200.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

QSize sizeArgument(const BenchArguments &arguments)
{
    const QStringList size = arguments.argc > 3
                                 ? QString::fromLatin1(arguments.argv[3]).split(QLatin1Char('x'))
                                 : QStringList();
    // "1280x800" gives two parts and that size; "1280" gives one part and so 400x400.
    return size.size() == 2 ? QSize(size[0].toInt(), size[1].toInt()) : QSize(400, 400);
}

// The events are only queued here, and the queue owns them. They reach the target when the event
// loop next runs, in the order they were posted.
void postKey(QWidget *target, int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, modifiers, text));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, modifiers, text));
}

PaintClock::PaintClock(QAbstractScrollArea *view) : viewport(view->viewport())
{
    viewport->installEventFilter(this);
}

// The first `settle` keeps a paint left over from earlier work from being taken for the step's
// own. The step has to cause a paint, since the loop ends on nothing else.
double PaintClock::time(const std::function<void()> &step, bool untilIdle)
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

// Repeats until a pass handles no event. It does not wait for more, so a timer due later is not
// waited for.
void PaintClock::settle()
{
    QCoreApplication::sendPostedEvents();
    while (QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents))
        QCoreApplication::sendPostedEvents();
}

bool PaintClock::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != viewport || event->type() != QEvent::Paint || handing)
        return false;
    handing = true;
    QCoreApplication::sendEvent(viewport, event);
    handing = false;
    // If several paints end in one turn of the loop, the last one's time stands.
    paintEnded = clock.nsecsElapsed();
    painted = true;
    return true;
}
