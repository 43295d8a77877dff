// SPDX-License-Identifier: MIT
#include "journal.h"

#include "lineendtable.h"

#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <zlib.h>

namespace {

// Keeps a document's changes in a file from which its text can be rebuilt. The file holds the
// magic, a base record naming what was opened, and then checksummed records of edits, of the
// base's bytes or of a whole piece table. JournalFile writes them through one locked descriptor,
// and readJournal() replays them in order into a PieceTable, stopping at the first damaged one.
// The table describes the text as stretches of the base and of the typed text, so the base's own
// text is needed only in PieceTable::text(). JournalText turns the document's line breaks into
// journal characters and back.
const char magic[] = "FOLIVANT JOURNAL 1\n";
// Less one for the terminating zero, which is not written to the file.
const qint64 magicSize = sizeof magic - 1;
// A journal larger than this is not read back: no document's journal grows so large.
const qint64 readLimit = qint64(1) << 30;
// No text is longer: a string holds no more on Qt 5.
const qint64 maximumLength = (qint64(1) << 31) - 64;

// These letters stand in the files, so changing one makes the records already written unreadable
// as what they are.
enum RecordType : char {
    baseRecord = 'B',
    baseBytesRecord = 'Y',
    editRecord = 'E',
    piecesRecord = 'P',
};

// A break that keeps a line end of its own, by the end it keeps.
const char16_t ownEndMarks[] = {0xd800, 0xd801, 0xd802};

// The end's number is the index into the marks: 1 gives 0xd801.
QChar markOf(LineEnd end)
{
    return QChar(ownEndMarks[static_cast<int>(end)]);
}

// The reverse of markOf(); any other character, a plain '\n' included, gives nullopt.
std::optional<LineEnd> endOfMark(QChar character)
{
    for (int end = 0; end < 3; ++end) {
        if (character.unicode() == ownEndMarks[end])
            return static_cast<LineEnd>(end);
    }
    return std::nullopt;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// write() may take only part of the bytes, so the rest is offered again until none is left. After
// a failure some bytes may already be in the file; append() takes them back.
bool writeAll(int descriptor, const QByteArray &bytes, QString *problem)
{
    const char *data = bytes.constData();
    auto left = static_cast<size_t>(bytes.size());
    while (left > 0) {
        const ssize_t count = ::write(descriptor, data, left);
        if (count < 0) {
            // A signal interrupted the call before anything was written, so it is simply repeated.
            if (errno == EINTR)
                continue;
            *problem = systemError(errno);
            return false;
        }
        data += count;
        left -= static_cast<size_t>(count);
    }
    return true;
}

// A record's frame around its payload: the length of type and payload, the type, and after
// the payload the CRC-32 of type and payload; big-endian, as QDataStream writes.
struct Frame
{
    QByteArray head;
    QByteArray tail;
};

// The length counts the type byte too: a payload of 10 bytes gets the length 11 and takes 4 + 1 +
// 10 + 4 = 19 bytes in the file.
Frame frameOf(char type, const QByteArray &payload)
{
    const auto put = [](QByteArray &bytes, quint32 value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.append(static_cast<char>((value >> shift) & 0xff));
    };
    Frame frame;
    put(frame.head, static_cast<quint32>(payload.size() + 1));
    frame.head.append(type);
    uLong checksum = crc32(0, reinterpret_cast<const Bytef *>(&type), 1);
    // Carried on from the type's checksum, which gives the CRC of both joined without copying the
    // payload behind the type.
    checksum = crc32(checksum, reinterpret_cast<const Bytef *>(payload.constData()),
                     static_cast<uInt>(payload.size()));
    put(frame.tail, static_cast<quint32>(checksum));
    return frame;
}

QByteArray framed(char type, const QByteArray &payload)
{
    const Frame frame = frameOf(type, payload);
    return frame.head + payload + frame.tail;
}

template <typename Write>
QByteArray payloadOf(Write write)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    // readJournal() sets the same version; with differing ones the same values could be laid out
    // differently.
    out.setVersion(QDataStream::Qt_5_15);
    write(out);
    return payload;
}

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// readBase() reads these fields back in exactly this order. The members of `stat` are cast to
// fixed widths, so that the layout does not hang on the system's own types.
QByteArray baseRecordOf(const JournalBase &base)
{
    return framed(baseRecord, payloadOf([&base](QDataStream &out) {
                      const struct stat &s = base.status;
                      out << base.untitled << base.path << quint64(s.st_dev) << quint64(s.st_ino)
                          << qint64(s.st_size) << qint64(s.st_mtim.tv_sec)
                          << qint64(s.st_mtim.tv_nsec) << qint64(s.st_ctim.tv_sec)
                          << qint64(s.st_ctim.tv_nsec) << base.hash << base.encoding.name
                          << base.encoding.byteOrderMark << qint32(base.usualLineEnd)
                          << base.baseLength << base.processId << base.startedMs;
                  }));
}

bool readBase(QDataStream &in, JournalBase *base)
{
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
    // Only the members the record holds are set; the rest of `status` is left as it was.
    base->status.st_dev = static_cast<dev_t>(device);
    base->status.st_ino = static_cast<ino_t>(inode);
    base->status.st_size = static_cast<off_t>(size);
    base->status.st_mtim.tv_sec = static_cast<time_t>(modifiedSeconds);
    base->status.st_mtim.tv_nsec = static_cast<long>(modifiedNs);
    base->status.st_ctim.tv_sec = static_cast<time_t>(changedSeconds);
    base->status.st_ctim.tv_nsec = static_cast<long>(changedNs);
    // Brought into 0 to 2 before the cast, so that a stray number still names one of the three
    // ends: 7 becomes 2.
    base->usualLineEnd = static_cast<LineEnd>(qBound(0, int(usual), 2));
    // The upper limit of the length is checked by readJournal().
    return in.status() == QDataStream::Ok && base->baseLength >= 0;
}

// Count, pieces, typed text and time, in the order readJournal() takes them. The record stands for
// the whole state, so no earlier edit is needed beside it.
QByteArray piecesRecordOf(const PieceTable &pieces)
{
    return framed(piecesRecord, payloadOf([&pieces](QDataStream &out) {
                      out << quint32(pieces.pieces().size());
                      for (const PieceTable::Piece &piece : pieces.pieces())
                          out << piece.fromBase << piece.start << piece.length;
                      out << pieces.typed() << nowMs();
                  }));
}

// A file's new name is an entry in its folder, and syncing the file alone need not bring that
// entry to the disk.
bool syncFolderOf(const QString &path)
{
    const int folder = ::open(QFile::encodeName(QFileInfo(path).path()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    const bool synced = ::fsync(folder) == 0;
    ::close(folder);
    return synced;
}

} // namespace

QString JournalText::of(const QTextDocument *document, int position, int length)
{
    // QTextCursor takes no const document; this one only selects and changes nothing.
    QTextCursor cursor(const_cast<QTextDocument *>(document));
    cursor.setPosition(position);
    cursor.setPosition(position + length, QTextCursor::KeepAnchor);
    QString text = cursor.selectedText();
    for (TextIndex i = 0; i < text.size(); ++i) {
        // selectedText() gives a paragraph separator where one block ends and the next begins.
        if (text.at(i) != QChar::ParagraphSeparator)
            continue;
        // A break's own end is kept with the block after it. With position 10 and the break at i =
        // 4, that block begins at 15.
        const std::optional<LineEnd> own =
            LineEndTable::ownEnd(document->findBlock(position + static_cast<int>(i) + 1));
        text[i] = own ? markOf(*own) : QChar(QLatin1Char('\n'));
    }
    return text;
}

// Both kinds of break become '\n', and only those with an end of their own are listed. Blocks
// count from 0 at the start of the text: in "a", '\n', "b", mark, "c" the mark is listed for block
// 2.
JournalText::Lines JournalText::lines(const QString &journalText)
{
    Lines lines;
    lines.text = journalText;
    int block = 0;
    for (QChar &character : lines.text) {
        if (character == QLatin1Char('\n')) {
            ++block;
        } else if (const std::optional<LineEnd> own = endOfMark(character)) {
            lines.ownEnds.emplace_back(++block, *own);
            character = QLatin1Char('\n');
        }
    }
    return lines;
}

// The whole base is one piece. An empty base gets none, which sameAsBase() relies on.
PieceTable::PieceTable(qint64 base) : baseLength(base), totalLength(base)
{
    if (base > 0)
        table.push_back({true, 0, base});
}

// Checks nothing: the pieces must already lie within the base and `typed`, as readJournal() makes
// sure before it calls this.
PieceTable PieceTable::fromPieces(qint64 base, std::vector<Piece> pieces, QString typed)
{
    PieceTable result(base);
    result.table = std::move(pieces);
    result.typedText = std::move(typed);
    result.totalLength = 0;
    for (const Piece &piece : result.table)
        result.totalLength += piece.length;
    return result;
}

bool PieceTable::replace(qint64 position, qint64 removed, const QString &inserted)
{
    // Read back from a file, the numbers may be anything: no sum that could overflow.
    if (position < 0 || removed < 0 || position > totalLength || removed > totalLength - position ||
        inserted.size() > maximumLength - totalLength)
        return false;
    // The index of the piece that begins at `offset`, splitting the one it falls in.
    const auto splitAt = [this](qint64 offset) {
        // With one piece of length 10, an offset of 4 leaves pieces of 4 and 6 and returns 1. An
        // offset at a boundary splits nothing.
        qint64 begin = 0;
        for (size_t i = 0; i < table.size(); ++i) {
            const qint64 end = begin + table[i].length;
            if (offset == begin)
                return i;
            if (offset < end) {
                Piece tail = table[i];
                tail.start += offset - begin;
                tail.length = end - offset;
                table[i].length = offset - begin;
                table.insert(table.begin() + static_cast<std::ptrdiff_t>(i) + 1, tail);
                return i + 1;
            }
            begin = end;
        }
        // The offset is the end of the text, so what is inserted there is appended.
        return table.size();
    };
    // This order matters: the second split falls at or after the first, so it cannot shift the
    // index in `first`.
    const size_t first = splitAt(position);
    const size_t last = splitAt(position + removed);
    table.erase(table.begin() + static_cast<std::ptrdiff_t>(first),
                table.begin() + static_cast<std::ptrdiff_t>(last));
    if (!inserted.isEmpty()) {
        // Typed text is only ever appended to and never shortened, so the starts held by older
        // pieces stay right even after deletions.
        const Piece piece{false, typedText.size(), inserted.size()};
        typedText += inserted;
        // Typing on in one place lengthens the piece before instead of adding one for each letter:
        // after a typed piece of start 0 and length 2, a letter stored at 2 makes its length 3.
        if (first > 0 && !table[first - 1].fromBase &&
            table[first - 1].start + table[first - 1].length == piece.start)
            table[first - 1].length += piece.length;
        else
            table.insert(table.begin() + static_cast<std::ptrdiff_t>(first), piece);
    }
    totalLength += inserted.size() - removed;
    return true;
}

// `base` has to be the very text the table was made for, since the pieces hold nothing but
// positions in it.
QString PieceTable::text(const QString &base) const
{
    QString text;
    text.reserve(static_cast<TextIndex>(totalLength));
    for (const Piece &piece : table) {
        const QString &source = piece.fromBase ? base : typedText;
        text +=
            source.mid(static_cast<TextIndex>(piece.start), static_cast<TextIndex>(piece.length));
    }
    return text;
}

// Only typed text that is still in the document; what was deleted again remains in `typedText` but
// has no piece.
QStringList PieceTable::typedPieces() const
{
    QStringList pieces;
    for (const Piece &piece : table) {
        if (!piece.fromBase)
            pieces << typedText.mid(static_cast<TextIndex>(piece.start),
                                    static_cast<TextIndex>(piece.length));
    }
    return pieces;
}

// Goes by the pieces and not by the characters. Deleting one letter inside the base and typing the
// same one again leaves three pieces, and the answer is false.
bool PieceTable::sameAsBase() const
{
    if (baseLength == 0)
        return table.empty();
    return table.size() == 1 && table[0].fromBase && table[0].start == 0 &&
           table[0].length == baseLength;
}

// Keeps what the records before a damaged one gave. `damaged` and `readable` are independent: a
// journal cut short in its last record is both.
JournalContents readJournal(const QString &path)
{
    JournalContents contents;
    QFile file(path);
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
        // The buffer is no larger than the file, whatever length a damaged record claims.
        QByteArray body(static_cast<int>(qMin<quint64>(size, quint64(bytes.size()))), '\0');
        quint32 checksum = 0;
        // A length of 0 is refused because the type byte read below must be there.
        if (in.status() != QDataStream::Ok || size == 0 || size > quint64(bytes.size()) ||
            in.readRawData(body.data(), static_cast<int>(size)) != static_cast<int>(size)) {
            contents.damaged = true;
            break;
        }
        in >> checksum;
        // The body here is type and payload together, just what frameOf() summed.
        if (in.status() != QDataStream::Ok ||
            checksum != crc32(0, reinterpret_cast<const Bytef *>(body.constData()),
                              static_cast<uInt>(body.size()))) {
            contents.damaged = true;
            break;
        }
        QDataStream record(body.mid(1));
        record.setVersion(QDataStream::Qt_5_15);
        const char type = body.at(0);
        // Stays true for a type that no branch below takes, so such a record is passed over, as is
        // a second base record.
        bool whole = true;
        if (type == baseRecord && !haveBase) {
            whole = readBase(record, &contents.base) && contents.base.baseLength <= maximumLength;
            haveBase = whole;
            // Edits and pieces are measured against the base's length, so the table can be set up
            // only from here on.
            contents.pieces = PieceTable(contents.base.baseLength);
            contents.lastChangeMs = contents.base.startedMs;
        } else if (!haveBase) {
            // Nothing can be applied before the base is known, so a record that comes earlier
            // counts as damage.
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
            // replace() refuses an edit that does not fit the text as the earlier edits left it,
            // and the reading ends there.
            whole = record.status() == QDataStream::Ok &&
                    contents.pieces.replace(position, removed, inserted);
            if (whole)
                contents.lastChangeMs = when;
        } else if (type == piecesRecord) {
            quint32 count = 0;
            record >> count;
            std::vector<PieceTable::Piece> pieces;
            // Stops as soon as the data runs out, so that a wrong count cannot keep the loop
            // going.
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
                // Compared by subtraction, so that no sum can overflow. With a limit of 10, start
                // 8 allows length 2 but not 3. The last test keeps the sum of all pieces within
                // `maximumLength`.
                whole = whole && piece.start >= 0 && piece.length >= 0 && piece.start <= limit &&
                        piece.length <= limit - piece.start &&
                        piece.length <= maximumLength - total;
                if (whole)
                    total += piece.length;
            }
            if (whole) {
                // Takes the place of everything replayed so far; later edits apply to this table.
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
    // A base that was read is enough, even when a later record is damaged.
    contents.readable = haveBase;
    return contents;
}

JournalFile::~JournalFile()
{
    close();
}

void JournalFile::close()
{
    if (descriptor >= 0)
        ::close(descriptor); // the lock goes with it
    descriptor = -1;
}

bool JournalFile::create(const QString &path, const JournalBase &base, QString *problem)
{
    close();
    // Made whole and locked beside its name, then linked there, so that no other editor ever
    // sees it there empty or unlocked, and none that took the name meanwhile is overwritten.
    const QByteArray name = QFile::encodeName(path);
    const QByteArray temporary = name + ".new";
    ::unlink(temporary.constData());
    // O_EXCL and O_NOFOLLOW make the call fail if a file or link has turned up at the name since
    // the unlink.
    const int opened =
        ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (opened < 0) {
        *problem = systemError(errno);
        return false;
    }
    const QByteArray bytes = QByteArray(magic, magicSize) + baseRecordOf(base);
    // The first journal in the folder is lost with the folder's entry unless that is synced;
    // later ones find the folder on the disk already.
    const bool firstInFolder = QDir(QFileInfo(path).path())
                                   .entryList({QStringLiteral("*.journal")}, QDir::Files)
                                   .isEmpty();
    // The chain stops at the first failure, so errno belongs to the step that failed. fchmod sets
    // the mode whatever the umask took away, and link, unlike rename, fails if the name exists.
    const bool made = ::flock(opened, LOCK_EX | LOCK_NB) == 0 && ::fchmod(opened, 0600) == 0 &&
                      writeAll(opened, bytes, problem) &&
                      ::link(temporary.constData(), name.constData()) == 0;
    // Only writeAll() words its own failure. `problem` must come in empty, or the old text would
    // hide the reason here.
    if (!made && problem->isEmpty())
        *problem = systemError(errno);
    ::unlink(temporary.constData());
    if (!made) {
        ::close(opened);
        return false;
    }
    // Stays open as long as the journal is in use, since the lock lasts no longer than the
    // descriptor.
    descriptor = opened;
    filePath = path;
    written = bytes.size();
    if (firstInFolder)
        syncFolderOf(path);
    return true;
}

// Tries for a shared lock without waiting, which an exclusive one blocks. flock locks belong to
// each open of a file, so a journal held by this same process counts as held too. A file that
// cannot be opened gives false.
bool JournalFile::heldByAnother(const QString &path)
{
    const int opened =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (opened < 0)
        return false;
    const bool held = ::flock(opened, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(opened);
    return held;
}

bool JournalFile::append(char type, const QByteArray &payload, QString *problem)
{
    if (descriptor < 0) {
        *problem = QStringLiteral("no journal");
        return false;
    }
    // The payload written as it is: an edit may hold the whole text.
    const Frame frame = frameOf(type, payload);
    // `written` is where the last whole record ends. After cutting the file back to it the offset
    // must move as well, or the next record would be written beyond the end and leave a gap of
    // zeros.
    if (!writeAll(descriptor, frame.head, problem) || !writeAll(descriptor, payload, problem) ||
        !writeAll(descriptor, frame.tail, problem)) {
        // A record cut short would end the journal there: take it back.
        if (::ftruncate(descriptor, written) == 0)
            ::lseek(descriptor, 0, SEEK_END);
        return false;
    }
    // Moved on only when all three parts are out, so that it never points into a record.
    written += frame.head.size() + payload.size() + frame.tail.size();
    return true;
}

bool JournalFile::appendBaseBytes(const QByteArray &bytes, QString *problem)
{
    return append(baseBytesRecord, payloadOf([&bytes](QDataStream &out) { out << bytes; }),
                  problem);
}

// `position` and `removed` refer to the text as the edits appended before left it, so edits must
// be appended in the order they were made.
bool JournalFile::appendEdit(qint64 position, qint64 removed, const QString &inserted,
                             QString *problem)
{
    return append(editRecord, payloadOf([&](QDataStream &out) {
                      out << position << removed << inserted << nowMs();
                  }),
                  problem);
}

// Replaces a journal grown long with edits by one holding the base and the present pieces. It is
// written beside the old one, which stays whole under its name until the rename.
bool JournalFile::rewrite(const QString &path, const JournalBase &base,
                          const std::optional<QByteArray> &baseBytes, const PieceTable &pieces,
                          QString *problem)
{
    const QString temporary = path + QStringLiteral(".new");
    const QByteArray temporaryName = QFile::encodeName(temporary);
    ::unlink(temporaryName.constData());
    const int opened = ::open(temporaryName.constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (opened < 0) {
        *problem = systemError(errno);
        return false;
    }
    // Locked before it takes the name, so that it is never seen unlocked there.
    QByteArray bytes(magic, magicSize);
    bytes += baseRecordOf(base);
    if (baseBytes)
        bytes += framed(baseBytesRecord,
                        payloadOf([&baseBytes](QDataStream &out) { out << *baseBytes; }));
    bytes += piecesRecordOf(pieces);
    // Synced before the rename; otherwise a crash could leave the name on a file whose bytes never
    // reached the disk.
    const bool ready =
        ::flock(opened, LOCK_EX | LOCK_NB) == 0 && ::fchmod(opened, 0600) == 0 &&
        writeAll(opened, bytes, problem) && ::fdatasync(opened) == 0 &&
        ::rename(temporaryName.constData(), QFile::encodeName(path).constData()) == 0;
    // The old descriptor has not been touched yet, so after a failure appending goes on in the old
    // journal.
    if (!ready) {
        if (problem->isEmpty())
            *problem = systemError(errno);
        ::unlink(temporaryName.constData());
        ::close(opened);
        return false;
    }
    syncFolderOf(path);
    // Only now is the old file's lock given up, with the new one already locked in its place.
    close();
    descriptor = opened;
    filePath = path;
    written = bytes.size();
    return true;
}

// With no journal open there is nothing to sync, and that counts as success.
bool JournalFile::sync(QString *problem)
{
    if (descriptor >= 0 && ::fdatasync(descriptor) != 0) {
        *problem = systemError(errno);
        return false;
    }
    return true;
}

void JournalFile::remove()
{
    // Removes the file only while this object holds it open, and before close() gives up the lock,
    // so that nobody finds it unlocked under its name.
    if (descriptor >= 0)
        ::unlink(QFile::encodeName(filePath).constData());
    close();
    filePath.clear();
    written = 0;
}
