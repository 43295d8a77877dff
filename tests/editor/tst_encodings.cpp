// SPDX-License-Identifier: MIT
// Files in the encodings people still have, read and written back: which encoding a file is read
// in, that it comes back byte for byte, with each line's own end under edits, and the bytes that
// do not decode kept. Driven through the document's controller with scripted answers; the
// commands that choose an encoding are in tst_encodingcommands, what only the window does in
// tst_encodingwindow.
#include "encodingdetection.h"
#include "encodingdocument.h"
#include "encodingsamples.h"

#include <QGuiApplication>

// Writes known bytes to a file, opens it through the controller, saves it and compares the file
// with what is expected, with and without an edit in between. The expected bytes come from the C
// library's converter or are spelled out, so the program's own converters are not checked against
// themselves. Each run has its own directory and document, so rows do not affect one another. The
// last test leaves the document out and calls the decoding, encoding and choosing functions
// directly, where short awkward byte strings can be paired with an encoding by name.
class EncodingsTest : public QObject
{
    Q_OBJECT

private slots:
    void readAndGivenBack_data();
    void readAndGivenBack();
    void lineEndsUnderEdits_data();
    void lineEndsUnderEdits();
    void keptBytes_data();
    void keptBytes();
    void everyEncodingGivesBackItsBytes_data();
    void everyEncodingGivesBackItsBytes();
};

void EncodingsTest::readAndGivenBack_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QByteArray>("encoding"); // the C library's name
    QTest::addColumn<QByteArray>("mark");     // bytes before the text
    QTest::addColumn<QStringList>("shown");   // the encodings that cannot be told from it

    // A mark that contains NULs needs its length given: from a plain C string, FF FE 00 00 would
    // end at the first NUL and leave FF FE, the mark of UTF-16 LE. Where shown has several names,
    // the sample reads the same in each: GB2312's characters have the same bytes in GBK and
    // GB18030, and Windows-1252 differs from ISO-8859-1 just in 0x80 to 0x9F.
    const struct
    {
        const char *row;
        const char *language;
        const char *encoding;
        QByteArray mark;
        QStringList shown;
    } rows[] = {
        {"Russian, Windows-1251", "ru", "WINDOWS-1251", {}, {"Windows-1251"}},
        {"Russian, KOI8-R", "ru", "KOI8-R", {}, {"KOI8-R"}},
        {"Greek, ISO-8859-7", "el", "ISO-8859-7", {}, {"ISO-8859-7"}},
        {"Czech, Windows-1250", "cs", "WINDOWS-1250", {}, {"Windows-1250"}},
        {"Japanese, Shift_JIS", "ja", "SHIFT_JIS", {}, {"Shift_JIS"}},
        {"Japanese, EUC-JP", "ja", "EUC-JP", {}, {"EUC-JP"}},
        {"Chinese, GB2312", "zh_CN", "GB2312", {}, {"GB18030", "GBK"}},
        {"Chinese, Big5", "zh_TW", "BIG5", {}, {"Big5"}},
        {"Korean, EUC-KR", "ko", "EUC-KR", {}, {"EUC-KR", "Windows-949"}},
        {"German, Windows-1252", "de", "WINDOWS-1252", {}, {"Windows-1252", "ISO-8859-1"}},
        {"French, ISO-8859-1", "fr", "ISO-8859-1", {}, {"Windows-1252", "ISO-8859-1"}},
        {"French, UTF-8", "fr", "UTF-8", {}, {"UTF-8"}},
        {"French, UTF-8 with a mark", "fr", "UTF-8", "\xef\xbb\xbf", {"UTF-8 BOM"}},
        {"German, UTF-16 LE with a mark", "de", "UTF-16LE", "\xff\xfe", {"UTF-16 LE BOM"}},
        {"German, UTF-16 LE", "de", "UTF-16LE", {}, {"UTF-16 LE"}},
        {"Russian, UTF-16 BE", "ru", "UTF-16BE", {}, {"UTF-16 BE"}},
        {"Russian, UTF-16 BE with a mark", "ru", "UTF-16BE", "\xfe\xff", {"UTF-16 BE BOM"}},
        {"Greek, UTF-32 LE with a mark",
         "el",
         "UTF-32LE",
         QByteArray("\xff\xfe\0\0", 4),
         {"UTF-32 LE BOM"}},
        {"Korean, UTF-32 BE", "ko", "UTF-32BE", {}, {"UTF-32 BE"}},
    };
    // Qt Test turns a C string into a QString, which suits the language column; the encoding
    // column holds a QByteArray, so that one is converted by hand.
    for (const auto &row : rows)
        QTest::newRow(row.row) << row.language << QByteArray(row.encoding) << row.mark << row.shown;
}

