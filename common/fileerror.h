// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QtGlobal>

// What went wrong with a file, as a value: the situation, the system's error number where the
// system refused, and the path or sizes that a message names. common/ words nothing, so that
// each program tells it in its own way and language: korvalt in its English
// (porter/fileerrortext.h), Folivant through its translations (editor/fileerrortext.h).
struct FileError
{
    enum Kind {
        None,
        // A system call failed, with `errorNumber`, while...
        Opening,          // ...the name was walked and the file opened, or found not writable
        Locking,          // ...the file's lock was taken
        Reading,          // ...its bytes were read
        Writing,          // ...the new bytes were written
        Syncing,          // ...the new bytes were made durable
        SyncingFolder,    // ...a rename or a new name in the folder was made durable
        Renaming,         // ...the replacement was renamed over the file
        CopyingOldBytes,  // ...the old bytes were copied aside, before a write in place
        Marking,          // ...the file was marked as being written in place
        RemovingOldBytes, // ...the copy of the old bytes was removed, once the new ones were in
        // Refusals.
        CreatingInFolder, // no file can be made in the folder `name`, for `errorNumber`
        NotRegularFile,   // a pipe, a device: it is not read, nor written
        LinkRefused,      // the name leads through a symbolic link owned by another user
        Busy,             // another process holds the file's lock
        OldContentsKept,  // an interrupted write left the old contents in `name`
        TooLarge,         // the file holds `size` bytes, more than `limit`
        GrewPastLimit,    // the file grew past `limit` bytes while it was read
        // What the file has besides its bytes, not given to the new ones (`errorNumber`).
        StatusUnread,
        OwnerNotKept,
        PermissionsNotKept,
        AttributesNotListed,
        InheritedAttributeNotRemoved,
        AttributeNotRead,
        AttributeNotKept,
        // Privileges that writing would take away for good.
        SetUserIdWouldGo,
        SetGroupIdWouldGo,
        CapabilitiesWouldGo,
        // A writer used out of its order.
        NotOpen,
        OldBytesAfterNew,
        PublishedUnsynced,
    };

    Kind kind = None;
    int errorNumber = 0; // the errno where the system refused; 0 for this code's own refusals
    QByteArray name;     // the path that the situation names, as its bytes
    qint64 size = 0;
    qint64 limit = 0;
    // A write in place that failed puts the old bytes back: what giving their privileges back
    // met then (one of the kinds of what a file has besides its bytes, with its error number),
    // and the path of the copy that still holds them where they could not be put back.
    Kind restoring = None;
    int restoringErrorNumber = 0;
    QByteArray oldContentsKeptIn;

    // Empty when nothing went wrong.
    bool isEmpty() const
    {
        return kind == None && restoring == None && oldContentsKeptIn.isEmpty();
    }
    FileError whileRestoring() const { return failed(restoring, restoringErrorNumber); }

    static FileError failed(Kind kind, int errorNumber = 0)
    {
        FileError error;
        error.kind = kind;
        error.errorNumber = errorNumber;
        return error;
    }
    static FileError naming(Kind kind, const QByteArray &name, int errorNumber = 0)
    {
        FileError error = failed(kind, errorNumber);
        error.name = name;
        return error;
    }
};
