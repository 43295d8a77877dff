// SPDX-License-Identifier: MIT
// The document's side of the notice that says the encoding was guessed: which opens say so and
// with what offers, the reopen in an offered encoding, and the preview of the first line that
// reads differently. The notice in the window is tested in tst_noticewindow.
#include "encodingdetection.h"
#include "encodingdocument.h"
#include "encodingnotice.h"
#include "encodingsamples.h"

namespace {

using Outcome = DocumentController::Outcome;
using UnsavedChanges = DocumentQuestions::UnsavedChanges;

// The false leaves the byte order mark out of the encoding, so the name comes back without the BOM
// that the status bar shows for a marked file. openSaysWhetherItGuessed compares this name with
// the one in the status bar, so a row that expects a guess has to use a file without a mark.
QString shownName(const QByteArray &encodingName)
{
    return TextEncoding{encodingName, false}.displayName();
}

QStringList shownNames(const QList<QByteArray> &encodingNames)
{
    QStringList names;
    for (const QByteArray &name : encodingNames)
        names << shownName(name);
    return names;
}

// The text ends in a line break, and reopenInAnOfferedEncoding compares the whole string with the
// document's text, so a change here has to go through this function for the file and the
// expectation to stay the same.
QString greekText()
{
    return sample("el") + "\n" + sample("el") + "\n";
}

// A Greek text in Windows-1253, which the detectors do not agree on: it is guessed, and the
// other Greek encoding and Windows-1252 are offered.
QByteArray guessedGreekBytes()
{
    return encoded(greekText(), "WINDOWS-1253");
}

} // namespace

// Qt Test stores a column's values through their metatype, which addColumn and QFETCH need for
// this enum. The macro specialises a Qt template, so it has to stand outside the unnamed namespace
// and before the first use of the column.
Q_DECLARE_METATYPE(DocumentQuestions::UnsavedChanges)

class EncodingNoticeTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot ending in _data first, then runs the slot of the same name once for
    // each row it added. The two are tied by name alone, so renaming one without the other leaves
    // the test without its rows.
    void openSaysWhetherItGuessed_data();
    void openSaysWhetherItGuessed();
    void reopenInAnOfferedEncoding();
    void reopenInAsksAboutUnsavedText_data();
    void reopenInAsksAboutUnsavedText();
    void untitledDocumentIsNotReopened();
    void firstDifferingLine_data();
    void firstDifferingLine();
};

void EncodingNoticeTest::openSaysWhetherItGuessed_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("used");    // the encoding read in, as the status bar names it
    QTest::addColumn<QString>("offered"); // one encoding among the offers; empty: sure

    const QByteArray french = sample("fr").toUtf8() + "\n";
    QTest::newRow("Greek, Windows-1253, guessed") << guessedGreekBytes() << "Windows-1253"
                                                  << "ISO-8859-7";
    QTest::newRow("Russian, IBM866, guessed") << encoded(sample("ru") + "\n", "IBM866") << "IBM866"
                                              << "Mac Roman";
    QTest::newRow("Greek, ISO-8859-7, both detectors naming it: nothing said")
        << encoded(greekText(), "ISO-8859-7") << "ISO-8859-7"
        << "";
    QTest::newRow("Russian, KOI8-R, both detectors naming it: nothing said")
        << encoded(sample("ru") + "\n", "KOI8-R") << "KOI8-R"
        << "";
    // The + binds tighter than <<, so the three pieces become one value. 0xE9 would begin a
    // three-byte character in UTF-8, but a line break follows, so that single byte is kept;
    // Windows-1252 reads it as é and keeps none, which the test requires of an offer.
    QTest::newRow("mostly UTF-8, a byte kept") << french + "caf\xe9\n" + french << "UTF-8"
                                               << "Windows-1252";
    QTest::newRow("French, UTF-8") << french << "UTF-8"
                                   << "";
    QTest::newRow("ASCII") << QByteArray("plain words\n") << "UTF-8"
                           << "";
    QTest::newRow("UTF-8 with a mark") << "\xef\xbb\xbf" + french << "UTF-8 BOM"
                                       << "";
    QTest::newRow("UTF-16 LE with a mark")
        << "\xff\xfe" + encoded(sample("de") + "\n", "UTF-16LE") << "UTF-16 LE BOM"
        << "";
    // Cyrillic letters have 0x04 as their high byte, so the NULs come from the ASCII characters,
    // such as the final line break, 00 0A.
    QTest::newRow("UTF-16 BE by its NULs")
        << encoded(sample("ru") + "\n", "UTF-16BE") << "UTF-16 BE"
        << "";
}