// Each file is read as the text it holds, comes back byte for byte when saved untouched, and
// with exactly the bytes of an edit added when one is made.
void EncodingsTest::readAndGivenBack()
{
    QFETCH(QString, language);
    QFETCH(QByteArray, encoding);
    QFETCH(QByteArray, mark);
    QFETCH(QStringList, shown);
    const QString text = sample(qPrintable(language)) + "\n" + sample(qPrintable(language));
    // The converter names ending in LE or BE write no mark of their own, so it is put in front
    // here and is absent from the text compared below.
    const QByteArray bytes = mark + encoded(text + "\n", encoding);
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, bytes);

    ScriptedDocument document;
    QVERIFY(document.open(path));
    QCOMPARE(document.plainText(), text + "\n");
    // Any of the row's names will do, as the bytes alone do not tell them apart.
    QVERIFY2(shown.contains(encodingOf(document)), qPrintable(encodingOf(document)));
    QCOMPARE(lineEndsOf(document), QString("LF"));
    QVERIFY(save(document));
    QCOMPARE(readBytes(path), bytes);

    // Steps count lines from 1 and columns from 0, so this types at the very start of the second
    // line.
    edit(document.text(), {"at 2 0", "type (1) "});
    QVERIFY(save(document));
    // The length of the encoded first line, mark and break included, is the byte offset of the
    // edit, whatever the width of a character: the four characters typed take 4 bytes in KOI8-R
    // and 16 in UTF-32. Encoding the pieces apart works because no encoding in the table carries a
    // shift state from one piece to the next.
    const QByteArray firstLine = mark + encoded(sample(qPrintable(language)) + "\n", encoding);
    QCOMPARE(readBytes(path), firstLine + encoded("(1) ", encoding) + bytes.mid(firstLine.size()));
}

void EncodingsTest::lineEndsUnderEdits_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QByteArray>("edited");
    QTest::addColumn<QString>("shown");

    // Mostly CR LF: a break typed or pasted gets CR LF.
    const QByteArray mixed("a\r\nb\nc\rd\r\n");
    // The new break goes right after b and gets CR LF; the LF that ended b now ends the empty line
    // behind it. With the cursor at the start of c, as in the next row, b keeps its LF and the new
    // empty line gets the CR LF.
    QTest::newRow("Return at a line's end") << mixed << QStringList{"at 2 1", "key Return"}
                                            << QByteArray("a\r\nb\r\n\nc\rd\r\n") << "Mixed";
    QTest::newRow("Return at a line's start") << mixed << QStringList{"at 3 0", "key Return"}
                                              << QByteArray("a\r\nb\n\r\nc\rd\r\n") << "Mixed";
    // An end belongs to its line and goes with the break that is removed: b loses its LF, and the
    // joined line bc ends in c's CR.
    QTest::newRow("Backspace joins, keeping the second line's end")
        << mixed << QStringList{"at 3 0", "key Backspace"} << QByteArray("a\r\nbc\rd\r\n")
        << "Mixed";
    QTest::newRow("Delete joins, keeping the second line's end")
        << mixed << QStringList{"at 2 1", "key Delete"} << QByteArray("a\r\nbc\rd\r\n") << "Mixed";
    QTest::newRow("Delete on an empty line")
        << QByteArray("a\r\n\nb\rc\r\n") << QStringList{"at 2 0", "key Delete"}
        << QByteArray("a\r\nb\rc\r\n") << "Mixed";
    // Backspace removes the break before the cursor, the CR LF of a, so a takes over the LF of the
    // empty line. Delete in the row above removes the LF instead and a keeps its CR LF.
    QTest::newRow("Backspace on an empty line")
        << QByteArray("a\r\n\nb\rc\r\n") << QStringList{"at 2 0", "key Backspace"}
        << QByteArray("a\nb\rc\r\n") << "Mixed";
    // The selection runs from the start of a to the end of c, so the two breaks inside it go and x
    // ends in c's CR.
    QTest::newRow("typed over lines")
        << mixed << QStringList{"select 1 0 3 1", "type x"} << QByteArray("x\rd\r\n") << "Mixed";
    // The doubled backslash puts a backslash and an n in the step, which stand for a line break
    // when it is pasted. The new lines p and q get CR LF, while b, pushed down, keeps its LF.
    QTest::newRow("lines pasted") << mixed << QStringList{"at 2 0", "paste p\\nq\\n"}
                                  << QByteArray("a\r\np\r\nq\r\nb\nc\rd\r\n") << "Mixed";
    // With the LF gone, both remaining ends are CR LF, so the status changes from Mixed.
    QTest::newRow("the only other end removed")
        << QByteArray("a\r\nb\nc\r\n") << QStringList{"at 2 1", "key Delete"}
        << QByteArray("a\r\nbc\r\n") << "CR LF";
}

