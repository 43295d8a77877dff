// SPDX-License-Identifier: MIT
#include "encodingdialog.h"

#include "encodingdetection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Lets the user pick an encoding from a filterable list, either to read a file again or to save
// it. One dialog class serves both cases: the constructor builds the filter and the list, and each
// static asking function then adds its own widgets, runs the dialog modally and turns the outcome
// into an optional result. Changes in the filter or the current row end in encodingSelected, which
// refreshes whichever of the preview and the byte-order mark box exists. Both asking functions
// must call it once themselves before exec, because the initial row is chosen before those widgets
// are there.
const int previewLines = 12;
// The row's text is the display name, which the filter searches; the converter's name travels
// under this role and is what selectedName returns.
const int encodingNameRole = Qt::UserRole;

// The preview's text: the first lines, kept bytes shown as the replacement character.
QString previewText(const QByteArray &bytes, const QByteArray &encodingName)
{
    // All the bytes are decoded, and the result is cut to the first lines at the end. Bytes that
    // begin with the mark of this encoding are shown without it.
    const ChosenEncoding decoded = decodeWith(bytes, encodingName);
    if (!decoded.decoded.decoded)
        return decoded.decoded.problem;
    QString text = decoded.decoded.text;
    // Replacing in place does not disturb the test of the next character: it asks whether the one
    // before is a high surrogate, and neither a kept byte nor its replacement is one.
    for (TextIndex i = 0; i < text.size(); ++i) {
        if (isKeptByteAt(text, i))
            text[i] = QChar(QChar::ReplacementCharacter);
    }
    // The pair goes first: with lone CRs replaced before it, "a\r\nb" would become "a\n\nb" and
    // show an empty line that the file does not have.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.section(QLatin1Char('\n'), 0, previewLines - 1);
}

} // namespace

EncodingDialog::EncodingDialog(QWidget *parent, const QString &title, const TextEncoding &current)
    : QDialog(parent)
{
    setWindowTitle(title);
    filterField = new QLineEdit(this);
    filterField->setObjectName(QStringLiteral("encodingFilter"));
    filterField->setPlaceholderText(tr("Filter"));
    filterField->setAccessibleName(tr("Filter the encodings"));
    filterField->setClearButtonEnabled(true);
    encodingList = new QListWidget(this);
    encodingList->setObjectName(QStringLiteral("encodingList"));
    encodingList->setAccessibleName(tr("Encodings"));
    for (const OfferedEncoding &offered : offeredEncodings()) {
        auto *item = new QListWidgetItem(offered.displayName, encodingList);
        item->setData(encodingNameRole, offered.name);
        // Compared as displayed, so that two spellings of a converter's name shown alike still
        // match. The mark is false on both sides to keep it out of the comparison. Without a match
        // no row is made current here.
        if (TextEncoding{offered.name, false}.displayName() ==
            TextEncoding{current.name, false}.displayName())
            encodingList->setCurrentItem(item);
    }
    connect(filterField, SIGNAL(textChanged(QString)), this, SLOT(filterEncodings(QString)));
    connect(encodingList, SIGNAL(currentRowChanged(int)), this, SLOT(encodingSelected()));
}

// Empty when no row is current or the filter hides the current one, so that an encoding the user
// cannot see is never returned.
QByteArray EncodingDialog::selectedName() const
{
    const QListWidgetItem *item = encodingList->currentItem();
    return item && !item->isHidden() ? item->data(encodingNameRole).toByteArray() : QByteArray();
}

void EncodingDialog::filterEncodings(const QString &filter)
{
    QListWidgetItem *firstShown = nullptr;
    for (int row = 0; row < encodingList->count(); ++row) {
        QListWidgetItem *item = encodingList->item(row);
        const bool shown = item->text().contains(filter, Qt::CaseInsensitive);
        item->setHidden(!shown);
        if (shown && !firstShown)
            firstShown = item;
    }
    // A current row that still matches is kept; otherwise the first match takes its place. With no
    // match firstShown is null, and no row is left current.
    if (!encodingList->currentItem() || encodingList->currentItem()->isHidden())
        encodingList->setCurrentItem(firstShown);
    // Hiding or showing a row does not emit currentRowChanged, yet selectedName depends on it, so
    // the refresh is asked for directly.
    encodingSelected();
}

void EncodingDialog::encodingSelected()
{
    const QByteArray name = selectedName();
    // The preview exists when reopening and the check box when saving; the other pointer is null.
    if (preview)
        preview->setPlainText(name.isEmpty() ? QString() : previewText(previewBytes, name));
    if (byteOrderMark) {
        const bool canHaveMark = !byteOrderMarkOf(name).isEmpty();
        byteOrderMark->setEnabled(canHaveMark);
        // The tick is not remembered: going from UTF-8 to Windows-1251 and back leaves the box
        // enabled but clear.
        if (!canHaveMark)
            byteOrderMark->setChecked(false);
    }
}

