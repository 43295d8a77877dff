// SPDX-License-Identifier: MIT
// The recovery journal: its replay is the document's text after any edits, a journal cut short
// or damaged gives back what it holds up to its last whole record, and it is as private as the
// user's files.
#include "documentjournal.h"
#include "journalfile.h"
#include "journaltext.h"
#include "lineendtable.h"
#include "piecetable.h"
#include "textsearch.h"

#include "editortest.h"

#include <QDataStream>
#include <QDateTime>
#include <QDirIterator>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

// What the journal at `path` gives back, as the document's journal text.
QString replayed(const QString &path, const QString &baseText)
{
    const JournalContents contents = readJournal(path);
    if (!contents.readable)
        return QStringLiteral("(not readable)");
    return contents.pieces.text(baseText);
}

QString wholeText(const QTextDocument &document)
{
    return JournalText::of(&document, 0, document.characterCount() - 1);
}

// A document as the editor holds a file: kept bytes, and lines of mixed ends.
void loadMixed(QTextDocument &document)
{
    QString text = QString::fromUtf8("caf\xc3\xa9\r\nline two\nthree") + QChar(0xdcff) +
                   QString::fromUtf8("\rfour \xf0\x9f\x98\x80\r\n\r\nsix\n");
    const LineEndTable::Split split = LineEndTable::split(text);
    document.setPlainText(text);
    LineEndTable::apply(&document, split);
}

JournalBase baseOf(const QTextDocument &document)
{
    JournalBase base;
    base.untitled = false;
    base.path = QStringLiteral("/a/file.txt");
    base.hash = QByteArray(16, 'h');
    base.baseLength = document.characterCount() - 1;
    base.processId = 42;
    base.startedMs = 1000;
    return base;
}

// The types and payloads of the records after a journal's first line, framed as documented: the
// length of type and payload, big-endian, the type, the payload, and zlib's CRC-32 of type and
// payload. False for bytes framed any other way.
bool recordsOf(const QByteArray &bytes, QByteArray *types, QByteArrayList *payloads)
{
    const QByteArray start("FOLIVANT JOURNAL 1\n");
    const auto number = [&bytes](TextIndex at) {
        quint32 value = 0;
        for (TextIndex i = at; i < at + 4; ++i)
            value = value << 8 | static_cast<quint8>(bytes.at(i));
        return qint64(value);
    };
    if (!bytes.startsWith(start))
        return false;
    for (TextIndex at = start.size(); at < bytes.size();) {
        if (bytes.size() - at < 9 || number(at) == 0 || number(at) > bytes.size() - at - 8)
            return false;
        const QByteArray body = bytes.mid(at + 4, static_cast<TextIndex>(number(at)));
        at += 4 + body.size();
        if (quint64(number(at)) != crc32(0, reinterpret_cast<const Bytef *>(body.constData()),
                                         static_cast<uInt>(body.size())))
            return false;
        at += 4;
        types->append(body.at(0));
        payloads->append(body.mid(1));
    }
    return true;
}

// Runs `command` as an ordinary user of no group of root's, as another user on the machine
// would.
bool asOrdinaryUser(const QStringList &command)
{
    return runProcess(QStringList{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"} +
                          command,
                      QDir::tempPath())
               .status == 0;
}

// Every regular file below `folder`, links not followed.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator walk(folder, QDir::Files | QDir::Hidden | QDir::System,
                      QDirIterator::Subdirectories);
    while (walk.hasNext())
        files << walk.next();
    files.sort();
    return files;
}

} // namespace

class JournalTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void replayEqualsTheText();
    void pieceTableAgainstAString();
    void cutAndDamagedJournals_data();
    void cutAndDamagedJournals();
    void numbersThatOverflowAreDamage();
    void recordsAsDocumented();
    void privateToTheUser();
    void lockTellsALiveEditor();
    void unwritableFolderIsSaidOnce();
    void foldersOthersControlAreRefused_data();
    void foldersOthersControlAreRefused();
    void linksAboveTheStateFolder_data();
    void linksAboveTheStateFolder();

private:
    QTemporaryDir state;
};

void JournalTest::initTestCase()
{
    qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
}

