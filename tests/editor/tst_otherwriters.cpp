// SPDX-License-Identifier: MIT
// Folivant against other processes and other users: links it may not follow, a name swapped
// between opening the file for a save and writing it, a lock that another writer holds, a file
// that an interrupted save left torn, leftovers of killed saves, names that are not UTF-8.
#include "commandline.h"
#include "editortest.h"
#include "openedfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/xattr.h>

namespace {

const QByteArray mine = "mine\n";

void openFile(MainWindow &window, const QString &path)
{
    ModalScript script;
    script.choose(path);
    findAction(window, "&Open...")->trigger();
    QVERIFY(script.finished());
}

// Saves, answering the one box that comes, if any; returns its text.
QString save(MainWindow &window)
{
    ModalScript script;
    script.press(QMessageBox::Ok);
    findAction(window, "&Save")->trigger();
    return script.seen.isEmpty() ? QString() : script.seen.first().text;
}

bool shell(const QString &script, const QString &folder)
{
    return runProcess({"sh", "-c", "set -e; " + script}, folder).status == 0;
}

// What the seam does in the save under test: set by each test, cleared after.
std::function<void(const char *, const QByteArray &)> seamAction;

void runSeamAction(const char *moment, const QByteArray &name)
{
    if (seamAction)
        seamAction(moment, name);
}

} // namespace

class OtherWritersTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { setFileSeam(runSeamAction); }
    void cleanup() { seamAction = nullptr; }

    void linkOfAnotherUserIsRefused();
    void nameSwappedBeforeTheWrite();
    void heldLockFailsTheSave();
    void interruptedSave();
    void leftoversOfKilledSavesAreRemoved();
    void privilegesThatSavingWouldTakeAway_data();
    void privilegesThatSavingWouldTakeAway();
    void namesThatAreNotUtf8_data();
    void namesThatAreNotUtf8();
};

// Root opens a name that leads through a link of another user's: refused, as korvalt refuses it.
void OtherWritersTest::linkOfAnotherUserIsRefused()
{
    if (!runningAsRoot())
        QSKIP("needs root to give the link to another user");
    QTemporaryDir dir;
    writeBytes(dir.filePath("real.txt"), mine);
    QVERIFY(
        shell(QStringLiteral("ln -s real.txt a.txt; chown -h %1 a.txt").arg(testUser), dir.path()));
    MainWindow window;
    ModalScript script;
    script.choose(dir.filePath("a.txt")).press(QMessageBox::Ok);
    findAction(window, "&Open...")->trigger();
    QVERIFY(script.finished());
    QCOMPARE(script.seen.last().text, "Cannot read file " + dir.filePath("a.txt") +
                                          ":\nit leads through a symbolic link owned by another "
                                          "user.");
    QCOMPARE(window.windowTitle(), QString("untitled.txt[*] - Folivant"));
}

// Another process puts a link to a private file in place of the name once the save has opened
// it: the save replaces the name in the folder it was found in, and the private file is neither
// changed nor read.
void OtherWritersTest::nameSwappedBeforeTheWrite()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, mine);
    writeBytes(dir.filePath("private"), "private\n");
    MainWindow window;
    openFile(window, path);
    editorOf(window)->textCursor().insertText("x");
    seamAction = [&](const char *moment, const QByteArray &) {
        if (qstrcmp(moment, "writer opened") == 0)
            QVERIFY(shell("ln -s private .swap && mv -T .swap a.txt", dir.path()));
    };
    QCOMPARE(save(window), QString());
    QCOMPARE(readBytes(dir.filePath("private")), QByteArray("private\n"));
    QVERIFY(!QFileInfo(path).isSymLink());
    QCOMPARE(readBytes(path), QByteArray("x") + mine);
    QVERIFY(!window.isWindowModified());
}

