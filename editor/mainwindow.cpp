// SPDX-License-Identifier: MIT
#include "mainwindow.h"

#include "documentcontroller.h"
#include "encodingnotice.h"
#include "filenames.h"
#include "findbar.h"
#include "gotoline.h"
#include "keptbytes.h"
#include "keyconventions.h"
#include "loadprogress.h"
#include "noticearea.h"
#include "placement.h"
#include "plaintextedit.h"
#include "resourcebundle.h"
#include "statusmessages.h"
#include "windowquestions.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTextEdit>

namespace {

// Builds the main window around a text area and leaves the document work to a controller: requests
// to open, save, recover or close go to it, and its signals come back to the title, the actions,
// the edit area and the status bar labels. The constructor makes the edit area first, then the
// controller whose document it shows, then the helpers that need both, and connects the
// controller's signals near the end. The window's place is read back before the first show,
// corrected once for the frame, and stored when a close is accepted.
const char organisationName[] = "Kalvenor";
const char applicationName[] = "Folivant Example";
// Posted when the window is first shown, to fit it on the screen with its frame.
const QEvent::Type frameFitEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// Stays in the status bar for as long as no journal is kept: a passing message would be gone
// before the user knew that a crash now loses the text.
class JournalRefusalLabel : public QLabel
{
    Q_OBJECT

public:
    explicit JournalRefusalLabel(QWidget *parent) : QLabel(parent) { hide(); }

public slots:
    // An empty `brief` hides the label again. The bar itself shows only `brief`; the reason is
    // reached through the tooltip and the accessible description.
    void showRefusal(const QString &brief, const QString &reason)
    {
        setText(brief);
        setToolTip(reason);
        setAccessibleDescription(reason);
        setVisible(!brief.isEmpty());
    }
};

// Stays in the status bar while a save is under way, beside the messages that come and go.
class SaveProgressLabel : public QLabel
{
    Q_OBJECT

public:
    explicit SaveProgressLabel(QWidget *parent) : QLabel(parent) { hide(); }

public slots:
    // An empty message marks the end of the save: it clears the label and hides it.
    void showProgress(const QString &message)
    {
        setText(message);
        setToolTip(message);
        setAccessibleName(message);
        setVisible(!message.isEmpty());
    }
};

} // namespace

MainWindow::MainWindow() : QMainWindow(nullptr, Qt::WindowFlags())
{
    auto *plainTextEdit = new PlainTextEdit;
    plainTextEdit->setFileDropHandler([this](const QString &path) { openDroppedFile(path); });
    editor = plainTextEdit;
    editor->setAccessibleName(tr("Text"));
    // The window takes ownership of the edit area here, which is why it was made without a parent.
    setCentralWidget(editor);
    questions = std::make_unique<WindowQuestions>(this);
    controller = new DocumentController(questions.get(), this);
    plainTextEdit->showDocument(controller->textDocument());
    // A timeout of 0 keeps the message until another replaces it or it is cleared. The encoding is
    // asked for at each call, so the name follows the document's current encoding.
    keptBytes = new KeptBytes(
        editor, [this](const QString &message) { statusBar()->showMessage(message, 0); },
        [this] { return controller->document()->encoding().displayName(); });
    connect(plainTextEdit, SIGNAL(keptBytesPasted()), keptBytes, SLOT(keptBytesPasted()));
    setWindowIcon(applicationIcon());
    setAcceptDrops(true);
    findBar = new FindBar(editor, statusBar(), controller, this);
    addDockWidget(Qt::BottomDockWidgetArea, findBar);
    // Above the text, where a notice about how it was read is seen before the text is.
    noticeArea = new NoticeArea(editor, this);
    addDockWidget(Qt::TopDockWidgetArea, noticeArea);
    new EncodingNotice(controller, noticeArea);
    goToLine = new GoToLine(editor, controller, this);

    buildActions();
    buildMenus();
    buildToolBars();
    buildStatusBar();
    new KeyConventions(this, menuFile, editor);

    loadWindowSettings();

    connectController();
    // This connects to the document the editor holds at this moment, so it has to come after
    // showDocument().
    connect(editor->document(), SIGNAL(contentsChanged()), this, SLOT(documentWasModified()));
    // Comes after connectController(), so that what the controller signals for the empty path
    // reaches the title and the actions.
    setDocumentPath(QString());
}

// Defined where windowquestions.h makes WindowQuestions a complete type, which unique_ptr needs to
// delete it.
MainWindow::~MainWindow() = default;

