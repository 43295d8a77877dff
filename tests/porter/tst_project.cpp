// SPDX-License-Identifier: MIT
// korvalt on a whole project: folders walked, names from a list, and -patch applied for real with
// git apply and patch -p1, which must give exactly the files that write mode gives.
#include "filesupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

namespace {

const QByteArray oneChange = "int a;\nVERIFY(a);\n";

using Result = ProcessResult;

Result run(const QString &folder, const QString &program, const QStringList &arguments,
           const QByteArray &input = QByteArray())
{
    return runProcess(QStringList{program} + arguments, folder, ProcessOptions{{}, input, {}});
}

Result korvalt(const QString &folder, const QStringList &arguments,
               const QByteArray &input = QByteArray())
{
    return run(folder, KORVALT_PATH, arguments, input);
}

bool shell(const QString &folder, const QString &script)
{
    return run(folder, "sh", {"-c", "set -e; " + script}).status == 0;
}

// The "diff NAME" lines of a -diff report: the names in the order they were handled.
QByteArray namesOf(const QByteArray &report)
{
    QByteArray names;
    for (const QByteArray &line : report.split('\n')) {
        if (line.startsWith("diff "))
            names += line.mid(5) + ' ';
    }
    return names.trimmed();
}

// Every file below `folder`, with its bytes, as one text to compare.
QByteArray snapshot(const QString &folder)
{
    return run(folder, "sh",
               {"-c", "find . -type f -print0 | sort -z | xargs -0 -r sh -c 'for f; do printf "
                      "\"== %s\\n\" \"$f\"; cat \"$f\"; done' sh"})
        .out;
}

} // namespace

class ProjectTest : public QObject
{
    Q_OBJECT

private slots:
    void folders_data();
    void folders();
    void namesFromAList_data();
    void namesFromAList();
    void ownFilesAreNotPorted();
    void nothingToCheckOrPatch_data();
    void nothingToCheckOrPatch();
    void unreadableNamesEndTheRun_data();
    void unreadableNamesEndTheRun();
    void patchAppliesAsWriteModeWrites_data();
    void patchAppliesAsWriteModeWrites();
    void patchLeavesOutWhatItCannotHold();
    void sarifFindings();
    void listsTheRules();
    void jobsGiveTheSameOutput_data();
    void jobsGiveTheSameOutput();
    void jobsWithFewFilesOpen();
};

void ProjectTest::folders_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("names");

    QTest::newRow("a folder") << QStringList{"src"}
                              << QByteArray("src/a.cpp src/b.h src/build/e.cpp src/sub/c.cc "
                                            "src/sub/d.C");
    QTest::newRow("the working folder, hidden as it is")
        << QStringList{"."}
        << QByteArray("./src/a.cpp ./src/b.h ./src/build/e.cpp ./src/sub/c.cc ./src/sub/d.C");
    QTest::newRow("a hidden folder named")
        << QStringList{"src/.git"} << QByteArray("src/.git/x.cpp");
    QTest::newRow("a link to a file, named")
        << QStringList{"src/link.cpp"} << QByteArray("src/link.cpp");
    QTest::newRow("folders and files in order")
        << QStringList{"src/sub", "src/a.cpp", "src/sub"}
        << QByteArray("src/sub/c.cc src/sub/d.C src/a.cpp src/sub/c.cc src/sub/d.C");
    // With workers, the given names are told apart ahead of the walk.
    QTest::newRow("folders, files and links given, with workers")
        << QStringList{"-j", "4", "src/sub", "src/a.cpp", "src/dirlink", "src/link.cpp", "src/sub"}
        << QByteArray("src/sub/c.cc src/sub/d.C src/a.cpp src/dirlink/c.cc src/dirlink/d.C "
                      "src/link.cpp src/sub/c.cc src/sub/d.C");
    QTest::newRow("--exclude a folder by its name") << QStringList{"--exclude=build", "src"}
                                                    << QByteArray("src/a.cpp src/b.h src/sub/c.cc "
                                                                  "src/sub/d.C");
    QTest::newRow("--exclude across folders")
        << QStringList{"--exclude=**/*.C", "--exclude=*.h", "src"}
        << QByteArray("src/a.cpp src/build/e.cpp src/sub/c.cc");
    QTest::newRow("--include instead of the endings")
        << QStringList{"--include=*.txt", "src"} << QByteArray("src/notes.txt");
    QTest::newRow("--include a path")
        << QStringList{"--include=sub/*", "src"} << QByteArray("src/sub/c.cc src/sub/d.C");
    QTest::newRow("options after the mode, then --")
        << QStringList{"--exclude=sub", "--", "src"}
        << QByteArray("src/a.cpp src/b.h src/build/e.cpp");
}

