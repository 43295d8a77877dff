// SPDX-License-Identifier: MIT
// korvalt -check --format=sarif as the tools that read it take it: code review and CI show a
// finding at the column its code points give, keep it across edits above it by its fingerprint,
// and show it with its rule's level and where its help is.
#include "filesupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Result = ProcessResult;

Result korvalt(const QString &folder, const QStringList &arguments)
{
    return runProcess(QStringList{KORVALT_PATH} + arguments, folder);
}

// The results of one SARIF run, or none when `report` is not one.
QJsonArray resultsOf(const QByteArray &report)
{
    const QJsonDocument document = QJsonDocument::fromJson(report);
    return document["runs"][0]["results"].toArray();
}

int lineOf(const QJsonValue &result)
{
    return result["locations"][0]["physicalLocation"]["region"]["startLine"].toInt();
}

int columnOf(const QJsonValue &result)
{
    return result["locations"][0]["physicalLocation"]["region"]["startColumn"].toInt();
}

QString fingerprintOf(const QJsonValue &result)
{
    return result["partialFingerprints"]["primaryLocationLineHash"].toString();
}

// "RULE FINGERPRINT" for each result, in order: what a code scanning service matches up between
// two runs.
QStringList identities(const QJsonArray &results)
{
    QStringList found;
    for (const QJsonValue result : results)
        found << result["ruleId"].toString() + ' ' + fingerprintOf(result);
    return found;
}

// The old type in `text` as -check --format=sarif and as text report it: line and column each.
bool checkBoth(const QByteArray &text, int *sarifLine, int *sarifColumn, QByteArray *textReport)
{
    QTemporaryDir dir;
    writeBytes(dir.filePath("t.cpp"), text);
    const Result sarif = korvalt(dir.path(), {"-check", "--format=sarif", "t.cpp"});
    const QJsonArray results = resultsOf(sarif.out);
    const Result plain = korvalt(dir.path(), {"-check", "t.cpp"});
    if (sarif.status != 1 || results.size() != 1 || plain.status != 1) {
        qWarning() << "SARIF:" << sarif.status << sarif.out << sarif.err << "text:" << plain.status
                   << plain.out << plain.err;
        return false;
    }
    *sarifLine = lineOf(results[0]);
    *sarifColumn = columnOf(results[0]);
    *textReport = plain.out;
    return true;
}

// A file's bytes as UTF-16LE with its byte-order mark.
QByteArray utf16le(const QString &text)
{
    QByteArray bytes("\xff\xfe", 2);
    for (const QChar c : text) {
        bytes += static_cast<char>(c.unicode() & 0xff);
        bytes += static_cast<char>(c.unicode() >> 8);
    }
    return bytes;
}

} // namespace

class SarifTest : public QObject
{
    Q_OBJECT

private slots:
    void columnsCountCodePoints_data();
    void columnsCountCodePoints();
    void fingerprintsFollowTheLine();
    void fingerprintsCountIdenticalLines();
    void rulesHaveLevelAndHelp();
    void helpIsInTheManualPage();
};

void SarifTest::columnsCountCodePoints_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("sarifColumn");
    QTest::addColumn<QByteArray>("textReport");

    const QByteArray warning = ": warning: old type 'QtTestData'\n";
    QTest::newRow("UTF-8 file") << QByteArray("/* \xc3\xa9\xc3\xa9\xc3\xa9 */ QtTestData d;\n") << 1
                                << 11 << "t.cpp:1:14" + warning;
    QTest::newRow("Latin-1 file") << QByteArray("/* \xe9\xe9\xe9 */ QtTestData d;\n") << 1 << 11
                                  << "t.cpp:1:11" + warning;
    // The file is Latin-1 as a whole, so its line that happens to be valid UTF-8 is Latin-1 too.
    QTest::newRow("Latin-1 file, a line valid as UTF-8")
        << QByteArray("// caf\xe9\n/* \xc3\xa9\xc3\xa9\xc3\xa9 */ QtTestData d;\n") << 2 << 14
        << "t.cpp:2:14" + warning;
    QTest::newRow("UTF-8 file, four-byte characters and CRLF")
        << QByteArray("int x; // \xf0\x9f\x98\x80\xf0\x9f\x98\x80 QtTestData\r\n") << 1 << 14
        << "t.cpp:1:20" + warning;
    QTest::newRow("UTF-8 file with a byte-order mark")
        << QByteArray("\xef\xbb\xbf/* \xc3\xa9 */ QtTestData d;\n") << 1 << 9
        << "t.cpp:1:13" + warning;
    QTest::newRow("UTF-8 file ending in a cut character")
        << QByteArray("/* \xc3\xa9\xc3\xa9\xc3\xa9 */ QtTestData d;\n// \xc3") << 1 << 14
        << "t.cpp:1:14" + warning;
    QTest::newRow("UTF-16 file, shown as UTF-8")
        << utf16le(QString::fromUtf8("/* \xc3\xa9\xc3\xa9\xc3\xa9 */ QtTestData d;\n")) << 1 << 11
        << "t.cpp:1:14" + warning;
}

