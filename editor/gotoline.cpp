// SPDX-License-Identifier: MIT
#include "gotoline.h"

#include "loadprogress.h"
#include "longlines.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <limits>
#include <utility>

GoToLine::GoToLine(QTextEdit *textEdit, WholeText *whole, QWidget *parentWindow)
    : QObject(parentWindow), editor(textEdit), wholeText(whole), window(parentWindow)
{
}

void GoToLine::moveToLine(QTextEdit *editor, int line)
{
    const QTextDocument *document = editor->document();
    const QTextBlock block = LongLines::blockOfLine(document, line - 1);
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(block.position());
    editor->setTextCursor(cursor);
    editor->ensureCursorVisible();
}

// While a large file loads, its lines are not counted yet: the dialog takes any line, and the
// cursor goes there (or to the last line) once they are all in.
void GoToLine::ask()
{
    const bool loading = wholeText && wholeText->loading();
    const int lineCount = LongLines::lineCount(editor->document());
    QDialog dialog(window);
    dialog.setWindowTitle(tr("Go to Line"));
    auto *number = new QSpinBox(&dialog);
    number->setRange(1, loading ? std::numeric_limits<int>::max() : lineCount);
    number->setValue(LongLines::lineNumber(editor->textCursor().block()) + 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, SIGNAL(accepted()), &dialog, SLOT(accept()));
    connect(buttons, SIGNAL(rejected()), &dialog, SLOT(reject()));
    auto *layout = new QFormLayout(&dialog);
    layout->addRow(loading ? tr("Line (the file is still loading):")
                           : tr("Line (1 - %1):").arg(lineCount),
                   number);
    layout->addRow(buttons);
    number->setFocus();
    // Once shown, so that typing a number replaces the current one.
    QTimer::singleShot(0, number, SLOT(selectAll()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const int line = number->value();
    if (wholeText &&
        wholeText->whenWhole(this, "goToWaitingLine", tr("going to line %1").arg(line))) {
        waitingLine = line;
        return;
    }
    moveToLine(editor, line);
}

void GoToLine::goToWaitingLine()
{
    if (waitingLine > 0)
        moveToLine(editor, std::exchange(waitingLine, 0));
}