// The walk is depth first in byte order; hidden entries below a folder, links to files, links to
// folders (a loop among them) and a pipe with a source's name are passed by.
void ProjectTest::folders()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, names);
    QTemporaryDir dir;
    QVERIFY(shell(dir.path(), "mkdir -p src/sub src/build src/.git; "
                              "for f in a.cpp b.h notes.txt .hidden.cpp .git/x.cpp sub/c.cc "
                              "sub/d.C build/e.cpp; do printf 'int a;\\nVERIFY(a);\\n' > src/$f; "
                              "done; ln -s a.cpp src/link.cpp; ln -s sub src/dirlink; "
                              "ln -s . src/loop; mkfifo src/sub/pipe.cc"));
    const Result result = korvalt(dir.path(), QStringList{"-diff"} + arguments);
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.status, 0);
    QCOMPARE(namesOf(result.out), names);
}

void ProjectTest::namesFromAList_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("names");

    QTest::newRow("lines on standard input")
        << QStringList{"--files-from=-"} << QByteArray("b.cpp\nsub\n\na b.cpp\n")
        << QByteArray("b.cpp sub/c.cpp a b.cpp");
    QTest::newRow("NUL bytes, as find -print0 gives them")
        << QStringList{"-0", "--files-from=-"} << QByteArray("new\nline.cpp\0b.cpp\0", 19)
        << QByteArray("$'new\\nline.cpp' b.cpp");
    QTest::newRow("a list file after the names given")
        << QStringList{"--files-from=list", "b.cpp"} << QByteArray() << QByteArray("b.cpp a b.cpp");
}

void ProjectTest::namesFromAList()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, names);
    QTemporaryDir dir;
    QVERIFY(shell(dir.path(), "mkdir sub; for f in b.cpp 'a b.cpp' 'new\nline.cpp' sub/c.cpp; do "
                              "printf 'VERIFY(a);\\n' > \"$f\"; done; printf 'a b.cpp\\n' > list"));
    const Result result = korvalt(dir.path(), QStringList{"-diff"} + arguments, input);
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.status, 0);
    QCOMPARE(namesOf(result.out), names);
}

// korvalt's own files beside a file are never ported, even when named.
void ProjectTest::ownFilesAreNotPorted()
{
    QTemporaryDir dir;
    writeBytes(dir.filePath(".a.cpp.new-Ab12Cd"), oneChange);
    const Result result = korvalt(dir.path(), {".a.cpp.new-Ab12Cd"});
    QCOMPARE(result.err, QByteArray(".a.cpp.new-Ab12Cd: not ported: it is a file that korvalt "
                                    "keeps beside another while writing it\n"));
    QCOMPARE(result.status, 0);
    QCOMPARE(readBytes(dir.filePath(".a.cpp.new-Ab12Cd")), oneChange);
}

void ProjectTest::nothingToCheckOrPatch_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("status");
    QTest::newRow("-check") << "-check" << 2;
    QTest::newRow("-patch") << "-patch" << 2;
    QTest::newRow("-diff") << "-diff" << 0;
}

