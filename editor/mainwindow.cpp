#include "mainwindow.h"

#include "documenttext.h"
#include "safefilewriter.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>

namespace {

const char organisationName[] = "Kalvenor";
const char applicationName[] = "Folivant Example";
const int statusMessageTimeout = 2000;

} // namespace

MainWindow::MainWindow() : QMainWindow(nullptr, Qt::WindowFlags())
{
    editor = new QTextEdit;
    setCentralWidget(editor);

    buildActions();
    buildMenus();
    buildToolBars();
    buildStatusBar();

    loadWindowSettings();

    connect(editor->document(), SIGNAL(contentsChanged()), this, SLOT(documentWasModified()));
    setDocumentPath(QString());
}

MainWindow::~MainWindow() = default;

void MainWindow::buildActions()
{
    actionNew = new QAction(QIcon(":/images/new.png"), tr("&New"), this);
    actionNew->setShortcut(QKeySequence(tr("Ctrl+N")));
    actionNew->setStatusTip(tr("Create a new file"));
    connect(actionNew, SIGNAL(triggered()), this, SLOT(newFile()));

    actionOpen = new QAction(QIcon(":/images/open.png"), tr("&Open..."), this);
    actionOpen->setShortcut(QKeySequence(tr("Ctrl+O")));
    actionOpen->setStatusTip(tr("Open an existing file"));
    connect(actionOpen, SIGNAL(triggered()), this, SLOT(open()));

    actionSave = new QAction(QIcon(":/images/save.png"), tr("&Save"), this);
    actionSave->setShortcut(QKeySequence(tr("Ctrl+S")));
    actionSave->setStatusTip(tr("Save the document to disk"));
    connect(actionSave, SIGNAL(triggered()), this, SLOT(save()));

    actionSaveAs = new QAction(tr("Save &As..."), this);
    actionSaveAs->setStatusTip(tr("Save the document under a new name"));
    connect(actionSaveAs, SIGNAL(triggered()), this, SLOT(saveAs()));

    actionExit = new QAction(tr("E&xit"), this);
    actionExit->setShortcut(QKeySequence(tr("Ctrl+Q")));
    actionExit->setStatusTip(tr("Exit the application"));
    connect(actionExit, SIGNAL(triggered()), this, SLOT(close()));

    actionCut = new QAction(QIcon(":/images/cut.png"), tr("Cu&t"), this);
    actionCut->setShortcut(QKeySequence(tr("Ctrl+X")));
    actionCut->setStatusTip(tr("Cut the current selection's contents to the clipboard"));
    connect(actionCut, SIGNAL(triggered()), editor, SLOT(cut()));

    actionCopy = new QAction(QIcon(":/images/copy.png"), tr("&Copy"), this);
    actionCopy->setShortcut(QKeySequence(tr("Ctrl+C")));
    actionCopy->setStatusTip(tr("Copy the current selection's contents to the clipboard"));
    connect(actionCopy, SIGNAL(triggered()), editor, SLOT(copy()));

    actionPaste = new QAction(QIcon(":/images/paste.png"), tr("&Paste"), this);
    actionPaste->setShortcut(QKeySequence(tr("Ctrl+V")));
    actionPaste->setStatusTip(tr("Paste the clipboard's contents into the current selection"));
    connect(actionPaste, SIGNAL(triggered()), editor, SLOT(paste()));

    actionAbout = new QAction(tr("&About"), this);
    actionAbout->setStatusTip(tr("Show the application's About box"));
    connect(actionAbout, SIGNAL(triggered()), this, SLOT(about()));

    actionAboutQt = new QAction(tr("About &Qt"), this);
    actionAboutQt->setStatusTip(tr("Show the Qt library's About box"));
    connect(actionAboutQt, SIGNAL(triggered()), qApp, SLOT(aboutQt()));

    actionCut->setEnabled(false);
    actionCopy->setEnabled(false);
    connect(editor, SIGNAL(copyAvailable(bool)), actionCut, SLOT(setEnabled(bool)));
    connect(editor, SIGNAL(copyAvailable(bool)), actionCopy, SLOT(setEnabled(bool)));
}

void MainWindow::buildMenus()
{
    menuFile = menuBar()->addMenu(tr("&File"));
    menuFile->addAction(actionNew);
    menuFile->addAction(actionOpen);
    menuFile->addAction(actionSave);
    menuFile->addAction(actionSaveAs);
    menuFile->addSeparator();
    menuFile->addAction(actionExit);

    menuEdit = menuBar()->addMenu(tr("&Edit"));
    menuEdit->addAction(actionCut);
    menuEdit->addAction(actionCopy);
    menuEdit->addAction(actionPaste);

    menuBar()->addSeparator();

    menuHelp = menuBar()->addMenu(tr("&Help"));
    menuHelp->addAction(actionAbout);
    menuHelp->addAction(actionAboutQt);
}

void MainWindow::buildToolBars()
{
    toolBarFile = addToolBar(tr("File"));
    toolBarFile->addAction(actionNew);
    toolBarFile->addAction(actionOpen);
    toolBarFile->addAction(actionSave);

    toolBarEdit = addToolBar(tr("Edit"));
    toolBarEdit->addAction(actionCut);
    toolBarEdit->addAction(actionCopy);
    toolBarEdit->addAction(actionPaste);
}

void MainWindow::buildStatusBar()
{
    statusBar()->showMessage(tr("Ready"), 0);
}

void MainWindow::loadWindowSettings()
{
    QSettings settings(QString::fromLatin1(organisationName), QString::fromLatin1(applicationName));
    const QPoint position = settings.value("pos", QVariant(QPoint(200, 200))).toPoint();
    const QSize size = settings.value("size", QVariant(QSize(400, 400))).toSize();
    resize(size);
    move(position);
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

// Line ends are handled by the text conversion, which keeps a lone carriage return.
void MainWindow::readDocument(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QMessageBox::warning(this, tr("Folivant"),
                             tr("Cannot read file %1:\n%2.").arg(path, file.errorString()),
                             QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }

    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    const QByteArray bytes = file.readAll();
    QString problem = file.error() == QFileDevice::NoError ? QString() : file.errorString();
    QString text;
    if (problem.isEmpty() && decodeDocument(bytes, &text, &problem))
        editor->setPlainText(text);
    QApplication::restoreOverrideCursor();

    if (!problem.isEmpty()) {
        QMessageBox::warning(this, tr("Folivant"),
                             tr("Cannot read file %1:\n%2.").arg(path, problem), QMessageBox::Ok,
                             QMessageBox::NoButton);
        return;
    }
    setDocumentPath(path);
    statusBar()->showMessage(tr("File loaded"), statusMessageTimeout);
}

// The text reaches the file through a temporary file that replaces it only once every byte is
// written, so a failed save leaves both the file and the document as they were.
bool MainWindow::writeDocument(const QString &path)
{
    SafeFileWriter writer(path);
    QString problem;
    if (writer.open()) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        QByteArray bytes;
        if (encodeDocument(documentText(editor->document()), &bytes, &problem)) {
            writer.write(bytes);
            if (!writer.commit())
                problem = writer.errorString();
        }
        QApplication::restoreOverrideCursor();
    } else {
        problem = writer.errorString();
    }

    if (!problem.isEmpty()) {
        QMessageBox::warning(this, tr("Folivant"),
                             tr("Cannot write file %1:\n%2.").arg(path, problem), QMessageBox::Ok,
                             QMessageBox::NoButton);
        return false;
    }
    setDocumentPath(path);
    statusBar()->showMessage(tr("File saved"), statusMessageTimeout);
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
