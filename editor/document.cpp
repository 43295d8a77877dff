// SPDX-License-Identifier: MIT
#include "document.h"

#include "documentfiles.h"
#include "encodingdetection.h"
#include "fileerrortext.h"
#include "journaltext.h"
#include "longlines.h"
#include "regularfile.h"
#include "safefilewriter.h"

#include <QTextDocument>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <future>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Larger files are refused: opening 50 MB already takes seconds and hundreds of megabytes.
const qint64 documentSizeLimit = qint64(256) << 20;
// The recovery journal keeps a copy of files up to this size.
const TextIndex journalledFileSize = TextIndex(4) << 20;

// The text set anew, as a file's that has just been read: nothing to undo, nothing modified.
void setTextAnew(QTextDocument *document, const QString &text)
{
    document->setUndoRedoEnabled(false);
    document->setPlainText(text);
    document->setUndoRedoEnabled(true);
    document->setModified(false);
}

} // namespace

Document::Document(QTextDocument *document, QObject *parent)
    : QObject(parent), textDocument(document)
{
}

QString Document::lineEndsName() const
{
    if (mixedLineEnds)
        return tr("Mixed");
    switch (usualLineEnd) {
    case LineEnd::CarriageReturnLineFeed:
        return QStringLiteral("CR LF");
    case LineEnd::CarriageReturn:
        return QStringLiteral("CR");
    case LineEnd::LineFeed:
        break;
    }
    return QStringLiteral("LF");
}

std::optional<LineEnd> Document::uniformLineEnd() const
{
    if (mixedLineEnds)
        return std::nullopt;
    return usualLineEnd;
}

void Document::clear()
{
    setTextAnew(textDocument, QString());
    fileEncoding = TextEncoding();
    everyLineEnd.reset();
    usualLineEnd = LineEnd::LineFeed;
    mixedLineEnds = false;
    diskState.forget();
    emit formatChanged();
}

// Anything but a regular file, and a file too large to edit, is refused before it is read; a
// part of a file is never shown as the whole, nor a file that another program is writing in
// place. A file that an interrupted save left torn opens as it is.
Document::Read Document::read(const QString &path, const QByteArray &encodingName)
{
    Prepared prepared = open(path);
    prepare(prepared, encodingName);
    return take(prepared);
}

Document::Prepared Document::open(const QString &path)
{
    Prepared prepared;
    Read &outcome = prepared.read;
    prepared.opened = openForReading(path, &outcome.problem, &outcome.keptOldContents);
    struct stat status
    {
    };
    if (outcome.problem.isEmpty() && ::fstat(prepared.opened->descriptor(), &status) == 0 &&
        S_ISREG(status.st_mode) && status.st_size > documentSizeLimit)
        outcome.problem = tr("The file holds %1 bytes, more than the %2 MiB that the editor opens")
                              .arg(status.st_size)
                              .arg(documentSizeLimit >> 20);
    prepared.read.status = status;
    return prepared;
}

qint64 Document::sizeOf(const Prepared &prepared)
{
    return S_ISREG(prepared.read.status.st_mode) ? prepared.read.status.st_size : 0;
}

void Document::prepare(Prepared &prepared, const QByteArray &encodingName,
                       const std::function<void(int)> &step)
{
    const auto reached = [&step](int percent) {
        if (step)
            step(percent);
    };
    Read &outcome = prepared.read;
    FileRead &file = prepared.file;
    if (outcome.problem.isEmpty()) {
        file = readRegularFile(*prepared.opened, documentSizeLimit);
        outcome.problem = translatedFileError(file.error);
    }
    if (file.tooLarge)
        outcome.problem = tr("The file holds %1 bytes, more than the %2 MiB that the editor opens")
                              .arg(file.status.st_size)
                              .arg(documentSizeLimit >> 20);
    if (!outcome.problem.isEmpty())
        return;
    reached(20);

    std::future<QByteArray> hashing =
        std::async(std::launch::async, [&file] { return DiskState::hashOf(file.bytes); });
    prepared.chosen =
        encodingName.isEmpty() ? chooseEncoding(file.bytes) : decodeWith(file.bytes, encodingName);
    outcome.hash = hashing.get();
    if (!prepared.chosen.decoded.decoded) {
        outcome.problem = prepared.chosen.decoded.problem;
        return;
    }
    reached(70);
    prepared.lineEnds = LineEndTable::split(prepared.chosen.decoded.text);
    reached(85);
    prepared.joins = LongLines::split(prepared.chosen.decoded.text, &prepared.lineEnds.others);
    reached(95);
}

