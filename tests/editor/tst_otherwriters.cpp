// SPDX-License-Identifier: MIT
// Folivant against other processes and other users: links it may not follow, a name swapped
// between opening the file for a save and writing it, a lock that another writer holds, a file
// that an interrupted save left torn, leftovers of killed saves, names that are not UTF-8.
// Driven through the document's controller with scripted answers; what only the window says is
// checked on its boxes.
#include "commandline.h"
#include "diskquestions.h"
#include "editortest.h"
#include "openedfile.h"
#include "scriptedquestions.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/xattr.h>

namespace {

using Outcome = DocumentController::Outcome;

const QByteArray mine = "mine\n";

// The document opened from `path`, with "x" typed at its start: a change to save.
bool openAndChange(ScriptedDocument &document, const QString &path)
{
    if (!document.open(path))
        return false;
    QTextCursor(document.text()).insertText("x");
    return document.controller.isModified();
}

// Saves, and says whether the document was written with nothing asked.
bool savedWithoutQuestions(ScriptedDocument &document)
{
    const auto asked = document.questions.asked.size();
    return document.controller.save() == Outcome::Done && document.questions.asked.size() == asked;
}

// Saves, expecting it to fail with a warning and nothing else: the warning, or an empty string
// when anything else happened.
QString failedSaveWarning(ScriptedDocument &document)
{
    const auto asked = document.questions.asked.size();
    document.questions.warning();
    if (document.controller.save() != Outcome::Failed || !document.questions.finished() ||
        document.questions.asked.size() != asked + 1)
        return QString();
    return document.questions.asked.last().detail;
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
    void leftoversOfKilledSavesAreRemoved_data();
    void leftoversOfKilledSavesAreRemoved();
    void killedSaveLeavesNothingAfterTheNextSave();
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
    ScriptedDocument document;
    document.questions.open(dir.filePath("a.txt")).warning();
    QCOMPARE(document.controller.open(), Outcome::Failed);
    QVERIFY(document.questions.finished());
    QCOMPARE(document.questions.unexpected, 0);
    QCOMPARE(document.questions.warnings(),
             QStringList{"Cannot read file " + dir.filePath("a.txt") +
                         ":\nit leads through a symbolic link owned by another user."});
    QCOMPARE(document.controller.title(), QString("untitled.txt[*] - Folivant"));
    QCOMPARE(document.plainText(), QString());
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
    ScriptedDocument document;
    QVERIFY(openAndChange(document, path));
    seamAction = [&](const char *moment, const QByteArray &) {
        if (qstrcmp(moment, "writer opened") == 0)
            QVERIFY(shell("ln -s private .swap && mv -T .swap a.txt", dir.path()));
    };
    QVERIFY(savedWithoutQuestions(document));
    QCOMPARE(readBytes(dir.filePath("private")), QByteArray("private\n"));
    QVERIFY(!QFileInfo(path).isSymLink());
    QCOMPARE(readBytes(path), QByteArray("x") + mine);
    QVERIFY(!document.controller.isModified());
}

// While korvalt or another Folivant holds the lock, a save fails, writes nothing and keeps the
// text; once it is given up, the save goes through.
void OtherWritersTest::heldLockFailsTheSave()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, mine);
    ScriptedDocument document;
    QVERIFY(openAndChange(document, path));
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    QCOMPARE(::flock(fd, LOCK_EX), 0);
    QCOMPARE(failedSaveWarning(document),
             "Cannot write file " + path + ":\nanother program is writing it.");
    QCOMPARE(readBytes(path), mine);
    QVERIFY(document.controller.isModified());
    QCOMPARE(folderEntries(dir.path()), QStringList{"a.txt"});
    ::close(fd);
    QVERIFY(savedWithoutQuestions(document));
    QCOMPARE(readBytes(path), QByteArray("x") + mine);
    QVERIFY(!document.controller.isModified());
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

    ScriptedDocument document;
    document.questions.open(path).warning();
    QCOMPARE(document.controller.open(), Outcome::Done);
    QVERIFY(document.questions.finished());
    QCOMPARE(document.questions.unexpected, 0);
    QCOMPARE(document.questions.warnings(),
             QStringList{"The file " + path +
                         " is open as it is:\nan interrupted save left its old contents in '" +
                         dir.filePath(".a.txt.old-Ab12Cd") + "'."});
    QCOMPARE(document.plainText(), QString("torn\n"));

    QTextCursor(document.text()).insertText("x");
    QCOMPARE(failedSaveWarning(document), "Cannot write file " + path +
                                              ":\nan interrupted save left its old contents in '" +
                                              dir.filePath(".a.txt.old-Ab12Cd") + "'.");
    QCOMPARE(readBytes(path), QByteArray("torn\n"));
    QVERIFY(document.controller.isModified());

    // Put back by hand, the file saves, over what is now another program's change, and the mark
    // goes with the save.
    QVERIFY(shell("cat .a.txt.old-Ab12Cd > a.txt && rm .a.txt.old-Ab12Cd", dir.path()));
    document.questions.overwrite(true);
    QCOMPARE(document.controller.save(), Outcome::Done);
    QVERIFY(document.questions.finished());
    QCOMPARE(document.questions.unexpected, 0);
    QCOMPARE(document.questions.kinds().last(), QString("overwrite"));
    QCOMPARE(document.questions.asked.last().detail, path);
    QCOMPARE(readBytes(path), QByteArray("xtorn\n"));
    QVERIFY(!attributesOf(path).contains("user.kalvenor.old-contents"));
    QCOMPARE(folderEntries(dir.path()), QStringList{"a.txt"});

    // The question as the window asks it.
    BoxSeen box;
    answerNextBox(box, "Cancel");
    QVERIFY(!askToOverwrite(nullptr, path));
    QVERIFY(box.answered);
    QCOMPARE(box.text, "The file '" + path +
                           "' was changed on disk by another program. Overwrite it with your "
                           "text?");
}

