// SPDX-License-Identifier: MIT
// Runs the real korvalt and checks its output, exit status and the bytes it leaves on disk.
#include "filesupport.h"

#include <QtTest>
#include <fcntl.h>

namespace {

// What korvalt prints on standard error when the command line is wrong, after the "Unknown option"
// line if there is one. The program is named by the path it was started with, hence KORVALT_PATH
// in two places. The text that --help prints is a longer one and stands in helpAndVersion_data.
const QByteArray usageText = "Usage: " KORVALT_PATH " [-diff] FILES\n"
                             "updates files from QtTestLib 2.x to QTestLib 4.1\n"
                             "\n"
                             "options:\n"
                             "    -diff   Don't write any changes, output differences instead.\n"
                             "Try '" KORVALT_PATH " --help' for more information.\n";

using Result = ProcessResult;

// Starts the program with `folder` as its working directory, so the tests can give bare names such
// as a.cpp and expect the same bare names in the messages. Also used for helpers such as sh,
// prlimit and unshare, which then start korvalt themselves.
Result run(const QString &program, const QStringList &arguments, const QString &folder)
{
    return runProcess(QStringList{program} + arguments, folder);
}

// The plain way to run korvalt: the environment as it is and both outputs captured. Tests that
// need a limit, another user or other settings use one of the variants.
Result korvalt(const QStringList &arguments, const QString &folder)
{
    return run(KORVALT_PATH, arguments, folder);
}

// korvalt with `settings` added to the environment and, unless empty, its standard output sent
// to `outputFile`.
Result korvaltWith(const QStringList &arguments, const QString &folder,
                   const QMap<QString, QString> &settings, const QString &outputFile = QString())
{
    // The members of ProcessOptions go by position: the environment, the bytes for standard input
    // (none here), then the file that takes standard output.
    return runProcess(QStringList{KORVALT_PATH} + arguments, folder,
                      ProcessOptions{settings, QByteArray(), outputFile});
}

// As a user who owns nothing here: as root through setpriv, otherwise as the user we are.
Result korvaltUnprivileged(const QStringList &arguments, const QString &folder)
{
    // Root passes over permission bits, so a read-only file would be written and the permission
    // tests would prove nothing. A user who is not root is bound by the bits even on files of
    // their own, and can run korvalt directly.
    if (!runningAsRoot())
        return korvalt(arguments, folder);
    // The user and group 65534 own none of the files made here. Clearing the supplementary groups
    // matters as well: root's groups would otherwise be kept and could still give access.
    return run("setpriv",
               QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", KORVALT_PATH} +
                   arguments,
               folder);
}

// A folder that an unprivileged user can enter.
struct OpenFolder
{
    // QTemporaryDir makes its folder with mode 0700, which would stop another user before korvalt
    // reached the file. With 0755 others may enter and list the folder but not create files in it.
    QTemporaryDir dir;
    OpenFolder() { ::chmod(QFile::encodeName(dir.path()).constData(), 0755); }
    QString file(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QString path() const { return dir.path(); }
};

const QByteArray oneChange = "int a;\nVERIFY(a);\nint b;\n";
const QByteArray oneChangePorted = "int a;\nQVERIFY(a);\nint b;\n";

// `utf8` as text in `encoding` (UTF-16LE, UTF-16BE, UTF-32LE or UTF-32BE), after its byte-order
// mark if `mark`: converted through QString, apart from what korvalt does.
QByteArray inEncoding(const QByteArray &utf8, const QByteArray &encoding, bool mark)
{
    // The encoding is read from its name: the start gives the width and the end the byte order. A
    // name that matches neither test is taken as UTF-16LE.
    const bool wide = encoding.startsWith("UTF-32");
    const bool big = encoding.endsWith("BE");
    // The mark is put in front as the character U+FEFF and encoded with the rest, so it gets the
    // right bytes by itself: ff fe in UTF-16LE, fe ff in UTF-16BE, and four bytes in UTF-32.
    const QString text = (mark ? QString(QChar(0xfeff)) : QString()) + QString::fromUtf8(utf8);
    QList<uint> units;
    if (wide) {
        // toUcs4 joins surrogate pairs. A character such as U+1F600 is one unit of four bytes
        // here, but two units, d83d and de00, in the UTF-16 branch.
        for (uint point : text.toUcs4())
            units.append(point);
    } else {
        for (QChar unit : text)
            units.append(unit.unicode());
    }
    const int size = wide ? 4 : 2;
    QByteArray bytes;
    for (uint unit : units) {
        // Byte i is cut out by a shift that depends on the order. For U+20AC in two bytes,
        // big-endian shifts by 8 and then 0 and gives 20 ac; little-endian shifts by 0 and then 8
        // and gives ac 20.
        for (int i = 0; i < size; ++i)
            bytes += static_cast<char>((unit >> (8 * (big ? size - 1 - i : i))) & 0xff);
    }
    return bytes;
}

} // namespace

// The tests share no state: each one makes a folder of its own, starts korvalt there as a separate
// process and then looks at what it printed, its status and the files. A slot whose name ends in
// _data gives the rows for the test of the same name without that ending, as QTest pairs them.
class KorvaltTest : public QObject
{
    Q_OBJECT

private slots:
    void rejectsCommandLine_data();
    void rejectsCommandLine();
    void diffWithoutFiles();
    void failsWhenOutputIsLost_data();
    void failsWhenOutputIsLost();
    void lostOutputEndsTheRunThere_data();
    void lostOutputEndsTheRunThere();
    void messagesIgnoreLoggingSettings_data();
    void messagesIgnoreLoggingSettings();
    void helpAndVersion_data();
    void helpAndVersion();
    void rewritesInPlace_data();
    void rewritesInPlace();
    void reportsDifferences_data();
    void reportsDifferences();
    void fileGivenTwice();
    void fileReachedAgain_data();
    void fileReachedAgain();
    void manyFilesStopAtTheFirstFailure();
    void manyFilesWithFewFilesOpen();
    void checkReportsWhatIsLeft_data();
    void checkReportsWhatIsLeft();
    void checkOverSeveralFiles();
    void sameUnderEveryLocale_data();
    void sameUnderEveryLocale();
    void namesShownSafely_data();
    void namesShownSafely();
    void stopsAtUnreadableFile();
    void refusesWhatIsNotARegularFile_data();
    void refusesWhatIsNotARegularFile();
    void diffAfterFileIsAFileName();
    void portsFileOfManyPieces_data();
    void portsFileOfManyPieces();
    void portsTextInItsOwnEncoding_data();
    void portsTextInItsOwnEncoding();
    void stopsAtTextNotInItsEncoding_data();
    void stopsAtTextNotInItsEncoding();

    // From here on the tests are about the write itself: what becomes of the file when it fails,
    // and whether owner, mode and links outlive it when it succeeds.
    void fileSizeLimitKeepsOriginal();
    void fullDiskKeepsOriginal_data();
    void fullDiskKeepsOriginal();
    void unwritableFileIsUntouched();
    void unwritableFolderKeepsFile();
    void readOnlyFileReportedInDiffMode();
    void keepsPermissionsAndOwner();
    void sharedFileKeepsOwnerAndGroup();
    void symbolicLinkStaysLink();
    void hardLinksShareNewText();
};

void KorvaltTest::rejectsCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("messages");

    QTest::newRow("no argument") << QStringList{} << usageText;
    // A CI step whose file list came out empty must not pass.
    QTest::newRow("-check without files") << QStringList{"-check"} << usageText;
    // Each option is followed by a file that exists, so it can be only the option that is refused.
    // The list holds near misses: another case (-DIFF), one dash more or less (--diff, -help), one
    // letter too many (--versions) and a known option with a value out of range (--jobs=-1). The
    // option is repeated whole, and an empty line parts it from the usage text.
    for (const char *option :
         {"-x", "-DIFF", "--diff", "-", "-help", "--versions", "--jobs=-1", "--bogus"})
        QTest::newRow(option) << QStringList{option, "a.cpp"}
                              << "Unknown option: " + QByteArray(option) + "\n\n" + usageText;
}

void KorvaltTest::rejectsCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, messages);
    QTemporaryDir dir;
    // The file holds a line that korvalt would change, so its bytes tell at the end whether the
    // run went on past the bad option.
    writeBytes(dir.filePath("a.cpp"), oneChange);

    const Result result = korvalt(arguments, dir.path());
    QCOMPARE(result.err, messages);
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(result.status, 2);
    QCOMPARE(readBytes(dir.filePath("a.cpp")), oneChange);
}

