// SPDX-License-Identifier: MIT
// The document's life: New, Open, Save, Save As and close, the save question, failures, and
// files that come back from a save with the bytes they had.
#include "documenttext.h"
#include "editortest.h"
#include "statusmessages.h"

#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString saveQuestionText =
    "The document has been modified.\nDo you want to save your changes?";

QString modifiedTitle(const QString &name)
{
    return name + "[*] - Folivant";
}

// A window whose document is modified: untitled, or opened from `path` first.
void makeModified(MainWindow &window, const QString &path = QString())
{
    if (!path.isEmpty()) {
        ModalScript script;
        script.choose(path);
        findAction(window, "&Open...")->trigger();
        QVERIFY(script.finished());
    }
    editorOf(window)->textCursor().insertText("changed ");
    QVERIFY(window.isWindowModified());
}

// What must survive a failed or cancelled operation.
struct Snapshot
{
    QString text;
    QString title;
    bool modified;
    QString status;

    explicit Snapshot(MainWindow &window)
        : text(editorOf(window)->toPlainText()), title(window.windowTitle()),
          modified(window.isWindowModified()), status(window.statusBar()->currentMessage())
    {
    }
    bool operator==(const Snapshot &other) const
    {
        return text == other.text && title == other.title && modified == other.modified &&
               status == other.status;
    }
};

// Saves the document, which the test has made to fail, and checks that nothing changed.
void checkFailedSave(MainWindow &window, const QString &path, const QByteArray &before,
                     const QString &reason, const QStringList &otherEntries = {})
{
    const Snapshot snapshot(window);
    ModalScript script;
    script.press(QMessageBox::Ok);
    findAction(window, "&Save")->trigger();
    QVERIFY(script.finished());
    QCOMPARE(script.seen.first().title, QString("Folivant"));
    QCOMPARE(script.seen.first().text, "Cannot write file " + path + ":\n" + reason + ".");
    QVERIFY(Snapshot(window) == snapshot);
    QVERIFY(editorOf(window)->document()->isModified());
    QCOMPARE(readBytes(path), before);
    QStringList entries = otherEntries;
    entries << QFileInfo(path).fileName();
    entries.sort();
    QCOMPARE(folderEntries(QFileInfo(path).path()), entries);
}

// While it lives, the process acts as an unprivileged user when it is root.
struct Unprivileged
{
    Unprivileged()
    {
        if (runningAsRoot()) {
            QVERIFY(::setegid(65534) == 0);
            QVERIFY(::seteuid(65534) == 0);
        }
    }
    ~Unprivileged()
    {
        if (::geteuid() != ::getuid()) {
            QVERIFY(::seteuid(0) == 0);
            QVERIFY(::setegid(0) == 0);
        }
    }
};

} // namespace

class DocumentTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanDocumentIsNeverQuestioned();
    void saveQuestion_data();
    void saveQuestion();
    void saveAsThenSave();
    void saveWritesCleanNamedDocument();
    void statusMessagesExpire();
    void readFailures_data();
    void readFailures();
    void roundTrip_data();
    void roundTrip();
    void typedBreaksTakeTheUsualLineEnd_data();
    void typedBreaksTakeTheUsualLineEnd();
    void percentInFileName();

    void textLongerThanTheConverterCountsIsRefused();
    void unstorableTextIsNotSaved_data();
    void unstorableTextIsNotSaved();
    void saveIntoMissingFolder();
    void saveOverFileSizeLimit_data();
    void saveOverFileSizeLimit();
    void saveOnFullDisk();
    void saveUnwritableFile();
    void saveKeepsPermissionsAndLinks();
};

