// SPDX-License-Identifier: MIT
// Lines longer than a block, held as several blocks joined by breaks that end no line: the file
// comes back byte for byte, from the save and from the recovery journal, after keys typed at a
// join, and undo and redo give back each step; lines, columns, Go to Line and copies count the
// file's lines, not the blocks.
#include "cursorposition.h"
#include "documentjournal.h"
#include "editortest.h"
#include "filesupport.h"
#include "gotoline.h"
#include "longlines.h"
#include "plaintextedit.h"
#include "scriptedquestions.h"
#include "textsearch.h"

#include <QClipboard>
#include <QDir>
#include <QTextBlock>
#include <algorithm>
#include <functional>

namespace {

using Outcome = DocumentController::Outcome;

// Two lines of 50000 bytes that are split in different ways. Here every tenth character is a
// space, and a join can take the place of one.
const QByteArray words = QByteArray("abcdefghi ").repeated(5000);
// There is no space here for a join to stand for, so each join falls between two letters and adds
// a break that no byte of the file matches.
const QByteArray oneWord = QByteArray("abcdefghij").repeated(5000);

// Where the first join of `bytes` (one line of ASCII) falls in the file: the offset of the space
// it stands for, or of the first character after it.
int firstJoinOf(const QByteArray &bytes)
{
    // split() changes the text in place and puts a line feed at each join. Nothing has been added
    // before the first one, so its index is also an offset in the file: "abc def" becomes
    // "abc\ndef" and gives 3, the space; "abcdef" cut in the middle becomes the same text and
    // gives 3, the "d".
    QString text = QString::fromLatin1(bytes);
    LongLines::split(text, nullptr);
    return static_cast<int>(text.indexOf(QLatin1Char('\n')));
}

// Takes its bytes by value, so the shared constants stay as they are; the same goes for removed().
QByteArray inserted(QByteArray bytes, int at)
{
    return bytes.insert(at, 'X');
}

QByteArray removed(QByteArray bytes, int at)
{
    return bytes.remove(at, 1);
}

// The bytes a save would write, taken without writing the file.
QByteArray encoded(const ScriptedDocument &document)
{
    return document.controller.document()->encode().bytes;
}

// A journal left by one test would otherwise be there when a later one opens its file.
void removeJournals()
{
    for (const QString &name : QDir(DocumentJournal::folder()).entryList(QDir::Files))
        QFile::remove(DocumentJournal::folder() + "/" + name);
}

// Where block `number` (from 0) of `line` (one line of ASCII) starts in the file.
int blockStartInFile(const QByteArray &line, int number)
{
    QString text = QString::fromLatin1(line);
    const LongLines::Joins joins = LongLines::split(text, nullptr);
    TextIndex at = 0;
    // After this loop `at` is just past the break before the block. `number` must not exceed the
    // count of joins, or indexOf() would give -1 and start over at 0.
    for (int block = 0; block < number; ++block)
        at = text.indexOf(QLatin1Char('\n'), at) + 1;
    // Breaks that stand for nothing are in the split text but not in the file, so they are taken
    // off; one that stands for a space has its byte. For block 1, "abcdef" split as "abc\ndef"
    // gives 4 - 1 = 3, and "abc def" gives 4 - 0 = 4.
    const auto empty = std::count_if(joins.begin(), joins.begin() + number, [](const auto &join) {
        return join.second == LongLines::Join::Nothing;
    });
    return static_cast<int>(at - empty);
}

// Runs keys such as "Right", "Ctrl+Left", "Shift+Left", "Backspace" or "type X" on `edit`.
bool pressKeys(PlainTextEdit &edit, const QStringList &keys)
{
    const QMap<QString, Qt::Key> named{{"Right", Qt::Key_Right},
                                       {"Left", Qt::Key_Left},
                                       {"Backspace", Qt::Key_Backspace},
                                       {"Delete", Qt::Key_Delete},
                                       {"Return", Qt::Key_Return}};
    for (QString key : keys) {
        // The rest of the entry is typed as it stands, so it may hold spaces or a plus sign.
        if (key.startsWith("type ")) {
            QTest::keyClicks(&edit, key.mid(5));
            continue;
        }
        Qt::KeyboardModifiers modifiers;
        if (key.startsWith("Ctrl+"))
            modifiers = Qt::ControlModifier;
        else if (key.startsWith("Shift+"))
            modifiers = Qt::ShiftModifier;
        // The part after the last plus sign, or the whole entry if there is none: "Ctrl+Left"
        // gives "Left".
        key = key.section('+', -1);
        // A key that is not in the map makes the caller's check fail, where skipping it would let
        // a row test something else than it says.
        if (!named.contains(key))
            return false;
        QTest::keyClick(&edit, named.value(key), modifiers);
    }
    return true;
}

} // namespace

