// SPDX-License-Identifier: MIT
#pragma once

#include "diskstate.h"
#include "documenttext.h"
#include "encodingdetection.h"
#include "lineends.h"
#include "lineendtable.h"
#include "longlines.h"
#include "regularfile.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <vector>

class OpenedFile;
class QTextDocument;

// The document's file side: the encoding and byte-order mark its bytes are read and written
// in, the line end of each line, and what is known of the file on disk. The file's name is the
// controller's: this class is told it on each read and write and keeps no other.
class Document : public QObject
{
    Q_OBJECT

public:
    explicit Document(QTextDocument *document, QObject *parent = nullptr);

    const TextEncoding &encoding() const { return fileEncoding; }
    LineEnd usualEnd() const { return usualLineEnd; }
    // "LF", "CR LF", "CR" or "Mixed", as the status bar shows them.
    QString lineEndsName() const;
    // The document's one line end, or none where its lines end in different ways.
    std::optional<LineEnd> uniformLineEnd() const;
    DiskState &disk() { return diskState; }

    // An empty document, UTF-8 with line feeds, that no file holds yet.
    void clear();

    struct Read
    {
        QString problem;            // empty: the text is in the document
        QByteArray keptOldContents; // an interrupted save's copy of the file, when one is left
        TextIndex keptBytes = 0;    // bytes that did not decode, kept as they were
        // What the recovery journal starts from: the file as read, its bytes when it is small.
        struct stat status
        {
        };
        QByteArray hash;
        TextEncoding encoding;
        // False when the encoding was guessed; `otherEncodings` are then the next likeliest.
        bool encodingSure = true;
        QList<QByteArray> otherEncodings;
        LineEnd usualLineEnd = LineEnd::LineFeed;
        std::optional<QByteArray> bytes;
    };
    // Reads the file at `path` into the text document, in the encoding its bytes tell or in
    // `encodingName`. The document is left as it was when the file cannot be read.
    Read read(const QString &path, const QByteArray &encodingName = QByteArray());
    // A file's text made ready to be shown: everything but the showing touches nothing of a
    // document's, so that a large file is read and decoded on another thread.
    struct Prepared
    {
        Read read; // its problem, when there is one, ends the rest
        std::shared_ptr<OpenedFile> opened;
        FileRead file;
        ChosenEncoding chosen;
        LineEndTable::Split lineEnds;
        LongLines::Joins joins;
    };
    // The file at `path` opened, locked and looked at, its bytes not read yet.
    static Prepared open(const QString &path);
    // The bytes of `prepared`'s file read, decoded in the encoding they tell or in
    // `encodingName`, and split into lines; on any thread.
    // `step` is told how far it has come, from 0 to 100.
    static void prepare(Prepared &prepared, const QByteArray &encodingName,
                        const std::function<void(int)> &step = {});
    // Prepared text shown in the text document, as read() shows it.
    Read take(Prepared &prepared);
    // The size of the file opened in `prepared`, as it was looked at.
    static qint64 sizeOf(const Prepared &prepared);
    // The first lines of a file whose rest is still being read, shown as they are until take().
    void showFirstScreen(const QString &text);
    // The text of `bytes` as they were read from a file whose status and hash are given, in
    // `encoding`. False when they do not decode in it.
    bool showBytes(const QByteArray &bytes, const TextEncoding &encoding, const struct stat &status,
                   const QByteArray &hash);
    // Text rebuilt by a recovery: its line feeds, the lines that keep an end of their own.
    void showRecovered(const QString &text, const std::vector<std::pair<int, LineEnd>> &ownEnds,
                       const TextEncoding &encoding, LineEnd usual);
    // The first bytes of the file at `path`, for a preview.
    static QByteArray startOf(const QString &path, TextIndex size);

    struct Encoded
    {
        QByteArray bytes;
        // The first character that the encoding cannot hold, and its line from 1; empty when
        // every character is held.
        QString unencodable;
        int unencodableLine = 0;
        QString problem;
    };
    // The text as a file's bytes in `encoding` (the document's own when none), each line with
    // its own end or with `every` end.
    Encoded encode(const std::optional<TextEncoding> &encoding = std::nullopt,
                   std::optional<LineEnd> every = std::nullopt) const;

    struct Written
    {
        QString problem;          // empty: the bytes are in the file
        QString folderSyncError;  // saved, but the folder could not be synced
        bool withoutLock = false; // the file system gives no locks
        QList<QByteArray> removedLeftovers;
        struct stat status
        {
        }; // of the file written
        QByteArray hash;
        std::optional<QByteArray> bytes; // kept for the recovery journal when the file is small
        bool statusKnown = false;        // the file at the name could be looked at afterwards
    };
    // Replaces the contents of `file` with `bytes`, and, once they are there, takes them for
    // the document's own in `encoding`, its lines ending as `every` says.
    Written write(const std::shared_ptr<OpenedFile> &file, const QByteArray &bytes,
                  const TextEncoding &encoding, std::optional<LineEnd> every);
    // The two halves of write(): the bytes replaced, touching nothing of a document's, so that
    // it may run on another thread; then, on the document's, the bytes written taken for its own.
    static Written writeBytes(const std::shared_ptr<OpenedFile> &file, const QByteArray &bytes);
    void takeWritten(const Written &written, const TextEncoding &encoding,
                     std::optional<LineEnd> every);

signals:
    // The encoding or the line ends shown have changed.
    void formatChanged();

private:
    void show(ChosenEncoding &chosen);
    void show(ChosenEncoding &chosen, const LineEndTable::Split &lineEnds,
              const LongLines::Joins &joins);

    QTextDocument *textDocument;
    TextEncoding fileEncoding;
    LineEnd usualLineEnd = LineEnd::LineFeed;
    bool mixedLineEnds = false;
    std::optional<LineEnd> everyLineEnd; // chosen for every line in a save
    DiskState diskState;
};