// Each line keeps its end while its break is not edited; undo gives back every end it took,
// and redo takes it again.
void EncodingsTest::lineEndsUnderEdits()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, steps);
    QFETCH(QByteArray, edited);
    QFETCH(QString, shown);
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, bytes);
    ScriptedDocument document;
    QVERIFY(document.open(path));
    QCOMPARE(lineEndsOf(document), QString("Mixed"));
    edit(document.text(), steps);
    QVERIFY(save(document));
    QCOMPARE(readBytes(path), edited);
    QCOMPARE(lineEndsOf(document), shown);

    QTextDocument *text = document.text();
    // Undoing until nothing is left goes back to the text as opened. This also shows that the save
    // above did not clear the history: the loop would then do nothing and the file would still
    // hold the edit.
    while (text->isUndoAvailable())
        text->undo();
    QVERIFY(save(document));
    QCOMPARE(readBytes(path), bytes);
    while (text->isRedoAvailable())
        text->redo();
    QVERIFY(save(document));
    QCOMPARE(readBytes(path), edited);
}

void EncodingsTest::keptBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<int>("kept");

    // The literal is split after \x9f because a hex escape takes in all hex digits that follow,
    // and the e would become part of it. 0xFF and 0xFE occur nowhere in UTF-8, which makes the two
    // kept bytes.
    QTest::newRow("UTF-8 with stray bytes")
        << QByteArray("Gr\xc3\xbc\xc3\x9f"
                      "e aus K\xc3\xb6ln, sch\xc3\xb6ne Tage, s\xc3\xbc\xc3\x9f"
                      "e Tr\xc3\xa4ume, sp\xc3\xa4t! \xff\n\xfe\n")
        << "UTF-8" << 2;
    QTest::newRow("UTF-8 cut off in a character")
        << QByteArray("\xc3\xa9t\xc3\xa9 \xc3\xa0 la plage, caf\xc3\xa9 \xc3") << "UTF-8" << 1;
    // U+2029, U+FDD0 and U+FDD1 are encoded correctly, but QTextDocument uses them itself for
    // paragraph breaks and frame borders. They are kept as bytes instead of entering the text,
    // three each, 9 in all.
    QTest::newRow("the document's own breaks") << QByteArray("a\xe2\x80\xa9"
                                                             "b\xef\xb7\x90"
                                                             "c\xef\xb7\x91\n")
                                               << "UTF-8" << 9;
    QTest::newRow("unused bytes of Windows-1252")
        << QByteArray("caf\xe9 \x81\x8d\x8f\x90\x9d cr\xe8me\n") << "Windows-1252" << 5;
    // The length is given because of the NULs. After the mark come a, the unit 0xD800, b and a
    // line break; a high surrogate needs a low one behind it, so its two bytes are kept.
    QTest::newRow("UTF-16 with a lone surrogate") << QByteArray("\xff\xfe"
                                                                "a\0\x00\xd8"
                                                                "b\0\n\0",
                                                                10)
                                                  << "UTF-16 LE BOM" << 2;
    QTest::newRow("UTF-16 with an odd byte at the end")
        << QByteArray("\xfe\xff\0a\0\n\0", 7) << "UTF-16 BE BOM" << 1;
    // NUL is a valid character in UTF-8, so nothing is kept and the plain message is expected.
    QTest::newRow("NUL bytes") << QByteArray("a\0b\n\0", 5) << "UTF-8" << 0;
    // The mark is not counted: three bytes for U+2029 and one for 0xFF give 4.
    QTest::newRow("a mark, a break and a stray byte")
        << QByteArray("\xef\xbb\xbf\xe2\x80\xa9\xff") << "UTF-8 BOM" << 4;
    QTest::newRow("UTF-16, a break and an odd byte")
        << QByteArray("\xff\xfe\x29\x20\x41\x00\x41") << "UTF-16 LE BOM" << 3;
    // Twelve characters take 24 bytes and the ! is the 25th, with no partner. The NUL in each
    // pair's second byte is what points to UTF-16 LE.
    QTest::newRow("UTF-16 without a mark, an odd byte at the end")
        << QByteArray("H\0e\0l\0l\0o\0 \0w\0o\0r\0l\0d\0\n\0!", 25) << "UTF-16 LE" << 1;
}

