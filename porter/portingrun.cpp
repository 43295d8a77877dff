// SPDX-License-Identifier: MIT
#include "portingrun.h"

#include "fileerrortext.h"
#include "jobs.h"
#include "lockedopen.h"
#include "messages.h"
#include "patch.h"
#include "piecereader.h"
#include "rewritechain.h"
#include "runreport.h"
#include "siblingfiles.h"
#include "sourcetree.h"
#include "writebatch.h"

#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/resource.h>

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

// One of korvalt's own files beside another (.NAME.new-XXXXXX, .old-, .copy-), named directly.
bool isKeptBeside(const QByteArray &name)
{
    static const QRegularExpression kept(
        QStringLiteral("\\A\\..+\\.(new|old|copy)-[A-Za-z0-9]{6}\\z"),
        QRegularExpression::DotMatchesEverythingOption);
    return kept.match(QString::fromLatin1(name.mid(name.lastIndexOf('/') + 1))).hasMatch();
}

QByteArray errorText(int error)
{
    return QByteArray(std::strerror(error));
}

// The names given, then those of the lists; what ends the run where a list cannot be read.
RunStop gatherNames(const RunOptions &options, QList<QByteArray> *names)
{
    *names = options.names;
    for (const QByteArray &list : options.listFiles) {
        if (!readNameList(list, options.nulSeparated, names))
            return RunFailure::openingToRead(list, errorText(errno));
    }
    return std::nullopt;
}

// With workers, a batch is committed while they write the next one: smaller batches keep the
// commit, which renames in order on one thread, from holding them up, and leave less to commit
// after the last file. On tmpfs 64 to 256 files a batch cut a quarter of -j 8's own time; on
// ext4 256 took as long as 1,024.
constexpr int filesPerBatchWithWorkers = 256;

class PortingRun
{
public:
    explicit PortingRun(const RunOptions &runOptions);
    PortingRun(const PortingRun &) = delete;
    PortingRun &operator=(const PortingRun &) = delete;

    RunOutcome run(const QList<QByteArray> &names);
    // How many leftovers of interrupted runs the run's opens and writers removed.
    int leftoverCount() const { return leftoversRemoved; }

private:
    RunStop start(const QByteArray &name);
    RunStop openInTurn(FileWork &file);
    RunStop commitFile(FileWork &done);
    RunStop commitBatch();
    RunStop releaseLocks();
    bool holds(const struct stat &status) const;

    const RunOptions &options;
    RunReport report;
    // Declared before the work, so that it outlives it: when the run ends early the workers stop
    // and give up the files after the one that failed first, then the batch that is being
    // committed in the background, and the closing of the last one's files, are waited for.
    std::unique_ptr<WriteBatch> batch;
    const RewriteChain chain;
    OrderedWork work;
    LockedOpenRules openRules;
    int leftoversRemoved = 0;
};

PortingRun::PortingRun(const RunOptions &runOptions)
    : options(runOptions), report(options.mode, options.sarifFormat),
      batch(
          options.mode == RunMode::Write
              ? std::make_unique<WriteBatch>(tellChanges, tellFolderUnsynced,
                                             options.jobCount > 1 ? filesPerBatchWithWorkers : 1024)
              : nullptr),
      work(options.jobCount, chain, [this](FileWork &done) { return commitFile(done); })
{
    // A lock is never waited for while results are held: they are committed first.
    openRules.writing = options.mode == RunMode::Write;
    openRules.noWait = options.noWait;
    openRules.heldByRun = [this](const struct stat &status) { return holds(status); };
    openRules.releaseLocks = [this] { return releaseLocks(); };
    if (!work.direct())
        work.openOnWorkers(
            [this](FileWork &file) { return openInTurn(file); },
            [this](const struct stat &status) { return batch && batch->holds(status); },
            openRules.writing);
}

// A file that its worker left for its turn: every file before it is committed, and the later
// ones that hold the same file are given back before it is locked, as are all of them before
// the run waits for another process's lock.
RunStop PortingRun::openInTurn(FileWork &file)
{
    LockedOpenRules rules = openRules;
    rules.heldByRun = [this](const struct stat &status) {
        work.claimInTurn(status);
        return batch && batch->holds(status);
    };
    rules.releaseLocks = [this]() -> RunStop {
        work.giveBackLater();
        return batch ? commitBatch() : std::nullopt;
    };
    rules.note = [&file](const QByteArray &note) { file.output.message(note); };
    rules.removed = &file.removedLeftovers;
    return openLocked(*file.source, file.name.constData(), rules);
}

bool PortingRun::holds(const struct stat &status) const
{
    return work.holds(status) || (batch && batch->holds(status));
}

RunStop PortingRun::releaseLocks()
{
    if (RunStop failed = work.drain())
        return failed;
    return batch ? commitBatch() : std::nullopt;
}

