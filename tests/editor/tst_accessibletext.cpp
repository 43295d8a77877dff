// SPDX-License-Identifier: MIT
// What a screen reader reads of a long line held in several blocks: the file's text, its joins as
// what they stand for, its lines the file's lines, and offsets that go from the reader to the
// cursor and back the same through a join that stands for nothing; what it types lands where it
// said. The find bar takes a selection through a join as the file's text.
#include "editortest.h"
#include "longlines.h"
#include "plaintextedit.h"
#include "scriptedquestions.h"

#include <QAccessible>
#include <QTextBlock>
#include <functional>

namespace {

const QByteArray words = QByteArray("abcdefghi ").repeated(5000);
const QByteArray oneWord = QByteArray("abcdefghij").repeated(5000);
const QByteArray firstLine = "first line\n";
const QByteArray lastLine = "\nlast line\n";

QByteArray fileOf(const QByteArray &line)
{
    return firstLine + line + lastLine;
}

// The offsets in `bytes` (ASCII) of the joins its long lines are cut at: of the space a join
// stands for, or of the first character after one that stands for nothing.
QList<int> joinOffsets(const QByteArray &bytes)
{
    QString text = QString::fromLatin1(bytes);
    const LongLines::Joins joins = LongLines::split(text, nullptr);
    QList<int> offsets;
    auto next = joins.cbegin();
    int block = 0;
    int empty = 0;
    for (TextIndex i = 0; i < text.size() && next != joins.cend(); ++i) {
        if (text.at(i) != QLatin1Char('\n'))
            continue;
        if (++block != next->first)
            continue;
        offsets << static_cast<int>(i) - empty;
        if (next->second == LongLines::Join::Nothing)
            ++empty;
        ++next;
    }
    return offsets;
}

QByteArray encoded(const ScriptedDocument &document)
{
    return document.controller.document()->encode().bytes;
}

// The document of a file, shown in an edit, with what a screen reader reads of it.
struct ReadDocument
{
    QTemporaryDir folder;
    ScriptedDocument document;
    PlainTextEdit edit;
    QAccessibleInterface *accessible = nullptr;
    QAccessibleTextInterface *text = nullptr;

    bool open(const QByteArray &bytes)
    {
        const QString path = folder.filePath("long.txt");
        writeBytes(path, bytes);
        if (!document.open(path))
            return false;
        edit.showDocument(document.text());
        edit.resize(400, 300);
        accessible = QAccessible::queryAccessibleInterface(&edit);
        text = accessible ? accessible->textInterface() : nullptr;
        // The line is held in blocks, or nothing here is tested.
        return text && LongLines::holdsJoins(document.text());
    }
};

} // namespace

class AccessibleTextTest : public QObject
{
    Q_OBJECT

private slots:
    void textIsTheFilesText_data();
    void textIsTheFilesText();
    void itemsGoThroughJoins_data();
    void itemsGoThroughJoins();
    void overlongItemsAreReadInPieces_data();
    void overlongItemsAreReadInPieces();
    void offsetsComeBackThroughAJoin_data();
    void offsetsComeBackThroughAJoin();
    void positionsOnBothSidesOfAnEmptyJoinReadAsOne();
    void charactersAreFoundWhereTheyShow_data();
    void charactersAreFoundWhereTheyShow();
    void editsLandAtTheOffsetsGiven_data();
    void editsLandAtTheOffsetsGiven();
    void offsetsFollowEditsUndoAndRedo();
    void editRoleAndNameStay();
    void findTakesASelectionThroughAJoin_data();
    void findTakesASelectionThroughAJoin();
};

void AccessibleTextTest::textIsTheFilesText_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("words, joins standing for spaces") << words;
    QTest::newRow("one word, joins standing for nothing") << oneWord;
}