// The tests open a file through ScriptedDocument, which answers the editor's questions from a
// script, and compare what comes back with bytes worked out from the original. Most run on both
// kinds of long line, as a join that stands for a space and one that stands for nothing differ in
// offsets, word ends and what a key removes.
class LongLinesTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before each test function and each row of its data, so a row that leaves
    // its journal behind does not disturb the next.
    void init() { removeJournals(); }
    void roundTrip_data();
    void roundTrip();
    void everyLineEndMadeOneKeepsTheJoins();
    void keysAtAJoin_data();
    void keysAtAJoin();
    void linesAndColumnsCountTheFile_data();
    void linesAndColumnsCountTheFile();
    void lineNumbersFollowEveryChange();
    void copiesHoldNoBreakAtAJoin_data();
    void copiesHoldNoBreakAtAJoin();
    void doubleClickSelectsTheWholeWord_data();
    void doubleClickSelectsTheWholeWord();
    void findsAcrossAJoin_data();
    void findsAcrossAJoin();
    void replacesAcrossJoins();
};

void LongLinesTest::roundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("encoding"); // empty: as the bytes tell
    // Lines as the file has them; a line end at the very end of the file starts one more, empty
    // line.
    QTest::addColumn<int>("lines");
    QTest::newRow("one word") << oneWord << QByteArray() << 1;
    QTest::newRow("words") << words << QByteArray() << 1;
    // Here a cut may have a space on both sides, and each space still has to come back.
    QTest::newRow("spaces") << QByteArray(70000, ' ') << QByteArray() << 1;
    QTest::newRow("line feed after it") << words + "\nshort\n" << QByteArray() << 3;
    // Five lines: "a", the two long ones, "b" and the empty one after the last CR LF.
    QTest::newRow("CR LF around it") << "a\r\n" + oneWord + "\r\n" + words + "\r\nb\r\n"
                                     << QByteArray() << 5;
    // A carriage return, a line feed and a CR LF in one file: each has to come back as itself,
    // next to joins that must not become any of them.
    QTest::newRow("mixed line ends")
        << "a\r" + words + "\n" + oneWord + "\r\nz" << QByteArray() << 4;
    // Each of these characters takes two UTF-16 units, and the "x" puts the first unit of each at
    // an odd offset. A cut at an even offset would therefore fall inside a pair.
    QTest::newRow("surrogate pairs")
        << "x" + QByteArray("\xf0\x9f\x98\x80").repeated(25001) << QByteArray() << 1;
    // The byte 0xff never occurs in valid UTF-8, so it has to be carried through the text and
    // written back as it was.
    QTest::newRow("kept bytes") << QByteArray("abc\xff").repeated(20000) << QByteArray() << 1;
    // The byte order mark of little-endian UTF-16; the loop below then writes each ASCII character
    // as its byte followed by a zero.
    QByteArray utf16("\xff\xfe");
    for (const char c : words + "\r\n" + oneWord)
        utf16 += QByteArray(1, c) + QByteArray(1, '\0');
    QTest::newRow("UTF-16 with CR LF") << utf16 << QByteArray() << 2;
    // The encoding is named here, so the test reopens the file in it before it looks at the
    // blocks.
    QTest::newRow("Windows-1252") << QByteArray("caf\xe9 cr\xe8me ").repeated(8000)
                                  << QByteArray("windows-1252") << 1;
}

