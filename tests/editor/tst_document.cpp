// SPDX-License-Identifier: MIT
// The document's life as a file: New, Open, Save, Save As and close, the save question,
// failures, and files that come back from a save with the bytes they had. Driven through the
// document's controller with scripted answers; the window's own part is in tst_windowfiles.
#include "documentjournal.h"
#include "documenttext.h"
#include "scriptedquestions.h"

#include <QGuiApplication>
#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Outcome = DocumentController::Outcome;
using Unsaved = DocumentQuestions::UnsavedChanges;

// The "[*]" is Qt's placeholder for the modified mark in a window title, so the expected title is
// the same for a clean and a changed document; the tests check isModified() on its own.
QString titleOf(const QString &name)
{
    return name + "[*] - Folivant";
}

// A document with unsaved changes: untitled, or opened from `path` first.
bool makeModified(ScriptedDocument &document, const QString &path = QString())
{
    // With an empty path the open is skipped and the document stays untitled. With a path, the
    // scripted open adds an "open" entry to the questions asked, which callers must allow for when
    // they compare the list.
    if (!path.isEmpty() && !document.open(path))
        return false;
    // A new cursor stands at the start of the text, so the word goes before what was loaded:
    // "old\n" becomes "changed old\n", and an untitled document holds just "changed ".
    QTextCursor(document.text()).insertText("changed ");
    return document.controller.isModified();
}

