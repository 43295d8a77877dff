// SPDX-License-Identifier: MIT
#pragma once

#include "documenttext.h"
#include "lineends.h"
#include "recovery.h"

#include <QByteArray>
#include <QString>
#include <optional>

// Everything the document's transactions ask of the user, and the warnings they give. The
// window answers with its dialogs and message boxes; tests answer from a script. Every question
// has an answer that loses nothing, which is what closing its box gives.
class DocumentQuestions
{
public:
    virtual ~DocumentQuestions() = default;

    enum class UnsavedChanges { Save, Discard, Cancel };
    // Before the text is replaced or dropped while it holds unsaved changes.
    virtual UnsavedChanges askAboutUnsavedChanges() = 0;
    // The file to open; empty when none was chosen.
    virtual QString fileToOpen() = 0;
    // The name to save under, the chooser starting at `startingPath` (empty: wherever it
    // starts); empty when none was chosen.
    virtual QString fileToSave(const QString &startingPath) = 0;

    // Another program changed the file since it was read or written here: overwrite it?
    virtual bool overwriteOtherChange(const QString &path) = 0;
    // Another program changed the file: read it again, discarding `unsavedText` when there is
    // any?
    virtual bool reloadOtherChange(const QString &path, bool unsavedText) = 0;
    // `encoding` cannot hold `character` on `line`: save as UTF-8 instead?
    virtual bool saveAsUtf8(const QString &encoding, const QString &character, int line) = 0;

    // A dead editor's unsaved changes, `changedOnDisk` saying whether the file moved on since.
    virtual Recovery::Answer recover(const Recovery::Found &found, bool changedOnDisk) = 0;
    // A live editor, process `process`, has the file open: open it here too?
    virtual bool openAnyway(const QString &path, qint64 process) = 0;

    // The encoding to read the file again in, `fileStart` being its first bytes.
    virtual std::optional<TextEncoding> encodingToReopen(const QByteArray &fileStart,
                                                         const TextEncoding &current) = 0;
    struct SaveFormat
    {
        TextEncoding encoding;
        std::optional<LineEnd> lineEnd; // none: each line keeps its own
    };
    // The encoding, byte-order mark and line ends to save with.
    virtual std::optional<SaveFormat> formatToSave(const TextEncoding &current,
                                                   std::optional<LineEnd> currentLineEnd) = 0;

    // Something went wrong, or is not as the user would expect, and must be seen before going on.
    virtual void warn(const QString &text) = 0;
};
