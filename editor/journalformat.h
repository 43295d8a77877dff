// SPDX-License-Identifier: MIT
#pragma once

#include "documenttext.h"
#include "lineends.h"
#include "piecetable.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <sys/stat.h>

// The recovery journal of one document: what the document started from (its base) and every
// edit since, appended as it happens, so that the text can be rebuilt after the editor dies.
// Its texts are as JournalText holds them.

// What the journal says the document started from.
struct JournalBase
{
    bool untitled = true;
    QString path;
    struct stat status
    {
    };
    QByteArray hash; // of the file's bytes, as DiskState keeps it
    TextEncoding encoding;
    LineEnd usualLineEnd = LineEnd::LineFeed;
    qint64 baseLength = 0; // of the base's text, as the journal holds it
    qint64 processId = 0;
    qint64 startedMs = 0; // since the epoch
};

// One record of a journal file, which after its first line is records one after another. On the
// disk a record is the length of type and payload, the type, the payload (QDataStream at Qt 5.15
// on both builds) and the CRC-32 of type and payload; the numbers big-endian, as QDataStream
// writes them.
struct JournalRecord
{
    char type = 0;
    QByteArray payload;

    // What comes before the payload and after it, apart from it, so that a large payload (an
    // edit may hold the whole text) is written as it is.
    QByteArray head() const;
    QByteArray tail() const;
    QByteArray bytes() const { return head() + payload + tail(); }

    // What every journal file begins with.
    static QByteArray fileStart();
    static JournalRecord base(const JournalBase &base);
    static JournalRecord baseBytes(const QByteArray &bytes);
    static JournalRecord edit(qint64 position, qint64 removed, const QString &inserted);
    // The whole document as pieces: what a compacted journal holds after its base.
    static JournalRecord pieces(const PieceTable &pieces);
};

// A journal read back: up to its last whole record when the rest is cut off or damaged.
struct JournalContents
{
    bool readable = false; // false: not a journal at all, or its base is lost
    bool damaged = false;  // records after the last whole one were dropped
    JournalBase base;
    std::optional<QByteArray> baseBytes; // the file's bytes, for untitled and small files
    PieceTable pieces;
    qint64 lastChangeMs = 0;
};
JournalContents readJournal(const QString &path);