void OtherWritersTest::leftoversOfKilledSavesAreRemoved_data()
{
    QTest::addColumn<bool>("atOpen"); // or at the save after it
    QTest::newRow("at the next save") << false;
    QTest::newRow("at the next open") << true;
}

void OtherWritersTest::leftoversOfKilledSavesAreRemoved()
{
    QFETCH(bool, atOpen);
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, mine);
    ScriptedDocument document;
    if (!atOpen)
        QVERIFY(openAndChange(document, path));
    writeBytes(dir.filePath(".a.txt.new-Xy12Ab"), "partial");
    // Another file's, and one that is not of the writer's making, stay.
    writeBytes(dir.filePath(".b.txt.new-Xy12Ab"), "b's");
    writeBytes(dir.filePath(".a.txt.new-mine"), "not a writer's");
    const QStringList others{".a.txt.new-mine", ".b.txt.new-Xy12Ab", "a.txt"};
    const QString removed =
        "; removed '" + dir.filePath(".a.txt.new-Xy12Ab") + "' left by an interrupted save";
    if (atOpen) {
        QVERIFY(openAndChange(document, path));
        QCOMPARE(document.statusMessages.first().at(0).toString(), "File loaded" + removed);
        QCOMPARE(folderEntries(dir.path()), others);
        QVERIFY(savedWithoutQuestions(document));
        QCOMPARE(document.lastStatus(), QString("File saved"));
    } else {
        QVERIFY(savedWithoutQuestions(document));
        QCOMPARE(document.lastStatus(), "File saved" + removed);
    }
    QCOMPARE(readBytes(path), QByteArray("x") + mine);
    QCOMPARE(folderEntries(dir.path()), others);
}