// SARIF's columns are code points, the text format's bytes, as GCC's and vim's are.
void SarifTest::columnsCountCodePoints()
{
    QFETCH(QByteArray, text);
    QFETCH(int, line);
    QFETCH(int, sarifColumn);
    QFETCH(QByteArray, textReport);
    int foundLine = 0;
    int foundColumn = 0;
    QByteArray foundText;
    QVERIFY(checkBoth(text, &foundLine, &foundColumn, &foundText));
    QCOMPARE(foundLine, line);
    QCOMPARE(foundColumn, sarifColumn);
    QCOMPARE(foundText, textReport);
}

// A finding keeps its fingerprint while its line's text stays, whatever is inserted above it or
// how its line ends; a line whose text changes gets another.
void SarifTest::fingerprintsFollowTheLine()
{
    const QByteArray body = "#include <qttest.h>\n"
                            "QtTestData d;\n"
                            "void T::f_data(QtTestTable &t)\n"
                            "{\n"
                            "    t.defineElement(\"int\",\n"
                            "        \"n\");\n"
                            "}\n";
    QTemporaryDir dir;
    writeBytes(dir.filePath("a.cpp"), body);
    const Result before = korvalt(dir.path(), {"-check", "--format=sarif", "a.cpp"});
    writeBytes(dir.filePath("a.cpp"), "// moved\n\n#include <QtTest>\n" + body);
    const Result after = korvalt(dir.path(), {"-check", "--format=sarif", "a.cpp"});
    QByteArray crLfBody = body;
    crLfBody.replace("\n", "\r\n");
    writeBytes(dir.filePath("a.cpp"), crLfBody);
    const Result crLf = korvalt(dir.path(), {"-check", "--format=sarif", "a.cpp"});
    QCOMPARE(before.status, 1);
    QCOMPARE(after.status, 1);
    QCOMPARE(crLf.status, 1);

    const QJsonArray first = resultsOf(before.out);
    const QJsonArray moved = resultsOf(after.out);
    QCOMPARE(first.size(), 4);
    QCOMPARE(identities(moved), identities(first));
    QCOMPARE(identities(resultsOf(crLf.out)), identities(first));
    const QRegularExpression shape(QStringLiteral("^[0-9a-f]{16}:1$"));
    for (int index = 0; index < first.size(); ++index) {
        QCOMPARE(lineOf(moved[index]), lineOf(first[index]) + 3);
        QVERIFY2(shape.match(fingerprintOf(first[index])).hasMatch(),
                 qPrintable(fingerprintOf(first[index])));
    }
    // The two findings on the line of the call share its fingerprint; other lines differ.
    QCOMPARE(fingerprintOf(first[2]), fingerprintOf(first[3]));
    QVERIFY(fingerprintOf(first[0]) != fingerprintOf(first[1]));
    QVERIFY(fingerprintOf(first[1]) != fingerprintOf(first[2]));

    writeBytes(dir.filePath("a.cpp"), QByteArray(body).replace("qttest.h", "qttest2.h"));
    const QJsonArray edited =
        resultsOf(korvalt(dir.path(), {"-check", "--format=sarif", "a.cpp"}).out);
    QCOMPARE(edited.size(), 4);
    QVERIFY(fingerprintOf(edited[0]) != fingerprintOf(first[0]));
    QCOMPARE(fingerprintOf(edited[1]), fingerprintOf(first[1]));
}

