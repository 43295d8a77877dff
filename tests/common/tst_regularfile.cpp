// SPDX-License-Identifier: MIT
// Reading a regular file whole, at sizes that the toolkit's own counts do not reach.
#include "filesupport.h"
#include "regularfile.h"

#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>

class RegularFileTest : public QObject
{
    Q_OBJECT

private slots:
    void readsPastWhatAnIntCounts();
};

// A sparse file of 2 GiB and a few bytes, under a limit of 4 GiB: Qt 6 holds it whole; Qt 5,
// whose byte arrays count in int, refuses it as too large rather than giving a part of it.
void RegularFileTest::readsPastWhatAnIntCounts()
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
    QCOMPARE(read.error, QString());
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

QTEST_GUILESS_MAIN(RegularFileTest)
#include "tst_regularfile.moc"
