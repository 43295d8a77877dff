// SPDX-License-Identifier: MIT
// The shared writer, run for real as root and as an ordinary user: what a replaced file keeps,
// what a failure or a crash leaves, and what is refused.
#include "filesupport.h"
#include "regularfile.h"
#include "safefilewriter.h"

#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace {

const QByteArray oldBytes = QByteArray("old line\n").repeated(400);
const QByteArray newBytes = QByteArray("new text\n").repeated(700);

// An owner or group by the role it plays; without root only the process's own can be set up.
uid_t ownerId(const QString &owner)
{
    if (owner == "root")
        return 0;
    return runningAsRoot() ? testUser : ::getuid();
}

gid_t groupId(const QString &group)
{
    if (group == "root")
        return 0;
    if (group == "shared")
        return sharedGroup;
    return runningAsRoot() ? testUserGroup : ::getgid();
}

bool needsRoot(const QStringList &roles)
{
    return roles.contains("root") || roles.contains("shared");
}

bool setAcl(const QString &path, const QStringList &options, QByteArray *why)
{
    QProcess process;
    process.start("setfacl", options + QStringList{path});
    if (!process.waitForFinished() || process.exitCode() != 0) {
        *why = "setfacl " + options.join(' ').toUtf8() + ": " + process.readAllStandardError();
        return false;
    }
    return true;
}

// The writer run on `target` with `bytes`, as the test user when `asUser` and we are root.
ProcessResult replaceFile(const QString &target, const QByteArray &bytes, bool asUser,
                          const QString &folder)
{
    const QString source = folder + "/../new-bytes";
    writeBytes(source, bytes);
    ::chmod(QFile::encodeName(source).constData(), 0644);
    QStringList command{REPLACEFILE_PATH, target, source};
    if (asUser && runningAsRoot())
        command = asTestUser(REPLACEFILE_PATH) + command.mid(1);
    return runProcess(command, folder);
}

// A folder that the test user can enter, with a subfolder where the files are.
struct Workspace
{
    QTemporaryDir base;
    QString folder;
    Workspace()
    {
        ::chmod(QFile::encodeName(base.path()).constData(), 0777);
        folder = base.filePath("work");
        QDir().mkdir(folder);
    }
    QString file(const QString &name) const { return folder + '/' + name; }
};

} // namespace

class SafeFileWriterTest : public QObject
{
    Q_OBJECT

private slots:
    void keepsWhatTheFileHad_data();
    void keepsWhatTheFileHad();
    void keepsFileCapabilities_data();
    void keepsFileCapabilities();
    void faultsLeaveTheFileWhole_data();
    void faultsLeaveTheFileWhole();
    void crashLeavesOldBytes_data();
    void crashLeavesOldBytes();
    void refusesWithReason_data();
    void refusesWithReason();
    void privilegesThatCannotComeBackFailTheSave_data();
    void privilegesThatCannotComeBackFailTheSave();
    void failureComesBackAsAValue_data();
    void failureComesBackAsAValue();
    void tooLargeFileComesBackWithItsSizes();
    void unfinishedCopyGoesByAnyName();
    void lockTakenBeforeTheWriterShutsOthersOut();
};

