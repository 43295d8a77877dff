// SPDX-License-Identifier: MIT
// The resident kilobytes once a file is open in Folivant's window, beside the same text in a
// bare QTextDocument without a widget, and shown in a bare QTextEdit or QPlainTextEdit.
#include "benchshared.h"

bool runMemoryModes(BenchArguments &arguments)
{
    const QString &mode = arguments.mode;
    const QString &path = arguments.path;
    if (mode == "memory") {
        FolivantWindow folivant(arguments);
        MainWindow &window = folivant.window;
        openInWindow(window, path);
        PaintClock::settle();
        printFigure(residentKilobytes());
    } else if (mode == "memory-document") {
        QApplication application(arguments.argc, arguments.argv, QT_VERSION);
        QTextDocument document;
        document.setPlainText(readText(path));
        printFigure(residentKilobytes());
    } else if (mode == "memory-textedit" || mode == "memory-plaintextedit") {
        QApplication application(arguments.argc, arguments.argv, QT_VERSION);
        BareEditWindow bare(mode == "memory-plaintextedit", QSize(400, 400));
        bare.setPlainText(readText(path));
        PaintClock::settle();
        printFigure(residentKilobytes());
    } else {
        return false;
    }
    return true;
}
