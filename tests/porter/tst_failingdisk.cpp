// SPDX-License-Identifier: MIT
// korvalt on a disk that fails while it runs (the test store of tests/support): it says only
// what is on disk, and names the file and the step that failed.
#include "filesupport.h"
#include "slowstore.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray oldText = "VERIFY(a);\n";
const QByteArray newText = "QVERIFY(a);\n";

QString fileName(int i)
{
    return QStringLiteral("f%1.cpp").arg(i, 2, 10, QLatin1Char('0'));
}

} // namespace

class FailingDiskTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void failedFolderSyncNamesTheBatch_data();
    void failedFolderSyncNamesTheBatch();
    void failedReadNamesTheFileRead_data();
    void failedReadNamesTheFileRead();

private:
    // The store mounted in a new folder, holding `count` files that each need one change.
    bool mountWithFiles(int count);

    std::unique_ptr<QTemporaryDir> root;
    std::unique_ptr<SlowStore> store;
    QStringList names;
};

void FailingDiskTest::init()
{
    root = std::make_unique<QTemporaryDir>();
    store = std::make_unique<SlowStore>();
    names.clear();
}

void FailingDiskTest::cleanup()
{
    store.reset();
    root.reset();
}

bool FailingDiskTest::mountWithFiles(int count)
{
    if (!store->mount(root->path())) {
        qWarning("%s", qPrintable(store->error()));
        return false;
    }
    for (int i = 0; i < count; ++i) {
        names << fileName(i);
        writeBytes(store->path() + '/' + names.last(), oldText);
    }
    return true;
}

void FailingDiskTest::failedFolderSyncNamesTheBatch_data()
{
    QTest::addColumn<QStringList>("workers");
    QTest::newRow("one worker") << QStringList{"-j", "1"};
    QTest::newRow("eight workers") << QStringList{"-j", "8"};
}

// The renames go through, but the folder's sync fails: no file of the batch is summed up as
// done, every one is named in the one message that says its new contents may not be on disk,
// and the status says trouble. Each file is still whole.
void FailingDiskTest::failedFolderSyncNamesTheBatch()
{
    QFETCH(QStringList, workers);
    if (!store->usable())
        QSKIP(qPrintable(store->whyNotUsable()));
    QVERIFY(mountWithFiles(30));
    QVERIFY(store->set({{"fail_ops", "fsyncdir"}}));

    const ProcessResult result =
        runProcess(QStringList{KORVALT_PATH} + workers + names, store->path());
    QVERIFY(store->set({}));
    QCOMPARE(result.status, 2);
    QVERIFY2(!result.err.contains("change"), result.err.constData());
    const QList<QByteArray> told = result.err.split('\n');
    QList<QByteArray> unsynced;
    for (const QByteArray &line : told) {
        if (line.startsWith("Unable to sync the folders of "))
            unsynced << line;
    }
    QCOMPARE(unsynced.size(), 1);
    QVERIFY2(unsynced.first().startsWith("Unable to sync the folders of 30 files after renaming "
                                         "them, so their new contents may not be on disk: "
                                         "Input/output error: "),
             unsynced.first().constData());
    for (const QString &name : names) {
        QVERIFY2(unsynced.first().contains("'" + name.toUtf8() + "'"), qPrintable(name));
        const QByteArray bytes = readBytes(store->backing() + '/' + name);
        QVERIFY2(bytes == oldText || bytes == newText, qPrintable(name));
    }
}

void FailingDiskTest::failedReadNamesTheFileRead_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("failing"); // the store's operations that fail
    QTest::addColumn<bool>("batchFails"); // the files before it cannot be committed either
    const QString reads = QStringLiteral("read");
    // As a dying disk does: the batch's sync fails too, once the file after it is not read.
    const QString disk = QStringLiteral("read,fsync,fsyncdir,rename");
    QTest::newRow("reads fail, one worker") << QStringList{"-j", "1"} << reads << false;
    QTest::newRow("reads fail, eight workers") << QStringList{"-j", "8"} << reads << false;
    QTest::newRow("reads fail, -diff, eight workers")
        << QStringList{"-diff", "-j", "8"} << reads << false;
    QTest::newRow("the disk fails, one worker") << QStringList{"-j", "1"} << disk << true;
    QTest::newRow("the disk fails, eight workers") << QStringList{"-j", "8"} << disk << true;
}

// Reading fails from the fifth read on: the run ends with the name of a file whose read failed
// and the word "reading", after the summaries of the files before it, and no file after it is
// summed up. Where committing the files before it fails as well, that is told before, and none
// of them is summed up.
void FailingDiskTest::failedReadNamesTheFileRead()
{
    QFETCH(QStringList, options);
    QFETCH(QString, failing);
    QFETCH(bool, batchFails);
    if (!store->usable())
        QSKIP(qPrintable(store->whyNotUsable()));
    QVERIFY(mountWithFiles(30));
    QVERIFY(store->set({{"fail_ops", failing}, {"fail_after", "4"}}));

    const ProcessResult result =
        runProcess(QStringList{KORVALT_PATH} + options + names, store->path());
    QVERIFY(store->set({}));
    QCOMPARE(result.status, 2);
    QList<QByteArray> lines = result.err.split('\n');
    QCOMPARE(lines.takeLast(), QByteArray());
    const QByteArray last = lines.takeLast();
    QVERIFY2(last.startsWith("Unable to open file 'f") &&
                 last.endsWith("' for reading: Input/output error"),
             result.err.constData());
    const QString failed = QString::fromUtf8(last.mid(21, 7));
    const int failedAt = int(names.indexOf(failed));
    // With eight workers, any of the first few files may be the first whose read fails.
    QVERIFY2(failedAt >= 0 && failedAt < names.size() - 1, result.err.constData());
    int told = 0;
    for (const QByteArray &line : lines) {
        if (line.startsWith("Unable to")) {
            QVERIFY2(batchFails && line.endsWith("for writing: Input/output error"),
                     result.err.constData());
            ++told;
        }
    }
    // No batch is held where the first file is the one that could not be read.
    QCOMPARE(told, batchFails && failedAt > 0 ? 1 : 0);
    // Only files before the one that failed are summed up, in their order, and only those
    // whose new contents are on disk.
    for (int i = 0; i < names.size(); ++i) {
        const bool summed = result.err.contains(names.at(i).toUtf8() + ": 1 change made.\n");
        if (i >= failedAt || batchFails)
            QVERIFY2(!summed, result.err.constData());
        if (summed)
            QCOMPARE(readBytes(store->backing() + '/' + names.at(i)), newText);
        else
            QCOMPARE(readBytes(store->backing() + '/' + names.at(i)), oldText);
    }
    if (!options.contains("-diff") && !batchFails && failedAt > 0)
        QVERIFY2(result.err.contains(names.at(failedAt - 1).toUtf8() + ": 1 change made.\n"),
                 result.err.constData());
}

QTEST_GUILESS_MAIN(FailingDiskTest)
#include "tst_failingdisk.moc"
