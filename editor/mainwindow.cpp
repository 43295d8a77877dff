// SPDX-License-Identifier: MIT
#include "mainwindow.h"

#include "diskquestions.h"
#include "diskwatch.h"
#include "document.h"
#include "documentfiles.h"
#include "documentformat.h"
#include "documentjournal.h"
#include "filenames.h"
#include "findbar.h"
#include "gotoline.h"
#include "keptbytes.h"
#include "openedfile.h"
#include "placement.h"
#include "plaintextedit.h"
#include "resourcebundle.h"
#include "statusmessages.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTextEdit>
#include <memory>

namespace {

const char organisationName[] = "Kalvenor";
const char applicationName[] = "Folivant Example";
// A warning about the file's own bytes stays longer than a confirmation.
const int warningMessageTimeout = 10000;
// Posted when the window becomes active, to look at the file on disk from the event loop.
const QEvent::Type diskCheckEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
// Posted when the window is first shown, to fit it on the screen with its frame.
const QEvent::Type frameFitEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

} // namespace

MainWindow::MainWindow() : QMainWindow(nullptr, Qt::WindowFlags())
{
    auto *plainTextEdit = new PlainTextEdit;
    plainTextEdit->setFileDropHandler([this](const QString &path) { openDroppedFile(path); });
    editor = plainTextEdit;
    editor->setAccessibleName(tr("Text"));
    setCentralWidget(editor);
    document = new Document(editor, this);
    keptBytes = new KeptBytes(
        editor, [this](const QString &message) { statusBar()->showMessage(message, 0); },
        [this] { return document->encoding().displayName(); });
    connect(plainTextEdit, SIGNAL(keptBytesPasted()), keptBytes, SLOT(keptBytesPasted()));
    journal = new DocumentJournal(
        editor->document(),
        [this](const QString &message) { statusBar()->showMessage(message, 0); }, this);
    encodingCommands = new EncodingCommands(this);
    diskWatch = new DiskWatch(this);
    setWindowIcon(applicationIcon());
    setAcceptDrops(true);
    findBar = new FindBar(editor, statusBar(), this);
    addDockWidget(Qt::BottomDockWidgetArea, findBar);
    goToLine = new GoToLine(editor, this);

    buildActions();
    buildMenus();
    buildToolBars();
    buildStatusBar();

    loadWindowSettings();

    connect(editor->document(), SIGNAL(contentsChanged()), this, SLOT(documentWasModified()));
    setDocumentPath(QString());
    startJournal(QString(), nullptr, nullptr);
}

MainWindow::~MainWindow() = default;

void MainWindow::loadWindowSettings()
{
    QSettings settings(QString::fromLatin1(organisationName), QString::fromLatin1(applicationName));
    const WindowPlacement placement = placeWindow(settings.value("pos"), settings.value("size"),
                                                  QPoint(200, 200), QSize(400, 400));
    resize(placement.size);
    move(placement.position);
}

// The stored place was fitted to the screen by the client size; the window manager's frame,
// known only once the window is shown, may still overhang the screen's edge. A frame that is not
// known yet when the first show is handled is waited for until the window is first activated.
void MainWindow::fitFrameOnScreen(bool frameSettled)
{
    if (!frameFitPending || (!frameSettled && frameGeometry() == geometry()))
        return;
    frameFitPending = false;
    QScreen *screen = QGuiApplication::screenAt(frameGeometry().topLeft());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const WindowPlacement fitted =
        fitFrame(frameGeometry(), geometry(), screen->availableGeometry());
    if (fitted.size != size())
        resize(fitted.size);
    if (fitted.position != pos())
        move(fitted.position);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (frameFitPending)
        QCoreApplication::postEvent(this, new QEvent(frameFitEvent));
}

void MainWindow::storeWindowSettings()
{
    QSettings settings(QString::fromLatin1(organisationName), QString::fromLatin1(applicationName));
    settings.setValue("pos", QVariant(pos()));
    settings.setValue("size", QVariant(size()));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (offerToSave()) {
        storeWindowSettings();
        // A clean quit leaves nothing to recover.
        journal->remove();
        event->accept();
    } else {
        event->ignore();
    }
}