// A folder without sources gives -check and -patch nothing to do: a usage error, so that a CI
// step whose list came out empty does not pass.
void ProjectTest::nothingToCheckOrPatch()
{
    QFETCH(QString, mode);
    QFETCH(int, status);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("empty"));
    writeBytes(dir.filePath("empty/readme.txt"), oneChange);
    const Result result = korvalt(dir.path(), {mode, "empty"});
    QCOMPARE(result.status, status);
    QCOMPARE(result.err.startsWith("Usage: "), status == 2);
}

void ProjectTest::unreadableNamesEndTheRun_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<bool>("firstPorted"); // a.cpp, named before the failure

    const QByteArray folderRefused =
        "Unable to open file 'locked' for reading: Permission denied\n";
    const QStringList names{"a.cpp", "locked", "c.cpp"};
    QTest::newRow("a folder, write mode")
        << names << QByteArray() << "a.cpp: 1 change made.\n" + folderRefused << true;
    QTest::newRow("a folder, write mode, eight workers")
        << QStringList{"-j", "8"} + names << QByteArray()
        << "a.cpp: 1 change made.\n" + folderRefused << true;
    QTest::newRow("a folder, -diff, eight workers")
        << QStringList{"-diff", "-j", "8"} + names
        << QByteArray("diff a.cpp\n2c2\n<VERIFY(a);\n---\n>QVERIFY(a);\n") << folderRefused
        << false;
    QTest::newRow("a folder below a folder")
        << QStringList{"a.cpp", "."} << QByteArray()
        << QByteArray("a.cpp: 1 change made.\n./a.cpp: 0 changes made.\n./c.cpp: 1 change made.\n"
                      "Unable to open file './locked' for reading: Permission denied\n")
        << true;
    QTest::newRow("a list, before any file")
        << QStringList{"--files-from=missing", "a.cpp"} << QByteArray()
        << QByteArray("Unable to open file 'missing' for reading: No such file or directory\n")
        << false;
}

// A folder or a list that cannot be read ends the run in its place, as a file does: the files
// named before it are written and reported, those after it are left as they were, and no file of
// korvalt's is left beside them. Run as a user that the folder's mode holds off.
void ProjectTest::unreadableNamesEndTheRun()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(bool, firstPorted);
    QTemporaryDir base;
    const QString folder = base.filePath("d");
    QVERIFY(shell(base.path(), "chmod 755 .; mkdir -p d/locked; printf 'int a;\\nVERIFY(a);\\n' "
                               "| tee d/a.cpp d/c.cpp d/locked/l.cpp >/dev/null"));
    if (runningAsRoot())
        QVERIFY(shell(base.path(),
                      QStringLiteral("chown -R %1:%2 d").arg(testUser).arg(testUserGroup)));
    QVERIFY(shell(folder, "chmod 000 locked"));
    const QStringList program =
        runningAsRoot() ? asTestUser(KORVALT_PATH) : QStringList{KORVALT_PATH};
    const Result result = runProcess(program + arguments, folder);
    QVERIFY(shell(folder, "chmod 755 locked"));
    QCOMPARE(result.err, err);
    QCOMPARE(result.out, out);
    QCOMPARE(result.status, 2);
    QCOMPARE(readBytes(folder + "/a.cpp"),
             firstPorted ? QByteArray("int a;\nQVERIFY(a);\n") : oneChange);
    QCOMPARE(readBytes(folder + "/locked/l.cpp"), oneChange);
    const bool walkedPastC = arguments.contains(".");
    QCOMPARE(readBytes(folder + "/c.cpp"),
             walkedPastC ? QByteArray("int a;\nQVERIFY(a);\n") : oneChange);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{"a.cpp", "c.cpp", "locked"}));
}

void ProjectTest::patchAppliesAsWriteModeWrites_data()
{
    QTest::addColumn<QString>("tool");
    QTest::newRow("git apply") << "git apply";
    QTest::newRow("patch -p1") << "patch -p1";
}

