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
#include "plausibility.h"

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
    void choiceAndCertainty_data();
    void choiceAndCertainty();
    void moreAndLessPlausible_data();
    void moreAndLessPlausible();
    void designationWrittenBackOtherwiseAsksBeforeSaving();
    void typedAndSavedInTheSuperset_data();
    void typedAndSavedInTheSuperset();
    void laterPartThatContradictsIsKept();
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
    QTest::newRow("Korean, Johab")
        << "ko" << QByteArray("JOHAB") << "Johab" << QString::fromUtf8("한글");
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
    QTest::newRow("Johab, a stray byte between two runs")
        << QByteArray(johab + "\xd8" + johab) << QByteArray("JOHAB")
        << QString::fromUtf8("한국어 글") + keptByteCharacter(0xd8) + QString::fromUtf8("한국어 글")
        << 1;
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
    TextIndex firstKept = -1;
    for (TextIndex i = text.size() - 1; i >= 0; --i) {
        if (isKeptByteAt(text, i))
            firstKept = i;
    }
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

namespace {

// The Japanese sample in ISO-2022-JP, returning to JIS X 0201 Roman (ESC ( J) where the
// converter returns to ASCII: no converter writes that back as it is.
QByteArray romanEscapes()
{
    QByteArray bytes = encoded(sample("ja") + "\n" + sample("ja") + "\n", "ISO-2022-JP");
    bytes.replace("\x1b(B", "\x1b(J");
    return bytes;
}

// Turkish with curly quotes around a phrase, which Windows-1254 holds at 0x93 and 0x94 and
// ISO-8859-9 reads as C1 controls.
QString quotedTurkish()
{
    return sample("tr") + QString::fromUtf8(" Annem “yarın erken kalkın” dedi.\n");
}

// Japanese with characters that only Microsoft's table has: the circled digits of NEC's row 13
// and a kanji of IBM's extension.
QString withCp932Characters()
{
    return sample("ja") + QString::fromUtf8(" ①②③ 纊 ") + sample("ja") + "\n";
}

QStringList shownNames(const QList<QByteArray> &names)
{
    QStringList shown;
    for (const QByteArray &name : names)
        shown.append(TextEncoding{name, false}.displayName());
    return shown;
}

} // namespace

void EncodingGuessTest::choiceAndCertainty_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown"); // the encoding the file is read in
    QTest::addColumn<bool>("sure");
    QTest::addColumn<QString>("offered"); // one of the encodings offered next, or none

    const QString french = sample("fr") + "\n";
    QTest::newRow("UTF-8 with a mark")
        << QByteArray("\xef\xbb\xbf" + french.toUtf8()) << "UTF-8 BOM" << true << QString();
    QTest::newRow("UTF-8 with a mark and a stray byte")
        << QByteArray("\xef\xbb\xbf" + french.toUtf8() + "\xe9\n") << "UTF-8 BOM" << false
        << QString();
    QTest::newRow("UTF-16 LE by its NULs")
        << encoded(french, "UTF-16LE") << "UTF-16 LE" << true << QString();
    QTest::newRow("valid UTF-8") << french.toUtf8() << "UTF-8" << true << QString();
    QTest::newRow("mostly UTF-8, a Windows-1252 byte among it")
        << QByteArray(french.toUtf8() + french.toUtf8() + "caf\xe9\n") << "UTF-8" << false
        << "Windows-1252";
    QTest::newRow("ISO-2022-JP, designating JIS X 0208")
        << encoded(sample("ja") + "\n", "ISO-2022-JP") << "ISO-2022-JP" << true << QString();
    QTest::newRow("ISO-2022-KR, designating KS C 5601")
        << encoded(sample("ko") + "\n", "ISO-2022-KR") << "ISO-2022-KR" << true << QString();
    QTest::newRow("ISO-2022-CN, designating GB2312")
        << encoded(sample("zh_CN") + "\n", "ISO-2022-CN") << "ISO-2022-CN" << true << QString();
    QTest::newRow("a terminal log, designating ASCII alone")
        << QByteArray("\x1b[1mbold\x1b(B\x1b[m plain\n") << "UTF-8" << true << QString();
    QTest::newRow("ISO-2022-JP returning to JIS X 0201 Roman")
        << romanEscapes() << "US-ASCII" << false << QString();
    QTest::newRow("Russian, Windows-1251, both detectors naming it")
        << encoded(sample("ru") + "\n", "WINDOWS-1251") << "Windows-1251" << true << QString();
    QTest::newRow("Turkish, Windows-1254 with curly quotes")
        << encoded(quotedTurkish(), "WINDOWS-1254") << "Windows-1254" << true << QString();
    QTest::newRow("German, ISO-8859-15 with euros")
        << encoded(sample("de") + QString::fromUtf8(" Es kostet 20 € oder 25 € mit Tee.\n"),
                   "ISO-8859-15")
        << "ISO-8859-15" << false << "Windows-1252";
    QTest::newRow("Japanese, CP932-only characters")
        << encoded(withCp932Characters(), "CP932") << "Shift_JIS" << true << QString();
    QTest::newRow("Korean, Johab, which no detector names")
        << encoded(sample("ko") + "\n" + sample("ko") + "\n", "JOHAB") << "Johab" << false
        << QString();
    QTest::newRow("Vietnamese, VISCII, which ICU cannot name")
        << encoded(sample("vi") + "\n", "VISCII") << "VISCII" << false << QString();
}

