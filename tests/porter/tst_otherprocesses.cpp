// SPDX-License-Identifier: MIT
// korvalt against other processes and other users: links it may not follow, a name swapped
// between the read and the write, a lock held by another writer, a file that an interrupted run
// left torn, leftovers of killed runs, privileges that writing would take away, names that are
// not UTF-8. The races are made exact by korvalt's file seam (seamedkorvalt.cpp), at which the
// test acts as the other process.
#include "filesupport.h"

#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/xattr.h>

namespace {

const QByteArray oneChange = "int a;\nVERIFY(a);\nint b;\n";
const QByteArray oneChangePorted = "int a;\nQVERIFY(a);\nint b;\n";
const QByteArray secret = "root's secret\n";

struct Run
{
    QStringList arguments;
    QString folder;
    bool asUser = false; // as the test user, when we are root
    QMap<QString, QString> environment;
};

ProcessResult korvalt(const Run &run)
{
    QStringList command{KORVALT_PATH};
    if (run.asUser && runningAsRoot())
        command = asTestUser(KORVALT_PATH);
    return runProcess(command + run.arguments, run.folder, ProcessOptions{run.environment, {}, {}});
}

// Runs a shell script in `folder`, as root where we are; false with its output otherwise.
bool shell(const QString &script, const QString &folder, QByteArray *output = nullptr)
{
    const ProcessResult result = runProcess({"sh", "-c", "set -e; " + script}, folder);
    if (output)
        *output = result.out + result.err;
    return result.status == 0;
}

// A folder that belongs to the test user (when we are root) and that every user can enter.
struct UserFolder
{
    QTemporaryDir base;
    QString path;
    UserFolder()
    {
        ::chmod(QFile::encodeName(base.path()).constData(), 0755);
        path = base.filePath("d");
        QDir().mkdir(path);
        ::chmod(QFile::encodeName(path).constData(), 0755);
        if (runningAsRoot())
            ::chown(QFile::encodeName(path).constData(), testUser, testUserGroup);
    }
    QString file(const QString &name) const { return path + '/' + name; }
};

QByteArray userIds()
{
    return QByteArray::number(runningAsRoot() ? testUser : ::getuid()) + ':' +
           QByteArray::number(runningAsRoot() ? testUserGroup : ::getgid());
}

// Whether the file system of `folder` keeps user extended attributes, asked of a file of its own.
bool keepsAttributes(const QString &folder)
{
    const QString probe = folder + "/attribute-probe";
    writeBytes(probe, "probe");
    const bool kept =
        ::setxattr(QFile::encodeName(probe).constData(), "user.probe", "1", 1, 0) == 0;
    QFile::remove(probe);
    return kept;
}

// In `dir`, a.cpp of more than one piece (its bytes in `before`), with a second name,
// other/b.cpp, so that korvalt writes it in place; korvalt killed there at `moment`. False when
// the run was not killed.
bool killedWritingInPlace(const QTemporaryDir &dir, const char *moment, QByteArray *before)
{
    while (before->size() < 3 << 20)
        *before += oneChange + "int filler_line_to_make_pieces;\n";
    writeBytes(dir.filePath("a.cpp"), *before);
    if (!QDir(dir.path()).mkdir("other") || !shell("ln a.cpp other/b.cpp", dir.path()))
        return false;
    return korvalt(
               {{"a.cpp"}, dir.path(), false, {{"SEAM_MOMENT", moment}, {"SEAM_COMMAND", "kill"}}})
        .crashed;
}

} // namespace

class OtherProcessesTest : public QObject
{
    Q_OBJECT

private slots:
    void linkRules_data();
    void linkRules();
    void nameSwappedBetweenReadAndWrite_data();
    void nameSwappedBetweenReadAndWrite();
    void heldLock_data();
    void heldLock();
    void interruptedWriteIsNeverPortedOver();
    void markSurvivesAMovedFolder();
    void markOfAnotherKindIsNoMark();
    void leftoversOfKilledRunsAreRemoved_data();
    void leftoversOfKilledRunsAreRemoved();
    void copyOfAKilledRunGoesWithTheNextWriter_data();
    void copyOfAKilledRunGoesWithTheNextWriter();
    void markedCopyGoesOnlyWhereItIsTheFiles_data();
    void markedCopyGoesOnlyWhereItIsTheFiles();
    void privilegesThatWritingWouldTakeAway();
    void namesAreBytes();
};