// Checks the blocks first, then the bytes, both as encoded in memory and as read back after a
// save.
void LongLinesTest::roundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, encoding);
    QFETCH(int, lines);
    QTemporaryDir dir;
    const QString path = dir.filePath("long.txt");
    writeBytes(path, bytes);
    ScriptedDocument document;
    QVERIFY(document.open(path));
    if (!encoding.isEmpty()) {
        document.questions.reopenIn(TextEncoding{encoding, false});
        QCOMPARE(document.controller.reopenWithEncoding(), Outcome::Done);
        // Counts the questions the script had no answer for; a reopen that asked anything more
        // would show here.
        QCOMPARE(document.questions.unexpected, 0);
        QCOMPARE(document.controller.document()->encoding().name, encoding);
    }
    // The breaks put in on opening are not an edit.
    QVERIFY(!document.controller.isModified());
    QTextDocument *text = document.text();
    // With no joins there would be as many blocks as lines, so this makes sure that the row does
    // split something.
    QVERIFY(text->blockCount() > lines);
    QCOMPARE(LongLines::lineCount(text), lines);
    for (QTextBlock block = text->begin(); block.isValid(); block = block.next()) {
        // length() counts the separator that ends the block, hence the 1 taken off.
        QVERIFY(block.length() - 1 <= LongLines::blockLength);
        // A pair of surrogates is never cut.
        QVERIFY(!block.text().endsWith(QChar(0xd83d)));
    }
    QCOMPARE(encoded(document), bytes);
    QCOMPARE(document.controller.save(), Outcome::Done);
    QCOMPARE(readBytes(path), bytes);
}

// A save with every line end made the same changes the line ends only.
void LongLinesTest::everyLineEndMadeOneKeepsTheJoins()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("long.txt");
    // One line end of each kind, with both long lines between them.
    writeBytes(path, "a\n" + words + "\r\n" + oneWord + "\rz");
    ScriptedDocument document;
    QVERIFY(document.open(path));
    // Without joins in the text the comparisons below would show nothing about them.
    QVERIFY(LongLines::holdsJoins(document.text()));
    const Document *file = document.controller.document();
    QCOMPARE(file->lineEndsName(), QString("Mixed"));
    // A join taken for a line end would put a line feed in the middle of a long line here.
    QCOMPARE(file->encode(std::nullopt, LineEnd::LineFeed).bytes,
             "a\n" + words + "\n" + oneWord + "\nz");
    // Asked of the same document: the first encode() did not change the line ends it keeps.
    QCOMPARE(file->encode(std::nullopt, LineEnd::CarriageReturnLineFeed).bytes,
             "a\r\n" + words + "\r\n" + oneWord + "\r\nz");
}

