// SPDX-License-Identifier: MIT
#include "portingrun.h"

#include "leftovers.h"
#include "regularfile.h"
#include "rewritechain.h"
#include "safefilewriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

namespace {

// The report so far is written out before a fatal message ends the process without flushing it.
[[noreturn]] void failReading(const char *name, const QString &why)
{
    std::fflush(stdout);
    qFatal("Unable to open file '%s' for reading: %s", name, why.toLocal8Bit().constData());
}

[[noreturn]] void failWriting(const char *name, const QString &why)
{
    std::fflush(stdout);
    qFatal("Unable to open file '%s' for writing: %s", name, why.toLocal8Bit().constData());
}

// The local 8-bit form of a line. Where the locale's encoding keeps ASCII as it is, which is
// checked once, a line of ASCII characters needs no encoder.
QByteArray localBytes(const QString &line)
{
    static const bool asciiKept = [] {
        QByteArray ascii;
        for (int c = 0; c < 128; ++c)
            ascii += static_cast<char>(c);
        return QString::fromLatin1(ascii.constData(), ascii.size()).toLocal8Bit() == ascii;
    }();
    if (asciiKept) {
        QByteArray bytes = line.toLatin1();
        if (std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return c >= 0; }))
            return bytes;
    }
    return line.toLocal8Bit();
}

// Writes raw bytes rather than through "%s", so that a line holding a NUL byte is shown whole.
void printLineText(char marker, const QString &line)
{
    const QByteArray bytes = localBytes(line);
    std::putchar(marker);
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
}

void printChange(qint64 lineNumber, const QString &lineRead, const QString &lineReturned)
{
    std::printf("%lldc%lld\n", static_cast<long long>(lineNumber),
                static_cast<long long>(lineNumber));
    printLineText('<', lineRead);
    std::puts("---");
    printLineText('>', lineReturned);
}

// The most a file may hold: the whole file is one byte array, and its offsets are ints.
constexpr qint64 fileSizeLimit = std::numeric_limits<int>::max() - 4096;

// Reading: the whole file, or the fatal reading message.
QByteArray readSource(const char *name)
{
    const FileRead read = readRegularFile(QString::fromLocal8Bit(name), fileSizeLimit);
    if (!read.error.isEmpty())
        failReading(name, read.error);
    return read.bytes;
}

// One line of a file, as read and as the rules return it. The rules see a carriage return and
// line feed as a line feed; `endsInCrLf` tells the writer to give the line its end back.
struct PortedLine
{
    qint64 number; // from 1
    TextOffset start;
    TextOffset end; // past the line feed
    bool endsInCrLf;
    QString read;
    QString ported;
};

// The line of `bytes` from `start` to `end`, as read, not yet ported.
PortedLine lineAt(const QByteArray &bytes, qint64 number, TextOffset start, TextOffset end)
{
    const char *data = bytes.constData();
    const bool endsInCrLf = end - start >= 2 && data[end - 1] == '\n' && data[end - 2] == '\r';
    QString read = QString::fromLatin1(data + start, end - start);
    if (endsInCrLf)
        read.remove(read.size() - 2, 1);
    return PortedLine{number, start, end, endsInCrLf, read, read};
}

PortedLine portLine(const RewriteChain &chain, const QByteArray &bytes, qint64 number,
                    TextOffset start, TextOffset end)
{
    PortedLine line = lineAt(bytes, number, start, end);
    line.ported = chain.rewriteLine(line.read);
    return line;
}

// Rewriting: hands `visit` the lines in order, each with its ported form. Only the lines that
// hold a trigger text can change, so only those are rewritten and visited; the others are
// counted. With `everyLine`, every line is visited, the others as they are.
template <typename Visit>
void rewriteLines(const RewriteChain &chain, const QByteArray &bytes, bool everyLine, Visit visit)
{
    const char *data = bytes.constData();
    const TextOffset size = bytes.size();
    if (everyLine) {
        qint64 number = 0;
        for (TextOffset start = 0; start < size;) {
            const TextOffset lineFeed = bytes.indexOf('\n', start);
            const TextOffset end = lineFeed < 0 ? size : lineFeed + 1;
            ++number;
            visit(RewriteChain::mayChange(data + start, end - start)
                      ? portLine(chain, bytes, number, start, end)
                      : lineAt(bytes, number, start, end));
            start = end;
        }
        return;
    }
    qint64 linesBefore = 0; // in the bytes before `counted`
    TextOffset counted = 0;
    for (TextOffset hit = RewriteChain::findTrigger(data, size, 0); hit >= 0;) {
        const auto *lineFeedBefore = static_cast<const char *>(
            ::memrchr(data + counted, '\n', static_cast<size_t>(hit - counted)));
        const TextOffset start =
            lineFeedBefore ? static_cast<TextOffset>(lineFeedBefore - data) + 1 : counted;
        const auto *lineFeed = static_cast<const char *>(
            std::memchr(data + hit, '\n', static_cast<size_t>(size - hit)));
        const TextOffset end = lineFeed ? static_cast<TextOffset>(lineFeed - data) + 1 : size;
        linesBefore += std::count(data + counted, data + start, '\n');
        visit(portLine(chain, bytes, linesBefore + 1, start, end));
        ++linesBefore;
        counted = end;
        hit = end < size ? RewriteChain::findTrigger(data, size, end) : -1;
    }
}