void OtherProcessesTest::linkRules_data()
{
    QTest::addColumn<QString>("setup"); // run as root in the user's folder; USER is the test user
    QTest::addColumn<bool>("asUser");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("followed");

    QTest::newRow("the user's own link")
        << "ln -s real.cpp t.cpp; chown -h $USER t.cpp" << true << "t.cpp" << true;
    QTest::newRow("root's link, for the user") << "ln -s real.cpp t.cpp" << true << "t.cpp" << true;
    QTest::newRow("root's own link") << "ln -s real.cpp t.cpp" << false << "t.cpp" << true;
    QTest::newRow("another user's link, for root")
        << "ln -s real.cpp t.cpp; chown -h $USER t.cpp" << false << "t.cpp" << false;
    QTest::newRow("another user's link on the way, for root")
        << "mkdir sub; mv real.cpp sub/; ln -s sub s; chown -h $USER s" << false << "s/real.cpp"
        << false;
    QTest::newRow("root's link on the way, for root")
        << "mkdir sub; mv real.cpp sub/; ln -s sub s" << false << "s/real.cpp" << true;
}

// A link is followed when it belongs to the user who runs korvalt or to root, on every part of
// the name; any other is refused before anything is read.
void OtherProcessesTest::linkRules()
{
    QFETCH(QString, setup);
    QFETCH(bool, asUser);
    QFETCH(QString, name);
    QFETCH(bool, followed);
    if (!runningAsRoot())
        QSKIP("needs root to make links of two owners");
    UserFolder folder;
    writeBytes(folder.file("real.cpp"), oneChange);
    QVERIFY(::chown(QFile::encodeName(folder.file("real.cpp")).constData(), testUser,
                    testUserGroup) == 0);
    QByteArray output;
    QVERIFY2(shell("USER=" + QString::fromLatin1(userIds()) + "; " + setup, folder.path, &output),
             output.constData());
    const QString real = QFile::exists(folder.file("real.cpp")) ? folder.file("real.cpp")
                                                                : folder.file("sub/real.cpp");

    const ProcessResult result = korvalt({{name}, folder.path, asUser, {}});
    if (followed) {
        QCOMPARE(result.err, name.toUtf8() + ": 1 change made.\n");
        QCOMPARE(result.status, 0);
        QCOMPARE(readBytes(real), oneChangePorted);
        QVERIFY(QFileInfo(folder.file(name.section('/', 0, 0))).isSymLink());
    } else {
        QCOMPARE(result.err, "Unable to open file '" + name.toUtf8() +
                                 "' for reading: it leads through a symbolic link owned by "
                                 "another user\n");
        QCOMPARE(result.status, 2);
        QCOMPARE(readBytes(real), oneChange);
    }
}

void OtherProcessesTest::nameSwappedBetweenReadAndWrite_data()
{
    QTest::addColumn<bool>("hardLinked");
    QTest::newRow("replaced by rename") << false;
    QTest::newRow("written in place") << true;
}