// Bytes that do not decode are kept, counted in the status bar, and written back.
void EncodingsTest::keptBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QFETCH(int, kept);
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, bytes);
    ScriptedDocument document;
    QVERIFY(document.open(path));
    QCOMPARE(encodingOf(document), encoding);
    if (kept > 0)
        QCOMPARE(
            document.lastStatus(),
            QString("%1 bytes are not valid %2 and are kept as they are").arg(kept).arg(encoding));
    else
        QCOMPARE(document.lastStatus(), QString("File loaded"));
    QVERIFY(save(document));
    QCOMPARE(readBytes(path), bytes);
}

void EncodingsTest::everyEncodingGivesBackItsBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("encoding");
    // Characters that the converter maps one way only, next to bytes that do not decode.
    QTest::newRow("Shift_JIS, one-way and a lead byte alone")
        << QByteArray("\xed\x41\x9b") << QByteArray("Shift_JIS");
    // 0x87 0x90 and 0x81 0xE0 both stand for ≒, so encoding the character alone cannot tell which
    // pair the file had; the test fails if the other one is written.
    QTest::newRow("Shift_JIS, NEC row 13 and a stray byte")
        << QByteArray("x \x87\x90 y\x80") << QByteArray("Shift_JIS");
    QTest::newRow("Big5, one-way and a bad trail byte")
        << QByteArray("\xa2\xce\xdc") << QByteArray("Big5");
    QTest::newRow("Big5, box drawing cut off") << QByteArray("\xa2\xa4\x81") << QByteArray("Big5");
    QTest::newRow("EUC-JP, one-way and a cut-off kana")
        << QByteArray("\xad\xf0\x8e") << QByteArray("EUC-JP");
    QTest::newRow("UTF-8, a frame mark and a stray byte") << QByteArray("a\xef\xb7\x90"
                                                                        "b\xc0\n")
                                                          << QByteArray("UTF-8");
    QTest::newRow("ISO-2022-JP") << encoded(sample("ja") + "\n", "ISO-2022-JP")
                                 << QByteArray("ISO-2022-JP");
}

// Whatever the encoding named, the bytes decode to a text that gives them back exactly.
void EncodingsTest::everyEncodingGivesBackItsBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, encoding);
    const ChosenEncoding named = decodeWith(bytes, encoding);
    QVERIFY2(named.decoded.decoded, qPrintable(named.decoded.problem));
    // Encoding uses the same name as decoding, so what is kept in the text has to be enough to
    // restore the bytes.
    QCOMPARE(encodeText(named.decoded.text, encoding).bytes, bytes);
    // So few bytes may well be taken for another encoding, so for most rows the choice is not
    // checked, just that it loses nothing.
    const ChosenEncoding chosen = chooseEncoding(bytes);
    QVERIFY2(chosen.decoded.decoded, qPrintable(chosen.decoded.problem));
    // The decoded text does not include a mark, so it has to be put back before comparing with the
    // whole input.
    const QByteArray mark =
        chosen.encoding.byteOrderMark ? byteOrderMarkOf(chosen.encoding.name) : QByteArray();
    QCOMPARE(mark + encodeText(chosen.decoded.text, chosen.encoding.name).bytes, bytes);
    // Here the choice itself is checked, because the escape sequences in the bytes announce the
    // encoding.
    if (encoding.startsWith("ISO-2022"))
        QCOMPARE(chosen.encoding.name, encoding);
}

FOLIVANT_DOCUMENT_TEST_MAIN(EncodingsTest)
#include "tst_encodings.moc"
