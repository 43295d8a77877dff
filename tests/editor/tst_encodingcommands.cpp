// SPDX-License-Identifier: MIT
// The commands that choose an encoding, and a save in an encoding that cannot hold the text:
// Reopen with Encoding and Save with Encoding, what they ask and what they write, and the
// question that comes before a character would be lost. Driven through the document's controller
// with scripted answers; the encoding dialog itself is in tst_encodingwindow.
#include "encodingdocument.h"
#include "encodingsamples.h"

#include <QGuiApplication>

namespace {

using Outcome = DocumentController::Outcome;
using SaveFormat = DocumentQuestions::SaveFormat;

} // namespace

class EncodingCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    void keptBytesInAnotherEncoding();
    void characterTheEncodingCannotHold_data();
    void characterTheEncodingCannotHold();
    void reopenWithEncoding();
    void reopenAsksAboutUnsavedText();
    void stateKeepingEncodingThatDoesNotDecodeIsRefused();
    void saveWithEncoding();
};

// Bytes kept from a UTF-8 file are not UTF-16: saving in it asks, and UTF-8 keeps them.
void EncodingCommandsTest::keptBytesInAnotherEncoding()
{
    const QByteArray bytes("Gr\xc3\xbc\xc3\x9f"
                           "e, sch\xc3\xb6ne T\xc3\xa4ge \xff!\n");
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, bytes);
    ScriptedDocument document;
    QVERIFY(document.open(path));
    const QString copy = dir.filePath("b.txt");
    document.questions.saveWith(SaveFormat{TextEncoding{"UTF-16LE", false}, LineEnd::LineFeed})
        .saveTo(copy)
        .saveAsUtf8(true);
    QCOMPARE(document.controller.saveWithEncoding(), Outcome::Done);
    QVERIFY(document.questions.finished());
    QCOMPARE(document.questions.unexpected, 0);
    QCOMPARE(document.questions.asked.last().kind, QString("utf8"));
    QCOMPARE(document.questions.asked.last().detail, QString("UTF-16 LE|the byte 0xFF|1"));
    QCOMPARE(readBytes(copy), bytes);
    QCOMPARE(encodingOf(document), QString("UTF-8"));
    QCOMPARE(document.controller.path(), copy);
}

void EncodingCommandsTest::characterTheEncodingCannotHold_data()
{
    QTest::addColumn<bool>("asUtf8");
    QTest::newRow("Cancel") << false;
    QTest::newRow("Save as UTF-8") << true;
}

// Nothing is written with a substitute: the question comes first, and Cancel writes nothing.
// The question's box is looked at with the other disk questions, in tst_windowquestions.
void EncodingCommandsTest::characterTheEncodingCannotHold()
{
    QFETCH(bool, asUtf8);
    const QString text = sample("ru");
    const QByteArray bytes = encoded(text + "\n", "WINDOWS-1251");
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, bytes);
    ScriptedDocument document;
    QVERIFY(document.open(path));
    QCOMPARE(encodingOf(document), QString("Windows-1251"));
    edit(document.text(), {"at 2 0", QString::fromUtf8("type abc\xce\xbb")});

    document.questions.saveAsUtf8(asUtf8);
    const DocumentSnapshot before(document);
    const Outcome outcome = document.controller.save();
    QVERIFY(document.questions.finished());
    QCOMPARE(document.questions.unexpected, 0);
    QCOMPARE(document.questions.kinds(), (QStringList{"open", "utf8"}));
    QCOMPARE(document.questions.asked.last().detail, QString::fromUtf8("Windows-1251|\xce\xbb|2"));
    if (asUtf8) {
        QCOMPARE(outcome, Outcome::Done);
        QCOMPARE(readBytes(path), (text + "\nabc" + QString::fromUtf8("\xce\xbb")).toUtf8());
        QCOMPARE(encodingOf(document), QString("UTF-8"));
        QVERIFY(!document.controller.isModified());
    } else {
        // Declined: the save is cancelled, not failed.
        QCOMPARE(outcome, Outcome::Cancelled);
        QCOMPARE(readBytes(path), bytes);
        QCOMPARE(encodingOf(document), QString("Windows-1251"));
        QVERIFY(DocumentSnapshot(document) == before);
        QVERIFY(document.controller.isModified());
    }
}

// Whatever the file was taken for, the user's choice reads it again.
void EncodingCommandsTest::reopenWithEncoding()
{
    const QString text = sample("pl");
    const QByteArray bytes = encoded(text + "\n", "ISO-8859-2");
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, bytes);
    ScriptedDocument document;
    QVERIFY(document.open(path));
    const QString taken = QString::fromLatin1(document.controller.document()->encoding().name);
    document.questions.reopenIn(TextEncoding{"ISO-8859-2", false});
    QCOMPARE(document.controller.reopenWithEncoding(), Outcome::Done);
    QVERIFY(document.questions.finished());
    QCOMPARE(document.questions.unexpected, 0);
    QCOMPARE(document.questions.kinds(), (QStringList{"open", "reopenEncoding"}));
    QCOMPARE(document.questions.asked.last().detail, taken);
    QCOMPARE(document.plainText(), text + "\n");
    QCOMPARE(encodingOf(document), QString("ISO-8859-2"));
    QVERIFY(!document.controller.isModified());
    QCOMPARE(document.lastStatus(), QString("File loaded"));
    QVERIFY(save(document));
    QCOMPARE(readBytes(path), bytes);
}

