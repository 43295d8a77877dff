// SPDX-License-Identifier: MIT
// The plain-text layout against the toolkit's own: for every block laid out, the same places,
// sizes, hits, cursor rectangles and pixels; in a text edit, what a large document lays out.
#include "documentlayout.h"
#include "editortest.h"
#include "longlines.h"
#include "plaintextedit.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleHints>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// Colours the digits, as the kept bytes' marker colours its characters.
class DigitMarker : public QSyntaxHighlighter
{
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    void highlightBlock(const QString &text) override
    {
        QTextCharFormat format;
        format.setForeground(Qt::red);
        format.setBackground(Qt::yellow);
        for (int i = 0; i < text.size(); ++i) {
            if (text.at(i).isDigit())
                setFormat(i, 1, format);
        }
    }
};

struct Settings
{
    QString text;
    double width = 0; // the text width, none if below 0
    bool wrap = true;
    int joinedBlockLength = 0; // above 0: long lines held as joined blocks of at most this
};

// One document laid out by the toolkit and one by ours, alike in all else.
struct TwoDocuments
{
    QTextDocument standard;
    QTextDocument ours;

    explicit TwoDocuments(const Settings &settings)
    {
        ours.setDocumentLayout(new DocumentLayout(&ours));
        for (QTextDocument *document : {&standard, &ours}) {
            QTextOption option = document->defaultTextOption();
            option.setWrapMode(settings.wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                             : QTextOption::NoWrap);
            option.setTabStopDistance(37);
            document->setDefaultTextOption(option);
            QString text = settings.text;
            const LongLines::Joins joins =
                settings.joinedBlockLength > 0
                    ? LongLines::split(text, nullptr, settings.joinedBlockLength)
                    : LongLines::Joins();
            document->setPlainText(text);
            LongLines::apply(document, joins);
            document->setTextWidth(settings.width);
        }
    }

    void edit(const std::function<void(QTextCursor &)> &change)
    {
        for (QTextDocument *document : {&standard, &ours}) {
            QTextCursor cursor(document);
            change(cursor);
        }
    }
};

QRect rounded(const QRectF &rect)
{
    return QRect(qRound(rect.x()), qRound(rect.y()), qRound(rect.width()), qRound(rect.height()));
}

// The cursor's rectangle as the text edit works it out from the block's layout.
QRect cursorRect(const QTextDocument &document, int position)
{
    const QTextBlock block = document.findBlock(position);
    const QPointF topLeft = document.documentLayout()->blockBoundingRect(block).topLeft();
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    if (!line.isValid())
        return QRect();
    return rounded(QRectF(topLeft.x() + line.cursorToX(position - block.position()),
                          topLeft.y() + line.y(), 1, line.height()));
}