Document::Read Document::take(Prepared &prepared)
{
    Read outcome = std::move(prepared.read);
    // The file's lock is let go of once its bytes are in, so that leftovers beside it can go.
    prepared.opened.reset();
    if (!outcome.problem.isEmpty())
        return outcome;
    FileRead &file = prepared.file;
    ChosenEncoding &chosen = prepared.chosen;
    show(chosen, prepared.lineEnds, prepared.joins);
    diskState.remember(file.status, outcome.hash);
    outcome.status = file.status;
    outcome.keptBytes = chosen.decoded.keptBytes;
    outcome.encoding = chosen.encoding;
    outcome.encodingSure = chosen.sure;
    outcome.otherEncodings = chosen.alternatives;
    outcome.usualLineEnd = usualLineEnd;
    if (file.bytes.size() <= journalledFileSize) {
        outcome.bytes = std::move(file.bytes);
    } else {
        // The file's bytes and their decoding, each as large as the file or more, are given
        // back to the system at once: the heap keeps what it frees from its middle otherwise.
        QByteArray().swap(file.bytes);
        QString().swap(chosen.decoded.text);
        ::malloc_trim(0);
    }
    return outcome;
}

void Document::show(ChosenEncoding &chosen)
{
    LineEndTable::Split lineEnds = LineEndTable::split(chosen.decoded.text);
    const LongLines::Joins joins = LongLines::split(chosen.decoded.text, &lineEnds.others);
    show(chosen, lineEnds, joins);
}

void Document::show(ChosenEncoding &chosen, const LineEndTable::Split &lineEnds,
                    const LongLines::Joins &joins)
{
    setTextAnew(textDocument, chosen.decoded.text);
    LineEndTable::apply(textDocument, lineEnds);
    LongLines::apply(textDocument, joins);
    fileEncoding = chosen.encoding;
    everyLineEnd.reset();
    usualLineEnd = lineEnds.usual;
    mixedLineEnds = lineEnds.mixed();
    emit formatChanged();
}

void Document::showFirstScreen(const QString &text)
{
    setTextAnew(textDocument, text);
}

bool Document::showBytes(const QByteArray &bytes, const TextEncoding &encoding,
                         const struct stat &status, const QByteArray &hash)
{
    ChosenEncoding chosen = decodeWith(bytes, encoding.name);
    if (!chosen.decoded.decoded)
        return false;
    show(chosen);
    diskState.remember(status, hash);
    return true;
}

void Document::showRecovered(const QString &text,
                             const std::vector<std::pair<int, LineEnd>> &ownEnds,
                             const TextEncoding &encoding, LineEnd usual)
{
    // The long lines' blocks come back as the journal held them, each join its mark.
    QString lines = text;
    LongLines::Joins joins;
    int block = 0;
    for (QChar &character : lines) {
        if (character == QLatin1Char('\n')) {
            ++block;
        } else if (const std::optional<LongLines::Join> join = JournalText::joinOfMark(character)) {
            joins.emplace_back(++block, *join);
            character = QLatin1Char('\n');
        }
    }
    setTextAnew(textDocument, lines);
    LineEndTable::Split lineEnds;
    lineEnds.usual = usual;
    lineEnds.others = ownEnds;
    LineEndTable::apply(textDocument, lineEnds);
    LongLines::apply(textDocument, joins);
    fileEncoding = encoding;
    everyLineEnd.reset();
    usualLineEnd = usual;
    mixedLineEnds = lineEnds.mixed();
    emit formatChanged();
}

QByteArray Document::startOf(const QString &path, TextIndex size)
{
    QString problem;
    QByteArray kept;
    const std::unique_ptr<OpenedFile> opened = openForReading(path, &problem, &kept);
    if (!problem.isEmpty())
        return QByteArray();
    // Only the bytes wanted: a preview of a large file does not read it whole.
    QByteArray bytes(size, Qt::Uninitialized);
    TextIndex got = 0;
    while (got < size) {
        const ssize_t read = ::pread(opened->descriptor(), bytes.data() + got,
                                     static_cast<size_t>(size - got), static_cast<off_t>(got));
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            break;
        got += static_cast<TextIndex>(read);
    }
    bytes.truncate(got);
    return bytes;
}

