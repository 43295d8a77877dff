// SPDX-License-Identifier: MIT
#include "windowquestions.h"

#include "diskquestions.h"
#include "encodingdialog.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Puts the questions that arise while files are opened, saved and recovered to the user, and
// returns each answer as a value the caller can act on. The box about unsaved changes, the file
// dialogs and the warning are made here; the other methods pass their arguments, with the common
// parent, to functions that ask. Text exists only to give this code a tr() that looks texts up in
// the MainWindow context.
struct Text
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
};

} // namespace

DocumentQuestions::UnsavedChanges WindowQuestions::askAboutUnsavedChanges()
{
    QMessageBox box(QMessageBox::Warning, Text::tr("Folivant"),
                    Text::tr("The document has been modified.\nDo you want to save your changes?"),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    // The toolkit's own texts have no mnemonics on most desktops.
    box.button(QMessageBox::Save)->setText(Text::tr("&Save"));
    box.button(QMessageBox::Discard)->setText(Text::tr("&Discard"));
    box.button(QMessageBox::Cancel)->setText(Text::tr("&Cancel"));
    box.exec();
    // The clicked button is compared by pointer, which works because the box is still alive and
    // owns its buttons.
    if (box.clickedButton() == box.button(QMessageBox::Save))
        return UnsavedChanges::Save;
    if (box.clickedButton() == box.button(QMessageBox::Discard))
        return UnsavedChanges::Discard;
    // Escape and closing the box end here too, so leaving the question unanswered neither saves
    // nor discards.
    return UnsavedChanges::Cancel;
}

QString WindowQuestions::fileToOpen()
{
    // Cancelling gives a null string, which the caller must tell from a path. The empty filter
    // lists files of every type.
    return QFileDialog::getOpenFileName(parent, QString(), QString(), QString(), nullptr,
                                        QFileDialog::Options());
}

QString WindowQuestions::fileToSave(const QString &startingPath)
{
    // A file name in startingPath is filled in for the user. With default options the dialog
    // itself asks before accepting an existing file.
    return QFileDialog::getSaveFileName(parent, QString(), startingPath, QString(), nullptr,
                                        QFileDialog::Options());
}

bool WindowQuestions::overwriteOtherChange(const QString &path)
{
    return askToOverwrite(parent, path);
}

bool WindowQuestions::reloadOtherChange(const QString &path, bool unsavedText)
{
    return askToReload(parent, path, unsavedText);
}

bool WindowQuestions::saveAsUtf8(const QString &encoding, const QString &character, int line)
{
    return askToSaveAsUtf8(parent, encoding, character, line);
}

Recovery::Answer WindowQuestions::recover(const Recovery::Found &found, bool changedOnDisk)
{
    return Recovery::askToRecover(parent, found, changedOnDisk);
}

bool WindowQuestions::openAnyway(const QString &path, qint64 process)
{
    return Recovery::askToOpenAnyway(parent, path, process);
}

std::optional<TextEncoding> WindowQuestions::encodingToReopen(const QByteArray &fileStart,
                                                              const TextEncoding &current)
{
    return EncodingDialog::askForReopening(parent, fileStart, current);
}

std::optional<DocumentQuestions::SaveFormat>
WindowQuestions::formatToSave(const TextEncoding &current, std::optional<LineEnd> currentLineEnd)
{
    return EncodingDialog::askForSaving(parent, current, currentLineEnd);
}

void WindowQuestions::warn(const QString &text)
{
    // Returns only once the user has dismissed the box; with OK as its one button, there is no
    // answer to pass on.
    QMessageBox::warning(parent, Text::tr("Folivant"), text, QMessageBox::Ok,
                         QMessageBox::NoButton);
}
