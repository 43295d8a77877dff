// SPDX-License-Identifier: MIT
// The window's side of the recovery journal: which base each document's journal starts from,
// and the offers of what a dead editor left behind.
#include "document.h"
#include "documentjournal.h"
#include "keptbytes.h"
#include "mainwindow.h"
#include "recovery.h"

#include <QDateTime>
#include <QFileInfo>
#include <QStatusBar>
#include <QTextDocument>
#include <QTextEdit>
#include <unistd.h>

namespace {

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

} // namespace

void MainWindow::startJournal(const QString &path, const Document::Read *read,
                              const Document::Written *written)
{
    JournalBase base = baseNamed(path);
    base.encoding = document->encoding();
    base.usualLineEnd = document->usualEnd();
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
    journal->start(base, bytes);
}

// Before a file is opened: a live editor that has it open is asked about, and a dead one's
// changes are offered. False when the file is not to be opened after all.
bool MainWindow::offerJournalsOf(const QString &path)
{
    QStringList setAside;
    const Recovery::OfFile found = Recovery::journalsOf(path, journal->path(), &setAside);
    Recovery::tellSetAside(this, setAside);
    if (found.liveProcess && !Recovery::askToOpenAnyway(this, path, *found.liveProcess))
        return false;
    if (!found.recoverable)
        return true;
    const Recovery::Answer answer = recoveryAnswer(*found.recoverable, path);
    // Another editor may have taken the journal over while the question was open.
    if (JournalFile::heldByAnother(found.recoverable->journalPath))
        return true;
    switch (answer) {
    case Recovery::Answer::Recover:
        recover(*found.recoverable);
        return false;
    case Recovery::Answer::Discard:
        QFile::remove(found.recoverable->journalPath);
        return true;
    case Recovery::Answer::OpenWithoutRecovering:
        break;
    }
    return true;
}

Recovery::Answer MainWindow::recoveryAnswer(const Recovery::Found &found, const QString &path)
{
    bool changedOnDisk = false;
    if (!path.isEmpty()) {
        QFile file(path);
        changedOnDisk = !file.open(QIODevice::ReadOnly) ||
                        DiskState::hashOf(file.readAll()) != found.contents.base.hash;
    }
    return Recovery::askToRecover(this, found, changedOnDisk);
}

// The text rebuilt on the base it was typed on: the file as it is, where it has not changed,
// or else the journal's copy of it. Without a copy, what was typed opens as a new untitled
// document, piece by piece, never applied to other bytes.
void MainWindow::recover(const Recovery::Found &found)
{
    const JournalBase &base = found.contents.base;
    journal->pause();
    bool onBase = base.untitled;
    if (base.untitled) {
        document->clear();
    } else {
        const Document::Read read = document->read(base.path, base.encoding.name);
        onBase = read.problem.isEmpty() && read.hash == base.hash;
        if (!onBase && found.contents.baseBytes)
            onBase = document->showBytes(*found.contents.baseBytes, base.encoding, base.status,
                                         base.hash);
    }
    const QString baseText =
        JournalText::of(editor->document(), 0, editor->document()->characterCount() - 1);
    if (!onBase || baseText.size() != base.baseLength) {
        document->clear();
        // A journal of its own from an empty base, which the recovered text goes into as an
        // edit, before the dead editor's journal goes.
        startJournal(QString(), nullptr, nullptr);
        journal->resume();
        const JournalText::Lines typed =
            JournalText::lines(found.contents.pieces.typedPieces().join(QLatin1Char('\n')));
        document->showRecovered(typed.text, {}, TextEncoding(), LineEnd::LineFeed);
        setDocumentPath(QString());
        QFile::remove(found.journalPath);
        editor->document()->setModified(true);
        setWindowModified(true);
        statusBar()->showMessage(tr("The file '%1' is not as it was; what was typed in it is "
                                    "recovered here, piece by piece")
                                     .arg(base.path),
                                 recoveryMessageTimeout);
        return;
    }
    const JournalText::Lines lines = JournalText::lines(found.contents.pieces.text(baseText));
    document->showRecovered(lines.text, lines.ownEnds, base.encoding, base.usualLineEnd);
    keptBytes->textReplaced(countKeptBytes(lines.text) > 0);
    setDocumentPath(base.untitled ? QString() : base.path);
    journal->resume();
    journal->takeOver(found.journalPath, found.contents);
    editor->document()->setModified(true);
    setWindowModified(true);
    statusBar()->showMessage(tr("Unsaved changes recovered"), recoveryMessageTimeout);
}

void MainWindow::offerRecoveryAtStart()
{
    QStringList setAside;
    QList<Recovery::Found> orphans = Recovery::orphans(&setAside);
    Recovery::tellSetAside(this, setAside);
    orphans.erase(std::remove_if(orphans.begin(), orphans.end(),
                                 [this](const Recovery::Found &found) {
                                     return found.journalPath == journal->path();
                                 }),
                  orphans.end());
    if (orphans.isEmpty())
        return;
    const Recovery::Found &newest = orphans.first();
    const QString path = newest.contents.base.untitled ? QString() : newest.contents.base.path;
    const Recovery::Answer answer = recoveryAnswer(newest, path);
    if (JournalFile::heldByAnother(newest.journalPath))
        return;
    switch (answer) {
    case Recovery::Answer::Recover:
        recover(newest);
        break;
    case Recovery::Answer::Discard:
        QFile::remove(newest.journalPath);
        break;
    case Recovery::Answer::OpenWithoutRecovering:
        if (!path.isEmpty() && QFileInfo::exists(path))
            readDocument(path);
        break;
    }
    if (orphans.size() > 1)
        statusBar()->showMessage(tr("%n more unsaved documents will be offered at the next starts",
                                    "", static_cast<int>(orphans.size() - 1)),
                                 recoveryMessageTimeout);
}