void LongLinesTest::keysAtAJoin_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("atBlockEnd"); // before the join, or after it
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QByteArray>("expected");
    // The offset of the space that the first join stands for: before the join is `space`, after it
    // `space + 1`.
    const int space = firstJoinOf(words);
    // The offset of the first letter after the cut. Both sides of this join are the same place in
    // the file.
    const int cut = firstJoinOf(oneWord);
    QTest::newRow("words: type before")
        << words << true << QStringList{"type X"} << inserted(words, space);
    // One further on than the row above, as the join is a character of the file, the space.
    QTest::newRow("words: type after")
        << words << false << QStringList{"type X"} << inserted(words, space + 1);
    QTest::newRow("words: Right, type")
        << words << true << QStringList{"Right", "type X"} << inserted(words, space + 1);
    QTest::newRow("words: Left, type")
        << words << false << QStringList{"Left", "type X"} << inserted(words, space);
    // Removing the join removes the space it stands for, and so the two words become one.
    QTest::newRow("words: Backspace")
        << words << false << QStringList{"Backspace"} << removed(words, space);
    QTest::newRow("words: Delete")
        << words << true << QStringList{"Delete"} << removed(words, space);
    // From the end of the word to the start of the next, over the join as over any space.
    QTest::newRow("words: Ctrl+Right")
        << words << true << QStringList{"Ctrl+Right", "type X"} << inserted(words, space + 1);
    // Back over the space and the nine letters before it, to the start of that word.
    QTest::newRow("words: Ctrl+Left")
        << words << false << QStringList{"Ctrl+Left", "type X"} << inserted(words, space - 9);
    // The "X" goes in first and the line feed is then put before it at the same offset, which
    // gives the space, the line end and the "X" in that order.
    QTest::newRow("words: Return") << words << false << QStringList{"Return", "type X"}
                                   << inserted(words, space + 1).insert(space + 1, '\n');
    QTest::newRow("one word: type before")
        << oneWord << true << QStringList{"type X"} << inserted(oneWord, cut);
    // The same result as typing before the join, since no byte lies between the two sides.
    QTest::newRow("one word: type after")
        << oneWord << false << QStringList{"type X"} << inserted(oneWord, cut);
    // One press must pass the join and a letter too; stopping just after the join would look like
    // a key that did nothing.
    QTest::newRow("one word: Right, type")
        << oneWord << true << QStringList{"Right", "type X"} << inserted(oneWord, cut + 1);
    // Likewise to the left: past the join and over the last letter before it.
    QTest::newRow("one word: Left, type")
        << oneWord << false << QStringList{"Left", "type X"} << inserted(oneWord, cut - 1);
    QTest::newRow("one word: Backspace")
        << oneWord << false << QStringList{"Backspace"} << removed(oneWord, cut - 1);
    // The letter before the cut goes, whichever side of the join the cursor is on; the two Delete
    // rows do the same with the letter after it.
    QTest::newRow("one word: Backspace before")
        << oneWord << true << QStringList{"Backspace"} << removed(oneWord, cut - 1);
    QTest::newRow("one word: Delete")
        << oneWord << true << QStringList{"Delete"} << removed(oneWord, cut);
    QTest::newRow("one word: Delete after")
        << oneWord << false << QStringList{"Delete"} << removed(oneWord, cut);
    // The word goes on through all the joins, so the cursor ends up after the last of its 50000
    // letters.
    QTest::newRow("one word: Ctrl+Right") << oneWord << true << QStringList{"Ctrl+Right", "type X"}
                                          << inserted(oneWord, static_cast<int>(oneWord.size()));
    QTest::newRow("one word: Ctrl+Left")
        << oneWord << false << QStringList{"Ctrl+Left", "type X"} << inserted(oneWord, 0);
    // Selects the two letters before the cut. The later one is removed first, so that the offset
    // of the earlier one still holds.
    QTest::newRow("one word: Shift+Left twice, type")
        << oneWord << false << QStringList{"Shift+Left", "Shift+Left", "type X"}
        << inserted(removed(removed(oneWord, cut - 1), cut - 2), cut - 2);
    // Two blocks made one by the selection's removal, then typed past twice a block's length.
    QTest::newRow("one word: merged blocks grow")
        << oneWord << false << QStringList{"Shift+Left", "Shift+Left", "type XYZ"}
        << QByteArray(oneWord).replace(cut - 2, 2, "XYZ");
}

