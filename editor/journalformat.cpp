// SPDX-License-Identifier: MIT
#include "journalformat.h"

#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <utility>
#include <vector>
#include <zlib.h>

namespace {

// Turns a document's journal into bytes and back. The static makers of JournalRecord pack their
// values into a payload through payloadOf(), and head() and tail() frame it with a length, a type
// and a checksum. readJournal() checks the first line, then takes the records in file order,
// applying them to the contents built so far. A base must come first, since edits and pieces are
// measured against it. The first bad record ends the reading, and what the records before it built
// is kept.
const char magic[] = "FOLIVANT JOURNAL 1\n";
// The array is 20 bytes with its closing zero; only the 19 before it go to the file.
const qint64 magicSize = sizeof magic - 1;
// A journal larger than this is not read back: no document's journal grows so large.
const qint64 readLimit = qint64(1) << 30;

enum RecordType : char {
    baseRecord = 'B',
    baseBytesRecord = 'Y',
    editRecord = 'E',
    piecesRecord = 'P',
};

template <typename Write>
QByteArray payloadOf(Write write)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    // Writer and reader must name the same version before the first value passes, because
    // QDataStream's layout of a type can differ between versions.
    out.setVersion(QDataStream::Qt_5_15);
    write(out);
    return payload;
}

// Shifting gives big-endian bytes whatever the machine's own order: 258 becomes 00 00 01 02.
void putNumber(QByteArray &bytes, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(static_cast<char>((value >> shift) & 0xff));
}

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

bool readBase(QDataStream &in, JournalBase *base)
{
    // The stat fields differ in width between systems, so they travel as 64-bit numbers and are
    // narrowed here. The order must stay that of JournalRecord::base().
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedSeconds = 0;
    qint64 modifiedNs = 0;
    qint64 changedSeconds = 0;
    qint64 changedNs = 0;
    qint32 usual = 0;
    in >> base->untitled >> base->path >> device >> inode >> size >> modifiedSeconds >>
        modifiedNs >> changedSeconds >> changedNs >> base->hash >> base->encoding.name >>
        base->encoding.byteOrderMark >> usual >> base->baseLength >> base->processId >>
        base->startedMs;
    base->status.st_dev = static_cast<dev_t>(device);
    base->status.st_ino = static_cast<ino_t>(inode);
    base->status.st_size = static_cast<off_t>(size);
    base->status.st_mtim.tv_sec = static_cast<time_t>(modifiedSeconds);
    base->status.st_mtim.tv_nsec = static_cast<long>(modifiedNs);
    base->status.st_ctim.tv_sec = static_cast<time_t>(changedSeconds);
    base->status.st_ctim.tv_nsec = static_cast<long>(changedNs);
    base->usualLineEnd = static_cast<LineEnd>(qBound(0, int(usual), 2));
    // A failed read leaves the stream's status set, so one check at the end covers all the fields.
    // The caller checks baseLength's upper bound.
    return in.status() == QDataStream::Ok && base->baseLength >= 0;
}

} // namespace

QByteArray JournalRecord::head() const
{
    QByteArray bytes;
    // The length counts the type byte too. An edit inserting one letter has a payload of 8 + 8 + 6
    // + 8 = 30 bytes, so 31 is written.
    putNumber(bytes, static_cast<quint32>(payload.size() + 1));
    bytes.append(type);
    return bytes;
}

QByteArray JournalRecord::tail() const
{
    // The second call goes on from the first one's result, which gives the same checksum as one
    // run over type and payload side by side, the way readJournal() checks it.
    uLong checksum = crc32(0, reinterpret_cast<const Bytef *>(&type), 1);
    checksum = crc32(checksum, reinterpret_cast<const Bytef *>(payload.constData()),
                     static_cast<uInt>(payload.size()));
    QByteArray bytes;
    putNumber(bytes, static_cast<quint32>(checksum));
    return bytes;
}

QByteArray JournalRecord::fileStart()
{
    return QByteArray(magic, magicSize);
}

JournalRecord JournalRecord::base(const JournalBase &base)
{
    return {baseRecord, payloadOf([&base](QDataStream &out) {
                const struct stat &s = base.status;
                out << base.untitled << base.path << quint64(s.st_dev) << quint64(s.st_ino)
                    << qint64(s.st_size) << qint64(s.st_mtim.tv_sec) << qint64(s.st_mtim.tv_nsec)
                    << qint64(s.st_ctim.tv_sec) << qint64(s.st_ctim.tv_nsec) << base.hash
                    << base.encoding.name << base.encoding.byteOrderMark
                    << qint32(base.usualLineEnd) << base.baseLength << base.processId
                    << base.startedMs;
            })};
}

JournalRecord JournalRecord::baseBytes(const QByteArray &bytes)
{
    return {baseBytesRecord, payloadOf([&bytes](QDataStream &out) { out << bytes; })};
}

