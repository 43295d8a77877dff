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

// Answers the modal boxes and file dialogs that come up, in order, one step for each. Every box
// seen is recorded; a modal widget beyond the script is rejected and recorded too, so a test
// sees it instead of hanging on it.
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

    // A message box answered with `button`.
    ModalScript &press(QMessageBox::StandardButton button)
    {
        steps.append([button](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box || !box->button(button))
                return false;
            box->button(button)->click();
            return true;
        });
        return *this;
    }
    // A message box answered with its button labelled `text`.
    ModalScript &pressLabelled(const QString &text)
    {
        steps.append([text](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box)
                return false;
            for (QAbstractButton *button : box->buttons()) {
                if (button->text() == text) {
                    button->click();
                    return true;
                }
            }
            return false;
        });
        return *this;
    }
    // A file dialog given `path`, or cancelled when `path` is empty.
    ModalScript &choose(const QString &path)
    {
        steps.append([path](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            if (!dialog)
                return false;
            if (path.isEmpty()) {
                dialog->reject();
            } else {
                dialog->selectFile(path);
                static_cast<QDialog *>(dialog)->done(QDialog::Accepted);
            }
            return true;
        });
        return *this;
    }
    ModalScript &cancelDialog() { return choose(QString()); }
    // Any other modal widget, answered by `step`, which says whether it was the one expected.
    ModalScript &act(std::function<bool(QWidget *)> step)
    {
        steps.append(std::move(step));
        return *this;
    }
    // A message box closed with the Escape key.
    ModalScript &escape()
    {
        steps.append([](QWidget *modal) {
            if (!qobject_cast<QMessageBox *>(modal))
                return false;
            QTest::keyClick(modal, Qt::Key_Escape);
            return true;
        });
        return *this;
    }

    ModalScript()
    {
        timer.setInterval(5);
        connect(&timer, &QTimer::timeout, this, [this] { answer(); });
        timer.start();
    }

    bool finished() const { return next == steps.size(); }
    QList<Seen> seen;
    int unexpected = 0;

private:
    static QStringList buttonsOf(QMessageBox *box)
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

    void answer()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == lastAnswered || !modal->isVisible())
            return;
        lastAnswered = modal;
        Seen record;
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            record = {QStringLiteral("box"), box->windowTitle(), box->text(), buttonsOf(box)};
        else
            record = {QStringLiteral("dialog"), modal->windowTitle(), QString(), {}};
        seen.append(record);
        if (next < steps.size() && steps.at(next)(modal)) {
            ++next;
            return;
        }
        ++unexpected;
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
    }

    QList<std::function<bool(QWidget *)>> steps;
    int next = 0;
    QPointer<QWidget> lastAnswered;
    QTimer timer;
};

// File > Open, its dialog given `path`, and nothing else asked.
inline void openFile(QMainWindow &window, const QString &path)
{
    ModalScript script;
    script.choose(path);
    findAction(window, "&Open...")->trigger();
    QVERIFY(script.finished());
    QCOMPARE(script.unexpected, 0);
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
