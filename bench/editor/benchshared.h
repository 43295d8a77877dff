// SPDX-License-Identifier: MIT
#pragma once

// What benchfolivant's families of modes share: the command line, the bare window they are
// measured against, opening a file as File > Open does after its dialog, posted keys, and a clock
// from an event to the end of the paint that follows it.
#include "editortest.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QSize>
#include <QString>
#include <functional>

// One run's command line: `benchfolivant MODE [FILE] [MORE]`, and the clock since main began.
struct BenchArguments
{
    int argc;
    char **argv;
    QString mode;
    QString path;
    QElapsedTimer sinceStart;
};

// Each family of modes runs its own and returns true, having printed its figures, or returns
// false for a mode that is not its own.
bool runStartupAndOpenModes(BenchArguments &arguments);
bool runFindModes(BenchArguments &arguments);
bool runTypingModes(BenchArguments &arguments);
bool runStepModes(BenchArguments &arguments);
bool runMemoryModes(BenchArguments &arguments);

// The one figure most modes print.
void printFigure(qint64 figure);

void showAndWait(QWidget &window);

// Folivant's window as the program starts it, its resources registered before the application,
// shown and exposed.
struct FolivantWindow
{
    struct Resources
    {
        Resources() { registerResourceBundle(); }
    };
    Resources resources;
    QApplication application;
    MainWindow window;
    explicit FolivantWindow(BenchArguments &arguments)
        : application(arguments.argc, arguments.argv, QT_VERSION)
    {
        showAndWait(window);
    }
};

// The bare program: a main window holding a text edit.
struct BareWindow
{
    QMainWindow window;
    QTextEdit *editor = new QTextEdit;
    BareWindow() { window.setCentralWidget(editor); }
};

// A bare `QTextEdit` or `QPlainTextEdit` alone in a main window of `size`, shown and exposed.
struct BareEditWindow
{
    QMainWindow window;
    QTextEdit *textEdit = nullptr;
    QPlainTextEdit *plainTextEdit = nullptr;
    BareEditWindow(bool plain, const QSize &size);
    void setPlainText(const QString &text);
};

// The file opened as a dropped one is, by the window's document controller: what File > Open
// does once its dialog has given the name, without the dialog's own time.
qint64 openInWindow(MainWindow &window, const QString &path);
void readBare(QTextEdit *editor, const QString &path);
QString readText(const QString &path);

// The resident set of this process, in kilobytes.
long residentKilobytes();

// The third argument as WIDTHxHEIGHT, 400x400 if there is none.
QSize sizeArgument(const BenchArguments &arguments);

void postKey(QWidget *target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             const QString &text = QString());

// Times from an event to the end of the next paint of a view's viewport. The paint is handed on
// to the view from within the filter, so that the clock stops once it is drawn.
class PaintClock : public QObject
{
public:
    explicit PaintClock(QAbstractScrollArea *view);

    // Runs `step`, whose events are posted, and returns the milliseconds until the paint after
    // them has ended, or until the event loop is idle after it.
    double time(const std::function<void()> &step, bool untilIdle = false);

    static void settle();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *viewport;
    QElapsedTimer clock;
    qint64 paintEnded = 0;
    bool painted = false;
    bool handing = false;
};