// Root ports a file in a folder of the user's, who swaps the name for a link to root's secret
// once korvalt has opened it: the write goes to the file that was read, or replaces the name in
// the folder it was found in, and the secret is neither changed nor copied anywhere.
void OtherProcessesTest::nameSwappedBetweenReadAndWrite()
{
    QFETCH(bool, hardLinked);
    if (!runningAsRoot())
        QSKIP("needs root to be the privileged run");
    UserFolder folder;
    const QString secretPath = folder.base.filePath("secret");
    writeBytes(secretPath, secret);
    QCOMPARE(::chmod(QFile::encodeName(secretPath).constData(), 0600), 0);
    writeBytes(folder.file("t.cpp"), oneChange);
    QVERIFY(shell("chown " + QString::fromLatin1(userIds()) + " t.cpp" +
                      (hardLinked ? "; ln t.cpp ../kept.cpp; ln t.cpp ../also.cpp" : ""),
                  folder.path));
    const QString swap = "ln -s \"$PWD/../secret\" .swap && mv -T .swap t.cpp";

    const ProcessResult result = korvalt(
        {{"t.cpp"}, folder.path, false, {{"SEAM_MOMENT", "opened"}, {"SEAM_COMMAND", swap}}});
    QCOMPARE(result.err, QByteArray("t.cpp: 1 change made.\n"));
    QCOMPARE(result.status, 0);
    QCOMPARE(readBytes(secretPath), secret);
    QCOMPARE(statOf(secretPath).st_mode & 07777, mode_t(0600));
    QCOMPARE(statOf(secretPath).st_uid, uid_t(0));
    if (hardLinked) {
        // Two names are left after the swap, so the file is still written in place: the file
        // that was read gets its port, and the name keeps the user's link.
        QCOMPARE(readBytes(folder.base.filePath("kept.cpp")), oneChangePorted);
        QVERIFY(QFileInfo(folder.file("t.cpp")).isSymLink());
    } else {
        QVERIFY(!QFileInfo(folder.file("t.cpp")).isSymLink());
        QCOMPARE(readBytes(folder.file("t.cpp")), oneChangePorted);
        QCOMPARE(statOf(folder.file("t.cpp")).st_uid, testUser);
    }
    QCOMPARE(folderEntries(folder.path), QStringList{"t.cpp"});
}

void OtherProcessesTest::heldLock_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("refusal"); // with --no-wait
    QTest::addColumn<QByteArray>("out");     // once the lock is given up
    QTest::addColumn<int>("status");

    const QByteArray theirs = "diff t.cpp\n2c2\n<COMPARE(a, b);\n---\n>QCOMPARE(a, b);\n";
    QTest::newRow("write mode waits") << QStringList{"t.cpp"} << QByteArray() << QByteArray() << 0;
    QTest::newRow("-diff waits") << QStringList{"-diff", "t.cpp"} << QByteArray() << theirs << 0;
    QTest::newRow("-check waits") << QStringList{"-check", "t.cpp"} << QByteArray() << QByteArray()
                                  << 0;
    QTest::newRow("--no-wait, write mode")
        << QStringList{"--no-wait", "t.cpp"}
        << QByteArray("Unable to open file 't.cpp' for writing: another process is writing it\n")
        << QByteArray() << 2;
    QTest::newRow("--no-wait after -diff")
        << QStringList{"-diff", "--no-wait", "t.cpp"}
        << QByteArray("Unable to open file 't.cpp' for reading: another process is writing it\n")
        << QByteArray() << 2;
}

// Another writer holds the file's lock (the test, here): korvalt says once that it waits, and
// reads the file only as that writer left it; with --no-wait it stops and touches nothing.
void OtherProcessesTest::heldLock()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, refusal);
    QFETCH(QByteArray, out);
    QFETCH(int, status);
    QTemporaryDir dir;
    const QString path = dir.filePath("t.cpp");
    writeBytes(path, oneChange);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    QVERIFY(fd >= 0);
    QCOMPARE(::flock(fd, LOCK_EX), 0);

    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.start(KORVALT_PATH, arguments);
    if (!refusal.isEmpty()) {
        QVERIFY(process.waitForFinished(60000));
        ::close(fd);
        QCOMPARE(process.readAllStandardError(), refusal);
        QCOMPARE(process.readAllStandardOutput(), out);
        QCOMPARE(process.exitCode(), status);
        QCOMPARE(readBytes(path), oneChange);
        return;
    }
    QByteArray err;
    QTRY_VERIFY_WITH_TIMEOUT((err += process.readAllStandardError())
                                 .contains("t.cpp: waiting for another process that is writing "
                                           "it\n"),
                             30000);
    // What the other writer leaves is what korvalt reads.
    const QByteArray theirs = "int a;\nCOMPARE(a, b);\n";
    QCOMPARE(::ftruncate(fd, 0), 0);
    QCOMPARE(::pwrite(fd, theirs.constData(), size_t(theirs.size()), 0), ssize_t(theirs.size()));
    ::close(fd);
    QVERIFY(process.waitForFinished(60000));
    err += process.readAllStandardError();
    QCOMPARE(process.exitCode(), status);
    QCOMPARE(process.readAllStandardOutput(), arguments.contains("-check") ? QByteArray() : out);
    if (arguments == QStringList{"t.cpp"}) {
        QCOMPARE(err, QByteArray("t.cpp: waiting for another process that is writing it\n"
                                 "t.cpp: 1 change made.\n"));
        QCOMPARE(readBytes(path), QByteArray("int a;\nQCOMPARE(a, b);\n"));
    } else {
        QCOMPARE(err, QByteArray("t.cpp: waiting for another process that is writing it\n"));
        QCOMPARE(readBytes(path), theirs);
    }
}

