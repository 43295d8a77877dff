// SPDX-License-Identifier: MIT
// The window's commands: the actions, built from one table, and the menus, tool bars and status
// bar that show them.
#include "cursorposition.h"
#include "documentcontroller.h"
#include "documentformat.h"
#include "findbar.h"
#include "gotoline.h"
#include "mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QSizeGrip>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>

// Creates one QAction per command, then places those same objects in menus and tool bars, so
// enabling or disabling an action shows in both places. buildActions() must run before
// buildMenus() and buildToolBars(), which add the pointers it stores in the window's members. The
// objects that carry out the commands, such as editor, findBar, goToLine and controller, must
// exist even earlier, since the actions are connected to them at once. The status bar does not use
// the actions, but its labels need editor and the controller's document.
void MainWindow::buildActions()
{
    // These values index the receivers array below, so both must keep the same order: Finder is 3,
    // and receivers[3] is findBar. A new receiver goes into both at the same place.
    enum Receiver { Window, Editor, Application, Finder, LineJumper, Controller };
    struct ActionEntry
    {
        // A pointer to member names the window's field rather than its present value, so the loop
        // can store the new action in it.
        QAction *MainWindow::*member;
        const char *iconPath; // null: no picture
        const char *text;
        const char *shortcut; // null: no shortcut
        const char *statusTip;
        Receiver receiver;
        // SLOT() yields a string that is looked up when connect() runs. A misspelled slot still
        // compiles; the connection then fails with a warning and the command does nothing.
        const char *slot;
    };
    // QT_TR_NOOP only marks a string for the translation tools and leaves it in English here; the
    // loop translates it with tr(). A text added without the mark would not be collected for
    // translators.
    const ActionEntry entries[] = {
        {&MainWindow::actionNew, ":/images/new.png", QT_TR_NOOP("&New"), QT_TR_NOOP("Ctrl+N"),
         QT_TR_NOOP("Create a new file"), Window, SLOT(newFile())},
        {&MainWindow::actionOpen, ":/images/open.png", QT_TR_NOOP("&Open..."), QT_TR_NOOP("Ctrl+O"),
         QT_TR_NOOP("Open an existing file"), Window, SLOT(open())},
        {&MainWindow::actionSave, ":/images/save.png", QT_TR_NOOP("&Save"), QT_TR_NOOP("Ctrl+S"),
         QT_TR_NOOP("Save the document to disk"), Window, SLOT(save())},
        {&MainWindow::actionSaveAs, nullptr, QT_TR_NOOP("Save &As..."), nullptr,
         QT_TR_NOOP("Save the document under a new name"), Window, SLOT(saveAs())},
        {&MainWindow::actionReload, nullptr, QT_TR_NOOP("&Reload"), QT_TR_NOOP("F5"),
         QT_TR_NOOP("Read the file again from the disk"), Controller, SLOT(reload())},
        {&MainWindow::actionReopenWithEncoding, nullptr, QT_TR_NOOP("Reopen with &Encoding..."),
         nullptr, QT_TR_NOOP("Read the file again in an encoding you choose"), Controller,
         SLOT(reopenWithEncoding())},
        {&MainWindow::actionSaveWithEncoding, nullptr, QT_TR_NOOP("Save &with Encoding..."),
         nullptr,
         QT_TR_NOOP("Save the document in an encoding, with a byte-order mark and line "
                    "ends you choose"),
         Controller, SLOT(saveWithEncoding())},
        {&MainWindow::actionExit, nullptr, QT_TR_NOOP("E&xit"), QT_TR_NOOP("Ctrl+Q"),
         QT_TR_NOOP("Exit the application"), Window, SLOT(close())},
        {&MainWindow::actionCut, ":/images/cut.png", QT_TR_NOOP("Cu&t"), QT_TR_NOOP("Ctrl+X"),
         QT_TR_NOOP("Cut the current selection's contents to the clipboard"), Editor, SLOT(cut())},
        {&MainWindow::actionCopy, ":/images/copy.png", QT_TR_NOOP("&Copy"), QT_TR_NOOP("Ctrl+C"),
         QT_TR_NOOP("Copy the current selection's contents to the clipboard"), Editor,
         SLOT(copy())},
        {&MainWindow::actionPaste, ":/images/paste.png", QT_TR_NOOP("&Paste"), QT_TR_NOOP("Ctrl+V"),
         QT_TR_NOOP("Paste the clipboard's contents into the current selection"), Editor,
         SLOT(paste())},
        {&MainWindow::actionUndo, nullptr, QT_TR_NOOP("&Undo"), QT_TR_NOOP("Ctrl+Z"),
         QT_TR_NOOP("Undo the last change"), Editor, SLOT(undo())},
        {&MainWindow::actionRedo, nullptr, QT_TR_NOOP("&Redo"), QT_TR_NOOP("Ctrl+Shift+Z"),
         QT_TR_NOOP("Redo the last change undone"), Editor, SLOT(redo())},
        {&MainWindow::actionSelectAll, nullptr, QT_TR_NOOP("Select &All"), QT_TR_NOOP("Ctrl+A"),
         QT_TR_NOOP("Select the whole text"), Editor, SLOT(selectAll())},
        {&MainWindow::actionFind, nullptr, QT_TR_NOOP("&Find..."), QT_TR_NOOP("Ctrl+F"),
         QT_TR_NOOP("Find text in the document"), Finder, SLOT(showFind())},
        {&MainWindow::actionFindNext, nullptr, QT_TR_NOOP("Find &Next"), QT_TR_NOOP("F3"),
         QT_TR_NOOP("Find the next match"), Finder, SLOT(findNext())},
        {&MainWindow::actionFindPrevious, nullptr, QT_TR_NOOP("Find Pre&vious"),
         QT_TR_NOOP("Shift+F3"), QT_TR_NOOP("Find the previous match"), Finder,
         SLOT(findPrevious())},
        {&MainWindow::actionReplace, nullptr, QT_TR_NOOP("R&eplace..."), QT_TR_NOOP("Ctrl+R"),
         QT_TR_NOOP("Replace text in the document"), Finder, SLOT(showReplace())},
        {&MainWindow::actionGoToLine, nullptr, QT_TR_NOOP("&Go to Line..."), QT_TR_NOOP("Ctrl+G"),
         QT_TR_NOOP("Move the cursor to a line"), LineJumper, SLOT(ask())},
        {&MainWindow::actionAbout, nullptr, QT_TR_NOOP("&About"), nullptr,
         QT_TR_NOOP("Show the application's About box"), Window, SLOT(about())},
        {&MainWindow::actionAboutQt, nullptr, QT_TR_NOOP("About &Qt"), nullptr,
         QT_TR_NOOP("Show the Qt library's About box"), Application, SLOT(aboutQt())},
    };
    // The pointers are copied at this moment, so an object assigned to one of these members later
    // would not receive the commands.
    QObject *const receivers[] = {this, editor, qApp, findBar, goToLine, controller};

    for (const ActionEntry &entry : entries) {
        QAction *action = entry.iconPath ? new QAction(QIcon(QString::fromLatin1(entry.iconPath)),
                                                       tr(entry.text), this)
                                         : new QAction(tr(entry.text), this);
        // The shortcut goes through tr() as well, so a translation may choose other keys. Save As
        // and other entries with a null shortcut skip this.
        if (entry.shortcut)
            action->setShortcut(QKeySequence(tr(entry.shortcut)));
        action->setStatusTip(tr(entry.statusTip));
        // For Find Next the entry holds Finder and findNext(), so triggering it from the menu or
        // with F3 calls findBar->findNext().
        connect(action, SIGNAL(triggered()), receivers[entry.receiver], entry.slot);
        this->*entry.member = action;
    }

    // The editor's signals report changes only, so the state before the first one is set by hand:
    // nothing is selected yet, and there is nothing to undo or redo. Without this, Cut and Copy
    // would be enabled until a selection had been made and dropped again.
    actionCut->setEnabled(false);
    actionCopy->setEnabled(false);
    connect(editor, SIGNAL(copyAvailable(bool)), actionCut, SLOT(setEnabled(bool)));
    connect(editor, SIGNAL(copyAvailable(bool)), actionCopy, SLOT(setEnabled(bool)));
    actionUndo->setEnabled(false);
    actionRedo->setEnabled(false);
    connect(editor, SIGNAL(undoAvailable(bool)), actionUndo, SLOT(setEnabled(bool)));
    connect(editor, SIGNAL(redoAvailable(bool)), actionRedo, SLOT(setEnabled(bool)));
}

