// SPDX-License-Identifier: MIT
#include "mainwindow.h"

#include "diskquestions.h"
#include "documentfiles.h"
#include "documenttext.h"
#include "filenames.h"
#include "findbar.h"
#include "gotoline.h"
#include "openedfile.h"
#include "placement.h"
#include "plaintextedit.h"
#include "regularfile.h"
#include "resourcebundle.h"
#include "safefilewriter.h"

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
#include <fcntl.h>
#include <future>
#include <memory>
#include <utility>

namespace {

const char organisationName[] = "Kalvenor";
const char applicationName[] = "Folivant Example";
const int statusMessageTimeout = 2000;
// Larger files are refused: opening 50 MB already takes seconds and hundreds of megabytes.
const qint64 documentSizeLimit = qint64(256) << 20;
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
    setCentralWidget(editor);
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
        event->accept();
    } else {
        event->ignore();
    }
}

void MainWindow::newFile()
{
    if (!offerToSave())
        return;
    editor->clear();
    documentLineEnd = LineEnd::LineFeed;
    diskState.forget();
    setDocumentPath(QString());
}

void MainWindow::open()
{
    if (!offerToSave())
        return;
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), QString(),
                                                      nullptr, QFileDialog::Options());
    if (!path.isEmpty())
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
        QCoreApplication::postEvent(this, new QEvent(diskCheckEvent));
    }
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
    if (askingAboutDisk || documentPath.isEmpty() || !diskState.takeUnseenChange(documentPath))
        return;
    askingAboutDisk = true;
    if (askToReload(this, documentPath, editor->document()->isModified()))
        readDocument(documentPath);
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
        readDocument(file.absoluteFilePath());
        return;
    }
    // Created on the first save, as a named but empty document until then.
    documentLineEnd = LineEnd::LineFeed;
    diskState.forget();
    setDocumentPath(file.absoluteFilePath());
}

void MainWindow::refuseFileName(const QString &name)
{
    QMessageBox::warning(this, tr("Folivant"), undecodableNameMessage(name), QMessageBox::Ok,
                         QMessageBox::NoButton);
}

void MainWindow::openDroppedFile(const QString &path)
{
    if (offerToSave())
        readDocument(path);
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

// Anything but a regular file, and a file too large to edit, is refused before it is read; a
// part of a file is never shown as the whole, nor a file that another program is writing in
// place. A file that an interrupted save left torn opens as it is, with a warning.
void MainWindow::readDocument(const QString &path)
{
    if (nameLostInDecoding(path)) {
        refuseFileName(path);
        return;
    }
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    QString problem;
    QByteArray kept;
    FileRead read;
    const std::unique_ptr<OpenedFile> file = openForReading(path, &problem, &kept);
    if (problem.isEmpty()) {
        read = readRegularFile(*file, documentSizeLimit);
        problem = read.error;
    }
    if (read.tooLarge)
        problem = tr("The file holds %1 bytes, more than the %2 MiB that the editor opens")
                      .arg(read.status.st_size)
                      .arg(documentSizeLimit >> 20);
    QString text;
    LineEnd lineEnd = LineEnd::LineFeed;
    QByteArray hash;
    if (problem.isEmpty()) {
        hash = DiskState::hashOf(read.bytes);
        if (decodeDocument(std::move(read.bytes), &text, &lineEnd, &problem))
            editor->setPlainText(text);
    }
    QApplication::restoreOverrideCursor();

    if (!problem.isEmpty()) {
        QMessageBox::warning(this, tr("Folivant"),
                             tr("Cannot read file %1:\n%2.").arg(path, problem), QMessageBox::Ok,
                             QMessageBox::NoButton);
        return;
    }
    documentLineEnd = lineEnd;
    diskState.remember(read.status, hash);
    setDocumentPath(path);
    statusBar()->showMessage(tr("File loaded"), statusMessageTimeout);
    if (!kept.isEmpty())
        QMessageBox::warning(this, tr("Folivant"),
                             tr("The file %1 is open as it is:\nan interrupted save left its old "
                                "contents in '%2'.")
                                 .arg(path, QFile::decodeName(kept)),
                             QMessageBox::Ok, QMessageBox::NoButton);
}

// The name is opened once and everything goes through that descriptor: the lock against other
// writers, the check for another program's change, and the write. The text reaches the file
// through a temporary file that replaces it only once every byte is written, so a failed save
// leaves both the file and the document as they were. A file that another program changed
// since it was read or written here is overwritten only when the user says so.
bool MainWindow::writeDocument(const QString &path)
{
    QString problem;
    const std::shared_ptr<OpenedFile> file = openForSaving(path, &problem);
    const bool sameFile = !documentPath.isEmpty() && QFileInfo(path) == QFileInfo(documentPath);
    if (problem.isEmpty() && sameFile && diskState.changedSinceKnown(*file) &&
        !confirmOverwrite(path))
        return false;

    SafeFileWriter writer(file);
    QByteArray bytes;
    QByteArray hash;
    if (problem.isEmpty() && writer.open()) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        if (encodeDocument(documentText(editor->document()), documentLineEnd, &bytes, &problem)) {
            // Hashed while the disk is busy with the same bytes.
            std::future<QByteArray> hashing =
                std::async(std::launch::async, [&bytes] { return DiskState::hashOf(bytes); });
            writer.write(bytes);
            if (!writer.commit())
                problem = writer.errorString();
            hash = hashing.get();
        }
        QApplication::restoreOverrideCursor();
    } else if (problem.isEmpty()) {
        problem = writer.errorString();
    }

    if (!problem.isEmpty()) {
        QMessageBox::warning(this, tr("Folivant"),
                             tr("Cannot write file %1:\n%2.").arg(path, problem), QMessageBox::Ok,
                             QMessageBox::NoButton);
        return false;
    }
    // The stamp of the file now at the name, in the folder it was written in.
    struct stat status
    {
    };
    if (::fstatat(file->folderDescriptor(), file->leafName().constData(), &status,
                  AT_SYMLINK_NOFOLLOW) == 0)
        diskState.remember(status, hash);
    else
        diskState.forget();
    setDocumentPath(path);
    QString saved = tr("File saved");
    if (!writer.folderSyncError().isEmpty())
        saved =
            tr("File saved, but its folder could not be synced: %1").arg(writer.folderSyncError());
    if (writer.writtenWithoutLock())
        saved += tr("; not locked, since its file system gives no locks");
    for (const QByteArray &leftover : writer.removedLeftovers())
        saved += tr("; removed '%1' left by an interrupted save").arg(QFile::decodeName(leftover));
    statusBar()->showMessage(saved, statusMessageTimeout);
    return true;
}

void MainWindow::setDocumentPath(const QString &path)
{
    documentPath = path;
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