// The keys at the first join of a long line, through the edit area: the bytes to save, undo and
// redo of every step, and the journal of an editor that dies before it saves.
void LongLinesTest::keysAtAJoin()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, atBlockEnd);
    QFETCH(QStringList, keys);
    QFETCH(QByteArray, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath("long.txt");
    writeBytes(path, bytes);
    {
        // The block ends the life of the document and its edit area with no save, which stands for
        // an editor that dies.
        ScriptedDocument document;
        QVERIFY(document.open(path));
        PlainTextEdit edit;
        edit.showDocument(document.text());
        edit.resize(400, 300);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        const QTextBlock second = document.text()->begin().next();
        // Makes sure that the second block does begin with a join, so that the keys are pressed at
        // one.
        QVERIFY(LongLines::joinOf(second));
        QTextCursor cursor(document.text());
        // The position just before a block's start is the end of the block before it, so the two
        // choices differ by the join alone.
        cursor.setPosition(atBlockEnd ? second.position() - 1 : second.position());
        edit.setTextCursor(cursor);
        QVERIFY(pressKeys(edit, keys));
        QCOMPARE(encoded(document), expected);
        // Edits may leave a block longer than the split made it, up to twice the limit, but no
        // longer.
        for (QTextBlock block = document.text()->begin(); block.isValid(); block = block.next())
            QVERIFY(block.length() - 1 <= 2 * LongLines::blockLength);

        QTextDocument *text = document.text();
        // Undone as far as it goes: any step that lost or changed a join would show in the bytes.
        while (text->isUndoAvailable())
            text->undo();
        QCOMPARE(encoded(document), bytes);
        while (text->isRedoAvailable())
            text->redo();
        QCOMPARE(encoded(document), expected);
        QVERIFY(document.controller.isModified());
        edit.hide();
        // Gone without a word, its journal left behind.
    }
    // A second document on the same path, scripted to accept the recovery it is offered.
    ScriptedDocument recovered;
    recovered.questions.open(path).recover(Recovery::Answer::Recover);
    QCOMPARE(recovered.controller.open(), Outcome::Done);
    QCOMPARE(recovered.questions.unexpected, 0);
    // The first document was only encoded, so the file still had its original bytes up to here;
    // what the save writes comes from the journal.
    QCOMPARE(recovered.controller.save(), Outcome::Done);
    QCOMPARE(readBytes(path), expected);
}

void LongLinesTest::linesAndColumnsCountTheFile_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("words") << words;
    QTest::newRow("one word") << oneWord;
}

void LongLinesTest::linesAndColumnsCountTheFile()
{
    QFETCH(QByteArray, line);
    QTemporaryDir dir;
    const QString path = dir.filePath("long.txt");
    // Four lines, the last one empty. Block 0 is "first" and the long line begins at block 1, so
    // blocks 2 and 3 are its second and third.
    writeBytes(path, "first\n" + line + "\nlast\n");
    ScriptedDocument document;
    QVERIFY(document.open(path));
    PlainTextEdit edit;
    edit.showDocument(document.text());
    CursorPositionLabel position(&edit);
    QTextDocument *text = document.text();
    QCOMPARE(LongLines::lineCount(text), 4);

    // The long line's second and third blocks, in the file's columns.
    QTextCursor cursor(text);
    cursor.setPosition(text->findBlockByNumber(2).position());
    edit.setTextCursor(cursor);
    // Offsets count from 0 and columns from 1. The line stays 2 though the cursor is in the third
    // block of the document.
    QCOMPARE(position.text(), QString("Ln 2, Col %1").arg(blockStartInFile(line, 1) + 1));
    cursor.setPosition(text->findBlockByNumber(3).position() + 5);
    edit.setTextCursor(cursor);
    // Five characters into the block and one for counting from 1, with two joins before it in the
    // line.
    QCOMPARE(position.text(), QString("Ln 2, Col %1").arg(blockStartInFile(line, 2) + 5 + 1));

    GoToLine::moveToLine(&edit, 3);
    QCOMPARE(edit.textCursor().block().text(), QString("last"));
    QCOMPARE(position.text(), QString("Ln 3, Col 1"));
    GoToLine::moveToLine(&edit, 2);
    // A long line is entered at its first block.
    QCOMPARE(edit.textCursor().position(), text->findBlockByNumber(1).position());
    GoToLine::moveToLine(&edit, 99);
    // A number past the end goes to the last line.
    QCOMPARE(edit.textCursor().block(), text->lastBlock());
    QCOMPARE(position.text(), QString("Ln 4, Col 1"));
}

