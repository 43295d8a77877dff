// SPDX-License-Identifier: MIT
#pragma once

#include "documentquestions.h"

// Lets code that holds only a DocumentQuestions reach the user: each question is a virtual call
// that takes plain values and, apart from the warning, returns the choice, so the asking code
// needs no widgets of its own.
class QWidget;

// The document's questions as the window asks them: message boxes, file dialogs and the
// encoding dialog, modal over the window.
class WindowQuestions : public DocumentQuestions
{
public:
    explicit WindowQuestions(QWidget *window) : parent(window) {}

    UnsavedChanges askAboutUnsavedChanges() override;
    QString fileToOpen() override;
    QString fileToSave(const QString &startingPath) override;
    bool overwriteOtherChange(const QString &path) override;
    bool reloadOtherChange(const QString &path, bool unsavedText) override;
    bool saveAsUtf8(const QString &encoding, const QString &character, int line) override;
    Recovery::Answer recover(const Recovery::Found &found, bool changedOnDisk) override;
    bool openAnyway(const QString &path, qint64 process) override;
    std::optional<TextEncoding> encodingToReopen(const QByteArray &fileStart,
                                                 const TextEncoding &current) override;
    std::optional<SaveFormat> formatToSave(const TextEncoding &current,
                                           std::optional<LineEnd> currentLineEnd) override;
    void warn(const QString &text) override;

private:
    // A plain pointer that nothing here deletes, so the window is not owned and has to outlive
    // every question asked through this object.
    QWidget *parent;
};
