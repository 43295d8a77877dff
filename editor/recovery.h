// SPDX-License-Identifier: MIT
#pragma once

#include "journalformat.h"

#include <QList>
#include <QString>
#include <optional>

class QWidget;

// Journals left behind by editors that died: which can be offered back, and the questions that
// offer them. A journal that a live editor holds is never touched.
namespace Recovery {

struct Found
{
    QString journalPath;
    JournalContents contents;
};

// What the journals of the file at `path` say: whether a live editor has it open, and the
// newest journal of a dead one that holds changes. Dead journals without changes are removed.
struct OfFile
{
    std::optional<qint64> liveProcess;
    std::optional<Found> recoverable;
};
OfFile journalsOf(const QString &path, const QString &ownJournal, QStringList *setAside);

// Dead editors' journals with changes, newest first.
QList<Found> orphans(QStringList *setAside);

enum class Answer { Recover, Discard, OpenWithoutRecovering };
// "Folivant was not closed properly. ..." with Recover (the default), Discard and Open Without
// Recovering; `changedOnDisk` adds that the file has changed since.
Answer askToRecover(QWidget *parent, const Found &found, bool changedOnDisk);
// "'%1' is already open in another Folivant window (process %2)." True for Open Anyway.
bool askToOpenAnyway(QWidget *parent, const QString &path, qint64 process);

} // namespace Recovery