void SafeFileWriterTest::keepsWhatTheFileHad_data()
{
    QTest::addColumn<bool>("asUser");
    QTest::addColumn<QString>("folderOwner"); // root, user; groups: root, user, shared
    QTest::addColumn<QString>("folderGroup");
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<QString>("fileOwner");
    QTest::addColumn<QString>("fileGroup");
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<QString>("acl");        // setfacl -m entries, or none
    QTest::addColumn<QString>("defaultAcl"); // the folder's, or none
    QTest::addColumn<bool>("attribute");     // user.origin=kept
    QTest::addColumn<bool>("hardLink");
    QTest::addColumn<bool>("inPlace");

    auto row = [](const char *name) { return &QTest::newRow(name); };
    *row("root: another user's file") << false << "root"
                                      << "root" << 0755 << "user"
                                      << "shared" << 0640 << ""
                                      << "" << false << false << false;
    *row("root: set-user-ID program") << false << "root"
                                      << "root" << 0755 << "user"
                                      << "user" << 04755 << ""
                                      << "" << false << false << false;
    *row("root: ACL and extended attribute") << false << "root"
                                             << "root" << 0755 << "user"
                                             << "user" << 0640 << "u:65534:r"
                                             << "" << true << false << false;
    *row("root: hard link") << false << "root"
                            << "root" << 0755 << "user"
                            << "shared" << 0664 << "u:65534:rw"
                            << "" << true << true << true;
    *row("user: own file") << true << "user"
                           << "user" << 0755 << "user"
                           << "user" << 0644 << ""
                           << "" << false << false << false;
    // Writing clears the bit for a process without the right to keep it.
    *row("user: own set-user-ID program") << true << "user"
                                          << "user" << 0755 << "user"
                                          << "user" << 04755 << ""
                                          << "" << false << false << false;
    *row("user: own set-user-ID program with a hard link, written in place")
        << true << "user"
        << "user" << 0755 << "user"
        << "user" << 04755 << ""
        << "" << false << true << true;
    *row("user: own file in a shared folder keeps its group") << true << "root"
                                                              << "shared" << 0775 << "user"
                                                              << "shared" << 0664 << ""
                                                              << "" << false << false << false;
    *row("user: root's file in a shared group, written in place") << true << "root"
                                                                  << "shared" << 0775 << "root"
                                                                  << "shared" << 0664 << ""
                                                                  << "" << false << false << true;
    *row("user: root's file writable through an ACL entry, written in place")
        << true << "root"
        << "shared" << 0775 << "root"
        << "root" << 0644 << "u:4711:rw"
        << "" << false << false << true;
    *row("user: own file with an ACL and an extended attribute") << true << "user"
                                                                 << "user" << 0755 << "user"
                                                                 << "user" << 0640 << "u:65534:r"
                                                                 << "" << true << false << false;
    *row("user: the folder's default ACL is not given to the file")
        << true << "user"
        << "user" << 0755 << "user"
        << "user" << 0644 << ""
        << "u:65534:rwx" << false << false << false;
    *row("user: hard link") << true << "user"
                            << "user" << 0755 << "user"
                            << "user" << 0600 << ""
                            << "" << true << true << true;
}

void SafeFileWriterTest::keepsWhatTheFileHad()
{
    QFETCH(bool, asUser);
    QFETCH(QString, folderOwner);
    QFETCH(QString, folderGroup);
    QFETCH(int, folderMode);
    QFETCH(QString, fileOwner);
    QFETCH(QString, fileGroup);
    QFETCH(int, fileMode);
    QFETCH(QString, acl);
    QFETCH(QString, defaultAcl);
    QFETCH(bool, attribute);
    QFETCH(bool, hardLink);
    QFETCH(bool, inPlace);
    if (!runningAsRoot() && needsRoot({folderOwner, folderGroup, fileOwner, fileGroup}))
        QSKIP("needs root to give the files these owners");
    if (!runningAsRoot() && !asUser)
        QSKIP("a row for root");

    Workspace space;
    const QByteArray folder = QFile::encodeName(space.folder);
    const QString path = space.file("a.txt");
    const QByteArray file = QFile::encodeName(path);
    writeBytes(path, oldBytes);
    if (hardLink)
        QCOMPARE(::link(file.constData(), QFile::encodeName(space.file("b.txt")).constData()), 0);
    QCOMPARE(::chown(file.constData(), ownerId(fileOwner), groupId(fileGroup)), 0);
    QCOMPARE(::chmod(file.constData(), mode_t(fileMode)), 0);
    QByteArray why;
    if (!acl.isEmpty() && !setAcl(path, {"-m", acl}, &why))
        QSKIP(why.constData());
    if (!defaultAcl.isEmpty() && !setAcl(space.folder, {"-d", "-m", defaultAcl}, &why))
        QSKIP(why.constData());
    if (attribute && ::setxattr(file.constData(), "user.origin", "kept", 4, 0) != 0)
        QSKIP(qPrintable("no user extended attributes here: " + QString(strerror(errno))));
    QCOMPARE(::chown(folder.constData(), ownerId(folderOwner), groupId(folderGroup)), 0);
    QCOMPARE(::chmod(folder.constData(), mode_t(folderMode)), 0);
    const struct stat before = statOf(path);
    const QMap<QByteArray, QByteArray> attributesBefore = attributesOf(path);
    QCOMPARE(attributesBefore.contains("user.origin"), attribute);
    QCOMPARE(attributesBefore.contains("system.posix_acl_access"), !acl.isEmpty());

    const ProcessResult result = replaceFile(path, newBytes, asUser, space.folder);
    QVERIFY2(result.status == 0, result.err.constData());
    QCOMPARE(result.out, QByteArray(inPlace ? "in place\n" : "renamed\n"));
    QCOMPARE(readBytes(path), newBytes);
    const struct stat after = statOf(path);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(after.st_mode & 07777, before.st_mode & 07777);
    QCOMPARE(attributesOf(path), attributesBefore);
    QCOMPARE(after.st_ino == before.st_ino, inPlace);
    QCOMPARE(folderEntries(space.folder),
             hardLink ? QStringList({"a.txt", "b.txt"}) : QStringList{"a.txt"});
}