void DocumentTest::cleanDocumentIsNeverQuestioned()
{
    QTemporaryDir dir;
    writeBytes(dir.filePath("a.txt"), "text\n");
    MainWindow window;
    ModalScript script;
    script.choose(dir.filePath("a.txt"));
    findAction(window, "&New")->trigger();
    findAction(window, "&Open...")->trigger();
    QCOMPARE(editorOf(window)->toPlainText(), QString("text\n"));
    QCOMPARE(window.windowTitle(), modifiedTitle("a.txt"));
    QVERIFY(!window.isWindowModified());
    QVERIFY(!editorOf(window)->document()->isModified());
    QCOMPARE(window.statusBar()->currentMessage(), QString("File loaded"));
    QVERIFY(window.close());
    QCOMPARE(script.seen.size(), 1); // the open dialog alone
    QCOMPARE(script.seen.first().kind, QString("dialog"));
}

// Each row: a modified document, one operation, the answers to what it shows, and the outcome.
void DocumentTest::saveQuestion_data()
{
    QTest::addColumn<QString>("operation");   // New, Open or Close
    QTest::addColumn<bool>("named");          // the document was opened from a.txt
    QTest::addColumn<QStringList>("answers"); // Save, Discard, Cancel, a file name, "-" cancels
    QTest::addColumn<bool>("goesAhead");
    QTest::addColumn<int>("boxes"); // question and warnings shown

    QTest::newRow("New, Cancel") << "New" << false << QStringList{"Cancel"} << false << 1;
    QTest::newRow("New, Discard") << "New" << true << QStringList{"Discard"} << true << 1;
    QTest::newRow("New, Save untitled, dialog cancelled")
        << "New" << false << QStringList{"Save", "-"} << false << 1;
    QTest::newRow("New, Save untitled as b.txt")
        << "New" << false << QStringList{"Save", "b.txt"} << true << 1;
    QTest::newRow("New, Save named file") << "New" << true << QStringList{"Save"} << true << 1;
    QTest::newRow("New, Save fails") << "New" << true << QStringList{"Save", "Ok"} << false << 2;
    QTest::newRow("Open, Cancel") << "Open" << true << QStringList{"Cancel"} << false << 1;
    QTest::newRow("Open, Discard, dialog cancelled")
        << "Open" << true << QStringList{"Discard", "-"} << false << 1;
    QTest::newRow("Open, Discard, file does not open")
        << "Open" << true << QStringList{"Discard", "missing.txt", "Ok"} << false << 2;
    QTest::newRow("Open, Discard, c.txt")
        << "Open" << false << QStringList{"Discard", "c.txt"} << true << 1;
    QTest::newRow("Close, Cancel") << "Close" << true << QStringList{"Cancel"} << false << 1;
    QTest::newRow("Close, Discard") << "Close" << false << QStringList{"Discard"} << true << 1;
    QTest::newRow("Close, Save untitled, dialog cancelled")
        << "Close" << false << QStringList{"Save", "-"} << false << 1;
    QTest::newRow("Close, Save fails")
        << "Close" << true << QStringList{"Save", "Ok"} << false << 2;
    QTest::newRow("Close, Save named file") << "Close" << true << QStringList{"Save"} << true << 1;
}