void KorvaltTest::helpAndVersion_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("out");

    // Compared byte for byte, so an option added to korvalt or a word changed in its help has to
    // be changed here too. The status values at its end are the ones the other tests check: 0 for
    // a complete run, 1 for findings or a patch, 2 for trouble.
    const QByteArray help =
        "Usage: " KORVALT_PATH " [-diff] FILES\n"
        "updates files from QtTestLib 2.x to QTestLib 4.1\n"
        "\n"
        "options:\n"
        "    -diff      Don't write any changes, output differences instead.\n"
        "    -check     Don't write any changes, report what still uses the old "
        "API.\n"
        "    -patch     Don't write any changes, output them as a unified diff.\n"
        "    --include=GLOB     Port the files below a folder that match GLOB, not\n"
        "                       the C and C++ sources.\n"
        "    --exclude=GLOB     Leave out the files and folders that match GLOB.\n"
        "    --files-from=FILE  Take names from FILE (- for standard input), one a line.\n"
        "    --null, -0         Names in FILE are separated by NUL bytes.\n"
        "    --format=sarif     Report -check's findings as SARIF 2.1.0 (default: text,\n"
        "                       FILE:LINE:COLUMN with COLUMN in bytes, as GCC counts).\n"
        "    -j N, --jobs=N     Work on N files at once (default 1); the output is the same.\n"
        "                       -j 0 works on as many as there are processors.\n"
        "    --verbose  Name each leftover of an interrupted run that is removed.\n"
        "    --no-wait  Stop at a file that another process is writing, rather than wait.\n"
        "    --list-rules  Show the rules in their order and the kinds of findings.\n"
        "    --help     Show this text and exit.\n"
        "    --version  Show korvalt's version and exit.\n"
        "\n"
        "exit status:\n"
        "    0  the run is complete (with -check: nothing found)\n"
        "    1  -check found something, or -patch found changes\n"
        "    2  trouble: the usage text, or a file that could not be read or written\n";
    QTest::newRow("--help") << QStringList{"--help"} << help;
    // The file named after --help would get one change in a normal run; the option has to win over
    // it.
    QTest::newRow("--help before files") << QStringList{"--help", "a.cpp"} << help;
    QTest::newRow("--version") << QStringList{"--version"}
                               << QByteArray("korvalt " KORVALT_VERSION "\n");
}

// Both go to standard output with status 0, and touch no file.
void KorvaltTest::helpAndVersion()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, out);
    QTemporaryDir dir;
    writeBytes(dir.filePath("a.cpp"), oneChange);
    const Result result = korvalt(arguments, dir.path());
    QCOMPARE(result.out, out);
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.status, 0);
    QCOMPARE(readBytes(dir.filePath("a.cpp")), oneChange);
}

// With -diff and no file there is nothing to compare, and that is a quiet success. No argument,
// and -check alone, are refused with the usage text and status 2 instead.
void KorvaltTest::diffWithoutFiles()
{
    QTemporaryDir dir;
    const Result result = korvalt({"-diff"}, dir.path());
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.status, 0);
}

void KorvaltTest::failsWhenOutputIsLost_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("-diff") << QStringList{"-diff", "a.cpp"};
    QTest::newRow("-check") << QStringList{"-check", "a.cpp"};
    // The one row with two failures: missing.cpp cannot be read, and the finding in a.cpp cannot
    // be written out.
    QTest::newRow("-check, reading fails after") << QStringList{"-check", "a.cpp", "missing.cpp"};
    QTest::newRow("--help") << QStringList{"--help"};
    QTest::newRow("--version") << QStringList{"--version"};
}

// A report that did not reach its reader is trouble, as GNU diff has it, not a complete run.
void KorvaltTest::failsWhenOutputIsLost()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir dir;
    // A change for -diff, a finding for -check.
    const QByteArray text = "VERIFY(a);\nQTTEST_KDEMAIN(T, GUI)\n";
    writeBytes(dir.filePath("a.cpp"), text);
    // Linux's /dev/full fails every write with "No space left on device", so the output is lost
    // without a disk having to be filled.
    const Result result = korvaltWith(arguments, dir.path(), {}, "/dev/full");
    QByteArray expected;
    // The order of the two messages matters. The short report on a.cpp is still held back when
    // missing.cpp fails, so its loss shows only when the output is flushed at the end.
    if (arguments.contains("missing.cpp"))
        expected = "Unable to open file 'missing.cpp' for reading: No such file or directory\n";
    expected += "Unable to write to standard output: No space left on device\n";
    QCOMPARE(result.err, expected);
    QCOMPARE(result.status, 2);
    QCOMPARE(readBytes(dir.filePath("a.cpp")), text);
}

void KorvaltTest::lostOutputEndsTheRunThere_data()
{
    QTest::addColumn<QStringList>("arguments");
    for (const char *jobs : {"1", "8"}) {
        const QStringList workers{"-j", jobs};
        // Makes the tail of the row's name: ", 1 worker" or ", 8 workers". The three kinds of
        // report are run with both counts, since the run has to end at the same file however many
        // workers there are.
        const QByteArray many = QByteArray(", ") + jobs + " worker" + (*jobs == '1' ? "" : "s");
        QTest::newRow("-diff" + many) << QStringList{"-diff"} + workers;
        QTest::newRow("-patch" + many) << QStringList{"-patch"} + workers;
        QTest::newRow("-check, SARIF" + many) << QStringList{"-check", "--format=sarif"} + workers;
    }
}

// A report larger than what standard output holds back fails while the file is worked on: the
// run ends at that file, and the file after it, which cannot be read, is never reached.
void KorvaltTest::lostOutputEndsTheRunThere()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir dir;
    QByteArray text;
    // Each pass adds 34 bytes, so the text ends up at 262174 bytes in 7711 passes. Each pass holds
    // one line that the rules change, for -diff and -patch, and one that they leave, for -check,
    // so the report is large in all three modes.
    while (text.size() < qsizetype(256) * 1024)
        text += "VERIFY(a);\nQTTEST_KDEMAIN(T, GUI)\n";
    writeBytes(dir.filePath("big.cpp"), text);
    // missing.cpp is not created, so it acts as a tripwire: had the run gone on to it, its "Unable
    // to open file" would stand in the messages as well, as it does after the small report in
    // failsWhenOutputIsLost.
    const Result result =
        korvaltWith(arguments + QStringList{"big.cpp", "missing.cpp"}, dir.path(), {}, "/dev/full");
    QCOMPARE(result.err,
             QByteArray("Unable to write to standard output: No space left on device\n"));
    QCOMPARE(result.status, 2);
    QCOMPARE(readBytes(dir.filePath("big.cpp")), text);
    // The folder holds what it held before, so the run that broke off left no file of its own
    // behind.
    QCOMPARE(folderEntries(dir.path()), QStringList{"big.cpp"});
}

void KorvaltTest::messagesIgnoreLoggingSettings_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("messages");
    QTest::addColumn<int>("status");
    // The rows take one message of each kind: the usage text, an unknown option, a summary and an
    // error that ends the run. Each is expected exactly as without the settings.
    QTest::newRow("usage") << QStringList{} << usageText << 2;
    QTest::newRow("unknown option")
        << QStringList{"-x"} << "Unknown option: -x\n\n" + usageText << 2;
    QTest::newRow("summary") << QStringList{"a.cpp"} << QByteArray("a.cpp: 1 change made.\n") << 0;
    QTest::newRow("fatal") << QStringList{"missing.cpp"}
                           << QByteArray("Unable to open file 'missing.cpp' for reading: No such "
                                         "file or directory\n")
                           << 2;
}

// Some systems turn Qt's debug messages off; korvalt's messages are not Qt's to drop or dress.
void KorvaltTest::messagesIgnoreLoggingSettings()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, messages);
    QFETCH(int, status);
    QTemporaryDir dir;
    writeBytes(dir.filePath("a.cpp"), oneChange);
    // If the messages went through Qt's logging, the first setting would drop those of the debug,
    // warning and critical levels, and the second would put type, file and line in front of the
    // rest. Either would change standard error.
    const Result result =
        korvaltWith(arguments, dir.path(),
                    {{"QT_LOGGING_RULES", "*.debug=false;*.warning=false;*.critical=false"},
                     {"QT_MESSAGE_PATTERN", "[%{type}] %{file}:%{line} %{message}"}});
    QCOMPARE(result.err, messages);
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(result.status, status);
}

void KorvaltTest::rewritesInPlace_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QByteArray>("summary");

    // An empty file is a valid input: it is summed up with 0 changes and stays empty.
    QTest::newRow("empty") << QByteArray() << QByteArray()
                           << QByteArray("a.cpp: 0 changes made.\n");
    QTest::newRow("no change") << QByteArray("int a;\r\nQVERIFY(a);\r\n")
                               << QByteArray("int a;\r\nQVERIFY(a);\r\n")
                               << QByteArray("a.cpp: 0 changes made.\n");
    QTest::newRow("one change") << oneChange << oneChangePorted
                                << QByteArray("a.cpp: 1 change made.\n");
    // The count is of changed lines, not of replacements: three names are rewritten here, but two
    // of them share the first line, so the summary says 2.
    QTest::newRow("two changes on three lines")
        << QByteArray("VERIFY(a); COMPARE(b, c);\nint d;\nTEST(e);\n")
        << QByteArray("QVERIFY(a); QCOMPARE(b, c);\nint d;\nQTEST(e);\n")
        << QByteArray("a.cpp: 2 changes made.\n");
    // A last line without a line feed is ported like the others, and none is added to it.
    QTest::newRow("no final line feed")
        << QByteArray("int a;\nVERIFY(a);") << QByteArray("int a;\nQVERIFY(a);")
        << QByteArray("a.cpp: 1 change made.\n");
    // The lengths are given because a QByteArray made from a plain string stops at the first NUL.
    // The text has 14 bytes, and 15 after the one Q is added.
    QTest::newRow("NUL bytes") << QByteArray("\0VERIFY(\0);\n\0\n", 14)
                               << QByteArray("\0QVERIFY(\0);\n\0\n", 15)
                               << QByteArray("a.cpp: 1 change made.\n");
    QTest::newRow("CRLF file") << QByteArray("int a;\r\nVERIFY(a);\r\nint b;\r\n")
                               << QByteArray("int a;\r\nQVERIFY(a);\r\nint b;\r\n")
                               << QByteArray("a.cpp: 1 change made.\n");
    // The line end is kept line by line. Settling on one kind for the whole file would change
    // bytes that no rule touched.
    QTest::newRow("mixed line ends, each kept")
        << QByteArray("VERIFY(a);\nVERIFY(b);\r\nVERIFY(c);")
        << QByteArray("QVERIFY(a);\nQVERIFY(b);\r\nQVERIFY(c);")
        << QByteArray("a.cpp: 3 changes made.\n");
    // A carriage return counts as a line end only together with the line feed. The one inside the
    // quotes does not split its line, and of the two before the last line feed neither is lost.
    QTest::newRow("lone carriage return")
        << QByteArray("char r = '\r';\nVERIFY(a);\r\r\n")
        << QByteArray("char r = '\r';\nQVERIFY(a);\r\r\n") << QByteArray("a.cpp: 1 change made.\n");
    // The bytes e9 and ff are not valid UTF-8 where they stand. Reading the file as UTF-8 and
    // writing it back would replace them, so they show that the bytes pass through unharmed.
    QTest::newRow("Latin-1 bytes")
        << QByteArray("// caf\xe9\nVERIFY(\"\xff\");\n")
        << QByteArray("// caf\xe9\nQVERIFY(\"\xff\");\n") << QByteArray("a.cpp: 1 change made.\n");
}