// Saves the document, which the test has made to fail, and checks that nothing changed.
void checkFailedSave(ScriptedDocument &document, const QString &path, const QByteArray &before,
                     const QString &reason, const QStringList &otherEntries = {})
{
    // Taken after the test's edits and before the save, so any difference later is the failed
    // save's doing.
    const DocumentSnapshot snapshot(document);
    // The answer has to be queued before save(), because the warning comes up while save() runs.
    document.questions.warning();
    QCOMPARE(document.controller.save(), Outcome::Failed);
    QVERIFY(document.questions.finished());
    QCOMPARE(document.questions.warnings(),
             QStringList{"Cannot write file " + path + ":\n" + reason + "."});
    QVERIFY(DocumentSnapshot(document) == snapshot);
    QVERIFY(document.controller.isModified());
    QCOMPARE(readBytes(path), before);
    // These are the entries that the test itself put beside the file. Anything more in the folder,
    // such as a temporary file left by the failed save, makes the comparison fail.
    QStringList entries = otherEntries;
    entries << QFileInfo(path).fileName();
    // The lists are compared in order, so the file's own name, appended last, has to be sorted in:
    // "b.txt", "a.txt" becomes "a.txt", "b.txt".
    entries.sort();
    QCOMPARE(folderEntries(QFileInfo(path).path()), entries);
    // A null cursor means that the failure path also took back any busy cursor it had set.
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

// While it lives, the process acts as an unprivileged user when it is root.
struct Unprivileged
{
    // The real user stays root and only the effective ids change, which is what lets the
    // destructor go back. For an ordinary user nothing is changed.
    Unprivileged()
    {
        if (runningAsRoot()) {
            // The group goes first: once the effective user is no longer root, the process may not
            // change to this group.
            QVERIFY(::setegid(65534) == 0);
            QVERIFY(::seteuid(65534) == 0);
        }
    }
    ~Unprivileged()
    {
        // The ids differ only when the constructor switched them, so no flag is needed. The order
        // is the reverse of the constructor's: root has to be back as the user before the group
        // can be set.
        if (::geteuid() != ::getuid()) {
            QVERIFY(::seteuid(0) == 0);
            QVERIFY(::setegid(0) == 0);
        }
    }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// that its namesake reads with QFETCH. The class has no data members, so a test sets up what it
// needs itself and can be run alone by name, which saveOnFullDisk relies on.
class DocumentTest : public QObject
{
    Q_OBJECT

private slots:
    void startsUntitledAndClean();
    void cleanDocumentIsNeverQuestioned();
    void saveQuestion_data();
    void saveQuestion();
    void saveAsThenSave();
    void saveWritesCleanNamedDocument();
    void readFailures_data();
    void readFailures();
    void roundTrip_data();
    void roundTrip();
    void namesShownSafely_data();
    void namesShownSafely();
    void finishedSaysHowEachEnded();

    void textLongerThanTheConverterCountsIsRefused();
    void unstorableTextIsNotSaved_data();
    void unstorableTextIsNotSaved();
    void saveIntoMissingFolder();
    void saveOverFileSizeLimit_data();
    void saveOverFileSizeLimit();
    void saveOnFullDisk();
    void saveUnwritableFile();
    void saveKeepsPermissionsAndLinks();
};

void DocumentTest::startsUntitledAndClean()
{
    ScriptedDocument document;
    // The name in the title is only for show: an untitled document has an empty path.
    QCOMPARE(document.controller.path(), QString());
    QVERIFY(!document.controller.isModified());
    QCOMPARE(document.controller.title(), titleOf("untitled.txt"));
    QCOMPARE(document.plainText(), QString());
}

void DocumentTest::cleanDocumentIsNeverQuestioned()
{
    QTemporaryDir dir;
    writeBytes(dir.filePath("a.txt"), "text\n");
    ScriptedDocument document;
    // New on an untouched document must go ahead with no answer scripted for it.
    QCOMPARE(document.controller.newFile(), Outcome::Done);
    QVERIFY(document.open(dir.filePath("a.txt")));
    QCOMPARE(document.plainText(), QString("text\n"));
    QCOMPARE(document.controller.title(), titleOf("a.txt"));
    // The title is also sent out by signal, and the last one sent has to agree with what title()
    // returns.
    QCOMPARE(document.titles.last().at(0).toString(), titleOf("a.txt"));
    QVERIFY(!document.controller.isModified());
    QCOMPARE(document.lastStatus(), QString("File loaded"));
    QCOMPARE(document.statusMessages.last().at(1).toInt(), 2000);
    QVERIFY(document.controller.offerToSave());
    // New, Open and the offer to save have all run by now, and the file chooser is the only thing
    // that was asked.
    QCOMPARE(document.questions.kinds(), QStringList{"open"});
}

// Each row: a modified document, one operation, the answers to what it asks, and the outcome.
void DocumentTest::saveQuestion_data()
{
    // The answers are given in the order in which the operation asks for them. "Ok" dismisses a
    // warning, and after a first answer of "Save" it also tells saveQuestion to make the save
    // fail.
    QTest::addColumn<QString>("operation");   // New, Open or Close
    QTest::addColumn<bool>("named");          // the document was opened from a.txt
    QTest::addColumn<QStringList>("answers"); // Save, Discard, Cancel, a file name, "-" cancels
    QTest::addColumn<bool>("goesAhead");
    QTest::addColumn<QStringList>("asked");

    const QStringList question{"unsaved"};
    const QStringList questionThenFile{"unsaved", "save"};
    QTest::newRow("New, Cancel") << "New" << false << QStringList{"Cancel"} << false << question;
    QTest::newRow("New, Discard") << "New" << true << QStringList{"Discard"} << true << question;
    QTest::newRow("New, Save untitled, chooser cancelled")
        << "New" << false << QStringList{"Save", "-"} << false << questionThenFile;
    QTest::newRow("New, Save untitled as b.txt")
        << "New" << false << QStringList{"Save", "b.txt"} << true << questionThenFile;
    QTest::newRow("New, Save named file")
        << "New" << true << QStringList{"Save"} << true << question;
    QTest::newRow("New, Save fails")
        << "New" << true << QStringList{"Save", "Ok"} << false << QStringList{"unsaved", "warning"};
    QTest::newRow("Open, Cancel") << "Open" << true << QStringList{"Cancel"} << false << question;
    QTest::newRow("Open, Discard, chooser cancelled")
        << "Open" << true << QStringList{"Discard", "-"} << false << QStringList{"unsaved", "open"};
    QTest::newRow("Open, Discard, file does not open")
        << "Open" << true << QStringList{"Discard", "missing.txt", "Ok"} << false
        << QStringList{"unsaved", "open", "warning"};
    QTest::newRow("Open, Discard, c.txt") << "Open" << false << QStringList{"Discard", "c.txt"}
                                          << true << QStringList{"unsaved", "open"};
    QTest::newRow("Close, Cancel") << "Close" << true << QStringList{"Cancel"} << false << question;
    QTest::newRow("Close, Discard")
        << "Close" << false << QStringList{"Discard"} << true << question;
    QTest::newRow("Close, Save untitled, chooser cancelled")
        << "Close" << false << QStringList{"Save", "-"} << false << questionThenFile;
    QTest::newRow("Close, Save fails") << "Close" << true << QStringList{"Save", "Ok"} << false
                                       << QStringList{"unsaved", "warning"};
    QTest::newRow("Close, Save named file")
        << "Close" << true << QStringList{"Save"} << true << question;
}

void DocumentTest::saveQuestion()
{
    QFETCH(QString, operation);
    QFETCH(bool, named);
    QFETCH(QStringList, answers);
    QFETCH(bool, goesAhead);
    QFETCH(QStringList, asked);

    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, "old\n");
    writeBytes(dir.filePath("c.txt"), "other\n");
    // "Ok" alone is not enough: the row "Open, Discard, file does not open" has it too, but there
    // the warning is about reading missing.txt and a.txt must stay as it is.
    const bool saveFails = answers.contains("Ok") && answers.first() == "Save";

    ScriptedDocument document;
    QVERIFY(makeModified(document, named ? path : QString()));
    // The file is moved aside and a folder takes its name, which makes the save fail for root too,
    // where permission bits would not. It comes after makeModified because a.txt has to be opened
    // first.
    if (saveFails)
        QVERIFY(QDir(dir.path()).rename("a.txt", "a.txt.d") && QDir(dir.path()).mkpath("a.txt"));
    const DocumentSnapshot before(document);

    ScriptedQuestions &script = document.questions;
    // A named document has already been asked "open" by makeModified. The count is 1 then and 0
    // for an untitled one, and the comparison below starts after it.
    const auto askedBefore = script.asked.size();
    // Turns the row's words into scripted answers. What is none of the fixed words is a file name,
    // or "-" for a cancelled chooser, and goes to the open chooser only when Open follows a
    // Discard. So {"Save", "b.txt"} becomes unsaved(Save) and then saveTo(b.txt).
    for (const QString &answer : answers) {
        if (answer == "Save")
            script.unsaved(Unsaved::Save);
        else if (answer == "Discard")
            script.unsaved(Unsaved::Discard);
        else if (answer == "Cancel")
            script.unsaved(Unsaved::Cancel);
        else if (answer == "Ok")
            script.warning();
        else if (operation == "Open" && answers.first() == "Discard")
            script.open(answer == "-" ? QString() : dir.filePath(answer));
        else
            script.saveTo(answer == "-" ? QString() : dir.filePath(answer));
    }
    bool wentAhead = false;
    if (operation == "New") {
        wentAhead = document.controller.newFile() == Outcome::Done;
    } else if (operation == "Open") {
        wentAhead = document.controller.open() == Outcome::Done;
    } else {
        // Closing takes two steps: offerToSave() settles whether the document may go, and closed()
        // is called only after it agrees.
        wentAhead = document.controller.offerToSave();
        if (wentAhead)
            document.controller.closed();
    }
    QCOMPARE(wentAhead, goesAhead);
    QVERIFY(script.finished());
    QCOMPARE(script.unexpected, 0);
    QCOMPARE(script.kinds().mid(askedBefore), asked);

    const bool saved = goesAhead && answers.first() == "Save";
    // A named document is saved over a.txt, an untitled one to the file chosen as the second
    // answer. In the other rows a.txt keeps its old bytes, except that with a failing save it is a
    // folder by now and cannot be read.
    if (saved)
        QCOMPARE(readBytes(named ? path : dir.filePath(answers.at(1))),
                 QByteArray(named ? "changed old\n" : "changed "));
    else if (!saveFails)
        QCOMPARE(readBytes(path), QByteArray("old\n"));

    if (!goesAhead) {
        // This holds after a Discard as well: when the chooser is then cancelled or the chosen
        // file does not open, the text is still there and still counts as modified.
        QVERIFY(DocumentSnapshot(document) == before);
        return;
    }
    if (operation == "Close") {
        // The window closes; a discarded text stays as it was until then.
        QCOMPARE(document.controller.isModified(), !saved);
        return;
    }
    if (operation == "New") {
        QCOMPARE(document.plainText(), QString());
        QCOMPARE(document.controller.title(), titleOf("untitled.txt"));
    } else if (operation == "Open") {
        QCOMPARE(document.plainText(), QString("other\n"));
        QCOMPARE(document.controller.title(), titleOf("c.txt"));
    }
    QVERIFY(!document.controller.isModified());
}

void DocumentTest::saveAsThenSave()
{
    QTemporaryDir dir;
    ScriptedDocument document;
    QVERIFY(makeModified(document));
    document.questions.saveTo(dir.filePath("first.txt"));
    QCOMPARE(document.controller.saveAs(), Outcome::Done);
    QCOMPARE(document.controller.title(), titleOf("first.txt"));
    QCOMPARE(document.controller.path(), dir.filePath("first.txt"));
    QVERIFY(!document.controller.isModified());
    QCOMPARE(document.lastStatus(), QString("File saved"));

    // The file must end up with "changed " and "more " together, written to the path that Save As
    // gave the document.
    document.typeAtEnd("more ");
    QCOMPARE(document.controller.save(), Outcome::Done); // no chooser now
    QCOMPARE(document.questions.kinds(), QStringList{"save"});
    QCOMPARE(readBytes(dir.filePath("first.txt")), QByteArray("changed more "));

    document.questions.saveTo(QString());
    document.typeAtEnd("x");
    // Taken with the "x" typed but unsaved, so the cancelled Save As must keep the text, the path
    // and the modified state, and the file below must still lack the "x".
    const DocumentSnapshot before(document);
    QCOMPARE(document.controller.saveAs(), Outcome::Cancelled);
    QVERIFY(document.questions.finished());
    QVERIFY(DocumentSnapshot(document) == before);
    QCOMPARE(readBytes(dir.filePath("first.txt")), QByteArray("changed more "));
}

void DocumentTest::saveWritesCleanNamedDocument()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, "kept\n");
    ScriptedDocument document;
    QVERIFY(document.open(path));
    // With the file gone, only a real write can bring it back. A save that returned early because
    // nothing was modified would be caught by the read below.
    QFile::remove(path);
    QCOMPARE(document.controller.save(), Outcome::Done);
    QCOMPARE(document.questions.asked.size(), 1);
    QCOMPARE(readBytes(path), QByteArray("kept\n"));
    QCOMPARE(document.lastStatus(), QString("File saved"));
}