void AccessibleTextTest::textIsTheFilesText()
{
    QFETCH(QByteArray, line);
    ReadDocument read;
    QVERIFY(read.open(fileOf(line)));
    const QString file = QString::fromLatin1(fileOf(line));
    QCOMPARE(read.text->characterCount(), static_cast<int>(file.size()));
    const QList<int> joins = joinOffsets(fileOf(line));
    QVERIFY(joins.size() >= 2);
    for (const int join : joins) {
        QCOMPARE(read.text->text(join - 5, join + 5), file.mid(join - 5, 10));
        // A span that ends or starts at the join.
        QCOMPARE(read.text->text(join - 3, join), file.mid(join - 3, 3));
        QCOMPARE(read.text->text(join, join + 3), file.mid(join, 3));
    }
    QCOMPARE(read.text->text(0, read.text->characterCount()), file);
    QCOMPARE(read.accessible->text(QAccessible::Value), file);
}

// What textAtOffset, textBeforeOffset and textAfterOffset give at, before and after the first
// join, as spans of the file. Offsets are named by a place and a distance from it: "join" (the
// join's offset), "start" (of the file), "long" (the start of the long line), "longEnd" (its line
// end), "last" (the start of the line after it), "end" (the end of the file).
void AccessibleTextTest::itemsGoThroughJoins_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("boundary");
    QTest::addColumn<QString>("query"); // "at", "before" or "after"
    QTest::addColumn<QString>("offset");
    QTest::addColumn<QString>("expectedStart");
    QTest::addColumn<QString>("expectedEnd");
    const int line = QAccessible::LineBoundary;
    const int paragraph = QAccessible::ParagraphBoundary;
    const int character = QAccessible::CharBoundary;
    const int word = QAccessible::WordBoundary;
    for (const auto &kind : {std::make_pair("words", words), std::make_pair("one word", oneWord)}) {
        const auto row = [&kind](const QString &name) -> QTestData & {
            return QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(kind.first, name)));
        };
        for (const QString &at : QStringList{"join-1", "join", "join+1"}) {
            row("line at " + at) << kind.second << line << "at" << at << "long"
                                 << "last";
            row("paragraph at " + at) << kind.second << paragraph << "at" << at << "long"
                                      << "last";
        }
        row("line before the join's") << kind.second << line << "before"
                                      << "join"
                                      << "start"
                                      << "long";
        row("line after the join's") << kind.second << line << "after"
                                     << "join"
                                     << "last"
                                     << "end";
        row("character at the join") << kind.second << character << "at"
                                     << "join"
                                     << "join"
                                     << "join+1";
        row("character before the join") << kind.second << character << "before"
                                         << "join"
                                         << "join-1"
                                         << "join";
        row("character after the join") << kind.second << character << "after"
                                        << "join"
                                        << "join+1"
                                        << "join+2";
    }
    // Words run through a join that stands for nothing, and stop at one that stands for a space.
    QTest::newRow("one word, word at the join") << oneWord << word << "at"
                                                << "join"
                                                << "long"
                                                << "longEnd";
    QTest::newRow("one word, word at the join's left") << oneWord << word << "at"
                                                       << "join-1"
                                                       << "long"
                                                       << "longEnd";
    QTest::newRow("one word, word after the long one") << oneWord << word << "after"
                                                       << "join"
                                                       << "longEnd"
                                                       << "last";
    QTest::newRow("words, the space of the join") << words << word << "at"
                                                  << "join"
                                                  << "join"
                                                  << "join+1";
    QTest::newRow("words, word before the join") << words << word << "at"
                                                 << "join-1"
                                                 << "join-9"
                                                 << "join";
    QTest::newRow("words, word after the join") << words << word << "after"
                                                << "join"
                                                << "join+1"
                                                << "join+10";
    QTest::newRow("words, word before the join's space") << words << word << "before"
                                                         << "join"
                                                         << "join-9"
                                                         << "join";
}