void KorvaltTest::rewritesInPlace()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QByteArray, summary);
    QTemporaryDir dir;
    const QString path = dir.filePath("a.cpp");
    writeBytes(path, before);
    // A write would set the modification time to now. Three days back is far enough that the check
    // at the end cannot confuse the two.
    const QDateTime longAgo = QDateTime::currentDateTime().addDays(-3);
    {
        // setFileTime needs an open file. The block closes it again before korvalt starts, so the
        // time is settled and no handle of the test is left on the file.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(longAgo, QFileDevice::FileModificationTime));
    }

    const Result result = korvalt({"a.cpp"}, dir.path());
    QCOMPARE(result.err, summary);
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(result.status, 0);
    QCOMPARE(readBytes(path), after);
    // The new text may be built in a file beside the old one; after a complete run nothing but
    // a.cpp may be left.
    QCOMPARE(folderEntries(dir.path()), QStringList{"a.cpp"});
    if (before == after) // never opened for writing
        QCOMPARE(QFileInfo(path).lastModified().toSecsSinceEpoch(), longAgo.toSecsSinceEpoch());
}

void KorvaltTest::reportsDifferences_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("report");

    // The header line is printed for a file without changes too, so the report names each file it
    // looked at.
    QTest::newRow("empty") << QByteArray() << QByteArray("diff a.cpp\n");
    QTest::newRow("no change") << QByteArray("int a;\n") << QByteArray("diff a.cpp\n");
    // The form is close to that of diff, but no space follows < and >. The numbers are those of
    // the line in the file: the unchanged second line is skipped and the next change is 3c3.
    QTest::newRow("two changes") << QByteArray("VERIFY(a);\nint b;\nCOMPARE(c, d);\n")
                                 << QByteArray("diff a.cpp\n1c1\n<VERIFY(a);\n---\n>QVERIFY(a);\n"
                                               "3c3\n<COMPARE(c, d);\n---\n>QCOMPARE(c, d);\n");
    // The lines are shown with the ends they have. The last one has none, so the separator follows
    // directly on the same line, and the report itself ends without a line feed.
    QTest::newRow("no final line feed")
        << QByteArray("int a;\nVERIFY(a);")
        << QByteArray("diff a.cpp\n2c2\n<VERIFY(a);---\n>QVERIFY(a);");
    // The length is given for the NUL bytes again: 11 for the text, and 11 + 4 + 12 + 4 + 13 = 44
    // for the report.
    QTest::newRow("NUL bytes") << QByteArray("VERIFY(\0);\n", 11)
                               << QByteArray("diff a.cpp\n1c1\n<VERIFY(\0);\n---\n>QVERIFY(\0);\n",
                                             44);
    // The carriage returns are left out of the report, while rewritesInPlace shows that they stay
    // in the file.
    QTest::newRow("CRLF file") << QByteArray("VERIFY(a);\r\n")
                               << QByteArray("diff a.cpp\n1c1\n<VERIFY(a);\n---\n>QVERIFY(a);\n");
    // The byte e9 is read as the Latin-1 letter and shown as its UTF-8 form c3 a9. In the file it
    // stays one byte, as sameUnderEveryLocale shows.
    QTest::newRow("Latin-1 byte shown in the locale's encoding")
        << QByteArray("VERIFY(\"\xe9\");\n")
        << QByteArray("diff a.cpp\n1c1\n<VERIFY(\"\xc3\xa9\");\n---\n>QVERIFY(\"\xc3\xa9\");\n");
}

void KorvaltTest::reportsDifferences()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, report);
    QTemporaryDir dir;
    writeBytes(dir.filePath("a.cpp"), before);

    const Result result = korvalt({"-diff", "a.cpp"}, dir.path());
    QCOMPARE(result.out, report);
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.status, 0);
    QCOMPARE(readBytes(dir.filePath("a.cpp")), before);
}

void KorvaltTest::sameUnderEveryLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("C.UTF-8") << "C.UTF-8";
    QTest::newRow("C") << "C";
    QTest::newRow("POSIX") << "POSIX";
}

// Bytes that are Latin-1 in one place and UTF-8 in another come back as they were, and the
// report shows them the same way, whatever the locale.
void KorvaltTest::sameUnderEveryLocale()
{
    QFETCH(QString, locale);
    QTemporaryDir dir;
    // The same letter stands here in both forms: c3 a9 in the first line and e9 in the second. A
    // program that decoded the file by the locale would have to damage one of them.
    const QByteArray before = "// caf\xc3\xa9\r\nVERIFY(\"\xe9\");\r\n";
    writeBytes(dir.filePath("a.cpp"), before);
    // The first run is with -diff and leaves the file as it is, so the second run starts from the
    // same bytes under the same locale.
    const Result report = runProcess({KORVALT_PATH, "-diff", "a.cpp"}, dir.path(), locale);
    QCOMPARE(report.out, QByteArray("diff a.cpp\n2c2\n<VERIFY(\"\xc3\xa9\");\n---\n"
                                    ">QVERIFY(\"\xc3\xa9\");\n"));
    QCOMPARE(report.status, 0);
    const Result written = runProcess({KORVALT_PATH, "a.cpp"}, dir.path(), locale);
    QCOMPARE(written.err, QByteArray("a.cpp: 1 change made.\n"));
    QCOMPARE(written.status, 0);
    QCOMPARE(readBytes(dir.filePath("a.cpp")),
             QByteArray("// caf\xc3\xa9\r\nQVERIFY(\"\xe9\");\r\n"));
}

namespace {

// Files and marks named by their bytes, which need not be text in any encoding.
bool writeNamed(const QByteArray &path, const QByteArray &bytes)
{
    // Opened by its bytes and not through a QString: a name such as caf\xe9.cpp is not UTF-8 and
    // might not come out of the conversion as the same bytes.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // A short write counts as a failure. The close comes first in the return below, so the
    // descriptor is given back even when the write failed.
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
}

QByteArray readNamed(const QByteArray &path)
{
    QByteArray bytes;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    // An answer that none of the texts written here equals, so a file that cannot be opened shows
    // up in the comparison and is not taken for an empty one.
    if (fd < 0)
        return "<unreadable>";
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, int(got));
    ::close(fd);
    return bytes;
}

// The mark of an interrupted write on `path`, naming `copy`; where the file system keeps no
// extended attributes, the copy beside the name is what tells.
bool markKeptIn(const QByteArray &path, const QByteArray &copy)
{
    // The mark is an extended attribute whose value is the full path of the copy, without a NUL at
    // its end. Flags of 0 create it or replace an earlier one. A file system without such
    // attributes is accepted; another error makes the test fail.
    return ::setxattr(path.constData(), "user.kalvenor.old-contents", copy.constData(),
                      size_t(copy.size()), 0) == 0 ||
           errno == ENOTSUP || errno == EOPNOTSUPP;
}

// korvalt given the one name `name` by a NUL-separated list on its standard input.
Result korvaltGiven(const QStringList &arguments, const QByteArray &name, const QString &folder)
{
    // Sent through standard input so that the name arrives as its exact bytes. It has to be the
    // NUL-separated form: one of the names holds a line feed, which would cut it in two in a list
    // with one name a line.
    return runProcess(QStringList{KORVALT_PATH, "-0", "--files-from=-"} + arguments, folder,
                      ProcessOptions{{}, name + '\0', {}});
}

// A name in quotes, 'NAME' or $'NAME', with `prefix` and `suffix` inside the quotes.
QByteArray insideQuotes(const QByteArray &quoted, const QByteArray &prefix,
                        const QByteArray &suffix)
{
    // The opening is two characters for $'...' and one for '...'. With the prefix "." and the
    // suffix ".old-Ab12Cd", 'a.cpp' becomes '.a.cpp.old-Ab12Cd': the closing quote is dropped and
    // put back after the suffix.
    const int opening = quoted.startsWith("$'") ? 2 : 1;
    return quoted.left(opening) + prefix + quoted.mid(opening, quoted.size() - opening - 1) +
           suffix + '\'';
}

} // namespace