void DocumentTest::saveQuestion()
{
    QFETCH(QString, operation);
    QFETCH(bool, named);
    QFETCH(QStringList, answers);
    QFETCH(bool, goesAhead);
    QFETCH(int, boxes);

    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, "old\n");
    writeBytes(dir.filePath("c.txt"), "other\n");
    const bool saveFails = answers.contains("Ok") && answers.first() == "Save";

    MainWindow window;
    window.show();
    makeModified(window, named ? path : QString());
    if (saveFails)
        QVERIFY(QDir(dir.path()).rename("a.txt", "a.txt.d") && QDir(dir.path()).mkpath("a.txt"));
    const Snapshot before(window);

    ModalScript script;
    for (const QString &answer : answers) {
        if (answer == "Save")
            script.press(QMessageBox::Save);
        else if (answer == "Discard")
            script.press(QMessageBox::Discard);
        else if (answer == "Cancel")
            script.press(QMessageBox::Cancel);
        else if (answer == "Ok")
            script.press(QMessageBox::Ok);
        else
            script.choose(answer == "-" ? QString() : dir.filePath(answer));
    }
    if (operation == "New")
        findAction(window, "&New")->trigger();
    else if (operation == "Open")
        findAction(window, "&Open...")->trigger();
    else
        QCOMPARE(window.close(), goesAhead);

    QVERIFY(script.finished());
    QCOMPARE(script.unexpected, 0);
    QCOMPARE(script.seen.first().text, saveQuestionText);
    QCOMPARE(script.seen.first().title, QString("Folivant"));
    int shownBoxes = 0;
    for (const ModalScript::Seen &seen : script.seen)
        shownBoxes += seen.kind == "box";
    QCOMPARE(shownBoxes, boxes);

    const bool saved = goesAhead && answers.first() == "Save";
    if (saved)
        QCOMPARE(readBytes(named ? path : dir.filePath(answers.at(1))),
                 QByteArray(named ? "changed old\n" : "changed "));
    else if (!saveFails)
        QCOMPARE(readBytes(path), QByteArray("old\n"));

    if (!goesAhead) {
        QVERIFY(Snapshot(window) == before);
        QVERIFY(window.isVisible());
        return;
    }
    if (operation == "New") {
        QCOMPARE(editorOf(window)->toPlainText(), QString());
        QCOMPARE(window.windowTitle(), modifiedTitle("untitled.txt"));
    } else if (operation == "Open") {
        QCOMPARE(editorOf(window)->toPlainText(), QString("other\n"));
        QCOMPARE(window.windowTitle(), modifiedTitle("c.txt"));
    } else {
        QVERIFY(!window.isVisible());
        return;
    }
    QVERIFY(!window.isWindowModified());
}

void DocumentTest::saveAsThenSave()
{
    QTemporaryDir dir;
    MainWindow window;
    makeModified(window);
    {
        ModalScript script;
        script.choose(dir.filePath("first.txt"));
        findAction(window, "Save &As...")->trigger();
        QVERIFY(script.finished());
        QCOMPARE(window.windowTitle(), modifiedTitle("first.txt"));
        QVERIFY(!window.isWindowModified());
        QCOMPARE(window.statusBar()->currentMessage(), QString("File saved"));

        editorOf(window)->textCursor().insertText("more ");
        findAction(window, "&Save")->trigger(); // no dialog now
        QCOMPARE(script.seen.size(), 1);
        QCOMPARE(readBytes(dir.filePath("first.txt")), QByteArray("changed more "));
    }

    ModalScript cancelled;
    cancelled.cancelDialog();
    editorOf(window)->textCursor().insertText("x");
    const Snapshot before(window);
    findAction(window, "Save &As...")->trigger();
    QVERIFY(cancelled.finished());
    QVERIFY(Snapshot(window) == before);
    QCOMPARE(readBytes(dir.filePath("first.txt")), QByteArray("changed more "));
}

void DocumentTest::saveWritesCleanNamedDocument()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, "kept\n");
    MainWindow window;
    openFile(window, path);
    QFile::remove(path);
    ModalScript none;
    findAction(window, "&Save")->trigger();
    QCOMPARE(none.seen.size(), 0);
    QCOMPARE(readBytes(path), QByteArray("kept\n"));
    QCOMPARE(window.statusBar()->currentMessage(), QString("File saved"));
}

// Two seconds in the program; shortened here, so as not to wait them out.
void DocumentTest::statusMessagesExpire()
{
    QCOMPARE(statusMessageTimeout(), 2000);
    setStatusMessageTimeout(50);
    QTemporaryDir dir;
    writeBytes(dir.filePath("a.txt"), "x");
    MainWindow window;
    openFile(window, dir.filePath("a.txt"));
    QCOMPARE(window.statusBar()->currentMessage(), QString("File loaded"));
    QTRY_COMPARE(window.statusBar()->currentMessage(), QString());
    setStatusMessageTimeout(2000);
}

