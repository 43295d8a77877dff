// SPDX-License-Identifier: MIT
// The document's side of the recovery journal: which base each document's journal starts from,
// and the offers of what a dead editor left behind.
#include "documentcontroller.h"
#include "documentjournal.h"
#include "documentquestions.h"
#include "documenttext.h"
#include "filenames.h"
#include "journaltext.h"
#include "recovery.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTextDocument>
#include <algorithm>
#include <unistd.h>

namespace {

struct Text
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
};

const int recoveryMessageTimeout = 10000;

JournalBase baseNamed(const QString &path)
{
    JournalBase base;
    base.untitled = path.isEmpty();
    base.path = path;
    base.processId = ::getpid();
    base.startedMs = QDateTime::currentMSecsSinceEpoch();
    return base;
}

// Whether the file a dead editor's journal was typed on now holds exactly the bytes that saving
// the journal's text would write, as it does after a save that ended just before its editor
// died: there is nothing to recover. Only a journal that keeps its base's bytes can tell its text
// without the base itself.
bool fileHoldsJournalText(const Recovery::Found &found)
{
    const JournalBase &base = found.contents.base;
    if (base.untitled || !found.contents.baseBytes)
        return false;
    QTextDocument baseText;
    Document baseSide(&baseText);
    if (!baseSide.showBytes(*found.contents.baseBytes, base.encoding, base.status, base.hash))
        return false;
    const QString typedOn = JournalText::of(&baseText, 0, baseText.characterCount() - 1);
    if (typedOn.size() != base.baseLength)
        return false;
    QTextDocument recoveredText;
    Document recovered(&recoveredText);
    const JournalText::Lines lines = JournalText::lines(found.contents.pieces.text(typedOn));
    recovered.showRecovered(lines.text, lines.ownEnds, base.encoding, base.usualLineEnd);
    const Document::Encoded encoded = recovered.encode();
    QFile file(base.path);
    return encoded.problem.isEmpty() && encoded.unencodable.isEmpty() &&
           file.open(QIODevice::ReadOnly) && file.readAll() == encoded.bytes;
}

} // namespace

void DocumentController::startJournal(const QString &path, const Document::Read *read,
                                      const Document::Written *written, qint64 typedOnLength)
{
    JournalBase base = baseNamed(path);
    base.encoding = fileSide->encoding();
    base.usualLineEnd = fileSide->usualEnd();
    std::optional<QByteArray> bytes;
    if (read) {
        base.status = read->status;
        base.hash = read->hash;
        bytes = read->bytes;
    } else if (written) {
        base.status = written->status;
        base.hash = written->hash;
        bytes = written->bytes;
    } else {
        bytes = QByteArray(); // nothing yet: the base is empty
    }
    documentJournal->start(base, bytes, QString(), typedOnLength);
}

// Before a file is opened: a live editor that has it open is asked about, and a dead one's
// changes are offered. How the open ended, when the file is not to be read after all.
std::optional<DocumentController::Outcome> DocumentController::offerJournalsOf(const QString &path)
{
    QStringList setAside;
    const Recovery::OfFile found = Recovery::journalsOf(path, documentJournal->path(), &setAside);
    warnAboutSetAside(setAside);
    if (found.liveProcess && !questions->openAnyway(path, *found.liveProcess))
        return Outcome::Cancelled;
    if (!found.recoverable)
        return std::nullopt;
    if (fileHoldsJournalText(*found.recoverable)) {
        QFile::remove(found.recoverable->journalPath);
        return std::nullopt;
    }
    const Recovery::Answer answer = recoveryAnswer(*found.recoverable, path);
    // Another editor may have taken the journal over while the question was open.
    if (JournalFile::heldByAnother(found.recoverable->journalPath))
        return std::nullopt;
    switch (answer) {
    case Recovery::Answer::Recover:
        recover(*found.recoverable);
        finish(Transaction::Recover, Outcome::Done);
        return Outcome::Done;
    case Recovery::Answer::Discard:
        QFile::remove(found.recoverable->journalPath);
        break;
    case Recovery::Answer::OpenWithoutRecovering:
        break;
    }
    return std::nullopt;
}

Recovery::Answer DocumentController::recoveryAnswer(const Recovery::Found &found,
                                                    const QString &path)
{
    bool changedOnDisk = false;
    if (!path.isEmpty()) {
        QFile file(path);
        changedOnDisk = !file.open(QIODevice::ReadOnly) ||
                        DiskState::hashOf(file.readAll()) != found.contents.base.hash;
    }
    return questions->recover(found, changedOnDisk);
}