void KorvaltTest::namesShownSafely_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("quoted"); // as a message puts it in quotes
    QTest::addColumn<QByteArray>("word");   // as it stands in a command the user is told to run

    // Shown escaped, in the $'...' form a shell reads back as the name.
    const auto escaped = [](const char *row, const char *name, const char *shown) {
        // The $'...' form serves both columns, as a shell can read it just as it is shown. The
        // plain rows further down need two columns: 'it's.cpp' is fine to read in a message but
        // would leave a quote open in a command.
        QTest::newRow(row) << QByteArray(name) << QByteArray(shown) << QByteArray(shown);
    };
    escaped("a colour sequence", "\033[31mesc.cpp", "$'\\033[31mesc.cpp'");
    escaped("a window title with its bell, a tab", "\033]0;title\a\t.cpp",
            "$'\\033]0;title\\a\\t.cpp'");
    // The name is split after \x9b because a hexadecimal escape takes in all hex digits that
    // follow, and 3 and 1 are such digits. The octal form in the expected text needs no split: it
    // ends after three digits, so \233 is followed by a plain 31m.
    escaped("a C1 control in UTF-8",
            "c1\xc2\x9b"
            "31m.cpp",
            "$'c1\\302\\23331m.cpp'");
    // U+202E turns the direction of what follows, so a terminal that obeys it would show this
    // header as evilh.cpp. Its three bytes e2 80 ae are written in octal.
    escaped("a right-to-left override", "evil\xe2\x80\xaeppc.h", "$'evil\\342\\200\\256ppc.h'");
    // Inside $'...' the quote and the backslash have a meaning of their own and get a backslash in
    // front, though neither would cause the escaped form by itself: the row "a quote" stays plain.
    escaped("an isolate, a quote, a backslash", "x\xe2\x81\xa6it's\\.cpp",
            "$'x\\342\\201\\246it\\'s\\\\.cpp'");
    escaped("DEL and a line feed", "del\x7f\nx.cpp", "$'del\\177\\nx.cpp'");
    // Every other name is shown byte for byte as it always was.
    QTest::newRow("a quote") << QByteArray("it's.cpp") << QByteArray("'it's.cpp'")
                             << QByteArray("'it'\\''s.cpp'");
    // The second letter is Hebrew. Text that runs from right to left by its nature is shown as it
    // is; what gets escaped is the control characters that force a direction.
    QTest::newRow("UTF-8 and a space")
        << QByteArray("caf\xc3\xa9 \xd7\x90.cpp") << QByteArray("'caf\xc3\xa9 \xd7\x90.cpp'")
        << QByteArray("'caf\xc3\xa9 \xd7\x90.cpp'");
    QTest::newRow("Latin-1") << QByteArray("caf\xe9.cpp") << QByteArray("'caf\xe9.cpp'")
                             << QByteArray("'caf\xe9.cpp'");
    // The characters just outside the escaped ranges: U+00A0 follows the C1 controls, which end at
    // U+009F, U+2029 comes before U+202A, and U+206A follows U+2069. A range that is one too wide
    // would escape one of them.
    QTest::newRow("next to the controls: U+00A0, U+2029, U+206A")
        << QByteArray("\xc2\xa0\xe2\x80\xa9\xe2\x81\xaa.cpp")
        << QByteArray("'\xc2\xa0\xe2\x80\xa9\xe2\x81\xaa.cpp'")
        << QByteArray("'\xc2\xa0\xe2\x80\xa9\xe2\x81\xaa.cpp'");
}

// A name that holds what a terminal would act on, or what makes a name look like another, is
// shown in the shell's $'...' form on standard error and in the reports of -diff and -check,
// and so in the command that puts an interrupted write's old contents back, which then works as
// it is pasted.
void KorvaltTest::namesShownSafely()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, quoted);
    QFETCH(QByteArray, word);
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path()) + '/';
    const QByteArray text = oneChange + "QtTestData d;\n";
    QVERIFY(writeNamed(folder + name, text));
    // The reports and summaries show a plain name without quotes, so the outer pair is cut off:
    // 'it's.cpp' becomes it's.cpp. An escaped name keeps its $'...', since without it the
    // backslashes could not be told from real ones.
    const QByteArray shown = quoted.startsWith('$') ? quoted : quoted.mid(1, quoted.size() - 2);

    const Result differences = korvaltGiven({"-diff"}, name, dir.path());
    QCOMPARE(differences.out, "diff " + shown + "\n2c2\n<VERIFY(a);\n---\n>QVERIFY(a);\n");
    QCOMPARE(differences.status, 0);
    const Result checked = korvaltGiven({"-check"}, name, dir.path());
    QCOMPARE(checked.out, shown + ":4:1: warning: old type 'QtTestData'\n");
    QCOMPARE(checked.status, 1);

    const Result written = korvaltGiven({}, name, dir.path());
    QCOMPARE(written.err, shown + ": 1 change made.\n");
    QCOMPARE(written.status, 0);

    // Sets up by hand what an interrupted write leaves: the old text in a hidden copy beside the
    // file, and the mark on the file that names the copy. The file itself already holds the ported
    // text from the run above, so putting the old text back makes a visible difference.
    const QByteArray copy = '.' + name + ".old-Ab12Cd";
    QVERIFY(writeNamed(folder + copy, text));
    QVERIFY(markKeptIn(folder + name, folder + copy));
    const QByteArray copyWord = insideQuotes(word, ".", ".old-Ab12Cd");
    // Even -diff, which writes nothing, refuses to read the file in this state, since what it
    // holds may be half of a new text.
    const Result refused = korvaltGiven({"-diff"}, name, dir.path());
    QCOMPARE(refused.err, "Unable to open file " + quoted +
                              " for reading: an interrupted write left its old contents in " +
                              insideQuotes(quoted, ".", ".old-Ab12Cd") +
                              "; put them back with: cat " + copyWord + " > " + word + " && rm " +
                              copyWord + "\n");
    QCOMPARE(refused.status, 2);
    // What follows "with: ", six characters, up to the end is the command, and it goes to the
    // shell unchanged. It has to be bash, as $'...' is not known to every sh. Afterwards the old
    // bytes are back and the copy is gone, so access fails with -1.
    const QByteArray fix = refused.err.mid(refused.err.indexOf("with: ") + 6);
    QCOMPARE(runProcess({"bash"}, dir.path(), ProcessOptions{{}, fix, {}}).status, 0);
    QCOMPARE(readNamed(folder + name), text);
    QCOMPARE(::access((folder + copy).constData(), F_OK), -1);

    // With the file gone, the same name is checked in the message for a missing file, which quotes
    // it in the same way.
    QCOMPARE(::unlink((folder + name).constData()), 0);
    const Result missing = korvaltGiven({}, name, dir.path());
    QCOMPARE(missing.err,
             "Unable to open file " + quoted + " for reading: No such file or directory\n");
    QCOMPARE(missing.status, 2);
}

void KorvaltTest::checkReportsWhatIsLeft_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("report"); // without the "a.cpp:" that starts each line

    // Holds a %1 for the header's name. replace changes the array it is called on, so the rows
    // that use it make a copy first.
    const QByteArray header = ": warning: old test header '%1'; the new API's header is <QtTest> "
                              "(a project's own test header has its own new name)\n";
    // VERIFY is an old name too, but the rules can port it, so nothing is left to report.
    QTest::newRow("clean") << QByteArray("int a;\nVERIFY(a);\n") << QByteArray();
    QTest::newRow("the new API's headers")
        << QByteArray("#include <QtTest/QtTest>\n#include <QTest>\n#include <QtTest/qtest.h>\n")
        << QByteArray();
    // Both ways to include are found, with angle brackets and with quotes, and so is a # with a
    // space after it. The finding points to the start of the line, and the empty line between them
    // counts: 1:1 and 3:1.
    QTest::newRow("old headers")
        << QByteArray("#include <QtTest/qttest_kde.h>\n\n# include \"QtTest/qttestsystem.h\"\n")
        << QByteArray("1:1" + QByteArray(header).replace("%1", "QtTest/qttest_kde.h") + "3:1" +
                      QByteArray(header).replace("%1", "QtTest/qttestsystem.h"));
    QTest::newRow("old main macro")
        << QByteArray("QTTEST_KDEMAIN(KUrlTest, GUI)\r\n")
        << QByteArray("1:1: warning: old macro 'QTTEST_KDEMAIN'; the new API's macros are named "
                      "QTEST_...\n");
    // Columns count from 1: QtTestLib starts at 4 and is passed over, while QtTestData starts at
    // 18 and is reported even inside a comment.
    QTest::newRow("old type in a comment, the library's name in prose")
        << QByteArray("// QtTestLib has QtTestData\n")
        << QByteArray("1:18: warning: old type 'QtTestData'\n");
    QTest::newRow("column over two lines")
        << QByteArray("void T::f_data(QtTestTable &t)\n{\n    t.defineElement(\"int\",\n"
                      "                    \"n\");\n    t.defineElement(\"int\", \"m\");\n}\n")
        << QByteArray("3:7: warning: old call 'defineElement(' that the rules could not rewrite; "
                      "write it as QTest::addColumn<TYPE>(\"NAME\") on one line\n"
                      "3:5: warning: the table 't' that the data function no longer takes is still "
                      "used; add columns with QTest::addColumn and rows with QTest::newRow\n");
    // There is no data function around this line, so the call is reported but the table t is not.
    QTest::newRow("row name that is not a literal")
        << QByteArray("*t.newData(QString::fromUtf8(\"x\")) << 1;\n")
        << QByteArray(
               "1:4: warning: old call 'newData(' that the rules could not rewrite; write it "
               "as QTest::newRow(\"NAME\") on one line\n");
    QTest::newRow("the table used after its function is not the table")
        << QByteArray("void T::f_data(QtTestTable &t) {\n    t.row = 1;\n}\n"
                      "void T::g() { t.row = 2; }\nvoid T::h_data(QtTestTable &);\n")
        << QByteArray(
               "2:5: warning: the table 't' that the data function no longer takes is "
               "still used; add columns with QTest::addColumn and rows with QTest::newRow\n");
}

