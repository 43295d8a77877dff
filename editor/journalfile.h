// SPDX-License-Identifier: MIT
#pragma once

#include "journalformat.h"
#include "piecetable.h"

#include <QByteArray>
#include <QString>
#include <optional>

// Appends to a journal file that it holds locked.
class JournalFile
{
public:
    JournalFile() = default;
    JournalFile(const JournalFile &) = delete;
    JournalFile &operator=(const JournalFile &) = delete;
    ~JournalFile();

    // A new journal at `path` (mode 600), locked, holding `base`. False, with `problem` set,
    // when it cannot be made.
    bool create(const QString &path, const JournalBase &base, QString *problem);
    // Whether another process holds the journal at `path` locked.
    static bool heldByAnother(const QString &path);

    bool isOpen() const { return descriptor >= 0; }
    const QString &path() const { return filePath; }
    bool appendBaseBytes(const QByteArray &bytes, QString *problem);
    bool appendEdit(qint64 position, qint64 removed, const QString &inserted, QString *problem);
    // The journal at `path`, made anew as its base and `pieces` and held from then on: written
    // beside it, locked, and renamed over it, so that it is never seen half written or
    // unlocked. Compacts this journal, or takes over a dead editor's.
    bool rewrite(const QString &path, const JournalBase &base,
                 const std::optional<QByteArray> &baseBytes, const PieceTable &pieces,
                 QString *problem);
    bool sync(QString *problem);
    // Removes the journal: nothing is left to recover.
    void remove();
    qint64 size() const { return written; }

private:
    bool append(const JournalRecord &record, QString *problem);
    void close();

    int descriptor = -1;
    QString filePath;
    qint64 written = 0;
};