void SafeFileWriterTest::keepsFileCapabilities_data()
{
    QTest::addColumn<bool>("hardLink");
    QTest::newRow("renamed") << false;
    QTest::newRow("in place") << true;
}

// The kernel takes a program's capabilities away when it is written, for root too; they are
// given back, as the set-user-ID bit is.
void SafeFileWriterTest::keepsFileCapabilities()
{
    QFETCH(bool, hardLink);
    if (!runningAsRoot())
        QSKIP("needs root to give a file capabilities");
    Workspace space;
    const QString path = space.file("a.txt");
    const QByteArray file = QFile::encodeName(path);
    writeBytes(path, oldBytes);
    if (hardLink)
        QCOMPARE(::link(file.constData(), QFile::encodeName(space.file("b.txt")).constData()), 0);
    QCOMPARE(::chmod(file.constData(), 04755), 0);
    // Version 2 capabilities, effective: CAP_NET_RAW permitted.
    const quint32 capabilities[5] = {0x02000001, 1u << 13, 0, 0, 0};
    if (::setxattr(file.constData(), "security.capability", capabilities, sizeof capabilities, 0) !=
        0)
        QSKIP(qPrintable("no file capabilities here: " + QString(strerror(errno))));
    const QMap<QByteArray, QByteArray> attributesBefore = attributesOf(path);

    const ProcessResult result = replaceFile(path, newBytes, false, space.folder);
    QVERIFY2(result.status == 0, result.err.constData());
    QCOMPARE(result.out, QByteArray(hardLink ? "in place\n" : "renamed\n"));
    QCOMPARE(readBytes(path), newBytes);
    QCOMPARE(attributesOf(path), attributesBefore);
    QCOMPARE(statOf(path).st_mode & 07777, mode_t(04755));
}