// The line of every block, counted from the start, against the one the document keeps.
bool linesAsCounted(const QTextDocument *text)
{
    // Starts before the first block, which is no join and so brings it to 0. A block after a join
    // adds nothing: three blocks with a join before the second count as 0, 0, 1, which makes two
    // lines.
    int line = -1;
    for (QTextBlock block = text->begin(); block.isValid(); block = block.next()) {
        line += LongLines::joinOf(block) ? 0 : 1;
        if (LongLines::lineNumber(block) != line) {
            // Says which block is off, as the caller's check only sees false.
            qWarning("block %d: line %d, not %d", block.blockNumber(), LongLines::lineNumber(block),
                     line);
            return false;
        }
    }
    return LongLines::lineCount(text) == line + 1;
}

// Through edits, pastes, undo, redo and a Replace All, above, in and below long lines.
void LongLinesTest::lineNumbersFollowEveryChange()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("long.txt");
    const QByteArray shortLines = QByteArray("short\n").repeated(50);
    // The 50 short lines are blocks 0 to 49, so the first long line begins at block 50 and block
    // 51 is its second.
    writeBytes(path, shortLines + words + "\n" + shortLines + oneWord + "\nend");
    ScriptedDocument document;
    QVERIFY(document.open(path));
    QTextDocument *text = document.text();
    QVERIFY(linesAsCounted(text));
    QTextCursor cursor(text);
    // Checks the line numbers after each single change, so that an error is seen at the change
    // that made it and cannot be evened out by a later one.
    const auto edited = [&](const std::function<void()> &change) {
        change();
        return linesAsCounted(text);
    };
    // A break typed in a long line's second block, then a join removed with what is around it.
    QVERIFY(edited([&] {
        cursor.setPosition(text->findBlockByNumber(51).position() + 7);
        LineEndTable::insertBreak(cursor);
    }));
    QVERIFY(edited([&] {
        // The break typed above cut block 51 in two, so what was the long line's third block is
        // now 53.
        const QTextBlock joined = text->findBlockByNumber(53);
        QVERIFY(LongLines::joinOf(joined));
        // Two characters on each side and the join between them, which makes one block of two.
        cursor.setPosition(joined.position() - 2);
        cursor.setPosition(joined.position() + 2, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }));
    // A long line pasted among the short ones, and lines removed above everything.
    QVERIFY(edited([&] {
        cursor.setPosition(text->findBlockByNumber(10).position());
        LineEndTable::insertText(cursor, QString::fromLatin1(oneWord + "\n"));
    }));
    // Takes out the first five lines, which moves the number of everything below.
    QVERIFY(edited([&] {
        cursor.setPosition(0);
        cursor.setPosition(text->findBlockByNumber(5).position(), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }));
    // The replacement holds a line end, so this adds a line at each place where two repeats of the
    // long word meet, including those that lie across a join.
    QVERIFY(edited([&] { replaceEveryMatch(text, "ja", "J\nA", SearchOptions()); }));
    // Five changes were made above and five undos have to bring the file back, so each of them,
    // Replace All too, must be a single step.
    for (int step = 0; step < 5; ++step)
        QVERIFY(edited([&] { text->undo(); }));
    QCOMPARE(encoded(document), shortLines + words + "\n" + shortLines + oneWord + "\nend");
    for (int step = 0; step < 5; ++step)
        QVERIFY(edited([&] { text->redo(); }));
}

void LongLinesTest::copiesHoldNoBreakAtAJoin_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("words") << words;
    QTest::newRow("one word") << oneWord;
}