// Which encoding each file is read in, whether the choice was sure, and that an unsure one
// offers the encodings next likeliest, none of them giving the same text.
void EncodingGuessTest::choiceAndCertainty()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QFETCH(bool, sure);
    QFETCH(QString, offered);
    const ChosenEncoding chosen = chooseEncoding(bytes);
    QVERIFY2(chosen.decoded.decoded, qPrintable(chosen.decoded.problem));
    QCOMPARE(chosen.encoding.displayName(), shown);
    QCOMPARE(chosen.sure, sure);
    const QStringList next = shownNames(chosen.alternatives);
    if (!offered.isEmpty())
        QVERIFY2(next.contains(offered), qPrintable(next.join(", ")));
    QVERIFY2(!next.contains(shown), qPrintable(next.join(", ")));
    QVERIFY2(next.size() <= 3, qPrintable(next.join(", ")));
    QList<QString> texts{chosen.decoded.text};
    for (const QByteArray &name : chosen.alternatives) {
        const ChosenEncoding other = decodeWith(bytes, name);
        QVERIFY2(other.decoded.decoded, name.constData());
        // An offer must read at least as much of the file as the choice did.
        QVERIFY2(other.decoded.keptBytes <= chosen.decoded.keptBytes, name.constData());
        QVERIFY2(!texts.contains(other.decoded.text), name.constData());
        texts.append(other.decoded.text);
    }
    const QByteArray mark =
        chosen.encoding.byteOrderMark ? byteOrderMarkOf(chosen.encoding.name) : QByteArray();
    QCOMPARE(mark + encodeText(chosen.decoded.text, chosen.encoding.name).bytes, bytes);
}

void EncodingGuessTest::moreAndLessPlausible_data()
{
    QTest::addColumn<QString>("likelier");
    QTest::addColumn<QString>("unlikelier");

    QTest::newRow("euro beside a price, not the currency sign")
        << QString::fromUtf8("kostet 20 € heute") << QString::fromUtf8("kostet 20 ¤ heute");
    QTest::newRow("pound beside a price, not a letter")
        << QString::fromUtf8("lift £825 now") << QString::fromUtf8("lift Ł825 now");
    QTest::newRow("curly quotes, not C1 controls")
        << QString::fromUtf8("he said “yes” then")
        << QString::fromUtf8("he said \u0093yes\u0094 then");
    QTest::newRow("a letter in a word, not a kept byte")
        << QString::fromUtf8("café noir") << QString("caf") + keptByteCharacter(0xe9) + " noir";
    QTest::newRow("one script in a word, not two")
        << QString::fromUtf8("Привет мир")
        << QString::fromUtf8("Пpивeт мир").replace(QChar(0x0440), QChar(0x03c1));
    QTest::newRow("the usual case, not a capital inside small letters")
        << QString::fromUtf8("Привет всем") << QString::fromUtf8("пРИВЕТ вСЕМ");
    QTest::newRow("common Han characters, not rare ones")
        << QString::fromUtf8("中国人民") << QString::fromUtf8("丂丄丅丆");
    QTest::newRow("a capital letter, not a right quote opening a word")
        << QString::fromUtf8("Άλλη μέρα") << QString::fromUtf8("’λλη μέρα");
    QTest::newRow("Hungarian quotes, not letters")
        << QString::fromUtf8("szót: »ámulok, hogy meghalok«.")
        << QString::fromUtf8("szót: ťámulok, hogy meghalokŤ.");
    QTest::newRow("an apostrophe, not a capital letter")
        << QString::fromUtf8("Daniel’s pad") << QString::fromUtf8("DanielŐs pad");
}

