// SPDX-License-Identifier: MIT
#include "documentjournal.h"

#include "journaltext.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextDocument>
#include <QUuid>
#include <unistd.h>
#include <utility>

namespace {

// No edit is more than this old when it reaches the disk.
const int syncDelayMs = 2000;
// Typing that has stopped this long is compacted.
const int idleMs = 5000;
const int editsBeforeCompaction = 256;
// A journal that cannot be written is tried again, whole, at most this often.
const qint64 retryMs = 3000;

} // namespace

DocumentJournal::DocumentJournal(QTextDocument *document, std::function<void(const QString &)> tell,
                                 QObject *parent)
    : QObject(parent), textDocument(document), tellUser(std::move(tell))
{
    syncTimer.setSingleShot(true);
    syncTimer.setInterval(syncDelayMs);
    idleTimer.setSingleShot(true);
    idleTimer.setInterval(idleMs);
    connect(&syncTimer, SIGNAL(timeout()), this, SLOT(syncNow()));
    connect(&idleTimer, SIGNAL(timeout()), this, SLOT(compactNow()));
    retryTimer.setSingleShot(true);
    connect(&retryTimer, SIGNAL(timeout()), this, SLOT(retryNow()));
    connect(textDocument, SIGNAL(contentsChange(int, int, int)), this,
            SLOT(recordChange(int, int, int)));
    connect(&writer, SIGNAL(failed(QString)), this, SLOT(writeFailed(QString)));
    connect(&writer, SIGNAL(wholeWritten()), this, SLOT(wholeWritten()));
}

DocumentJournal::~DocumentJournal() = default;

QString DocumentJournal::folder()
{
    // Neither Qt 5.15 nor 6.4 names a state location.
    QString state = QFile::decodeName(qgetenv("XDG_STATE_HOME"));
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    const JournalFolder journals(state + QStringLiteral("/Folivant"));
    return journals.path();
}

QString DocumentJournal::keyOf(const QString &path)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex().left(20));
}

QString DocumentJournal::newJournalPath(const QString &path)
{
    const JournalFolder journals(folder());
    if (path.isEmpty())
        return journals.path() + QStringLiteral("/untitled-") +
               QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".journal");
    const QString key = keyOf(path);
    for (int instance = 1;; ++instance) {
        const QString name = key +
                             (instance == 1 ? QString() : QStringLiteral("-%1").arg(instance)) +
                             QStringLiteral(".journal");
        if (!journals.holds(name))
            return journals.path() + QLatin1Char('/') + name;
    }
}

void DocumentJournal::start(const JournalBase &startedFrom, std::optional<QByteArray> bytes,
                            const QString &journalPath, qint64 typedOnLength)
{
    remove();
    base = startedFrom;
    baseBytes = std::move(bytes);
    baseBytesWritten = false;
    const qint64 length = textDocument->characterCount() - 1;
    base.baseLength = typedOnLength >= 0 ? typedOnLength : length;
    pieces = PieceTable(base.baseLength);
    QString typedSince;
    if (typedOnLength >= 0) {
        typedSince = JournalText::of(textDocument, 0, static_cast<int>(length));
        pieces.replace(0, base.baseLength, typedSince);
    }
    wantedPath =
        journalPath.isEmpty() ? newJournalPath(base.untitled ? QString() : base.path) : journalPath;
    active = true;
    if (!folderTrusted()) {
        // A name is chosen once the folder can be trusted, among the journals then in it.
        if (journalPath.isEmpty())
            wantedPath.clear();
        broken = true;
        sinceLastTry.start();
        return;
    }
    writer.create(wantedPath, base);
    currentPath = wantedPath;
    if (typedOnLength >= 0) {
        if (baseBytes) {
            writer.append(JournalRecord::baseBytes(*baseBytes));
            baseBytesWritten = true;
        }
        writer.append(JournalRecord::edit(0, typedOnLength, typedSince));
        unsynced = true;
        syncTimer.start();
        ++editsSinceCompaction;
    }
    // A new journal is on the disk, locked, before the document is worked on: another editor
    // that looks finds it, held.
    writer.waitForWrites();
}

void DocumentJournal::takeOver(const QString &journalPath, const JournalContents &contents)
{
    remove();
    base = contents.base;
    base.processId = ::getpid(); // the editor that holds it now
    baseBytes = contents.baseBytes;
    pieces = contents.pieces;
    wantedPath = journalPath;
    active = true;
    QString problem;
    if (!folderTrusted()) {
        broken = true;
        sinceLastTry.start();
    } else if (!rewriteWhole(&problem))
        failed(problem);
    // Held from now on: no other editor offers it again.
    writer.waitForWrites();
}

void DocumentJournal::remove()
{
    syncTimer.stop();
    idleTimer.stop();
    retryTimer.stop();
    writer.remove();
    // Gone before the editor goes on, or closes: nothing is left to recover.
    writer.waitForWrites();
    currentPath.clear();
    active = false;
    broken = false;
    told = false;
    unsynced = false;
    editsSinceCompaction = 0;
}

