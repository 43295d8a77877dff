// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <functional>
#include <sys/stat.h>

class OpenedFile;

// The files that the shared writer keeps beside the file it writes, and what they mean when a
// run was killed: `.NAME.new-XXXXXX`, the replacement being filled; `.NAME.copy-XXXXXX`, a copy
// of the old bytes being made; `.NAME.old-XXXXXX`, the complete old bytes while the file is
// written in place. The mark on the file itself names the one or the other, so that every name
// of the file finds it: a `.copy-` while the file is still untouched, its `.old-` from just before
// the first byte is written in place.

extern const char temporaryTag[];
extern const char partialCopyTag[];
extern const char oldCopyTag[];
// The extended attribute that marks a file written in place: the path of its copy.
extern const char interruptedMark[];

// `.NAME` + `tag` + `suffix`: hidden, and matched by no pattern of the file's own extension. A
// long name is shortened so that the whole stays within a name's limit.
QByteArray siblingLeaf(const QByteArray &leaf, const char *tag, const QByteArray &suffix);
// Whether `entry` is a sibling of `leaf` with `tag`, as siblingLeaf() makes them: the whole
// name, and six letters or digits.
bool isSiblingOf(const QByteArray &entry, const QByteArray &leaf, const char *tag);
// Creates a new file in `folder`, named after `leaf` with `tag` and a random suffix, or returns
// -1 with errno set.
int createSibling(int folder, const QByteArray &leaf, const char *tag, mode_t mode,
                  QByteArray *created, QByteArray *suffix);
// The same, with `beforeCreating(name)` called with each name before it is tried, to say where
// the file will be; should it return false, nothing is created and -1 is returned as it left
// errno.
int createSibling(int folder, const QByteArray &leaf, const char *tag, mode_t mode,
                  QByteArray *created, QByteArray *suffix,
                  const std::function<bool(const QByteArray &name)> &beforeCreating);
// Renames `from` to `to` in `folder` unless `to` exists; false with errno.
bool renameWithoutReplacing(int folder, const QByteArray &from, const QByteArray &to);

// The names in the folder open on `folder` that may be files kept beside another (hidden, with
// one of the tags), sorted, or false with errno. While listings are kept (a run of many files), a
// folder is listed once and forgetLeftover() takes a removed name off; otherwise every call lists
// it, as a long-running editor must.
bool leftoverCandidates(int folder, QList<QByteArray> *entries);
void forgetLeftover(int folder, const QByteArray &entry);
void keepFolderListings(bool keep);
// The folder open on `fd` as an absolute path, or empty where the system does not tell.
QByteArray absolutePathOf(int fd);
bool sameFile(const struct stat &one, const struct stat &other);

// The copy of its old contents that an interrupted in-place write left for the opened file, as
// a path to show, or empty. The mark on the file tells, whichever of its names it was opened by;
// where the file system keeps no extended attributes, a `.NAME.old-` file beside it does. A mark
// whose copy is gone (put back by hand) is removed where the file may be written.
QByteArray keptOldContents(const OpenedFile &file);

// Removes what killed writers left of the opened file, as paths to show: a `.NAME.new-` or
// `.NAME.copy-` beside its name, and the copy that its mark names while the mark still names a
// `.copy-` (the file untouched), wherever that copy lies, under whichever name; then that mark.
// Only for a file opened to be written whose exclusive lock is held, so that no writer of these
// programs is at work on it. A copy that the mark names is removed only where the name it was
// made beside still leads to this file.
QList<QByteArray> removeUnfinishedCopies(const OpenedFile &file);