// Every transaction says how it ended, as its result and as a signal.
void DocumentTest::finishedSaysHowEachEnded()
{
    QTemporaryDir dir;
    writeBytes(dir.filePath("a.txt"), "x");
    ScriptedDocument document;
    QSignalSpy finished(&document.controller, SIGNAL(finished(DocumentController::Transaction,
                                                              DocumentController::Outcome)));
    // Three answers serve four transactions. They are used up in order, and the reload needs none
    // because the document has just been opened and has no unsaved text.
    document.questions.open(QString()).open(dir.filePath("a.txt")).saveTo(QString());
    QCOMPARE(document.controller.open(), Outcome::Cancelled);
    QCOMPARE(document.controller.open(), Outcome::Done);
    QCOMPARE(document.controller.saveAs(), Outcome::Cancelled);
    QCOMPARE(document.controller.reload(), Outcome::Done);
    using Transaction = DocumentController::Transaction;
    const QList<QPair<Transaction, Outcome>> expected{{Transaction::Open, Outcome::Cancelled},
                                                      {Transaction::Open, Outcome::Done},
                                                      {Transaction::SaveAs, Outcome::Cancelled},
                                                      {Transaction::Reload, Outcome::Done}};
    // A failed comparison leaves the test here, so the loop never reads past the end of the
    // recorded signals.
    QCOMPARE(finished.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(finished.at(i).at(0).value<Transaction>(), expected.at(i).first);
        QCOMPARE(finished.at(i).at(1).value<Outcome>(), expected.at(i).second);
    }
}

