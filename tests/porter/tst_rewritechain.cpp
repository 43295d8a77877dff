// SPDX-License-Identifier: MIT
#include "rewritechain.h"

#include <QRandomGenerator>
#include <QtTest>

// Checks the rewriting of single source lines from the old QtTest names to the QTest ones. Two
// chains see the same text, one built by default and one with PlainMatching, whose result serves
// as the reference. A table of lines pins down exact results, random lines compare the two chains,
// and a last test exercises the static trigger search by position. Qt Test runs the _data function
// first, then its test once for each row. The static mayChange is held to one promise throughout:
// it may not rule out a line that the chain changes.
class RewriteChainTest : public QObject
{
    Q_OBJECT

private slots:
    void rewritesLine_data();
    void rewritesLine();
    void shortcutsAgreeWithPlainMatching();
    void findsTriggersAnywhere();

private:
    // Both chains are built once with the test object and shared by its test functions, which
    // works because rewriteLine can be called on a const chain.
    const RewriteChain chain;
    const RewriteChain plainChain{RewriteChain::PlainMatching};
};

// Each row is a line and its expected result. The result is itself fed back through the chain, so
// a row's second text must be one that the chain leaves alone.
void RewriteChainTest::rewritesLine_data()
{
    QTest::addColumn<QString>("lineRead");
    QTest::addColumn<QString>("lineReturned");

    auto row = [](const char *name, const QString &lineRead, const QString &lineReturned) {
        QTest::newRow(name) << lineRead << lineReturned;
    };
    // Bytes such as \xe9 are not valid UTF-8 on their own, so the usual conversion from a literal
    // would lose them. Here each byte becomes the character with the same code.
    auto latin1 = [](const char *text) { return QString::fromLatin1(text); };

    // The worked examples.
    row("data signature", "void ParserTest::split_data(QtTestTable &t)",
        "void ParserTest::split_data()");
    row("data declaration, unnamed", "void split_data (QtTestTable& );", "void split_data ();");
    row("column", "t.defineElement(\"QString\", \"input\");",
        "QTest::addColumn<QString>(\"input\");");
    // A type that ends in '>' gets a blank before the closing bracket, since older C++ reads ">>"
    // as a shift.
    row("column, template type", "table.defineElement( \"QList<int>\" , \"sizes\" );",
        "QTest::addColumn<QList<int> >(\"sizes\");");
    // The first call cannot match; the search goes on from the next one.
    row("column after one that is not a column",
        "x.defineElement(y); t.defineElement(\"int\", \"n\");",
        "x.defineElement(y); QTest::addColumn<int>(\"n\");");
    row("column starting inside a longer name", "my_table2.defineElement(\"int\", \"n\")",
        "QTest::addColumn<int>(\"n\")");
    row("row", "*t.newData(\"empty\") << QString() << 0;",
        "QTest::newRow(\"empty\") << QString() << 0;");
    row("row, space before call", "*t.newData (\"one\") << QString(\"1\") << 1;",
        "QTest::newRow (\"one\") << QString(\"1\") << 1;");
    row("namespace", "using namespace QtTest;", "using namespace QTest;");
    row("sleep", "QtTest::sleep(100);", "QTest::qSleep(100);");
    // With a blank before "::" only the namespace is renamed: wait stays wait, where the next row
    // gives qWait.
    row("spaced qualifier", "QtTest ::wait(10);", "QTest ::wait(10);");
    row("wait", "QtTest::wait(50);", "QTest::qWait(50);");
    row("main macro", "QTTEST_MAIN(ParserTest)", "QTEST_MAIN(ParserTest)");
    row("event list", "QtTestEventList events;", "QTestEventList events;");
    row("two macros", "VERIFY(a == b); COMPARE (x, y);", "QVERIFY(a == b); QCOMPARE (x, y);");
    row("fetches", "FETCH(QString, input); FETCH_GLOBAL(int, n);",
        "QFETCH(QString, input); QFETCH_GLOBAL(int, n);");
    // An underscore belongs to the word, so MY_VERIFY is another name; a dot does not, so the
    // second VERIFY is renamed.
    row("word before name", "MY_VERIFY(ok); obj.VERIFY(ok);", "MY_VERIFY(ok); obj.QVERIFY(ok);");
    row("already ported", "QVERIFY(ok);", "QVERIFY(ok);");
    row("two columns", "t.defineElement(\"int\", \"a\"); t.defineElement(\"int\", \"b\");",
        "QTest::addColumn<int>(\"a\"); QTest::addColumn<int>(\"b\");");
    row("macro spacing kept", "VERIFY(a); VERIFY (b);", "QVERIFY(a); QVERIFY (b);");
    // Lines are handled as text, not parsed as C++, so comments are rewritten too.
    row("comment", "// TEST (later)", "// QTEST (later)");

    // Several matches, each from its own text.
    row("two rows", "*t.newData(\"a\") << 1; *t.newData(\"b\") << 2;",
        "QTest::newRow(\"a\") << 1; QTest::newRow(\"b\") << 2;");
    row("column then other strings", "t.defineElement(\"int\", \"a\"); g(\"x\", \"y\");",
        "QTest::addColumn<int>(\"a\"); g(\"x\", \"y\");");
    row("every macro", "VERIFY(a) FAIL(b) VERIFY2(c) COMPARE(d) SKIP(e) VERIFY_EVENT(f)",
        "QVERIFY(a) QFAIL(b) QVERIFY2(c) QCOMPARE(d) QSKIP(e) QVERIFY_EVENT(f)");
    row("every macro, continued", "EXPECT_FAIL(g) FETCH(h) FETCH_GLOBAL(i) TEST(j) WARN(k)",
        "QEXPECT_FAIL(g) QFETCH(h) QFETCH_GLOBAL(i) QTEST(j) QWARN(k)");
    row("tab before parenthesis", "SKIP\t(\"later\");", "QSKIP\t(\"later\");");
    row("name without call", "int VERIFY = TEST;", "int VERIFY = TEST;");

    // Captures go in literally.
    row("backslash digit and percent in column", "t.defineElement(\"QString\", \"a\\1%1\");",
        "QTest::addColumn<QString>(\"a\\1%1\");");
    row("backslash digit and percent in row", "*t.newData(\"\\2 %2\") << 1;",
        "QTest::newRow(\"\\2 %2\") << 1;");
    row("row ends at the first closing quote", "*t.newData(\"a\") b\") << 1;",
        "QTest::newRow(\"a\") b\") << 1;");
    row("row, spaces inside", "*t.newData( \"x\" ) << 1;", "QTest::newRow( \"x\" ) << 1;");
    row("data signature, spaced", "void a_data ( QtTestTable & table ) {", "void a_data () {");
    // The shortest match, split with the longest type that leaves a name.
    row("column, three strings", "t.defineElement(\"a\", \"b\", \"c\")",
        "QTest::addColumn<a\", \"b>(\"c\")");
    // The match stops at the first quote followed by a parenthesis, after "b", so the type is a.
    // In the row above, that pair comes only after "c", and the type takes in a", "b.
    row("column, later parenthesis", "t.defineElement(\"a\", \"b\") , \"c\")",
        "QTest::addColumn<a>(\"b\") , \"c\")");
    row("column, quote in the type", "t.defineElement(\"a\"\", \"b\")",
        "QTest::addColumn<a\">(\"b\")");
    // Splitting at the later "," would give a longer type but an empty name, so the split falls
    // back to the first one: type a, name ",".
    row("column, comma in the name", "t.defineElement(\"a\",\"\",\"\")",
        "QTest::addColumn<a>(\"\",\"\")");
    row("column, empty names", "t.defineElement(\"\", \"\")", "t.defineElement(\"\", \"\")");
    // Only the bracket that the rewrite adds is set apart; the ">>" inside the type is copied as
    // it was.
    row("nested template type", "t.defineElement(\"QMap<int, QList<int>>\", \"m\");",
        "QTest::addColumn<QMap<int, QList<int>> >(\"m\");");

    // What stays as it is.
    row("column split over lines", "t.defineElement(\"QString\",", "t.defineElement(\"QString\",");
    row("row split over lines", "*t.newData(", "*t.newData(");
    row("macro split over lines", "VERIFY", "VERIFY");
    row("table by pointer", "void a_data(QtTestTable *t)", "void a_data(QtTestTable *t)");
    row("member before the object", "obj.t.defineElement(\"int\", \"a\");",
        "obj.QTest::addColumn<int>(\"a\");");
    row("star not before the object", "*obj.t.newData(\"x\") << 1;", "*obj.t.newData(\"x\") << 1;");
    row("column through an arrow", "t->defineElement(\"int\", \"a\");",
        "t->defineElement(\"int\", \"a\");");
    row("row through an arrow", "*t->newData(\"x\") << 1;", "*t->newData(\"x\") << 1;");
    row("macro inside a row name", "*t.newData(\"VERIFY(x)\") << 1;",
        "QTest::newRow(\"QVERIFY(x)\") << 1;");
    row("longer namespace name", "namespace QtTestLib {", "namespace QTestLib {");
    row("name ending in QtTest", "MyQtTest::run();", "MyQTest::run();");
    row("longer wait name", "QTest::waitForEvents();", "QTest::qWaitForEvents();");
    row("other main macros", "QTTEST_APPLESS_MAIN(A) QTTEST_NOOP_MAIN",
        "QTEST_APPLESS_MAIN(A) QTEST_NOOP_MAIN");
    row("event loop and accessibility", "QtTestEventLoop l; QtTestAccessibility a;",
        "QTestEventLoop l; QTestAccessibility a;");
    // The byte E9 is a letter and so makes VERIFY the tail of a longer word; D7, the
    // multiplication sign in the next row, does not.
    row("Latin-1 letter before name", latin1("\xe9VERIFY(x)"), latin1("\xe9VERIFY(x)"));
    row("Latin-1 sign before name", latin1("\xd7VERIFY(x)"), latin1("\xd7QVERIFY(x)"));
    row("Latin-1 space before parenthesis", latin1("VERIFY\xa0(x)"), latin1("QVERIFY\xa0(x)"));
    // The lengths are given because a NUL would otherwise end the text: 10 characters go in, and
    // the added Q makes 11.
    row("NUL byte", QString::fromLatin1("VERIFY(\0);", 10),
        QString::fromLatin1("QVERIFY(\0);", 11));
    row("line feed kept", "COMPARE(a, b);\n", "QCOMPARE(a, b);\n");
    row("empty", "", "");
}