// Commits the files of the batch, or ends the run with the first one that fails.
RunStop PortingRun::commitBatch()
{
    if (batch->commit())
        return std::nullopt;
    return RunFailure::openingToWrite(batch->failedFileName(),
                                      fileErrorText(batch->failureReason()).toLocal8Bit());
}

// Each file's results, in the order of the names: its output, then its new contents into the
// batch, or the end of the run where it could not be read.
RunStop PortingRun::commitFile(FileWork &done)
{
    leftoversRemoved += static_cast<int>(done.removedLeftovers.size());
    QByteArray removals;
    if (options.verbose) {
        for (const QByteArray &leftover : done.removedLeftovers)
            removals += removedLeftoverNote(done.name, leftover) + '\n';
    }
    // In write mode a file's messages are told with its summary, in order, by the batch.
    const QByteArray messages = batch ? removals + done.output.takeMessages() : QByteArray();
    if (!batch && !removals.isEmpty())
        tellUser("%s", removals.chopped(1).constData());
    if (RunStop failed = report.fileOutput(done))
        return failed;
    if (!done.readFailure.isEmpty()) {
        // The files before it are committed first; where that fails too, it is told, and the
        // run still ends with the file that could not be read.
        if (batch) {
            batch->addMessages(messages);
            if (RunStop failed = commitBatch())
                tellFailure(*failed, QByteArray());
        }
        return RunFailure::openingToRead(done.name, done.readFailure.toLocal8Bit());
    }
    if (RunStop failed = report.fileFindings(done))
        return failed;
    if (!batch)
        return std::nullopt;
    if (!done.opened) {
        batch->addMessages(messages);
        return std::nullopt;
    }
    // A full batch is committed in the background while the run goes on; one whose file failed
    // to write is committed at once, to end the run there.
    const bool written = batch->add(done.name, done.changeCount, std::move(done.writer), messages);
    if (!written || (batch->full() && !batch->commitInBackground()))
        return commitBatch();
    return std::nullopt;
}

// Files are opened and locked here, in the order of the names.
RunStop PortingRun::start(const QByteArray &name)
{
    // Write mode holds a file's messages for the batch, which tells them in order.
    auto file = std::make_unique<FileWork>(name, options.mode, work.direct() && !batch);
    file->sarif = report.sarif();
    file->writeBack = !work.direct();
    if (isKeptBeside(name)) {
        file->output.message(keptBesideNote(name));
    } else if (options.mode == RunMode::Patch && !FilePatch::nameInsideFolder(name)) {
        file->output.message(outsideFolderNote(name));
        file->leftOut = true;
    } else {
        file->source = std::make_unique<PieceReader>();
        // With several workers, each opens its own files.
        if (!work.direct())
            return work.add(std::move(file));
        FileWork *opening = file.get();
        openRules.removed = &file->removedLeftovers;
        openRules.note = [opening](const QByteArray &note) { opening->output.message(note); };
        if (RunStop failed = openLocked(*file->source, name.constData(), openRules))
            return failed;
        file->opened = true;
    }
    return work.add(std::move(file));
}

RunOutcome PortingRun::run(const QList<QByteArray> &names)
{
    if (RunStop failed = report.begin())
        return *failed;
    SourceTree tree(names, options.treeRules);
    if (!work.direct())
        tree.tellNamesAhead();
    bool any = false;
    QByteArray name;
    while (tree.next(&name)) {
        any = true;
        if (RunStop failed = start(name))
            return *failed;
    }
    // A folder that cannot be read ends the run in its place: the files before it are written.
    if (!tree.unreadableFolder().isEmpty()) {
        if (RunStop failed = releaseLocks())
            return *failed;
        return RunFailure::openingToRead(tree.unreadableFolder(), errorText(tree.folderError()));
    }
    if (RunStop failed = work.drain())
        return *failed;
    // A check or a patch of nothing would pass a CI step whose file list came out empty.
    if (!any && (options.mode == RunMode::Check || options.mode == RunMode::Patch))
        return RunFailure::usage();
    if (RunStop failed = report.end())
        return *failed;
    if (batch) {
        if (RunStop failed = commitBatch())
            return *failed;
        return batch->anyFolderUnsynced() ? Trouble : RunComplete;
    }
    return report.finish();
}

} // namespace

RunOutcome portFiles(const RunOptions &options)
{
    // A folder of many files is listed once for leftovers, and walked once, not once per file.
    keepFolderListings(true);
    keepOpenedFolders(true);
    allowManyOpenFiles();
    QList<QByteArray> names;
    if (RunStop failed = gatherNames(options, &names))
        return *failed;
    PortingRun run(options);
    RunOutcome outcome = run.run(names);
    if (run.leftoverCount() > 0)
        tellLeftoversRemoved(run.leftoverCount(), options.verbose);
    return outcome;
}