void DocumentTest::readFailures_data()
{
    QTest::addColumn<QString>("setup");    // shell commands in the folder, making a.txt
    QTest::addColumn<QByteArray>("bytes"); // a.txt's, when no setup makes it
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing file") << "" << QByteArray() << "a.txt"
                                  << "No such file or directory";
    // A plain blocking open of a pipe that has no writer waits for one, so the file's kind has to
    // be known before anything tries to read it.
    QTest::newRow("a pipe") << "mkfifo a.txt" << QByteArray() << "a.txt"
                            << "Not a regular file";
    // This device never comes to an end, so reading until the end of the file would not finish.
    QTest::newRow("a device") << "" << QByteArray() << "/dev/zero"
                              << "Not a regular file";
    QTest::newRow("a folder") << "mkdir a.txt" << QByteArray() << "a.txt"
                              << "Is a directory";
    // truncate gives the file its length without writing data, so the row costs next to no disk
    // space. 2200 times 1048576 is the 2306867200 bytes in the message.
    QTest::newRow("over the size limit")
        << "truncate -s 2200M a.txt" << QByteArray() << "a.txt"
        << "The file holds 2306867200 bytes, more than the 256 MiB that the editor opens";
}

void DocumentTest::readFailures()
{
    QFETCH(QString, setup);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    // Only the device row has an absolute name; the others are looked for in the test's folder.
    const QString path = name.startsWith('/') ? name : dir.filePath(name);
    if (!bytes.isEmpty())
        writeBytes(path, bytes);
    if (!setup.isEmpty())
        QCOMPARE(runProcess({"sh", "-c", setup}, dir.path()).status, 0);

    ScriptedDocument document;
    // The document has unsaved text on purpose: the user agrees to discard it, the open fails, and
    // the text must still be there.
    QVERIFY(makeModified(document));
    const DocumentSnapshot before(document);
    document.questions.unsaved(Unsaved::Discard).open(path).warning();
    QCOMPARE(document.controller.open(), Outcome::Failed);
    QVERIFY(document.questions.finished());
    QCOMPARE(document.questions.warnings(),
             QStringList{"Cannot read file " + path + ":\n" + reason + "."});
    QVERIFY(DocumentSnapshot(document) == before);
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

void DocumentTest::roundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("no final line feed") << QByteArray("one\ntwo");
    QTest::newRow("empty lines") << QByteArray("\n\n\nx\n\n");
    // The literal is split in two because a hexadecimal escape takes in every hexadecimal digit
    // that follows, and the "b" would count as one. Qt's toPlainText() gives a no-break space back
    // as an ordinary space, so a save that relied on it would change this file.
    QTest::newRow("no-break space") << QByteArray("a\xc2\xa0"
                                                  "b\n");
    // Split for the same reason as the row above. QTextDocument uses this character for a line
    // break inside a paragraph, and toPlainText() turns it into a line feed.
    QTest::newRow("line separator") << QByteArray("a\xe2\x80\xa8"
                                                  "b\n");
    // The length is given because a QByteArray made from a bare literal ends at the first NUL. The
    // five bytes are a, NUL, b, line feed and NUL.
    QTest::newRow("NUL") << QByteArray("a\0b\n\0", 5);
    QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbftext\n");
    QTest::newRow("tabs and trailing spaces") << QByteArray("\tx  \n \t\n");
    QTest::newRow("CR LF line ends") << QByteArray("a\r\nb\r\n\r\nc");
    QTest::newRow("CR line ends") << QByteArray("a\rb\r\rc\r");
    QTest::newRow("long line") << QByteArray(300000, 'w') + "\n";
    QTest::newRow("many lines") << QByteArray("line\n").repeated(20000);
    // Characters of two, three and four bytes in UTF-8; the last takes two UTF-16 units in a
    // QString.
    QTest::newRow("non-ASCII") << QByteArray(
        "\xce\xbb \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80\n");
}

