// SPDX-License-Identifier: MIT
#include "fileerrortext.h"

#include "filemetadata.h"
#include "shownnames.h"

#include <QFile>

namespace {

// `text` with its '%1' in place of the name in quotes.
QString named(const QString &text, const QByteArray &name)
{
    // `text` has to hold a '%1', or the name has nowhere to go. The name is put in by a single
    // arg() call; a further arg() on the result would take a '%1' inside the name for a place.
    return text.arg(QFile::decodeName(quotedShownName(name)));
}

// The situation itself, without what putting the old bytes back met.
QString situationText(const FileError &error)
{
    // Three kinds below finish this sentence with what would be lost, hence the space at its end.
    // PermissionsNotKept opens with the same words but goes on with a system error instead.
    const QString keepPermissions =
        QStringLiteral("cannot keep the permissions: writing would take away ");
    switch (error.kind) {
    case FileError::None:
        return QString();
    // These kinds give the system's reason alone, without the step that failed: error number 28
    // reads the same from Writing as from Syncing.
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
    case FileError::CreatingInFolder:
        // In one call, so that a '%' in the folder's name is not taken for a place.
        return QStringLiteral("cannot create a file in %1: %2")
            .arg(QFile::decodeName(quotedShownName(error.name)), systemError(error.errorNumber));
    case FileError::NotRegularFile:
        return QStringLiteral("Not a regular file");
    case FileError::LinkRefused:
        return QStringLiteral("it leads through a symbolic link owned by another user");
    case FileError::Busy:
        return QStringLiteral("another process is writing it");
    case FileError::OldContentsKept:
        // The name comes from `name`; `oldContentsKeptIn` is a separate field that fileErrorText()
        // turns into its own ending.
        return named(QStringLiteral("an interrupted write left its old contents in %1"),
                     error.name);
    case FileError::TooLarge:
        // Chained arg() calls will do here, as the digits put in first cannot hold a place: size
        // 300 with limit 200 gives "(300 bytes; the limit is 200)".
        return QStringLiteral("The file is too large (%1 bytes; the limit is %2)")
            .arg(error.size)
            .arg(error.limit);
    case FileError::GrewPastLimit:
        return QStringLiteral("The file grew past the limit of %1 bytes").arg(error.limit);
    case FileError::StatusUnread:
        return QStringLiteral("cannot read the file's status: ") + systemError(error.errorNumber);
    case FileError::OwnerNotKept:
        return QStringLiteral("cannot keep the owner: ") + systemError(error.errorNumber);
    case FileError::PermissionsNotKept:
        return QStringLiteral("cannot keep the permissions: ") + systemError(error.errorNumber);
    case FileError::AttributesNotListed:
        return QStringLiteral("cannot list the extended attributes: ") +
               systemError(error.errorNumber);
    case FileError::InheritedAttributeNotRemoved:
        return QStringLiteral("cannot remove an inherited extended attribute: ") +
               systemError(error.errorNumber);
    case FileError::AttributeNotRead:
        return QStringLiteral("cannot read an extended attribute: ") +
               systemError(error.errorNumber);
    case FileError::AttributeNotKept:
        return QStringLiteral("cannot keep an extended attribute: ") +
               systemError(error.errorNumber);
    case FileError::SetUserIdWouldGo:
        return keepPermissions +
               QStringLiteral("its set-user-ID bit, which only its owner can set again");
    case FileError::SetGroupIdWouldGo:
        return keepPermissions + QStringLiteral("its set-group-ID bit, which only its owner, as "
                                                "a member of its group, can set again");
    case FileError::CapabilitiesWouldGo:
        return keepPermissions + QStringLiteral("its file capabilities, which only a process "
                                                "with CAP_SETFCAP can set again");
    case FileError::NotOpen:
        return QStringLiteral("File not open");
    case FileError::OldBytesAfterNew:
        return QStringLiteral("The old bytes are kept only before any new ones");
    case FileError::PublishedUnsynced:
        return QStringLiteral("The new bytes are published only once they are synced");
    }
    // Reached only by a value that matches no case above, which then adds no words.
    return QString();
}

} // namespace

// Joins up to three parts in a fixed order: the situation, what putting the old bytes back met,
// and where the old contents are. The last two bring their own leading space and brackets, so
// either can be absent without leaving a gap.
QString fileErrorText(const FileError &error)
{
    QString text = situationText(error);
    // The second error goes through situationText() and not through this function, so its text
    // gets no bracketed endings of its own inside these brackets.
    if (error.restoring != FileError::None)
        text += QStringLiteral(" (%1)").arg(situationText(error.whileRestoring()));
    // Tested apart from `restoring`, so one error can carry both endings; an empty name means
    // there is no place to tell of.
    if (!error.oldContentsKeptIn.isEmpty())
        text +=
            named(QStringLiteral(" (the old contents are kept in %1)"), error.oldContentsKeptIn);
    return text;
}