QImage drawn(QTextDocument &document, const QAbstractTextDocumentLayout::PaintContext &context)
{
    QImage image(rounded(QRectF(QPointF(), document.documentLayout()->documentSize())).size() +
                     QSize(20, 0),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    document.documentLayout()->draw(&painter, context);
    return image;
}

QAbstractTextDocumentLayout::PaintContext paintContext(QTextDocument &document)
{
    QAbstractTextDocumentLayout::PaintContext context;
    context.cursorPosition = document.characterCount() / 3;
    QAbstractTextDocumentLayout::Selection selection;
    selection.cursor = QTextCursor(&document);
    // Within a line: where a selection goes on past a wrapped line's end, the toolkit's layout
    // may end its highlight a pixel sooner.
    selection.cursor.setPosition(document.characterCount() / 4);
    selection.cursor.setPosition(document.characterCount() / 4 + 2, QTextCursor::KeepAnchor);
    selection.format.setBackground(Qt::darkBlue);
    selection.format.setForeground(Qt::white);
    QAbstractTextDocumentLayout::Selection line;
    line.cursor = QTextCursor(&document);
    line.cursor.setPosition(document.characterCount() - 1);
    line.format.setBackground(Qt::green);
    line.format.setProperty(QTextFormat::FullWidthSelection, true);
    context.selections = {line, selection};
    return context;
}

// The two layouts agree on everything that a view asks of them.
void compareLayouts(TwoDocuments &documents)
{
    QTextDocument &standard = documents.standard;
    QTextDocument &ours = documents.ours;
    QCOMPARE(ours.blockCount(), standard.blockCount());
    // The toolkit's layout finishes a change only once asked for its size.
    standard.documentLayout()->documentSize();
    for (QTextBlock a = standard.begin(), b = ours.begin(); a.isValid(); a = a.next(), b = b.next())
        QCOMPARE(rounded(ours.documentLayout()->blockBoundingRect(b)),
                 rounded(standard.documentLayout()->blockBoundingRect(a)));
    QCOMPARE(rounded(QRectF(QPointF(), ours.documentLayout()->documentSize())),
             rounded(QRectF(QPointF(), standard.documentLayout()->documentSize())));
    QCOMPARE(rounded(ours.documentLayout()->frameBoundingRect(ours.rootFrame())),
             rounded(standard.documentLayout()->frameBoundingRect(standard.rootFrame())));
    QCOMPARE(ours.documentLayout()->pageCount(), standard.documentLayout()->pageCount());
    for (int position = 0; position < standard.characterCount(); ++position)
        QCOMPARE(cursorRect(ours, position), cursorRect(standard, position));
    const QSizeF size = standard.documentLayout()->documentSize();
    for (double y = -3; y < size.height() + 6; y += 5) {
        for (double x = -3; x < size.width() + 6; x += 4) {
            const QPointF point(x, y);
            const int hit = ours.documentLayout()->hitTest(point, Qt::FuzzyHit);
            const int standardHit = standard.documentLayout()->hitTest(point, Qt::FuzzyHit);
            QVERIFY2(hit == standardHit, qPrintable(QStringLiteral("at %1, %2: %3, not %4")
                                                        .arg(x)
                                                        .arg(y)
                                                        .arg(hit)
                                                        .arg(standardHit)));
        }
    }
    const QImage ourImage = drawn(ours, paintContext(ours));
    const QImage standardImage = drawn(standard, paintContext(standard));
    if (ourImage != standardImage && qEnvironmentVariableIsSet("KEEP_IMAGES")) {
        ourImage.save("/tmp/ours.png");
        standardImage.save("/tmp/standard.png");
    }
    QVERIFY(ourImage == standardImage);
}

// The layouts the document layout keeps at most, as its documentation says.
const int layoutsKept = 4000;

// Blocks whose layout holds lines, whatever the document layout thinks it holds.
int blocksHoldingLines(const QTextDocument &document)
{
    int holding = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        holding += block.layout()->lineCount() > 0 ? 1 : 0;
    return holding;
}

void layOutBlocks(QTextDocument &document, int from, int to)
{
    for (QTextBlock block = document.findBlockByNumber(from);
         block.isValid() && block.blockNumber() < to; block = block.next())
        document.documentLayout()->blockBoundingRect(block);
}

// What an edit asks of the layout before it ends, as a cursor or a window resized would.
enum class Asked { Nothing, BlockMeasured, PointHit, WidthChanged };

QString words(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("word%1 ").arg(i * 7919 % 1000).left(3 + i % 9);
    return text;
}

// Counts the paints of a widget.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        count += event->type() == QEvent::Paint ? 1 : 0;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

Q_DECLARE_METATYPE(Asked)

class DocumentLayoutTest : public QObject
{
    Q_OBJECT

private slots:
    void agreesWithTheStandardLayout_data();
    void agreesWithTheStandardLayout();
    void editsAgree_data();
    void editsAgree();
    void longLineBlocksAgree_data();
    void longLineBlocksAgree();
    void narrowerRewraps();
    void drawsHighlighterFormats();
    void largeDocumentLaysOutOnlyWhatIsShown();
    void viewStaysWhenBlocksAboveItAreLaidOut();
    void layoutsStayBoundAcrossAnEditBlock_data();
    void layoutsStayBoundAcrossAnEditBlock();
    void keyRedrawsWhatItMoved_data();
    void keyRedrawsWhatItMoved();
};

void DocumentLayoutTest::agreesWithTheStandardLayout_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("wrap");
    QStringList shortLines;
    for (int i = 0; i < 200; ++i)
        shortLines << QStringLiteral("line %1").arg(i);
    const QString longLines = words(80) + "\n" + words(3) + "\n\n" + words(150);
    QTest::newRow("empty") << QString() << 300.0 << true;
    QTest::newRow("one line") << QStringLiteral("hello world") << 300.0 << true;
    QTest::newRow("long wrapped lines") << longLines << 230.0 << true;
    QTest::newRow("a word wider than the line") << QString(200, QLatin1Char('w')) << 150.0 << true;
    QTest::newRow("many short lines") << shortLines.join("\n") << 300.0 << true;
    QTest::newRow("tabs") << QStringLiteral("a\tb\t\tc\n\tx\t\n\t\t\t\t\t\t\t\t\t\tfar") << 200.0
                          << true;
    QTest::newRow("surrogate pairs")
        << QStringLiteral("\U0001F600 x \U0001F600\U0001F600 \U0001D11E text ").repeated(12)
        << 200.0 << true;
    QTest::newRow("trailing break") << QStringLiteral("one\ntwo\n") << 300.0 << true;
    QTest::newRow("no wrap") << longLines << 230.0 << false;
    QTest::newRow("no text width") << longLines << -1.0 << true;
}