// -check ports in memory and writes nothing; each finding is one line that an editor can jump
// to, and the status tells whether there was any.
void KorvaltTest::checkReportsWhatIsLeft()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, report);
    QTemporaryDir dir;
    writeBytes(dir.filePath("a.cpp"), text);
    const Result result = korvalt({"-check", "a.cpp"}, dir.path());
    QByteArray expected;
    // Puts the file's name in front of each finding. The split leaves an empty piece after the
    // last line feed, which is skipped; otherwise a bare "a.cpp:" would be expected.
    for (const QByteArray &line : report.split('\n')) {
        if (!line.isEmpty())
            expected += "a.cpp:" + line + "\n";
    }
    QCOMPARE(result.out, expected);
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.status, report.isEmpty() ? 0 : 1);
    QCOMPARE(readBytes(dir.filePath("a.cpp")), text);
    QCOMPARE(folderEntries(dir.path()), QStringList{"a.cpp"});
}

void KorvaltTest::checkOverSeveralFiles()
{
    QTemporaryDir dir;
    writeBytes(dir.filePath("clean.cpp"), "VERIFY(a);\n");
    // The rules port QTTEST_MAIN; the macro of a project's own is left.
    writeBytes(dir.filePath("old.cpp"), "QTTEST_MAIN(T)\nQTTEST_KDEMAIN(T, GUI)\n");
    Result result = korvalt({"-check", "clean.cpp", "old.cpp", "clean.cpp"}, dir.path());
    QCOMPARE(result.out, QByteArray("old.cpp:2:1: warning: old macro 'QTTEST_KDEMAIN'; the new "
                                    "API's macros are named QTEST_...\n"));
    QCOMPARE(result.status, 1);
    result = korvalt({"-check", "clean.cpp"}, dir.path());
    QCOMPARE(result.status, 0);
    // The run ends at the missing file, so old.cpp is not looked at and its finding is absent.
    // Trouble gives 2, which a script can tell from the 1 of a finding.
    result = korvalt({"-check", "clean.cpp", "missing.cpp", "old.cpp"}, dir.path());
    QCOMPARE(result.err, QByteArray("Unable to open file 'missing.cpp' for reading: No such file "
                                    "or directory\n"));
    QCOMPARE(result.status, 2);
    QCOMPARE(result.out, QByteArray());
}

// The second pass has to read what the first one wrote. Had it still seen the old text, it would
// report one change again, and a rule applied twice could add a second Q.
void KorvaltTest::fileGivenTwice()
{
    QTemporaryDir dir;
    writeBytes(dir.filePath("a.cpp"), oneChange);
    const Result result = korvalt({"a.cpp", "a.cpp"}, dir.path());
    QCOMPARE(result.err, QByteArray("a.cpp: 1 change made.\na.cpp: 0 changes made.\n"));
    QCOMPARE(result.status, 0);
    QCOMPARE(readBytes(dir.filePath("a.cpp")), oneChangePorted);
}

void KorvaltTest::fileReachedAgain_data()
{
    // The shell command that gives a.cpp its second name; empty where the same name is simply
    // given twice.
    QTest::addColumn<QString>("linking");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("workers");
    // With several workers, the later name waits for the earlier one's commit; -j 0 is one
    // worker per processor.
    for (const char *jobs : {"1", "8", "0"}) {
        const QByteArray many = QByteArray(", -j ") + jobs;
        const QStringList workers{"-j", jobs};
        QTest::newRow("named twice" + many)
            << QString() << QStringList{"a.cpp", "other.cpp"} << workers;
        QTest::newRow("through a symbolic link" + many)
            << "ln -s a.cpp again.cpp" << QStringList{"a.cpp", "again.cpp", "other.cpp"} << workers;
        // Written in place, as a hard-linked file is.
        QTest::newRow("through a hard link" + many)
            << "ln a.cpp again.cpp" << QStringList{"a.cpp", "again.cpp", "other.cpp"} << workers;
    }
}

// The second time, the file is read as the first pass left it, though other files come between.
void KorvaltTest::fileReachedAgain()
{
    QFETCH(QString, linking);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, workers);
    QTemporaryDir dir;
    writeBytes(dir.filePath("a.cpp"), "VERIFY(a);\nTEST(x, y);\n");
    writeBytes(dir.filePath("other.cpp"), oneChange);
    // The summary uses the name as it was given, not the one the link leads to, so the last line
    // starts with again.cpp in the rows with a link.
    const QString again = linking.isEmpty() ? "a.cpp" : "again.cpp";
    if (!linking.isEmpty())
        QCOMPARE(run("sh", {"-c", linking}, dir.path()).status, 0);

    const Result result = korvalt(workers + QStringList{"a.cpp", "other.cpp", again}, dir.path());
    QCOMPARE(result.err, "a.cpp: 2 changes made.\nother.cpp: 1 change made.\n" + again.toUtf8() +
                             ": 0 changes made.\n");
    QCOMPARE(result.status, 0);
    QCOMPARE(readBytes(dir.filePath("a.cpp")), QByteArray("QVERIFY(a);\nQTEST(x, y);\n"));
    QCOMPARE(folderEntries(dir.path()), entries);
}

// Past what is committed at once: the files before the one that fails are written, those after
// it are left as they were, and each summary comes in order.
void KorvaltTest::manyFilesStopAtTheFirstFailure()
{
    QTemporaryDir dir;
    QStringList names;
    QByteArray summaries;
    // Three digits keep the names in the same order whether sorted or counted, which the
    // comparison with the folder's entries at the end needs. Every third file has nothing to
    // change, so both kinds of summary are mixed in the expected order. Summaries are expected for
    // files 0 to 199 only.
    for (int i = 0; i < 300; ++i) {
        names << QStringLiteral("f%1.cpp").arg(i, 3, 10, QLatin1Char('0'));
        writeBytes(dir.filePath(names.last()), i % 3 ? oneChange : QByteArray("int a;\n"));
        if (i < 200)
            summaries +=
                names.last().toUtf8() + (i % 3 ? ": 1 change made.\n" : ": 0 changes made.\n");
    }
    // 328 copies of 25 bytes make 8200, twice the limit of 4096 set below, while the other files
    // stay far under it. So f200.cpp, which does need changes, is the one whose write fails.
    QByteArray tooLarge;
    while (tooLarge.size() < 8192)
        tooLarge += oneChange;
    writeBytes(dir.filePath(names.at(200)), tooLarge);

    const Result result =
        run("prlimit", QStringList{"--fsize=4096", KORVALT_PATH} + names, dir.path());
    QCOMPARE(result.err,
             summaries + "Unable to open file 'f200.cpp' for writing: File too large\n");
    QCOMPARE(result.status, 2);
    // The cases are tried from the top: f200 keeps its own text, a multiple of three its single
    // line, a file before f200 is ported and one after it has the old text. f201, a multiple of
    // three, therefore falls under the second case and f202 under the last.
    for (int i = 0; i < 300; ++i) {
        const QByteArray expected = i == 200     ? tooLarge
                                    : i % 3 == 0 ? QByteArray("int a;\n")
                                    : i < 200    ? oneChangePorted
                                                 : oneChange;
        QVERIFY2(readBytes(dir.filePath(names.at(i))) == expected, qPrintable(names.at(i)));
    }
    QCOMPARE(folderEntries(dir.path()), names);
}

// Where the process may open few files, fewer are committed at once, and all are written.
void KorvaltTest::manyFilesWithFewFilesOpen()
{
    QTemporaryDir dir;
    QStringList names;
    for (int i = 0; i < 200; ++i) {
        names << QStringLiteral("f%1.cpp").arg(i, 3, 10, QLatin1Char('0'));
        writeBytes(dir.filePath(names.last()), oneChange);
    }
    // Gives one file in the middle of the run a second name, so it has to be written in place
    // among files that are replaced. The name "linked" is not handed to korvalt, and the count of
    // summaries stays at 200.
    QCOMPARE(::link(QFile::encodeName(dir.filePath("f007.cpp")).constData(),
                    QFile::encodeName(dir.filePath("linked")).constData()),
             0);
    // 40 descriptors, some of them taken from the start, are far fewer than the 200 files. Holding
    // a file open for each one until a common commit would fail long before the end.
    const Result result =
        run("prlimit", QStringList{"--nofile=40", KORVALT_PATH} + names, dir.path());
    QCOMPARE(result.status, 0);
    QCOMPARE(result.err.count("1 change made.\n"), 200);
    for (const QString &name : names)
        QVERIFY2(readBytes(dir.filePath(name)) == oneChangePorted, qPrintable(name));
}