// A full disk, in a mount namespace of our own, and a file-size limit with the signal it raises
// left at its default: each either while the old bytes are copied or while the new ones go in.
void SafeFileWriterTest::faultsLeaveTheFileWhole_data()
{
    QTest::addColumn<bool>("asUser");
    QTest::addColumn<QString>("setup"); // shell commands in the folder holding disk/a.txt
    QTest::addColumn<QString>("limit"); // prlimit's option, or none
    QTest::addColumn<int>("oldSize");
    QTest::addColumn<QByteArray>("reason");
    QTest::addColumn<QStringList>("entries");

    const QString fill = "dd if=/dev/zero of=disk/filler bs=1k 2>/dev/null || true; ";
    for (const bool asUser : {false, true}) {
        const QByteArray who = asUser ? "user: " : "root: ";
        QTest::newRow(who + "size limit, renamed")
            << asUser << ""
            << "--fsize=4096" << 2000 << QByteArray("File too large") << QStringList{"a.txt"};
        QTest::newRow(who + "size limit, in place, copying the old bytes")
            << asUser << "ln disk/a.txt disk/b.txt; "
            << "--fsize=4096" << 8000 << QByteArray("File too large")
            << QStringList{"a.txt", "b.txt"};
        QTest::newRow(who + "size limit, in place, writing the new bytes")
            << asUser << "ln disk/a.txt disk/b.txt; "
            << "--fsize=4096" << 2000 << QByteArray("File too large")
            << QStringList{"a.txt", "b.txt"};
        QTest::newRow(who + "full disk, renamed")
            << asUser << "mount -t tmpfs -o size=64k tmpfs disk; cp a.txt disk/; " + fill << ""
            << 20000 << QByteArray("No space left on device") << QStringList{"a.txt", "filler"};
        QTest::newRow(who + "full disk, in place, copying the old bytes")
            << asUser
            << "mount -t tmpfs -o size=64k tmpfs disk; cp a.txt disk/; ln disk/a.txt disk/b.txt; " +
                   fill
            << "" << 20000 << QByteArray("No space left on device")
            << QStringList{"a.txt", "b.txt", "filler"};
        QTest::newRow(who + "full disk, in place, writing the new bytes")
            << asUser
            << "mount -t tmpfs -o size=64k tmpfs disk; cp a.txt disk/; ln disk/a.txt disk/b.txt; " +
                   fill + "truncate -s -12K disk/filler; "
            << "" << 8000 << QByteArray("No space left on device")
            << QStringList{"a.txt", "b.txt", "filler"};
    }
}

void SafeFileWriterTest::faultsLeaveTheFileWhole()
{
    QFETCH(bool, asUser);
    QFETCH(QString, setup);
    QFETCH(QString, limit);
    QFETCH(int, oldSize);
    QFETCH(QByteArray, reason);
    QFETCH(QStringList, entries);
    if (asUser && !runningAsRoot())
        QSKIP("the rows for root run as this user");

    Workspace space;
    const QByteArray old = oldBytes.left(oldSize).leftJustified(oldSize, 'o');
    writeBytes(space.base.filePath("a.txt"), old);
    writeBytes(space.base.filePath("new"), newBytes.repeated(8));
    QDir(space.base.path()).mkdir("disk");
    writeBytes(space.base.filePath("disk/a.txt"), old);
    const QString writer =
        limit.isEmpty() ? QString("\"$0\"") : QString("prlimit %1 \"$0\"").arg(limit);
    const QString script = "set -e; " + setup + "status=0; " + writer +
                           " disk/a.txt new >out 2>err || status=$?; "
                           "cmp -s disk/a.txt a.txt && echo kept; ls -A disk; echo status=$status";
    // The user runs a copy of the helper, since the build may lie where only root can reach.
    QString helper = REPLACEFILE_PATH;
    if (asUser) {
        helper = space.base.filePath("replacefile");
        QVERIFY(QFile::copy(REPLACEFILE_PATH, helper));
        QVERIFY(QFile::setPermissions(helper, QFile::ReadOwner | QFile::ExeOwner |
                                                  QFile::ReadOther | QFile::ExeOther));
    }
    QStringList command{"sh", "-c", script, helper};
    if (setup.contains("mount"))
        command = QStringList{"unshare", "-rm"} + command;
    if (asUser) {
        QCOMPARE(::chown(QFile::encodeName(space.base.path()).constData(), testUser, testUserGroup),
                 0);
        for (const char *name : {"a.txt", "new", "disk", "disk/a.txt"})
            ::chown(QFile::encodeName(space.base.filePath(QString::fromLatin1(name))).constData(),
                    testUser, testUserGroup);
        command = asTestUser(command.first()) + command.mid(1);
    }
    const ProcessResult result = runProcess(command, space.base.path());
    if (result.status != 0 && result.out.isEmpty())
        QSKIP(qPrintable("cannot set this fault up here: " + result.err));

    const QByteArray expected = "kept\n" + entries.join('\n').toUtf8() + "\nstatus=1\n";
    QCOMPARE(result.out, expected);
    QCOMPARE(readBytes(space.base.filePath("err")), reason + "\n");
}

