// SPDX-License-Identifier: MIT
// The test store itself: a faithful pass-through while it is well, slow where it is told to be,
// and failing with the error it is given, for the operations it is given, from the moment it is
// told.
#include "filesupport.h"
#include "slowstore.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Each step of a small save, run on descriptors so that each failure shows as its errno.
struct Steps
{
    // 0 means that the step went well or was not tried; write and fsync stay 0 when the open
    // fails.
    int open = 0, write = 0, fsync = 0, rename = 0, fsyncdir = 0, read = 0;
};

// The argument is evaluated before the body runs, so errno is still that of the call just made.
int errorOf(bool ok)
{
    return ok ? 0 : errno;
}

// Goes on after a failed step instead of returning, so that one run shows which steps fail and
// which do not. The rename is tried even when the write failed, and the read takes whatever file
// has the final name.
Steps saveAndReadBack(const QString &folder)
{
    Steps steps;
    const QByteArray temporary = QFile::encodeName(folder + "/.file.new");
    const QByteArray final = QFile::encodeName(folder + "/file");
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    steps.open = errorOf(fd >= 0);
    if (fd >= 0) {
        steps.write = errorOf(::write(fd, "new bytes\n", 10) == 10);
        steps.fsync = errorOf(::fsync(fd) == 0);
        ::close(fd);
    }
    steps.rename = errorOf(::rename(temporary.constData(), final.constData()) == 0);
    const int folderFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    // When the folder cannot be opened, fsync() is not called and errno comes from the open, so a
    // failing opendir is recorded here as well.
    steps.fsyncdir = errorOf(folderFd >= 0 && ::fsync(folderFd) == 0);
    if (folderFd >= 0)
        ::close(folderFd);
    char buffer[64];
    const int readFd = ::open(final.constData(), O_RDONLY | O_CLOEXEC);
    // A failed open and a failed read both land in this field.
    steps.read = errorOf(readFd >= 0 && ::read(readFd, buffer, sizeof buffer) >= 0);
    if (readFd >= 0)
        ::close(readFd);
    return steps;
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so every case has
// its own folder, mount and settings, and no failure setting leaks into the next case.
class SlowStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void wellStoreHoldsWhatTheBackingFolderHolds();
    void delayedOperationsWaitTheirTime();
    void failingOperationFailsAndTheOthersGoOn_data();
    void failingOperationFailsAndTheOthersGoOn();
    void failingStartsAfterTheOperationsLeftToSucceed();
    void storeIsWellAgainOnceToldSo();

private:
    QTemporaryDir *temporary = nullptr;
    SlowStore *store = nullptr;
};

void SlowStoreTest::init()
{
    // QSKIP returns from init() at once, before anything is allocated, so both pointers stay null.
    if (!SlowStore::usable())
        QSKIP(qPrintable(SlowStore::whyNotUsable()));
    temporary = new QTemporaryDir;
    store = new SlowStore;
    QVERIFY2(store->mount(temporary->path()), qPrintable(store->error()));
}

void SlowStoreTest::cleanup()
{
    // Unmounts before the temporary folder is deleted, since the mount point lies inside it. The
    // unmount waits while a descriptor in the store is open, which is why the tests close theirs.
    if (store)
        QVERIFY(store->unmount());
    delete store;
    delete temporary;
    // The pointers outlive the case, so they are cleared to keep a later cleanup() from using
    // deleted objects.
    store = nullptr;
    temporary = nullptr;
}

void SlowStoreTest::wellStoreHoldsWhatTheBackingFolderHolds()
{
    const Steps steps = saveAndReadBack(store->path());
    // Errno values are positive, so the sum is 0 just when each step gave 0. A failed open would
    // show too: the rename would find no .file.new and give ENOENT.
    QCOMPARE(steps.write + steps.fsync + steps.rename + steps.fsyncdir + steps.read, 0);
    QCOMPARE(readBytes(store->backing() + "/file"), QByteArray("new bytes\n"));
    QVERIFY(::link(QFile::encodeName(store->path() + "/file").constData(),
                   QFile::encodeName(store->path() + "/second").constData()) == 0);
    // Two links in the backing folder show that the store made a real hard link, not a copy.
    QCOMPARE(statOf(store->backing() + "/file").st_nlink, nlink_t(2));

    // A file removed while open goes at once, leaving nothing of the store's own in the folder.
    const int open = ::open(QFile::encodeName(store->path() + "/second").constData(), O_RDONLY);
    QVERIFY(open >= 0);
    QVERIFY(::unlink(QFile::encodeName(store->path() + "/second").constData()) == 0);
    // By default libfuse keeps a removed but open file under a .fuse_hidden name; here and in the
    // backing folder "file" has to be the one entry.
    QCOMPARE(folderEntries(store->path()), QStringList{"file"});
    char byte = 0;
    // The open descriptor still reads the unlinked file, whose first byte is the n of "new bytes".
    QCOMPARE(::read(open, &byte, 1), ssize_t(1));
    QCOMPARE(byte, 'n');
    ::close(open);
    QCOMPARE(folderEntries(store->backing()), QStringList{"file"});
    // The store has to report the inode numbers of the backing files, not numbers of its own.
    QCOMPARE(statOf(store->path() + "/file").st_ino, statOf(store->backing() + "/file").st_ino);
}

