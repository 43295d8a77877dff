// SPDX-License-Identifier: MIT
#pragma once

#include <QFileSystemWatcher>
#include <QObject>

class MainWindow;

// The document's file watched on disk, so that another program's change is asked about at once
// while the window is active, as it is when the window becomes active; and File > Reload.
class DiskWatch : public QObject
{
    Q_OBJECT

public:
    explicit DiskWatch(MainWindow *window);

    // The file to watch now: the document's, or none.
    void watch(const QString &path);

public slots:
    // File > Reload: the file read again, after the save question when the text is modified.
    void reload();

private slots:
    void somethingChanged();

private:
    MainWindow *window;
    QFileSystemWatcher watcher;
    QString watched;
};
