// SPDX-License-Identifier: MIT
#include "loadprogress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

LoadProgress::LoadProgress(QTextEdit *editArea, QWidget *parent)
    : QWidget(parent), editor(editArea), label(new QLabel(this)),
      cancelButton(new QPushButton(tr("Cancel"), this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    layout->addWidget(cancelButton);
    cancelButton->setObjectName(QStringLiteral("cancelLoad"));
    connect(cancelButton, SIGNAL(clicked()), this, SIGNAL(cancelRequested()));
    hide();
}

void LoadProgress::showProgress(const QString &message)
{
    const bool loading = !message.isEmpty();
    label->setText(message);
    setAccessibleName(message);
    setToolTip(message);
    // The edit area keeps its focus and its cursor, and takes nothing until the text is whole.
    editor->setReadOnly(loading);
    setVisible(loading);
}