void MainWindow::newFile()
{
    if (!offerToSave())
        return;
    journal->pause();
    document->clear();
    journal->resume();
    keptBytes->textReplaced(false);
    setDocumentPath(QString());
    startJournal(QString(), nullptr, nullptr);
}

void MainWindow::open()
{
    if (!offerToSave())
        return;
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), QString(),
                                                      nullptr, QFileDialog::Options());
    if (!path.isEmpty())
        openDocument(path);
}

void MainWindow::openDocument(const QString &path)
{
    if (offerJournalsOf(path))
        readDocument(path);
}

bool MainWindow::save()
{
    if (documentPath.isEmpty())
        return saveAs();
    return writeDocument(documentPath);
}

bool MainWindow::saveAs()
{
    const QString path = QFileDialog::getSaveFileName(this, QString(), QString(), QString(),
                                                      nullptr, QFileDialog::Options());
    if (path.isEmpty())
        return false;
    // Never saved under another name than the one the user chose.
    if (nameLostInDecoding(path)) {
        refuseFileName(path);
        return false;
    }
    return writeDocument(path);
}

void MainWindow::about()
{
    QMessageBox::about(this, tr("About Folivant"),
                       tr("The <b>Folivant</b> example demonstrates how to write modern GUI "
                          "applications using Qt, with a menu bar, toolbars, and a status bar."));
}

void MainWindow::documentWasModified()
{
    setWindowModified(editor->document()->isModified());
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Asked from the event loop, not from inside the activation.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        fitFrameOnScreen(true);
        checkDiskSoon();
    } else if (event->type() == QEvent::ActivationChange) {
        // What was typed is on the disk before the user turns to another window.
        journal->syncNow();
    }
}

void MainWindow::checkDiskSoon()
{
    QCoreApplication::postEvent(this, new QEvent(diskCheckEvent));
}

void MainWindow::customEvent(QEvent *event)
{
    if (event->type() == diskCheckEvent)
        offerToReload();
    else if (event->type() == frameFitEvent)
        fitFrameOnScreen(false);
}

// Asked once for each change on disk: closing the box, or Keep, is an answer until the file
// changes again.
void MainWindow::offerToReload()
{
    if (askingAboutDisk || documentPath.isEmpty() ||
        !document->disk().takeUnseenChange(documentPath))
        return;
    askingAboutDisk = true;
    if (askToReload(this, documentPath, editor->document()->isModified()))
        readDocument(documentPath, document->encoding().name);
    askingAboutDisk = false;
}

bool MainWindow::confirmOverwrite(const QString &path)
{
    askingAboutDisk = true;
    const bool overwrite = askToOverwrite(this, path);
    askingAboutDisk = false;
    return overwrite;
}

void MainWindow::openFromCommandLine(const QString &path)
{
    const QFileInfo file(path);
    if (file.exists() || file.isSymLink()) {
        openDocument(file.absoluteFilePath());
        return;
    }
    // Created on the first save, as a named but empty document until then.
    journal->pause();
    document->clear();
    journal->resume();
    setDocumentPath(file.absoluteFilePath());
    startJournal(file.absoluteFilePath(), nullptr, nullptr);
}

void MainWindow::refuseFileName(const QString &name)
{
    QMessageBox::warning(this, tr("Folivant"), undecodableNameMessage(name), QMessageBox::Ok,
                         QMessageBox::NoButton);
}