void DocumentLayoutTest::agreesWithTheStandardLayout()
{
    QFETCH(QString, text);
    QFETCH(double, width);
    QFETCH(bool, wrap);
    TwoDocuments documents(Settings{text, width, wrap});
    compareLayouts(documents);
}

void DocumentLayoutTest::editsAgree_data()
{
    QTest::addColumn<double>("where"); // as a fraction of the document
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<int>("removed");
    QTest::newRow("typed at the start") << 0.0 << QStringLiteral("x") << 0;
    QTest::newRow("a break in the middle") << 0.5 << QStringLiteral("\n") << 0;
    QTest::newRow("lines pasted in the middle") << 0.5 << (words(40) + "\n" + words(5)) << 0;
    QTest::newRow("lines removed in the middle") << 0.3 << QString() << 400;
    QTest::newRow("typed at the end") << 1.0 << QStringLiteral("end") << 0;
    QTest::newRow("the last break removed") << 1.0 << QString() << 1;
}

void DocumentLayoutTest::editsAgree()
{
    QFETCH(double, where);
    QFETCH(QString, inserted);
    QFETCH(int, removed);
    QStringList lines;
    for (int i = 0; i < 60; ++i)
        lines << words(i % 13 * 3);
    TwoDocuments documents(Settings{lines.join("\n") + "\n", 250, true});
    compareLayouts(documents);
    const int at = qMin(static_cast<int>(where * documents.standard.characterCount()),
                        documents.standard.characterCount() - 1);
    documents.edit([&](QTextCursor &cursor) {
        cursor.setPosition(qMax(0, at - removed));
        cursor.setPosition(at, QTextCursor::KeepAnchor);
        cursor.insertText(inserted);
    });
    compareLayouts(documents);
}

void DocumentLayoutTest::longLineBlocksAgree_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("words") << words(300);
    QTest::newRow("one word") << QString(1100, QLatin1Char('w'));
    QTest::newRow("surrogate pairs") << "x" + QStringLiteral("\U0001F600").repeated(700);
}

// A long line's blocks (cut shorter than a file's, so that every point can be compared), and the
// same after a key typed on each side of a join and the join itself deleted.
void DocumentLayoutTest::longLineBlocksAgree()
{
    QFETCH(QString, line);
    TwoDocuments documents(Settings{"first\n" + line + "\nlast", 300, true, 400});
    QVERIFY(documents.ours.blockCount() > 3);
    compareLayouts(documents);
    const int join = documents.ours.findBlockByNumber(2).position();
    documents.edit([&](QTextCursor &cursor) {
        cursor.setPosition(join);
        cursor.insertText(QStringLiteral("x"));
        cursor.setPosition(join - 1);
        cursor.insertText(QStringLiteral("y"));
        cursor.setPosition(join + 1);
        cursor.deletePreviousChar();
    });
    compareLayouts(documents);
}

void DocumentLayoutTest::narrowerRewraps()
{
    TwoDocuments documents(Settings{words(100) + "\n" + words(40), 400, true});
    const int linesBefore = documents.ours.firstBlock().layout()->lineCount();
    for (QTextDocument *document : {&documents.standard, &documents.ours})
        document->setTextWidth(180);
    compareLayouts(documents);
    QVERIFY(documents.ours.firstBlock().layout()->lineCount() > linesBefore);
}

void DocumentLayoutTest::drawsHighlighterFormats()
{
    TwoDocuments documents(Settings{words(60) + "\n12 of 34\n" + words(20), 260, true});
    new DigitMarker(&documents.standard);
    new DigitMarker(&documents.ours);
    // The marker colours the text from the event loop.
    QTRY_VERIFY(documents.ours.lastBlock().layout()->formats().size() > 0);
    QTRY_COMPARE(documents.ours.lastBlock().layout()->formats().size(),
                 documents.standard.lastBlock().layout()->formats().size());
    compareLayouts(documents);
}

