// SPDX-License-Identifier: MIT
#include "diskwatch.h"

#include <QFileInfo>

DiskWatch::DiskWatch(QObject *parent) : QObject(parent)
{
    connect(&watcher, SIGNAL(fileChanged(QString)), this, SLOT(somethingChanged()));
    connect(&watcher, SIGNAL(directoryChanged(QString)), this, SLOT(somethingChanged()));
}

void DiskWatch::watch(const QString &path)
{
    if (path == watched)
        return;
    if (!watcher.files().isEmpty())
        watcher.removePaths(watcher.files());
    if (!watcher.directories().isEmpty())
        watcher.removePaths(watcher.directories());
    watched = path;
    if (path.isEmpty())
        return;
    // The folder too: a file replaced by a rename, as every safe save replaces it, drops out of
    // the watch, and one that does not exist yet can only be seen coming there.
    watcher.addPath(QFileInfo(path).path());
    if (QFileInfo::exists(path))
        watcher.addPath(path);
}

void DiskWatch::somethingChanged()
{
    if (watched.isEmpty())
        return;
    if (QFileInfo::exists(watched) && !watcher.files().contains(watched))
        watcher.addPath(watched);
    emit changed();
}
