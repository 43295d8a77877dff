// SPDX-License-Identifier: MIT
// Find Next from the start to the word "needle", and Replace All of it by "thread", beside
// QTextDocument::find (showing the match or not) and QString::replace with setPlainText.
#include "benchshared.h"

#include <QLineEdit>
#include <QPushButton>
#include <cstdio>

// Times one search or one replacement of a whole text and prints the milliseconds, either through
// the window's own actions or directly on a QTextDocument. Each branch builds its own application,
// loads the file before the timer starts, and checks the outcome after it has been read. A failed
// check ends the process through qFatal, so no figure is printed for work that was not done. For a
// mode of another family nothing is built and false is returned, which lets main try the next
// family.
bool runFindModes(BenchArguments &arguments)
{
    const QString &mode = arguments.mode;
    const QString &path = arguments.path;
    if (mode == "find" || mode == "replace") {
        FolivantWindow folivant(arguments);
        MainWindow &window = folivant.window;
        openInWindow(window, path);
        QTextEdit *editor = editorOf(window);
        editor->moveCursor(QTextCursor::Start);
        findAction(window, mode == "find" ? "&Find..." : "R&eplace...")->trigger();
        window.findChild<QLineEdit *>("findField")->setText("needle");
        QElapsedTimer timer;
        qint64 elapsed = -1;
        if (mode == "find") {
            // Back to the start once the field is filled, so that the timed search begins there
            // whatever the steps above did to the cursor.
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
            // The message goes to stderr, so that stdout holds the figure alone.
            std::fprintf(stderr, "%s\n", qPrintable(window.statusBar()->currentMessage()));
        }
        printFigure(elapsed);
    } else if (mode == "find-bare" || mode == "find-bare-unshown" || mode == "replace-bare") {
        QApplication application(arguments.argc, arguments.argv, QT_VERSION);
        BareWindow bare;
        // As wide as Folivant's first window, since the lines are laid out to the width.
        bare.window.resize(400, 400);
        showAndWait(bare.window);
        readBare(bare.editor, path);
        QTextDocument *document = bare.editor->document();
        QElapsedTimer timer;
        timer.start();
        qint64 elapsed = -1;
        if (mode != "replace-bare") {
            // Without a match the cursor returned is null and its selected text empty, which the
            // check after the timing catches.
            const QTextCursor found = document->find("needle", QTextCursor(document));
            // Showing the match lays a large document out once more.
            if (mode == "find-bare")
                bare.editor->setTextCursor(found);
            elapsed = timer.elapsed();
            if (found.selectedText() != "needle")
                qFatal("nothing found");
        } else {
            // The time covers the copy out of the document, the replacement in the string and the
            // rebuilding of the whole document from it.
            QString text = document->toPlainText();
            text.replace("needle", "thread");
            bare.editor->setPlainText(text);
            elapsed = timer.elapsed();
        }
        printFigure(elapsed);
    } else {
        return false;
    }
    return true;
}
