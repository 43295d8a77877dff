// SPDX-License-Identifier: MIT
#include "findbar.h"

#include "lineendtable.h"
#include "loadprogress.h"
#include "longlines.h"
#include "statusmessages.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QBoxLayout>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <iterator>
#include <utility>

namespace {

// Builds a bar of search and replace controls and runs their searches on the editor's document.
// The slots that search or replace first ask waitsForWholeText(), which may put them off until
// searchOnceWhole() calls them again by name; then find() moves the editor's cursor to the match
// and showFound() colours the field. `searchStart`, set when the bar opens, is where searches made
// while typing begin, whereas Next and Previous go from the editor's selection. The field's
// `notFound` property carries find()'s outcome back to findAsTyped().
QPushButton *button(const QString &text, QWidget *parent, QObject *receiver, const char *slot)
{
    auto *pushButton = new QPushButton(text, parent);
    pushButton->setAutoDefault(false);
    // Tab reaches the button but a click does not focus it, so the keyboard stays where it was.
    pushButton->setFocusPolicy(Qt::TabFocus);
    QObject::connect(pushButton, SIGNAL(clicked()), receiver, slot);
    return pushButton;
}

// A dock widget tells screen readers that it is a window of its own, which they announce as a
// frame; the find bar sits in the window as a bar of controls.
QAccessibleInterface *findBarAccessible(const QString &className, QObject *object)
{
    // Qt offers the class names of an object's ancestry to the factory in turn; null leaves the
    // object to the other factories.
    if (className != QLatin1String("FindBar") || !object->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::ToolBar);
}

} // namespace

FindBar::FindBar(QTextEdit *textEdit, QStatusBar *bar, WholeText *whole, QWidget *parent)
    : QDockWidget(tr("Find"), parent), editor(textEdit), statusBar(bar), wholeText(whole)
{
    setObjectName(QStringLiteral("findBar"));
    setAccessibleName(tr("Find"));
    // A static's initialiser runs once, so a second bar does not install the factory again.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(findBarAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setFeatures(QDockWidget::NoDockWidgetFeatures);
    // An empty widget takes the place of the dock's own title bar; passing null would bring that
    // one back.
    setTitleBarWidget(new QWidget(this));
    setAllowedAreas(Qt::BottomDockWidgetArea);

    auto *contents = new QWidget(this);
    auto *rows = new QVBoxLayout(contents);
    rows->setContentsMargins(6, 4, 6, 4);
    rows->setSpacing(4);

    auto *findRow = new QHBoxLayout;
    findField = new QLineEdit(contents);
    findField->setObjectName(QStringLiteral("findField"));
    findField->setClearButtonEnabled(true);
    // The filter sees Return and Escape before the line edit does; see eventFilter().
    findField->installEventFilter(this);
    // Kept before any colouring, as the palette showFound() goes back to.
    fieldPalette = findField->palette();
    // textEdited, not textChanged: the setText() in open() must not start a search of its own.
    connect(findField, SIGNAL(textEdited(QString)), this, SLOT(findAsTyped()));
    auto *findLabel = new QLabel(tr("Find:"), contents);
    findLabel->setBuddy(findField);
    auto *closeButton = new QToolButton(contents);
    closeButton->setAutoRaise(true);
    closeButton->setText(QStringLiteral("\u00d7"));
    closeButton->setToolTip(tr("Close"));
    closeButton->setAccessibleName(tr("Close the find bar"));
    connect(closeButton, SIGNAL(clicked()), this, SLOT(hideBar()));
    findRow->addWidget(findLabel);
    findRow->addWidget(findField, 1);
    QPushButton *previousButton = button(tr("Previous"), contents, this, SLOT(findPrevious()));
    previousButton->setAccessibleDescription(tr("Find the match before the cursor"));
    QPushButton *nextButton = button(tr("Next"), contents, this, SLOT(findNext()));
    nextButton->setAccessibleDescription(tr("Find the match after the cursor"));
    findRow->addWidget(previousButton);
    findRow->addWidget(nextButton);
    findRow->addWidget(closeButton);
    rows->addLayout(findRow);

    replaceRow = new QWidget(contents);
    auto *replaceLayout = new QHBoxLayout(replaceRow);
    replaceLayout->setContentsMargins(0, 0, 0, 0);
    replaceField = new QLineEdit(replaceRow);
    replaceField->setObjectName(QStringLiteral("replaceField"));
    replaceField->installEventFilter(this);
    auto *replaceLabel = new QLabel(tr("Replace with:"), replaceRow);
    replaceLabel->setBuddy(replaceField);
    replaceLayout->addWidget(replaceLabel);
    replaceLayout->addWidget(replaceField, 1);
    QPushButton *replaceButton = button(tr("Replace"), replaceRow, this, SLOT(replaceCurrent()));
    replaceButton->setAccessibleDescription(tr("Replace the selected match and find the next"));
    QPushButton *replaceAllButton = button(tr("Replace All"), replaceRow, this, SLOT(replaceAll()));
    replaceAllButton->setAccessibleDescription(tr("Replace every match in the document"));
    replaceLayout->addWidget(replaceButton);
    replaceLayout->addWidget(replaceAllButton);
    rows->addWidget(replaceRow);
    replaceRow->setVisible(false);

    // The options on a line of their own, so that the bar fits a narrow window.
    matchCase = new QCheckBox(tr("Match case"), contents);
    wholeWords = new QCheckBox(tr("Whole words"), contents);
    matchCase->setFocusPolicy(Qt::TabFocus);
    wholeWords->setFocusPolicy(Qt::TabFocus);
    auto *optionRow = new QHBoxLayout;
    optionRow->addWidget(matchCase);
    optionRow->addWidget(wholeWords);
    optionRow->addStretch(1);
    rows->addLayout(optionRow);

    // The keyboard goes through the bar as the eye does: what to find and where, what to put
    // in its place, how to match, and last away.
    QWidget *const tabOrder[] = {findField,    previousButton, nextButton,
                                 replaceField, replaceButton,  replaceAllButton,
                                 matchCase,    wholeWords,     closeButton};
    // Each call links one pair, so the chain has to be built in order, from the second widget on.
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    setWidget(contents);
    hide();
}