// The patch of a tree, applied to a copy, gives the files that write mode writes, byte for byte:
// line ends, Latin-1 bytes, a last line without a line feed, hunks near and far, names that git
// quotes, and names ending in a blank beside their twins without it, which the run leaves out
// and the patch must not reach.
void ProjectTest::patchAppliesAsWriteModeWrites()
{
    QFETCH(QString, tool);
    QTemporaryDir dir;
    QVERIFY(shell(dir.path(),
                  "mkdir -p tree/sub tree/vendor; cd tree; "
                  "for f in 'vendor/lib.cpp ' vendor/lib.cpp 'tab.cpp\\t' tab.cpp; do "
                  "printf 'VERIFY(a);\\n' > \"$(printf \"$f\")\"; done; "
                  "printf 'int a;\\nVERIFY(a);\\n' > plain.cpp; "
                  "printf 'int a;\\nVERIFY(a);' > no-final-newline.cpp; "
                  "printf 'int a;\\r\\nVERIFY(a);\\r\\nint b;\\r\\n' > crlf.cpp; "
                  "printf 'char c = \\351;\\nVERIFY(c == \"\\351\");\\n' > latin1.cpp; "
                  "printf 'VERIFY(a);\\n' > 'with space.cpp'; "
                  "printf 'VERIFY(a);\\n' > \"$(printf 'caf\\303\\251.cpp')\"; "
                  "printf 'VERIFY(a);\\n' > 'quote\"d.cpp'; "
                  "printf 'int unchanged;\\n' > unchanged.cpp; "
                  "{ echo 'VERIFY(1);'; for i in 1 2 3 4 5 6; do echo \"int n$i;\"; done; "
                  "echo 'VERIFY(2);'; for i in $(seq 1 20); do echo \"int m$i;\"; done; "
                  "echo 'COMPARE(a, b);'; echo 'int last;'; } > sub/hunks.cpp; "
                  "cd ..; cp -r tree written; cp -r tree patched"));
    // The walk passes by names whose ending is not a source's; these are named, their twins
    // left out.
    const QStringList twinsLeftOut{"--exclude=lib.cpp", "--exclude=tab.cpp", ".", "vendor/lib.cpp ",
                                   "tab.cpp\t"};
    const Result patch = korvalt(dir.filePath("tree"), QStringList{"-patch"} + twinsLeftOut);
    QCOMPARE(patch.err, QByteArray());
    QCOMPARE(patch.status, 1);
    // Named as "./NAME", which git apply refuses: the patch gives it without "./".
    QVERIFY(patch.out.contains("--- \"a/caf\\303\\251.cpp\"\n+++ \"b/caf\\303\\251.cpp\"\n"));
    QVERIFY(patch.out.contains("--- \"a/with space.cpp\"\n+++ \"b/with space.cpp\"\n"));
    QVERIFY(patch.out.contains("--- \"a/vendor/lib.cpp \"\n+++ \"b/vendor/lib.cpp \"\n"));
    QVERIFY(patch.out.contains("--- \"a/tab.cpp\\t\"\n+++ \"b/tab.cpp\\t\"\n"));
    QVERIFY(patch.out.contains("\\ No newline at end of file\n"));
    const Result written = korvalt(dir.filePath("written"), twinsLeftOut);
    QCOMPARE(written.status, 0);
    writeBytes(dir.filePath("port.diff"), patch.out);

    const Result applied = run(dir.filePath("patched"), "sh", {"-c", tool + " < ../port.diff"});
    QVERIFY2(applied.status == 0, (applied.out + applied.err).constData());
    QCOMPARE(snapshot(dir.filePath("patched")), snapshot(dir.filePath("written")));
    QVERIFY(snapshot(dir.filePath("patched")) != snapshot(dir.filePath("tree")));
    QCOMPARE(readBytes(dir.filePath("patched/vendor/lib.cpp")), QByteArray("VERIFY(a);\n"));
    QCOMPARE(readBytes(dir.filePath("patched/vendor/lib.cpp ")), QByteArray("QVERIFY(a);\n"));
}

