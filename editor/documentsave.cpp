// SPDX-License-Identifier: MIT
// The document's save: the text encoded and every question asked on the window's thread, the
// bytes written on the I/O thread while the window goes on, and the document told once they are
// on the disk.
#include "documentcontroller.h"
#include "documentfiles.h"
#include "documentjournal.h"
#include "documentquestions.h"
#include "filenames.h"
#include "openedfile.h"
#include "savewriter.h"
#include "statusmessages.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextDocument>
#include <memory>

namespace {

struct Text
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
};

} // namespace

// A save under way ends before anything else is done to the document or its file: another
// save, a read, a close. The window goes on meanwhile, and says what it waits for.
void DocumentController::waitForSave()
{
    if (!saveWriter->busy())
        return;
    emit saveProgress(Text::tr("Waiting for the save of %1 to finish").arg(savingName));
    saveWriter->waitUntilDone();
}

// The name is opened once and everything goes through that descriptor: the lock against other
// writers, the check for another program's change, and the write. A file that another program
// changed since it was read or written here is overwritten only when the user says so; text that
// the encoding cannot hold is written as UTF-8 only when the user says so, and never with a
// substitute.
DocumentController::Outcome DocumentController::write(const QString &path,
                                                      const std::optional<TextEncoding> &encoding,
                                                      std::optional<LineEnd> every)
{
    waitForSave();
    // The text is encoded, and any question about it asked, before the file is opened: no
    // question stands between the look for another program's change and the write.
    TextEncoding target = encoding.value_or(fileSide->encoding());
    Document::Encoded encoded = fileSide->encode(target, every);
    if (!encoded.unencodable.isEmpty()) {
        if (!questions->saveAsUtf8(target.displayName(), encoded.unencodable,
                                   encoded.unencodableLine))
            return Outcome::Cancelled;
        target.name = "UTF-8";
        encoded = fileSide->encode(target, every);
    }
    QString problem = encoded.problem;
    std::shared_ptr<OpenedFile> file;
    if (problem.isEmpty())
        file = openForSaving(path, &problem);
    const bool sameFile = !documentPath.isEmpty() && QFileInfo(path) == QFileInfo(documentPath);
    if (problem.isEmpty() && sameFile && fileSide->disk().changedSinceKnown(*file) &&
        !overwriteAllowed(path))
        return Outcome::Cancelled;
    if (!problem.isEmpty()) {
        questions->warn(Text::tr("Cannot write file %1:\n%2.").arg(shownPath(path), problem));
        return Outcome::Failed;
    }

    // What the bytes were taken from: the text typed from now on is not in them.
    const SavedText taken{path, target, every, text->revision(), text->characterCount() - 1};
    savingName = shownPath(path);
    emit saveProgress(Text::tr("Saving %1...").arg(savingName));
    Outcome outcome = Outcome::Failed;
    saveWriter->write(file, encoded.bytes, [this, &taken, &outcome](const Document::Written &w) {
        outcome = saved(taken, w);
    });
    return outcome;
}

// Once the bytes are on the disk, or failed to get there: said, and the document tied to the
// file. Text typed meanwhile keeps the document modified, and its journal holds it, on the new
// base.
DocumentController::Outcome DocumentController::saved(const SavedText &taken,
                                                      const Document::Written &written)
{
    emit saveProgress(QString());
    if (!written.problem.isEmpty()) {
        questions->warn(
            Text::tr("Cannot write file %1:\n%2.").arg(shownPath(taken.path), written.problem));
        return Outcome::Failed;
    }
    fileSide->takeWritten(written, taken.encoding, taken.every);
    const bool typedMeanwhile = text->revision() != taken.revision;
    setPath(taken.path);
    startJournal(taken.path, nullptr, &written, typedMeanwhile ? taken.length : -1);
    if (typedMeanwhile)
        text->setModified(true);
    QString saved = Text::tr("File saved");
    if (!written.folderSyncError.isEmpty())
        saved = Text::tr("File saved, but its folder could not be synced: %1")
                    .arg(written.folderSyncError);
    if (written.withoutLock)
        saved += Text::tr("; not locked, since its file system gives no locks");
    saved += removedLeftoversText(written.removedLeftovers);
    emit statusMessage(saved, statusMessageTimeout());
    return Outcome::Done;
}