void DocumentTest::roundTrip()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, bytes);
    ScriptedDocument document;
    QVERIFY(document.open(path));
    QVERIFY(!document.controller.isModified());
    // The document is unmodified, and saveWritesCleanNamedDocument shows that such a save does
    // write the file. The bytes compared next are therefore the loaded text encoded again.
    QCOMPARE(document.controller.save(), Outcome::Done);
    QCOMPARE(readBytes(path), bytes);
}

// A name is shown as it is, unless it holds characters that would act on what shows it or make
// it look like another name: then in the shell's $'...' form, in the title and the warnings.
void DocumentTest::namesShownSafely_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    // Text that is put together with repeated QString::arg() calls would take the "%1" in this
    // name for a place to fill. The name must come through unchanged.
    QTest::newRow("percent signs") << "100%2 %1.txt"
                                   << "100%2 %1.txt";
    QTest::newRow("accents and a space")
        << QString::fromUtf8("caf\u00e9 menu.txt") << QString::fromUtf8("caf\u00e9 menu.txt");
    QTest::newRow("a colour sequence") << "\x1b[31mred.txt"
                                       << "$'\\033[31mred.txt'";
    QTest::newRow("a line feed") << "two\nlines.txt"
                                 << "$'two\\nlines.txt'";
    // Each byte of the character's UTF-8 form is written as three octal digits, so one character
    // becomes three escapes.
    QTest::newRow("a right-to-left override")
        << QString::fromUtf8("evil\u202Etxt.exe") << "$'evil\\342\\200\\256txt.exe'";
}