// Names outside the working folder and files holding NUL bytes cannot stand in a patch: each is
// named, the others are in the patch, and the status says so.
void ProjectTest::patchLeavesOutWhatItCannotHold()
{
    QTemporaryDir dir;
    QVERIFY(shell(dir.path(), "mkdir work; printf 'VERIFY(a);\\n' > outside.cpp; "
                              "printf 'VERIFY(a);\\n' > work/in.cpp; "
                              "printf 'VERIFY(a);\\0\\n' > work/nul.cpp"));
    const QString absolute = dir.filePath("outside.cpp");
    const Result result =
        korvalt(dir.filePath("work"), {"-patch", "../outside.cpp", absolute, "nul.cpp", "in.cpp"});
    QCOMPARE(result.err, "../outside.cpp: left out of the patch: a patch names files below the "
                         "current folder\n" +
                             QFile::encodeName(absolute) +
                             ": left out of the patch: a patch names files below the current "
                             "folder\n"
                             "nul.cpp: left out of the patch: it holds NUL bytes\n");
    QCOMPARE(result.out, QByteArray("--- a/in.cpp\n+++ b/in.cpp\n@@ -1 +1 @@\n-VERIFY(a);\n"
                                    "+QVERIFY(a);\n"));
    QCOMPARE(result.status, 2);
}

// -check --format=sarif: valid against the OASIS schema, a result for each finding with its
// rule, line and column, and names that a URI cannot hold as they are percent-encoded.
void ProjectTest::sarifFindings()
{
    QTemporaryDir dir;
    QVERIFY(shell(dir.path(),
                  "printf '#include <QtTest/qttest_kde.h>\\nQTTEST_KDEMAIN(T, GUI)\\n"
                  "// caf\\351 QtTestData\\n' > \"$(printf 'a b:\\351.cpp')\"; "
                  "printf 'void T::f_data(QtTestTable &t)\\n{\\n    t.defineElement(\"int\",\\n"
                  "   \"n\");\\n}\\n' > table.cpp; printf 'VERIFY(a);\\n' > clean.cpp"));
    const QString absolute = dir.filePath("table.cpp");
    const Result result = korvalt(dir.path(), {"--format=sarif", "-check", ".", absolute});
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.status, 1);
    writeBytes(dir.filePath("report.sarif"), result.out);

    const QJsonDocument report = QJsonDocument::fromJson(result.out);
    QVERIFY(report.isObject());
    const QJsonObject sarifRun = report["runs"].toArray().first().toObject();
    QCOMPARE(sarifRun["tool"]["driver"]["name"].toString(), QString("korvalt"));
    QCOMPARE(sarifRun["columnKind"].toString(), QString("unicodeCodePoints"));
    QStringList rules;
    for (const QJsonValue rule : sarifRun["tool"]["driver"]["rules"].toArray())
        rules << rule["id"].toString();
    QCOMPARE(rules, (QStringList{"old-test-header", "old-macro", "old-type", "unported-call",
                                 "removed-table-parameter"}));
    QStringList results;
    for (const QJsonValue finding : sarifRun["results"].toArray()) {
        const QJsonObject location = finding["locations"][0]["physicalLocation"].toObject();
        results << finding["ruleId"].toString() + ' ' +
                       location["artifactLocation"]["uri"].toString() + ' ' +
                       location["artifactLocation"]["uriBaseId"].toString() + ':' +
                       QString::number(location["region"]["startLine"].toInt()) + ':' +
                       QString::number(location["region"]["startColumn"].toInt());
        QCOMPARE(finding["level"].toString(), QString("warning"));
    }
    const QString fileUri = "file://" + QString(QUrl::toPercentEncoding(absolute, "/"));
    QCOMPARE(results, (QStringList{"old-test-header ./a%20b%3A%E9.cpp SRCROOT:1:1",
                                   "old-macro ./a%20b%3A%E9.cpp SRCROOT:2:1",
                                   "old-type ./a%20b%3A%E9.cpp SRCROOT:3:9",
                                   "unported-call ./table.cpp SRCROOT:3:7",
                                   "removed-table-parameter ./table.cpp SRCROOT:3:5",
                                   "unported-call " + fileUri + " :3:7",
                                   "removed-table-parameter " + fileUri + " :3:5"}));
    QVERIFY(sarifRun["results"][2]["message"]["text"].toString().contains("old type 'QtTestData'"));

    if (!QFile::exists(SARIF_SCHEMA))
        QSKIP("the SARIF schema is not at " SARIF_SCHEMA "; it is checked where it is (CI)");
    // Debian's Python, where the scripts install python3-jsonschema.
    const QString python =
        QFile::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3") : "python3";
    const Result validated =
        run(dir.path(), python, {VALIDATE_SARIF, SARIF_SCHEMA, dir.filePath("report.sarif")});
    QVERIFY2(validated.status == 0, (validated.out + validated.err).constData());
}