// Killed halfway through: renamed, the target is untouched; in place, the hidden copy beside it
// holds the old bytes, with the target's permissions.
void SafeFileWriterTest::crashLeavesOldBytes_data()
{
    QTest::addColumn<bool>("hardLink");
    QTest::newRow("renamed") << false;
    QTest::newRow("in place") << true;
}

void SafeFileWriterTest::crashLeavesOldBytes()
{
    QFETCH(bool, hardLink);
    Workspace space;
    const QString path = space.file("a.txt");
    writeBytes(path, oldBytes);
    ::chmod(QFile::encodeName(path).constData(), 0640);
    if (hardLink)
        QCOMPARE(::link(QFile::encodeName(path).constData(),
                        QFile::encodeName(space.file("b.txt")).constData()),
                 0);
    const QByteArray bigger = newBytes.repeated(400); // written straight through, not gathered
    writeBytes(space.base.filePath("new"), bigger);

    QProcess writer;
    writer.start(REPLACEFILE_PATH,
                 {path, space.base.filePath("new"), QString::number(bigger.size() / 2)});
    QVERIFY(writer.waitForStarted());
    QByteArray output;
    const auto pausedOrEnded = [&] {
        output += writer.readAllStandardOutput();
        return output.contains("paused") || writer.state() == QProcess::NotRunning;
    };
    QTRY_VERIFY_WITH_TIMEOUT(pausedOrEnded(), 20000);
    QCOMPARE(writer.state(), QProcess::Running);
    ::kill(pid_t(writer.processId()), SIGKILL);
    QVERIFY(writer.waitForFinished());

    QStringList left = folderEntries(space.folder);
    left.removeAll("a.txt");
    left.removeAll("b.txt");
    QCOMPARE(left.size(), 1);
    const QString leftover = left.first();
    if (!hardLink) {
        QVERIFY2(leftover.startsWith(".a.txt.new-"), qPrintable(leftover));
        QCOMPARE(readBytes(path), oldBytes);
        return;
    }
    QVERIFY2(leftover.startsWith(".a.txt.old-"), qPrintable(leftover));
    QVERIFY(readBytes(path) != oldBytes);
    QCOMPARE(readBytes(space.file(leftover)), oldBytes);
    QCOMPARE(statOf(space.file(leftover)).st_mode & 07777, mode_t(0640));
}

// Nothing is written where a rule or the folder forbids it, and the reason names the cause.
void SafeFileWriterTest::refusesWithReason_data()
{
    QTest::addColumn<QString>("setup"); // in the folder, as root or this user
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("reason"); // %1: the folder
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("a pipe") << "mkfifo pipe"
                            << "pipe"
                            << "Not a regular file" << QStringList{"a.txt", "pipe"};
    QTest::newRow("a device") << ""
                              << "/dev/null"
                              << "Not a regular file" << QStringList{"a.txt"};
    QTest::newRow("a folder") << "mkdir sub"
                              << "sub"
                              << "Is a directory" << QStringList{"a.txt", "sub"};
    QTest::newRow("a file the user may not write") << "chmod 444 a.txt"
                                                   << "a.txt"
                                                   << "Permission denied" << QStringList{"a.txt"};
    QTest::newRow("a folder that takes no new file, renamed")
        << "chmod 555 ."
        << "a.txt"
        << "cannot create a file in '%1': Permission denied" << QStringList{"a.txt"};
    QTest::newRow("a folder that takes no new file, in place")
        << "ln a.txt b.txt; chmod 555 ."
        << "a.txt"
        << "cannot create a file in '%1': Permission denied" << QStringList{"a.txt", "b.txt"};
}