JournalRecord JournalRecord::edit(qint64 position, qint64 removed, const QString &inserted)
{
    return {editRecord, payloadOf([&](QDataStream &out) {
                out << position << removed << inserted << nowMs();
            })};
}

JournalRecord JournalRecord::pieces(const PieceTable &pieces)
{
    return {piecesRecord, payloadOf([&pieces](QDataStream &out) {
                // The count goes first, as nothing else tells the reader where the pieces stop and
                // the typed text begins.
                out << quint32(pieces.pieces().size());
                for (const PieceTable::Piece &piece : pieces.pieces())
                    out << piece.fromBase << piece.start << piece.length;
                out << pieces.typed() << nowMs();
            })};
}

JournalContents readJournal(const QString &path)
{
    JournalContents contents;
    QFile file(path);
    // A file that cannot be opened or is too large, like one with another first line, gives
    // contents with both readable and damaged false.
    if (!file.open(QIODevice::ReadOnly) || file.size() > readLimit)
        return contents;
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith(QByteArray(magic, magicSize)))
        return contents;
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_15);
    in.skipRawData(static_cast<int>(magicSize));
    bool haveBase = false;
    while (!in.atEnd()) {
        quint32 size = 0;
        in >> size;
        // The buffer is never larger than the file, so a garbled length near 4 GB does not claim
        // that much memory before the check below turns it down.
        QByteArray body(static_cast<int>(qMin<quint64>(size, quint64(bytes.size()))), '\0');
        quint32 checksum = 0;
        // A record cut off midway ends here. A size of 0 is refused too, because the type is read
        // from the first byte of the body.
        if (in.status() != QDataStream::Ok || size == 0 || size > quint64(bytes.size()) ||
            in.readRawData(body.data(), static_cast<int>(size)) != static_cast<int>(size)) {
            contents.damaged = true;
            break;
        }
        in >> checksum;
        if (in.status() != QDataStream::Ok ||
            checksum != crc32(0, reinterpret_cast<const Bytef *>(body.constData()),
                              static_cast<uInt>(body.size()))) {
            contents.damaged = true;
            break;
        }
        // A stream of its own keeps a short payload from reading on into the next record.
        QDataStream record(body.mid(1));
        record.setVersion(QDataStream::Qt_5_15);
        const char type = body.at(0);
        bool whole = true;
        // A second base, or an unknown type after the base, matches no branch here and is passed
        // over with whole still true.
        if (type == baseRecord && !haveBase) {
            whole = readBase(record, &contents.base) &&
                    contents.base.baseLength <= PieceTable::maximumLength;
            haveBase = whole;
            contents.pieces = PieceTable(contents.base.baseLength);
            contents.lastChangeMs = contents.base.startedMs;
        } else if (!haveBase) {
            whole = false;
        } else if (type == baseBytesRecord) {
            QByteArray baseBytes;
            record >> baseBytes;
            whole = record.status() == QDataStream::Ok;
            if (whole)
                contents.baseBytes = baseBytes;
        } else if (type == editRecord) {
            qint64 position = 0;
            qint64 removed = 0;
            QString inserted;
            qint64 when = 0;
            record >> position >> removed >> inserted >> when;
            // Later positions count on this edit, so one that replace() turns down ends the
            // reading as a broken record does.
            whole = record.status() == QDataStream::Ok &&
                    contents.pieces.replace(position, removed, inserted);
            if (whole)
                contents.lastChangeMs = when;
        } else if (type == piecesRecord) {
            quint32 count = 0;
            record >> count;
            std::vector<PieceTable::Piece> pieces;
            // The count comes from the file, so no memory is reserved by it, and the loop stops at
            // the first failed read.
            for (quint32 i = 0; i < count && record.status() == QDataStream::Ok; ++i) {
                PieceTable::Piece piece;
                record >> piece.fromBase >> piece.start >> piece.length;
                pieces.push_back(piece);
            }
            QString typed;
            qint64 when = 0;
            record >> typed >> when;
            whole = record.status() == QDataStream::Ok;
            qint64 total = 0;
            for (const PieceTable::Piece &piece : pieces) {
                const qint64 limit = piece.fromBase ? contents.base.baseLength : typed.size();
                // The start is held to the limit first, so limit - start cannot go below zero, and
                // no sum is formed that might overflow. With a limit of 10, a piece of length 3
                // from 8 fails, since only 2 are left. The running total is bounded in the same
                // way.
                whole = whole && piece.start >= 0 && piece.length >= 0 && piece.start <= limit &&
                        piece.length <= limit - piece.start &&
                        piece.length <= PieceTable::maximumLength - total;
                if (whole)
                    total += piece.length;
            }
            if (whole) {
                // This replaces the whole table, earlier edits included; edits that follow in the
                // file apply on top of it.
                contents.pieces = PieceTable::fromPieces(contents.base.baseLength,
                                                         std::move(pieces), std::move(typed));
                contents.lastChangeMs = when;
            }
        }
        if (!whole) {
            contents.damaged = true;
            break;
        }
    }
    contents.readable = haveBase;
    return contents;
}
