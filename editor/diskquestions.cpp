// SPDX-License-Identifier: MIT
#include "diskquestions.h"

#include "filenames.h"
#include "unaskedquestion.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Gives the free functions below a tr() that looks texts up in the MainWindow context.
struct Text
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
};

} // namespace

bool askToOverwrite(QWidget *parent, const QString &path)
{
    QMessageBox box(
        QMessageBox::Warning, Text::tr("Folivant"),
        Text::tr("The file '%1' was changed on disk by another program. Overwrite it with "
                 "your text?")
            .arg(shownPath(path)),
        QMessageBox::NoButton, parent);
    QPushButton *overwrite = box.addButton(Text::tr("&Overwrite"), QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(QMessageBox::Cancel);
    // The standard button keeps its reject role; only its label is replaced, so that it comes from
    // this program's translations.
    cancel->setText(Text::tr("&Cancel"));
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    // exec() returns no useful code for a button added with its own text, so the clicked button is
    // compared instead. Whatever else closes the box counts as no.
    return box.clickedButton() == overwrite;
}

bool askToReload(QWidget *parent, const QString &path, bool unsavedText)
{
    // Two whole sentences rather than one with an optional part, so that each can be translated on
    // its own. Both hold %1, filled in below with the path.
    const QString question =
        unsavedText
            ? Text::tr("The file '%1' was changed on disk by another program. Reload it and "
                       "discard your unsaved changes?")
            : Text::tr("The file '%1' was changed on disk by another program. Reload it?");
    QMessageBox box(QMessageBox::Question, Text::tr("Folivant"), question.arg(shownPath(path)),
                    QMessageBox::NoButton, parent);
    QPushButton *reload = box.addButton(Text::tr("&Reload"), QMessageBox::AcceptRole);
    // Being an added button with the reject role, it is also named as the escape button below.
    QPushButton *keep = box.addButton(Text::tr("&Keep"), QMessageBox::RejectRole);
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    // Comes up when the window becomes active, perhaps under the user's next keystrokes.
    answerLettersOnlyWithAlt(&box);
    box.exec();
    return box.clickedButton() == reload;
}

bool askToSaveAsUtf8(QWidget *parent, const QString &encoding, const QString &character, int line)
{
    // All three values go in through one arg() call: in a chain of calls, a `%2` inside the first
    // value would be taken for the next value's place. The line is shown as passed, so the caller
    // counts from 1.
    QMessageBox box(QMessageBox::Warning, Text::tr("Folivant"),
                    Text::tr("The encoding %1 cannot hold '%2' (line %3). Save the file as UTF-8 "
                             "instead?")
                        .arg(encoding, character, QString::number(line)),
                    QMessageBox::NoButton, parent);
    QPushButton *asUtf8 = box.addButton(Text::tr("Save as &UTF-8"), QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(QMessageBox::Cancel);
    cancel->setText(Text::tr("&Cancel"));
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    // True only reports the choice; the caller does the saving.
    return box.clickedButton() == asUtf8;
}