// Two identical lines stay two findings: each counts the identical lines before it, whatever
// their line ends, the old API's lines and the uses of a data function's table alike.
void SarifTest::fingerprintsCountIdenticalLines()
{
    QTemporaryDir dir;
    writeBytes(dir.filePath("a.cpp"), "QtTestData d;\n"
                                      "QtTestData d;\r\n"
                                      "void T::f_data(QtTestTable &t)\n"
                                      "{\n"
                                      "    t.x();\n"
                                      "}\n"
                                      "void T::g_data(QtTestTable &t)\n"
                                      "{\n"
                                      "    t.x();\n"
                                      "}\n"
                                      "QtTestData d;\n");
    const Result result = korvalt(dir.path(), {"-check", "--format=sarif", "a.cpp"});
    QCOMPARE(result.status, 1);
    const QJsonArray results = resultsOf(result.out);
    QStringList found;
    for (const QJsonValue finding : results)
        found << QString::number(lineOf(finding)) + ' ' + finding["ruleId"].toString() + ' ' +
                     fingerprintOf(finding).section(':', 1);
    QCOMPARE(found, (QStringList{"1 old-type 1", "2 old-type 2", "5 removed-table-parameter 1",
                                 "9 removed-table-parameter 2", "11 old-type 3"}));
    const QString type = fingerprintOf(results[0]).section(':', 0, 0);
    QCOMPARE(fingerprintOf(results[1]).section(':', 0, 0), type);
    QCOMPARE(fingerprintOf(results[4]).section(':', 0, 0), type);
    QCOMPARE(fingerprintOf(results[3]).section(':', 0, 0),
             fingerprintOf(results[2]).section(':', 0, 0));
    QVERIFY(fingerprintOf(results[2]).section(':', 0, 0) != type);
}

// Every rule has its level, for the readers that take a result's level from its rule, and says
// where its help is; so does the tool.
void SarifTest::rulesHaveLevelAndHelp()
{
    QTemporaryDir dir;
    writeBytes(dir.filePath("a.cpp"), "QtTestData d;\n");
    const Result result = korvalt(dir.path(), {"-check", "--format=sarif", "a.cpp"});
    QCOMPARE(result.status, 1);
    const QJsonObject driver =
        QJsonDocument::fromJson(result.out)["runs"][0]["tool"]["driver"].toObject();
    QCOMPARE(driver["informationUri"].toString(), QString("man:korvalt(1)"));
    const QJsonArray rules = driver["rules"].toArray();
    QCOMPARE(rules.size(), 5);
    for (const QJsonValue rule : rules) {
        const QString id = rule["id"].toString();
        QCOMPARE(rule["defaultConfiguration"]["level"].toString(), QString("warning"));
        QCOMPARE(rule["helpUri"].toString(), QString("man:korvalt(1)"));
        QVERIFY2(rule["fullDescription"]["text"].toString().endsWith(
                     "Help: the section CHECK REPORT of the manual page korvalt(1) (man korvalt)."),
                 qPrintable(id));
        QVERIFY2(rule["fullDescription"]["text"].toString().startsWith(
                     rule["shortDescription"]["text"].toString()),
                 qPrintable(id));
        // A one-word name, as the readers show it: old-macro as OldMacro.
        QCOMPARE(rule["name"].toString().toLower(), QString(id).remove('-'));
        QVERIFY2(rule["name"].toString().at(0).isUpper(), qPrintable(id));
    }
    QCOMPARE(resultsOf(result.out).first()["ruleIndex"].toInt(), 2);
    QCOMPARE(rules[2]["id"].toString(), QString("old-type"));
}

// Where the rules send their readers: the manual page's CHECK REPORT has each rule by its id,
// with the rule's description and help, as the report gives them.
void SarifTest::helpIsInTheManualPage()
{
    QTemporaryDir dir;
    writeBytes(dir.filePath("a.cpp"), "QtTestData d;\n");
    const Result result = korvalt(dir.path(), {"-check", "--format=sarif", "a.cpp"});
    const QJsonArray rules =
        QJsonDocument::fromJson(result.out)["runs"][0]["tool"]["driver"]["rules"].toArray();
    QCOMPARE(rules.size(), 5);

    QString page = QString::fromUtf8(readBytes(KORVALT_MANUAL));
    page = page.section(QStringLiteral("\n.SH CHECK REPORT\n"), 1)
               .section(QStringLiteral("\n.SH "), 0, 0);
    QVERIFY(!page.isEmpty());
    // The page's text as a reader sees it, near enough: roff's dashes as dashes, lines joined.
    page.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    page.replace('\n', ' ');
    for (const QJsonValue rule : rules) {
        const QString entry = ".TP .B " + rule["id"].toString() + ' ' +
                              rule["shortDescription"]["text"].toString() + ". " +
                              rule["help"]["text"].toString();
        QVERIFY2(page.simplified().contains(entry), qPrintable(entry));
    }
}

QTEST_GUILESS_MAIN(SarifTest)
#include "tst_sarif.moc"
