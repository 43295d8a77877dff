// SPDX-License-Identifier: MIT
#include "filework.h"

#include "leftovers.h"
#include "messages.h"
#include "patch.h"
#include "portedlines.h"
#include "rewritechain.h"
#include "sarif.h"
#include "shownnames.h"
#include "sourceencoding.h"
#include "writebatch.h"

#include <charconv>
#include <cstring>
#include <optional>

void FileOutput::out(const QByteArray &bytes)
{
    if (direct)
        writeOutput(bytes.constData(), static_cast<size_t>(bytes.size()));
    else
        heldOut += bytes;
}

void FileOutput::message(const QByteArray &line)
{
    if (direct)
        tellUser("%s", line.constData());
    else
        heldErr += line + '\n';
}

void FileOutput::flush()
{
    if (!heldOut.isEmpty())
        writeOutput(heldOut.constData(), static_cast<size_t>(heldOut.size()));
    if (!heldErr.isEmpty()) {
        heldErr.chop(1);
        tellUser("%s", heldErr.constData());
    }
    heldOut.clear();
    heldErr.clear();
}

namespace {

// Whether every byte is below 128: eight at a time, as most lines are ASCII.
bool isAscii(const QByteArray &bytes)
{
    const char *at = bytes.constData();
    const char *const end = at + bytes.size();
    quint64 high = 0;
    for (; end - at >= 8; at += 8) {
        quint64 word = 0;
        std::memcpy(&word, at, sizeof word);
        high |= word;
    }
    for (; at < end; ++at)
        high |= static_cast<uchar>(*at);
    return (high & Q_UINT64_C(0x8080808080808080)) == 0;
}

// The local 8-bit form of a line read as Latin-1. Where the locale's encoding keeps ASCII as it
// is, which is checked once, a line of ASCII characters needs no encoder.
QByteArray localBytes(const QByteArray &latin1)
{
    static const bool asciiKept = [] {
        QByteArray ascii;
        for (int c = 0; c < 128; ++c)
            ascii += static_cast<char>(c);
        return QString::fromLatin1(ascii.constData(), ascii.size()).toLocal8Bit() == ascii;
    }();
    if (asciiKept && isAscii(latin1))
        return latin1;
    return latin1String(latin1).toLocal8Bit();
}

// One change in the -diff report, added to `report`. Raw bytes, so that a line holding a NUL
// byte is shown whole.
void addChangeReport(QByteArray &report, qint64 lineNumber, const QByteArray &lineRead,
                     const QByteArray &lineReturned, bool utf8)
{
    char digits[24];
    const char *digitsEnd = std::to_chars(digits, digits + sizeof digits, lineNumber).ptr;
    const auto digitCount = static_cast<TextOffset>(digitsEnd - digits);
    report.append(digits, digitCount).append('c').append(digits, digitCount).append("\n<");
    // The text of a file in UTF-16 or UTF-32 is shown as UTF-8, as it was read.
    report.append(utf8 ? lineRead : localBytes(lineRead)).append("---\n>");
    report.append(utf8 ? lineReturned : localBytes(lineReturned));
}

// The -diff report is given out some 64 KB at a time rather than a change at a time.
constexpr TextOffset reportPiece = 1 << 16;

// Each piece of the opened file in turn, handed to `visitPiece(data, size)`; false, with the
// reason kept in `work`, when reading fails.
template <typename VisitPiece>
bool readPieces(FileWork &work, VisitPiece visitPiece)
{
    PieceReader &source = *work.source;
    const char *data = nullptr;
    qint64 size = 0;
    while (source.next(&data, &size))
        visitPiece(data, static_cast<TextOffset>(size));
    if (!source.failed())
        return true;
    work.readFailure = source.errorString();
    return false;
}

// Write mode and -diff. In write mode the new text goes out while the lines are rewritten, from
// the first change on, so that the disk is busy while the processor is. The bytes of earlier
// pieces, before the first change, are copied by the kernel, or, written in place, are there
// already. The new bytes are finished here; the run commits them in the order of the names.
void portOrReport(const RewriteChain &chain, FileWork &work)
{
    const bool writing = work.mode == RunMode::Write;
    if (!writing)
        work.output.out("diff " + shownName(work.name) + '\n');
    PieceReader &source = *work.source;
    std::unique_ptr<SafeFileWriter> &writer = work.writer;
    // The text of a file in UTF-16 or UTF-32 goes back in its encoding, a run of whole lines
    // at a time.
    bool encodable = true;
    const auto put = [&](const char *bytes, TextOffset size) {
        if (source.encoding() == SourceEncoding::Bytes) {
            writer->write(bytes, size);
            return;
        }
        QByteArray encoded;
        encodable = encodable && encodeText(source.encoding(), bytes, size, &encoded);
        writer->write(encoded);
    };
    qint64 lines = 0;
    QByteArray report;
    const bool read = readPieces(work, [&](const char *data, TextOffset size) {
        const bool utf8 = source.encoding() != SourceEncoding::Bytes;
        TextOffset copied = 0;
        lines += rewriteLines(chain, data, size, lines, false, [&](const PortedLine &line) {
            if (!line.changed)
                return;
            ++work.changeCount;
            if (!writing) {
                addChangeReport(report, line.number, line.read, line.ported, utf8);
                if (report.size() >= reportPiece) {
                    work.output.out(report);
                    report.resize(0);
                }
                return;
            }
            if (!writer) {
                writer = std::make_unique<SafeFileWriter>(source.file());
                writer->open(); // a failure is remembered and reported by the batch
                work.removedLeftovers += writer->removedLeftovers();
                if (utf8) {
                    writer->keepOldBytes(0);
                    writer->write(source.byteOrderMark());
                } else {
                    writer->keepOldBytes(source.pieceOffset());
                }
                if (writer->oldBytesDescriptor() >= 0)
                    source.continueFrom(writer->oldBytesDescriptor());
            }
            put(data + copied, line.start - copied);
            const QByteArray ported = portedBytes(line);
            put(ported.constData(), ported.size());
            copied = line.end;
        });
        if (writer)
            put(data + copied, size - copied);
    });
    if (!report.isEmpty())
        work.output.out(report);
    if (read && !encodable)
        work.readFailure = QStringLiteral("its ported text is not UTF-8, so it cannot be written "
                                          "back as %1")
                               .arg(QLatin1String(encodingName(source.encoding())));
    if (!read || !encodable)
        writer.reset();
    else if (writer && WriteBatch::finishOnItsOwn(*writer) && work.writeBack)
        writer->writeBack();
}

// The lines of a piece that may hold a finding, ported, scanned and handed to
// `scanned(lineRead, linePortedAsScanned)`; the others only counted. Returns the piece's lines.
template <typename Scanned>
qint64 checkLines(const RewriteChain &chain, const char *data, TextOffset size, qint64 linesBefore,
                  LeftoverScan &scan, Scanned scanned)
{
    LeftoverCandidates candidates(data, size);
    qint64 number = linesBefore;
    for (TextOffset start = 0; start < size;) {
        if (!scan.followingTable()) {
            const auto hit = static_cast<TextOffset>(candidates.next(start));
            if (hit < 0) {
                number += std::count(data + start, data + size, '\n');
                break;
            }
            const auto *lineFeedBefore = static_cast<const char *>(
                ::memrchr(data + start, '\n', static_cast<size_t>(hit - start)));
            const TextOffset lineStart =
                lineFeedBefore ? static_cast<TextOffset>(lineFeedBefore - data) + 1 : start;
            number += std::count(data + start, data + lineStart, '\n');
            start = lineStart;
        }
        const auto *lineFeed = static_cast<const char *>(
            std::memchr(data + start, '\n', static_cast<size_t>(size - start)));
        const TextOffset end = lineFeed ? static_cast<TextOffset>(lineFeed - data) + 1 : size;
        ++number;
        const PortedLine line = RewriteChain::mayChange(data + start, end - start)
                                    ? portLine(chain, data, number, start, end)
                                    : lineAt(data, number, start, end);
        const QByteArray &scannedText = line.changed ? line.ported : line.read;
        scan.scanLine(line.number, line.read, scannedText);
        scanned(line.read, scannedText);
        start = end;
    }
    return number - linesBefore;
}

// -check: ports the file in memory and reports, compiler-style, every line of the ported text
// that still holds the old API. SARIF results are made once the whole file is read.
void check(const RewriteChain &chain, FileWork &work)
{
    LeftoverScan scan;
    std::optional<SarifFileResults> sarif;
    if (work.sarif)
        sarif.emplace(work.name);
    const auto report = [&](const QByteArray &lineRead, const QByteArray &linePorted) {
        const QList<LeftoverScan::Finding> findings = scan.takeFindings();
        work.found = work.found || !findings.isEmpty();
        if (sarif) {
            sarif->addLine(lineRead, linePorted, findings);
            return;
        }
        for (const LeftoverScan::Finding &finding : findings) {
            QByteArray line = shownName(work.name) + ':' + QByteArray::number(finding.line) + ':' +
                              QByteArray::number(finding.column) +
                              ": warning: " + finding.what.toLocal8Bit();
            if (!finding.hint.isEmpty())
                line += "; " + finding.hint.toLocal8Bit();
            work.output.out(line + '\n');
        }
    };
    qint64 lines = 0;
    readPieces(work, [&](const char *data, TextOffset size) {
        if (sarif)
            sarif->addText(data, size);
        lines += checkLines(chain, data, size, lines, scan, report);
    });
    if (sarif)
        work.sarifResults = sarif->takeResults();
}

// -patch: the unified diff of what write mode would do to the file, given out once the file is
// read whole, since a file that a patch cannot hold is left out.
void patch(const RewriteChain &chain, FileWork &work)
{
    QByteArray out;
    FilePatch filePatch(work.name, [&out](const QByteArray &bytes) { out += bytes; });
    bool holdsNul = false;
    qint64 lines = 0;
    const bool read = readPieces(work, [&](const char *data, TextOffset size) {
        if (work.source->encoding() != SourceEncoding::Bytes)
            return; // left out below
        holdsNul = holdsNul || std::memchr(data, '\0', static_cast<size_t>(size)) != nullptr;
        lines += rewriteLines(chain, data, size, lines, true, [&](const PortedLine &line) {
            const QByteArray lineRead(data + line.start, line.end - line.start);
            filePatch.addLine(lineRead, line.changed, line.changed ? portedBytes(line) : lineRead);
        });
    });
    if (!read)
        return;
    filePatch.finish();
    const SourceEncoding encoding = work.source->encoding();
    holdsNul = holdsNul || work.source->heldNul();
    if (encoding != SourceEncoding::Bytes && !holdsNul) {
        work.output.message(shownName(work.name) + ": left out of the patch: it is " +
                            encodingName(encoding) + " text");
        work.leftOut = true;
        return;
    }
    if (holdsNul) {
        work.output.message(shownName(work.name) + ": left out of the patch: it holds NUL bytes");
        work.leftOut = true;
        return;
    }
    work.output.out(out);
    work.found = filePatch.changed();
}

} // namespace

void doFileWork(const RewriteChain &chain, FileWork &work)
{
    if (!work.source)
        return;
    switch (work.mode) {
    case RunMode::Write:
    case RunMode::Diff:
        portOrReport(chain, work);
        break;
    case RunMode::Check:
        check(chain, work);
        break;
    case RunMode::Patch:
        patch(chain, work);
        break;
    }
    // A writer keeps the opened file, with its lock, for as long as it needs it; the reader and
    // its buffer go now.
    work.source.reset();
}