void DocumentTest::readFailures_data()
{
    QTest::addColumn<QString>("setup");    // shell commands in the folder, making a.txt
    QTest::addColumn<QByteArray>("bytes"); // a.txt's, when no setup makes it
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing file") << "" << QByteArray() << "a.txt"
                                  << "No such file or directory";
    QTest::newRow("a pipe") << "mkfifo a.txt" << QByteArray() << "a.txt"
                            << "Not a regular file";
    QTest::newRow("a device") << "" << QByteArray() << "/dev/zero"
                              << "Not a regular file";
    QTest::newRow("a folder") << "mkdir a.txt" << QByteArray() << "a.txt"
                              << "Is a directory";
    QTest::newRow("over the size limit")
        << "truncate -s 2200M a.txt" << QByteArray() << "a.txt"
        << "The file holds 2306867200 bytes, more than the 256 MiB that the editor opens";
}

void DocumentTest::readFailures()
{
    QFETCH(QString, setup);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = name.startsWith('/') ? name : dir.filePath(name);
    if (!bytes.isEmpty())
        writeBytes(path, bytes);
    if (!setup.isEmpty())
        QCOMPARE(runProcess({"sh", "-c", setup}, dir.path()).status, 0);

    MainWindow window;
    makeModified(window);
    const Snapshot before(window);
    ModalScript script;
    script.press(QMessageBox::Discard).choose(path).press(QMessageBox::Ok);
    findAction(window, "&Open...")->trigger();
    QVERIFY(script.finished());
    QCOMPARE(script.seen.last().title, QString("Folivant"));
    QCOMPARE(script.seen.last().text, "Cannot read file " + path + ":\n" + reason + ".");
    QVERIFY(Snapshot(window) == before);
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

void DocumentTest::roundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("no final line feed") << QByteArray("one\ntwo");
    QTest::newRow("empty lines") << QByteArray("\n\n\nx\n\n");
    QTest::newRow("no-break space") << QByteArray("a\xc2\xa0"
                                                  "b\n");
    QTest::newRow("line separator") << QByteArray("a\xe2\x80\xa8"
                                                  "b\n");
    QTest::newRow("NUL") << QByteArray("a\0b\n\0", 5);
    QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbftext\n");
    QTest::newRow("tabs and trailing spaces") << QByteArray("\tx  \n \t\n");
    QTest::newRow("CR LF line ends") << QByteArray("a\r\nb\r\n\r\nc");
    QTest::newRow("CR line ends") << QByteArray("a\rb\r\rc\r");
    QTest::newRow("long line") << QByteArray(300000, 'w') + "\n";
    QTest::newRow("many lines") << QByteArray("line\n").repeated(20000);
    QTest::newRow("non-ASCII") << QByteArray(
        "\xce\xbb \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80\n");
}

void DocumentTest::roundTrip()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, bytes);
    MainWindow window;
    openFile(window, path);
    QVERIFY(!window.isWindowModified());
    findAction(window, "&Save")->trigger();
    QCOMPARE(readBytes(path), bytes);
}

// Each line keeps its own end; a break the user types gets the file's most common one, a line
// feed where there is a tie or no line end at all.
void DocumentTest::typedBreaksTakeTheUsualLineEnd_data()
{
    QTest::addColumn<QByteArray>("bytes"); // none: a new document
    QTest::addColumn<QByteArray>("saved"); // after a new line typed at the start

    QTest::newRow("new document") << QByteArray() << QByteArray("new\n");
    QTest::newRow("LF") << QByteArray("a\nb") << QByteArray("new\na\nb");
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QByteArray("new\r\na\r\nb\r\n");
    QTest::newRow("CR") << QByteArray("a\rb") << QByteArray("new\ra\rb");
    QTest::newRow("mixed, a tie") << QByteArray("a\r\nb\nc\rd") << QByteArray("new\na\r\nb\nc\rd");
    QTest::newRow("mixed, mostly CR LF")
        << QByteArray("a\nb\r\nc\r\nd") << QByteArray("new\r\na\nb\r\nc\r\nd");
    QTest::newRow("one line without an end") << QByteArray("a") << QByteArray("new\na");
}