void SlowStoreTest::delayedOperationsWaitTheirTime()
{
    QVERIFY(store->set({{"delay_ms", "150"}, {"delay_ops", "fsync,rename"}}));
    QElapsedTimer timer;
    timer.start();
    const Steps steps = saveAndReadBack(store->path());
    QCOMPARE(steps.fsync + steps.rename, 0);
    // One fsync and one rename at 150 ms each make 300 ms; the folder's sync is fsyncdir and adds
    // nothing. There is no upper limit, as a busy machine may take longer.
    QVERIFY2(timer.elapsed() >= 300, qPrintable(QString::number(timer.elapsed())));
}

void SlowStoreTest::failingOperationFailsAndTheOthersGoOn_data()
{
    QTest::addColumn<QString>("operations");
    QTest::addColumn<QString>("errorName");
    QTest::addColumn<int>("error");
    QTest::addColumn<QVector<int>>("failing"); // open, write, fsync, rename, fsyncdir, read
    QTest::newRow("write") << "write"
                           << "" << EIO << QVector<int>{0, 1, 0, 0, 0, 0};
    QTest::newRow("fsync") << "fsync"
                           << "" << EIO << QVector<int>{0, 0, 1, 0, 0, 0};
    QTest::newRow("rename") << "rename"
                            << "" << EIO << QVector<int>{0, 0, 0, 1, 0, 0};
    QTest::newRow("fsyncdir") << "fsyncdir"
                              << "" << EIO << QVector<int>{0, 0, 0, 0, 1, 0};
    // A failing opendir shows in the fsyncdir column, because saveAndReadBack() must open the
    // folder before it can sync it.
    QTest::newRow("opendir") << "opendir"
                             << "" << EIO << QVector<int>{0, 0, 0, 0, 1, 0};
    QTest::newRow("read") << "read"
                          << "" << EIO << QVector<int>{0, 0, 0, 0, 0, 1};
    QTest::newRow("write and rename, no space")
        << "write,rename"
        << "ENOSPC" << ENOSPC << QVector<int>{0, 1, 0, 1, 0, 0};
    // The file .file.new does not exist yet, so opening it is a create in the store; the read
    // still finds the old file.
    QTest::newRow("read-only") << "create"
                               << "EROFS" << EROFS << QVector<int>{1, 0, 0, 0, 0, 0};
}

void SlowStoreTest::failingOperationFailsAndTheOthersGoOn()
{
    QFETCH(QString, operations);
    QFETCH(QString, errorName);
    QFETCH(int, error);
    QFETCH(QVector<int>, failing);
    // The final name exists already, so that a failed rename still leaves a file to read.
    writeBytes(store->backing() + "/file", "old bytes\n");
    SlowStore::Settings settings{{"fail_ops", operations}};
    // Without fail_errno the store falls back to EIO, which the rows with an empty name expect.
    if (!errorName.isEmpty())
        settings.append({"fail_errno", errorName});
    QVERIFY(store->set(settings));
    const Steps steps = saveAndReadBack(store->path());
    const QVector<int> seen{steps.open,   steps.write,    steps.fsync,
                            steps.rename, steps.fsyncdir, steps.read};
    for (int step = 0; step < seen.size(); ++step) {
        // When the create fails, write and fsync are not tried and rename gives ENOENT instead of
        // the row's error, so steps 1 to 3 are not compared.
        if (steps.open != 0 && step >= 1 && step <= 3)
            continue; // nothing to write, sync or rename without the file
        QCOMPARE(seen[step], failing[step] ? error : 0);
    }
}

void SlowStoreTest::failingStartsAfterTheOperationsLeftToSucceed()
{
    // The countdown covers the first two writes, and from the third on each one fails. The test
    // counts on every write() reaching the store as one operation.
    QVERIFY(store->set({{"fail_ops", "write"}, {"fail_after", "2"}}));
    const int fd = ::open(QFile::encodeName(store->path() + "/file").constData(),
                          O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, "one", 3), ssize_t(3));
    QCOMPARE(::write(fd, "two", 3), ssize_t(3));
    QCOMPARE(::write(fd, "three", 5), ssize_t(-1));
    QCOMPARE(errno, EIO);
    QCOMPARE(::write(fd, "four", 4), ssize_t(-1));
    ::close(fd);
    // Read from the backing folder, this shows that the failed writes left no bytes behind.
    QCOMPARE(readBytes(store->backing() + "/file"), QByteArray("onetwo"));
}

void SlowStoreTest::storeIsWellAgainOnceToldSo()
{
    QVERIFY(store->set({{"fail_ops", "all"}}));
    QCOMPARE(saveAndReadBack(store->path()).open, EIO);
    // Writes an empty control file, which readSettings() turns into the defaults; the same mount
    // then works again without a restart.
    QVERIFY(store->set({}));
    const Steps steps = saveAndReadBack(store->path());
    QCOMPARE(steps.open + steps.write + steps.fsync + steps.rename + steps.fsyncdir + steps.read,
             0);
    QCOMPARE(readBytes(store->backing() + "/file"), QByteArray("new bytes\n"));
}

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(SlowStoreTest)
#include "tst_slowstore.moc"