// A run killed in the middle of an in-place write leaves the old contents beside the file; every
// name of the file then refuses to be ported over, until the old contents are put back.
void OtherProcessesTest::interruptedWriteIsNeverPortedOver()
{
    QTemporaryDir dir;
    QByteArray before;
    QVERIFY(killedWritingInPlace(dir, "written in place in part", &before));
    QStringList copies = QDir(dir.path()).entryList({".a.cpp.old-*"}, QDir::Hidden | QDir::Files);
    QCOMPARE(copies.size(), 1);
    const QByteArray copy = copies.first().toUtf8();
    QCOMPARE(readBytes(dir.filePath(copies.first())), before);
    const QByteArray torn = readBytes(dir.filePath("a.cpp"));
    QVERIFY(torn != before);

    const QByteArray refusal = "Unable to open file 'a.cpp' for reading: an interrupted write left "
                               "its old contents in '" +
                               copy + "'; put them back with: cat '" + copy +
                               "' > 'a.cpp' && rm '" + copy + "'\n";
    for (const QStringList &arguments :
         {QStringList{"a.cpp"}, QStringList{"-diff", "a.cpp"}, QStringList{"-check", "a.cpp"}}) {
        const ProcessResult result = korvalt({arguments, dir.path(), false, {}});
        QCOMPARE(result.err, refusal);
        QCOMPARE(result.status, 2);
    }
    // The other name, in another folder, is told where the copy is.
    const ProcessResult otherName = korvalt({{"other/b.cpp"}, dir.path(), false, {}});
    QVERIFY2(otherName.err.startsWith("Unable to open file 'other/b.cpp' for reading: an "
                                      "interrupted write left its old contents in '" +
                                      QFile::encodeName(dir.path()) + "/" + copy + "'"),
             otherName.err.constData());
    QCOMPARE(otherName.status, 2);
    QCOMPARE(readBytes(dir.filePath("a.cpp")), torn);

    // Put back as the message says, the file ports as if nothing had happened.
    const QByteArray fix = refusal.mid(refusal.indexOf("with: ") + 6).trimmed();
    QVERIFY(shell(QString::fromUtf8(fix), dir.path()));
    QCOMPARE(readBytes(dir.filePath("a.cpp")), before);
    const ProcessResult ported = korvalt({{"other/b.cpp"}, dir.path(), false, {}});
    QCOMPARE(ported.status, 0);
    QCOMPARE(readBytes(dir.filePath("a.cpp")), QByteArray(before).replace("VERIFY", "QVERIFY"));
    QVERIFY(!attributesOf(dir.filePath("a.cpp")).contains("user.kalvenor.old-contents"));
    QCOMPARE(folderEntries(dir.path()), (QStringList{"a.cpp", "other"}));
}

// The folder of a file that an interrupted write left torn is moved: the copy is found beside
// the file, and the file is still refused.
void OtherProcessesTest::markSurvivesAMovedFolder()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("d"));
    writeBytes(dir.filePath("d/a.cpp"), "torn VERIFY(a);\n");
    writeBytes(dir.filePath("d/.a.cpp.old-Ab12Cd"), oneChange);
    const QByteArray copy = QFile::encodeName(dir.filePath("d/.a.cpp.old-Ab12Cd"));
    if (::setxattr(QFile::encodeName(dir.filePath("d/a.cpp")).constData(),
                   "user.kalvenor.old-contents", copy.constData(), size_t(copy.size()), 0) != 0)
        QSKIP("no extended attributes here");
    QVERIFY(shell("mv d e", dir.path()));
    const ProcessResult result = korvalt({{"e/a.cpp"}, dir.path(), false, {}});
    QVERIFY2(result.err.startsWith("Unable to open file 'e/a.cpp' for reading: an interrupted "
                                   "write left its old contents in 'e/.a.cpp.old-Ab12Cd'"),
             result.err.constData());
    QCOMPARE(result.status, 2);
    QCOMPARE(readBytes(dir.filePath("e/a.cpp")), QByteArray("torn VERIFY(a);\n"));
    QVERIFY(attributesOf(dir.filePath("e/a.cpp")).contains("user.kalvenor.old-contents"));
}

