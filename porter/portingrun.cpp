// SPDX-License-Identifier: MIT
#include "portingrun.h"

#include "leftovers.h"
#include "lockedopen.h"
#include "messages.h"
#include "patch.h"
#include "piecereader.h"
#include "rewritechain.h"
#include "safefilewriter.h"
#include "sarif.h"
#include "siblingfiles.h"
#include "sourcetree.h"
#include "writebatch.h"

#include <QRegularExpression>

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

// The ported line as it is written: with its carriage return back where it had one.
QByteArray portedBytes(const PortedLine &line)
{
    QByteArray bytes = line.ported;
    if (line.endsInCrLf && bytes.endsWith('\n'))
        bytes.insert(bytes.size() - 1, '\r');
    return bytes;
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
    SarifReport *sarif = nullptr; // -check's findings go here rather than out as text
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
                writer->write(portedBytes(line));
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

// The lines of a piece that may hold a finding, ported and scanned; the others only counted.
// Returns the piece's lines.
qint64 checkLines(const RewriteChain &chain, const char *data, TextOffset size, qint64 linesBefore,
                  LeftoverScan &scan)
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
        scan.scanLine(line.number, line.read, line.changed ? line.ported : line.read);
        start = end;
    }
    return number - linesBefore;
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
            lines += checkLines(chain, data, size, lines, scan);
            for (const LeftoverScan::Finding &finding : scan.takeFindings()) {
                found = true;
                if (options.sarif) {
                    options.sarif->add(name, finding);
                    continue;
                }
                printOutput("%s:%lld:%d: warning: ", name, static_cast<long long>(finding.line),
                            finding.column);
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

// -patch: the unified diff of what write mode would do to the file, written once the file is
// read whole, since a file that a patch cannot hold is left out. False when it is left out.
bool patchFile(const RewriteChain &chain, const char *name, const RunOptions &options,
               bool *changed)
{
    if (!FilePatch::nameInsideFolder(name)) {
        tellUser("%s: left out of the patch: a patch names files below the current folder", name);
        return false;
    }
    QByteArray out;
    FilePatch patch(name, [&out](const QByteArray &bytes) { out += bytes; });
    bool holdsNul = false;
    PieceReader source;
    qint64 lines = 0;
    LockedOpenRules rules;
    rules.noWait = options.noWait;
    readPieces(
        source, name, rules,
        [&](const char *data, TextOffset size) {
            holdsNul = holdsNul || std::memchr(data, '\0', static_cast<size_t>(size)) != nullptr;
            lines += rewriteLines(chain, data, size, lines, true, [&](const PortedLine &line) {
                const QByteArray read(data + line.start, line.end - line.start);
                patch.addLine(read, line.changed, line.changed ? portedBytes(line) : read);
            });
        },
        [] {});
    patch.finish();
    if (holdsNul) {
        tellUser("%s: left out of the patch: it holds NUL bytes", name);
        return false;
    }
    writeOutput(out.constData(), static_cast<size_t>(out.size()));
    *changed = *changed || patch.changed();
    return true;
}

} // namespace

void printUsage(char **argv)
{
    tellUser("Usage: %s [-diff] FILES", argv[0] ? argv[0] : "korvalt");
    tellUser("updates files from QtTestLib 2.x to QTestLib 4.1");
    tellUser("\noptions:\n    -diff   Don't write any changes, output differences instead.");
    std::exit(Trouble);
}

// --list-rules: the rules in their order, then the kinds of -check findings.
void printRules()
{
    int number = 0;
    for (const RewriteChain::RuleInfo &rule : RewriteChain::rules())
        printOutput("%d. %s: %s\n", ++number, rule.name, rule.what);
    printOutput("\n-check findings:\n");
    for (int kind = 0; kind < LeftoverScan::KindCount; ++kind) {
        const LeftoverScan::KindInfo &info =
            LeftoverScan::kindInfo(static_cast<LeftoverScan::Kind>(kind));
        printOutput("%s: %s\n", info.id, info.description);
    }
    finishOutput();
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
                "    -patch     Don't write any changes, output them as a unified diff.\n"
                "    --include=GLOB     Port the files below a folder that match GLOB, not\n"
                "                       the C and C++ sources.\n"
                "    --exclude=GLOB     Leave out the files and folders that match GLOB.\n"
                "    --files-from=FILE  Take names from FILE (- for standard input), one a line.\n"
                "    --null, -0         Names in FILE are separated by NUL bytes.\n"
                "    --format=sarif     Report -check's findings as SARIF 2.1.0 (default: text).\n"
                "    --no-wait  Stop at a file that another process is writing, rather than wait.\n"
                "    --list-rules  Show the rules in their order and the kinds of findings.\n"
                "    --help     Show this text and exit.\n"
                "    --version  Show korvalt's version and exit.\n"
                "\n"
                "exit status:\n"
                "    0  the run is complete (with -check: nothing found)\n"
                "    1  -check found something, or -patch found changes\n"
                "    2  trouble: the usage text, or a file that could not be read or written\n",
                argv[0] ? argv[0] : "korvalt");
    finishOutput();
    std::exit(RunComplete);
}