// Unsaved text is asked about first, as before Open; Cancel leaves it as it is.
void EncodingCommandsTest::reopenAsksAboutUnsavedText()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, "caf\xe9\n");
    ScriptedDocument document;
    QVERIFY(document.open(path));
    edit(document.text(), {"type x"});
    document.questions.unsaved(DocumentQuestions::UnsavedChanges::Cancel);
    const DocumentSnapshot before(document);
    QCOMPARE(document.controller.reopenWithEncoding(), Outcome::Cancelled);
    QVERIFY(document.questions.finished());
    QCOMPARE(document.questions.kinds(), (QStringList{"open", "unsaved"}));
    QVERIFY(DocumentSnapshot(document) == before);
    QCOMPARE(document.plainText(), QString::fromUtf8("xcafé\n"));
}

// No byte of ISO-2022-JP stands for itself: such a file decodes cleanly or is refused.
void EncodingCommandsTest::stateKeepingEncodingThatDoesNotDecodeIsRefused()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    const QByteArray clean = encoded(sample("ja") + "\n", "ISO-2022-JP");
    writeBytes(path, clean);
    ScriptedDocument document;
    QVERIFY(document.open(path));
    document.questions.reopenIn(TextEncoding{"ISO-2022-JP", false});
    QCOMPARE(document.controller.reopenWithEncoding(), Outcome::Done);
    QCOMPARE(document.plainText(), sample("ja") + "\n");
    QVERIFY(save(document));
    QCOMPARE(readBytes(path), clean);

    writeBytes(path, "\x1b$B\xff\xfe\x1b(B\n");
    document.questions.reopenIn(TextEncoding{"ISO-2022-JP", false}).warning();
    const DocumentSnapshot before(document);
    QCOMPARE(document.controller.reopenWithEncoding(), Outcome::Failed);
    QVERIFY(document.questions.finished());
    QCOMPARE(document.questions.unexpected, 0);
    QCOMPARE(
        document.questions.warnings(),
        QStringList{"Cannot read file " + path + ":\nThe file is not valid ISO-2022-JP text."});
    QVERIFY(DocumentSnapshot(document) == before);
    QCOMPARE(encodingOf(document), QString("ISO-2022-JP"));
}

void EncodingCommandsTest::saveWithEncoding()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, "a\nb\r\n");
    ScriptedDocument document;
    QVERIFY(document.open(path));
    const QString copy = dir.filePath("b.txt");
    ScriptedQuestions &questions = document.questions;
    questions.saveWith(SaveFormat{TextEncoding{"UTF-16LE", true}, LineEnd::CarriageReturnLineFeed})
        .saveTo(copy);
    QCOMPARE(document.controller.saveWithEncoding(), Outcome::Done);
    QVERIFY(questions.finished());
    QCOMPARE(questions.unexpected, 0);
    QCOMPARE(questions.kinds(), (QStringList{"open", "saveFormat", "save"}));
    QCOMPARE(questions.asked.at(1).detail, QString("UTF-8"));
    QCOMPARE(questions.asked.at(2).detail, path); // the chooser starts at the file
    QCOMPARE(readBytes(copy), QByteArray("\xff\xfe"
                                         "a\0\r\0\n\0b\0\r\0\n\0",
                                         14));
    QCOMPARE(readBytes(path), QByteArray("a\nb\r\n"));
    QCOMPARE(encodingOf(document), QString("UTF-16 LE BOM"));
    QCOMPARE(lineEndsOf(document), QString("CR LF"));
    QCOMPARE(document.controller.title(), QString("b.txt[*] - Folivant"));

    // The document goes on in what it was saved with.
    edit(document.text(), {"at 3 0", "type c", "key Return"});
    QVERIFY(save(document));
    QCOMPARE(readBytes(copy), QByteArray("\xff\xfe"
                                         "a\0\r\0\n\0b\0\r\0\n\0c\0\r\0\n\0",
                                         20));

    // Each line's own end, when asked.
    const QString third = dir.filePath("c.txt");
    writeBytes(path, "a\nb\r\n");
    QVERIFY(document.open(path));
    questions.saveWith(SaveFormat{TextEncoding{"windows-1252", false}, std::nullopt}).saveTo(third);
    QCOMPARE(document.controller.saveWithEncoding(), Outcome::Done);
    QVERIFY(questions.finished());
    QCOMPARE(questions.unexpected, 0);
    QCOMPARE(readBytes(third), QByteArray("a\nb\r\n"));
    QCOMPARE(lineEndsOf(document), QString("Mixed"));
    QCOMPARE(encodingOf(document), QString("Windows-1252"));
}

FOLIVANT_DOCUMENT_TEST_MAIN(EncodingCommandsTest)
#include "tst_encodingcommands.moc"