// The fourteen rules in the order they run, then the kinds of -check findings by their SARIF ids.
void ProjectTest::listsTheRules()
{
    QTemporaryDir dir;
    const Result result = korvalt(dir.path(), {"--list-rules"});
    QCOMPARE(result.status, 0);
    QCOMPARE(result.err, QByteArray());
    const QList<QByteArray> lines = result.out.split('\n');
    QStringList names;
    for (int i = 0; i < 14; ++i) {
        QVERIFY2(lines.at(i).startsWith(QByteArray::number(i + 1) + ". "), lines.at(i).constData());
        names << QString::fromLatin1(
            lines.at(i).mid(lines.at(i).indexOf(' ') + 1).split(':').first());
    }
    QCOMPARE(names.first(), QString("table-parameter"));
    QCOMPARE(names.last(), QString("test-macros"));
    QCOMPARE(lines.at(14), QByteArray());
    for (const char *kind : {"old-test-header:", "old-macro:", "old-type:", "unported-call:",
                             "removed-table-parameter:"})
        QVERIFY2(result.out.contains("\n" + QByteArray(kind)), kind);
}

void ProjectTest::jobsGiveTheSameOutput_data()
{
    QTest::addColumn<QStringList>("mode");
    QTest::addColumn<bool>("failing"); // a file in the middle cannot be read
    QTest::addColumn<bool>("linked");  // files reached twice: by hard links, and named again
    QTest::newRow("write mode") << QStringList{} << false << false;
    QTest::newRow("write mode, files reached twice") << QStringList{} << false << true;
    QTest::newRow("-diff, files reached twice") << QStringList{"-diff"} << false << true;
    QTest::newRow("write mode, a failure in the middle") << QStringList{} << true << false;
    QTest::newRow("-diff") << QStringList{"-diff"} << false << false;
    QTest::newRow("-diff, a failure in the middle") << QStringList{"-diff"} << true << false;
    QTest::newRow("-check") << QStringList{"-check"} << false << false;
    QTest::newRow("-patch") << QStringList{"-patch"} << false << false;
}

