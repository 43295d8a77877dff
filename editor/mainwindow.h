// SPDX-License-Identifier: MIT
#pragma once

#include "document.h"
#include "documenttext.h"
#include "lineends.h"
#include "recovery.h"

#include <QMainWindow>
#include <QString>
#include <optional>

class DiskWatch;
class DocumentJournal;
class EncodingCommands;
class FindBar;
class GoToLine;
class KeptBytes;
class QAction;
class QMenu;
class QTextEdit;
class QToolBar;

// The editor's one window: a plain-text edit area with File, Edit and Help menus, two tool bars
// and a status bar, holding one document that is untitled or tied to one file.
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
    friend class EncodingCommands;
    friend class DiskWatch;

    void buildActions();
    void buildMenus();
    void buildToolBars();
    void buildStatusBar();
    void loadWindowSettings();
    void storeWindowSettings();
    void fitFrameOnScreen(bool frameSettled);
    void checkDiskSoon();

    bool offerToSave();
    bool confirmOverwrite(const QString &path);
    void offerToReload();
    void openDroppedFile(const QString &path);
    void openDocument(const QString &path);
    void startJournal(const QString &path, const Document::Read *read,
                      const Document::Written *written);
    bool offerJournalsOf(const QString &path);
    Recovery::Answer recoveryAnswer(const Recovery::Found &found, const QString &path);
    void recover(const Recovery::Found &found);
    void readDocument(const QString &path, const QByteArray &encodingName = QByteArray());
    bool writeDocument(const QString &path,
                       const std::optional<TextEncoding> &encoding = std::nullopt,
                       std::optional<LineEnd> every = std::nullopt);
    void setDocumentPath(const QString &path);
    QString shortFileName(const QString &fullPath);

    QTextEdit *editor;
    QString documentPath;
    Document *document;
    DocumentJournal *journal;
    KeptBytes *keptBytes;
    EncodingCommands *encodingCommands;
    DiskWatch *diskWatch;
    bool askingAboutDisk = false;
    bool frameFitPending = true; // until the frame, known once shown, is brought on the screen
    FindBar *findBar;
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