void DocumentJournal::failed(const QString &problem)
{
    // Said once, until the journal can be written again.
    if (!told)
        tellUser(tr("Unsaved changes are not being kept for recovery: %1").arg(problem));
    told = true;
    broken = true;
}

void DocumentJournal::writeFailed(const QString &problem)
{
    if (!active)
        return;
    // A folder that became untrusted meanwhile is said as such.
    folderTrusted();
    sinceLastTry.start();
    failed(problem);
}

void DocumentJournal::wholeWritten()
{
    told = false;
}

bool DocumentJournal::folderTrusted()
{
    const JournalFolder journals(wantedPath.isEmpty() ? folder() : QFileInfo(wantedPath).path());
    if (journals.trusted()) {
        setRefusal(QString(), QString());
        return true;
    }
    QString reason =
        tr("Unsaved changes are not being kept for recovery: %1").arg(journals.refusal());
    if (journals.journalsLeftBehind())
        reason +=
            QLatin1Char(' ') + tr("The recovery data already in '%1' is neither read nor removed.")
                                   .arg(journals.path());
    setRefusal(journals.journalsLeftBehind()
                   ? tr("Unsaved changes are not being kept; earlier recovery data is not read")
                   : tr("Unsaved changes are not being kept"),
               reason);
    return false;
}

void DocumentJournal::setRefusal(const QString &brief, const QString &reason)
{
    const bool unchanged = refusalReason == reason;
    refusalBrief = brief;
    refusalReason = reason;
    if (!unchanged)
        QMetaObject::invokeMethod(this, "announceRefusal", Qt::QueuedConnection);
}

void DocumentJournal::announceRefusal()
{
    if (announcedReason == refusalReason)
        return;
    announcedReason = refusalReason;
    emit folderRefused(refusalBrief, refusalReason);
}

bool DocumentJournal::rewriteWhole(QString *problem)
{
    if (wantedPath.isEmpty()) {
        if (!folderTrusted()) {
            *problem = refusalReason;
            return false;
        }
        wantedPath = newJournalPath(base.untitled ? QString() : base.path);
    }
    writer.rewrite(wantedPath, base, baseBytes, pieces);
    currentPath = wantedPath;
    setRefusal(QString(), QString());
    broken = false;
    baseBytesWritten = true;
    editsSinceCompaction = 0;
    unsynced = false;
    return true;
}

void DocumentJournal::recordChange(int position, int removed, int added)
{
    Q_UNUSED(removed)
    if (!active || paused)
        return;
    // The document may report a wider range than it changed, and counts the end of the text in
    // some changes: the lengths before and after tell what was removed.
    const qint64 newLength = textDocument->characterCount() - 1;
    const qint64 inserted = qBound<qint64>(0, qint64(added), newLength - position);
    const qint64 taken = pieces.length() - newLength + inserted;
    const QString text = JournalText::of(textDocument, position, static_cast<int>(inserted));
    bool inStep = pieces.replace(position, taken, text);
    if (!inStep) {
        // Out of step: the whole text becomes the journal's.
        pieces = PieceTable(base.baseLength);
        pieces.replace(0, base.baseLength,
                       JournalText::of(textDocument, 0, static_cast<int>(newLength)));
    }
    QString problem;
    bool written = false;
    if (broken && sinceLastTry.isValid() && sinceLastTry.elapsed() < retryMs) {
        // Written whole at the next try, which comes even if typing stops.
        if (!retryTimer.isActive())
            retryTimer.start(static_cast<int>(retryMs - sinceLastTry.elapsed()));
        return;
    } else if (broken || !inStep) {
        sinceLastTry.start();
        written = rewriteWhole(&problem);
    } else {
        if (baseBytes && !baseBytesWritten) {
            writer.append(JournalRecord::baseBytes(*baseBytes));
            baseBytesWritten = true;
        }
        writer.append(JournalRecord::edit(position, taken, text));
        written = true;
        unsynced = true;
    }
    if (!written) {
        failed(problem);
        return;
    }
    ++editsSinceCompaction;
    if (unsynced && !syncTimer.isActive())
        syncTimer.start();
    idleTimer.start();
}

void DocumentJournal::retryNow()
{
    if (!active || !broken)
        return;
    sinceLastTry.start();
    QString problem;
    rewriteWhole(&problem);
}

void DocumentJournal::syncNow()
{
    syncTimer.stop();
    if (!unsynced || currentPath.isEmpty() || broken)
        return;
    writer.sync();
    unsynced = false;
}

void DocumentJournal::compactNow()
{
    if (!active || broken || editsSinceCompaction < editsBeforeCompaction)
        return;
    QString problem;
    if (!rewriteWhole(&problem))
        failed(problem);
}