// Whoever may write a file may write its mark: one that names no copy of korvalt's is not taken
// for one, and no command is offered that would copy another file over it.
void OtherProcessesTest::markOfAnotherKindIsNoMark()
{
    QTemporaryDir dir;
    writeBytes(dir.filePath("a.cpp"), oneChange);
    writeBytes(dir.filePath("private"), "private\n");
    const QByteArray other = QFile::encodeName(dir.filePath("private"));
    if (::setxattr(QFile::encodeName(dir.filePath("a.cpp")).constData(),
                   "user.kalvenor.old-contents", other.constData(), size_t(other.size()), 0) != 0)
        QSKIP("no extended attributes here");
    const ProcessResult result = korvalt({{"-diff", "a.cpp"}, dir.path(), false, {}});
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.status, 0);
    QCOMPARE(result.out, QByteArray("diff a.cpp\n2c2\n<VERIFY(a);\n---\n>QVERIFY(a);\n"));
}

void OtherProcessesTest::leftoversOfKilledRunsAreRemoved_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("told");
    const QByteArray counted = "korvalt: removed 2 files that interrupted runs had left beside "
                               "the files they were writing";
    QTest::newRow("counted") << QStringList{}
                             << "d/a.cpp: 1 change made.\n" + counted + " (--verbose names them)\n";
    QTest::newRow("counted, eight workers")
        << QStringList{"-j", "8"}
        << "d/a.cpp: 1 change made.\n" + counted + " (--verbose names them)\n";
    QTest::newRow("named with --verbose")
        << QStringList{"--verbose"}
        << "d/a.cpp: removed 'd/.a.cpp.copy-Cd34Ef' left by an interrupted run\n"
           "d/a.cpp: removed 'd/.a.cpp.new-Xy12Ab' left by an interrupted run\n"
           "d/a.cpp: 1 change made.\n" +
               counted + "\n";
}

// Temporary files of killed runs hold nothing the user needs: the next writer of that file
// removes them and says how many it removed, naming them where asked; those of other files stay.
void OtherProcessesTest::leftoversOfKilledRunsAreRemoved()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, told);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("d"));
    writeBytes(dir.filePath("d/a.cpp"), oneChange);
    for (const char *name : {".a.cpp.new-Xy12Ab", ".a.cpp.copy-Cd34Ef", ".b.cpp.new-Gh56Ij"})
        writeBytes(dir.filePath("d/" + QString::fromLatin1(name)), "partial");
    const ProcessResult result = korvalt({options + QStringList{"d/a.cpp"}, dir.path(), false, {}});
    QCOMPARE(result.err, told);
    QCOMPARE(result.status, 0);
    QCOMPARE(readBytes(dir.filePath("d/a.cpp")), oneChangePorted);
    QCOMPARE(folderEntries(dir.filePath("d")), (QStringList{".b.cpp.new-Gh56Ij", "a.cpp"}));
}

// A run killed while it copied the old bytes of a file with two names left the file untouched
// and its copy unfinished: the next run in write mode by either name removes the copy, whether
// or not it changes the file; the reporting modes leave it.
void OtherProcessesTest::copyOfAKilledRunGoesWithTheNextWriter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("portedMeanwhile"); // the file already holds the ported text
    QTest::newRow("other name, changes nothing") << "other/b.cpp" << true;
    QTest::newRow("other name, ports it") << "other/b.cpp" << false;
    QTest::newRow("same name, changes nothing") << "a.cpp" << true;
}