void AccessibleTextTest::itemsGoThroughJoins()
{
    QFETCH(QByteArray, line);
    QFETCH(int, boundary);
    QFETCH(QString, query);
    QFETCH(QString, offset);
    QFETCH(QString, expectedStart);
    QFETCH(QString, expectedEnd);
    ReadDocument read;
    QVERIFY(read.open(fileOf(line)));
    const QString file = QString::fromLatin1(fileOf(line));
    const QMap<QString, int> places{{"start", 0},
                                    {"join", joinOffsets(fileOf(line)).first()},
                                    {"long", static_cast<int>(firstLine.size())},
                                    {"longEnd", static_cast<int>(firstLine.size() + line.size())},
                                    {"last", static_cast<int>(file.size() - lastLine.size() + 1)},
                                    {"end", static_cast<int>(file.size())}};
    const auto offsetOf = [&places](const QString &named) {
        const QRegularExpressionMatch parts =
            QRegularExpression("^([a-zA-Z]+)([-+]\\d+)?$").match(named);
        return places.value(parts.captured(1), -1000) + parts.captured(2).toInt();
    };
    const int start = offsetOf(expectedStart);
    const int end = offsetOf(expectedEnd);
    const int asked = offsetOf(offset);
    const auto type = static_cast<QAccessible::TextBoundaryType>(boundary);
    int gotStart = -5;
    int gotEnd = -5;
    QString got;
    if (query == QLatin1String("at"))
        got = read.text->textAtOffset(asked, type, &gotStart, &gotEnd);
    else if (query == QLatin1String("before"))
        got = read.text->textBeforeOffset(asked, type, &gotStart, &gotEnd);
    else
        got = read.text->textAfterOffset(asked, type, &gotStart, &gotEnd);
    QCOMPARE(gotStart, start);
    QCOMPARE(gotEnd, end);
    QCOMPARE(got, file.mid(start, end - start));
}

void AccessibleTextTest::overlongItemsAreReadInPieces_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("boundary");
    QTest::newRow("a word of 500,000 characters")
        << oneWord.repeated(10) << int(QAccessible::WordBoundary);
    QTest::newRow("a sentence of 500,000 characters")
        << words.repeated(10) << int(QAccessible::SentenceBoundary);
}

// A word or a sentence that runs on for hundreds of thousands of characters is read in pieces
// that follow each other through it, each the same from every offset in it, so that a reader
// reading on from piece to piece reads the whole, and no call takes the whole line.
void AccessibleTextTest::overlongItemsAreReadInPieces()
{
    QFETCH(QByteArray, line);
    QFETCH(int, boundary);
    const auto type = static_cast<QAccessible::TextBoundaryType>(boundary);
    ReadDocument read;
    QVERIFY(read.open(fileOf(line)));
    const int lineStart = static_cast<int>(firstLine.size());
    const int lineEnd = lineStart + static_cast<int>(line.size());
    int start = -1;
    int end = -1;
    QString piece = read.text->textAtOffset(lineStart, type, &start, &end);
    QCOMPARE(start, lineStart);
    QString whole;
    QList<std::pair<int, int>> pieces;
    while (start < lineEnd) {
        QVERIFY(end > start);
        QVERIFY2(end - start < line.size() / 2, qPrintable(QString::number(end - start)));
        whole += piece;
        pieces << std::make_pair(start, end);
        // Asked from within, or from its end, it is the same piece.
        for (const int within : {start + (end - start) / 2, end - 1}) {
            int again = -1;
            int againEnd = -1;
            QCOMPARE(read.text->textAtOffset(within, type, &again, &againEnd), piece);
            QCOMPARE(std::make_pair(again, againEnd), pieces.last());
        }
        if (pieces.size() > 1) {
            int before = -1;
            int beforeEnd = -1;
            read.text->textBeforeOffset(start + 1, type, &before, &beforeEnd);
            QCOMPARE(std::make_pair(before, beforeEnd), pieces.at(pieces.size() - 2));
        }
        const int previousEnd = end;
        piece = read.text->textAfterOffset(start, type, &start, &end);
        QCOMPARE(start, previousEnd);
    }
    QVERIFY(pieces.size() >= 4);
    // A sentence goes on to the line end that closes it.
    QCOMPARE(whole.left(line.size()), QString::fromLatin1(line));
}

