// SPDX-License-Identifier: MIT
#pragma once

#include "journalformat.h"
#include "piecetable.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// A folder that journals are written in and read from, opened one step at a time so that what
// another user controls is never followed nor trusted: a journal there could be moved, removed or
// replaced by them, and a folder that a planted link leads to would be taken over. Links above
// the folder's parent are followed when they belong to the user or to root (a home reached
// through /home -> /data/home); the parent and the folder are opened without following a link.
// The folder is used only when it belongs to the effective user, its parent to the user or to
// root, and no other user may write in the parent unless it is sticky. Missing folders on the way
// are made with mode 700; the folder's mode is brought to 700 or less through its descriptor.
class JournalFolder
{
    Q_DECLARE_TR_FUNCTIONS(JournalFolder)

public:
    explicit JournalFolder(const QString &path);
    ~JournalFolder();
    JournalFolder(const JournalFolder &) = delete;
    JournalFolder &operator=(const JournalFolder &) = delete;

    bool trusted() const { return descriptor >= 0; }
    // Opened for reading, or -1 where the folder is refused.
    int fd() const { return descriptor; }
    const QString &path() const { return folderPath; }
    // Why the folder is refused, in words for the user.
    const QString &refusal() const { return refusalText; }
    // Whether a refused folder holds journals that are therefore neither read nor removed.
    bool journalsLeftBehind() const { return leftBehind; }
    // The names of the regular files of the user's own in the folder whose names end in
    // `suffix`; nothing where the folder is refused.
    QStringList filesOwned(const QString &suffix) const;
    // Whether anything, a link included, has the name `leaf` in the folder.
    bool holds(const QString &leaf) const;

private:
    void open();
    bool trustParent(int parent, const QString &parentPath);
    bool trustFolder(int folder);
    void refuse(const QString &why);
    void refuseWithError(const QString &where, int error);

    QString folderPath;
    int descriptor = -1;
    QString refusalText;
    bool leftBehind = false;
};

// Appends to a journal file that it holds locked.
class JournalFile
{
public:
    JournalFile() = default;
    JournalFile(const JournalFile &) = delete;
    JournalFile &operator=(const JournalFile &) = delete;
    ~JournalFile();

    // A new journal at `path` (mode 600), locked, holding `base`, made through its folder's
    // descriptor (see JournalFolder). False, with `problem` set, when it cannot be made.
    bool create(const QString &path, const JournalBase &base, QString *problem);
    // Whether another process holds the journal at `path` locked.
    static bool heldByAnother(const QString &path);

    bool isOpen() const { return descriptor >= 0; }
    const QString &path() const { return filePath; }
    bool appendBaseBytes(const QByteArray &bytes, QString *problem);
    // Whole records, framed already (JournalRecord::bytes()), in one write: records gathered
    // while the disk was busy go together. A write cut short is taken back.
    bool appendRecords(const QByteArray &records, QString *problem);
    bool appendEdit(qint64 position, qint64 removed, const QString &inserted, QString *problem);
    // The journal at `path`, made anew as its base and `pieces` and held from then on: written
    // beside it, locked, and renamed over it, so that it is never seen half written or
    // unlocked. Compacts this journal, or takes over a dead editor's.
    bool rewrite(const QString &path, const JournalBase &base,
                 const std::optional<QByteArray> &baseBytes, const PieceTable &pieces,
                 QString *problem);
    bool sync(QString *problem);
    // Removes the journal: nothing is left to recover.
    void remove();
    qint64 size() const { return written; }

private:
    enum class NameTaken { ByLink, ByRename };
    bool writeBeside(const QString &path, const QByteArray &bytes, NameTaken how, QString *problem);
    bool append(const JournalRecord &record, QString *problem);
    void close();

    int descriptor = -1;
    // Where the journal's name is: removed and replaced through it, whatever happens to the
    // path.
    std::unique_ptr<JournalFolder> folder;
    QByteArray leaf;
    QString filePath;
    qint64 written = 0;
};
