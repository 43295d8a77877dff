// SPDX-License-Identifier: MIT
#include "documentcontroller.h"

#include "diskwatch.h"
#include "documentfiles.h"
#include "documentjournal.h"
#include "documentlayout.h"
#include "documentquestions.h"
#include "filenames.h"
#include "openedfile.h"
#include "progressiveload.h"
#include "savewriter.h"
#include "statusmessages.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextDocument>
#include <QTimer>
#include <memory>

namespace {

// The window's texts: this object words what the window shows of its transactions.
struct Text
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
};

// Enough for the preview's first lines in any encoding.
const TextIndex previewBytes = TextIndex(16) * 1024;

} // namespace

DocumentController::DocumentController(DocumentQuestions *userQuestions, QObject *parent)
    : QObject(parent), questions(userQuestions), text(new QTextDocument(this))
{
    // So that finished() can be queued and spied on, which Qt 5 does only for registered types.
    qRegisterMetaType<DocumentController::Transaction>("DocumentController::Transaction");
    qRegisterMetaType<DocumentController::Outcome>("DocumentController::Outcome");
    // The toolkit's own layout lays out every line before the end of a large text can show.
    text->setDocumentLayout(new DocumentLayout(text));
    fileSide = new Document(text, this);
    documentJournal = new DocumentJournal(
        text, [this](const QString &message) { emit journalFailed(message); }, this);
    connect(documentJournal, SIGNAL(folderRefused(QString, QString)), this,
            SIGNAL(journalRefused(QString, QString)));
    diskWatch = new DiskWatch(this);
    saveWriter = new SaveWriter(this);
    loader = new ProgressiveLoad(this);
    connect(loader, SIGNAL(progress(int)), this, SLOT(showLoadProgress(int)));
    connect(diskWatch, SIGNAL(changed()), this, SLOT(changeSeenOnDisk()));
    connect(text, SIGNAL(modificationChanged(bool)), this, SIGNAL(modifiedChanged(bool)));
    startJournal(QString(), nullptr, nullptr);
}

DocumentController::~DocumentController() = default;

QString DocumentController::shortFileName(const QString &fullPath)
{
    return QFileInfo(fullPath).fileName();
}

QString DocumentController::shownName() const
{
    return documentPath.isEmpty() ? QStringLiteral("untitled.txt")
                                  : shownPath(shortFileName(documentPath));
}

QString DocumentController::title() const
{
    // Both names go in at once, so that a "%2" in a file name stays as it is.
    return Text::tr("%1[*] - %2").arg(shownName(), Text::tr("Folivant"));
}

bool DocumentController::isModified() const
{
    return text->isModified();
}

DocumentController::Outcome DocumentController::finish(Transaction transaction, Outcome outcome)
{
    emit finished(transaction, outcome);
    return outcome;
}

DocumentController::Outcome DocumentController::newFile()
{
    if (!offerToSave())
        return finish(Transaction::New, Outcome::Cancelled);
    replaceWithEmpty();
    setPath(QString());
    startJournal(QString(), nullptr, nullptr);
    return finish(Transaction::New, Outcome::Done);
}

DocumentController::Outcome DocumentController::open()
{
    if (!offerToSave())
        return finish(Transaction::Open, Outcome::Cancelled);
    const QString path = questions->fileToOpen();
    if (path.isEmpty())
        return finish(Transaction::Open, Outcome::Cancelled);
    return finish(Transaction::Open, openChecked(path));
}

DocumentController::Outcome DocumentController::open(const QString &path)
{
    if (!offerToSave())
        return finish(Transaction::Open, Outcome::Cancelled);
    return finish(Transaction::Open, openChecked(path));
}

DocumentController::Outcome DocumentController::openChecked(const QString &path)
{
    if (const std::optional<Outcome> ended = offerJournalsOf(path))
        return *ended;
    return readFile(path);
}

void DocumentController::openAtStart(const QString &path)
{
    const QFileInfo file(path);
    if (file.exists() || file.isSymLink()) {
        finish(Transaction::Open, openChecked(file.absoluteFilePath()));
        return;
    }
    // Created on the first save, as a named but empty document until then.
    replaceWithEmpty();
    setPath(file.absoluteFilePath());
    startJournal(file.absoluteFilePath(), nullptr, nullptr);
}

DocumentController::Outcome DocumentController::save()
{
    if (saveWaits(Transaction::Save))
        return Outcome::Waiting;
    if (documentPath.isEmpty())
        return finish(Transaction::Save, saveAs());
    return finish(Transaction::Save, write(documentPath));
}

DocumentController::Outcome DocumentController::saveAs()
{
    if (saveWaits(Transaction::SaveAs))
        return Outcome::Waiting;
    const QString path = questions->fileToSave(QString());
    if (path.isEmpty())
        return finish(Transaction::SaveAs, Outcome::Cancelled);
    // Never saved under another name than the one the user chose.
    if (nameLostInDecoding(path)) {
        questions->warn(undecodableNameMessage(path));
        return finish(Transaction::SaveAs, Outcome::Failed);
    }
    return finish(Transaction::SaveAs, write(path));
}

