// SPDX-License-Identifier: MIT
// One measurement per run, printed in milliseconds: Folivant's start-up, Open and Save through
// the window's own actions, each beside its bare Qt counterpart.
// usage: benchfolivant startup|startup-bare
//        benchfolivant open|open-bare|save|save-bare FILE
//        benchfolivant find|find-bare|find-bare-unshown FILE
//                                   (Find Next from the start to the word "needle"; the bare one
//                                   shows the match, as an editor must, or only finds it)
//        benchfolivant replace|replace-bare FILE  (every "needle" replaced by "thread")
//        benchfolivant type|type-unjournalled|type-journal-bytes FILE
//                                   (100 keys typed in the middle of the file, with the recovery
//                                   journal, with it paused, or the journal's bytes per key)
#include "documentjournal.h"
#include "editortest.h"

#include <QDockWidget>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextStream>
#include <cstdio>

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

qint64 openThroughAction(MainWindow &window, const QString &path)
{
    ModalScript script;
    script.choose(path);
    QElapsedTimer timer;
    timer.start();
    findAction(window, "&Open...")->trigger();
    const qint64 elapsed = timer.elapsed();
    if (!script.finished() || editorOf(window)->document()->isEmpty())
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
        elapsed = openThroughAction(window, path);
        if (mode == "save") {
            QElapsedTimer timer;
            timer.start();
            findAction(window, "&Save")->trigger();
            elapsed = timer.elapsed();
            if (window.statusBar()->currentMessage() != "File saved")
                qFatal("the file was not saved");
        }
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
        openThroughAction(window, path);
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
        openThroughAction(window, path);
        auto *journal = window.findChild<DocumentJournal *>();
        if (!journal)
            qFatal("no journal");
        if (mode == "type-unjournalled")
            journal->pause();
        QTextEdit *editor = editorOf(window);
        QTextCursor middle(
            editor->document()->findBlockByNumber(editor->document()->blockCount() / 2));
        editor->setTextCursor(middle);
        const qint64 before = journal->bytesWritten();
        const int keys = 100;
        QElapsedTimer timer;
        timer.start();
        for (int key = 0; key < keys; ++key) {
            QTest::keyClick(editor, static_cast<char>('a' + key % 26));
            QCoreApplication::processEvents();
        }
        elapsed = timer.elapsed();
        if (mode == "type-journal-bytes")
            elapsed = (journal->bytesWritten() - before) / keys;
    } else {
        std::fprintf(stderr, "usage: benchfolivant startup|startup-bare|open|open-bare|save|"
                             "save-bare|find|find-bare|find-bare-unshown|replace|replace-bare|type|"
                             "type-unjournalled|type-journal-bytes [FILE]\n");
        return 2;
    }
    std::printf("%lld\n", static_cast<long long>(elapsed));
    return 0;
}