void AccessibleTextTest::offsetsComeBackThroughAJoin_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("fromJoin");
    for (const auto &kind : {std::make_pair("words", words), std::make_pair("one word", oneWord)}) {
        for (const int at : {-2, -1, 0, 1, 2})
            QTest::newRow(qPrintable(QStringLiteral("%1, join %2").arg(kind.first).arg(at)))
                << kind.second << at;
    }
}

// The cursor a reader sets is where the file's text before it is what the reader counted, and
// reads back as set; so does a selection.
void AccessibleTextTest::offsetsComeBackThroughAJoin()
{
    QFETCH(QByteArray, line);
    QFETCH(int, fromJoin);
    ReadDocument read;
    QVERIFY(read.open(fileOf(line)));
    const QString file = QString::fromLatin1(fileOf(line));
    const QList<int> joins = joinOffsets(fileOf(line));
    for (const int join : joins) {
        const int offset = join + fromJoin;
        read.text->setCursorPosition(offset);
        QCOMPARE(read.text->cursorPosition(), offset);
        const QTextCursor cursor = read.edit.textCursor();
        QCOMPARE(LongLines::fileText(read.document.text(), 0, cursor.position()),
                 file.left(offset));

        read.text->setSelection(0, offset - 3, offset + 4);
        QCOMPARE(read.text->selectionCount(), 1);
        int start = -1;
        int end = -1;
        read.text->selection(0, &start, &end);
        QCOMPARE(start, offset - 3);
        QCOMPARE(end, offset + 4);
        const QTextCursor selection = read.edit.textCursor();
        QCOMPARE(LongLines::fileText(read.document.text(), selection.selectionStart(),
                                     selection.selectionEnd()),
                 file.mid(offset - 3, 7));
        QCOMPARE(read.text->cursorPosition(), offset + 4);
        read.text->removeSelection(0);
        QCOMPARE(read.text->selectionCount(), 0);
    }
}

// The end of the block before a join that stands for nothing and the start of the block after it
// are one place of the file.
void AccessibleTextTest::positionsOnBothSidesOfAnEmptyJoinReadAsOne()
{
    ReadDocument read;
    QVERIFY(read.open(fileOf(oneWord)));
    const QList<int> joins = joinOffsets(fileOf(oneWord));
    int seen = 0;
    for (QTextBlock block = read.document.text()->begin(); block.isValid(); block = block.next()) {
        if (LongLines::joinOf(block) != LongLines::Join::Nothing)
            continue;
        for (const int position : {block.position() - 1, block.position()}) {
            QTextCursor cursor(read.document.text());
            cursor.setPosition(position);
            read.edit.setTextCursor(cursor);
            QCOMPARE(read.text->cursorPosition(), joins.at(seen));
        }
        // And a selection across it counts no character for it.
        QTextCursor cursor(read.document.text());
        cursor.setPosition(block.position() - 2);
        cursor.setPosition(block.position() + 1, QTextCursor::KeepAnchor);
        read.edit.setTextCursor(cursor);
        int start = -1;
        int end = -1;
        read.text->selection(0, &start, &end);
        QCOMPARE(start, joins.at(seen) - 1);
        QCOMPARE(end, joins.at(seen) + 1);
        ++seen;
    }
    QCOMPARE(seen, joins.size());
}

void AccessibleTextTest::charactersAreFoundWhereTheyShow_data()
{
    offsetsComeBackThroughAJoin_data();
}

// Scrolled to, a character at a join shows in the view, and the point in its middle is its offset.
void AccessibleTextTest::charactersAreFoundWhereTheyShow()
{
    QFETCH(QByteArray, line);
    QFETCH(int, fromJoin);
    ReadDocument read;
    QVERIFY(read.open(fileOf(line)));
    read.edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&read.edit));
    const QRect view(read.edit.viewport()->mapToGlobal(QPoint(0, 0)), read.edit.viewport()->size());
    for (const int join : joinOffsets(fileOf(line))) {
        const int offset = join + fromJoin;
        read.text->scrollToSubstring(offset, offset + 1);
        const QRect character = read.text->characterRect(offset);
        QVERIFY2(
            view.contains(character.center()),
            qPrintable(
                QStringLiteral("%1 at %2,%3").arg(offset).arg(character.x()).arg(character.y())));
        QCOMPARE(read.text->offsetAtPoint(character.center()), offset);
    }
}