// A writer killed after half its bytes leaves its replacement beside the file; the next save,
// holding the lock, removes it and says so.
void OtherWritersTest::killedSaveLeavesNothingAfterTheNextSave()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, mine);
    const QString source = dir.filePath("source");
    writeBytes(source, QByteArray(100000, 'n'));
    QProcess writer;
    writer.start(REPLACEFILE_PATH, {path, source, "50000"});
    QVERIFY(writer.waitForStarted());
    QByteArray output;
    const auto pausedOrEnded = [&] {
        output += writer.readAllStandardOutput();
        return output.contains("paused") || writer.state() == QProcess::NotRunning;
    };
    QTRY_VERIFY_WITH_TIMEOUT(pausedOrEnded(), 20000);
    QCOMPARE(writer.state(), QProcess::Running);
    writer.kill();
    QVERIFY(writer.waitForFinished());
    QVERIFY(QFile::remove(source));
    const QStringList left = folderEntries(dir.path());
    QCOMPARE(left.size(), 2);
    QVERIFY2(left.first().startsWith(".a.txt.new-"), qPrintable(left.first()));

    ScriptedDocument document;
    QVERIFY(openAndChange(document, path));
    QVERIFY(savedWithoutQuestions(document));
    QCOMPARE(folderEntries(dir.path()), QStringList{"a.txt"});
    QCOMPARE(readBytes(path), QByteArray("x") + mine);
    // Removed when the file was opened, under its lock, which the kill had let go.
    QCOMPARE(document.statusMessages.first().at(0).toString(), "File loaded; removed '" +
                                                                   dir.filePath(left.first()) +
                                                                   "' left by an interrupted save");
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
// before a byte is written, and the file keeps its bytes, mode and capabilities. The editor runs
// as that user in a process of its own, this test program again under setpriv.
void OtherWritersTest::privilegesThatSavingWouldTakeAway()
{
    QFETCH(int, mode);
    QFETCH(bool, capability);
    QFETCH(QString, lost);
    const QString childFile = qEnvironmentVariable("FOLIVANT_PRIVILEGED_FILE");
    if (!childFile.isEmpty()) {
        ScriptedDocument document;
        QVERIFY(openAndChange(document, childFile));
        QCOMPARE(failedSaveWarning(document),
                 "Cannot write file " + childFile +
                     ":\ncannot keep the permissions: writing would take away " + lost + ".");
        QVERIFY(document.controller.isModified());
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

    QString title;
    QString text;
    if (how == "command line") {
        // The program's start refuses the name in its window, before any document is read.
        QByteArray program = "Folivant";
        QByteArray argument = name;
        char *argv[] = {program.data(), argument.data(), nullptr};
        const QString undecodable = undecodableArgument(2, argv);
        QCOMPARE(undecodable, shown);
        MainWindow window;
        BoxSeen box;
        answerNextBox(box, "OK");
        window.refuseFileName(undecodable);
        QVERIFY(box.answered);
        QCOMPARE(box.text, refusal);
        title = window.documentController()->title();
        text = window.documentController()->textDocument()->toPlainText();
    } else {
        ScriptedDocument document;
        Outcome outcome = Outcome::Done;
        if (how == "open") {
            document.questions.open(shown).warning();
            outcome = document.controller.open();
        } else {
            document.typeAtEnd("new");
            document.questions.saveTo(shown).warning();
            outcome = document.controller.saveAs();
        }
        QCOMPARE(outcome, Outcome::Failed);
        QVERIFY(document.questions.finished());
        QCOMPARE(document.questions.unexpected, 0);
        QCOMPARE(document.questions.warnings(), QStringList{refusal});
        title = document.controller.title();
        text = document.plainText();
    }
    // Nothing opened, and no file made under the decoded name.
    QCOMPARE(runProcess({"sh", "-c", "ls -A | od -c | head -n 1"}, dir.path()).out.simplified(),
             QByteArray("0000000 b a d 377 . t x t \\n"));
    QVERIFY2(title.startsWith("untitled.txt"), qPrintable(title));
    QCOMPARE(text, QString(how == "save" ? "new" : ""));
    QVERIFY(shell("rm -f ./*", dir.path()));
}

FOLIVANT_TEST_MAIN(OtherWritersTest)
#include "tst_otherwriters.moc"
