// SPDX-License-Identifier: MIT
// Files past what the toolkit's counts reach: gigabytes written and read, so these run apart
// from the quick tests (CTest label "slow"; `ctest -LE slow` leaves them out).
#include "filesupport.h"
#include "regularfile.h"

#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <limits>

class BigFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void readsPastWhatAnIntCounts();
    void korvaltPortsFileLargerThanAByteArray();
    void korvaltRefusesLineOverHalfAGibibyte();
};

// A sparse file of 2 GiB and a few bytes, under a limit of 4 GiB: Qt 6 holds it whole; Qt 5,
// whose byte arrays count in int, refuses it as too large rather than giving a part of it.
void BigFilesTest::readsPastWhatAnIntCounts()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("large");
    const qint64 size = (qint64(1) << 31) + 16;
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::pwrite(fd, "end", 3, size - 3), ssize_t(3));
        QCOMPARE(::close(fd), 0);
    }
    const FileRead read = readRegularFile(path, qint64(1) << 32);
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    QVERIFY(read.error.isEmpty());
    QVERIFY(!read.tooLarge);
    QCOMPARE(qint64(read.bytes.size()), size);
    QCOMPARE(read.bytes.right(4), QByteArray("\0end", 4));
    QCOMPARE(read.bytes.front(), '\0');
#else
    QVERIFY(read.tooLarge);
    QVERIFY(!read.error.isEmpty());
    QVERIFY(read.bytes.isEmpty());
#endif
}

// More bytes than a byte array, or a Qt 5 offset, can count: ported whole in little memory.
void BigFilesTest::korvaltPortsFileLargerThanAByteArray()
{
    QTemporaryDir dir;
    if (QStorageInfo(dir.path()).bytesAvailable() < 6LL << 30)
        QSKIP("less than 6 GiB free for a file of 2.3 GB and its replacement");
    const QByteArray line = "int x = 0; // an ordinary line of an old test\n";
    const qint64 ordinaryLines = 50000000;
    QCOMPARE(runProcess({"sh", "-c",
                         QStringLiteral("{ printf 'VERIFY(first);\\n'; yes '%1' | head -n %2; "
                                        "printf 'VERIFY(last);\\n'; } >big.cpp")
                             .arg(QString::fromLatin1(line.chopped(1)))
                             .arg(ordinaryLines)},
                        dir.path())
                 .status,
             0);
    const qint64 sizeBefore = QFileInfo(dir.filePath("big.cpp")).size();
    QVERIFY(sizeBefore > qint64(std::numeric_limits<int>::max()));

    const QByteArray lastLine = QByteArray::number(ordinaryLines + 2);
    const ProcessResult diff = runInLittleMemory({KORVALT_PATH, "-diff", "big.cpp"}, dir.path());
    QCOMPARE(diff.out, "diff big.cpp\n1c1\n<VERIFY(first);\n---\n>QVERIFY(first);\n" + lastLine +
                           "c" + lastLine + "\n<VERIFY(last);\n---\n>QVERIFY(last);\n");
    QCOMPARE(diff.status, 0);

    const ProcessResult result = runInLittleMemory({KORVALT_PATH, "big.cpp"}, dir.path());
    QCOMPARE(result.err, QByteArray("big.cpp: 2 changes made.\n"));
    QCOMPARE(result.status, 0);
    QFile written(dir.filePath("big.cpp"));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.size(), sizeBefore + 2);
    QCOMPARE(written.read(16 + line.size()), "QVERIFY(first);\n" + line);
    QVERIFY(written.seek(written.size() / 2 + 7));
    const QByteArray middle = written.read(2 * line.size());
    QCOMPARE(middle.mid(middle.indexOf('\n') + 1, line.size()), line);
    QVERIFY(written.seek(written.size() - 15 - line.size()));
    QCOMPARE(written.readAll(), line + "QVERIFY(last);\n");
}

// Its text would not fit in one string: refused as soon as the line is seen, in both modes,
// with the file named after it left as it was.
void BigFilesTest::korvaltRefusesLineOverHalfAGibibyte()
{
    QTemporaryDir dir;
    const QByteArray oneChange = "int a;\nVERIFY(a);\nint b;\n";
    writeBytes(dir.filePath("a.cpp"), oneChange);
    QCOMPARE(runProcess({"truncate", "-s", "600M", "big.cpp"}, dir.path()).status, 0);
    for (const QStringList &arguments :
         {QStringList{"big.cpp", "a.cpp"}, QStringList{"-diff", "big.cpp", "a.cpp"}}) {
        const ProcessResult result = runProcess(QStringList{KORVALT_PATH} + arguments, dir.path());
        QCOMPARE(result.err, QByteArray("Unable to open file 'big.cpp' for reading: A line holds "
                                        "more than 536870911 bytes\n"));
        QCOMPARE(result.status, 2);
        QCOMPARE(readBytes(dir.filePath("a.cpp")), oneChange);
    }
}

QTEST_GUILESS_MAIN(BigFilesTest)
#include "tst_bigfiles.moc"