// b.cpp does not exist. The file before it is finished and summed up first, and the one after it
// keeps its old text.
void KorvaltTest::stopsAtUnreadableFile()
{
    QTemporaryDir dir;
    writeBytes(dir.filePath("a.cpp"), oneChange);
    writeBytes(dir.filePath("c.cpp"), oneChange);
    const Result result = korvalt({"a.cpp", "b.cpp", "c.cpp"}, dir.path());
    QCOMPARE(result.err, QByteArray("a.cpp: 1 change made.\n"
                                    "Unable to open file 'b.cpp' for reading: No such file or "
                                    "directory\n"));
    QCOMPARE(result.status, 2);
    QCOMPARE(readBytes(dir.filePath("a.cpp")), oneChangePorted);
    QCOMPARE(readBytes(dir.filePath("c.cpp")), oneChange);
}

// Refused before anything is read: a pipe would block, a device never ends. A line too long to
// hold is refused as soon as it is seen.
void KorvaltTest::refusesWhatIsNotARegularFile_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("reason");

    // Opening a pipe for reading waits for a writer, and none ever comes here: without the check
    // on the kind of file the test would hang.
    QTest::newRow("a pipe") << "mkfifo pipe.cpp"
                            << "pipe.cpp" << QByteArray("Not a regular file");
    // Reading /dev/null would give an empty file and a harmless summary; it is refused all the
    // same, because the kind of file decides and not what it holds.
    QTest::newRow("/dev/null") << ""
                               << "/dev/null" << QByteArray("Not a regular file");
    QTest::newRow("/dev/zero") << ""
                               << "/dev/zero" << QByteArray("Not a regular file");
    QTest::newRow("a link loop") << "ln -s loop.cpp loop.cpp"
                                 << "loop.cpp" << QByteArray("Too many levels of symbolic links");
}

void KorvaltTest::refusesWhatIsNotARegularFile()
{
    QFETCH(QString, setup);
    QFETCH(QString, name);
    QFETCH(QByteArray, reason);
    QTemporaryDir dir;
    writeBytes(dir.filePath("a.cpp"), oneChange);
    if (!setup.isEmpty())
        QCOMPARE(run("sh", {"-c", setup}, dir.path()).status, 0);
    // Both ways of running go through the same refusal. The empty string stands for no option, and
    // with -diff the option has to be put first, as one after a file would be taken for a name.
    for (const char *mode : {"", "-diff"}) {
        QStringList arguments{name, "a.cpp"};
        if (*mode)
            arguments.prepend(mode);
        const Result result = korvalt(arguments, dir.path());
        QCOMPARE(result.err,
                 "Unable to open file '" + name.toUtf8() + "' for reading: " + reason + "\n");
        QCOMPARE(result.status, 2);
        QCOMPARE(readBytes(dir.filePath("a.cpp")), oneChange);
    }
}

// Options end at the first file name. In the first run "-diff" is looked for as a file and not
// found, after a.cpp has really been written. In the second it exists and is ported, and a.cpp,
// done already, has 0 changes.
void KorvaltTest::diffAfterFileIsAFileName()
{
    QTemporaryDir dir;
    writeBytes(dir.filePath("a.cpp"), oneChange);
    Result result = korvalt({"a.cpp", "-diff"}, dir.path());
    QCOMPARE(result.err, QByteArray("a.cpp: 1 change made.\n"
                                    "Unable to open file '-diff' for reading: No such file or "
                                    "directory\n"));
    QCOMPARE(result.status, 2);
    QCOMPARE(readBytes(dir.filePath("a.cpp")), oneChangePorted);

    writeBytes(dir.filePath("-diff"), "SKIP(x);\n");
    result = korvalt({"a.cpp", "-diff"}, dir.path());
    QCOMPARE(result.err, QByteArray("a.cpp: 0 changes made.\n-diff: 1 change made.\n"));
    QCOMPARE(readBytes(dir.filePath("-diff")), QByteArray("QSKIP(x);\n"));
}

namespace {

// As korvalt, but started through runInLittleMemory. portsFileOfManyPieces uses it for both of its
// runs over a text of more than 5 MiB.
Result korvaltInLittleMemory(const QStringList &arguments, const QString &folder)
{
    return runInLittleMemory(QStringList{KORVALT_PATH} + arguments, folder);
}

} // namespace

void KorvaltTest::portsFileOfManyPieces_data()
{
    QTest::addColumn<bool>("hardLinked");
    QTest::newRow("replaced by rename") << false;
    // Written in place while it is read: the new text, longer on every line, runs ahead of
    // the old, which must come from the copy.
    QTest::newRow("written in place") << true;
}

void KorvaltTest::portsFileOfManyPieces()
{
    QFETCH(bool, hardLinked);
    QTemporaryDir dir;
    QByteArray before;
    QByteArray after;
    // Runs until the old text has 5242880 bytes. The number in each line makes the lines differ,
    // so a piece that is lost, repeated or put in the wrong place changes the result and cannot
    // hide among equal lines.
    for (int i = 0; before.size() < 5 << 20; ++i) {
        const QByteArray n = QByteArray::number(i);
        before += "VERIFY(a" + n + ");\nint b" + n + ";\n";
        after += "QVERIFY(a" + n + ");\nint b" + n + ";\n";
    }
    before += "COMPARE(x, y);"; // and no line feed at the end, which -diff shows as it is
    after += "QCOMPARE(x, y);";
    writeBytes(dir.filePath("a.cpp"), before);
    if (hardLinked)
        QCOMPARE(::link(QFile::encodeName(dir.filePath("a.cpp")).constData(),
                        QFile::encodeName(dir.filePath("b.cpp")).constData()),
                 0);

    const Result diff = korvaltInLittleMemory({"-diff", "a.cpp"}, dir.path());
    QCOMPARE(diff.status, 0);
    // Counts the changes from the report itself: each changed line has one separator followed by
    // its new text, and that holds for the last line without a line feed too.
    const int changes = static_cast<int>(diff.out.count("---\n>"));
    QVERIFY(diff.out.endsWith("\n" + QByteArray::number(2 * changes - 1) + "c" +
                              QByteArray::number(2 * changes - 1) +
                              "\n<COMPARE(x, y);---\n>QCOMPARE(x, y);"));

    // The file is still unported, as -diff wrote nothing, and the summary has to give the same
    // number that was counted from the report.
    const Result result = korvaltInLittleMemory({"a.cpp"}, dir.path());
    QCOMPARE(result.err, "a.cpp: " + QByteArray::number(changes) + " changes made.\n");
    QCOMPARE(result.status, 0);
    const QByteArray written = readBytes(dir.filePath("a.cpp"));
    // The sizes come first because a failed QVERIFY says nothing about the two texts; a wrong size
    // at least tells that bytes are missing or were added.
    QCOMPARE(written.size(), after.size());
    QVERIFY(written == after);
    const QStringList entries = hardLinked ? QStringList{"a.cpp", "b.cpp"} : QStringList{"a.cpp"};
    QCOMPARE(folderEntries(dir.path()), entries);
}

void KorvaltTest::portsTextInItsOwnEncoding_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<bool>("mark");
    QTest::addColumn<bool>("hardLinked");

    QTest::newRow("UTF-16LE with its mark") << QByteArray("UTF-16LE") << true << false;
    // With the second name the file is written in place, while it is both decoded and encoded; the
    // other rows have it replaced.
    QTest::newRow("UTF-16LE written in place") << QByteArray("UTF-16LE") << true << true;
    QTest::newRow("UTF-16BE with its mark") << QByteArray("UTF-16BE") << true << false;
    QTest::newRow("UTF-32BE with its mark") << QByteArray("UTF-32BE") << true << false;
    QTest::newRow("UTF-32LE with its mark") << QByteArray("UTF-32LE") << true << false;
    // Found by the NUL byte that every ASCII character's code unit holds on the same side.
    QTest::newRow("UTF-16LE without a mark") << QByteArray("UTF-16LE") << false << false;
    QTest::newRow("UTF-16BE without a mark") << QByteArray("UTF-16BE") << false << false;
}

