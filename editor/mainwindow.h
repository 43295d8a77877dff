// SPDX-License-Identifier: MIT
#pragma once

#include <QMainWindow>
#include <QString>
#include <memory>

class DocumentController;
class DocumentQuestions;
class FindBar;
class GoToLine;
class KeptBytes;
class NoticeArea;
class QAction;
class QMenu;
class QTextEdit;
class QToolBar;

// The editor's one window: a plain-text edit area with File, Edit and Help menus, two tool bars
// and a status bar, showing one document that is untitled or tied to one file. What happens to
// the document as a file is its controller's; the window shows it and asks its questions.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    MainWindow();
    ~MainWindow() override;

    // The file named on the command line: opened as File > Open would, or, when there is none
    // of that name yet, an empty document that the first save creates.
    void openFromCommandLine(const QString &path);
    // A name that cannot be opened as given, since its bytes are not valid text: says so.
    void refuseFileName(const QString &name);
    // At a start without a file: the newest document that a dead editor left unsaved, offered.
    void offerRecoveryAtStart();

    DocumentController *documentController() const { return controller; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void customEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private slots:
    void newFile();
    void open();
    bool save();
    bool saveAs();
    void about();
    void documentWasModified();

private:
    void buildActions();
    void buildMenus();
    void buildToolBars();
    void buildStatusBar();
    void loadWindowSettings();
    void storeWindowSettings();
    void fitFrameOnScreen(bool frameSettled);
    void connectController();

    // The document's steps, each the controller's transaction of the same name.
    bool offerToSave();
    void openDroppedFile(const QString &path);
    void readDocument(const QString &path);
    bool writeDocument(const QString &path);
    void setDocumentPath(const QString &path);
    QString shortFileName(const QString &fullPath);
    const QString &documentPath() const;

    QTextEdit *editor;
    std::unique_ptr<DocumentQuestions> questions;
    DocumentController *controller;
    KeptBytes *keptBytes;
    bool frameFitPending = true; // until the frame, known once shown, is brought on the screen
    FindBar *findBar;
    NoticeArea *noticeArea;
    GoToLine *goToLine;

    QMenu *menuFile;
    QMenu *menuEdit;
    QMenu *menuHelp;
    QToolBar *toolBarFile;
    QToolBar *toolBarEdit;
    QAction *actionNew;
    QAction *actionOpen;
    QAction *actionSave;
    QAction *actionSaveAs;
    QAction *actionReload;
    QAction *actionReopenWithEncoding;
    QAction *actionSaveWithEncoding;
    QAction *actionExit;
    QAction *actionCut;
    QAction *actionCopy;
    QAction *actionPaste;
    QAction *actionUndo;
    QAction *actionRedo;
    QAction *actionSelectAll;
    QAction *actionFind;
    QAction *actionFindNext;
    QAction *actionFindPrevious;
    QAction *actionReplace;
    QAction *actionGoToLine;
    QAction *actionAbout;
    QAction *actionAboutQt;
};