void DocumentTest::namesShownSafely()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    writeBytes(path, "x");
    ScriptedDocument document;
    QVERIFY(document.open(path));
    QCOMPARE(document.controller.title(), titleOf(shown));

    // The whole path takes the form; the test's folder holds nothing that needs it.
    const QString missing = dir.filePath("gone/" + name);
    const QString folder = dir.filePath("gone/");
    // The quotes have to enclose the whole path, so the folder goes in after the opening "$'",
    // which mid(2) takes off the shown name. A name shown plainly just follows the folder.
    const QString shownMissing =
        shown.startsWith("$'") ? "$'" + folder + shown.mid(2) : folder + shown;
    document.questions.open(missing).warning();
    QCOMPARE(document.controller.open(), Outcome::Failed);
    QCOMPARE(document.questions.warnings(),
             QStringList{"Cannot read file " + shownMissing + ":\nNo such file or directory."});
}

// The converter counts in 32 bits: what is longer is refused, never converted in part.
void DocumentTest::textLongerThanTheConverterCountsIsRefused()
{
    // 2147483647 / 2 + 1 is 1073741824, so the buffer takes 1 GiB of memory while the test runs.
    const qsizetype length = qsizetype(std::numeric_limits<int32_t>::max() / 2) + 1;
    const QByteArray bytes(length, 'a');
    // Called directly, because a file of this size would be refused on opening by the 256 MiB
    // limit before any conversion.
    const DecodedText decoded = decodeText(bytes.constData(), bytes.size(), "UTF-8");
    QVERIFY(!decoded.decoded);
    QCOMPARE(
        decoded.problem,
        QStringLiteral("The file holds %1 bytes, more than the editor can convert").arg(length));
    QVERIFY(decoded.text.isEmpty());
}

void DocumentTest::unstorableTextIsNotSaved_data()
{
    QTest::addColumn<bool>("hardLink"); // written in place
    QTest::newRow("renamed") << false;
    QTest::newRow("in place") << true;
}

