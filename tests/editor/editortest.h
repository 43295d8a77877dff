// SPDX-License-Identifier: MIT
#pragma once

// What the editor's in-process tests share: a store of settings and a home of their own, the
// offscreen platform, and modal boxes and file dialogs answered from the event loop.
#include "filesupport.h"
#include "mainwindow.h"
#include "resourcebundle.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>
#include <functional>

inline QAction *findAction(QWidget &window, const QString &text)
{
    for (QAction *action : window.findChildren<QAction *>()) {
        if (action->text() == text)
            return action;
    }
    qFatal("no action %s", qPrintable(text));
}

inline QTextEdit *editorOf(QMainWindow &window)
{
    return qobject_cast<QTextEdit *>(window.centralWidget());
}

// A message box's buttons, sorted, the default one and the Escape one marked.
inline QStringList buttonsOf(const QMessageBox *box)
{
    QStringList texts;
    for (QAbstractButton *button : box->buttons()) {
        QString text = button->text().remove('&');
        if (button == box->defaultButton())
            text += " (default)";
        if (button == box->escapeButton())
            text += " (Escape)";
        texts << text;
    }
    texts.sort();
    return texts;
}

// What the next message box showed, once answerNextBox() has answered it. While it lives it
// waits for the box; it must outlive the call that shows the box.
struct BoxSeen : QObject
{
    bool answered = false; // the button asked for was there and was pressed
    QString title;
    QString text;
    QStringList buttons; // as buttonsOf() gives them
};

// From the event loop, once the next message box is up: notes what it shows and answers it with
// its button labelled `button`, or with the Escape key for "Escape". A box without that button
// is rejected unanswered, so that a wrong label fails the test's checks instead of hanging it.
inline void answerNextBox(BoxSeen &seen, const QString &button)
{
    QTimer::singleShot(0, &seen, [&seen, button] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            answerNextBox(seen, button);
            return;
        }
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.buttons = buttonsOf(box);
        if (button == "Escape") {
            QTest::keyClick(box, Qt::Key_Escape);
            seen.answered = true;
            return;
        }
        for (QAbstractButton *shown : box->buttons()) {
            if (shown->text().remove('&') == button) {
                seen.answered = true;
                shown->click();
                return;
            }
        }
        box->reject();
    });
}

// Answers the modal boxes and file dialogs that come up, in order, one step for each, from the
// event loop. A step may wait until its modal widget is ready (a file dialog until its folder is
// listed and it would return the path), and it is done only once its widget has closed: a step
// whose action did not take is tried again. Every box seen is recorded; a modal widget beyond the
// script is rejected and recorded too, so a test sees it instead of hanging on it.
class ModalScript : public QObject
{
public:
    struct Seen
    {
        QString kind; // "box" or "dialog"
        QString title;
        QString text;
        QStringList buttons; // a box's, in order; the default one and the Escape one marked
    };
    enum class Step { NotMine, NotReady, Acted };

    // A message box answered with `button`.
    ModalScript &press(QMessageBox::StandardButton button)
    {
        steps.append([button](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box || !box->button(button))
                return Step::NotMine;
            box->button(button)->click();
            return Step::Acted;
        });
        return *this;
    }
    // A message box answered with its button labelled `text`.
    ModalScript &pressLabelled(const QString &text)
    {
        steps.append([text](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box)
                return Step::NotMine;
            for (QAbstractButton *button : box->buttons()) {
                if (button->text() == text) {
                    button->click();
                    return Step::Acted;
                }
            }
            return Step::NotMine;
        });
        return *this;
    }
    // A file dialog given `path`, or cancelled when `path` is empty. The path is given only
    // once the dialog has listed its folder and would return exactly that path, so that a
    // listing that comes in late cannot change the choice.
    ModalScript &choose(const QString &path)
    {
        steps.append([this, path](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            if (!dialog)
                return Step::NotMine;
            if (path.isEmpty()) {
                dialog->reject();
                return Step::Acted;
            }
            if (!folderListed(dialog, QFileInfo(path).absolutePath()))
                return Step::NotReady;
            if (dialog->selectedFiles() != QStringList{path}) {
                // selectFile() leaves the name field alone while it has the focus, as it
                // has once the dialog is active: the name is typed in, as a user would.
                auto *nameField = dialog->findChild<QLineEdit *>("fileNameEdit");
                if (nameField)
                    nameField->setText(QFileInfo(path).fileName());
                return Step::NotReady;
            }
            static_cast<QDialog *>(dialog)->done(QDialog::Accepted);
            return Step::Acted;
        });
        return *this;
    }
    ModalScript &cancelDialog() { return choose(QString()); }
    // Any other modal widget, answered by `step`, which says whether it was the one expected.
    ModalScript &act(std::function<bool(QWidget *)> step)
    {
        steps.append([step = std::move(step)](QWidget *modal) {
            return step(modal) ? Step::Acted : Step::NotMine;
        });
        return *this;
    }
    // A message box closed with the Escape key.
    ModalScript &escape()
    {
        steps.append([](QWidget *modal) {
            if (!qobject_cast<QMessageBox *>(modal))
                return Step::NotMine;
            QTest::keyClick(modal, Qt::Key_Escape);
            return Step::Acted;
        });
        return *this;
    }

    ModalScript()
    {
        timer.setInterval(5);
        connect(&timer, &QTimer::timeout, this, [this] { answer(); });
        timer.start();
    }

    // Every step done: the last one's widget has closed, even if no tick has seen it yet.
    bool finished() const { return next + (actedStillOpen() ? 0 : pending) == steps.size(); }
    QList<Seen> seen;
    int unexpected = 0;