Document::Encoded Document::encode(const std::optional<TextEncoding> &encoding,
                                   std::optional<LineEnd> every) const
{
    const TextEncoding target = encoding.value_or(fileEncoding);
    const QString text =
        LineEndTable::text(textDocument, usualLineEnd, every ? every : everyLineEnd);
    // Kept bytes are bytes of the file's own encoding: written back into it, and into UTF-8,
    // where they stay bytes that do not decode; any other encoding cannot hold them.
    const bool keepBytes = offeredName(target.name) == offeredName(fileEncoding.name) ||
                           offeredName(target.name) == "UTF-8";
    EncodedText encoded = encodeText(text, target.name, keepBytes);
    Encoded result;
    result.problem = encoded.problem;
    const bool keptByte =
        encoded.firstUnencodable >= 0 && isKeptByteAt(text, encoded.firstUnencodable);
    if (encoded.firstUnencodable >= 0 && target.isUnicode() && !keptByte) {
        // Only a lone surrogate, which no paste or key gives, has no Unicode form.
        result.problem = tr("The text holds characters that %1 cannot store")
                             .arg(TextEncoding{target.name, false}.displayName());
        return result;
    }
    if (encoded.firstUnencodable >= 0) {
        // The line is that of the file's text, in which a line end may take two characters.
        const TextIndex at = encoded.firstUnencodable;
        const int length = at + 1 < text.size() && text.at(at).isHighSurrogate() &&
                                   text.at(at + 1).isLowSurrogate()
                               ? 2
                               : 1;
        result.unencodable = keptByte ? tr("the byte 0x%1")
                                            .arg(QString::number(keptByteValue(text.at(at)), 16)
                                                     .toUpper()
                                                     .rightJustified(2, QLatin1Char('0')))
                                      : text.mid(at, length);
        result.unencodableLine =
            1 + static_cast<int>(std::count_if(
                    text.cbegin(), text.cbegin() + at, [&text](const QChar &character) {
                        const auto i = static_cast<TextIndex>(&character - text.constData());
                        return character == QLatin1Char('\n') ||
                               (character == QLatin1Char('\r') &&
                                (i + 1 >= text.size() || text.at(i + 1) != QLatin1Char('\n')));
                    }));
        return result;
    }
    if (!result.problem.isEmpty())
        return result;
    result.bytes = target.byteOrderMark ? byteOrderMarkOf(target.name) + encoded.bytes
                                        : std::move(encoded.bytes);
    return result;
}

// The text reaches the file through a temporary file that replaces it only once every byte is
// written, so a failed save leaves both the file and the document as they were.
Document::Written Document::write(const std::shared_ptr<OpenedFile> &file, const QByteArray &bytes,
                                  const TextEncoding &encoding, std::optional<LineEnd> every)
{
    Written outcome = writeBytes(file, bytes);
    if (outcome.problem.isEmpty())
        takeWritten(outcome, encoding, every);
    return outcome;
}

Document::Written Document::writeBytes(const std::shared_ptr<OpenedFile> &file,
                                       const QByteArray &bytes)
{
    Written outcome;
    SafeFileWriter writer(file);
    if (!writer.open()) {
        outcome.problem = translatedFileError(writer.error());
        return outcome;
    }
    // Hashed while the disk is busy with the same bytes.
    std::future<QByteArray> hashing =
        std::async(std::launch::async, [&bytes] { return DiskState::hashOf(bytes); });
    writer.write(bytes);
    const bool committed = writer.commit();
    const QByteArray hash = hashing.get();
    if (!committed) {
        outcome.problem = translatedFileError(writer.error());
        return outcome;
    }
    // The stamp of the file now at the name, in the folder it was written in.
    struct stat status
    {
    };
    outcome.statusKnown = ::fstatat(file->folderDescriptor(), file->leafName().constData(), &status,
                                    AT_SYMLINK_NOFOLLOW) == 0;
    outcome.status = status;
    outcome.hash = hash;
    if (bytes.size() <= journalledFileSize)
        outcome.bytes = bytes;
    outcome.folderSyncError = translatedFileError(writer.folderSyncError());
    outcome.withoutLock = writer.writtenWithoutLock();
    outcome.removedLeftovers = writer.removedLeftovers();
    return outcome;
}

void Document::takeWritten(const Written &written, const TextEncoding &encoding,
                           std::optional<LineEnd> every)
{
    if (written.statusKnown)
        diskState.remember(written.status, written.hash);
    else
        diskState.forget();
    fileEncoding = encoding;
    if (every) {
        // From now on every line ends the same way, whatever end its break kept.
        everyLineEnd = every;
        usualLineEnd = *every;
    }
    mixedLineEnds = !everyLineEnd && !LineEndTable::allUsual(textDocument);
    emit formatChanged();
}
