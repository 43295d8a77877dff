// SPDX-License-Identifier: MIT
#include "recovery.h"

#include "documentjournal.h"
#include "filenames.h"
#include "unaskedquestion.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

// Finds the journals that editors no longer running left behind, and asks the user what to do with
// them. Both searches go through deadJournals, which skips journals still held, renames unreadable
// ones and returns the rest newest first; the callers then delete those without changes. One
// search serves a file being opened, the other gathers every leftover in the folder. The two
// dialogs only return the user's answer: acting on it, and removing a journal after it, is left to
// the caller.
struct Text
{
    Q_DECLARE_TR_FUNCTIONS(Recovery)
};

// A journal whose pieces still equal its base has nothing to give back, so both callers delete it
// instead of offering it.
bool holdsChanges(const JournalContents &contents)
{
    return !contents.pieces.sameAsBase();
}

// Only the file name is used, relative to the folder's open descriptor, so the removal happens in
// the directory that was opened even if its path now leads elsewhere.
void removeFrom(const JournalFolder &folder, const QString &journalPath)
{
    ::unlinkat(folder.fd(), QFile::encodeName(QFileInfo(journalPath).fileName()).constData(), 0);
}

// Every journal in the folder that no live editor holds, read; unreadable ones set aside as
// NAME.broken, never removed. Only the user's own regular files in a folder that can be trusted
// are journals: nothing else is read, renamed or removed.
QList<Recovery::Found> deadJournals(const JournalFolder &folder, const QString &prefix,
                                    const QString &ownJournal, QStringList *setAside,
                                    std::optional<qint64> *liveProcess)
{
    QList<Recovery::Found> found;
    for (const QString &name : folder.filesOwned(QStringLiteral(".journal"))) {
        if (!name.startsWith(prefix))
            continue;
        const QString path = folder.path() + QLatin1Char('/') + name;
        if (path == ownJournal)
            continue;
        // A held journal belongs to a running editor, so it is neither renamed nor returned. It is
        // read only for its process id, and if several are held, the last one listed is reported.
        if (JournalFile::heldByAnother(path)) {
            if (liveProcess)
                *liveProcess = readJournal(path).base.processId;
            continue;
        }
        JournalContents contents = readJournal(path);
        if (!contents.readable) {
            // Cuts the eight characters of ".journal": "ab12.journal" becomes "ab12.broken", which
            // the suffix filter above no longer picks up. The user is told only if the rename
            // succeeded.
            const QString asideName = name.left(name.size() - 8) + QStringLiteral(".broken");
            const QString aside = folder.path() + QLatin1Char('/') + asideName;
            if (::renameat(folder.fd(), QFile::encodeName(name).constData(), folder.fd(),
                           QFile::encodeName(asideName).constData()) == 0)
                *setAside << Text::tr(
                                 "The recovery data '%1' could not be read; it was set aside as "
                                 "'%2'.")
                                 .arg(path, aside);
            continue;
        }
        found.append({path, std::move(contents)});
    }
    // Sorting pointers avoids moving whole journal contents about. They point into `found`, which
    // must not grow or change from here on.
    std::vector<const Recovery::Found *> newestFirst;
    for (const Recovery::Found &each : found)
        newestFirst.push_back(&each);
    std::sort(newestFirst.begin(), newestFirst.end(),
              [](const Recovery::Found *a, const Recovery::Found *b) {
                  // Later changes come first: 2000 goes before 1000. journalsOf relies on this to
                  // pick the newest.
                  return a->contents.lastChangeMs > b->contents.lastChangeMs;
              });
    QList<Recovery::Found> sorted;
    for (const Recovery::Found *each : newestFirst)
        sorted.append(*each);
    return sorted;
}

} // namespace

Recovery::OfFile Recovery::journalsOf(const QString &path, const QString &ownJournal,
                                      QStringList *setAside)
{
    OfFile result;
    const JournalFolder folder(DocumentJournal::folder());
    for (Found &found : deadJournals(folder, DocumentJournal::keyOf(path), ownJournal, setAside,
                                     &result.liveProcess)) {
        // The key only narrows the search by file name; the path stored in the journal decides
        // whether it is really this file's.
        if (found.contents.base.untitled || found.contents.base.path != path)
            continue;
        // The first journal with changes is the newest and becomes the one offered. Older ones
        // with changes stay on disk, unreported.
        if (!holdsChanges(found.contents))
            removeFrom(folder, found.journalPath);
        else if (!result.recoverable)
            result.recoverable = std::move(found);
    }
    return result;
}

QList<Recovery::Found> Recovery::orphans(QStringList *setAside)
{
    QList<Found> result;
    const JournalFolder folder(DocumentJournal::folder());
    // A null prefix and no own journal let every document's journals through, untitled ones
    // included. The list is a temporary that lives as long as the loop, so its entries can be
    // moved out.
    for (Found &found : deadJournals(folder, QString(), QString(), setAside, nullptr)) {
        if (holdsChanges(found.contents))
            result.append(std::move(found));
        else
            removeFrom(folder, found.journalPath);
    }
    return result;
}

Recovery::Answer Recovery::askToRecover(QWidget *parent, const Found &found, bool changedOnDisk)
{
    const JournalBase &base = found.contents.base;
    const QString name = base.untitled ? QStringLiteral("untitled.txt") : shownPath(base.path);
    const QString when = QLocale().toString(
        QDateTime::fromMSecsSinceEpoch(found.contents.lastChangeMs), QLocale::ShortFormat);
    QString text =
        Text::tr("Folivant was not closed properly. Unsaved changes to '%1' from %2 can be "
                 "recovered.")
            .arg(name, when);
    if (changedOnDisk)
        text +=
            QLatin1Char('\n') + Text::tr("The file was changed on disk since then; Recover gives "
                                         "back your text as it was, not the file's new text.");
    QMessageBox box(QMessageBox::Question, Text::tr("Folivant"), text, QMessageBox::NoButton,
                    parent);
    QPushButton *recover = box.addButton(Text::tr("&Recover"), QMessageBox::AcceptRole);
    QPushButton *discard = box.addButton(QMessageBox::Discard);
    discard->setText(Text::tr("&Discard"));
    QPushButton *without =
        box.addButton(Text::tr("Open &Without Recovering"), QMessageBox::RejectRole);
    box.setDefaultButton(recover);
    // Escape loses nothing: the journal stays for a later open.
    box.setEscapeButton(without);
    // Offered at a start, perhaps while the user already types.
    answerLettersOnlyWithAlt(&box);
    box.exec();
    // Whatever is neither Recover nor Discard, Escape included, falls through to the answer that
    // keeps the journal.
    if (box.clickedButton() == recover)
        return Answer::Recover;
    if (box.clickedButton() == discard)
        return Answer::Discard;
    return Answer::OpenWithoutRecovering;
}

bool Recovery::askToOpenAnyway(QWidget *parent, const QString &path, qint64 process)
{
    // Both go in at once, so that a "%2" in the file's name stays as it is.
    QMessageBox box(QMessageBox::Warning, Text::tr("Folivant"),
                    Text::tr("'%1' is already open in another Folivant window (process %2).")
                        .arg(shownPath(path), QString::number(process)),
                    QMessageBox::NoButton, parent);
    QPushButton *openAnyway = box.addButton(Text::tr("&Open Anyway"), QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(QMessageBox::Cancel);
    cancel->setText(Text::tr("&Cancel"));
    // Enter and Escape both mean Cancel, so a second window on the file takes a deliberate choice.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == openAnyway;
}