// Gives nothing when the dialog is cancelled, and also when it is accepted with no visible row
// selected.
std::optional<TextEncoding> EncodingDialog::askForReopening(QWidget *parent,
                                                            const QByteArray &fileBytes,
                                                            const TextEncoding &current)
{
    // The dialog lives on the stack and is the parent of the widgets made below, which are
    // destroyed with it.
    EncodingDialog dialog(parent, tr("Reopen with Encoding"), current);
    dialog.previewBytes = fileBytes;
    dialog.preview = new QPlainTextEdit(&dialog);
    dialog.preview->setObjectName(QStringLiteral("encodingPreview"));
    dialog.preview->setReadOnly(true);
    dialog.preview->setAccessibleName(tr("Preview"));
    dialog.preview->setAccessibleDescription(
        tr("The first lines of the file as the selected encoding reads them"));
    dialog.preview->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("&Reopen"));
    connect(buttons, SIGNAL(accepted()), &dialog, SLOT(accept()));
    connect(buttons, SIGNAL(rejected()), &dialog, SLOT(reject()));
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(dialog.filterField);
    layout->addWidget(dialog.encodingList);
    layout->addWidget(new QLabel(tr("Preview:"), &dialog));
    layout->addWidget(dialog.preview);
    layout->addWidget(buttons);
    dialog.encodingSelected();
    dialog.filterField->setFocus();
    if (dialog.exec() != QDialog::Accepted || dialog.selectedName().isEmpty())
        return std::nullopt;
    // The mark is not asked about here, so it is reported as false whatever the bytes begin with.
    return TextEncoding{dialog.selectedName(), false};
}

std::optional<DocumentQuestions::SaveFormat>
EncodingDialog::askForSaving(QWidget *parent, const TextEncoding &current,
                             std::optional<LineEnd> currentLineEnd)
{
    EncodingDialog dialog(parent, tr("Save with Encoding"), current);
    dialog.byteOrderMark = new QCheckBox(tr("Begin with a &byte-order mark"), &dialog);
    dialog.byteOrderMark->setObjectName(QStringLiteral("byteOrderMark"));
    dialog.byteOrderMark->setChecked(current.byteOrderMark);
    dialog.lineEnds = new QComboBox(&dialog);
    dialog.lineEnds->setObjectName(QStringLiteral("lineEnds"));
    dialog.lineEnds->setAccessibleName(tr("Line ends"));
    // -1 marks the choice that imposes no line end; the test after exec relies on the LineEnd
    // values not being negative.
    dialog.lineEnds->addItem(tr("As each line has it"), -1);
    dialog.lineEnds->addItem(QStringLiteral("LF"), static_cast<int>(LineEnd::LineFeed));
    dialog.lineEnds->addItem(QStringLiteral("CR LF"),
                             static_cast<int>(LineEnd::CarriageReturnLineFeed));
    dialog.lineEnds->addItem(QStringLiteral("CR"), static_cast<int>(LineEnd::CarriageReturn));
    // Without a current line end, the first entry, which leaves each line as it is, is
    // preselected.
    dialog.lineEnds->setCurrentIndex(
        currentLineEnd ? dialog.lineEnds->findData(static_cast<int>(*currentLineEnd)) : 0);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, SIGNAL(accepted()), &dialog, SLOT(accept()));
    connect(buttons, SIGNAL(rejected()), &dialog, SLOT(reject()));
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(dialog.filterField);
    layout->addWidget(dialog.encodingList);
    auto *form = new QFormLayout;
    form->addRow(dialog.byteOrderMark);
    // On Linux a screen reader names a closed combo box by its current text: the label it is
    // labelled by says what it chooses.
    auto *lineEndsLabel = new QLabel(tr("&Line ends:"), &dialog);
    lineEndsLabel->setObjectName(QStringLiteral("lineEndsLabel"));
    lineEndsLabel->setBuddy(dialog.lineEnds);
    form->addRow(lineEndsLabel, dialog.lineEnds);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // Enables the box or disables and clears it for the row the constructor selected.
    dialog.encodingSelected();
    if (current.byteOrderMark && dialog.byteOrderMark->isEnabled())
        dialog.byteOrderMark->setChecked(true);
    dialog.filterField->setFocus();
    if (dialog.exec() != QDialog::Accepted || dialog.selectedName().isEmpty())
        return std::nullopt;
    DocumentQuestions::SaveFormat choice;
    choice.encoding = TextEncoding{dialog.selectedName(), dialog.byteOrderMark->isChecked()};
    const int lineEnd = dialog.lineEnds->currentData().toInt();
    // For -1 the field keeps the value that SaveFormat was constructed with.
    if (lineEnd >= 0)
        choice.lineEnd = static_cast<LineEnd>(lineEnd);
    return choice;
}