void AccessibleTextTest::editsLandAtTheOffsetsGiven_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("edit"); // "insert", "delete" or "replace"
    QTest::addColumn<int>("fromJoin");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("typed");
    for (const auto &kind : {std::make_pair("words", words), std::make_pair("one word", oneWord)}) {
        const auto row = [&kind](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(kind.first, name)));
        };
        row("insert at the join") << kind.second << "insert" << 0 << 0 << "XY";
        row("insert after the join") << kind.second << "insert" << 1 << 0 << "XY";
        row("insert a line at the join") << kind.second << "insert" << 0 << 0 << "X\nY";
        row("delete through the join") << kind.second << "delete" << -2 << 4 << "";
        row("delete up to the join") << kind.second << "delete" << -2 << 2 << "";
        row("delete from the join") << kind.second << "delete" << 0 << 2 << "";
        row("replace through the join") << kind.second << "replace" << -1 << 3 << "Q";
    }
}

void AccessibleTextTest::editsLandAtTheOffsetsGiven()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, edit);
    QFETCH(int, fromJoin);
    QFETCH(int, length);
    QFETCH(QString, typed);
    ReadDocument read;
    QVERIFY(read.open(fileOf(line)));
    QByteArray expected = fileOf(line);
    // The second join: one with a join before it too.
    const int offset = joinOffsets(expected).at(1) + fromJoin;
    auto *editable = read.accessible->editableTextInterface();
    QVERIFY(editable);
    if (edit == QLatin1String("insert"))
        editable->insertText(offset, typed);
    else if (edit == QLatin1String("delete"))
        editable->deleteText(offset, offset + length);
    else
        editable->replaceText(offset, offset + length, typed);
    expected.replace(offset, length, typed.toLatin1());
    QCOMPARE(encoded(read.document), expected);
    QCOMPARE(read.text->characterCount(), static_cast<int>(expected.size()));
    QCOMPARE(read.text->text(offset - 4, offset + 4),
             QString::fromLatin1(expected.mid(offset - 4, 8)));
    // One step of undo, as for a key.
    read.document.text()->undo();
    QCOMPARE(encoded(read.document), fileOf(line));
}

namespace {

// Whether every block's first, second and last positions read as the length of the file's text
// before them, and the count as the whole; logs the first that does not.
bool offsetsAgreeWithTheText(ReadDocument &read)
{
    QTextDocument *text = read.document.text();
    const int whole =
        static_cast<int>(LongLines::fileText(text, 0, text->characterCount() - 1).size());
    if (read.text->characterCount() != whole) {
        qWarning("%d characters counted, %d in the text", read.text->characterCount(), whole);
        return false;
    }
    for (QTextBlock block = text->begin(); block.isValid(); block = block.next()) {
        const int last = block.position() + block.length() - 1;
        for (const int position : {block.position(), qMin(block.position() + 1, last), last}) {
            QTextCursor cursor(text);
            cursor.setPosition(position);
            read.edit.setTextCursor(cursor);
            const int before = static_cast<int>(LongLines::fileText(text, 0, position).size());
            if (read.text->cursorPosition() != before) {
                qWarning("position %d of block %d reads as %d, after %d characters", position,
                         block.blockNumber(), read.text->cursorPosition(), before);
                return false;
            }
        }
    }
    return true;
}

} // namespace