// Thousands of random edits of every kind the window makes; after each batch the journal, read
// back from the disk, gives the document's text.
void JournalTest::replayEqualsTheText()
{
    QTextDocument document;
    document.documentLayout(); // without a layout the document reports no changes
    loadMixed(document);
    const QString baseText = wholeText(document);
    DocumentJournal journal(&document, [](const QString &message) { QFAIL(qPrintable(message)); });
    journal.start(baseOf(document), QByteArray("the file's bytes"));
    QRandomGenerator random(20261231);
    const QStringList insertions = {"x",          "\n",
                                    "two\nlines", QString(QChar(0xdc80)),
                                    "\xc3\xa9",   QString::fromUtf8("\xf0\x9f\x98\x80"),
                                    "p\nq\nr\n",  "  "};
    for (int step = 0; step < 3000; ++step) {
        const int length = document.characterCount() - 1;
        QTextCursor cursor(&document);
        const int a = static_cast<int>(random.bounded(length + 1));
        const int b = static_cast<int>(random.bounded(length + 1));
        switch (random.bounded(8)) {
        case 0: // typing, or a paste, at one place
            cursor.setPosition(a);
            LineEndTable::insertText(cursor, insertions.at(random.bounded(insertions.size())));
            break;
        case 1: // a deletion
            cursor.setPosition(qMin(a, b));
            cursor.setPosition(qMin(qMax(a, b), qMin(a, b) + 40), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            break;
        case 2: // a replacement of a selection
            cursor.setPosition(a);
            cursor.setPosition(b, QTextCursor::KeepAnchor);
            LineEndTable::insertText(cursor, insertions.at(random.bounded(insertions.size())));
            break;
        case 3:
            document.undo();
            break;
        case 4:
            document.redo();
            break;
        case 5: // a break typed
            cursor.setPosition(a);
            LineEndTable::insertBreak(cursor);
            break;
        case 6:
            if (random.bounded(20) == 0)
                replaceEveryMatch(&document, "e", "E\n", SearchOptions());
            break;
        default: // Backspace at the start of a line: two lines joined
            cursor.setPosition(document.findBlock(a).position());
            cursor.deletePreviousChar();
            break;
        }
        if (step % 250 == 249) {
            journal.waitForWrites();
            QCOMPARE(replayed(journal.path(), baseText), wholeText(document));
        }
    }
    journal.waitForWrites();
    QCOMPARE(replayed(journal.path(), baseText), wholeText(document));
    const JournalContents contents = readJournal(journal.path());
    QVERIFY(!contents.damaged);
    QCOMPARE(contents.baseBytes.value_or(QByteArray()), QByteArray("the file's bytes"));

    // The text and line ends come back as the document has them.
    const JournalText::Lines lines = JournalText::lines(wholeText(document));
    QTextDocument rebuilt;
    rebuilt.setPlainText(lines.text);
    LineEndTable::Split split;
    split.others = lines.ownEnds;
    LineEndTable::apply(&rebuilt, split);
    QCOMPARE(LineEndTable::text(&rebuilt, LineEnd::LineFeed),
             LineEndTable::text(&document, LineEnd::LineFeed));
}

void JournalTest::pieceTableAgainstAString()
{
    QRandomGenerator random(7);
    QString expected = QStringLiteral("0123456789");
    PieceTable table(expected.size());
    const QString base = expected;
    for (int step = 0; step < 5000; ++step) {
        const auto position = static_cast<int>(random.bounded(expected.size() + 1));
        const auto removed = static_cast<int>(random.bounded(expected.size() - position + 1));
        const QString inserted =
            QString(static_cast<int>(random.bounded(4)), QChar('a' + step % 26));
        QVERIFY(table.replace(position, qMin(removed, 5), inserted));
        expected.replace(position, qMin(removed, 5), inserted);
        QCOMPARE(table.length(), qint64(expected.size()));
    }
    QCOMPARE(table.text(base), expected);
    QVERIFY(!table.replace(expected.size(), 1, "x"));
    QVERIFY(!table.replace(-1, 0, "x"));
}

void JournalTest::cutAndDamagedJournals_data()
{
    QTest::addColumn<QString>("damage"); // "cut N" bytes from the end, or "flip N" from the end
    QTest::addColumn<QString>("text");   // what comes back
    QTest::addColumn<bool>("damaged");

    // The journal: base "abc", then edits giving "abcX", "abcXY", "abcXYZ".
    QTest::newRow("whole") << "cut 0"
                           << "abcXYZ" << false;
    QTest::newRow("last record cut inside") << "cut 5"
                                            << "abcXY" << true;
    QTest::newRow("last record's checksum cut") << "cut 1"
                                                << "abcXY" << true;
    QTest::newRow("two records cut") << "cut 60"
                                     << "abcX" << true;
    QTest::newRow("a byte of the last record flipped") << "flip 10"
                                                       << "abcXY" << true;
    QTest::newRow("a byte of the first edit flipped") << "flip 100"
                                                      << "abc" << true;
}

void JournalTest::cutAndDamagedJournals()
{
    QFETCH(QString, damage);
    QFETCH(QString, text);
    QFETCH(bool, damaged);
    QTextDocument document;
    document.documentLayout();
    document.setPlainText("abc");
    DocumentJournal journal(&document, [](const QString &) {});
    journal.start(baseOf(document), std::nullopt);
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    for (const char *typed : {"X", "Y", "Z"})
        cursor.insertText(typed);
    journal.waitForWrites();
    QFile file(journal.path());
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const int amount = damage.section(' ', 1).toInt();
    QVERIFY(amount < bytes.size());
    if (damage.startsWith("cut"))
        bytes.chop(amount);
    else
        bytes[bytes.size() - amount] = static_cast<char>(bytes.at(bytes.size() - amount) ^ 0x40);
    const QString copy = state.filePath("copy.journal");
    writeBytes(copy, bytes);
    const JournalContents contents = readJournal(copy);
    QVERIFY(contents.readable);
    QCOMPARE(contents.damaged, damaged);
    QCOMPARE(contents.pieces.text("abc"), text);

    // Not a journal at all, or its base lost: nothing to read.
    writeBytes(copy, bytes.left(30));
    QVERIFY(!readJournal(copy).readable);
    writeBytes(copy, "some other file\n");
    QVERIFY(!readJournal(copy).readable);
}

// Whatever a damaged journal says, reading it back stops at its last sound record.
void JournalTest::numbersThatOverflowAreDamage()
{
    const QString path = state.filePath("overflow.journal");
    JournalBase base;
    QString problem;
    {
        JournalFile file;
        QVERIFY(file.create(path, base, &problem));
        QVERIFY(file.appendEdit(0, 0, "hello", &problem));
        QVERIFY(file.appendEdit(std::numeric_limits<qint64>::max(), 2, "x", &problem));
        QVERIFY(file.appendEdit(5, 0, "!", &problem));
    }
    JournalContents contents = readJournal(path);
    QVERIFY(contents.readable);
    QVERIFY(contents.damaged);
    QCOMPARE(contents.pieces.text(QString()), QString("hello"));

    const PieceTable hostile = PieceTable::fromPieces(
        0, {{false, qint64(1) << 62, (qint64(1) << 62) + (qint64(1) << 61)}}, "abc");
    {
        JournalFile file;
        QVERIFY(file.rewrite(path, base, QByteArray(), hostile, &problem));
    }
    contents = readJournal(path);
    QVERIFY(contents.readable);
    QVERIFY(contents.damaged);
    QCOMPARE(contents.pieces.length(), qint64(0));
    QVERIFY(contents.pieces.sameAsBase());
}

// A journal left by one version is recovered by the next: its records are as documented, read
// here by a reader of the test's own.
void JournalTest::recordsAsDocumented()
{
    const QString path = state.filePath("documented.journal");
    JournalBase base;
    base.baseLength = 3;
    QString problem;
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    JournalFile file;
    QVERIFY(file.create(path, base, &problem));
    QVERIFY(file.appendBaseBytes("abc", &problem));
    QVERIFY(file.appendEdit(2, 1, QStringLiteral("xy"), &problem));
    QByteArray types;
    QByteArrayList payloads;
    QVERIFY(recordsOf(readBytes(path), &types, &payloads));
    QCOMPARE(types, QByteArray("BYE"));
    QDataStream edit(payloads.at(2));
    edit.setVersion(QDataStream::Qt_5_15);
    qint64 position = -1;
    qint64 removed = -1;
    QString inserted;
    qint64 when = 0;
    edit >> position >> removed >> inserted >> when;
    QVERIFY(edit.status() == QDataStream::Ok && edit.atEnd());
    QCOMPARE(position, qint64(2));
    QCOMPARE(removed, qint64(1));
    QCOMPARE(inserted, QStringLiteral("xy"));
    QVERIFY(when >= before && when <= QDateTime::currentMSecsSinceEpoch());

    PieceTable pieces(3);
    QVERIFY(pieces.replace(2, 1, QStringLiteral("xy")));
    QVERIFY(file.rewrite(path, base, QByteArray("abc"), pieces, &problem));
    types.clear();
    payloads.clear();
    QVERIFY(recordsOf(readBytes(path), &types, &payloads));
    QCOMPARE(types, QByteArray("BYP"));
    file.remove();
}

void JournalTest::privateToTheUser()
{
    QTemporaryDir own;
    qputenv("XDG_STATE_HOME", own.path().toLocal8Bit());
    QTextDocument document;
    DocumentJournal journal(&document, [](const QString &) {});
    JournalBase base;
    journal.start(base, QByteArray());
    QVERIFY(journal.path().startsWith(own.path() + "/Folivant/untitled-"));
    QCOMPARE(statOf(own.path() + "/Folivant").st_mode & 0777, 0700u);
    QCOMPARE(statOf(journal.path()).st_mode & 0777, 0600u);
    journal.remove();
    QCOMPARE(folderEntries(own.path() + "/Folivant"), QStringList());
    qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
}

// The lock is the process's: another process sees it while the journal is held, and no more
// once the holder is gone, whatever became of its process id.
void JournalTest::lockTellsALiveEditor()
{
    QTextDocument document;
    DocumentJournal journal(&document, [](const QString &) {});
    journal.start(JournalBase(), QByteArray());
    const QString path = journal.path();
    const auto heldFromAnotherProcess = [&path] {
        return runProcess({"flock", "-n", "-s", path, "true"}, QDir::tempPath()).status != 0;
    };
    QVERIFY(heldFromAnotherProcess());
    QVERIFY(JournalFile::heldByAnother(path));
    const QString kept = path + ".kept";
    QVERIFY(QFile::copy(path, kept));
    QVERIFY(!JournalFile::heldByAnother(kept));
    journal.remove();
    QVERIFY(!QFile::exists(path));
}

void JournalTest::unwritableFolderIsSaidOnce()
{
    QTemporaryDir other;
    // Root writes into a read-only folder: the test acts as another user.
    if (runningAsRoot()) {
        QVERIFY(::chown(QFile::encodeName(other.path()).constData(), 65534, 65534) == 0);
        QVERIFY(::setegid(65534) == 0);
        QVERIFY(::seteuid(65534) == 0);
    }
    const auto asBefore = qScopeGuard([] {
        if (::geteuid() != ::getuid()) {
            QVERIFY(::seteuid(0) == 0);
            QVERIFY(::setegid(0) == 0);
        }
    });
    qputenv("XDG_STATE_HOME", other.path().toLocal8Bit());
    QDir().mkpath(other.path() + "/Folivant");
    QVERIFY(::chmod(QFile::encodeName(other.path() + "/Folivant").constData(), 0500) == 0);
    QTextDocument document;
    document.documentLayout();
    QStringList said;
    DocumentJournal journal(&document, [&said](const QString &message) { said << message; });
    journal.start(JournalBase(), QByteArray());
    QTextCursor cursor(&document);
    for (int i = 0; i < 20; ++i)
        cursor.insertText("x");
    // Said once the disk has answered, from the event loop.
    QTRY_COMPARE(said,
                 QStringList{"Unsaved changes are not being kept for recovery: Permission denied"});
    QCOMPARE(document.toPlainText(), QString(20, 'x'));

    // Once the folder can be written again, the journal starts again, whole, at the next edit
    // after a pause between tries.
    QVERIFY(::chmod(QFile::encodeName(other.path() + "/Folivant").constData(), 0700) == 0);
    cursor.insertText("y");
    // Written whole by the next try, although nothing more is typed.
    QTRY_VERIFY_WITH_TIMEOUT(!journal.path().isEmpty() && QFile::exists(journal.path()) &&
                                 replayed(journal.path(), QString()) == document.toPlainText(),
                             10000);
    QCOMPARE(document.toPlainText(), QString(20, 'x') + "y");
    QCOMPARE(said.size(), 1);
    qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
}

void JournalTest::foldersOthersControlAreRefused_data()
{
    // What the ordinary user does in `shared`, a sticky folder open to all (or as `sharedMode`
    // says), that root's state folder names; `target` is a folder of root's.
    QTest::addColumn<QStringList>("planted");
    QTest::addColumn<int>("sharedMode");
    QTest::addColumn<QString>("refusal"); // a part of the reason
    QTest::addColumn<bool>("leftBehind"); // journals lie there already
    QTest::addColumn<QString>("repair");  // what root does to make the folder its own
    QTest::newRow("a link to a folder of root's")
        << QStringList{"ln -s ../target shared/Folivant"} << 01777 << "is a symbolic link" << false
        << "rm shared/Folivant";
    QTest::newRow("a folder of the user's open to all")
        << QStringList{"mkdir shared/Folivant", "chmod 777 shared/Folivant"} << 01777
        << "belongs to another user" << false << "rm -r shared/Folivant";
    QTest::newRow("a folder of the user's holding journals")
        << QStringList{"mkdir -m 777 shared/Folivant", "touch shared/Folivant/0123.journal"}
        << 01777 << "belongs to another user" << true << "rm -r shared/Folivant";
    QTest::newRow("a state folder the user owns")
        << QStringList{"mkdir shared/mine", "mkdir -m 777 shared/mine/Folivant"} << 01777
        << "which holds" << false << "chown -R 0:0 shared/mine";
    QTest::newRow("a state folder others may write in, not sticky")
        << QStringList{} << 0777 << "Other users may write in" << false << "chmod 755 shared";
}

// A folder that another user controls is neither written in nor changed: no journal goes there
// and none is read from there, the user is told why, and the editing goes on.
void JournalTest::foldersOthersControlAreRefused()
{
    if (!runningAsRoot())
        QSKIP("Another user's folders are planted by root acting as that user: run as root.");
    QFETCH(QStringList, planted);
    QFETCH(int, sharedMode);
    QFETCH(QString, refusal);
    QFETCH(bool, leftBehind);
    QFETCH(QString, repair);
    QTemporaryDir top;
    QVERIFY(::chmod(QFile::encodeName(top.path()).constData(), 0755) == 0);
    QVERIFY(QDir(top.path()).mkpath("shared") && QDir(top.path()).mkpath("target"));
    QVERIFY(::chmod(QFile::encodeName(top.filePath("shared")).constData(),
                    static_cast<mode_t>(sharedMode)) == 0);
    QVERIFY(::chmod(QFile::encodeName(top.filePath("target")).constData(), 0755) == 0);
    writeBytes(top.filePath("target/kept"), "root's");
    for (const QString &step : planted)
        QVERIFY2(asOrdinaryUser({"sh", "-c", "cd '" + top.path() + "' && " + step}),
                 qPrintable(step));
    const QString stateFolder =
        top.filePath(planted.join(' ').contains("shared/mine") ? "shared/mine" : "shared");
    qputenv("XDG_STATE_HOME", QFile::encodeName(stateFolder));
    const auto asBefore =
        qScopeGuard([this] { qputenv("XDG_STATE_HOME", state.path().toLocal8Bit()); });
    const QStringList before = filesBelow(top.path());

    QTextDocument document;
    document.documentLayout();
    QStringList said;
    DocumentJournal journal(&document, [&said](const QString &message) { said << message; });
    QSignalSpy refused(&journal, SIGNAL(folderRefused(QString, QString)));
    journal.start(JournalBase(), QByteArray());
    QTextCursor cursor(&document);
    for (int i = 0; i < 5; ++i)
        cursor.insertText("x");
    QCOMPARE(document.toPlainText(), QString(5, 'x'));
    QVERIFY(journal.path().isEmpty());
    QCOMPARE(filesBelow(top.path()), before);
    QCOMPARE(statOf(top.filePath("target")).st_mode & 07777, 0755u);
    // Whatever the user planted is as it was; nothing of root's was made.
    const QString journals = stateFolder + "/Folivant";
    QVERIFY(!QFileInfo::exists(journals) || statOf(journals).st_uid == 65534);
    QTRY_COMPARE(refused.count(), 1);
    const QString brief = refused.first().at(0).toString();
    const QString reason = refused.first().at(1).toString();
    QCOMPARE(brief, leftBehind
                        ? QString("Unsaved changes are not being kept; earlier recovery data is "
                                  "not read")
                        : QString("Unsaved changes are not being kept"));
    QVERIFY2(reason.startsWith("Unsaved changes are not being kept for recovery: ") &&
                 reason.contains(refusal),
             qPrintable(reason));
    QCOMPARE(reason.contains("is neither read nor removed"), leftBehind);
    // Said in the status bar only: no passing message besides.
    QCOMPARE(said, QStringList());

    // A journal file is not made there by any other way either.
    JournalFile file;
    QString problem;
    QVERIFY(!file.create(journals + "/direct.journal", JournalBase(), &problem));
    QCOMPARE(problem, reason.mid(reason.indexOf(": ") + 2).section(" The recovery data", 0, 0));
    QCOMPARE(filesBelow(top.path()), before);

    // Once the folder is root's own, the journal starts again, whole, and the refusal ends.
    QCOMPARE(runProcess({"sh", "-c", repair}, top.path()).status, 0);
    cursor.insertText("y");
    QTRY_VERIFY_WITH_TIMEOUT(!journal.path().isEmpty() &&
                                 replayed(journal.path(), QString()) == document.toPlainText(),
                             10000);
    QVERIFY(journal.path().startsWith(journals + "/untitled-"));
    QCOMPARE(statOf(journals).st_mode & 0777, 0700u);
    QTRY_COMPARE(refused.count(), 2);
    QCOMPARE(refused.last(), (QVariantList{QString(), QString()}));
    QCOMPARE(said, QStringList());
}

void JournalTest::linksAboveTheStateFolder_data()
{
    QTest::addColumn<QString>("linkOwner");  // of `shared/home`, a link to `real`
    QTest::addColumn<QString>("stateBelow"); // the state folder, below `shared`
    QTest::addColumn<QString>("refusal");    // empty where the journal is kept
    QTest::newRow("a link of root's above") << "root"
                                            << "home/state" << QString();
    QTest::newRow("a link of another user's above")
        << "nobody"
        << "home/state"
        << "is a symbolic link that belongs to another user";
    QTest::newRow("the state folder itself a link") << "root"
                                                    << "home"
                                                    << "is a symbolic link;";
}

// A home reached through a link that root or the user made is the user's; one that another
// user's link leads to is not, nor is a state folder that is itself a link.
void JournalTest::linksAboveTheStateFolder()
{
    if (!runningAsRoot())
        QSKIP("Another user's link is planted by root acting as that user: run as root.");
    QFETCH(QString, linkOwner);
    QFETCH(QString, stateBelow);
    QFETCH(QString, refusal);
    QTemporaryDir top;
    QVERIFY(::chmod(QFile::encodeName(top.path()).constData(), 0755) == 0);
    QVERIFY(QDir(top.path()).mkpath("shared") && QDir(top.path()).mkpath("real/state"));
    QVERIFY(::chmod(QFile::encodeName(top.filePath("shared")).constData(), 01777) == 0);
    const QStringList link{"ln", "-s", top.filePath("real"), top.filePath("shared/home")};
    if (linkOwner == "root")
        QCOMPARE(runProcess(link, top.path()).status, 0);
    else
        QVERIFY(asOrdinaryUser(link));
    qputenv("XDG_STATE_HOME", QFile::encodeName(top.filePath("shared/" + stateBelow)));
    const auto asBefore =
        qScopeGuard([this] { qputenv("XDG_STATE_HOME", state.path().toLocal8Bit()); });

    QTextDocument document;
    DocumentJournal journal(&document, [](const QString &) {});
    QSignalSpy refused(&journal, SIGNAL(folderRefused(QString, QString)));
    journal.start(JournalBase(), QByteArray());
    if (refusal.isEmpty()) {
        QVERIFY(journal.path().startsWith(top.filePath("shared/home/state/Folivant/untitled-")));
        QCOMPARE(filesBelow(top.filePath("real")),
                 QStringList{top.filePath("real/state/Folivant/") +
                             QFileInfo(journal.path()).fileName()});
        QCoreApplication::processEvents();
        QCOMPARE(refused.count(), 0);
        return;
    }
    QVERIFY(journal.path().isEmpty());
    QCOMPARE(filesBelow(top.filePath("real")), QStringList());
    QTRY_COMPARE(refused.count(), 1);
    const QString reason = refused.first().at(1).toString();
    QVERIFY2(reason.contains(refusal), qPrintable(reason));
}

FOLIVANT_TEST_MAIN(JournalTest)
#include "tst_journal.moc"
