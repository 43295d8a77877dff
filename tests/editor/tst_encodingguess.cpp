// SPDX-License-Identifier: MIT
// The encodings that ICU has no converter for, read and written by glibc's iconv; which encoding
// a file is read in where the detectors name one that a superset reads better, where ISO-2022
// escapes are present, and where the guess is not sure, with the encodings offered next. Driven
// through the document's controller with scripted answers, fixtures made by the C library's
// converter.
#include "converters.h"
#include "encodingdetection.h"
#include "encodingdocument.h"
#include "encodingsamples.h"

#include <QGuiApplication>

class EncodingGuessTest : public QObject
{
    Q_OBJECT

private slots:
    void iconvEncodingTypedAndSaved_data();
    void iconvEncodingTypedAndSaved();
    void iconvKeepsWhatDoesNotDecode_data();
    void iconvKeepsWhatDoesNotDecode();
    void iconvEncodingsOfferedOnce();
};

void EncodingGuessTest::iconvEncodingTypedAndSaved_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QByteArray>("encoding"); // the C library's name
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed"); // letters the encoding holds and Windows-1252 does not

    QTest::newRow("Romanian, ISO-8859-16")
        << "ro" << QByteArray("ISO-8859-16") << "ISO-8859-16" << QString::fromUtf8("șțžłč");
    QTest::newRow("Vietnamese, VISCII")
        << "vi" << QByteArray("VISCII") << "VISCII" << QString::fromUtf8("ạđư");
}

// A file in an encoding only iconv converts is read as its text, and what is typed in it is
// written in that encoding, the rest of the bytes as they were.
void EncodingGuessTest::iconvEncodingTypedAndSaved()
{
    QFETCH(QString, language);
    QFETCH(QByteArray, encoding);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    const QString text = sample(qPrintable(language)) + "\n" + sample(qPrintable(language)) + "\n";
    const QByteArray bytes = encoded(text, encoding.constData());
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, bytes);

    ScriptedDocument document;
    QVERIFY(document.open(path));
    QCOMPARE(encodingOf(document), shown);
    QCOMPARE(document.plainText(), text);
    QVERIFY(save(document));
    QCOMPARE(readBytes(path), bytes);

    edit(document.text(), {"at 2 0", "type " + typed});
    QVERIFY(save(document));
    const QByteArray firstLine = encoded(sample(qPrintable(language)) + "\n", encoding);
    QCOMPARE(readBytes(path),
             firstLine + encoded(typed, encoding.constData()) + bytes.mid(firstLine.size()));
}

void EncodingGuessTest::iconvKeepsWhatDoesNotDecode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kept");

    const QByteArray johab = encoded(QString::fromUtf8("한국어 글"), "JOHAB");
    QTest::newRow("Johab, whole") << johab << QByteArray("JOHAB") << QString::fromUtf8("한국어 글")
                                  << 0;
    // 0xD8 begins no Johab character; a lead byte at the very end has no trail.
    QTest::newRow("Johab, a stray byte and a lead byte cut off")
        << QByteArray("\xd8" + johab + "\x88") << QByteArray("JOHAB")
        << QString(keptByteCharacter(0xd8)) + QString::fromUtf8("한국어 글") +
               keptByteCharacter(0x88)
        << 2;
    QTest::newRow("ISO-8859-16, every byte")
        << QByteArray("\xa1\xaa\xb8 z") << QByteArray("ISO-8859-16") << QString::fromUtf8("ĄȘž z")
        << 0;
    // VISCII gives six C0 bytes to capital letters.
    QTest::newRow("VISCII, letters around a C0 byte it maps")
        << QByteArray("a\x02"
                      "b")
        << QByteArray("VISCII") << QString::fromUtf8("aẲb") << 0;
}

// Bytes iconv cannot decode are kept one by one, the characters around them decoded, and the
// whole written back byte for byte.
void EncodingGuessTest::iconvKeepsWhatDoesNotDecode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, encoding);
    QFETCH(QString, text);
    QFETCH(int, kept);
    const DecodedText decoded = decodeText(bytes.constData(), bytes.size(), encoding);
    QVERIFY2(decoded.decoded, qPrintable(decoded.problem));
    QCOMPARE(decoded.text, text);
    QCOMPARE(decoded.keptBytes, TextIndex(kept));
    QCOMPARE(decoded.invalidBytes, TextIndex(kept));
    QCOMPARE(encodeText(decoded.text, encoding).bytes, bytes);
    // Without the kept bytes written back, the first of them is what cannot be held.
    const EncodedText strict = encodeText(decoded.text, encoding, false);
    const TextIndex firstKept = kept > 0 ? 0 : -1;
    QCOMPARE(strict.firstUnencodable, firstKept);
}

// Each encoding iconv converts is offered once, by its own name, and a character it cannot hold
// is found where it is.
void EncodingGuessTest::iconvEncodingsOfferedOnce()
{
    for (const OfferedEncoding &converted : iconvEncodings()) {
        int offered = 0;
        for (const OfferedEncoding &encoding : offeredEncodings())
            offered += encoding.displayName == converted.displayName;
        QCOMPARE(offered, 1);
        const TextEncoding encoding{converted.name, false};
        QCOMPARE(encoding.displayName(), converted.displayName);
        // A Thai letter, which none of them holds.
        const EncodedText encodedText =
            encodeText(QString("ab") + QChar(0x0e01) + "c", converted.name);
        QCOMPARE(encodedText.firstUnencodable, TextIndex(2));
        QVERIFY(encodedText.bytes.isEmpty());
    }
}

FOLIVANT_DOCUMENT_TEST_MAIN(EncodingGuessTest)
#include "tst_encodingguess.moc"
