// SPDX-License-Identifier: MIT
#pragma once

#include <QFileSystemWatcher>
#include <QObject>

// The document's file watched on disk, so that another program's change can be asked about at
// once instead of only when the window next becomes active.
class DiskWatch : public QObject
{
    Q_OBJECT

public:
    explicit DiskWatch(QObject *parent = nullptr);

    // The file to watch now: the document's, or none.
    void watch(const QString &path);

signals:
    // The file, or its folder, may have changed.
    void changed();

private slots:
    void somethingChanged();

private:
    QFileSystemWatcher watcher;
    QString watched;
};