void OtherProcessesTest::copyOfAKilledRunGoesWithTheNextWriter()
{
    QFETCH(QString, name);
    QFETCH(bool, portedMeanwhile);
    QTemporaryDir dir;
    QByteArray before;
    QVERIFY(killedWritingInPlace(dir, "copying old bytes", &before));
    const QByteArray ported = QByteArray(before).replace("VERIFY", "QVERIFY");
    const QStringList copies =
        QDir(dir.path()).entryList({".a.cpp.copy-*"}, QDir::Hidden | QDir::Files);
    QCOMPARE(copies.size(), 1);
    const QString copy = dir.filePath(copies.first());
    QVERIFY(!readBytes(copy).isEmpty());
    QVERIFY(before.startsWith(readBytes(copy)));
    QCOMPARE(readBytes(dir.filePath("a.cpp")), before);
    const bool attributesKept = keepsAttributes(dir.path());
    if (!attributesKept && name != "a.cpp")
        QSKIP("no extended attributes here: only the same name finds the copy");
    if (attributesKept) // named before the first byte was copied
        QCOMPARE(attributesOf(dir.filePath("a.cpp")).value("user.kalvenor.old-contents"),
                 QFile::encodeName(copy));
    if (portedMeanwhile) { // in place, as another program would: the inode and its mark stay
        writeBytes(dir.filePath("ported"), ported);
        QVERIFY(shell("cat ported > a.cpp; rm ported", dir.path()));
    }

    for (const QString &mode : QStringList{"-diff", "-check", "-patch"}) {
        const ProcessResult reported = korvalt({{mode, name}, dir.path(), false, {}});
        QVERIFY2(!reported.err.contains("removed"), reported.err.constData());
        QVERIFY2(reported.status != 2, reported.err.constData());
        QVERIFY(QFile::exists(copy));
    }
    const ProcessResult result = korvalt({{"--verbose", name}, dir.path(), false, {}});
    const QByteArray shownCopy =
        name == "a.cpp" ? QFile::encodeName(copies.first()) : QFile::encodeName(copy);
    const QByteArray summary = portedMeanwhile ? ": 0 changes made.\n" : ": ";
    QVERIFY2(result.err.startsWith(name.toUtf8() + ": removed '" + shownCopy +
                                   "' left by an interrupted run\n" + name.toUtf8() + summary),
             result.err.constData());
    QCOMPARE(result.status, 0);
    QCOMPARE(readBytes(dir.filePath("a.cpp")), ported);
    QVERIFY(!attributesOf(dir.filePath("a.cpp")).contains("user.kalvenor.old-contents"));
    QCOMPARE(folderEntries(dir.path()), (QStringList{"a.cpp", "other"}));
    QCOMPARE(folderEntries(dir.filePath("other")), QStringList{"b.cpp"});
}

// A run by the other name finds what the mark names in the first name's folder: a copy made
// beside a name of this file goes, and so does the `.old-` it became where a kill came between
// its rename and the mark's move, since the file was still untouched; what lies beside a name
// of another file, or is named as no copy is, stays with the mark.
void OtherProcessesTest::markedCopyGoesOnlyWhereItIsTheFiles_data()
{
    QTest::addColumn<QStringList>("planted");
    QTest::addColumn<QString>("marked");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<bool>("markStays");

    const QString copy = ".a.cpp.copy-Ab12Cd";
    const QString renamed = ".a.cpp.old-Ab12Cd";
    QTest::newRow("unfinished copy") << QStringList{copy} << copy << QStringList{copy} << false;
    QTest::newRow("renamed, the mark not yet moved")
        << QStringList{renamed} << copy << QStringList{renamed} << false;
    QTest::newRow("linked and not yet unlinked")
        << QStringList{copy, renamed} << copy << QStringList{copy, renamed} << false;
    QTest::newRow("copy gone") << QStringList{} << copy << QStringList{} << false;
    QTest::newRow("beside another file")
        << QStringList{".c.cpp.copy-Ab12Cd"} << ".c.cpp.copy-Ab12Cd" << QStringList{} << true;
    QTest::newRow("no copy's name")
        << QStringList{".a.cpp.copy-Ab1"} << ".a.cpp.copy-Ab1" << QStringList{} << true;
}

