// SPDX-License-Identifier: MIT
// The resident kilobytes once a file is open in Folivant's window, beside the same text in a
// bare QTextDocument without a widget, and shown in a bare QTextEdit or QPlainTextEdit.
#include "benchshared.h"

#include <QPlainTextEdit>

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
        QMainWindow window;
        QTextEdit *textEdit = mode == "memory-textedit" ? new QTextEdit : nullptr;
        QPlainTextEdit *plainTextEdit = textEdit ? nullptr : new QPlainTextEdit;
        window.setCentralWidget(textEdit ? static_cast<QWidget *>(textEdit) : plainTextEdit);
        window.resize(400, 400);
        showAndWait(window);
        const QString text = readText(path);
        if (textEdit)
            textEdit->setPlainText(text);
        else
            plainTextEdit->setPlainText(text);
        PaintClock::settle();
        printFigure(residentKilobytes());
    } else {
        return false;
    }
    return true;
}