// The text rebuilt on the base it was typed on: the file as it is, where it has not changed,
// or else the journal's copy of it. Without a copy, what was typed opens as a new untitled
// document, piece by piece, never applied to other bytes.
void DocumentController::recover(const Recovery::Found &found)
{
    const JournalBase &base = found.contents.base;
    std::optional<DocumentJournal::Paused> paused;
    paused.emplace(documentJournal);
    bool onBase = base.untitled;
    if (base.untitled) {
        fileSide->clear();
    } else {
        const Document::Read read = fileSide->read(base.path, base.encoding.name);
        onBase = read.problem.isEmpty() && read.hash == base.hash;
        if (!onBase && found.contents.baseBytes)
            onBase = fileSide->showBytes(*found.contents.baseBytes, base.encoding, base.status,
                                         base.hash);
    }
    const QString baseText = JournalText::of(text, 0, text->characterCount() - 1);
    if (!onBase || baseText.size() != base.baseLength) {
        fileSide->clear();
        // A journal of its own from an empty base, which the recovered text goes into as an
        // edit, before the dead editor's journal goes.
        startJournal(QString(), nullptr, nullptr);
        paused.reset();
        const JournalText::Lines typed =
            JournalText::lines(found.contents.pieces.typedPieces().join(QLatin1Char('\n')));
        fileSide->showRecovered(typed.text, {}, TextEncoding(), LineEnd::LineFeed);
        emit textReplaced(countKeptBytes(typed.text) > 0);
        setPath(QString());
        QFile::remove(found.journalPath);
        text->setModified(true);
        emit statusMessage(Text::tr("The file '%1' is not as it was; what was typed in it is "
                                    "recovered here, piece by piece")
                               .arg(shownPath(base.path)),
                           recoveryMessageTimeout);
        return;
    }
    const JournalText::Lines lines = JournalText::lines(found.contents.pieces.text(baseText));
    fileSide->showRecovered(lines.text, lines.ownEnds, base.encoding, base.usualLineEnd);
    emit textReplaced(countKeptBytes(lines.text) > 0);
    setPath(base.untitled ? QString() : base.path);
    paused.reset();
    documentJournal->takeOver(found.journalPath, found.contents);
    text->setModified(true);
    emit statusMessage(Text::tr("Unsaved changes recovered"), recoveryMessageTimeout);
}

void DocumentController::warnAboutSetAside(const QStringList &setAside)
{
    for (const QString &message : setAside)
        questions->warn(message);
}

void DocumentController::offerRecoveryAtStart()
{
    QStringList setAside;
    QList<Recovery::Found> orphans = Recovery::orphans(&setAside);
    warnAboutSetAside(setAside);
    orphans.erase(std::remove_if(orphans.begin(), orphans.end(),
                                 [this](const Recovery::Found &found) {
                                     if (found.journalPath == documentJournal->path())
                                         return true;
                                     if (!fileHoldsJournalText(found))
                                         return false;
                                     QFile::remove(found.journalPath);
                                     return true;
                                 }),
                  orphans.end());
    if (orphans.isEmpty())
        return;
    const Recovery::Found &newest = orphans.first();
    const QString path = newest.contents.base.untitled ? QString() : newest.contents.base.path;
    const Recovery::Answer answer = recoveryAnswer(newest, path);
    if (JournalFile::heldByAnother(newest.journalPath)) {
        finish(Transaction::Recover, Outcome::Cancelled);
        return;
    }
    Outcome outcome = Outcome::Cancelled;
    switch (answer) {
    case Recovery::Answer::Recover:
        recover(newest);
        outcome = Outcome::Done;
        break;
    case Recovery::Answer::Discard:
        QFile::remove(newest.journalPath);
        break;
    case Recovery::Answer::OpenWithoutRecovering:
        if (!path.isEmpty() && QFileInfo::exists(path))
            read(path);
        break;
    }
    finish(Transaction::Recover, outcome);
    if (orphans.size() > 1)
        emit statusMessage(Text::tr("%n more unsaved documents will be offered at the next starts",
                                    "", static_cast<int>(orphans.size() - 1)),
                           recoveryMessageTimeout);
}
