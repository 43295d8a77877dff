// SPDX-License-Identifier: MIT
// A small test written against the QtTestLib 2.x API, for trying korvalt on.
#include <QtTest/QtTest>

using namespace QtTest;

class ParserTest : public QObject
{
    Q_OBJECT

private slots:
    void split_data(QtTestTable &t);
    void split();
    void timing();
};

void ParserTest::split_data(QtTestTable &t)
{
    // The names given here must be the ones that split() fetches.
    t.defineElement("QString", "input");
    t.defineElement("QList<int>", "sizes");

    *t.newData("empty") << QString() << QList<int>();
    *t.newData("one word") << QString("word") << (QList<int>() << 4);
}

void ParserTest::split()
{
    FETCH(QString, input);
    FETCH(QList<int>, sizes);

    // SkipEmptyParts makes the empty input give no words, to match its empty `sizes`; without it,
    // split would give one empty string.
    const QStringList words = input.split(' ', QString::SkipEmptyParts);
    // COMPARE leaves the function when the sizes differ, so sizes.at(i) in the loop stays in
    // range.
    COMPARE(words.size(), sizes.size());
    for (int i = 0; i < words.size(); ++i)
        VERIFY2(words.at(i).size() == sizes.at(i), "word size differs");
}

void ParserTest::timing()
{
    QtTestEventLoop loop;
    QtTest::wait(10);
    if (loop.timeout())
        SKIP("too slow here", SkipSingle);
}

QTTEST_MAIN(ParserTest)
