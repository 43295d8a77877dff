// SPDX-License-Identifier: MIT
#include "portingrun.h"

#include "leftovers.h"
#include "lockedopen.h"
#include "messages.h"
#include "piecereader.h"
#include "rewritechain.h"
#include "safefilewriter.h"
#include "siblingfiles.h"
#include "writebatch.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <utility>

namespace {

[[noreturn]] void failReading(const char *name, const QString &why)
{
    failRun("Unable to open file '%s' for reading: %s", name, why.toLocal8Bit().constData());
}

[[noreturn]] void failWriting(const char *name, const QString &why)
{
    failRun("Unable to open file '%s' for writing: %s", name, why.toLocal8Bit().constData());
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
    if (asciiKept && std::all_of(latin1.cbegin(), latin1.cend(), [](char c) { return c >= 0; }))
        return latin1;
    return latin1String(latin1).toLocal8Bit();
}

// One change in the -diff report, put together and written at once. Raw bytes rather than
// "%s", so that a line holding a NUL byte is shown whole.
void printChange(qint64 lineNumber, const QByteArray &lineRead, const QByteArray &lineReturned)
{
    char digits[24];
    const char *digitsEnd = std::to_chars(digits, digits + sizeof digits, lineNumber).ptr;
    const auto digitCount = static_cast<TextOffset>(digitsEnd - digits);
    QByteArray change;
    change.reserve(2 * digitCount + lineRead.size() + lineReturned.size() + 8);
    change.append(digits, digitCount).append('c').append(digits, digitCount).append("\n<");
    change.append(localBytes(lineRead)).append("---\n>").append(localBytes(lineReturned));
    writeOutput(change.constData(), static_cast<size_t>(change.size()));
}

// One line of a piece, as read and as the rules return it. The rules see a carriage return and
// line feed as a line feed; `endsInCrLf` tells the writer to give the line its end back.
struct PortedLine
{
    qint64 number;    // from 1
    TextOffset start; // in the piece
    TextOffset end;   // past the line feed
    bool endsInCrLf;
    QByteArray read; // the piece's own bytes, unless the line lost its carriage return
    bool changed;
    QByteArray ported; // when changed
};

// The line of `data` from `start` to `end`, as read, not yet ported.
PortedLine lineAt(const char *data, qint64 number, TextOffset start, TextOffset end)
{
    const bool endsInCrLf = end - start >= 2 && data[end - 1] == '\n' && data[end - 2] == '\r';
    QByteArray read;
    if (endsInCrLf)
        read = QByteArray(data + start, end - start - 2) + '\n';
    else
        read = QByteArray::fromRawData(data + start, end - start);
    return PortedLine{number, start, end, endsInCrLf, read, false, QByteArray()};
}

PortedLine portLine(const RewriteChain &chain, const char *data, qint64 number, TextOffset start,
                    TextOffset end)
{
    PortedLine line = lineAt(data, number, start, end);
    line.changed = chain.rewriteLatin1(line.read.constData(), line.read.size(), &line.ported);
    return line;
}

// Rewriting: hands `visit` the lines of a piece of whole lines in order, each with its ported
// form; the piece's first line is line `linesBefore` + 1 of the file. Only the lines that hold a
// trigger text can change, so only those are rewritten and visited; the others are counted.
// With `everyLine`, every line is visited, the others as they are. Returns the piece's lines.
template <typename Visit>
qint64 rewriteLines(const RewriteChain &chain, const char *data, TextOffset size,
                    qint64 linesBefore, bool everyLine, Visit visit)
{
    qint64 number = linesBefore;
    if (everyLine) {
        for (TextOffset start = 0; start < size;) {
            const auto *lineFeed = static_cast<const char *>(
                std::memchr(data + start, '\n', static_cast<size_t>(size - start)));
            const TextOffset end = lineFeed ? static_cast<TextOffset>(lineFeed - data) + 1 : size;
            ++number;
            visit(RewriteChain::mayChange(data + start, end - start)
                      ? portLine(chain, data, number, start, end)
                      : lineAt(data, number, start, end));
            start = end;
        }
        return number - linesBefore;
    }
    TextOffset counted = 0; // the lines before it are in `number`
    for (TextOffset hit = RewriteChain::findTrigger(data, size, 0); hit >= 0;) {
        const auto *lineFeedBefore = static_cast<const char *>(
            ::memrchr(data + counted, '\n', static_cast<size_t>(hit - counted)));
        const TextOffset start =
            lineFeedBefore ? static_cast<TextOffset>(lineFeedBefore - data) + 1 : counted;
        const auto *lineFeed = static_cast<const char *>(
            std::memchr(data + hit, '\n', static_cast<size_t>(size - hit)));
        const TextOffset end = lineFeed ? static_cast<TextOffset>(lineFeed - data) + 1 : size;
        number += std::count(data + counted, data + start, '\n');
        visit(portLine(chain, data, number + 1, start, end));
        ++number;
        counted = end;
        hit = end < size ? RewriteChain::findTrigger(data, size, end) : -1;
    }
    number += std::count(data + counted, data + size, '\n');
    return number - linesBefore;
}

// Reading: the file opened and locked by `rules`, then each piece of it in turn, handed to
// `visitPiece(data, size)`; the fatal reading message on an error, once `beforeFailing` has
// undone what was begun.
template <typename VisitPiece, typename BeforeFailing>
void readPieces(PieceReader &source, const char *name, const LockedOpenRules &rules,
                VisitPiece visitPiece, BeforeFailing beforeFailing)
{
    openLocked(source, name, rules);
    const char *data = nullptr;
    qint64 size = 0;
    while (source.next(&data, &size))
        visitPiece(data, static_cast<TextOffset>(size));
    if (source.failed()) {
        beforeFailing();
        failReading(name, source.errorString());
    }
}

// Commits the files of the batch, or ends the run with the first one that fails.
void commitBatch(WriteBatch &batch)
{
    if (!batch.commit())
        failWriting(batch.failedFileName().constData(), batch.failureReason());
}

void reportChanges(const QByteArray &name, int changeCount)
{
    tellUser("%s: %d change%s made.", name.constData(), changeCount, changeCount == 1 ? "" : "s");
}

void reportFolderUnsynced(const QByteArray &name, const QString &why)
{
    tellUser("%s: written, but its folder could not be synced: %s", name.constData(),
             why.toLocal8Bit().constData());
}

// What the command line asked for, beyond the mode.
struct RunOptions
{
    bool noWait = false;
};

// Write mode, with `batch`, and -diff, without. In write mode the new text goes out while the
// lines are rewritten, from the first change on, so that the disk is busy while the processor
// is. The bytes of earlier pieces, before the first change, are copied by the kernel, or,
// written in place, are there already. The file is committed with the batch; one that the batch
// holds already is committed first, so that it is read as the batch wrote it.
void portFile(const RewriteChain &chain, WriteBatch *batch, const char *name,
              const RunOptions &options)
{
    LockedOpenRules rules;
    if (!batch)
        rules.opened = [name] { printOutput("diff %s\n", name); };
    rules.writing = batch != nullptr;
    rules.noWait = options.noWait;
    if (batch) {
        rules.heldByRun = [batch](const struct stat &status) { return batch->holds(status); };
        rules.releaseLocks = [batch] { commitBatch(*batch); };
    }
    int changeCount = 0;
    std::unique_ptr<SafeFileWriter> writer;
    PieceReader source;
    qint64 lines = 0;
    readPieces(
        source, name, rules,
        [&](const char *data, TextOffset size) {
            TextOffset copied = 0;
            lines += rewriteLines(chain, data, size, lines, false, [&](const PortedLine &line) {
                if (!line.changed)
                    return;
                ++changeCount;
                if (!batch) {
                    printChange(line.number, line.read, line.ported);
                    return;
                }
                if (!writer) {
                    writer = std::make_unique<SafeFileWriter>(source.file());
                    writer->open(); // a failure is remembered and reported by the batch
                    for (const QByteArray &leftover : writer->removedLeftovers())
                        tellUser("%s: removed '%s' left by an interrupted run", name,
                                 leftover.constData());
                    writer->keepOldBytes(source.pieceOffset());
                    if (writer->oldBytesDescriptor() >= 0)
                        source.continueFrom(writer->oldBytesDescriptor());
                }
                writer->write(data + copied, line.start - copied);
                QByteArray newLine = line.ported;
                if (line.endsInCrLf && newLine.endsWith('\n'))
                    newLine.insert(newLine.size() - 1, '\r');
                writer->write(newLine);
                copied = line.end;
            });
            if (writer)
                writer->write(data + copied, size - copied);
        },
        [&] {
            writer.reset();
            if (batch)
                commitBatch(*batch);
        });
    if (!batch)
        return;

    // Finished as it is added, so that a failure to write stops the run at this file.
    if (!batch->add(name, changeCount, std::move(writer)) || batch->full())
        commitBatch(*batch);
}

// -check: ports the file in memory and reports, compiler-style, every line of the ported text
// that still holds the old API. True when something was found.
bool checkFile(const RewriteChain &chain, const char *name, const RunOptions &options)
{
    LeftoverScan scan;
    bool found = false;
    PieceReader source;
    qint64 lines = 0;
    LockedOpenRules rules;
    rules.noWait = options.noWait;
    readPieces(
        source, name, rules,
        [&](const char *data, TextOffset size) {
            lines += rewriteLines(chain, data, size, lines, true, [&scan](const PortedLine &line) {
                const QString read = latin1String(line.read);
                scan.scanLine(line.number, read, line.changed ? latin1String(line.ported) : read);
            });
            for (const LeftoverScan::Finding &finding : scan.takeFindings()) {
                found = true;
                printOutput("%s:%lld: warning: ", name, static_cast<long long>(finding.line));
                const QByteArray what = finding.what.toLocal8Bit();
                writeOutput(what.constData(), static_cast<size_t>(what.size()));
                if (!finding.hint.isEmpty())
                    printOutput("; %s", finding.hint.toLocal8Bit().constData());
                writeOutput("\n", 1);
            }
        },
        [] {});
    return found;
}

} // namespace