void SafeFileWriterTest::refusesWithReason()
{
    QFETCH(QString, setup);
    QFETCH(QString, target);
    QFETCH(QString, reason);
    QFETCH(QStringList, entries);
    Workspace space;
    const QByteArray folder = QFile::encodeName(space.folder);
    writeBytes(space.file("a.txt"), oldBytes);
    if (runningAsRoot()) {
        QCOMPARE(::chown(folder.constData(), testUser, testUserGroup), 0);
        QCOMPARE(
            ::chown(QFile::encodeName(space.file("a.txt")).constData(), testUser, testUserGroup),
            0);
    }
    if (!setup.isEmpty()) {
        const ProcessResult prepared = runProcess({"sh", "-c", setup}, space.folder);
        QVERIFY2(prepared.status == 0, prepared.err.constData());
    }

    const ProcessResult result = replaceFile(target, newBytes, true, space.folder);
    ::chmod(folder.constData(), 0755);
    QCOMPARE(result.status, 1);
    const QString expected = reason.contains("%1") ? reason.arg(space.folder) : reason;
    QCOMPARE(result.err, expected.toUtf8() + "\n");
    QCOMPARE(readBytes(space.file("a.txt")), oldBytes);
    QCOMPARE(folderEntries(space.folder), entries);
}

void SafeFileWriterTest::privilegesThatCannotComeBackFailTheSave_data()
{
    QTest::addColumn<bool>("userOwns");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("capability");
    QTest::addColumn<QByteArray>("refusal"); // empty: written, everything kept

    const QByteArray start = "cannot keep the permissions: writing would take away ";
    QTest::newRow("set-user-ID") << false << int(sharedGroup) << 04775 << false
                                 << start + "its set-user-ID bit, which only its owner can set "
                                            "again\n";
    QTest::newRow("both bits") << false << int(sharedGroup) << 06775 << false
                               << start + "its set-user-ID bit, which only its owner can set "
                                          "again\n";
    // The kernel may take the bit from a member of the group too, who may not chmod the file.
    QTest::newRow("set-group-ID, a member of the group")
        << false << int(sharedGroup) << 02775 << false
        << start + "its set-group-ID bit, which only its owner, as a member of its group, can set "
                   "again\n";
    QTest::newRow("set-group-ID of another group")
        << false << 0 << 02777 << false
        << start + "its set-group-ID bit, which only its owner, as a member of its group, can set "
                   "again\n";
    QTest::newRow("own set-user-ID program")
        << true << int(sharedGroup) << 04775 << false << QByteArray();
    QTest::newRow("own set-group-ID program, a member of the group")
        << true << int(sharedGroup) << 02775 << false << QByteArray();
    QTest::newRow("a file capability")
        << false << int(sharedGroup) << 0775 << true
        << start + "its file capabilities, which only a process with CAP_SETFCAP can set "
                   "again\n";
}

// The test user may write root's program (through its group, or as anyone), which takes its
// privileges away; the kernel and the user's rights decide whether they can come back, and that
// is decided before a byte is written: a file that would lose them is not touched at all.
void SafeFileWriterTest::privilegesThatCannotComeBackFailTheSave()
{
    QFETCH(bool, userOwns);
    QFETCH(int, group);
    QFETCH(int, mode);
    QFETCH(bool, capability);
    QFETCH(QByteArray, refusal);
    if (!runningAsRoot())
        QSKIP("needs root to give the file to root and the folder to the test user");
    Workspace space;
    const QByteArray folder = QFile::encodeName(space.folder);
    const QByteArray file = QFile::encodeName(space.file("a.txt"));
    writeBytes(space.file("a.txt"), oldBytes);
    QCOMPARE(::chown(folder.constData(), testUser, testUserGroup), 0);
    QCOMPARE(::chown(file.constData(), userOwns ? testUser : 0, gid_t(group)), 0);
    QCOMPARE(::chmod(file.constData(), mode_t(mode)), 0);
    if (capability) {
        const quint32 capabilities[5] = {0x02000001, 1u << 13, 0, 0, 0};
        if (::setxattr(file.constData(), "security.capability", capabilities, sizeof capabilities,
                       0) != 0)
            QSKIP(qPrintable("no file capabilities here: " + QString(strerror(errno))));
    }
    const QMap<QByteArray, QByteArray> attributesBefore = attributesOf(space.file("a.txt"));
    // Written in place, as the test user cannot give a new file to root.
    QVERIFY(::link(file.constData(), QFile::encodeName(space.base.filePath("link")).constData()) ==
            0);
    const ino_t inode = statOf(space.file("a.txt")).st_ino;

    const ProcessResult result = replaceFile("a.txt", newBytes, true, space.folder);
    QCOMPARE(result.err, refusal);
    QCOMPARE(result.status, refusal.isEmpty() ? 0 : 1);
    QCOMPARE(readBytes(space.file("a.txt")), refusal.isEmpty() ? newBytes : oldBytes);
    QCOMPARE(statOf(space.file("a.txt")).st_mode & 07777, mode_t(mode));
    QCOMPARE(statOf(space.file("a.txt")).st_ino, inode);
    QCOMPARE(attributesOf(space.file("a.txt")), attributesBefore);
    QCOMPARE(folderEntries(space.folder), QStringList{"a.txt"});
}