void RewriteChainTest::rewritesLine()
{
    QFETCH(QString, lineRead);
    QFETCH(QString, lineReturned);

    QCOMPARE(chain.rewriteLine(lineRead), lineReturned);
    QCOMPARE(plainChain.rewriteLine(lineRead), lineReturned);
    // A second run over the tool's own output changes nothing.
    QCOMPARE(chain.rewriteLine(lineReturned), lineReturned);

    const QByteArray bytes = lineRead.toLatin1();
    // This holds in one direction only: mayChange may also say yes to a line that then stays the
    // same.
    if (lineReturned != lineRead)
        QVERIFY(RewriteChain::mayChange(bytes.constData(), bytes.size()));
}

// Lines put together from pieces of every pattern, near misses included, come out of the chain
// with shortcuts exactly as out of plain matching; a line that mayChange rules out comes back
// unchanged.
void RewriteChainTest::shortcutsAgreeWithPlainMatching()
{
    // clang-format off
    const QList<QByteArray> pieces = {
        "VERIFY", "VERIFY2", "FAIL", "EXPECT_", "FETCH", "_GLOBAL", "COMPARE", "SKIP", "TEST",
        "WARN", "_EVENT", "(", ")", " ", "\t", "\"", ",", ";", ".", "*", "->", "t", "obj", "_data",
        "&", "QtTest", "QTest", "Table", "::", "sleep", "wait", "namespace", ".defineElement",
        ".newData", "QTTEST_MAIN", "EventLoop", "<", ">", "Q", "MY", "\\1", "%1", "\xe9", "\xa0",
        "x", "EventList", "Accessibility",
    };
    // clang-format on
    QRandomGenerator random(20261231);
    // The seed is fixed, so each run tries the same 20000 lines and a failure comes back.
    for (int i = 0; i < 20000; ++i) {
        QString line;
        // The upper bound is excluded: a line has 1 to 13 pieces. Neighbours can join into one
        // name, as EXPECT_ and FAIL do.
        const int count = random.bounded(1, 14);
        for (int j = 0; j < count; ++j)
            line += QString::fromLatin1(pieces.at(random.bounded(pieces.size())));
        const QString plain = plainChain.rewriteLine(line);
        QCOMPARE(chain.rewriteLine(line), plain);
        const QByteArray bytes = line.toLatin1();
        // A yes from mayChange proves nothing and is not checked; a no must mean that plain
        // matching changed nothing.
        if (!RewriteChain::mayChange(bytes.constData(), bytes.size()))
            QCOMPARE(plain, line);
    }
}