void DocumentLayoutTest::largeDocumentLaysOutOnlyWhatIsShown()
{
    PlainTextEdit edit;
    auto *layout = qobject_cast<DocumentLayout *>(edit.document()->documentLayout());
    QVERIFY(layout);
    edit.resize(400, 400);
    QStringList lines;
    for (int i = 0; i < 100000; ++i)
        lines << QStringLiteral("line %1 of a large document, long enough to wrap at times").arg(i);
    edit.setPlainText(lines.join("\n"));
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QTest::keyClick(&edit, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(&edit, Qt::Key_X);
    QTRY_VERIFY(edit.viewport()->rect().contains(edit.cursorRect()));
    QVERIFY(edit.document()->lastBlock().text().endsWith(QLatin1Char('x')));
    QVERIFY2(layout->laidOutBlockCount() < 200,
             qPrintable(QString::number(layout->laidOutBlockCount())));
    // Going through every block lays each out, but only a few thousand layouts are kept.
    for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next())
        layout->blockBoundingRect(block);
    QVERIFY(layout->laidOutBlockCount() <= layoutsKept);
    QCOMPARE(edit.document()->lastBlock().layout()->lineCount(), 2);
}

void DocumentLayoutTest::viewStaysWhenBlocksAboveItAreLaidOut()
{
    PlainTextEdit edit;
    auto *layout = qobject_cast<DocumentLayout *>(edit.document()->documentLayout());
    QVERIFY(layout);
    edit.resize(300, 300);
    QStringList lines;
    // Short words wrap sooner than their length says: the estimates fall short.
    for (int i = 0; i < 2000; ++i)
        lines << QStringLiteral("a bb ccc dddd eeeee ffffff ").repeated(1 + i % 4);
    edit.setPlainText(lines.join("\n"));
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QScrollBar *bar = edit.verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    QCoreApplication::processEvents();
    const QPoint topOfView(10, 10);
    const QTextCursor shown = edit.cursorForPosition(topOfView);
    const QRect shownAt = edit.cursorRect(shown);
    // A cursor at the start lays out the blocks there, far above the view.
    QTextCursor cursor(edit.document());
    for (int i = 0; i < 50; ++i) {
        cursor.movePosition(QTextCursor::NextBlock);
        layout->blockBoundingRect(cursor.block());
    }
    QCOMPARE(edit.cursorForPosition(topOfView).position(), shown.position());
    QCOMPARE(edit.cursorRect(shown), shownAt);
}

void DocumentLayoutTest::layoutsStayBoundAcrossAnEditBlock_data()
{
    QTest::addColumn<int>("typedAtStart"); // lines
    QTest::addColumn<int>("removedFrom");  // a block, counted after the lines typed
    QTest::addColumn<int>("removed");      // lines
    QTest::addColumn<Asked>("asked");
    // Blocks 6000 to 7999 of 12,000 hold layouts when the edit starts.
    QTest::newRow("typed above, then a block measured") << 1000 << 0 << 0 << Asked::BlockMeasured;
    QTest::newRow("removed above, then a point hit") << 0 << 0 << 1000 << Asked::PointHit;
    QTest::newRow("typed above, then the width changed") << 1000 << 0 << 0 << Asked::WidthChanged;
    QTest::newRow("typed above, as many removed below") << 1000 << 12000 << 1000 << Asked::Nothing;
    QTest::newRow("lines laid out removed") << 0 << 6500 << 1000 << Asked::Nothing;
}

