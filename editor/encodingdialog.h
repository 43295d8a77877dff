// SPDX-License-Identifier: MIT
#pragma once

#include "documentquestions.h"
#include "documenttext.h"
#include "lineends.h"

#include <QByteArray>
#include <QDialog>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

// File > Reopen with Encoding and File > Save with Encoding: the encodings offered, a field
// that filters them, and either a preview of the file's first lines in the one selected, or
// the byte-order mark and line ends to save with.
class EncodingDialog : public QDialog
{
    Q_OBJECT

public:
    // Reopening: `fileBytes` are the start of the file, previewed in each encoding selected.
    static std::optional<TextEncoding> askForReopening(QWidget *parent, const QByteArray &fileBytes,
                                                       const TextEncoding &current);
    static std::optional<DocumentQuestions::SaveFormat>
    askForSaving(QWidget *parent, const TextEncoding &current,
                 std::optional<LineEnd> currentLineEnd);

private slots:
    void filterEncodings(const QString &filter);
    void encodingSelected();

private:
    EncodingDialog(QWidget *parent, const QString &title, const TextEncoding &current);
    QByteArray selectedName() const;

    QLineEdit *filterField;
    QListWidget *encodingList;
    QPlainTextEdit *preview = nullptr;
    QCheckBox *byteOrderMark = nullptr;
    QComboBox *lineEnds = nullptr;
    QByteArray previewBytes;
};