void DocumentTest::typedBreaksTakeTheUsualLineEnd()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, saved);
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    MainWindow window;
    if (!bytes.isEmpty()) {
        writeBytes(path, bytes);
        openFile(window, path);
    }
    QTextEdit *editor = editorOf(window);
    editor->moveCursor(QTextCursor::Start);
    QTest::keyClicks(editor, "new");
    QTest::keyClick(editor, Qt::Key_Return);
    {
        ModalScript script;
        if (bytes.isEmpty())
            script.choose(path);
        findAction(window, "&Save")->trigger();
        QCOMPARE(readBytes(path), saved);
    }

    // New starts over with line feeds.
    findAction(window, "&New")->trigger();
    editorOf(window)->setPlainText("x\ny");
    ModalScript saveAs;
    saveAs.choose(dir.filePath("b.txt"));
    findAction(window, "Save &As...")->trigger();
    QCOMPARE(readBytes(dir.filePath("b.txt")), QByteArray("x\ny"));
}

void DocumentTest::percentInFileName()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("100%2 %1.txt");
    writeBytes(path, "x");
    MainWindow window;
    openFile(window, path);
    QCOMPARE(window.windowTitle(), modifiedTitle("100%2 %1.txt"));
}

// The converter counts in 32 bits: what is longer is refused, never converted in part.
void DocumentTest::textLongerThanTheConverterCountsIsRefused()
{
    const qsizetype length = qsizetype(std::numeric_limits<int32_t>::max() / 2) + 1;
    const QByteArray bytes(length, 'a');
    const DecodedText decoded = decodeText(bytes.constData(), bytes.size(), "UTF-8");
    QVERIFY(!decoded.decoded);
    QCOMPARE(
        decoded.problem,
        QStringLiteral("The file holds %1 bytes, more than the editor can convert").arg(length));
    QVERIFY(decoded.text.isEmpty());
}

void DocumentTest::unstorableTextIsNotSaved_data()
{
    QTest::addColumn<bool>("hardLink"); // written in place
    QTest::newRow("renamed") << false;
    QTest::newRow("in place") << true;
}

// A lone surrogate has no UTF-8 form; writing it would put a question mark in its place. A file
// written in place is not so much as touched.
void DocumentTest::unstorableTextIsNotSaved()
{
    QFETCH(bool, hardLink);
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, "old\n");
    if (hardLink)
        QCOMPARE(::link(QFile::encodeName(path).constData(),
                        QFile::encodeName(dir.filePath("b.txt")).constData()),
                 0);
    const QDateTime longAgo = QDateTime::currentDateTime().addDays(-3);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(longAgo, QFileDevice::FileModificationTime));
    }
    MainWindow window;
    makeModified(window, path);
    editorOf(window)->textCursor().insertText(QString(QChar(0xd800)));
    checkFailedSave(window, path, "old\n", "The text holds characters that UTF-8 cannot store",
                    hardLink ? QStringList{"b.txt"} : QStringList{});
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QCOMPARE(QFileInfo(path).lastModified().toSecsSinceEpoch(), longAgo.toSecsSinceEpoch());
}

void DocumentTest::saveIntoMissingFolder()
{
    QTemporaryDir dir;
    MainWindow window;
    makeModified(window);
    const QString path = dir.filePath("gone/a.txt");
    const Snapshot before(window);
    ModalScript script;
    script.choose(path).press(QMessageBox::Ok);
    findAction(window, "&Save")->trigger();
    QVERIFY(script.finished());
    QCOMPARE(script.seen.last().text, "Cannot write file " + path + ":\ncannot create a file in '" +
                                          dir.filePath("gone") + "': No such file or directory.");
    QVERIFY(Snapshot(window) == before);
    QCOMPARE(folderEntries(dir.path()), QStringList());
}

