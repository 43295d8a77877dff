// SPDX-License-Identifier: MIT
#include "gotoline.h"

#include "longlines.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

GoToLine::GoToLine(QTextEdit *textEdit, QWidget *parentWindow)
    : QObject(parentWindow), editor(textEdit), window(parentWindow)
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

void GoToLine::ask()
{
    const int lineCount = LongLines::lineCount(editor->document());
    QDialog dialog(window);
    dialog.setWindowTitle(tr("Go to Line"));
    auto *number = new QSpinBox(&dialog);
    number->setRange(1, lineCount);
    number->setValue(LongLines::lineNumber(editor->textCursor().block()) + 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, SIGNAL(accepted()), &dialog, SLOT(accept()));
    connect(buttons, SIGNAL(rejected()), &dialog, SLOT(reject()));
    auto *layout = new QFormLayout(&dialog);
    layout->addRow(tr("Line (1 - %1):").arg(lineCount), number);
    layout->addRow(buttons);
    number->setFocus();
    // Once shown, so that typing a number replaces the current one.
    QTimer::singleShot(0, number, SLOT(selectAll()));
    if (dialog.exec() == QDialog::Accepted)
        moveToLine(editor, number->value());
}