DocumentController::Outcome DocumentController::reload()
{
    if (documentPath.isEmpty() || !offerToSave())
        return finish(Transaction::Reload, Outcome::Cancelled);
    return finish(Transaction::Reload, readFile(documentPath, fileSide->encoding().name));
}

// A modified document is asked about first, as Open does; an untitled one has no bytes to read
// again.
DocumentController::Outcome DocumentController::reopenWithEncoding()
{
    if (documentPath.isEmpty() || !offerToSave())
        return finish(Transaction::ReopenWithEncoding, Outcome::Cancelled);
    const QString path = documentPath;
    const std::optional<TextEncoding> chosen =
        questions->encodingToReopen(Document::startOf(path, previewBytes), fileSide->encoding());
    if (!chosen)
        return finish(Transaction::ReopenWithEncoding, Outcome::Cancelled);
    return finish(Transaction::ReopenWithEncoding, readFile(path, chosen->name));
}

DocumentController::Outcome DocumentController::reopenIn(const QByteArray &encodingName)
{
    if (documentPath.isEmpty() || !offerToSave())
        return finish(Transaction::ReopenWithEncoding, Outcome::Cancelled);
    return finish(Transaction::ReopenWithEncoding, readFile(documentPath, encodingName));
}

DocumentController::Outcome DocumentController::saveWithEncoding()
{
    if (saveWaits(Transaction::SaveWithEncoding))
        return Outcome::Waiting;
    const std::optional<DocumentQuestions::SaveFormat> format =
        questions->formatToSave(fileSide->encoding(), fileSide->uniformLineEnd());
    if (!format)
        return finish(Transaction::SaveWithEncoding, Outcome::Cancelled);
    const QString path = questions->fileToSave(documentPath);
    if (path.isEmpty())
        return finish(Transaction::SaveWithEncoding, Outcome::Cancelled);
    if (nameLostInDecoding(path)) {
        questions->warn(undecodableNameMessage(path));
        return finish(Transaction::SaveWithEncoding, Outcome::Failed);
    }
    return finish(Transaction::SaveWithEncoding, write(path, format->encoding, format->lineEnd));
}

bool DocumentController::offerToSave()
{
    // A load under way holds nothing to save: it ends first, as Cancel ends it.
    cancelLoad();
    waitForSave();
    if (!text->isModified())
        return true;
    switch (questions->askAboutUnsavedChanges()) {
    case DocumentQuestions::UnsavedChanges::Save:
        return save() == Outcome::Done;
    case DocumentQuestions::UnsavedChanges::Cancel:
        return false;
    case DocumentQuestions::UnsavedChanges::Discard:
        break;
    }
    return true;
}

void DocumentController::closed()
{
    // A clean quit leaves nothing to recover.
    documentJournal->remove();
}

void DocumentController::syncJournal()
{
    documentJournal->syncNow();
}

void DocumentController::userIsHere(bool here)
{
    userPresent = here;
    if (here)
        offerToReloadSoon();
    else
        syncJournal();
}

void DocumentController::changeSeenOnDisk()
{
    emit changedOnDisk();
    // Asked once for each change, from the event loop, and only while the user is here; the
    // question comes again when the user comes back.
    if (userPresent)
        offerToReloadSoon();
}

void DocumentController::offerToReloadSoon()
{
    QTimer::singleShot(0, this, SLOT(offerToReload()));
}

// Asked once for each change on disk: closing the box, or Keep, is an answer until the file
// changes again.
void DocumentController::offerToReload()
{
    // The watch sees a save's own rename before the save has ended: that change is known as
    // the save's own once it has.
    if (askingAboutDisk || documentPath.isEmpty() || saveWriter->busy() ||
        !fileSide->disk().takeUnseenChange(documentPath))
        return;
    askingAboutDisk = true;
    if (questions->reloadOtherChange(documentPath, text->isModified()))
        read(documentPath, fileSide->encoding().name);
    askingAboutDisk = false;
}

bool DocumentController::overwriteAllowed(const QString &path)
{
    askingAboutDisk = true;
    const bool overwrite = questions->overwriteOtherChange(path);
    askingAboutDisk = false;
    return overwrite;
}

void DocumentController::replaceWithEmpty()
{
    const DocumentJournal::Paused paused(documentJournal);
    fileSide->clear();
    emit textReplaced(false);
}

void DocumentController::setPath(const QString &path)
{
    documentPath = path;
    diskWatch->watch(documentPath);
    text->setModified(false);
    emit pathChanged(documentPath);
    // Said even when the flag was already clear, so that the window's marker follows.
    emit modifiedChanged(false);
    emit titleChanged(title());
    // An untitled document has no bytes to read again.
    emit namedChanged(!documentPath.isEmpty());
}