void SafeFileWriterTest::failureComesBackAsAValue_data()
{
    QTest::addColumn<QString>("setup"); // in the folder; "unwritable" makes it take no new file
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name"); // %1: the folder
    QTest::addColumn<int>("errorNumber");

    QTest::newRow("a name that is a folder")
        << "mkdir sub"
        << "sub" << int(FileError::Opening) << QString() << EISDIR;
    QTest::newRow("a folder that is not there")
        << ""
        << "missing/a.txt" << int(FileError::CreatingInFolder) << "%1/missing" << ENOENT;
    QTest::newRow("a pipe") << "mkfifo pipe"
                            << "pipe" << int(FileError::NotRegularFile) << QString() << 0;
    QTest::newRow("a folder that takes no new file, renamed")
        << "unwritable"
        << "a.txt" << int(FileError::CreatingInFolder) << "%1" << -1;
    QTest::newRow("a folder that takes no new file, in place")
        << "ln a.txt b.txt; unwritable"
        << "a.txt" << int(FileError::CreatingInFolder) << "%1" << -1;
    QTest::newRow("old contents kept beside it")
        << "cp a.txt .a.txt.old-Ab12Cd"
        << "a.txt" << int(FileError::OldContentsKept) << "%1/.a.txt.old-Ab12Cd" << 0;
}

// What went wrong comes back as a value, with the path it names and the system's error number,
// for each program to word; nothing is written.
void SafeFileWriterTest::failureComesBackAsAValue()
{
    QFETCH(QString, setup);
    QFETCH(QString, target);
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(int, errorNumber);
    Workspace space;
    writeBytes(space.file("a.txt"), oldBytes);
    // Root writes where the mode forbids it, but not in a folder marked immutable.
    const bool unwritable = setup.contains("unwritable");
    const QString makeUnwritable = runningAsRoot() ? "chattr +i ." : "chmod 555 .";
    const QString makeWritable = runningAsRoot() ? "chattr -i ." : "chmod 755 .";
    if (unwritable)
        errorNumber = runningAsRoot() ? EPERM : EACCES;
    setup.replace("unwritable", makeUnwritable);
    const ProcessResult prepared = runProcess({"sh", "-c", setup}, space.folder);
    if (unwritable && prepared.status != 0 && runningAsRoot())
        QSKIP(qPrintable("no immutable folders here: " + prepared.err));
    QVERIFY2(prepared.status == 0, prepared.err.constData());
    // A copy of old contents counts once the file names it, as an interrupted write leaves it.
    if (kind == FileError::OldContentsKept) {
        const QByteArray copy = QFile::encodeName(space.file(".a.txt.old-Ab12Cd"));
        if (::setxattr(QFile::encodeName(space.file("a.txt")).constData(),
                       "user.kalvenor.old-contents", copy.constData(), size_t(copy.size()), 0) != 0)
            QSKIP("no extended attributes here");
    }
    const QStringList before = folderEntries(space.folder);

    SafeFileWriter writer(space.file(target));
    const bool opened = writer.open();
    writer.write(newBytes);
    const bool committed = opened && writer.commit();
    if (unwritable)
        runProcess({"sh", "-c", makeWritable}, space.folder);
    QVERIFY(!committed);
    QCOMPARE(int(writer.error().kind), kind);
    QCOMPARE(writer.error().errorNumber, errorNumber);
    QCOMPARE(QFile::decodeName(writer.error().name),
             name.isEmpty() ? QString() : name.arg(space.folder));
    QVERIFY(!writer.error().isEmpty());
    QCOMPARE(readBytes(space.file("a.txt")), oldBytes);
    QCOMPARE(folderEntries(space.folder), before);
}