// The score puts what people write above what a wrong encoding makes of it.
void EncodingGuessTest::moreAndLessPlausible()
{
    QFETCH(QString, likelier);
    QFETCH(QString, unlikelier);
    QVERIFY2(
        plausibility(likelier) > plausibility(unlikelier),
        qPrintable(
            QString("%1 against %2").arg(plausibility(likelier)).arg(plausibility(unlikelier))));
}

// A file whose escapes no converter writes back opens as the ASCII it is and comes back byte for
// byte; a character beyond ASCII typed into it is asked about before anything is written, and
// refused, the file stays as it was.
void EncodingGuessTest::designationWrittenBackOtherwiseAsksBeforeSaving()
{
    const QByteArray bytes = romanEscapes();
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, bytes);
    ScriptedDocument document;
    QVERIFY(document.open(path));
    QCOMPARE(encodingOf(document), QString("US-ASCII"));
    QVERIFY(save(document));
    QCOMPARE(readBytes(path), bytes);

    edit(document.text(), {"at 1 0", "type " + QString::fromUtf8("す")});
    document.questions.saveAsUtf8(false);
    QCOMPARE(document.controller.save(), DocumentController::Outcome::Cancelled);
    QCOMPARE(document.questions.asked.size(), 2);
    QCOMPARE(document.questions.asked.last().kind, QString("utf8"));
    QCOMPARE(document.questions.asked.last().detail, QString::fromUtf8("US-ASCII|す|1"));
    QCOMPARE(readBytes(path), bytes);
}

void EncodingGuessTest::typedAndSavedInTheSuperset_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("encoding"); // the C library's name
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed");

    QTest::newRow("Turkish, Windows-1254 with curly quotes")
        << quotedTurkish() << QByteArray("WINDOWS-1254") << "Windows-1254"
        << QString::fromUtf8("ğ“ş”");
    QTest::newRow("Japanese, CP932-only characters") << withCp932Characters() << QByteArray("CP932")
                                                     << "Shift_JIS" << QString::fromUtf8("④纊す");
}

// The file is read whole, its own characters included, and what is typed is written in it.
void EncodingGuessTest::typedAndSavedInTheSuperset()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, encoding);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    const QByteArray bytes = encoded(text, encoding.constData());
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, bytes);
    ScriptedDocument document;
    QVERIFY(document.open(path));
    QCOMPARE(encodingOf(document), shown);
    QCOMPARE(document.plainText(), text);
    QCOMPARE(document.lastStatus(), QString("File loaded"));
    QVERIFY(save(document));
    QCOMPARE(readBytes(path), bytes);
    edit(document.text(), {"at 1 0", "type " + typed});
    QVERIFY(save(document));
    QCOMPARE(readBytes(path), encoded(typed, encoding.constData()) + bytes);
}

// The guess reads the first 4 MiB and the last 64 KiB of a big file; bytes between them that do
// not decode in the encoding guessed are kept, and the choice is no longer sure.
void EncodingGuessTest::laterPartThatContradictsIsKept()
{
    const QByteArray line = encoded(sample("ja") + "\n", "EUC-JP");
    QByteArray bytes;
    while (bytes.size() < 4 * 1024 * 1024 + 1024)
        bytes += line;
    bytes += "\xff\xff\n";
    while (bytes.size() < 4 * 1024 * 1024 + 200 * 1024)
        bytes += line;
    const ChosenEncoding chosen = chooseEncoding(bytes);
    QCOMPARE(chosen.encoding.displayName(), QString("EUC-JP"));
    QCOMPARE(chosen.decoded.keptBytes, TextIndex(2));
    QVERIFY(!chosen.sure);
    QCOMPARE(encodeText(chosen.decoded.text, chosen.encoding.name).bytes, bytes);
}

FOLIVANT_DOCUMENT_TEST_MAIN(EncodingGuessTest)
#include "tst_encodingguess.moc"
