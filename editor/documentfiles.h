// SPDX-License-Identifier: MIT
#pragma once

#include "openedfile.h"

#include <QByteArray>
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
