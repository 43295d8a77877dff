// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QObject;
class QPushButton;
class QTextEdit;

// Where the commands that work on the whole text (save, find, go to line) learn whether it is
// there: while a large file loads, the window shows its first screen only, and they wait.
class WholeText
{
public:
    WholeText() = default;
    virtual ~WholeText() = default;
    WholeText(const WholeText &) = delete;
    WholeText &operator=(const WholeText &) = delete;

    // True while a large file's first screen is shown and the rest of its text is to come.
    virtual bool loading() const = 0;
    // While loading: `slot` (a slot's bare name, taking nothing) of `receiver` is called once
    // the text is whole, after the slots asked for before it and once however often it is asked
    // for; it is dropped when the load is cancelled or fails. `waiting` says what waits, for the
    // status bar ("searching"). False when the text is whole: the caller acts at once.
    virtual bool whenWhole(QObject *receiver, const char *slot, const QString &waiting) = 0;
};

// What the window shows while a large file loads: "Loading NAME… N%" and a Cancel button in the
// status bar, and the edit area taking no keys, pastes or drops until the text is whole.
class LoadProgress : public QWidget
{
    Q_OBJECT

public:
    LoadProgress(QTextEdit *editArea, QWidget *parent);

public slots:
    // `message` non-empty: a load is under way; empty: it has ended.
    void showProgress(const QString &message);

signals:
    void cancelRequested();

private:
    QTextEdit *editor;
    QLabel *label;
    QPushButton *cancelButton;
};
