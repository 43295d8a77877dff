// SPDX-License-Identifier: MIT
#pragma once

#include "documenttext.h"
#include "lineends.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <sys/stat.h>
#include <vector>

class QTextDocument;

// The recovery journal of one document: what the document started from (its base) and every
// edit since, appended as it happens, so that the text can be rebuilt after the editor dies.
//
// The text a journal holds is the document's, one character for each line break: a line feed
// for a break that ends its line in the document's usual way, and a lone high surrogate (which
// the document never holds) for one that keeps an end of its own.
namespace JournalText {
// `length` characters of `document` from `position`, as a journal holds them.
QString of(const QTextDocument *document, int position, int length);
// A journal's text as the document's: line feeds between lines, and the line ends of the lines
// that keep their own.
struct Lines
{
    QString text;
    std::vector<std::pair<int, LineEnd>> ownEnds; // (block number, end of the line above)
};
Lines lines(const QString &journalText);
} // namespace JournalText

// The document as pieces: ranges of the base text and texts typed since.
class PieceTable
{
public:
    struct Piece
    {
        bool fromBase = true;
        qint64 start = 0; // in the base text, or in the table's typed text
        qint64 length = 0;
    };

    explicit PieceTable(qint64 baseLength = 0);

    qint64 length() const { return totalLength; }
    // False, and nothing changed, when the range lies outside the text.
    bool replace(qint64 position, qint64 removed, const QString &inserted);
    // The whole text, given the base's; or, without it, the typed pieces one after another.
    QString text(const QString &base) const;
    QStringList typedPieces() const;
    bool sameAsBase() const;

    const std::vector<Piece> &pieces() const { return table; }
    const QString &typed() const { return typedText; }
    // A table read back from a journal's compacted form.
    static PieceTable fromPieces(qint64 baseLength, std::vector<Piece> pieces, QString typed);

private:
    qint64 baseLength;
    qint64 totalLength;
    std::vector<Piece> table;
    QString typedText;
};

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
    bool append(char type, const QByteArray &payload, QString *problem);
    void close();

    int descriptor = -1;
    QString filePath;
    qint64 written = 0;
};