void OtherProcessesTest::markedCopyGoesOnlyWhereItIsTheFiles()
{
    QFETCH(QStringList, planted);
    QFETCH(QString, marked);
    QFETCH(QStringList, removed);
    QFETCH(bool, markStays);
    QTemporaryDir dir;
    writeBytes(dir.filePath("a.cpp"), oneChangePorted);
    writeBytes(dir.filePath("c.cpp"), oneChangePorted);
    QVERIFY(QDir(dir.path()).mkdir("other"));
    QVERIFY(shell("ln a.cpp other/b.cpp", dir.path()));
    for (const QString &name : planted)
        writeBytes(dir.filePath(name), "partial");
    const QByteArray mark = QFile::encodeName(dir.filePath(marked));
    if (::setxattr(QFile::encodeName(dir.filePath("a.cpp")).constData(),
                   "user.kalvenor.old-contents", mark.constData(), size_t(mark.size()), 0) != 0)
        QSKIP("no extended attributes here");

    const ProcessResult result = korvalt({{"--verbose", "other/b.cpp"}, dir.path(), false, {}});
    QByteArray told;
    for (const QString &name : removed)
        told += "other/b.cpp: removed '" + QFile::encodeName(dir.filePath(name)) +
                "' left by an interrupted run\n";
    QByteArray counted;
    if (!removed.isEmpty())
        counted = "korvalt: removed " + QByteArray::number(removed.size()) + " file" +
                  (removed.size() == 1 ? "" : "s") +
                  " that interrupted runs had left beside the files they were writing\n";
    QCOMPARE(result.err, told + "other/b.cpp: 0 changes made.\n" + counted);
    QCOMPARE(result.status, 0);
    QStringList left = QStringList{"a.cpp", "c.cpp", "other"} + planted;
    for (const QString &name : removed)
        left.removeAll(name);
    left.sort();
    QCOMPARE(folderEntries(dir.path()), left);
    QCOMPARE(attributesOf(dir.filePath("a.cpp")).value("user.kalvenor.old-contents"),
             markStays ? mark : QByteArray());
    QCOMPARE(readBytes(dir.filePath("a.cpp")), oneChangePorted);
}

// The test user may write root's set-user-ID program through its group, but could not set the
// bit again: the file is refused before a byte is written, mode and bytes as they were.
void OtherProcessesTest::privilegesThatWritingWouldTakeAway()
{
    if (!runningAsRoot())
        QSKIP("needs root to give the file to root");
    UserFolder folder;
    writeBytes(folder.file("a.cpp"), oneChange);
    QVERIFY(
        shell(QStringLiteral("chown 0:%1 a.cpp; chmod 4775 a.cpp").arg(sharedGroup), folder.path));
    const ProcessResult result = korvalt({{"a.cpp"}, folder.path, true, {}});
    QCOMPARE(result.err,
             QByteArray("Unable to open file 'a.cpp' for writing: cannot keep the permissions: "
                        "writing would take away its set-user-ID bit, which only its owner can "
                        "set again\n"));
    QCOMPARE(result.status, 2);
    QCOMPARE(readBytes(folder.file("a.cpp")), oneChange);
    QCOMPARE(statOf(folder.file("a.cpp")).st_mode & 07777, mode_t(04775));
    QCOMPARE(folderEntries(folder.path), QStringList{"a.cpp"});
}

// A name's bytes are used and shown as they are, whatever the locale can decode.
void OtherProcessesTest::namesAreBytes()
{
    QTemporaryDir dir;
    const QByteArray name = "bad\xff.cpp";
    {
        const QByteArray path = QFile::encodeName(dir.path()) + "/" + name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, oneChange.constData(), size_t(oneChange.size())),
                 ssize_t(oneChange.size()));
        ::close(fd);
    }
    const ProcessResult result = runProcess(
        {"sh", "-c",
         "\"$0\" -diff \"$(printf 'bad\\377.cpp')\" && \"$0\" \"$(printf 'bad\\377.cpp')\"",
         KORVALT_PATH},
        dir.path());
    QCOMPARE(result.out, "diff " + name + "\n2c2\n<VERIFY(a);\n---\n>QVERIFY(a);\n");
    QCOMPARE(result.err, name + ": 1 change made.\n");
    QCOMPARE(result.status, 0);
    const QByteArray path = QFile::encodeName(dir.path()) + "/" + name;
    const int fd = ::open(path.constData(), O_RDONLY);
    QVERIFY(fd >= 0);
    QByteArray bytes(256, '\0');
    const ssize_t got = ::read(fd, bytes.data(), size_t(bytes.size()));
    ::close(fd);
    QCOMPARE(bytes.left(int(got)), oneChangePorted);
}

QTEST_GUILESS_MAIN(OtherProcessesTest)
#include "tst_otherprocesses.moc"
