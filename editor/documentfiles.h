// SPDX-License-Identifier: MIT
#pragma once

#include "openedfile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

// The document's file as Folivant opens it, once by name, for a read or a save (see
// common/openedfile.h). Each gives the reason in `problem` when the file cannot be used.

// For reading, with a shared lock, so that a file that another program is writing in place is
// not read half written. `kept` tells where an interrupted save left the old contents: the file
// is still read, as it is.
std::unique_ptr<OpenedFile> openForReading(const QString &path, QString *problem, QByteArray *kept);

// For a save, with the exclusive lock, opened again should another writer have renamed a new
// file over the name before the lock was taken. A file that an interrupted save left torn is
// refused. A file that does not exist yet is no problem: its folder is opened.
std::shared_ptr<OpenedFile> openForSaving(const QString &path, QString *problem);

// Removes what killed saves left beside the file at `path`, by the rules every writer of these
// programs keeps (removeUnfinishedCopies): only under the file's exclusive lock, tried and not
// waited for, so that no save is at work on it. The paths removed, to show; none where the file
// cannot be written or is busy.
QList<QByteArray> removeLeftoversOf(const QString &path);
// What the status bar adds to its message for each of those paths.
QString removedLeftoversText(const QList<QByteArray> &removed);