private:
    // The dialog shows `folder` and its model has listed it: the model said so, or it already
    // holds every entry that the folder has (a dialog that opens on the folder it showed last
    // may have listed it before this script first saw it).
    bool folderListed(QFileDialog *dialog, const QString &folder)
    {
        auto *model = dialog->findChild<QFileSystemModel *>();
        if (!model)
            return false;
        if (listingOf != dialog) {
            listingOf = dialog;
            listed.clear();
            connect(model, &QFileSystemModel::directoryLoaded, this,
                    [this](const QString &loaded) { listed << QDir(loaded).absolutePath(); });
            dialog->setDirectory(folder);
        }
        if (QDir(dialog->directory()).absolutePath() != folder)
            return false;
        const auto entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size();
        return listed.contains(folder) || model->rowCount(model->index(folder)) == entries;
    }

    bool actedStillOpen() const { return acted && acted->isVisible(); }

    void answer()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (pending) {
            // Done once the widget acted on has closed; tried again while it stays.
            if (actedStillOpen() && acted == modal) {
                steps.at(next)(modal);
                return;
            }
            pending = 0;
            acted = nullptr;
            ++next;
        }
        if (!modal || !modal->isVisible())
            return;
        if (modal != current) {
            current = modal;
            Seen record;
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                record = {QStringLiteral("box"), box->windowTitle(), box->text(), buttonsOf(box)};
            else
                record = {QStringLiteral("dialog"), modal->windowTitle(), QString(), {}};
            seen.append(record);
        }
        const Step step = next < steps.size() ? steps.at(next)(modal) : Step::NotMine;
        if (step == Step::Acted) {
            acted = modal;
            pending = 1;
            return;
        }
        if (step == Step::NotReady)
            return;
        ++unexpected;
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
    }

    QList<std::function<Step(QWidget *)>> steps;
    int next = 0;
    QPointer<QWidget> current;
    QPointer<QWidget> acted;
    int pending = 0; // 1 while the step acted on `acted` waits to see it closed
    QPointer<QFileDialog> listingOf;
    QStringList listed;
    QTimer timer;
};

// File > Open, its dialog given `path`, and nothing else asked; false, with the reason logged,
// when anything else came.
inline bool openFile(QMainWindow &window, const QString &path)
{
    ModalScript script;
    script.choose(path);
    findAction(window, "&Open...")->trigger();
    if (!script.finished() || script.unexpected != 0) {
        qWarning("File > Open of %s: %d modal widgets seen, %d unexpected", qPrintable(path),
                 int(script.seen.size()), script.unexpected);
        return false;
    }
    return true;
}

// As the program's main: Qt 5 takes a picture's @2x form only when asked.
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
#define FOLIVANT_HIGH_DPI_PIXMAPS QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
#else
#define FOLIVANT_HIGH_DPI_PIXMAPS
#endif

// Runs a test class with its settings and home in a fresh folder, on the offscreen platform.
#define FOLIVANT_TEST_MAIN(TestClass)                                                              \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        QTemporaryDir home;                                                                        \
        qputenv("HOME", home.path().toLocal8Bit());                                                \
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());                       \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                   \
        QStandardPaths::setTestModeEnabled(true);                                                  \
        registerResourceBundle();                                                                  \
        FOLIVANT_HIGH_DPI_PIXMAPS                                                                  \
        QApplication application(argc, argv);                                                      \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