// Ported as its text in UTF-8 would be, and written back in its own encoding with its mark and
// line ends; -diff and -check report the text in UTF-8, -patch leaves the file out.
void KorvaltTest::portsTextInItsOwnEncoding()
{
    QFETCH(QByteArray, encoding);
    QFETCH(bool, mark);
    QFETCH(bool, hardLinked);
    // The characters are chosen by how they are encoded: U+1F600 needs a surrogate pair in UTF-16,
    // and the others have two or three bytes in UTF-8 but one unit in UTF-16. The line ends are
    // mixed and the last line has none, so each of these has to survive the way there and back.
    const QByteArray text = "// caf\xc3\xa9 \xf0\x9f\x98\x80\r\n"
                            "VERIFY(a); // \xc3\xbc\r\n"
                            "int b;\n"
                            "// QtTestLib has QtTestData\n"
                            "COMPARE(\"\xe2\x82\xac\", c);";
    // The same text as UTF-8 is run first, in a folder of its own, and its findings, summary and
    // ported bytes become what is expected of the other encodings.
    QTemporaryDir utf8Dir;
    writeBytes(utf8Dir.filePath("a.cpp"), text);
    const Result utf8Check = korvalt({"-check", "a.cpp"}, utf8Dir.path());
    QCOMPARE(utf8Check.status, 1);
    const Result utf8Port = korvalt({"a.cpp"}, utf8Dir.path());
    QCOMPARE(utf8Port.err, QByteArray("a.cpp: 2 changes made.\n"));
    const QByteArray ported = readBytes(utf8Dir.filePath("a.cpp"));
    // Guards the comparison below: if the rules had changed nothing here, an encoded file left as
    // it was would pass too.
    QVERIFY(ported != text);

    QTemporaryDir dir;
    const QByteArray before = inEncoding(text, encoding, mark);
    writeBytes(dir.filePath("a.cpp"), before);
    if (hardLinked)
        QCOMPARE(::link(QFile::encodeName(dir.filePath("a.cpp")).constData(),
                        QFile::encodeName(dir.filePath("b.cpp")).constData()),
                 0);

    const Result diff = korvalt({"-diff", "a.cpp"}, dir.path());
    QCOMPARE(diff.out, QByteArray("diff a.cpp\n"
                                  "2c2\n<VERIFY(a); // \xc3\xbc\n---\n>QVERIFY(a); // \xc3\xbc\n"
                                  "5c5\n<COMPARE(\"\xe2\x82\xac\", c);---\n"
                                  ">QCOMPARE(\"\xe2\x82\xac\", c);"));
    QCOMPARE(diff.err, QByteArray());
    QCOMPARE(diff.status, 0);

    // The output is compared with that of the UTF-8 file, columns included, so positions are
    // counted in the UTF-8 text and not in the bytes on disk.
    const Result check = korvalt({"-check", "a.cpp"}, dir.path());
    QCOMPARE(check.out, utf8Check.out);
    QCOMPARE(check.err, utf8Check.err);
    QCOMPARE(check.status, 1);

    // A file with NUL bytes is named on standard error and gets no part in the patch. It is still
    // unchanged after the three modes that do not write.
    const Result patch = korvalt({"-patch", "a.cpp"}, dir.path());
    QCOMPARE(patch.out, QByteArray());
    QCOMPARE(patch.err, QByteArray("a.cpp: left out of the patch: it holds NUL bytes\n"));
    QCOMPARE(readBytes(dir.filePath("a.cpp")), before);

    const Result result = korvalt({"a.cpp"}, dir.path());
    QCOMPARE(result.err, utf8Port.err);
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(result.status, 0);
    // The expected bytes are the ported UTF-8 text put through inEncoding, so a mark that is lost,
    // or one added to a file that had none, fails here.
    QCOMPARE(readBytes(dir.filePath("a.cpp")), inEncoding(ported, encoding, mark));
    const QStringList entries = hardLinked ? QStringList{"a.cpp", "b.cpp"} : QStringList{"a.cpp"};
    QCOMPARE(folderEntries(dir.path()), entries);
    // Both names still lead to one file. A replacement by rename would have split them and left
    // b.cpp with the old text.
    if (hardLinked)
        QCOMPARE(statOf(dir.filePath("a.cpp")).st_ino, statOf(dir.filePath("b.cpp")).st_ino);
}

void KorvaltTest::stopsAtTextNotInItsEncoding_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("why");

    const QByteArray markedUtf16 =
        "its byte-order mark says UTF-16LE, but its bytes are not exactly UTF-16LE text";
    // The mark ff fe, three whole units and then a single 0a: 9 bytes, so the last unit lacks its
    // second half.
    const QByteArray oddBytes("\xff\xfeV\0E\0R\0\n", 9);
    QTest::newRow("odd count of bytes") << QStringList{} << oddBytes << markedUtf16;
    QTest::newRow("odd count of bytes, -diff") << QStringList{"-diff"} << oddBytes << markedUtf16;
    QTest::newRow("odd count of bytes, -check") << QStringList{"-check"} << oddBytes << markedUtf16;
    QTest::newRow("odd count of bytes, -patch") << QStringList{"-patch"} << oddBytes << markedUtf16;
    // The bytes 3d d8 are the unit d83d, the first half of a pair, but an opening bracket follows
    // where the second half belongs.
    QTest::newRow("lone high surrogate")
        << QStringList{} << QByteArray("\xff\xfeV\0\x3d\xd8(\0)\0\n\0", 12) << markedUtf16;
    // The bytes 00 dc are the unit dc00, a second half with no first one before it.
    QTest::newRow("lone low surrogate")
        << QStringList{} << QByteArray("\xff\xfe\0\xdcV\0(\0)\0\n\0", 12) << markedUtf16;
    // The third group, 00 11 00 00, is the number 110000 in hexadecimal, one more than the highest
    // code point. In the next row the second group is d800, a surrogate, which UTF-32 may not
    // hold.
    QTest::newRow("UTF-32 beyond U+10FFFF")
        << QStringList{} << QByteArray("\0\0\xfe\xff\0\0\0V\0\x11\0\0\0\0\0\n", 16)
        << QByteArray("its byte-order mark says UTF-32BE, but its bytes are not exactly UTF-32BE "
                      "text");
    QTest::newRow("UTF-32 surrogate")
        << QStringList{} << QByteArray("\0\0\xfe\xff\0\0\xd8\0\0\0\0\n", 12)
        << QByteArray("its byte-order mark says UTF-32BE, but its bytes are not exactly UTF-32BE "
                      "text");
    // Ten whole units and a single byte, 21 in all. No mark is there to name the encoding, so the
    // message gives the NUL bytes as its ground instead.
    QTest::newRow("UTF-16 without a mark, odd count of bytes")
        << QStringList{} << QByteArray("V\0E\0R\0I\0F\0Y\0(\0a\0)\0;\0\n", 21)
        << QByteArray("its NUL bytes say UTF-16LE, but its bytes are not exactly UTF-16LE text");
}

// A file whose bytes would not come back exactly through its encoding cannot be read: the run
// ends there, with the files before it done and those after it untouched.
void KorvaltTest::stopsAtTextNotInItsEncoding()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, why);
    QTemporaryDir dir;
    writeBytes(dir.filePath("a.cpp"), oneChange);
    writeBytes(dir.filePath("b.cpp"), bytes);
    writeBytes(dir.filePath("c.cpp"), oneChange);

    // The bad file stands between two good ones, so the run shows both what is finished before the
    // failure and what is not begun after it.
    const Result result = korvalt(arguments + QStringList{"a.cpp", "b.cpp", "c.cpp"}, dir.path());
    const QByteArray failure = "Unable to open file 'b.cpp' for reading: " + why + "\n";
    // Only the end is compared, as the summary of a.cpp comes before it when the run writes.
    QVERIFY2(result.err.endsWith(failure), result.err.constData());
    // With the colon and the space this is the start of a summary. The failure message has a quote
    // after the name and does not match.
    QVERIFY(!result.err.contains("b.cpp: "));
    QVERIFY(!result.err.contains("c.cpp"));
    QVERIFY(!result.out.contains("c.cpp"));
    QCOMPARE(result.status, 2);
    QCOMPARE(readBytes(dir.filePath("b.cpp")), bytes);
    QCOMPARE(readBytes(dir.filePath("c.cpp")), oneChange);
    // Without an option a.cpp has been written by the time b.cpp fails; -diff, -check and -patch
    // leave it as it was.
    QCOMPARE(readBytes(dir.filePath("a.cpp")), arguments.isEmpty() ? oneChangePorted : oneChange);
    QCOMPARE(folderEntries(dir.path()), (QStringList{"a.cpp", "b.cpp", "c.cpp"}));
}

// The new text would pass the process's file-size limit: the write fails and nothing is lost.
void KorvaltTest::fileSizeLimitKeepsOriginal()
{
    QTemporaryDir dir;
    QByteArray before;
    // Ends at 8200 bytes, twice the limit set below, so the ported text, longer by a byte per
    // copy, cannot be written whole.
    while (before.size() < 8192)
        before += oneChange;
    writeBytes(dir.filePath("a.cpp"), before);

    // The signal that the limit raises is left at its default, which would end korvalt.
    const Result result = run("prlimit", {"--fsize=4096", KORVALT_PATH, "a.cpp"}, dir.path());
    QCOMPARE(result.err, QByteArray("Unable to open file 'a.cpp' for writing: File too large\n"));
    QCOMPARE(result.status, 2);
    QCOMPARE(readBytes(dir.filePath("a.cpp")), before);
    QCOMPARE(folderEntries(dir.path()), QStringList{"a.cpp"});
}

void KorvaltTest::fullDiskKeepsOriginal_data()
{
    QTest::addColumn<QString>("linking");
    QTest::addColumn<QByteArray>("entries");
    // The entries are what ls prints, with the filler that takes up the disk. The command for the
    // link ends in "; " because it is put into the script right before the next statement.
    QTest::newRow("replaced by rename") << QString() << QByteArray("a.cpp\nfiller\n");
    // Written in place, then given its old bytes back.
    QTest::newRow("hard link") << QStringLiteral("ln a.cpp b.cpp; ")
                               << QByteArray("a.cpp\nb.cpp\nfiller\n");
}