SearchOptions FindBar::options() const
{
    SearchOptions searchOptions;
    searchOptions.matchCase = matchCase->isChecked();
    searchOptions.wholeWords = wholeWords->isChecked();
    return searchOptions;
}

void FindBar::showFind()
{
    open(false);
}

void FindBar::showReplace()
{
    open(true);
}

// Without a usable selection the field keeps the text of the last search. All of it ends up
// selected, so that typing replaces it.
void FindBar::open(bool withReplace)
{
    const QTextCursor cursor = editor->textCursor();
    // A selection within one line of the file is what to look for, through a long line's joins.
    const QString selected = LongLines::selectedText(cursor);
    if (!selected.isEmpty() && !selected.contains(QLatin1Char('\n')))
        findField->setText(selected);
    // The start of the selection, not its end, so that typing can match the selected word itself:
    // with 10 to 14 selected, the search begins at 10.
    searchStart = cursor.selectionStart();
    replaceRow->setVisible(withReplace);
    show();
    findField->setFocus(Qt::ShortcutFocusReason);
    findField->selectAll();
    showFound(true);
}

void FindBar::hideBar()
{
    // A search that waits for the whole text is no longer wanted.
    waitingSearch.clear();
    hide();
    editor->setFocus(Qt::OtherFocusReason);
}

// The search, or replace, asked for last is the one the user waits for; a search in the first
// screen would find what the whole text holds elsewhere, or say "Not found" of what is there.
bool FindBar::waitsForWholeText(const char *slot)
{
    // Without a WholeText nothing is ever put off. When whenWhole() answers true the caller must
    // return at once, for its slot is run again later.
    if (!wholeText || !wholeText->whenWhole(this, "searchOnceWhole", tr("searching")))
        return false;
    waitingSearch = slot;
    return true;
}

void FindBar::searchOnceWhole()
{
    // Emptied before the call, so that a slot which has to wait once more can store its name
    // without losing it here. Empty after hideBar(), and then nothing runs.
    const QByteArray slot = std::exchange(waitingSearch, QByteArray());
    if (!slot.isEmpty())
        QMetaObject::invokeMethod(this, slot.constData(), Qt::DirectConnection);
}

// While the text typed matches nothing, the cursor waits where the search began.
void FindBar::findAsTyped()
{
    if (waitsForWholeText("findAsTyped"))
        return;
    // Searches from the fixed start and not from the cursor, so that going from "fo" to "foo" can
    // stay on the match already shown.
    find(false, searchStart);
    // find() returns nothing; the property showFound() sets tells how it went. Without the move
    // back, the match of the shorter text would stay selected.
    if (findField->property("notFound").toBool()) {
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(searchStart);
        editor->setTextCursor(cursor);
    }
}