void MainWindow::buildMenus()
{
    // Entries appear in the order they are added. Mnemonics must differ within a menu, or the key
    // only moves between the entries that share it: Save has S, so Save As takes A and Save with
    // Encoding takes W; Reopen with Encoding has E, so Exit takes X.
    menuFile = menuBar()->addMenu(tr("&File"));
    menuFile->addAction(actionNew);
    menuFile->addAction(actionOpen);
    menuFile->addAction(actionSave);
    menuFile->addAction(actionSaveAs);
    menuFile->addSeparator();
    menuFile->addAction(actionReload);
    menuFile->addAction(actionReopenWithEncoding);
    menuFile->addAction(actionSaveWithEncoding);
    menuFile->addSeparator();
    menuFile->addAction(actionExit);

    // The same rule shapes this menu: Cut takes T because Copy has C, Find Previous takes V
    // because Paste has P, and Replace takes E because Redo has R.
    menuEdit = menuBar()->addMenu(tr("&Edit"));
    menuEdit->addAction(actionCut);
    menuEdit->addAction(actionCopy);
    menuEdit->addAction(actionPaste);
    menuEdit->addSeparator();
    menuEdit->addAction(actionUndo);
    menuEdit->addAction(actionRedo);
    menuEdit->addSeparator();
    menuEdit->addAction(actionSelectAll);
    menuEdit->addSeparator();
    menuEdit->addAction(actionFind);
    menuEdit->addAction(actionFindNext);
    menuEdit->addAction(actionFindPrevious);
    menuEdit->addAction(actionReplace);
    menuEdit->addSeparator();
    menuEdit->addAction(actionGoToLine);

    menuBar()->addSeparator();

    menuHelp = menuBar()->addMenu(tr("&Help"));
    menuHelp->addAction(actionAbout);
    menuHelp->addAction(actionAboutQt);
}

void MainWindow::buildToolBars()
{
    // The two bars hold just the six actions whose table entries name a picture. By default a tool
    // bar shows icons alone, and an action without one would appear there as text.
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
    // A timeout of 0 keeps this message until another replaces or clears it, as an action's status
    // tip does.
    statusBar()->showMessage(tr("Ready"), 0);
    // Permanent widgets stay visible while a message shows, whereas those added with addWidget()
    // are hidden by it. They line up at the right in the order added: cursor position, encoding,
    // line ends.
    statusBar()->addPermanentWidget(new CursorPositionLabel(editor, statusBar()));
    auto *format = new DocumentFormatLabels(controller->document(), statusBar());
    statusBar()->addPermanentWidget(format->encodingLabel);
    statusBar()->addPermanentWidget(format->lineEndsLabel);
    // A screen reader lists the grip among the status bar's parts; unnamed, it is "unknown".
    if (auto *grip = statusBar()->findChild<QSizeGrip *>())
        grip->setAccessibleName(tr("Resize the window"));
}