// On a small tmpfs that the file nearly fills, in a mount namespace of our own.
void KorvaltTest::fullDiskKeepsOriginal()
{
    QFETCH(QString, linking);
    QFETCH(QByteArray, entries);
    QTemporaryDir dir;
    QByteArray before;
    // Ends at exactly 20000 bytes, less than a third of the 64 KiB disk; the filler takes what is
    // left, so there is no room for a second copy.
    while (before.size() < 20000)
        before += oneChange;
    writeBytes(dir.filePath("original"), before);
    // $0 is korvalt's path, the argument after the script. Since set -e ends the script at a
    // failure, dd, which fails once the disk is full, and korvalt have their status caught.
    // Messages go to ../err, outside the full disk, where there is room for them. "kept" is
    // printed only if the file still equals the original.
    const QString script =
        QStringLiteral(
            "set -e; mkdir disk; mount -t tmpfs -o size=64k tmpfs disk; cp original disk/a.cpp; "
            "dd if=/dev/zero of=disk/filler bs=1k 2>/dev/null || true; cd disk; %1"
            "status=0; \"$0\" a.cpp 2>../err || status=$?; "
            "cmp -s a.cpp ../original && echo kept; ls; echo status=$status")
            .arg(linking);
    // unshare -rm gives the shell root's rights in a user and a mount namespace of its own, so no
    // real root is needed and the mount disappears with the shell.
    const Result result = run("unshare", {"-rm", "sh", "-c", script, KORVALT_PATH}, dir.path());
    // Where namespaces or the mount are not allowed, the script ends before its first output. A
    // failure after some output is not skipped.
    if (result.status != 0 && result.out.isEmpty())
        QSKIP(qPrintable("cannot mount a tmpfs here: " + result.err));
    QCOMPARE(readBytes(dir.filePath("err")),
             QByteArray("Unable to open file 'a.cpp' for writing: No space left on device\n"));
    QCOMPARE(result.out, "kept\n" + entries + "status=2\n");
}

void KorvaltTest::unwritableFileIsUntouched()
{
    OpenFolder folder;
    writeBytes(folder.file("a.cpp"), oneChange);
    ::chmod(QFile::encodeName(folder.file("a.cpp")).constData(), 0444);
    // Taken before the run, for the inode: the same bytes in a new file would mean that the file
    // was replaced after all.
    const struct stat before = statOf(folder.file("a.cpp"));

    const Result result = korvaltUnprivileged({"a.cpp"}, folder.path());
    QCOMPARE(result.err,
             QByteArray("Unable to open file 'a.cpp' for writing: Permission denied\n"));
    QCOMPARE(result.status, 2);
    QCOMPARE(readBytes(folder.file("a.cpp")), oneChange);
    QCOMPARE(statOf(folder.file("a.cpp")).st_ino, before.st_ino);
    QCOMPARE(folderEntries(folder.path()), QStringList{"a.cpp"});
}

void KorvaltTest::unwritableFolderKeepsFile()
{
    // The reverse of the test above: anyone may write the file, but nobody may create one beside
    // it. The message therefore names the folder and not just the file.
    OpenFolder folder;
    writeBytes(folder.file("a.cpp"), oneChange);
    ::chmod(QFile::encodeName(folder.file("a.cpp")).constData(), 0666);
    ::chmod(QFile::encodeName(folder.path()).constData(), 0555);

    // The folder gets its write bit back right after the run and before the checks. A failed check
    // leaves the function at once, and QTemporaryDir could not then empty the folder.
    const Result result = korvaltUnprivileged({"a.cpp"}, folder.path());
    ::chmod(QFile::encodeName(folder.path()).constData(), 0755);
    QCOMPARE(result.err, "Unable to open file 'a.cpp' for writing: cannot create a file in '" +
                             QFile::encodeName(folder.path()) + "': Permission denied\n");
    QCOMPARE(result.status, 2);
    QCOMPARE(readBytes(folder.file("a.cpp")), oneChange);
    QCOMPARE(folderEntries(folder.path()), QStringList{"a.cpp"});
}

void KorvaltTest::readOnlyFileReportedInDiffMode()
{
    // The same read-only file that a normal run refuses: for -diff the right to read has to be
    // enough.
    OpenFolder folder;
    writeBytes(folder.file("a.cpp"), oneChange);
    ::chmod(QFile::encodeName(folder.file("a.cpp")).constData(), 0444);
    const Result result = korvaltUnprivileged({"-diff", "a.cpp"}, folder.path());
    QCOMPARE(result.out, QByteArray("diff a.cpp\n2c2\n<VERIFY(a);\n---\n>QVERIFY(a);\n"));
    QCOMPARE(result.status, 0);
    QCOMPARE(readBytes(folder.file("a.cpp")), oneChange);
}

void KorvaltTest::keepsPermissionsAndOwner()
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath("a.cpp"));
    writeBytes(dir.filePath("a.cpp"), oneChange);
    // Root may write a read-only file, and may give it to another owner.
    const mode_t mode = runningAsRoot() ? 0444 : 0640;
    ::chmod(path.constData(), mode);
    if (runningAsRoot())
        QCOMPARE(::chown(path.constData(), 65534, 65534), 0);
    // Taken after the mode and the owner are set, so it holds what the ported file has to show. A
    // file that replaced the old one would otherwise belong to whoever ran korvalt.
    const struct stat before = statOf(dir.filePath("a.cpp"));

    const Result result = korvalt({"a.cpp"}, dir.path());
    QCOMPARE(result.status, 0);
    QCOMPARE(readBytes(dir.filePath("a.cpp")), oneChangePorted);
    const struct stat after = statOf(dir.filePath("a.cpp"));
    // st_mode also holds the kind of file; the mask leaves the permission bits with setuid, setgid
    // and sticky.
    QCOMPARE(after.st_mode & 07777, mode);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
}

// A file of root's that the user may write as a member of its group: written in place, since a
// replacement could not be given to root, and kept in root's hands and the group's.
void KorvaltTest::sharedFileKeepsOwnerAndGroup()
{
    if (!runningAsRoot())
        QSKIP("needs root to set up the owners");
    OpenFolder folder;
    const QByteArray path = QFile::encodeName(folder.file("a.cpp"));
    writeBytes(folder.file("a.cpp"), "int a;\r\nVERIFY(a);\r\n");
    QCOMPARE(::chown(path.constData(), 0, sharedGroup), 0);
    QCOMPARE(::chmod(path.constData(), 0664), 0);
    // The folder belongs to the group as well and lets it create files. So it is not a lack of
    // rights in the folder that decides how the file is written, but the owner.
    QCOMPARE(::chown(QFile::encodeName(folder.path()).constData(), 0, sharedGroup), 0);
    QCOMPARE(::chmod(QFile::encodeName(folder.path()).constData(), 0775), 0);
    const struct stat before = statOf(folder.file("a.cpp"));

    const Result result = runProcess(asTestUser(KORVALT_PATH) << "a.cpp", folder.path());
    QCOMPARE(result.err, QByteArray("a.cpp: 1 change made.\n"));
    QCOMPARE(result.status, 0);
    QCOMPARE(readBytes(folder.file("a.cpp")), QByteArray("int a;\r\nQVERIFY(a);\r\n"));
    const struct stat after = statOf(folder.file("a.cpp"));
    QCOMPARE(after.st_uid, uid_t(0));
    QCOMPARE(after.st_gid, sharedGroup);
    QCOMPARE(after.st_mode & 07777, mode_t(0664));
    // The same inode proves that the text was written into the old file. With a replacement it
    // would differ, even if owner and mode had been set right.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(folderEntries(folder.path()), QStringList{"a.cpp"});
}

void KorvaltTest::symbolicLinkStaysLink()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    writeBytes(dir.filePath("sub/real.cpp"), oneChange);
    // The target is relative to the link's own folder, so korvalt, given the link, has to find the
    // real file in another folder.
    QVERIFY(QFile::link("sub/real.cpp", dir.filePath("link.cpp")));

    const Result result = korvalt({"link.cpp"}, dir.path());
    QCOMPARE(result.err, QByteArray("link.cpp: 1 change made.\n"));
    QVERIFY(QFileInfo(dir.filePath("link.cpp")).isSymLink());
    // symLinkTarget gives an absolute path, hence the comparison with the full name. Replacing the
    // link by a regular file would leave real.cpp with its old text; a file left over from the
    // write would show up in sub.
    QCOMPARE(QFile::symLinkTarget(dir.filePath("link.cpp")), dir.filePath("sub/real.cpp"));
    QCOMPARE(readBytes(dir.filePath("sub/real.cpp")), oneChangePorted);
    QCOMPARE(folderEntries(dir.filePath("sub")), QStringList{"real.cpp"});
}

// Only a.cpp is given, and the result is read through b.cpp. Renaming a new file over a.cpp would
// give that name another inode and leave the old text under b.cpp.
void KorvaltTest::hardLinksShareNewText()
{
    QTemporaryDir dir;
    writeBytes(dir.filePath("a.cpp"), oneChange);
    QCOMPARE(::link(QFile::encodeName(dir.filePath("a.cpp")).constData(),
                    QFile::encodeName(dir.filePath("b.cpp")).constData()),
             0);

    const Result result = korvalt({"a.cpp"}, dir.path());
    QCOMPARE(result.err, QByteArray("a.cpp: 1 change made.\n"));
    QCOMPARE(readBytes(dir.filePath("b.cpp")), oneChangePorted);
    QCOMPARE(statOf(dir.filePath("a.cpp")).st_ino, statOf(dir.filePath("b.cpp")).st_ino);
}

// The tests need no window, so they run on a QCoreApplication and work without a display.
QTEST_GUILESS_MAIN(KorvaltTest)
#include "tst_korvalt.moc"