// While korvalt or another Folivant holds the lock, a save fails, writes nothing and keeps the
// text; once it is given up, the save goes through.
void OtherWritersTest::heldLockFailsTheSave()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, mine);
    MainWindow window;
    openFile(window, path);
    editorOf(window)->textCursor().insertText("x");
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    QCOMPARE(::flock(fd, LOCK_EX), 0);
    QCOMPARE(save(window), "Cannot write file " + path + ":\nanother program is writing it.");
    QCOMPARE(readBytes(path), mine);
    QVERIFY(window.isWindowModified());
    QCOMPARE(folderEntries(dir.path()), QStringList{"a.txt"});
    ::close(fd);
    QCOMPARE(save(window), QString());
    QCOMPARE(readBytes(path), QByteArray("x") + mine);
}

// A save killed while writing in place leaves the old contents beside the file, and the file
// marked: opening it warns and shows it as it is; saving over it is refused until the old
// contents are put back.
void OtherWritersTest::interruptedSave()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, "torn\n");
    writeBytes(dir.filePath(".a.txt.old-Ab12Cd"), mine);
    const QByteArray copy = QFile::encodeName(dir.filePath(".a.txt.old-Ab12Cd"));
    if (::setxattr(QFile::encodeName(path).constData(), "user.kalvenor.old-contents",
                   copy.constData(), size_t(copy.size()), 0) != 0)
        QSKIP("no extended attributes here");

    MainWindow window;
    {
        ModalScript script;
        script.choose(path).press(QMessageBox::Ok);
        findAction(window, "&Open...")->trigger();
        QVERIFY(script.finished());
        QCOMPARE(script.seen.last().text, "The file " + path +
                                              " is open as it is:\nan interrupted save left its "
                                              "old contents in '" +
                                              dir.filePath(".a.txt.old-Ab12Cd") + "'.");
    }
    QCOMPARE(editorOf(window)->toPlainText(), QString("torn\n"));

    editorOf(window)->textCursor().insertText("x");
    QCOMPARE(save(window), "Cannot write file " + path +
                               ":\nan interrupted save left its old contents in '" +
                               dir.filePath(".a.txt.old-Ab12Cd") + "'.");
    QCOMPARE(readBytes(path), QByteArray("torn\n"));
    QVERIFY(window.isWindowModified());

    // Put back by hand, the file saves, and the mark goes with the save.
    QVERIFY(shell("cat .a.txt.old-Ab12Cd > a.txt && rm .a.txt.old-Ab12Cd", dir.path()));
    QCOMPARE(save(window), "The file '" + path +
                               "' was changed on disk by another program. Overwrite it with your "
                               "text?");
    QVERIFY(!attributesOf(path).contains("user.kalvenor.old-contents"));
}

void OtherWritersTest::leftoversOfKilledSavesAreRemoved()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, mine);
    writeBytes(dir.filePath(".a.txt.new-Xy12Ab"), "partial");
    MainWindow window;
    openFile(window, path);
    editorOf(window)->textCursor().insertText("x");
    QCOMPARE(save(window), QString());
    QCOMPARE(window.statusBar()->currentMessage(), "File saved; removed '" +
                                                       dir.filePath(".a.txt.new-Xy12Ab") +
                                                       "' left by an interrupted save");
    QCOMPARE(folderEntries(dir.path()), QStringList{"a.txt"});
}

void OtherWritersTest::privilegesThatSavingWouldTakeAway_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("capability");
    QTest::addColumn<QString>("lost");

    QTest::newRow("set-user-ID") << 04775 << false
                                 << "its set-user-ID bit, which only its owner can set again";
    QTest::newRow("set-group-ID") << 02775 << false
                                  << "its set-group-ID bit, which only its owner, as a member of "
                                     "its group, can set again";
    QTest::newRow("a file capability")
        << 0775 << true
        << "its file capabilities, which only a process with CAP_SETFCAP can set again";
}