void DocumentTest::saveOverFileSizeLimit_data()
{
    QTest::addColumn<bool>("hardLink"); // written in place
    QTest::addColumn<int>("lines");     // of the old text; the new one is larger than the limit
    QTest::newRow("renamed") << false << 400;
    QTest::newRow("in place, copying the old bytes") << true << 1000;
    QTest::newRow("in place, writing the new bytes") << true << 400;
}

// The limit's signal is left at its default, which ends the process unless the save ignores it.
void DocumentTest::saveOverFileSizeLimit()
{
    QFETCH(bool, hardLink);
    QFETCH(int, lines);
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    const QByteArray before = QByteArray("line\n").repeated(lines);
    writeBytes(path, before);
    if (hardLink)
        QCOMPARE(::link(QFile::encodeName(path).constData(),
                        QFile::encodeName(dir.filePath("b.txt")).constData()),
                 0);
    MainWindow window;
    makeModified(window, path);
    editorOf(window)->textCursor().insertText(QString(5000, 'x'));

    struct rlimit saved
    {
    };
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit limited = saved;
    limited.rlim_cur = 4096;
    auto *previous = std::signal(SIGXFSZ, SIG_DFL);
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    checkFailedSave(window, path, before, "File too large",
                    hardLink ? QStringList{"b.txt"} : QStringList{});
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
}

// On a small tmpfs that the file nearly fills. Mounting needs privileges, so the test runs again
// in a child process inside a user and mount namespace of its own, where it may mount.
void DocumentTest::saveOnFullDisk()
{
    if (qEnvironmentVariableIsEmpty("FOLIVANT_IN_NAMESPACE")) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("FOLIVANT_IN_NAMESPACE", "1");
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start("unshare", {"-rm", QCoreApplication::applicationFilePath(), "saveOnFullDisk"});
        QVERIFY(child.waitForFinished(120000));
        const QByteArray output = child.readAll();
        if (output.contains("unshare: "))
            QSKIP(qPrintable("no namespace of our own here: " + output));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 output.constData());
        QVERIFY2(output.contains("PASS   : DocumentTest::saveOnFullDisk()"), output.constData());
        return;
    }

    QTemporaryDir dir;
    const QString disk = dir.filePath("disk");
    QVERIFY(QDir().mkpath(disk));
    QVERIFY2(::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=64k") == 0,
             strerror(errno));
    const QString path = disk + "/a.txt";
    const QByteArray before = QByteArray("line\n").repeated(4000);
    writeBytes(path, before);
    MainWindow window;
    makeModified(window, path);
    {
        QFile filler(disk + "/filler");
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(1024, '\0');
        while (filler.write(block) == block.size()) {
        }
    }
    checkFailedSave(window, path, before, "No space left on device", {"filler"});
    ::umount(QFile::encodeName(disk).constData());
}

void DocumentTest::saveUnwritableFile()
{
    QTemporaryDir dir;
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    const QString path = dir.filePath("a.txt");
    writeBytes(path, "old\n");
    ::chmod(QFile::encodeName(path).constData(), 0444);
    MainWindow window;
    makeModified(window, path);
    Unprivileged unprivileged;
    checkFailedSave(window, path, "old\n", "Permission denied");
}

void DocumentTest::saveKeepsPermissionsAndLinks()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("real"));
    const QString target = dir.filePath("real/a.txt");
    writeBytes(target, "old\n");
    ::chmod(QFile::encodeName(target).constData(), 0640);
    const QString link = dir.filePath("link.txt");
    QVERIFY(QFile::link(target, link));

    MainWindow window;
    makeModified(window, link);
    findAction(window, "&Save")->trigger();
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readBytes(target), QByteArray("changed old\n"));
    struct stat info
    {
    };
    QCOMPARE(::stat(QFile::encodeName(target).constData(), &info), 0);
    QCOMPARE(info.st_mode & 07777, mode_t(0640));
    QCOMPARE(folderEntries(dir.filePath("real")), QStringList{"a.txt"});
}

FOLIVANT_TEST_MAIN(DocumentTest)
#include "tst_document.moc"