// With eight workers every output is what one gives: the bytes on disk, the summaries and
// reports in the order of the names, the status, and a run that stops at a file it cannot read
// with the files before it written and those after it untouched.
void ProjectTest::jobsGiveTheSameOutput()
{
    QFETCH(QStringList, mode);
    QFETCH(bool, failing);
    QFETCH(bool, linked);
    QTemporaryDir dir;
    QRandomGenerator random(4242);
    const QList<QByteArray> vocabulary = {"VERIFY(a);",
                                          "COMPARE(a, b);",
                                          "int x = 0;",
                                          "QtTest::wait(10);",
                                          "QTTEST_KDEMAIN(T, GUI)",
                                          "*t.newData(\"row\") << 1;",
                                          "void T::f_data(QtTestTable &t)",
                                          "{",
                                          "}",
                                          "t.x = 1;",
                                          "// a comment",
                                          "#include <QtTest/qttest_kde.h>",
                                          "\r"};
    QVERIFY(QDir(dir.path()).mkpath("one/tree"));
    for (int folder = 0; folder < 12; ++folder) {
        const QString path = QStringLiteral("one/tree/f%1").arg(folder, 2, 10, QLatin1Char('0'));
        QVERIFY(QDir(dir.path()).mkpath(path));
        for (int file = 0; file < 15; ++file) {
            QByteArray text;
            const int lines = int(random.bounded(1, 60));
            for (int line = 0; line < lines; ++line)
                text += vocabulary.at(int(random.bounded(vocabulary.size()))) + '\n';
            writeBytes(dir.filePath(path + QStringLiteral("/t%1.cpp").arg(file)), text);
        }
    }
    if (failing)
        QVERIFY(shell(dir.filePath("one/tree"), "rm f06/t7.cpp; mkfifo f06/t7.cpp"));
    // Each second folder's first file also reached from the folder after it, and the folders
    // walked twice over where they are named again below.
    if (linked)
        QVERIFY(shell(dir.filePath("one/tree"), "for i in 0 2 4 6 8; do ln f0$i/t0.cpp "
                                                "f0$((i + 1))/t0b.cpp; done"));
    QVERIFY(shell(dir.path(), "cp -a one eight; cp -a one before"));

    // The folders in order, with the file that cannot be read named between them.
    QStringList names;
    for (int folder = 0; folder < 12; ++folder) {
        if (folder == 6 && failing)
            names << "tree/f06/t7.cpp";
        names << QStringLiteral("tree/f%1").arg(folder, 2, 10, QLatin1Char('0'));
        if (linked && folder % 4 == 3)
            names << QStringLiteral("tree/f%1/t3.cpp").arg(folder - 2, 2, 10, QLatin1Char('0'))
                  << QStringLiteral("tree/f%1").arg(folder - 1, 2, 10, QLatin1Char('0'));
    }
    const Result one = korvalt(dir.filePath("one"), mode + QStringList{"-j", "1"} + names);
    const Result eight = korvalt(dir.filePath("eight"), mode + QStringList{"--jobs=8"} + names);
    QCOMPARE(eight.status, one.status);
    QCOMPARE(eight.err, one.err);
    QCOMPARE(eight.out, one.out);
    QCOMPARE(snapshot(dir.filePath("eight")), snapshot(dir.filePath("one")));
    QCOMPARE(one.status, failing ? 2 : mode.isEmpty() || mode.first() == "-diff" ? 0 : 1);
    if (failing) {
        QVERIFY(one.err.endsWith("Unable to open file 'tree/f06/t7.cpp' for reading: Not a "
                                 "regular file\n"));
        if (mode.isEmpty()) {
            QVERIFY(one.err.contains("tree/f05/t9.cpp: "));
            QVERIFY(!one.err.contains("tree/f06/t0.cpp: "));
            QCOMPARE(snapshot(dir.filePath("one/tree/f07")),
                     snapshot(dir.filePath("before/tree/f07")));
        }
    }
    if (!failing && mode.isEmpty())
        QVERIFY(snapshot(dir.filePath("eight")).contains("QVERIFY(a);"));
}

// Eight workers and many folders where the process may open only 128 files: the files ahead of
// their turn, the batch and the folders kept share what there is.
void ProjectTest::jobsWithFewFilesOpen()
{
    QTemporaryDir dir;
    QVERIFY(shell(dir.path(), "for d in $(seq 1 60); do mkdir d$d; for i in $(seq 1 10); do "
                              "printf 'VERIFY(a);\\n' > d$d/f$i.cpp; done; done"));
    const Result result =
        run(dir.path(), "prlimit", {"--nofile=128", KORVALT_PATH, "-j", "8", "."});
    QCOMPARE(result.status, 0);
    QCOMPARE(result.err.count("1 change made."), 600);
    QCOMPARE(readBytes(dir.filePath("d60/f10.cpp")), QByteArray("QVERIFY(a);\n"));
}

QTEST_GUILESS_MAIN(ProjectTest)
#include "tst_project.moc"