// Write mode and -diff. In write mode the new text goes out while the lines are rewritten, from
// the first change on, so that the disk is busy while the processor is.
void portFile(const RewriteChain &chain, bool diffMode, const char *name)
{
    const QByteArray bytes = readSource(name);
    if (diffMode)
        std::printf("diff %s\n", name);

    int changeCount = 0;
    std::unique_ptr<SafeFileWriter> writer;
    TextOffset copied = 0;
    rewriteLines(chain, bytes, false, [&](const PortedLine &line) {
        if (line.ported == line.read)
            return;
        ++changeCount;
        if (diffMode) {
            printChange(line.number, line.read, line.ported);
            return;
        }
        if (!writer) {
            writer = std::make_unique<SafeFileWriter>(QString::fromLocal8Bit(name));
            writer->open(); // a failure is remembered and reported by commit()
        }
        writer->write(bytes.constData() + copied, line.start - copied);
        QByteArray newLine = line.ported.toLatin1();
        if (line.endsInCrLf && newLine.endsWith('\n'))
            newLine.insert(newLine.size() - 1, '\r');
        writer->write(newLine);
        copied = line.end;
    });
    if (diffMode)
        return;

    // The summary tells what is on disk, so it comes only once the new text is.
    if (changeCount > 0) {
        writer->write(bytes.constData() + copied, bytes.size() - copied);
        if (!writer->commit())
            failWriting(name, writer->errorString());
    }
    qDebug("%s: %d change%s made.", name, changeCount, changeCount == 1 ? "" : "s");
}

// -check: ports the file in memory and reports, compiler-style, every line of the ported text
// that still holds the old API. True when something was found.
bool checkFile(const RewriteChain &chain, const char *name)
{
    const QByteArray bytes = readSource(name);
    LeftoverScan scan;
    rewriteLines(chain, bytes, true, [&scan](const PortedLine &line) {
        scan.scanLine(line.number, line.read, line.ported);
    });
    for (const LeftoverScan::Finding &finding : scan.findings()) {
        std::printf("%s:%lld: warning: ", name, static_cast<long long>(finding.line));
        const QByteArray what = localBytes(finding.what);
        std::fwrite(what.constData(), 1, static_cast<size_t>(what.size()), stdout);
        if (!finding.hint.isEmpty())
            std::printf("; %s", localBytes(finding.hint).constData());
        std::putchar('\n');
    }
    return !scan.findings().isEmpty();
}

} // namespace

void printUsage(char **argv)
{
    qDebug("Usage: %s [-diff] FILES", argv[0] ? argv[0] : "korvalt");
    qDebug("updates files from QtTestLib 2.x to QTestLib 4.1");
    qDebug("\noptions:\n    -diff   Don't write any changes, output differences instead.");
    std::exit(2);
}

// --help: the usage text with a line on each option, on standard output.
[[noreturn]] void printHelp(char **argv)
{
    std::printf("Usage: %s [-diff] FILES\n"
                "updates files from QtTestLib 2.x to QTestLib 4.1\n"
                "\n"
                "options:\n"
                "    -diff      Don't write any changes, output differences instead.\n"
                "    -check     Don't write any changes, report what still uses the old API.\n"
                "    --help     Show this text and exit.\n"
                "    --version  Show korvalt's version and exit.\n",
                argv[0] ? argv[0] : "korvalt");
    std::exit(0);
}

int runKorvalt(int argc, char **argv)
{
    if (argc < 2)
        printUsage(argv);

    bool diffMode = false;
    int firstFileIndex = 1;
    if (qstrcmp(argv[1], "--help") == 0)
        printHelp(argv);
    if (qstrcmp(argv[1], "--version") == 0) {
        std::printf("korvalt %s\n", KORVALT_VERSION);
        return 0;
    }
    if (qstrcmp(argv[1], "-check") == 0) {
        const RewriteChain chain;
        bool found = false;
        for (int i = 2; i < argc; ++i)
            found = checkFile(chain, argv[i]) || found;
        return found ? 1 : 0;
    }
    if (argv[1][0] == '-') {
        if (qstrcmp(argv[1], "-diff") != 0) {
            qDebug("Unknown option: %s\n", argv[1]);
            printUsage(argv);
        }
        diffMode = true;
        firstFileIndex = 2;
    }

    const RewriteChain chain;
    for (int i = firstFileIndex; i < argc; ++i)
        portFile(chain, diffMode, argv[i]);
    return 0;
}