void FindBar::findNext()
{
    // With nothing to look for, the bar opens and asks for it.
    if (findField->text().isEmpty())
        return showFind();
    if (waitsForWholeText("findNext"))
        return;
    // From the end of the selection, so that the match now selected is not found again;
    // findPrevious() goes from its start for the same reason.
    find(false, editor->textCursor().selectionEnd());
}

void FindBar::findPrevious()
{
    if (findField->text().isEmpty())
        return showFind();
    if (waitsForWholeText("findPrevious"))
        return;
    find(true, editor->textCursor().selectionStart());
}

// Looks from `from` towards the end (or the start), then round from the other end.
void FindBar::find(bool backward, int from)
{
    const QString needle = findField->text();
    // Clearing the field undoes the search: the cursor returns to where it began, and the field
    // loses its red.
    if (needle.isEmpty()) {
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(searchStart);
        editor->setTextCursor(cursor);
        showFound(true);
        return;
    }
    const QTextDocument *document = editor->document();
    QTextCursor match = backward ? findBackward(document, needle, from, options())
                                 : findForward(document, needle, from, options());
    bool wrapped = false;
    // The second pass covers the whole document, the part already searched included. With the sole
    // match selected at 5 to 8, Next finds nothing from 8 on, then finds 5 to 8 again from 0 and
    // reports a wrap.
    if (match.isNull()) {
        // characterCount() includes the document's closing separator, so this lies beyond the last
        // character.
        match = backward ? findBackward(document, needle, document->characterCount(), options())
                         : findForward(document, needle, 0, options());
        // Set only when the second pass finds something; otherwise the message is "Not found", not
        // a wrap.
        wrapped = !match.isNull();
    }
    showFound(!match.isNull());
    if (match.isNull()) {
        statusBar->showMessage(tr("Not found"), statusMessageTimeout());
        return;
    }
    editor->setTextCursor(match);
    editor->ensureCursorVisible();
    if (wrapped)
        statusBar->showMessage(backward ? tr("Search wrapped around the start of the document")
                                        : tr("Search wrapped around the end of the document"),
                               statusMessageTimeout());
    else
        statusBar->clearMessage();
}

// The field turns red while nothing matches.
void FindBar::showFound(bool found)
{
    // Starts from the saved palette, so that found text gets the ordinary colours back.
    QPalette palette = fieldPalette;
    if (!found) {
        palette.setColor(QPalette::Base, QColor(0xf6, 0xc8, 0xc8));
        palette.setColor(QPalette::Text, QColor(0x40, 0x00, 0x00));
    }
    findField->setPalette(palette);
    findField->setProperty("notFound", !found);
}

void FindBar::replaceCurrent()
{
    if (waitsForWholeText("replaceCurrent"))
        return;
    QTextCursor cursor = editor->textCursor();
    // Only a selection that is itself a match under the current options is replaced; anything else
    // is left alone, and the call just moves on to the next match.
    if (cursor.hasSelection() &&
        isMatch(LongLines::selectedText(cursor), findField->text(), options())) {
        LineEndTable::insertText(cursor, replaceField->text());
        // findNext() reads the editor's cursor, so it has to be up to date first.
        editor->setTextCursor(cursor);
    }
    findNext();
}

void FindBar::replaceAll()
{
    if (waitsForWholeText("replaceAll"))
        return;
    const int count =
        replaceEveryMatch(editor->document(), findField->text(), replaceField->text(), options());
    // An empty field has nothing to fail at, so it does not turn red although the count is 0.
    showFound(count > 0 || findField->text().isEmpty());
    if (count == 0)
        statusBar->showMessage(tr("Not found"), statusMessageTimeout());
    else if (count == 1)
        statusBar->showMessage(tr("Replaced 1 occurrence"), statusMessageTimeout());
    else
        statusBar->showMessage(tr("Replaced %1 occurrences").arg(count), statusMessageTimeout());
}

// Takes Escape when the focus is on another control of the bar and that control leaves the key
// unhandled; the two fields go through eventFilter().
void FindBar::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        hideBar();
    else
        QDockWidget::keyPressEvent(event);
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            hideBar();
            return true;
        }
        // Key_Enter is the one on the keypad.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // In the replace field Shift makes no difference: Return replaces there.
            if (watched == replaceField)
                replaceCurrent();
            else if (key->modifiers() & Qt::ShiftModifier)
                findPrevious();
            else
                findNext();
            // True ends the event here, so the line edit does not handle the key as well.
            return true;
        }
    }
    return QDockWidget::eventFilter(watched, event);
}