// These connections are matched by signature text at run time: a renamed or changed signal or slot
// still compiles, and the connection then fails with only a warning.
void MainWindow::connectController()
{
    connect(controller, SIGNAL(titleChanged(QString)), this, SLOT(setWindowTitle(QString)));
    connect(controller, SIGNAL(modifiedChanged(bool)), this, SLOT(setWindowModified(bool)));
    // Both actions must exist by now, since connect() refuses a null receiver.
    connect(controller, SIGNAL(namedChanged(bool)), actionReload, SLOT(setEnabled(bool)));
    connect(controller, SIGNAL(namedChanged(bool)), actionReopenWithEncoding,
            SLOT(setEnabled(bool)));
    connect(controller, SIGNAL(statusMessage(QString, int)), statusBar(),
            SLOT(showMessage(QString, int)));
    connect(controller, SIGNAL(journalFailed(QString)), statusBar(), SLOT(showMessage(QString)));
    new WholeStatusMessage(statusBar());
    auto *journalRefusal = new JournalRefusalLabel(statusBar());
    journalRefusal->setObjectName(QStringLiteral("journalRefusal"));
    // A permanent widget is not covered by the temporary messages of showMessage().
    statusBar()->addPermanentWidget(journalRefusal);
    connect(controller, SIGNAL(journalRefused(QString, QString)), journalRefusal,
            SLOT(showRefusal(QString, QString)));
    auto *saveProgress = new SaveProgressLabel(statusBar());
    saveProgress->setObjectName(QStringLiteral("saveProgress"));
    statusBar()->addPermanentWidget(saveProgress);
    connect(controller, SIGNAL(saveProgress(QString)), saveProgress, SLOT(showProgress(QString)));
    connect(controller, SIGNAL(textReplaced(bool)), keptBytes, SLOT(textReplaced(bool)));
    // Slots run in the order they were connected, so `keptBytes` handles the replaced text before
    // the view goes to its start. The signal's bool is dropped here.
    connect(controller, SIGNAL(textReplaced(bool)), editor, SLOT(showStartOfText()));
    // Save, Find and Go to Line stay available while a large file loads: they wait for its
    // whole text (the controller holds them until it is there).
    auto *loadProgress = new LoadProgress(editor, statusBar());
    loadProgress->setObjectName(QStringLiteral("loadProgress"));
    statusBar()->addPermanentWidget(loadProgress);
    // This also switches the edit area: a non-empty message makes it read-only, an empty one makes
    // it editable again. Cancel does not hide the widget itself; it stays until an empty message
    // comes.
    connect(controller, SIGNAL(loadProgress(QString)), loadProgress, SLOT(showProgress(QString)));
    connect(loadProgress, SIGNAL(cancelRequested()), controller, SLOT(cancelLoad()));
}

void MainWindow::loadWindowSettings()
{
    // The names and keys must match those in storeWindowSettings(). At a first start both values
    // are invalid, and placeWindow() has (200, 200) and 400 by 400 to fall back on.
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
    // Equal rectangles mean that no frame is known yet, so the fit stays pending. With
    // `frameSettled` they are accepted, as for a window without a frame.
    if (!frameFitPending || (!frameSettled && frameGeometry() == geometry()))
        return;
    // Cleared for good, so that later activations leave the window where the user has put it.
    frameFitPending = false;
    // Null when the frame's corner lies outside every screen, as after a monitor was removed.
    QScreen *screen = QGuiApplication::screenAt(frameGeometry().topLeft());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const WindowPlacement fitted =
        fitFrame(frameGeometry(), geometry(), screen->availableGeometry());
    // For a window, pos() and move() count the frame, while size() and resize() leave it out.
    if (fitted.size != size())
        resize(fitted.size);
    if (fitted.position != pos())
        move(fitted.position);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Posted rather than called, so that the fit runs from the event loop after this show has been
    // handled.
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
    // False keeps the window open, with neither the settings stored nor the controller told of a
    // close.
    if (offerToSave()) {
        storeWindowSettings();
        controller->closed();
        event->accept();
    } else {
        event->ignore();
    }
}

void MainWindow::newFile()
{
    controller->newFile();
}

void MainWindow::open()
{
    controller->open();
}

bool MainWindow::save()
{
    // Every outcome other than Done becomes false, so callers cannot tell them apart.
    return controller->save() == DocumentController::Outcome::Done;
}

bool MainWindow::saveAs()
{
    return controller->saveAs() == DocumentController::Outcome::Done;
}

void MainWindow::about()
{
    QMessageBox::about(this, tr("About Folivant"),
                       tr("The <b>Folivant</b> example demonstrates how to write modern GUI "
                          "applications using Qt, with a menu bar, toolbars, and a status bar."));
}

void MainWindow::documentWasModified()
{
    // The flag is read, not simply set, because an undo back to the saved text changes the
    // contents too.
    setWindowModified(editor->document()->isModified());
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // The event comes both when the window gains activation and when it loses it; isActiveWindow()
    // tells which, and the controller hears of both.
    if (event->type() != QEvent::ActivationChange)
        return;
    if (isActiveWindow())
        fitFrameOnScreen(true);
    controller->userIsHere(isActiveWindow());
}

void MainWindow::customEvent(QEvent *event)
{
    if (event->type() == frameFitEvent)
        fitFrameOnScreen(false);
}

void MainWindow::openFromCommandLine(const QString &path)
{
    // main() calls this after show() but before the event loop, and then checks whether the window
    // was closed meanwhile.
    controller->openAtStart(path);
}

void MainWindow::offerRecoveryAtStart()
{
    controller->offerRecoveryAtStart();
}

void MainWindow::refuseFileName(const QString &name)
{
    questions->warn(undecodableNameMessage(name));
}

void MainWindow::openDroppedFile(const QString &path)
{
    // Reached from the edit area's drop handler and from dropEvent() for the rest of the window.
    controller->open(path);
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    // Without acceptance here Qt sends no drop, so drags without a local file are turned away at
    // the edge.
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
    return controller->offerToSave();
}

void MainWindow::readDocument(const QString &path)
{
    controller->read(path);
}

bool MainWindow::writeDocument(const QString &path)
{
    return controller->write(path) == DocumentController::Outcome::Done;
}

void MainWindow::setDocumentPath(const QString &path)
{
    controller->setPath(path);
}

QString MainWindow::shortFileName(const QString &fullPath)
{
    return DocumentController::shortFileName(fullPath);
}

const QString &MainWindow::documentPath() const
{
    return controller->path();
}

#include "mainwindow.moc"