// A lone surrogate has no UTF-8 form; writing it would put a question mark in its place. A file
// written in place is not so much as touched.
void DocumentTest::unstorableTextIsNotSaved()
{
    QFETCH(bool, hardLink);
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, "old\n");
    // A second name for the same file makes the save write in place: renaming a new file over
    // a.txt would leave b.txt with the old one.
    if (hardLink)
        QCOMPARE(::link(QFile::encodeName(path).constData(),
                        QFile::encodeName(dir.filePath("b.txt")).constData()),
                 0);
    const QDateTime longAgo = QDateTime::currentDateTime().addDays(-3);
    {
        // The time is set before the document opens the file, so that it belongs to the state that
        // was loaded. Leaving the block closes the file.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(longAgo, QFileDevice::FileModificationTime));
    }
    ScriptedDocument document;
    QVERIFY(makeModified(document, path));
    // The first half of a surrogate pair, put at the very end of the text so that no second half
    // follows.
    document.typeAtEnd(QString(QChar(0xd800)));
    checkFailedSave(document, path, "old\n", "The text holds characters that UTF-8 cannot store",
                    hardLink ? QStringList{"b.txt"} : QStringList{});
    QCOMPARE(QFileInfo(path).lastModified().toSecsSinceEpoch(), longAgo.toSecsSinceEpoch());
}

void DocumentTest::saveIntoMissingFolder()
{
    QTemporaryDir dir;
    ScriptedDocument document;
    QVERIFY(makeModified(document));
    const QString path = dir.filePath("gone/a.txt");
    const DocumentSnapshot before(document);
    // The document is untitled, so save() asks for a file first; the warning comes after that
    // choice.
    document.questions.saveTo(path).warning();
    QCOMPARE(document.controller.save(), Outcome::Failed);
    QVERIFY(document.questions.finished());
    QCOMPARE(document.questions.warnings(),
             QStringList{"Cannot write file " + path + ":\ncannot create a file in '" +
                         dir.filePath("gone") + "': No such file or directory."});
    QVERIFY(DocumentSnapshot(document) == before);
    // The missing folder must not have been created by the attempt.
    QCOMPARE(folderEntries(dir.path()), QStringList());
}

void DocumentTest::saveOverFileSizeLimit_data()
{
    QTest::addColumn<bool>("hardLink"); // written in place
    QTest::addColumn<int>("lines");     // of the old text; the new one is larger than the limit
    QTest::newRow("renamed") << false << 400;
    // 1000 lines are 5000 bytes, more than the 4096 that the test allows, so a copy of the old
    // text already fails before the file itself is written.
    QTest::newRow("in place, copying the old bytes") << true << 1000;
    // 400 lines are 2000 bytes, so a copy of the old text fits. The new text of 8 + 2000 + 5000 =
    // 7008 bytes does not, so the write stops inside the file and the old bytes have to be put
    // back.
    QTest::newRow("in place, writing the new bytes") << true << 400;
}

// The limit's signal is left at its default, which ends the process unless the save ignores it.
void DocumentTest::saveOverFileSizeLimit()
{
    QFETCH(bool, hardLink);
    QFETCH(int, lines);
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    const QByteArray before = QByteArray("line\n").repeated(lines);
    writeBytes(path, before);
    if (hardLink)
        QCOMPARE(::link(QFile::encodeName(path).constData(),
                        QFile::encodeName(dir.filePath("b.txt")).constData()),
                 0);
    ScriptedDocument document;
    QVERIFY(makeModified(document, path));
    document.typeAtEnd(QString(5000, 'x'));
    // The journal's own writes of those keys go first: they are not the save under test.
    document.controller.journal()->waitForWrites();

    struct rlimit saved
    {
    };
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit limited = saved;
    // Only the soft limit is lowered. The hard limit stays, so an ordinary user can raise the soft
    // one again afterwards.
    limited.rlim_cur = 4096;
    auto *previous = std::signal(SIGXFSZ, SIG_DFL);
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // A check that fails in here returns from checkFailedSave only, so the limit and the signal
    // are still put back below.
    checkFailedSave(document, path, before, "File too large",
                    hardLink ? QStringList{"b.txt"} : QStringList{});
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
}

