// SPDX-License-Identifier: MIT
#include "fileerrortext.h"

#include "filemetadata.h"
#include "shownnames.h"

#include <QCoreApplication>
#include <QFile>

namespace {

// Gives tr() the context "FileError" outside a QObject. The QT_TRANSLATE_NOOP calls below have to
// name the same context, or their translations are not found.
struct Text
{
    Q_DECLARE_TR_FUNCTIONS(FileError)
};

// `text` arrives in a variable, which lupdate cannot read, so callers mark the literal with
// QT_TRANSLATE_NOOP. It needs one %1, for the system's reason.
QString because(const char *text, int errorNumber)
{
    return Text::tr(text).arg(systemError(errorNumber));
}

// What went wrong, without what was being done to which file. The switch has no default, so that a
// compiler can warn when a new kind is left out.
QString situationText(const FileError &error)
{
    // Names are kept as bytes and decoded only for showing. Two kinds use this one:
    // CreatingInFolder for the folder, OldContentsKept for where the contents are.
    const QString name = QFile::decodeName(shownName(error.name));
    switch (error.kind) {
    case FileError::None:
        return QString();
    // These kinds share the system's reason alone: the text does not tell a failed read from a
    // failed rename, for example.
    case FileError::Opening:
    case FileError::Locking:
    case FileError::Reading:
    case FileError::Writing:
    case FileError::Syncing:
    case FileError::SyncingFolder:
    case FileError::Renaming:
    case FileError::CopyingOldBytes:
    case FileError::Marking:
    case FileError::RemovingOldBytes:
        return systemError(error.errorNumber);
    // Both values go in with one call: with two, a folder named "a%2b" would have the reason put
    // into its name.
    case FileError::CreatingInFolder:
        return Text::tr("cannot create a file in '%1': %2")
            .arg(name, systemError(error.errorNumber));
    case FileError::NotRegularFile:
        return Text::tr("Not a regular file");
    case FileError::LinkRefused:
        return Text::tr("it leads through a symbolic link owned by another user");
    case FileError::Busy:
        return Text::tr("another process is writing it");
    case FileError::OldContentsKept:
        return Text::tr("an interrupted write left its old contents in '%1'").arg(name);
    // The numbers can be filled in one after the other, as digits cannot form a placeholder.
    case FileError::TooLarge:
        return Text::tr("The file is too large (%1 bytes; the limit is %2)")
            .arg(error.size)
            .arg(error.limit);
    case FileError::GrewPastLimit:
        return Text::tr("The file grew past the limit of %1 bytes").arg(error.limit);
    case FileError::StatusUnread:
        return because(QT_TRANSLATE_NOOP("FileError", "cannot read the file's status: %1"),
                       error.errorNumber);
    case FileError::OwnerNotKept:
        return because(QT_TRANSLATE_NOOP("FileError", "cannot keep the owner: %1"),
                       error.errorNumber);
    case FileError::PermissionsNotKept:
        return because(QT_TRANSLATE_NOOP("FileError", "cannot keep the permissions: %1"),
                       error.errorNumber);
    case FileError::AttributesNotListed:
        return because(QT_TRANSLATE_NOOP("FileError", "cannot list the extended attributes: %1"),
                       error.errorNumber);
    case FileError::InheritedAttributeNotRemoved:
        return because(
            QT_TRANSLATE_NOOP("FileError", "cannot remove an inherited extended attribute: %1"),
            error.errorNumber);
    case FileError::AttributeNotRead:
        return because(QT_TRANSLATE_NOOP("FileError", "cannot read an extended attribute: %1"),
                       error.errorNumber);
    case FileError::AttributeNotKept:
        return because(QT_TRANSLATE_NOOP("FileError", "cannot keep an extended attribute: %1"),
                       error.errorNumber);
    // This and the next two are refusals made ahead of a write, not failed system calls, so they
    // give their reason in full and use no error number.
    case FileError::SetUserIdWouldGo:
        return Text::tr("cannot keep the permissions: writing would take away its set-user-ID "
                        "bit, which only its owner can set again");
    case FileError::SetGroupIdWouldGo:
        return Text::tr("cannot keep the permissions: writing would take away its set-group-ID "
                        "bit, which only its owner, as a member of its group, can set again");
    case FileError::CapabilitiesWouldGo:
        return Text::tr("cannot keep the permissions: writing would take away its file "
                        "capabilities, which only a process with CAP_SETFCAP can set again");
    case FileError::NotOpen:
        return Text::tr("File not open");
    case FileError::OldBytesAfterNew:
        return Text::tr("The old bytes are kept only before any new ones");
    case FileError::PublishedUnsynced:
        return Text::tr("The new bytes are published only once they are synced");
    }
    // Reached only by a value that is none of the kinds above.
    return QString();
}

} // namespace

// Up to three parts, in this order: the error itself, the error met while restoring, and where the
// old contents are. With all three it reads "A (B) (the old contents are kept in 'C')".
QString translatedFileError(const FileError &error)
{
    QString text = situationText(error);
    // The second error goes through the same function, so it is worded as it would be alone.
    if (error.restoring != FileError::None)
        text += QStringLiteral(" (%1)").arg(situationText(error.whileRestoring()));
    // Independent of the restoring error: either addition can appear without the other.
    if (!error.oldContentsKeptIn.isEmpty())
        text += Text::tr(" (the old contents are kept in '%1')")
                    .arg(QFile::decodeName(shownName(error.oldContentsKeptIn)));
    return text;
}