void printUsage(char **argv)
{
    tellUser("Usage: %s [-diff] FILES", argv[0] ? argv[0] : "korvalt");
    tellUser("updates files from QtTestLib 2.x to QTestLib 4.1");
    tellUser("\noptions:\n    -diff   Don't write any changes, output differences instead.");
    std::exit(Trouble);
}

// --help: the usage text with a line on each option and the statuses, on standard output.
[[noreturn]] void printHelp(char **argv)
{
    printOutput("Usage: %s [-diff] FILES\n"
                "updates files from QtTestLib 2.x to QTestLib 4.1\n"
                "\n"
                "options:\n"
                "    -diff      Don't write any changes, output differences instead.\n"
                "    -check     Don't write any changes, report what still uses the old API.\n"
                "    --no-wait  Stop at a file that another process is writing, rather than wait.\n"
                "    --help     Show this text and exit.\n"
                "    --version  Show korvalt's version and exit.\n"
                "\n"
                "exit status:\n"
                "    0  the run is complete (with -check: nothing found)\n"
                "    1  -check found something\n"
                "    2  trouble: the usage text, or a file that could not be read or written\n",
                argv[0] ? argv[0] : "korvalt");
    finishOutput();
    std::exit(RunComplete);
}

int runKorvalt(int argc, char **argv)
{
    // Reports can run to many megabytes; a terminal keeps its line buffering.
    if (!::isatty(STDOUT_FILENO))
        std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    if (argc < 2)
        printUsage(argv);
    // A folder of many files is listed once for leftovers, not once for each file.
    keepFolderListings(true);
    keepOpenedFolders(true);

    // Options, and one mode, in any order before the first name; "--" ends them.
    enum class Mode { Write, Diff, Check } mode = Mode::Write;
    bool modeGiven = false;
    RunOptions options;
    int firstFileIndex = 1;
    for (; firstFileIndex < argc && argv[firstFileIndex][0] == '-'; ++firstFileIndex) {
        const char *argument = argv[firstFileIndex];
        if (qstrcmp(argument, "--") == 0) {
            ++firstFileIndex;
            break;
        }
        if (qstrcmp(argument, "--help") == 0)
            printHelp(argv);
        if (qstrcmp(argument, "--version") == 0) {
            printOutput("korvalt %s\n", KORVALT_VERSION);
            finishOutput();
            return RunComplete;
        }
        if (qstrcmp(argument, "--no-wait") == 0) {
            options.noWait = true;
            continue;
        }
        const bool isDiff = qstrcmp(argument, "-diff") == 0;
        if ((isDiff || qstrcmp(argument, "-check") == 0) && !modeGiven) {
            mode = isDiff ? Mode::Diff : Mode::Check;
            modeGiven = true;
            continue;
        }
        tellUser("Unknown option: %s\n", argument);
        printUsage(argv);
    }

    const RewriteChain chain;
    switch (mode) {
    case Mode::Check: {
        // A check of nothing would pass a CI step whose file list came out empty.
        if (firstFileIndex >= argc)
            printUsage(argv);
        bool found = false;
        for (int i = firstFileIndex; i < argc; ++i)
            found = checkFile(chain, argv[i], options) || found;
        finishOutput();
        return found ? FoundSomething : RunComplete;
    }
    case Mode::Diff:
        for (int i = firstFileIndex; i < argc; ++i)
            portFile(chain, nullptr, argv[i], options);
        finishOutput();
        return RunComplete;
    case Mode::Write:
        break;
    }
    WriteBatch batch(reportChanges, reportFolderUnsynced);
    for (int i = firstFileIndex; i < argc; ++i)
        portFile(chain, &batch, argv[i], options);
    commitBatch(batch);
    return batch.anyFolderUnsynced() ? Trouble : RunComplete;
}