// A guess is said once, after the text is replaced, with offers that each read every byte; a
// sure open says nothing.
void EncodingNoticeTest::openSaysWhetherItGuessed()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, used);
    QFETCH(QString, offered);
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, bytes);
    ScriptedDocument document;
    // The spies are connected before the open, because a signal sent during it would otherwise go
    // uncounted. The text in SIGNAL has to match the declared signature, or the spy records
    // nothing.
    QSignalSpy guesses(&document.controller,
                       SIGNAL(encodingGuessed(QByteArray, QList<QByteArray>)));
    QSignalSpy replacements(&document.controller, SIGNAL(textReplaced(bool)));
    // Slots run in the order they were connected, so the spy on textReplaced has counted by the
    // time this one runs: a guess announced before the text was replaced would find 0 here. A
    // failed comparison leaves just the lambda, but the test is still marked as failed.
    QObject::connect(&document.controller, &DocumentController::encodingGuessed,
                     [&replacements, &document] {
                         QCOMPARE(replacements.size(), 1);
                         QVERIFY(!document.controller.path().isEmpty());
                     });
    QVERIFY(document.open(path));
    QCOMPARE(encodingOf(document), used);
    // A sure open has sent no signal, so the reads of guesses.at(0) below would be out of range;
    // the test ends here for those rows.
    if (offered.isEmpty()) {
        QCOMPARE(guesses.size(), 0);
        return;
    }
    QCOMPARE(guesses.size(), 1);
    // The signal carries the encoding the file was read in first, then the list of offers.
    QCOMPARE(shownName(guesses.at(0).at(0).toByteArray()), used);
    const auto others = guesses.at(0).at(1).value<QList<QByteArray>>();
    QVERIFY2(shownNames(others).contains(offered), qPrintable(shownNames(others).join(", ")));
    QVERIFY(!shownNames(others).contains(used));
    QVERIFY(others.size() <= 3);
    for (const QByteArray &other : others) {
        // The offer is tried on the original bytes, apart from the document. For the mostly UTF-8
        // row this is stricter than the choice itself, which kept one byte.
        const ChosenEncoding reread = decodeWith(bytes, other);
        QVERIFY2(reread.decoded.decoded && reread.decoded.keptBytes == 0, other.constData());
    }
}

// The offered encoding reads the file as the Reopen with Encoding dialog's choice would: no
// longer a guess, and the bytes come back exactly.
void EncodingNoticeTest::reopenInAnOfferedEncoding()
{
    const QByteArray bytes = guessedGreekBytes();
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, bytes);
    ScriptedDocument document;
    QSignalSpy guesses(&document.controller,
                       SIGNAL(encodingGuessed(QByteArray, QList<QByteArray>)));
    QSignalSpy finished(&document.controller, SIGNAL(finished(DocumentController::Transaction,
                                                              DocumentController::Outcome)));
    QVERIFY(document.open(path));
    QCOMPARE(document.plainText(), greekText());
    QCOMPARE(guesses.size(), 1);
    // The names in the signal are the ones reopenIn takes, and a QByteArray compares with case, so
    // the spelling here has to be exactly the one offered.
    QVERIFY(guesses.at(0).at(1).value<QList<QByteArray>>().contains("windows-1252"));

    QCOMPARE(document.controller.reopenIn("windows-1252"), Outcome::Done);
    // The text was not edited, so the reopen goes ahead without a question; the one question
    // listed is that of the first open.
    QCOMPARE(document.questions.kinds(), QStringList{"open"});
    QCOMPARE(encodingOf(document), QString("Windows-1252"));
    QCOMPARE(document.plainText(), decodeWith(bytes, "windows-1252").decoded.text);
    // Without this check the comparison above would also hold if both encodings happened to read
    // the file alike, and the test would prove nothing about the switch.
    QVERIFY(document.plainText() != greekText());
    // An encoding given by name is not a guess, so the count stays at that of the first open, here
    // and after the second reopen.
    QCOMPARE(guesses.size(), 1);
    QCOMPARE(finished.last().at(0).value<DocumentController::Transaction>(),
             DocumentController::Transaction::ReopenWithEncoding);
    QCOMPARE(document.lastStatus(), QString("File loaded"));
    // The text now looks different but stands for the same bytes: Κ is 0xCA in Windows-1253, is
    // shown as Ê in Windows-1252, and is written as 0xCA again. The way back to Greek below
    // depends on this save leaving the file intact.
    QVERIFY(save(document));
    QCOMPARE(readBytes(path), bytes);

    QCOMPARE(document.controller.reopenIn("windows-1253"), Outcome::Done);
    QCOMPARE(document.plainText(), greekText());
    QCOMPARE(guesses.size(), 1);
}

