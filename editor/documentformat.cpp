// SPDX-License-Identifier: MIT
#include "documentformat.h"

#include "document.h"
#include "encodingdialog.h"
#include "filenames.h"
#include "mainwindow.h"

#include <QFileDialog>
#include <QTextEdit>

namespace {

// Enough for the preview's first lines in any encoding.
const TextIndex previewBytes = TextIndex(16) * 1024;

} // namespace

DocumentFormatLabels::DocumentFormatLabels(Document *shownDocument, QWidget *statusBar)
    : QObject(statusBar), encodingLabel(new QLabel(statusBar)),
      lineEndsLabel(new QLabel(statusBar)), document(shownDocument)
{
    encodingLabel->setObjectName(QStringLiteral("encoding"));
    lineEndsLabel->setObjectName(QStringLiteral("lineEnds"));
    // Their text is what a screen reader reads first; what it means is the description.
    encodingLabel->setAccessibleDescription(tr("The encoding the file is read and saved in"));
    lineEndsLabel->setAccessibleDescription(tr("The line ends the file is saved with"));
    connect(document, SIGNAL(formatChanged()), this, SLOT(showFormat()));
    showFormat();
}

void DocumentFormatLabels::showFormat()
{
    encodingLabel->setText(document->encoding().displayName());
    lineEndsLabel->setText(document->lineEndsName());
}

EncodingCommands::EncodingCommands(MainWindow *mainWindow) : QObject(mainWindow), window(mainWindow)
{
}

// A modified document is asked about first, as Open does; an untitled one has no bytes to read
// again.
void EncodingCommands::reopen()
{
    if (window->documentPath.isEmpty() || !window->offerToSave())
        return;
    const QString path = window->documentPath;
    const std::optional<TextEncoding> chosen = EncodingDialog::askForReopening(
        window, Document::startOf(path, previewBytes), window->document->encoding());
    if (chosen)
        window->readDocument(path, chosen->name);
}

void EncodingCommands::saveWith()
{
    const std::optional<EncodingDialog::SaveChoice> choice = EncodingDialog::askForSaving(
        window, window->document->encoding(), window->document->uniformLineEnd());
    if (!choice)
        return;
    const QString path = QFileDialog::getSaveFileName(window, QString(), window->documentPath,
                                                      QString(), nullptr, QFileDialog::Options());
    if (path.isEmpty())
        return;
    if (nameLostInDecoding(path)) {
        window->refuseFileName(path);
        return;
    }
    window->writeDocument(path, choice->encoding, choice->lineEnd);
}