// Within an edit block the document tells its layout of the changes only at the end, while the
// blocks that hold layouts have already moved.
void DocumentLayoutTest::layoutsStayBoundAcrossAnEditBlock()
{
    QFETCH(int, typedAtStart);
    QFETCH(int, removedFrom);
    QFETCH(int, removed);
    QFETCH(Asked, asked);
    QTextDocument document;
    auto *layout = new DocumentLayout(&document);
    document.setDocumentLayout(layout);
    QStringList lines;
    for (int i = 0; i < 12000; ++i)
        lines << QStringLiteral("line %1").arg(i);
    document.setPlainText(lines.join("\n"));
    document.setTextWidth(300);
    layOutBlocks(document, 0, 8000);
    QCOMPARE(blocksHoldingLines(document), layout->laidOutBlockCount());
    for (const int number : {6000, 7999})
        QVERIFY(document.findBlockByNumber(number).layout()->lineCount() > 0);

    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    cursor.insertText(QStringLiteral("typed\n").repeated(typedAtStart));
    if (removed > 0) {
        cursor.setPosition(document.findBlockByNumber(removedFrom).position());
        const QTextBlock end = document.findBlockByNumber(removedFrom + removed);
        cursor.setPosition(end.isValid() ? end.position() : document.characterCount() - 1,
                           QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    if (asked == Asked::BlockMeasured)
        layout->blockBoundingRect(document.findBlockByNumber(5000));
    else if (asked == Asked::PointHit)
        layout->hitTest(QPointF(10, layout->documentSize().height() / 2), Qt::FuzzyHit);
    else if (asked == Asked::WidthChanged)
        document.setTextWidth(280);
    cursor.endEditBlock();
    QCOMPARE(blocksHoldingLines(document), layout->laidOutBlockCount());

    // As many blocks as the layout still has room for, far from those that held layouts.
    layOutBlocks(document, 0, layoutsKept - layout->laidOutBlockCount());
    const int holding = blocksHoldingLines(document);
    QVERIFY2(holding <= layoutsKept, qPrintable(QString::number(holding)));
    QCOMPARE(holding, layout->laidOutBlockCount());
}

void DocumentLayoutTest::keyRedrawsWhatItMoved_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("column"); // where the cursor is put, in the fourth line
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("somethingMoves"); // some of the keys move what is below their line
    QTest::addColumn<bool>("somethingStays"); // some leave it where it was
    QTest::newRow("characters until the line wraps") << int(Qt::Key_X) << 5 << 60 << true << true;
    QTest::newRow("line breaks") << int(Qt::Key_Return) << 5 << 2 << true << false;
    QTest::newRow("a line end deleted, then a character")
        << int(Qt::Key_Backspace) << 0 << 2 << true << true;
    QTest::newRow("characters deleted") << int(Qt::Key_Delete) << 5 << 3 << false << true;
}

// What a key changes is redrawn, and only that: the window's pixels once the view has painted
// are those of the whole view drawn anew, and where nothing below the changed line moved the
// layout asked for that line alone.
void DocumentLayoutTest::keyRedrawsWhatItMoved()
{
    QFETCH(int, key);
    QFETCH(int, column);
    QFETCH(int, count);
    QFETCH(bool, somethingMoves);
    QFETCH(bool, somethingStays);
    QGuiApplication::styleHints()->setCursorFlashTime(0); // a steady cursor, for the pixels
    PlainTextEdit edit;
    auto *layout = qobject_cast<DocumentLayout *>(edit.document()->documentLayout());
    QVERIFY(layout);
    edit.resize(300, 300);
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("line %1, words that fill it ").arg(i).repeated(1 + i % 3);
    edit.setPlainText(lines.join("\n"));
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    PaintCounter paints(edit.viewport());
    QTextCursor cursor(edit.document()->findBlockByNumber(3));
    cursor.setPosition(cursor.position() + column);
    edit.setTextCursor(cursor);
    QSignalSpy asked(layout, SIGNAL(update(QRectF)));
    QVERIFY(asked.isValid());
    int moved = 0;
    int stayed = 0;
    for (int i = 0; i < count; ++i) {
        const double heightBefore = layout->documentSize().height();
        asked.clear();
        const int paintsBefore = paints.count;
        QTest::keyClick(&edit, static_cast<Qt::Key>(key));
        QVERIFY(!asked.isEmpty());
        const QRectF changed = asked.last().at(0).toRectF();
        const QRectF block = layout->blockBoundingRect(edit.textCursor().block());
        const double viewBottom = edit.verticalScrollBar()->value() + edit.viewport()->height();
        if (layout->documentSize().height() == heightBefore) {
            ++stayed;
            QCOMPARE(changed.top(), block.top());
            QCOMPARE(changed.height(), block.height());
        } else {
            ++moved;
            QVERIFY2(
                !changed.isValid() || changed.bottom() >= viewBottom,
                qPrintable(QStringLiteral("key %1 redrew to %2").arg(i).arg(changed.bottom())));
        }
        // The pixels the window shows after the key, against those of the view drawn whole.
        QTRY_VERIFY(paints.count > paintsBefore);
        const QImage afterKey = edit.screen()->grabWindow(edit.winId()).toImage();
        edit.viewport()->update();
        QTRY_VERIFY(paints.count > paintsBefore + 1);
        QVERIFY(!afterKey.isNull());
        QVERIFY2(afterKey == edit.screen()->grabWindow(edit.winId()).toImage(),
                 qPrintable(QStringLiteral("key %1 left pixels out of date").arg(i)));
    }
    QCOMPARE(moved > 0, somethingMoves);
    QCOMPARE(stayed > 0, somethingStays);
}

FOLIVANT_TEST_MAIN(DocumentLayoutTest)
#include "tst_documentlayout.moc"