// Through edits that add, remove and cut joins again, and their undo and redo, every place
// still reads as the file's text before it.
void AccessibleTextTest::offsetsFollowEditsUndoAndRedo()
{
    ReadDocument read;
    QVERIFY(read.open(fileOf(oneWord.repeated(3))));
    auto *editable = read.accessible->editableTextInterface();
    const QList<int> joins = joinOffsets(fileOf(oneWord.repeated(3)));
    QVERIFY(joins.size() >= 6);
    QTextDocument *text = read.document.text();
    const std::function<void()> edits[] = {
        [&] { editable->deleteText(joins.at(1) - 1, joins.at(1) + 1); },
        [&] { editable->insertText(joins.at(3) + 5, "\n"); },
        [&] { editable->insertText(joins.at(2), QString(45000, QLatin1Char('q'))); },
        [&] { editable->replaceText(joins.at(4) - 3, joins.at(5) + 3, "R"); },
        [&] { editable->deleteText(joins.at(0) - 30000, joins.at(0) - 10); },
    };
    int steps = 0;
    for (const auto &edit : edits) {
        edit();
        ++steps;
        QVERIFY2(offsetsAgreeWithTheText(read), qPrintable(QString::number(steps)));
    }
    for (int step = 0; step < steps; ++step) {
        text->undo();
        QVERIFY2(offsetsAgreeWithTheText(read), qPrintable(QString::number(step)));
    }
    QCOMPARE(encoded(read.document), fileOf(oneWord.repeated(3)));
    for (int step = 0; step < steps; ++step) {
        text->redo();
        QVERIFY2(offsetsAgreeWithTheText(read), qPrintable(QString::number(step)));
    }
}

// What the toolkit's own interface gave the edit, it still gives.
void AccessibleTextTest::editRoleAndNameStay()
{
    ReadDocument read;
    QVERIFY(read.open(fileOf(words)));
    read.edit.setAccessibleName("Text");
    QCOMPARE(read.accessible->role(), QAccessible::EditableText);
    QCOMPARE(read.accessible->text(QAccessible::Name), QString("Text"));
    QVERIFY(read.accessible->state().editable);
    QVERIFY(read.accessible->state().multiLine);
    QVERIFY(read.accessible->state().selectableText);
    QVERIFY(read.accessible->editableTextInterface());
    read.edit.setReadOnly(true);
    QVERIFY(read.accessible->state().readOnly);
    QVERIFY(!read.accessible->state().editable);
    // A read-only edit takes nothing a reader types.
    read.accessible->editableTextInterface()->insertText(3, "X");
    QCOMPARE(encoded(read.document), fileOf(words));
}

void AccessibleTextTest::findTakesASelectionThroughAJoin_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("through a join standing for a space") << words;
    QTest::newRow("through a join standing for nothing") << oneWord;
}

void AccessibleTextTest::findTakesASelectionThroughAJoin()
{
    QFETCH(QByteArray, line);
    QTemporaryDir folder;
    const QString path = folder.filePath("long.txt");
    writeBytes(path, fileOf(line));
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(openFile(window, path));
    QTextEdit *edit = editorOf(window);
    QTRY_VERIFY(LongLines::holdsJoins(edit->document()));
    const QTextBlock joined = edit->document()->begin().next().next();
    QVERIFY(LongLines::joinOf(joined));
    QTextCursor cursor(edit->document());
    cursor.setPosition(joined.position() - 4);
    cursor.setPosition(joined.position() + 3, QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
    const int join = joinOffsets(fileOf(line)).first();
    const QString expected = QString::fromLatin1(fileOf(line).mid(join - 3, line == words ? 7 : 6));
    findAction(window, "&Find...")->trigger();
    auto *findField = window.findChild<QLineEdit *>("findField");
    QTRY_VERIFY(findField->isVisible());
    QCOMPARE(findField->text(), expected);
    // Find Next finds the selection again, and Replace replaces it, in the file's bytes.
    findAction(window, "R&eplace...")->trigger();
    auto *replaceField = window.findChild<QLineEdit *>("replaceField");
    QTRY_VERIFY(replaceField->isVisible());
    replaceField->setText("R");
    QTest::keyClick(replaceField, Qt::Key_Return);
    QByteArray replaced = fileOf(line);
    replaced.replace(join - 3, static_cast<int>(expected.size()), "R");
    QCOMPARE(LongLines::fileText(edit->document(), 0, edit->document()->characterCount() - 1),
             QString::fromLatin1(replaced));
}

FOLIVANT_TEST_MAIN(AccessibleTextTest)
#include "tst_accessibletext.moc"