void EncodingNoticeTest::reopenInAsksAboutUnsavedText_data()
{
    QTest::addColumn<UnsavedChanges>("answer");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QByteArray>("onDisk"); // afterwards
    QTest::addColumn<QString>("shown");     // afterwards, in the offered encoding or as it was

    const QByteArray bytes = encoded(QString::fromUtf8("Καλημέρα\n"), "ISO-8859-7");
    const QString edited = QString::fromUtf8("xΚαλημέρα\n");
    QTest::newRow("Cancel") << UnsavedChanges::Cancel << Outcome::Cancelled << bytes << edited;
    QTest::newRow("Discard") << UnsavedChanges::Discard << Outcome::Done << bytes
                             << decodeWith(bytes, "windows-1252").decoded.text;
    // The edit is saved in the encoding the document still has, ISO-8859-7, where x is one byte,
    // and the file is then read again. The x therefore shows up in the reopened text, xÊáëçìÝñá,
    // while Discard gives the same text without it.
    QTest::newRow("Save") << UnsavedChanges::Save << Outcome::Done << "x" + bytes
                          << decodeWith("x" + bytes, "windows-1252").decoded.text;
}

// An edit is asked about first, as before Reopen with Encoding; Cancel leaves it as it is.
void EncodingNoticeTest::reopenInAsksAboutUnsavedText()
{
    QFETCH(UnsavedChanges, answer);
    QFETCH(Outcome, outcome);
    QFETCH(QByteArray, onDisk);
    QFETCH(QString, shown);
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, encoded(QString::fromUtf8("Καλημέρα\n"), "ISO-8859-7"));
    ScriptedDocument document;
    QVERIFY(document.open(path));
    // Naming the encoding here makes the test independent of what is guessed for so short a text,
    // so that a save writes ISO-8859-7. Nothing has been edited yet, so no question is added to
    // the list checked below.
    QVERIFY(document.controller.reopenIn("ISO-8859-7") == Outcome::Done);
    edit(document.text(), {"at 1 0", "type x"});
    // The answer is set before reopenIn, which asks its question while it runs.
    document.questions.unsaved(answer);
    QCOMPARE(document.controller.reopenIn("windows-1252"), outcome);
    QVERIFY(document.questions.finished());
    QCOMPARE(document.questions.unexpected, 0);
    QCOMPARE(document.questions.kinds(), (QStringList{"open", "unsaved"}));
    QCOMPARE(document.plainText(), shown);
    // Discard and Save both end with text just read from the disk, which counts as unmodified;
    // Cancel keeps the x and so the modified state.
    QCOMPARE(document.controller.isModified(), answer == UnsavedChanges::Cancel);
    QCOMPARE(readBytes(path), onDisk);
}

// An untitled document has no bytes to read again: nothing is asked, nothing changes.
void EncodingNoticeTest::untitledDocumentIsNotReopened()
{
    ScriptedDocument document;
    // The typed text is unsaved, so a reopen that got as far as asking about it would leave an
    // entry in questions.asked. The snapshot is taken after the typing, so it holds that text too.
    document.typeAtEnd("typed");
    const DocumentSnapshot before(document);
    QCOMPARE(document.controller.reopenIn("windows-1252"), Outcome::Cancelled);
    QVERIFY(document.questions.asked.isEmpty());
    QVERIFY(DocumentSnapshot(document) == before);
}