void MainWindow::openDroppedFile(const QString &path)
{
    if (offerToSave())
        openDocument(path);
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (!localFileOf(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const QString path = localFileOf(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    openDroppedFile(path);
}

bool MainWindow::offerToSave()
{
    if (!editor->document()->isModified())
        return true;
    const QMessageBox::StandardButton answer = QMessageBox::warning(
        this, tr("Folivant"),
        tr("The document has been modified.\nDo you want to save your changes?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::NoButton);
    if (answer == QMessageBox::Save)
        return save();
    if (answer == QMessageBox::Cancel)
        return false;
    return true;
}

// The file's text replaces the document's only once it is read whole; a file that an interrupted
// save left torn opens as it is, with a warning.
void MainWindow::readDocument(const QString &path, const QByteArray &encodingName)
{
    if (nameLostInDecoding(path)) {
        refuseFileName(path);
        return;
    }
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    journal->pause();
    const Document::Read read = document->read(path, encodingName);
    journal->resume();
    QApplication::restoreOverrideCursor();
    if (!read.problem.isEmpty()) {
        QMessageBox::warning(this, tr("Folivant"),
                             tr("Cannot read file %1:\n%2.").arg(path, read.problem),
                             QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    keptBytes->textReplaced(read.keptBytes > 0);
    setDocumentPath(path);
    startJournal(path, &read, nullptr);
    if (read.keptBytes > 0)
        statusBar()->showMessage(tr("%n bytes are not valid %1 and are kept as they are", "",
                                    static_cast<int>(read.keptBytes))
                                     .arg(document->encoding().displayName()),
                                 warningMessageTimeout);
    else
        statusBar()->showMessage(tr("File loaded"), statusMessageTimeout());
    if (!read.keptOldContents.isEmpty())
        QMessageBox::warning(this, tr("Folivant"),
                             tr("The file %1 is open as it is:\nan interrupted save left its old "
                                "contents in '%2'.")
                                 .arg(path, QFile::decodeName(read.keptOldContents)),
                             QMessageBox::Ok, QMessageBox::NoButton);
}

// The name is opened once and everything goes through that descriptor: the lock against other
// writers, the check for another program's change, and the write. A file that another program
// changed since it was read or written here is overwritten only when the user says so; text that
// the encoding cannot hold is written as UTF-8 only when the user says so, and never with a
// substitute.
bool MainWindow::writeDocument(const QString &path, const std::optional<TextEncoding> &encoding,
                               std::optional<LineEnd> every)
{
    // The text is encoded, and any question about it asked, before the file is opened: no
    // question stands between the look for another program's change and the write.
    TextEncoding target = encoding.value_or(document->encoding());
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    Document::Encoded encoded = document->encode(target, every);
    QApplication::restoreOverrideCursor();
    if (!encoded.unencodable.isEmpty()) {
        if (!askToSaveAsUtf8(this, target.displayName(), encoded.unencodable,
                             encoded.unencodableLine))
            return false;
        target.name = "UTF-8";
        encoded = document->encode(target, every);
    }
    QString problem = encoded.problem;
    std::shared_ptr<OpenedFile> file;
    if (problem.isEmpty())
        file = openForSaving(path, &problem);
    const bool sameFile = !documentPath.isEmpty() && QFileInfo(path) == QFileInfo(documentPath);
    if (problem.isEmpty() && sameFile && document->disk().changedSinceKnown(*file) &&
        !confirmOverwrite(path))
        return false;

    Document::Written written;
    if (problem.isEmpty()) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        written = document->write(file, encoded.bytes, target, every);
        QApplication::restoreOverrideCursor();
        problem = written.problem;
    }
    if (!problem.isEmpty()) {
        QMessageBox::warning(this, tr("Folivant"),
                             tr("Cannot write file %1:\n%2.").arg(path, problem), QMessageBox::Ok,
                             QMessageBox::NoButton);
        return false;
    }
    setDocumentPath(path);
    startJournal(path, nullptr, &written);
    QString saved = tr("File saved");
    if (!written.folderSyncError.isEmpty())
        saved =
            tr("File saved, but its folder could not be synced: %1").arg(written.folderSyncError);
    if (written.withoutLock)
        saved += tr("; not locked, since its file system gives no locks");
    for (const QByteArray &leftover : written.removedLeftovers)
        saved += tr("; removed '%1' left by an interrupted save").arg(QFile::decodeName(leftover));
    statusBar()->showMessage(saved, statusMessageTimeout());
    return true;
}

void MainWindow::setDocumentPath(const QString &path)
{
    documentPath = path;
    // An untitled document has no bytes to read again.
    actionReopenWithEncoding->setEnabled(!documentPath.isEmpty());
    actionReload->setEnabled(!documentPath.isEmpty());
    diskWatch->watch(documentPath);
    editor->document()->setModified(false);
    setWindowModified(false);

    const QString shownName =
        documentPath.isEmpty() ? QStringLiteral("untitled.txt") : shortFileName(documentPath);
    // Both names go in at once, so that a "%2" in a file name stays as it is.
    setWindowTitle(tr("%1[*] - %2").arg(shownName, tr("Folivant")));
}

QString MainWindow::shortFileName(const QString &fullPath)
{
    return QFileInfo(fullPath).fileName();
}