namespace {

// One of korvalt's own files beside another (.NAME.new-XXXXXX, .old-, .copy-), named directly.
bool isKeptBeside(const QByteArray &name)
{
    static const QRegularExpression kept(
        QStringLiteral("\\A\\..+\\.(new|old|copy)-[A-Za-z0-9]{6}\\z"),
        QRegularExpression::DotMatchesEverythingOption);
    return kept.match(QString::fromLatin1(name.mid(name.lastIndexOf('/') + 1))).hasMatch();
}

// The value of `--option=VALUE` in `argument`, or false when it is not that option.
bool optionValue(const char *argument, const char *option, QByteArray *value)
{
    const auto length = std::strlen(option);
    if (std::strncmp(argument, option, length) != 0 || argument[length] != '=')
        return false;
    *value = QByteArray(argument + length + 1);
    return true;
}

} // namespace

int runKorvalt(int argc, char **argv)
{
    // Reports can run to many megabytes; a terminal keeps its line buffering.
    if (!::isatty(STDOUT_FILENO))
        std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    if (argc < 2)
        printUsage(argv);
    // A folder of many files is listed once for leftovers, and walked once, not once per file.
    keepFolderListings(true);
    keepOpenedFolders(true);

    // Options, and one mode, in any order before the first name; "--" ends them.
    enum class Mode { Write, Diff, Check, Patch } mode = Mode::Write;
    bool modeGiven = false;
    RunOptions options;
    SourceTree::Rules treeRules;
    QList<QByteArray> listFiles;
    bool nulSeparated = false;
    bool sarifFormat = false;
    int firstFileIndex = 1;
    for (; firstFileIndex < argc && argv[firstFileIndex][0] == '-'; ++firstFileIndex) {
        const char *argument = argv[firstFileIndex];
        QByteArray value;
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
        if (qstrcmp(argument, "--list-rules") == 0) {
            printRules();
            return RunComplete;
        }
        if (qstrcmp(argument, "--no-wait") == 0) {
            options.noWait = true;
            continue;
        }
        if (qstrcmp(argument, "--null") == 0 || qstrcmp(argument, "-0") == 0) {
            nulSeparated = true;
            continue;
        }
        if (optionValue(argument, "--include", &value) && !value.isEmpty()) {
            treeRules.include.append(value);
            continue;
        }
        if (optionValue(argument, "--exclude", &value) && !value.isEmpty()) {
            treeRules.exclude.append(value);
            continue;
        }
        if (optionValue(argument, "--format", &value) && (value == "text" || value == "sarif")) {
            sarifFormat = value == "sarif";
            continue;
        }
        if (optionValue(argument, "--files-from", &value) && !value.isEmpty()) {
            listFiles.append(value);
            continue;
        }
        const Mode named = qstrcmp(argument, "-diff") == 0    ? Mode::Diff
                           : qstrcmp(argument, "-check") == 0 ? Mode::Check
                           : qstrcmp(argument, "-patch") == 0 ? Mode::Patch
                                                              : Mode::Write;
        if (named != Mode::Write && !modeGiven) {
            mode = named;
            modeGiven = true;
            continue;
        }
        tellUser("Unknown option: %s\n", argument);
        printUsage(argv);
    }

    QList<QByteArray> names;
    for (int i = firstFileIndex; i < argc; ++i)
        names.append(QByteArray(argv[i]));
    for (const QByteArray &list : listFiles) {
        if (!readNameList(list, nulSeparated, &names))
            failRun("Unable to open file '%s' for reading: %s", list.constData(),
                    std::strerror(errno));
    }
    std::unique_ptr<WriteBatch> batch;
    if (mode == Mode::Write)
        batch = std::make_unique<WriteBatch>(reportChanges, reportFolderUnsynced);
    // A folder that cannot be read ends the run in its place: the files before it are written.
    SourceTree tree(names, treeRules, [&batch](const QByteArray &folder, int error) {
        if (batch)
            commitBatch(*batch);
        failRun("Unable to open file '%s' for reading: %s", folder.constData(),
                std::strerror(error));
    });

    const RewriteChain chain;
    SarifReport sarif(KORVALT_VERSION);
    if (mode == Mode::Check && sarifFormat) {
        options.sarif = &sarif;
        sarif.begin();
    }
    bool found = false;
    bool leftOut = false;
    bool any = false;
    QByteArray name;
    while (tree.next(&name)) {
        any = true;
        if (isKeptBeside(name)) {
            tellUser("%s: not ported: it is a file that korvalt keeps beside another while "
                     "writing it",
                     name.constData());
            continue;
        }
        switch (mode) {
        case Mode::Check:
            found = checkFile(chain, name.constData(), options) || found;
            break;
        case Mode::Patch:
            leftOut = !patchFile(chain, name.constData(), options, &found) || leftOut;
            break;
        case Mode::Diff:
        case Mode::Write:
            portFile(chain, batch.get(), name.constData(), options);
            break;
        }
    }
    // A check or a patch of nothing would pass a CI step whose file list came out empty.
    if (!any && (mode == Mode::Check || mode == Mode::Patch))
        printUsage(argv);
    if (options.sarif)
        options.sarif->end();
    if (batch) {
        commitBatch(*batch);
        return batch->anyFolderUnsynced() ? Trouble : RunComplete;
    }
    finishOutput();
    if (leftOut)
        return Trouble;
    return found ? FoundSomething : RunComplete;
}