// Lines count from 1, and 0 with two empty previews means that no difference was found. Most rows
// rely on 0xA4, which is ¤ in Windows-1252 and € in ISO-8859-15.
void EncodingNoticeTest::firstDifferingLine_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<QByteArray>("used");
    QTest::addColumn<QByteArray>("other");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("then");

    const QString ellipsis(QChar(0x2026));
    QTest::newRow("same in both") << QByteArray("one\ncaf\xe9\n") << true
                                  << QByteArray("windows-1252") << QByteArray("ISO-8859-15") << 0
                                  << ""
                                  << "";
    // The fourth line differs as well, but the search stops at the third. 0xE9 on the second is é
    // in both encodings, so that line does not count.
    QTest::newRow("third line") << QByteArray("one\ncaf\xe9\nfive \xa4\nsix \xa4\n") << true
                                << QByteArray("windows-1252") << QByteArray("ISO-8859-15") << 3
                                << QString::fromUtf8("five ¤") << QString::fromUtf8("five €");
    QTest::newRow("CR LF and CR ends")
        << QByteArray("one\r\ntwo\rthree \xa4\r\n") << true << QByteArray("windows-1252")
        << QByteArray("ISO-8859-15") << 3 << QString::fromUtf8("three ¤")
        << QString::fromUtf8("three €");
    // The difference is at column 100. The preview starts 20 characters before it and holds 60 in
    // all, 20 + 1 + 39, with an ellipsis at each side where text was left out.
    QTest::newRow("long line, around its difference")
        << QByteArray(100, 'a') + "\xa4" + QByteArray(100, 'b') << true
        << QByteArray("windows-1252") << QByteArray("ISO-8859-15") << 1
        << ellipsis + QString(20, 'a') + QString::fromUtf8("¤") + QString(39, 'b') + ellipsis
        << ellipsis + QString(20, 'a') + QString::fromUtf8("€") + QString(39, 'b') + ellipsis;
    QTest::newRow("a cut last line is not compared")
        << QByteArray("one\ntwo \xa4") << false << QByteArray("windows-1252")
        << QByteArray("ISO-8859-15") << 0 << ""
        << "";
    QTest::newRow("a whole file's last line is")
        << QByteArray("one\ntwo \xa4") << true << QByteArray("windows-1252")
        << QByteArray("ISO-8859-15") << 2 << QString::fromUtf8("two ¤")
        << QString::fromUtf8("two €");
    // In the document's text a kept byte is a special character; the preview shows U+FFFD in its
    // place.
    QTest::newRow("kept byte as the replacement character")
        << QByteArray("ok\ncaf\xe9 au lait\n") << true << QByteArray("UTF-8")
        << QByteArray("windows-1252") << 2 << QString::fromUtf8("caf\ufffd au lait")
        << QString::fromUtf8("café au lait");
    QTest::newRow("Greek against Latin")
        << encoded(QString::fromUtf8("abc\nΚαλημέρα\n"), "ISO-8859-7") << true
        << QByteArray("ISO-8859-7") << QByteArray("windows-1252") << 2
        << QString::fromUtf8("Καλημέρα")
        << decodeWith(encoded(QString::fromUtf8("Καλημέρα"), "ISO-8859-7"), "windows-1252")
               .decoded.text;
}

void EncodingNoticeTest::firstDifferingLine()
{
    QFETCH(QByteArray, start);
    QFETCH(bool, whole);
    QFETCH(QByteArray, used);
    QFETCH(QByteArray, other);
    QFETCH(int, line);
    QFETCH(QString, now);
    QFETCH(QString, then);
    // The leading :: is needed, since inside this member function the plain name finds the test
    // slot, which takes no arguments, and hides the free function.
    const LineDifference difference = ::firstDifferingLine(start, whole, used, other);
    QCOMPARE(difference.line, line);
    QCOMPARE(difference.now, now);
    QCOMPARE(difference.other, then);
}

FOLIVANT_DOCUMENT_TEST_MAIN(EncodingNoticeTest)
#include "tst_encodingnotice.moc"
