// SPDX-License-Identifier: MIT
#include "documentformat.h"

#include "document.h"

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