// On a small tmpfs that the file nearly fills. Mounting needs privileges, so the test runs again
// in a child process inside a user and mount namespace of its own, where it may mount.
void DocumentTest::saveOnFullDisk()
{
    // The variable marks the child, which skips this block and runs the real test. Without it each
    // child would start another one.
    if (qEnvironmentVariableIsEmpty("FOLIVANT_IN_NAMESPACE")) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("FOLIVANT_IN_NAMESPACE", "1");
        child.setProcessEnvironment(environment);
        // unshare reports its own errors on the error channel, and they have to be in the output
        // that is searched below.
        child.setProcessChannelMode(QProcess::MergedChannels);
        // -r maps the user to root in the new user namespace and -m gives the child its own
        // mounts. The last argument makes the test program run this one function.
        child.start("unshare", {"-rm", QCoreApplication::applicationFilePath(), "saveOnFullDisk"});
        QVERIFY(child.waitForFinished(120000));
        const QByteArray output = child.readAll();
        if (output.contains("unshare: "))
            QSKIP(qPrintable("no namespace of our own here: " + output));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 output.constData());
        // An exit code of 0 is not enough, since a skipped test ends with it too; the output has
        // to say that the function passed.
        QVERIFY2(output.contains("PASS   : DocumentTest::saveOnFullDisk()"), output.constData());
        return;
    }

    QTemporaryDir dir;
    const QString disk = dir.filePath("disk");
    QVERIFY(QDir().mkpath(disk));
    QVERIFY2(::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=64k") == 0,
             strerror(errno));
    const QString path = disk + "/a.txt";
    // 4000 lines are 20000 bytes, which fit in the 64 KiB of the disk.
    const QByteArray before = QByteArray("line\n").repeated(4000);
    writeBytes(path, before);
    ScriptedDocument document;
    QVERIFY(makeModified(document, path));
    {
        QFile filler(disk + "/filler");
        // Without buffering, a full disk shows at once as a short or failed write, and that is
        // what ends the loop. The document is opened and changed before this, while there is still
        // room.
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(1024, '\0');
        while (filler.write(block) == block.size()) {
        }
    }
    checkFailedSave(document, path, before, "No space left on device", {"filler"});
    ::umount(QFile::encodeName(disk).constData());
}

void DocumentTest::saveUnwritableFile()
{
    // QTemporaryDir makes a folder that only its owner may enter. Mode 0755 lets the user that
    // Unprivileged switches to reach and list it, but not write in it.
    QTemporaryDir dir;
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    const QString path = dir.filePath("a.txt");
    writeBytes(path, "old\n");
    ::chmod(QFile::encodeName(path).constData(), 0444);
    ScriptedDocument document;
    QVERIFY(makeModified(document, path));
    // Root is not held back by permission bits, so without this the save would succeed. It is
    // declared last and so destroyed first, which gives the rights back before the document and
    // the folder are cleaned up.
    Unprivileged unprivileged;
    // An ordinary user owns the folder and could replace the file by renaming, so the save has to
    // respect the file's own read-only mode.
    checkFailedSave(document, path, "old\n", "Permission denied");
}

void DocumentTest::saveKeepsPermissionsAndLinks()
{
    QTemporaryDir dir;
    // The target has a folder to itself, so the listing at the end shows whatever the save left
    // beside it.
    QVERIFY(QDir(dir.path()).mkdir("real"));
    const QString target = dir.filePath("real/a.txt");
    writeBytes(target, "old\n");
    ::chmod(QFile::encodeName(target).constData(), 0640);
    const QString link = dir.filePath("link.txt");
    QVERIFY(QFile::link(target, link));

    ScriptedDocument document;
    // Opened by the link's name. Renaming a new file onto that name would put a plain file in the
    // link's place and leave the target with its old text.
    QVERIFY(makeModified(document, link));
    QCOMPARE(document.controller.save(), Outcome::Done);
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readBytes(target), QByteArray("changed old\n"));
    struct stat info
    {
    };
    QCOMPARE(::stat(QFile::encodeName(target).constData(), &info), 0);
    // The mask drops the file type bits and keeps the permissions along with the set-id and sticky
    // bits.
    QCOMPARE(info.st_mode & 07777, mode_t(0640));
    QCOMPARE(folderEntries(dir.filePath("real")), QStringList{"a.txt"});
}

FOLIVANT_DOCUMENT_TEST_MAIN(DocumentTest)
#include "tst_document.moc"
