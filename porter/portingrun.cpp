// SPDX-License-Identifier: MIT
#include "portingrun.h"

#include "filework.h"
#include "jobs.h"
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
#include <sys/resource.h>
#include <unistd.h>
#include <utility>

namespace {

// A run in write mode holds a batch of files open until they are durable together: the more it
// may hold, the fewer syncs of the file system a tree takes. The soft limit is raised as far as
// the hard one allows, up to 65,536; korvalt waits on no descriptor with select(), which could
// not take the higher numbers.
void allowManyOpenFiles()
{
    struct rlimit files
    {
    };
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0)
        return;
    const rlim_t wanted =
        files.rlim_max == RLIM_INFINITY ? rlim_t(65536) : qMin(files.rlim_max, rlim_t(65536));
    if (files.rlim_cur == RLIM_INFINITY || files.rlim_cur >= wanted)
        return;
    files.rlim_cur = wanted;
    ::setrlimit(RLIMIT_NOFILE, &files);
}

[[noreturn]] void failReading(const char *name, const QString &why)
{
    failRun("Unable to open file '%s' for reading: %s", name, why.toLocal8Bit().constData());
}

[[noreturn]] void failWriting(const char *name, const QString &why)
{
    failRun("Unable to open file '%s' for writing: %s", name, why.toLocal8Bit().constData());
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
    printOutput(
        "Usage: %s [-diff] FILES\n"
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
        "    -j N, --jobs=N     Work on N files at once (default 1); the output is the same.\n"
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
    allowManyOpenFiles();

    // Options, and one mode, in any order before the first name; "--" ends them.
    RunMode mode = RunMode::Write;
    bool modeGiven = false;
    bool noWait = false;
    SourceTree::Rules treeRules;
    QList<QByteArray> listFiles;
    bool nulSeparated = false;
    bool sarifFormat = false;
    int jobCount = 1;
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
            noWait = true;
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
        // -j N and --jobs=N: at least one worker, at most a few per processor.
        const bool shortJobs = qstrcmp(argument, "-j") == 0 && firstFileIndex + 1 < argc;
        if (shortJobs || optionValue(argument, "--jobs", &value)) {
            if (shortJobs)
                value = QByteArray(argv[++firstFileIndex]);
            bool isNumber = false;
            jobCount = value.toInt(&isNumber);
            if (isNumber && jobCount >= 1 && jobCount <= 256)
                continue;
            tellUser("Unknown option: %s\n", argv[firstFileIndex]);
            printUsage(argv);
        }
        const RunMode named = qstrcmp(argument, "-diff") == 0    ? RunMode::Diff
                              : qstrcmp(argument, "-check") == 0 ? RunMode::Check
                              : qstrcmp(argument, "-patch") == 0 ? RunMode::Patch
                                                                 : RunMode::Write;
        if (named != RunMode::Write && !modeGiven) {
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
    if (mode == RunMode::Write)
        batch = std::make_unique<WriteBatch>(reportChanges, reportFolderUnsynced);
    const RewriteChain chain;
    SarifReport sarif(KORVALT_VERSION);
    const bool sarifReport = mode == RunMode::Check && sarifFormat;
    if (sarifReport)
        sarif.begin();
    bool found = false;
    bool leftOut = false;

    // Each file's results, in the order of the names: its output, then its new contents into
    // the batch, or the end of the run where it could not be read.
    OrderedWork work(jobCount, chain, [&](FileWork &done) {
        // In write mode a file's messages are told with its summary, in order, by the batch.
        const QByteArray messages = batch ? done.output.takeMessages() : QByteArray();
        done.output.flush();
        if (!done.readFailure.isEmpty()) {
            if (batch) {
                batch->addMessages(messages);
                commitBatch(*batch);
            }
            if (batch)
                commitBatch(*batch);
            failReading(done.name.constData(), done.readFailure);
        }
        for (const QByteArray &result : done.sarifResults)
            sarif.addResult(result);
        found = found || done.found;
        leftOut = leftOut || done.leftOut;
        if (!batch)
            return;
        if (!done.opened) {
            batch->addMessages(messages);
            return;
        }
        // A full batch is committed in the background while the run goes on; one whose file
        // failed to write is committed at once, to end the run there.
        const bool written =
            batch->add(done.name, done.changeCount, std::move(done.writer), messages);
        if (!written || (batch->full() && !batch->commitInBackground()))
            commitBatch(*batch);
    });
    // Before the run ends early: the workers stop and give up the files after the one that
    // failed, and the files of the last batch are closed.
    struct BeforeFailing
    {
        OrderedWork *work;
        WriteBatch *batch;
    } beforeFailing{&work, batch.get()};
    setBeforeFailing(
        [](void *context) {
            auto *run = static_cast<BeforeFailing *>(context);
            run->work->stop();
            if (run->batch) {
                run->batch->waitForBackground();
                run->batch->waitForClosing();
            }
        },
        &beforeFailing);

    // Files are opened and locked here, in the order of the names; a lock is never waited for
    // while results are held: they are committed first.
    LockedOpenRules rules;
    rules.writing = mode == RunMode::Write;
    rules.noWait = noWait;
    rules.heldByRun = [&](const struct stat &status) {
        return work.holds(status) || (batch && batch->holds(status));
    };
    rules.releaseLocks = [&] {
        work.drain();
        if (batch)
            commitBatch(*batch);
    };
    // A folder that cannot be read ends the run in its place: the files before it are written.
    SourceTree tree(names, treeRules, [&](const QByteArray &folder, int error) {
        rules.releaseLocks();
        failRun("Unable to open file '%s' for reading: %s", folder.constData(),
                std::strerror(error));
    });
    bool any = false;
    QByteArray name;
    while (tree.next(&name)) {
        any = true;
        // Write mode holds a file's messages for the batch, which tells them in order.
        auto file = std::make_unique<FileWork>(name, mode, work.direct() && !batch);
        file->sarif = sarifReport;
        if (isKeptBeside(name)) {
            file->output.message(name + ": not ported: it is a file that korvalt keeps beside "
                                        "another while writing it");
        } else if (mode == RunMode::Patch && !FilePatch::nameInsideFolder(name)) {
            file->output.message(name + ": left out of the patch: a patch names files below the "
                                        "current folder");
            file->leftOut = true;
        } else {
            file->source = std::make_unique<PieceReader>();
            FileWork *opening = file.get();
            rules.note = [opening](const QByteArray &note) { opening->output.message(note); };
            openLocked(*file->source, name.constData(), rules);
            file->opened = true;
        }
        work.add(std::move(file));
    }
    work.drain();
    // A check or a patch of nothing would pass a CI step whose file list came out empty.
    if (!any && (mode == RunMode::Check || mode == RunMode::Patch))
        printUsage(argv);
    if (sarifReport)
        sarif.end();
    if (batch) {
        commitBatch(*batch);
        return batch->anyFolderUnsynced() ? Trouble : RunComplete;
    }
    finishOutput();
    if (leftOut)
        return Trouble;
    return found ? FoundSomething : RunComplete;
}
