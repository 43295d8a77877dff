// SPDX-License-Identifier: MIT
// A text edit laid out by DocumentLayout against one laid out by the toolkit, as a user sees it:
// what is shown and what a click hits stay together while scrolling, the cursor stays in view,
// and the view stays where it is when nothing the user sees has moved.
#include "documentlayout.h"
#include "editortest.h"
#include "plaintextedit.h"
#include "textsearch.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QInputMethodEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextEdit>
#include <QWheelEvent>
#include <QtTest>
#include <initializer_list>
#include <memory>
#include <utility>

namespace {

// Lines of wide glyphs between lines of narrow ones: estimated from their lengths at the average
// character width, the wide ones come out far too low and the narrow ones too high.
QString wideAndNarrowLines(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << (i % 2 ? QStringLiteral("WWWWWWW MMMMMM ").repeated(1 + i % 7)
                        : QStringLiteral("iii lll ").repeated(1 + i % 5));
    return lines.join(QLatin1Char('\n'));
}

// Narrow lines no wider than `width` in `font`, many of them long enough to be estimated as two
// lines of a view that wide: as the view's width changes, the toolkit's heights stay, the
// estimates do not.
QString narrowLinesWithin(int count, double width, const QFont &font)
{
    const QString unit = QStringLiteral("iii lll ");
    const int most = static_cast<int>(width / QFontMetricsF(font).horizontalAdvance(unit));
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << unit.repeated(1 + i % qMax(1, most));
    return lines.join(QLatin1Char('\n'));
}

// Lets the view take in what was posted: sizes announced, scroll bars set, paints done.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Gives `edit` its text; the toolkit's layout then lays it out to the end, as it would in the
// background.
void setText(QTextEdit &edit, const QString &text)
{
    edit.setPlainText(text);
    if (!qobject_cast<DocumentLayout *>(edit.document()->documentLayout()))
        edit.document()->documentLayout()->blockBoundingRect(edit.document()->lastBlock());
    settle();
}

// A shown edit of `size` holding `text`: with `own`, an edit area laid out by DocumentLayout,
// else a bare QTextEdit laid out by the toolkit.
std::unique_ptr<QTextEdit> shownEdit(bool own, const QString &text, QSize size = QSize(400, 400))
{
    std::unique_ptr<QTextEdit> edit(own ? new PlainTextEdit : new QTextEdit);
    edit->resize(size);
    edit->show();
    if (!QTest::qWaitForWindowExposed(edit.get()))
        return nullptr;
    setText(*edit, text);
    return edit;
}

int topBlockOf(const QTextEdit &edit)
{
    return edit.cursorForPosition(QPoint(5, 5)).blockNumber();
}

// The view's pixels as they are on the screen, which a scroll may have partly moved there.
QImage viewportOnScreen(QTextEdit &edit)
{
    const QImage window =
        QGuiApplication::primaryScreen()->grabWindow(edit.window()->winId()).toImage();
    const QRect viewport(edit.viewport()->mapTo(edit.window(), QPoint(0, 0)),
                         edit.viewport()->size());
    return window.copy(viewport).convertToFormat(QImage::Format_RGB32);
}

QImage viewportPainted(QTextEdit &edit)
{
    return edit.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QString describe(const QRect &rect)
{
    return QStringLiteral("(%1, %2 %3x%4)")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

// Marks the first space of every block, as the kept bytes' marker marks its characters.
class SpaceMarker : public QSyntaxHighlighter
{
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;
    static QColor colour() { return QColor(0xff, 0xd8, 0xd8); }

protected:
    void highlightBlock(const QString &text) override
    {
        QTextCharFormat format;
        format.setBackground(colour());
        const auto space = text.indexOf(QLatin1Char(' '));
        if (space >= 0)
            setFormat(static_cast<int>(space), 1, format);
    }
};

enum class Scroll { LineSteps, Wheel };

// Scrolls the view up as `how` does; returns how far that asks the text in view to move down.
int scrollUp(QTextEdit &edit, Scroll how)
{
    QScrollBar *bar = edit.verticalScrollBar();
    if (how == Scroll::LineSteps) {
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return bar->singleStep();
    }
    const QPoint at(100, 100);
    QWheelEvent wheel(at, edit.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(edit.viewport(), &wheel);
    return QApplication::wheelScrollLines() * bar->singleStep();
}

// Each case twice, in rows named after it: laid out by the toolkit, the control that shows the
// check is fair, and by our own layout.
template <typename Value>
void addRowsForBothLayouts(const char *column,
                           std::initializer_list<std::pair<const char *, Value>> cases)
{
    QTest::addColumn<bool>("own");
    QTest::addColumn<Value>(column);
    for (const auto &[name, value] : cases) {
        QTest::addRow("toolkit, %s", name) << false << value;
        QTest::addRow("own layout, %s", name) << true << value;
    }
}

void addRowsForBothLayouts()
{
    QTest::addColumn<bool>("own");
    QTest::newRow("toolkit") << false;
    QTest::newRow("own layout") << true;
}

void addScrollRows()
{
    addRowsForBothLayouts<Scroll>("how",
                                  {{"line steps", Scroll::LineSteps}, {"wheel", Scroll::Wheel}});
}

// Reads from the start a page at a time, as a user does, so that the view has laid out what
// it passed and estimates what lies ahead.
void pageDown(QTextEdit &edit, int pages)
{
    for (int i = 0; i < pages; ++i) {
        QTest::keyClick(&edit, Qt::Key_PageDown);
        settle();
    }
}

} // namespace

Q_DECLARE_METATYPE(Scroll)

class DocumentViewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void scrollingUpKeepsWhatIsHit_data() { addScrollRows(); }
    void scrollingUpKeepsWhatIsHit();
    void scrollingUpLeavesNoStalePixels_data() { addScrollRows(); }
    void scrollingUpLeavesNoStalePixels();
    void pageKeysKeepTheCursorInView_data();
    void pageKeysKeepTheCursorInView();
    void widthChangeKeepsTheView_data();
    void widthChangeKeepsTheView();
    void replaceAllKeepsTheView_data();
    void replaceAllKeepsTheView();
    void hitsOutsideTheViewLeaveItAlone_data();
    void hitsOutsideTheViewLeaveItAlone();
    void typingInATallBlockKeepsTheCursor_data();
    void typingInATallBlockKeepsTheCursor();
    void draggingTheThumbToTheEndShowsTheEnd_data();
    void draggingTheThumbToTheEndShowsTheEnd();
    void highlighterLaysOutOnlyWhatIsShown_data();
    void highlighterLaysOutOnlyWhatIsShown();
    void unwrappedLinesAgreeWithTheToolkit_data();
    void unwrappedLinesAgreeWithTheToolkit();
};

void DocumentViewTest::initTestCase()
{
    // A blinking cursor would make two pictures of the same view differ.
    QApplication::setCursorFlashTime(0);
}

void DocumentViewTest::scrollingUpKeepsWhatIsHit()
{
    QFETCH(bool, own);
    QFETCH(Scroll, how);
    const auto edit = shownEdit(own, wideAndNarrowLines(2000));
    QVERIFY(edit);
    QScrollBar *bar = edit->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    settle();
    // The scroll bar's value may take a correction of the heights above the view as well; what
    // the user sees is the text moving by the distance scrolled.
    const QPoint probe(5, 300);
    for (int step = 0; step < 30; ++step) {
        const int hit = edit->cursorForPosition(probe).position();
        const int distance = scrollUp(*edit, how);
        settle();
        const int hitAfter = edit->cursorForPosition(probe + QPoint(0, distance)).position();
        QVERIFY2(hitAfter == hit,
                 qPrintable(QStringLiteral("step %1, scrolled up %2 px: %3 hit, not %4")
                                .arg(step)
                                .arg(distance)
                                .arg(hitAfter)
                                .arg(hit)));
    }
}

void DocumentViewTest::scrollingUpLeavesNoStalePixels()
{
    QFETCH(bool, own);
    QFETCH(Scroll, how);
    const auto edit = shownEdit(own, wideAndNarrowLines(2000));
    QVERIFY(edit);
    QScrollBar *bar = edit->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    settle();
    QImage shown = viewportOnScreen(*edit);
    for (int step = 0; step < 30; ++step) {
        scrollUp(*edit, how);
        settle();
        const QImage shownBefore = shown;
        shown = viewportOnScreen(*edit);
        QVERIFY(shown != shownBefore);
        QVERIFY2(shown == viewportPainted(*edit),
                 qPrintable(QStringLiteral("step %1: what is on the screen is not what the view "
                                           "paints")
                                .arg(step)));
    }
}

void DocumentViewTest::pageKeysKeepTheCursorInView_data()
{
    addRowsForBothLayouts<int>(
        "key", {{"PageUp", int(Qt::Key_PageUp)}, {"PageDown", int(Qt::Key_PageDown)}});
}

void DocumentViewTest::pageKeysKeepTheCursorInView()
{
    QFETCH(bool, own);
    QFETCH(int, key);
    const auto edit = shownEdit(own, wideAndNarrowLines(2000));
    QVERIFY(edit);
    QScrollBar *bar = edit->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    settle();
    QTest::mouseClick(edit->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 200));
    settle();
    for (int press = 0; press < 15; ++press) {
        const int position = edit->textCursor().position();
        QTest::keyClick(edit.get(), Qt::Key(key));
        settle();
        QVERIFY(edit->textCursor().position() != position);
        const QRect cursor = edit->cursorRect();
        QVERIFY2(edit->viewport()->rect().contains(cursor),
                 qPrintable(QStringLiteral("press %1: the cursor at %2, the view %3")
                                .arg(press)
                                .arg(describe(cursor), describe(edit->viewport()->rect()))));
    }
}

void DocumentViewTest::widthChangeKeepsTheView_data()
{
    addRowsForBothLayouts<bool>("scrollBarAppears",
                                {{"1 px wider", false}, {"scroll bar appears", true}});
}

void DocumentViewTest::widthChangeKeepsTheView()
{
    QFETCH(bool, own);
    QFETCH(bool, scrollBarAppears);
    const auto edit = shownEdit(own, QString());
    QVERIFY(edit);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    settle();
    const double narrower = edit->viewport()->width() - 2 * edit->document()->documentMargin();
    edit->setVerticalScrollBarPolicy(scrollBarAppears ? Qt::ScrollBarAlwaysOff
                                                      : Qt::ScrollBarAsNeeded);
    setText(*edit, narrowLinesWithin(2000, narrower, edit->document()->defaultFont()));
    pageDown(*edit, 20);
    const int top = topBlockOf(*edit);
    QVERIFY(top > 0);
    QVERIFY(edit->verticalScrollBar()->value() < edit->verticalScrollBar()->maximum());
    QCOMPARE(edit->verticalScrollBar()->isVisible(), !scrollBarAppears);
    if (scrollBarAppears)
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    else
        edit->resize(edit->width() + 1, edit->height());
    settle();
    QCOMPARE(edit->verticalScrollBar()->isVisible(), true);
    QCOMPARE(topBlockOf(*edit), top);
}

void DocumentViewTest::replaceAllKeepsTheView_data()
{
    addRowsForBothLayouts<bool>("undo", {{"Replace All", false}, {"Replace All undone", true}});
}

void DocumentViewTest::replaceAllKeepsTheView()
{
    QFETCH(bool, own);
    QFETCH(bool, undo);
    const auto edit = shownEdit(own, wideAndNarrowLines(2000));
    QVERIFY(edit);
    pageDown(*edit, 20);
    const int top = topBlockOf(*edit);
    QVERIFY(top > 0);
    QVERIFY(edit->verticalScrollBar()->value() < edit->verticalScrollBar()->maximum());
    const QString text = edit->toPlainText();
    QVERIFY(replaceEveryMatch(edit->document(), QStringLiteral("MMMMMM"), QStringLiteral("MMMMMM"),
                              SearchOptions()) > 0);
    settle();
    if (undo) {
        // The document's own Undo: the edit's also moves its cursor to where the change began
        // and brings it into view, which moves the toolkit's view as well.
        edit->document()->undo();
        settle();
        QCOMPARE(edit->toPlainText(), text);
    }
    QCOMPARE(topBlockOf(*edit), top);
}

void DocumentViewTest::hitsOutsideTheViewLeaveItAlone_data()
{
    addRowsForBothLayouts<int>("direction", {{"above", -1}, {"below", 1}});
}

void DocumentViewTest::hitsOutsideTheViewLeaveItAlone()
{
    QFETCH(bool, own);
    QFETCH(int, direction);
    const auto edit = shownEdit(own, wideAndNarrowLines(2000));
    QVERIFY(edit);
    QScrollBar *bar = edit->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    settle();
    const QImage before = viewportPainted(*edit);
    // A drag selecting past the view's edge hits text not yet laid out, before the view scrolls.
    const int edge = direction < 0 ? 0 : edit->viewport()->height();
    for (int distance = 10; distance < 600; distance += 23) {
        edit->cursorForPosition(QPoint(5, edge + direction * distance));
        QVERIFY2(viewportPainted(*edit) == before, qPrintable(QString::number(distance)));
    }
}

void DocumentViewTest::typingInATallBlockKeepsTheCursor_data()
{
    QString chinese;
    for (int i = 0; i < 8000; ++i)
        chinese += QChar(0x4e00 + (i * 37) % 3000);
    addRowsForBothLayouts<QString>(
        "paragraph",
        {{"Chinese", chinese}, {"wide Latin", QStringLiteral("WWWWWWW MMMMMM ").repeated(400)}});
}

void DocumentViewTest::typingInATallBlockKeepsTheCursor()
{
    QFETCH(bool, own);
    QFETCH(QString, paragraph);
    const auto edit = shownEdit(own, QStringLiteral("first line\n") + paragraph +
                                         QStringLiteral("\nlast line").repeated(80));
    QVERIFY(edit);
    // The paragraph's last lines in view, its start far above.
    QTextCursor cursor(edit->document()->findBlockByNumber(1));
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.movePosition(QTextCursor::Left, QTextCursor::MoveAnchor, 30);
    edit->setTextCursor(cursor);
    settle();
    edit->verticalScrollBar()->setValue(edit->verticalScrollBar()->value() + 150);
    settle();
    const QRect before = edit->cursorRect();
    QVERIFY(edit->viewport()->rect().contains(before));
    const QTextCursor topOfView = edit->cursorForPosition(QPoint(5, 5));
    QCOMPARE(topOfView.blockNumber(), 1);
    QVERIFY(topOfView.positionInBlock() > 0);
    QTest::keyClick(edit.get(), Qt::Key_A);
    settle();
    const QRect after = edit->cursorRect();
    QVERIFY2(qAbs(after.top() - before.top()) <= before.height(),
             qPrintable(QStringLiteral("the cursor went from %1 to %2")
                            .arg(describe(before), describe(after))));
    QVERIFY(edit->viewport()->rect().contains(after));
}

void DocumentViewTest::draggingTheThumbToTheEndShowsTheEnd_data()
{
    addRowsForBothLayouts();
}

void DocumentViewTest::draggingTheThumbToTheEndShowsTheEnd()
{
    QFETCH(bool, own);
    const auto edit = shownEdit(own, wideAndNarrowLines(6000), QSize(500, 400));
    QVERIFY(edit);
    QScrollBar *bar = edit->verticalScrollBar();
    // The thumb dragged down in strides longer than a page, through text not laid out, and let
    // go at the bottom: the last line laid out there raises the bottom itself.
    bar->setSliderDown(true);
    for (int position = bar->maximum() / 10; position < bar->maximum();
         position += bar->maximum() / 7) {
        bar->setSliderPosition(position);
        settle();
    }
    bar->setSliderPosition(bar->maximum());
    settle();
    bar->setSliderDown(false);
    settle();
    QCOMPARE(bar->value(), bar->maximum());
    QTextCursor end(edit->document());
    end.movePosition(QTextCursor::End);
    const QRect endRect = edit->cursorRect(end);
    QVERIFY2(edit->viewport()->rect().contains(endRect),
             qPrintable(describe(endRect) + QStringLiteral(" not within ") +
                        describe(edit->viewport()->rect())));
}

void DocumentViewTest::highlighterLaysOutOnlyWhatIsShown_data()
{
    addRowsForBothLayouts();
}

void DocumentViewTest::highlighterLaysOutOnlyWhatIsShown()
{
    QFETCH(bool, own);
    QStringList lines;
    // Small, as the toolkit's layout takes time in proportion to the square of the blocks it
    // is told are marked one at a time; still three times what may be laid out.
    for (int i = 0; i < 1500; ++i)
        lines << QStringLiteral("line %1 of a document marked in every block").arg(i);
    const auto edit = shownEdit(own, lines.join(QLatin1Char('\n')), QSize(600, 500));
    QVERIFY(edit);
    auto *layout = qobject_cast<DocumentLayout *>(edit->document()->documentLayout());
    QCOMPARE(layout != nullptr, own);
    // The blocks in view, some 36 here, and a margin around them: a few hundred, not the whole
    // document. The toolkit's layout lays out every block by design.
    const auto checkLaidOut = [&] {
        if (layout)
            QVERIFY2(layout->laidOutBlockCount() < 500,
                     qPrintable(QStringLiteral("%1 of %2 blocks laid out")
                                    .arg(layout->laidOutBlockCount())
                                    .arg(edit->document()->blockCount())));
    };
    SpaceMarker marker(edit->document());
    // The marker goes through the document from the event loop.
    QTRY_COMPARE(edit->document()->lastBlock().layout()->formats().size(), 1);
    settle();
    checkLaidOut();
    if (QTest::currentTestFailed())
        return;
    // The marked spaces are drawn, where the view was and where it goes next.
    for (int value : {0, edit->verticalScrollBar()->maximum() / 2}) {
        edit->verticalScrollBar()->setValue(value);
        settle();
        const QImage shown = viewportPainted(*edit);
        const int top = topBlockOf(*edit);
        for (int number = top; number < top + 5; ++number) {
            const QTextBlock block = edit->document()->findBlockByNumber(number);
            QTextCursor space(block);
            space.setPosition(block.position() + static_cast<int>(block.text().indexOf(' ')));
            const QRect start = edit->cursorRect(space);
            space.movePosition(QTextCursor::Right);
            const QRect end = edit->cursorRect(space);
            const QPoint middle((start.left() + end.left()) / 2, start.center().y());
            QVERIFY2(shown.pixelColor(middle) == SpaceMarker::colour(),
                     qPrintable(QStringLiteral("block %1 at %2, %3: %4")
                                    .arg(number)
                                    .arg(middle.x())
                                    .arg(middle.y())
                                    .arg(shown.pixelColor(middle).name())));
        }
    }
    checkLaidOut();
}

void DocumentViewTest::unwrappedLinesAgreeWithTheToolkit_data()
{
    QTest::addColumn<bool>("own");
    QTest::addColumn<QString>("how");
    for (const char *how :
         {"shown", "scrolled right", "text being composed", "selection", "extra selections"}) {
        QTest::addRow("toolkit, %s", how) << false << QString::fromLatin1(how);
        QTest::addRow("own layout, %s", how) << true << QString::fromLatin1(how);
    }
}

void DocumentViewTest::unwrappedLinesAgreeWithTheToolkit()
{
    QFETCH(bool, own);
    QFETCH(QString, how);
    const QString rightToLeft =
        QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd abc "
                       "\u0645\u0631\u062d\u0628\u0627 ");
    const QString text = QStringLiteral("left to right line\n") + rightToLeft.repeated(8) +
                         QStringLiteral("\n") + rightToLeft + QStringLiteral("\nshort\n") +
                         QStringLiteral("wide line ").repeated(30);
    std::unique_ptr<QTextEdit> edits[] = {
        std::make_unique<QTextEdit>(),
        std::unique_ptr<QTextEdit>(own ? new PlainTextEdit : new QTextEdit)};
    QImage images[2];
    for (int i = 0; i < 2; ++i) {
        QTextEdit &edit = *edits[i];
        edit.resize(300, 250);
        edit.setLineWrapMode(QTextEdit::NoWrap);
        edit.setPlainText(text);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        edit.activateWindow();
        edit.setFocus();
        QTextCursor cursor(edit.document());
        cursor.movePosition(QTextCursor::NextBlock);
        cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 5);
        if (how == "selection")
            cursor.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor, 2);
        edit.setTextCursor(cursor);
        if (how == "text being composed") {
            QTextCharFormat underlined;
            underlined.setUnderlineStyle(QTextCharFormat::SingleUnderline);
            const QList<QInputMethodEvent::Attribute> attributes = {
                {QInputMethodEvent::Cursor, 2, 1, QVariant()},
                {QInputMethodEvent::TextFormat, 0, 4, underlined}};
            QInputMethodEvent composing(QStringLiteral("pre\u05e9dit"), attributes);
            QCoreApplication::sendEvent(&edit, &composing);
        }
        if (how == "extra selections") {
            QTextEdit::ExtraSelection line;
            line.cursor = cursor;
            line.format.setBackground(Qt::green);
            line.format.setProperty(QTextFormat::FullWidthSelection, true);
            QTextEdit::ExtraSelection found;
            found.cursor = QTextCursor(edit.document());
            found.cursor.setPosition(3);
            found.cursor.setPosition(40, QTextCursor::KeepAnchor);
            found.format.setBackground(Qt::yellow);
            edit.setExtraSelections({line, found});
        }
        if (how == "scrolled right")
            edit.horizontalScrollBar()->setValue(edit.horizontalScrollBar()->maximum());
        settle();
        images[i] = viewportPainted(edit);
    }
    for (int position = 0; position < edits[0]->document()->characterCount(); ++position) {
        QTextCursor expected(edits[0]->document());
        expected.setPosition(position);
        QTextCursor actual(edits[1]->document());
        actual.setPosition(position);
        QVERIFY2(edits[1]->cursorRect(actual) == edits[0]->cursorRect(expected),
                 qPrintable(QStringLiteral("at %1: %2, not %3")
                                .arg(position)
                                .arg(describe(edits[1]->cursorRect(actual)),
                                     describe(edits[0]->cursorRect(expected)))));
    }
    QCOMPARE(edits[1]->horizontalScrollBar()->maximum(),
             edits[0]->horizontalScrollBar()->maximum());
    QVERIFY(images[1] == images[0]);
}

FOLIVANT_TEST_MAIN(DocumentViewTest)
#include "tst_documentview.moc"