void SafeFileWriterTest::tooLargeFileComesBackWithItsSizes()
{
    Workspace space;
    writeBytes(space.file("a.txt"), oldBytes);
    const FileRead read = readRegularFile(space.file("a.txt"), 100);
    QVERIFY(read.tooLarge);
    QCOMPARE(int(read.error.kind), int(FileError::TooLarge));
    QCOMPARE(read.error.size, qint64(oldBytes.size()));
    QCOMPARE(read.error.limit, qint64(100));
    QVERIFY(read.bytes.isEmpty());
    QVERIFY(readRegularFile(space.file("a.txt"), oldBytes.size()).error.isEmpty());
}

// A killed writer's unfinished copy beside one name, named by the file's mark: the next writer,
// by another name in another folder, removes it and says so, and the new bytes go in as usual.
void SafeFileWriterTest::unfinishedCopyGoesByAnyName()
{
    Workspace space;
    const QString path = space.file("a.txt");
    writeBytes(path, oldBytes);
    const QString copy = space.file(".a.txt.copy-Ab12Cd");
    writeBytes(copy, oldBytes.left(100));
    const QByteArray mark = QFile::encodeName(copy);
    if (::setxattr(QFile::encodeName(path).constData(), "user.kalvenor.old-contents",
                   mark.constData(), size_t(mark.size()), 0) != 0)
        QSKIP("no extended attributes here");
    QVERIFY(QDir(space.base.path()).mkdir("other"));
    const QString otherName = space.base.filePath("other/b.txt");
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(otherName).constData()),
             0);

    SafeFileWriter writer(otherName);
    QVERIFY(writer.open());
    QCOMPARE(writer.removedLeftovers(), QList<QByteArray>{mark});
    writer.write(newBytes);
    QVERIFY(writer.commit());
    QCOMPARE(readBytes(path), newBytes);
    QCOMPARE(folderEntries(space.folder), QStringList{"a.txt"});
    QCOMPARE(folderEntries(space.base.filePath("other")), QStringList{"b.txt"});
    QVERIFY(!attributesOf(path).contains("user.kalvenor.old-contents"));
}

// A run locks a file before it hands it to a writer, which asks for the lock again: the answer
// must still be the kernel's lock, held until the writer is done with the file.
void SafeFileWriterTest::lockTakenBeforeTheWriterShutsOthersOut()
{
    Workspace space;
    const QString path = space.file("a.txt");
    writeBytes(path, oldBytes);
    const QByteArray name = QFile::encodeName(path);
    auto opened = std::make_shared<OpenedFile>(name, OpenedFile::ReadWrite);
    QVERIFY(opened->isOpen());
    if (opened->tryLock(true) == OpenedFile::Unsupported)
        QSKIP("no locks on this file system");
    {
        SafeFileWriter writer(opened);
        QVERIFY(writer.open());
        QVERIFY(!writer.writtenWithoutLock());
        OpenedFile other(name, OpenedFile::ReadOnly);
        QCOMPARE(other.tryLock(false), OpenedFile::Busy);
        QCOMPARE(other.tryLock(true), OpenedFile::Busy);
        writer.write(newBytes);
        QVERIFY(writer.commit());
    }
    QCOMPARE(readBytes(path), newBytes);
    // The replaced file is no longer locked once its descriptor goes; the new one never was.
    opened.reset();
    OpenedFile replaced(name, OpenedFile::ReadOnly);
    QCOMPARE(replaced.tryLock(true), OpenedFile::Locked);
}

QTEST_GUILESS_MAIN(SafeFileWriterTest)
#include "tst_safefilewriter.moc"
