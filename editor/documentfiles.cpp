// SPDX-License-Identifier: MIT
#include "documentfiles.h"

#include "fileerrortext.h"
#include "shownnames.h"
#include "siblingfiles.h"

#include <QCoreApplication>
#include <QFile>

namespace {

// Opens a document's file by name for reading, saving or clearing up, and words the outcome for
// the user. Both openers return the file object even when it cannot be used. A lock belongs to the
// file opened, not to its name, so the writing paths check the name again once they hold it.
struct Text
{
    // Strings of these free functions are looked up in the MainWindow translation context.
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
};

} // namespace

std::unique_ptr<OpenedFile> openForReading(const QString &path, QString *problem, QByteArray *kept)
{
    auto file = std::make_unique<OpenedFile>(QFile::encodeName(path), OpenedFile::ReadOnly);
    *problem = translatedFileError(file->error());
    // Only Busy refuses the read; any other lock result lets it go on.
    if (problem->isEmpty() && file->tryLock(false) == OpenedFile::Busy)
        *problem = Text::tr("another program is writing it");
    if (problem->isEmpty())
        *kept = keptOldContents(*file);
    return file;
}

std::shared_ptr<OpenedFile> openForSaving(const QString &path, QString *problem)
{
    std::shared_ptr<OpenedFile> file;
    for (int attempt = 0; attempt < 3; ++attempt) {
        file = std::make_shared<OpenedFile>(QFile::encodeName(path), OpenedFile::ReadWrite,
                                            OpenedFile::MayBeMissing);
        // Returns before any lock, with `problem` untouched.
        if (!file->isOpen() || !file->exists())
            return file; // the writer says why, or creates it
        if (file->tryLock(true) == OpenedFile::Busy) {
            *problem = Text::tr("another program is writing it");
            return file;
        }
        if (file->nameStillLeadsHere())
            break;
        // Attempts 0 and 1 open the name again; a third mismatch is reported as busy.
        if (attempt == 2) {
            *problem = Text::tr("another program is writing it");
            return file;
        }
    }
    const QByteArray kept = keptOldContents(*file);
    if (!kept.isEmpty())
        *problem = Text::tr("an interrupted save left its old contents in '%1'")
                       .arg(QFile::decodeName(shownName(kept)));
    return file;
}

QList<QByteArray> removeLeftoversOf(const QString &path)
{
    OpenedFile file(QFile::encodeName(path), OpenedFile::ReadWrite);
    // Stricter than the openers: anything but Locked removes nothing.
    if (!file.isOpen() || !file.exists() || file.tryLock(true) != OpenedFile::Locked ||
        !file.nameStillLeadsHere())
        return {};
    return removeUnfinishedCopies(file);
}

QString removedLeftoversText(const QList<QByteArray> &removed)
{
    QString said;
    // An empty list gives an empty string, so the message stays unchanged.
    for (const QByteArray &leftover : removed)
        said +=
            Text::tr("; removed '%1' left by an interrupted save").arg(QFile::decodeName(leftover));
    return said;
}