void LongLinesTest::copiesHoldNoBreakAtAJoin()
{
    QFETCH(QByteArray, line);
    QTemporaryDir dir;
    const QString path = dir.filePath("long.txt");
    writeBytes(path, line + "\nend");
    ScriptedDocument document;
    QVERIFY(document.open(path));
    PlainTextEdit edit;
    edit.showDocument(document.text());
    QTextDocument *text = document.text();
    // From the middle of the long line's first block to the middle of the line after it.
    QTextCursor cursor(text);
    // The long line is the first of this file, so position 100, before any join, is offset 100 in
    // its bytes.
    cursor.setPosition(100);
    cursor.setPosition(text->lastBlock().position() + 2, QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
    edit.copy();
    // Taken from the file's bytes: a join in the selection has to come out as its space or as
    // nothing, and only the real line end as a line feed.
    const QString expected = QString::fromLatin1(line.mid(100) + "\nen");
    QCOMPARE(QApplication::clipboard()->text(), expected);
    // Pasted back in place, it gives the file as it was.
    edit.paste();
    QCOMPARE(encoded(document), line + "\nend");
    // The pasted text is a long line too and has to be split again on its way in.
    for (QTextBlock block = text->begin(); block.isValid(); block = block.next())
        QVERIFY(block.length() - 1 <= 2 * LongLines::blockLength);
    // Selected once more, as the paste replaced the selection and left the cursor after the new
    // text.
    cursor.setPosition(100);
    cursor.setPosition(text->lastBlock().position() + 2, QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
    edit.cut();
    QCOMPARE(QApplication::clipboard()->text(), expected);
    // The line end was part of the cut, so the 100 characters kept and the "d" left of "end" are
    // now on one line.
    QCOMPARE(encoded(document), line.left(100) + "d");
}

void LongLinesTest::doubleClickSelectsTheWholeWord_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("selected");
    // A join that stands for a space ends the word before it, so the selection stays within the
    // second block.
    QTest::newRow("words") << words << "abcdefghi";
    // Here no join ends the word, and the selection has to reach over all the blocks of the line.
    QTest::newRow("one word") << oneWord << QString::fromLatin1(oneWord);
}

// A double-click in the long line's second block, just after its join.
void LongLinesTest::doubleClickSelectsTheWholeWord()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, selected);
    QTemporaryDir dir;
    const QString path = dir.filePath("long.txt");
    writeBytes(path, "first\n" + line + "\nlast");
    ScriptedDocument document;
    QVERIFY(document.open(path));
    PlainTextEdit edit;
    edit.showDocument(document.text());
    edit.resize(400, 300);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QTextCursor cursor(document.text()->findBlockByNumber(2));
    // Three characters in, the click lands inside a word and not on its edge.
    cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, 3);
    edit.setTextCursor(cursor);
    // Scrolls first, because cursorRect() is measured in the viewport and the click has to fall on
    // a visible point.
    edit.ensureCursorVisible();
    const QPoint point = edit.cursorRect().center();
    QTest::mouseDClick(edit.viewport(), Qt::LeftButton, Qt::NoModifier, point);
    const QTextCursor selection = edit.textCursor();
    // Read as the file has it, since selectedText() would hold a separator at each join.
    QCOMPARE(
        LongLines::fileText(document.text(), selection.selectionStart(), selection.selectionEnd()),
        selected);
}

void LongLinesTest::findsAcrossAJoin_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QString>("wholeWord"); // after the join
    QTest::addColumn<bool>("wholeWordFound");
    const int space = firstJoinOf(words);
    const int cut = firstJoinOf(oneWord);
    // Replaces nine letters, the space and nine letters with as many characters, so that the join
    // still falls on that space. The needle takes two letters from each side of it.
    QTest::newRow("words") << QByteArray(words).replace(space - 9, 19, "QRSQRSQRS TUVTUVTUV")
                           << "RS TU"
                           << "TUVTUVTUV" << true;
    // Seven letters for seven, three before the cut and four after it. "TUVW" begins a block but
    // not a word, so a search for whole words must pass it by.
    QTest::newRow("one word") << QByteArray(oneWord).replace(cut - 3, 7, "QRSTUVW") << "RSTU"
                              << "TUVW" << false;
}