// Wherever a trigger text stands in a longer text, also across the blocks that are scanned
// together, it is found there, and not from any later place.
void RewriteChainTest::findsTriggersAnywhere()
{
    for (const QByteArray &trigger :
         {QByteArray("WARN"), QByteArray(".newData"), QByteArray("::wait")}) {
        // The last position is 39, where the longest trigger, .newData, fills 39 to 46 and the
        // parenthesis takes 47, the last of the 48 bytes.
        for (int at = 0; at < 40; ++at) {
            // The filler is a letter, so WARN is found even in the middle of a word: findTrigger
            // does not look at what stands before it.
            QByteArray text(48, 'x');
            text.replace(at, trigger.size(), trigger);
            text[at + trigger.size()] = '(';
            QCOMPARE(RewriteChain::findTrigger(text.constData(), text.size(), 0), at);
            // The start position is included in the search; one byte further on, the same trigger
            // must no longer be found.
            QCOMPARE(RewriteChain::findTrigger(text.constData(), text.size(), at), at);
            QCOMPARE(RewriteChain::findTrigger(text.constData(), text.size(), at + 1), -1);
            // Cut off before its end, it is no trigger.
            QCOMPARE(RewriteChain::findTrigger(text.constData(), at + trigger.size() - 1, 0), -1);
        }
    }
}

// No application object is created, as these tests only pass text to the chain.
QTEST_APPLESS_MAIN(RewriteChainTest)
#include "tst_rewritechain.moc"