// The test user edits root's program, which it may write through its group: the save is refused
// before a byte is written, and the file keeps its bytes, mode and capabilities. The window runs
// as that user in a process of its own, this test program again under setpriv.
void OtherWritersTest::privilegesThatSavingWouldTakeAway()
{
    QFETCH(int, mode);
    QFETCH(bool, capability);
    QFETCH(QString, lost);
    const QString childFile = qEnvironmentVariable("FOLIVANT_PRIVILEGED_FILE");
    if (!childFile.isEmpty()) {
        MainWindow window;
        openFile(window, childFile);
        editorOf(window)->textCursor().insertText("x");
        QCOMPARE(save(window), "Cannot write file " + childFile +
                                   ":\ncannot keep the permissions: writing would take away " +
                                   lost + ".");
        QVERIFY(window.isWindowModified());
        return;
    }
    if (!runningAsRoot())
        QSKIP("needs root to give the file to root and to act as the test user");
    QTemporaryDir dir;
    ::chmod(QFile::encodeName(dir.path()).constData(), 0777);
    const QString path = dir.filePath("tool");
    writeBytes(path, mine);
    const QByteArray native = QFile::encodeName(path);
    QCOMPARE(::chown(native.constData(), 0, sharedGroup), 0);
    QCOMPARE(::chmod(native.constData(), mode_t(mode)), 0);
    // A second name, so that the save goes in place rather than by a file the user cannot give
    // to root.
    QCOMPARE(::link(native.constData(), QFile::encodeName(dir.filePath("also")).constData()), 0);
    if (capability) {
        const quint32 capabilities[5] = {0x02000001, 1u << 13, 0, 0, 0};
        if (::setxattr(native.constData(), "security.capability", capabilities, sizeof capabilities,
                       0) != 0)
            QSKIP("no file capabilities here");
    }
    const QMap<QByteArray, QByteArray> attributes = attributesOf(path);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("FOLIVANT_PRIVILEGED_FILE", path);
    environment.remove("XDG_RUNTIME_DIR");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setWorkingDirectory(dir.path());
    const QStringList command = asTestUser(QCoreApplication::applicationFilePath());
    child.start(command.first(),
                command.mid(1) + QStringList{QStringLiteral("privilegesThatSavingWouldTakeAway:") +
                                             QString::fromLatin1(QTest::currentDataTag())});
    QVERIFY(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitCode() == 0 && output.contains("PASS   : OtherWritersTest::"
                                                      "privilegesThatSavingWouldTakeAway("),
             output.constData());
    QCOMPARE(readBytes(path), mine);
    QCOMPARE(statOf(path).st_mode & 07777, mode_t(mode));
    QCOMPARE(attributesOf(path), attributes);
    QCOMPARE(folderEntries(dir.path()), (QStringList{"also", "tool"}));
}

void OtherWritersTest::namesThatAreNotUtf8_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("from the command line") << "command line";
    QTest::newRow("from the open dialog") << "open";
    QTest::newRow("from the save dialog") << "save";
}

// A name whose bytes QString cannot hold is refused, never opened or saved under another name.
void OtherWritersTest::namesThatAreNotUtf8()
{
    QFETCH(QString, how);
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    const QByteArray name = folder + "/bad\xff.txt";
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, "text\n", 5), ssize_t(5));
    ::close(fd);
    const QString shown = QFile::decodeName(name);
    const QString refusal =
        "The file name '" + shown + "' is not valid UTF-8; rename the file to open it";

    MainWindow window;
    ModalScript script;
    if (how == "command line") {
        QByteArray program = "Folivant";
        QByteArray argument = name;
        char *argv[] = {program.data(), argument.data(), nullptr};
        const QString undecodable = undecodableArgument(2, argv);
        QCOMPARE(undecodable, shown);
        script.press(QMessageBox::Ok);
        window.refuseFileName(undecodable);
    } else if (how == "open") {
        script.choose(shown).press(QMessageBox::Ok);
        findAction(window, "&Open...")->trigger();
    } else {
        editorOf(window)->setPlainText("new");
        script.choose(shown).press(QMessageBox::Ok);
        findAction(window, "Save &As...")->trigger();
    }
    QVERIFY(script.finished());
    QCOMPARE(script.seen.last().text, refusal);
    // Nothing opened, and no file made under the decoded name.
    QCOMPARE(runProcess({"sh", "-c", "ls -A | od -c | head -n 1"}, dir.path()).out.simplified(),
             QByteArray("0000000 b a d 377 . t x t \\n"));
    QVERIFY(window.windowTitle().startsWith("untitled.txt"));
    QVERIFY(shell("rm -f ./*", dir.path()));
}

FOLIVANT_TEST_MAIN(OtherWritersTest)
#include "tst_otherwriters.moc"
