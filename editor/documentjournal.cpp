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
#include <sys/stat.h>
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
}

DocumentJournal::~DocumentJournal() = default;

QString DocumentJournal::folder()
{
    // Neither Qt 5.15 nor 6.4 names a state location.
    QString state = QFile::decodeName(qgetenv("XDG_STATE_HOME"));
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    QString journals = state + QStringLiteral("/Folivant");
    QDir().mkpath(journals);
    // The user's eyes only: whatever else others were given is taken back.
    struct stat status
    {
    };
    const QByteArray name = QFile::encodeName(journals);
    if (::stat(name.constData(), &status) == 0 && (status.st_mode & 077) != 0)
        ::chmod(name.constData(), status.st_mode & 0700);
    return journals;
}

QString DocumentJournal::keyOf(const QString &path)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex().left(20));
}

QString DocumentJournal::newJournalPath(const QString &path)
{
    const QString journals = folder();
    if (path.isEmpty())
        return journals + QStringLiteral("/untitled-") +
               QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".journal");
    const QString key = keyOf(path);
    for (int instance = 1;; ++instance) {
        QString name = journals + QLatin1Char('/') + key +
                       (instance == 1 ? QString() : QStringLiteral("-%1").arg(instance)) +
                       QStringLiteral(".journal");
        if (!QFileInfo::exists(name))
            return name;
    }
}

void DocumentJournal::start(const JournalBase &startedFrom, std::optional<QByteArray> bytes,
                            const QString &journalPath)
{
    remove();
    base = startedFrom;
    baseBytes = std::move(bytes);
    baseBytesWritten = false;
    base.baseLength = textDocument->characterCount() - 1;
    pieces = PieceTable(base.baseLength);
    wantedPath =
        journalPath.isEmpty() ? newJournalPath(base.untitled ? QString() : base.path) : journalPath;
    active = true;
    QString problem;
    if (!file.create(wantedPath, base, &problem))
        failed(problem);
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
    if (!rewriteWhole(&problem))
        failed(problem);
}

void DocumentJournal::remove()
{
    syncTimer.stop();
    idleTimer.stop();
    retryTimer.stop();
    file.remove();
    active = false;
    broken = false;
    unsynced = false;
    editsSinceCompaction = 0;
}

void DocumentJournal::failed(const QString &problem)
{
    // Said once, until the journal can be written again.
    if (!broken)
        tellUser(tr("Unsaved changes are not being kept for recovery: %1").arg(problem));
    broken = true;
}

bool DocumentJournal::rewriteWhole(QString *problem)
{
    if (!file.rewrite(wantedPath, base, baseBytes, pieces, problem))
        return false;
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
        if (baseBytes && !baseBytesWritten)
            baseBytesWritten = file.appendBaseBytes(*baseBytes, &problem);
        written =
            (!baseBytes || baseBytesWritten) && file.appendEdit(position, taken, text, &problem);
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
    if (!unsynced || !file.isOpen() || broken)
        return;
    QString problem;
    if (file.sync(&problem))
        unsynced = false;
    else
        failed(problem);
}

void DocumentJournal::compactNow()
{
    if (!active || broken || editsSinceCompaction < editsBeforeCompaction)
        return;
    QString problem;
    if (!rewriteWhole(&problem))
        failed(problem);
}