// Forward and backward, whole words, and the match as Replace takes it.
void LongLinesTest::findsAcrossAJoin()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, needle);
    QFETCH(QString, wholeWord);
    QFETCH(bool, wholeWordFound);
    QTemporaryDir dir;
    const QString path = dir.filePath("long.txt");
    writeBytes(path, "first\n" + bytes + "\nlast");
    ScriptedDocument document;
    QVERIFY(document.open(path));
    QTextDocument *text = document.text();
    // A search that looked at one block at a time would find nothing, as no single block holds the
    // needle.
    const QTextCursor found = findForward(text, needle, 0, SearchOptions());
    QVERIFY(!found.isNull());
    // Qt puts this separator where a selection passes from one block to the next, so the match
    // does lie across a join.
    QVERIFY(found.selectedText().contains(QChar::ParagraphSeparator));
    QCOMPARE(LongLines::fileText(text, found.selectionStart(), found.selectionEnd()), needle);
    // Replace has the selected text, separator included, and must still see it as a match; the
    // longer needle shows that the separator does not match just anything.
    QVERIFY(isMatch(found.selectedText(), needle, SearchOptions()));
    QVERIFY(!isMatch(found.selectedText(), needle + "x", SearchOptions()));
    // Starts from past the last cursor position, so that the whole text is searched.
    const QTextCursor back = findBackward(text, needle, text->characterCount(), SearchOptions());
    QCOMPARE(back.selectionStart(), found.selectionStart());
    QCOMPARE(back.selectionEnd(), found.selectionEnd());
    // From just after its start, forward finds nothing more, and backward finds it again.
    QVERIFY(findForward(text, needle, found.selectionStart() + 1, SearchOptions()).isNull());
    QCOMPARE(
        findBackward(text, needle, found.selectionStart() + 1, SearchOptions()).selectionStart(),
        found.selectionStart());
    // The position given limits where a match may start, not where it ends: from one past its
    // start the match is found, from the start itself it is not.
    QVERIFY(findBackward(text, needle, found.selectionStart(), SearchOptions()).isNull());

    SearchOptions wholeWords;
    wholeWords.wholeWords = true;
    // Both directions have to agree on whether a word ends at the join.
    QCOMPARE(!findForward(text, wholeWord, 0, wholeWords).isNull(), wholeWordFound);
    QCOMPARE(!findBackward(text, wholeWord, text->characterCount(), wholeWords).isNull(),
             wholeWordFound);
}

// Replace All across joins, with a replacement that makes the line longer, as one undo step.
void LongLinesTest::replacesAcrossJoins()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("long.txt");
    const QByteArray bytes = "first\n" + oneWord + "\n" + words + "\nlast";
    writeBytes(path, bytes);
    ScriptedDocument document;
    QVERIFY(document.open(path));
    QTextDocument *text = document.text();
    // 5000 repeats meet in 4999 places. Each replacement is one character longer, so the line
    // grows by 4999 and cannot keep the blocks it had.
    QCOMPARE(replaceEveryMatch(text, "jabc", "J-ABC", SearchOptions()), 4999);
    // Takes away the spaces between the words, among them those that joins stood for, so that only
    // the one at the line's end is left.
    QCOMPARE(replaceEveryMatch(text, "i a", "I_A", SearchOptions()), 4999);
    QByteArray expected = bytes;
    // QByteArray replaces every occurrence, and neither needle occurs in the other long line, so
    // the order of the two does not matter.
    expected.replace("jabc", "J-ABC").replace("i a", "I_A");
    QCOMPARE(encoded(document), expected);
    // Still four: blocks made anew by the replacements are not counted as lines.
    QCOMPARE(LongLines::lineCount(text), 4);
    // The plain limit, not twice it as after typed or pasted text: Replace All has to leave blocks
    // of the usual length.
    for (QTextBlock block = text->begin(); block.isValid(); block = block.next())
        QVERIFY(block.length() - 1 <= LongLines::blockLength);
    // One undo for each Replace All, though each made thousands of changes.
    text->undo();
    text->undo();
    QCOMPARE(encoded(document), bytes);
}

FOLIVANT_TEST_MAIN(LongLinesTest)
#include "tst_longlines.moc"
