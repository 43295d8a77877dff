// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QWidget>

class QAction;
class QLabel;
class QPushButton;
class QTextEdit;

// What the window shows while a large file loads: "Loading NAME… N%" and a Cancel button in the
// status bar, the edit area taking no keys, pastes or drops, and the commands that need the
// whole text (save, find, go to line) unavailable until it is there.
class LoadProgress : public QWidget
{
    Q_OBJECT

public:
    LoadProgress(QTextEdit *editArea, const QList<QAction *> &needingWholeText,
                 const QList<QWidget *> &widgetsNeedingWholeText, QWidget *parent);

public slots:
    // `message` non-empty: a load is under way; empty: it has ended.
    void showProgress(const QString &message);

signals:
    void cancelRequested();

private:
    QTextEdit *editor;
    QList<QAction *> actions;
    QList<QWidget *> widgets;
    QLabel *label;
    QPushButton *cancelButton;
};
