// SPDX-License-Identifier: MIT
#include "journalfile.h"

#include "descriptorwrites.h"
#include "filemetadata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As the kernel's own limit on links followed in one name.
constexpr int linkLimit = 40;

// Sets `problem` only on failure. writeBeside relies on this: an empty `problem` there means that
// some other call failed and the message must still be made from errno.
bool writeBytes(int descriptor, const QByteArray &bytes, QString *problem)
{
    if (writeAll(descriptor, bytes.constData(), bytes.size()))
        return true;
    *problem = systemError(errno);
    return false;
}

// Used for the links on the way and for the folder's parent. Root is accepted because it can
// change any folder anyway. trustFolder is stricter and wants the effective user alone.
bool trustedOwner(uid_t owner)
{
    return owner == 0 || owner == ::geteuid();
}

// A descriptor closed with its holder.
class Held
{
public:
    explicit Held(int descriptor) : fd(descriptor) {}
    ~Held() { reset(-1); }
    Held(const Held &) = delete;
    Held &operator=(const Held &) = delete;
    // The argument is evaluated before the old descriptor is closed, so open() can pass an openat
    // relative to the very descriptor that is being replaced.
    void reset(int to)
    {
        if (fd >= 0)
            ::close(fd);
        fd = to;
    }
    // Hands the descriptor to the caller, who must close it; the destructor then finds -1 and does
    // nothing.
    int release()
    {
        const int was = fd;
        fd = -1;
        return was;
    }
    int get() const { return fd; }

private:
    int fd;
};

// A folder's step: the name, and whether a link may stand there.
struct Step
{
    QByteArray name;
    bool mayBeLink;
};

// Splits a path into names, dropping the empty ones and ".": "/a//b/./c" gives a, b, c. A ".." is
// kept, since after a link it has to be resolved from the folder really reached, not from the
// text.
std::deque<Step> stepsOf(const QByteArray &path, bool mayBeLink)
{
    std::deque<Step> steps;
    const QList<QByteArray> names = path.split('/');
    for (const QByteArray &name : names) {
        if (!name.isEmpty() && name != ".")
            steps.push_back({name, mayBeLink});
    }
    return steps;
}

bool linkTarget(int folder, const QByteArray &name, QByteArray *target)
{
    QByteArray buffer(4096, Qt::Uninitialized);
    const ssize_t length = ::readlinkat(folder, name.constData(), buffer.data(), buffer.size());
    // readlinkat neither ends the text with a zero nor reports truncation. A length that fills the
    // whole buffer may be a cut target, so at most 4095 bytes are accepted.
    if (length < 0 || length >= buffer.size())
        return false;
    *target = buffer.left(static_cast<int>(length));
    return !target->isEmpty();
}

// Only the names are read, without trusting anything they hold.
bool holdsJournals(const QString &path)
{
    // Goes by path, since a refused folder has no descriptor. The answer only says whether
    // journals are there.
    DIR *listing = ::opendir(QFile::encodeName(path).constData());
    if (!listing)
        return false;
    bool found = false;
    while (const dirent *entry = ::readdir(listing)) {
        if (QByteArray(entry->d_name).endsWith(".journal"))
            found = true;
    }
    ::closedir(listing);
    return found;
}

} // namespace

JournalFolder::JournalFolder(const QString &path) : folderPath(QDir::cleanPath(path))
{
    open();
    if (descriptor < 0)
        leftBehind = holdsJournals(folderPath);
}

JournalFolder::~JournalFolder()
{
    if (descriptor >= 0)
        ::close(descriptor);
}

// The text is also the state of the walk: open() goes on, and trustParent and trustFolder succeed,
// only while it is empty.
void JournalFolder::refuse(const QString &why)
{
    refusalText = why;
}

void JournalFolder::refuseWithError(const QString &where, int error)
{
    refuse(tr("'%1' cannot be opened: %2").arg(where, systemError(error)));
}

// Walks from the root with a queue of names, looking each one up relative to the descriptor of the
// folder reached so far, so that renaming a folder already passed cannot redirect the walk. A
// link's target is put at the front of the queue. `descriptor` is set only at the very end; every
// earlier return leaves it at -1, which means refused.
void JournalFolder::open()
{
    const QByteArray name = QFile::encodeName(folderPath);
    if (!name.startsWith('/'))
        return refuse(tr("'%1' is not an absolute path.").arg(folderPath));
    // From the folder's parent down no link is followed.
    std::deque<Step> rest = stepsOf(name, true);
    if (rest.empty())
        return refuse(tr("'%1' is the root folder.").arg(folderPath));
    // Marks the last two names: for "/a/b/c", c and b may not be links while a may. The test
    // against rend() covers a path of a single name.
    for (auto step = rest.rbegin(); step != rest.rend() && step - rest.rbegin() < 2; ++step)
        step->mayBeLink = false;
    // O_PATH is enough to walk from and needs no read permission on the folders passed.
    Held current(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    QString walked = QStringLiteral("/");
    int linksFollowed = 0;
    while (!rest.empty() && current.get() >= 0 && refusalText.isEmpty()) {
        const Step step = rest.front();
        rest.pop_front();
        // True for the journal folder itself, so `current` is its parent at that moment. The
        // parent is checked before the folder is looked up or made.
        const bool last = rest.empty();
        // For messages and for `walked` only; the system calls use the descriptor and the single
        // name.
        const QString here = QDir(walked).filePath(QFile::decodeName(step.name));
        // Nothing is made in a parent that cannot be trusted.
        if (last && !trustParent(current.get(), walked))
            return;
        struct stat status
        {
        };
        // A missing name is made, then looked up again. EEXIST from mkdirat means that somebody
        // else made it in between, so the second fstatat finds out what really stands there, and
        // the checks below apply to that too.
        if (::fstatat(current.get(), step.name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0 &&
            (errno != ENOENT ||
             (::mkdirat(current.get(), step.name.constData(), 0700) != 0 && errno != EEXIST) ||
             ::fstatat(current.get(), step.name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0))
            return refuseWithError(here, errno);
        if (S_ISLNK(status.st_mode)) {
            if (!step.mayBeLink)
                return refuse(
                    tr("'%1' is a symbolic link; journals are kept only in a real folder.")
                        .arg(here));
            if (!trustedOwner(status.st_uid))
                return refuse(
                    tr("'%1' is a symbolic link that belongs to another user.").arg(here));
            QByteArray target;
            // Counted over the whole walk, not for each name, so links that lead to each other
            // come to an end: 40 are followed and the next is refused.
            if (++linksFollowed > linkLimit)
                return refuseWithError(here, ELOOP);
            if (!linkTarget(current.get(), step.name, &target))
                return refuseWithError(here, errno);
            // Names from a target may be links themselves, while the names still waiting behind
            // them keep their own marks. With x a link to "/d/e", the queue x, y, z becomes d, e,
            // y, z, and y and z still may not be links.
            const std::deque<Step> targetSteps = stepsOf(target, true);
            rest.insert(rest.begin(), targetSteps.begin(), targetSteps.end());
            // A relative target goes on from the folder that holds the link, which is still
            // `current`; an absolute one starts again at the root.
            if (target.startsWith('/')) {
                current.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                walked = QStringLiteral("/");
            }
            continue;
        }
        if (!S_ISDIR(status.st_mode))
            return refuse(tr("'%1' is not a folder.").arg(here));
        // The folder itself is opened for reading, to list it and to set its mode.
        current.reset(::openat(current.get(), step.name.constData(),
                               (last ? O_RDONLY : O_PATH) | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        // Also reached when the name was exchanged for a link or something other than a folder
        // after fstatat, because the open asks for O_NOFOLLOW and O_DIRECTORY.
        if (current.get() < 0)
            return refuseWithError(here, errno);
        walked = here;
    }
    if (current.get() < 0)
        return refuseWithError(walked, errno);
    // The check and the change of mode go through the open descriptor, so they concern the very
    // folder that will be used. Only after that does this object own the descriptor, to be closed
    // in its destructor.
    if (trustFolder(current.get()))
        descriptor = current.release();
}

bool JournalFolder::trustParent(int parent, const QString &parentPath)
{
    struct stat status
    {
    };
    if (::fstat(parent, &status) != 0) {
        refuseWithError(parentPath, errno);
        return false;
    }
    // A group of the user's own is the user; another group's members are other users.
    const bool othersWrite = (status.st_mode & S_IWOTH) != 0 ||
                             ((status.st_mode & S_IWGRP) != 0 && status.st_gid != ::getegid());
    // Write permission for others is acceptable only with the sticky bit, which keeps them from
    // renaming or removing what is not theirs. A root-owned parent of mode 1777 passes and one of
    // mode 0777 does not; 0775 passes only when its group is the effective one.
    if (!trustedOwner(status.st_uid))
        refuse(tr("'%1', which holds '%2', belongs to another user.").arg(parentPath, folderPath));
    else if (othersWrite && (status.st_mode & S_ISVTX) == 0)
        refuse(tr("Other users may write in '%1', which holds '%2'.").arg(parentPath, folderPath));
    return refusalText.isEmpty();
}

bool JournalFolder::trustFolder(int folder)
{
    struct stat status
    {
    };
    // The user's eyes only: whatever else others were given is taken back.
    const bool seen = ::fstat(folder, &status) == 0;
    // The mode is only ever narrowed: 0755 becomes 0700, while 0500 stays as it is because no bits
    // of others are set.
    if (seen && status.st_uid != ::geteuid())
        refuse(tr("'%1' belongs to another user.").arg(folderPath));
    else if (!seen || ((status.st_mode & 077) != 0 && ::fchmod(folder, status.st_mode & 0700) != 0))
        refuseWithError(folderPath, errno);
    return refusalText.isEmpty();
}

QStringList JournalFolder::filesOwned(const QString &suffix) const
{
    QStringList names;
    // closedir closes the descriptor it was given, so the listing gets a duplicate and
    // `descriptor` stays open. Both share one reading position, hence the rewinddir; without it a
    // second call would start where the first ended.
    const int listed = descriptor >= 0 ? ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0) : -1;
    DIR *listing = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!listing) {
        if (listed >= 0)
            ::close(listed);
        return names;
    }
    ::rewinddir(listing);
    const QByteArray wanted = QFile::encodeName(suffix);
    while (const dirent *entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        struct stat status
        {
        };
        // A link is judged as itself, not by what it points to, so it is left out even if it leads
        // to a regular file of the user's.
        if (name.endsWith(wanted) &&
            ::fstatat(descriptor, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode) && status.st_uid == ::geteuid())
            names << QFile::decodeName(name);
    }
    ::closedir(listing);
    // readdir gives no particular order; sorting makes the result repeatable.
    names.sort();
    return names;
}

// When the lookup fails for a reason other than a missing name, the name counts as taken. A
// refused folder holds nothing.
bool JournalFolder::holds(const QString &leaf) const
{
    struct stat status
    {
    };
    return descriptor >= 0 && (::fstatat(descriptor, QFile::encodeName(leaf).constData(), &status,
                                         AT_SYMLINK_NOFOLLOW) == 0 ||
                               errno != ENOENT);
}

JournalFile::~JournalFile()
{
    close();
}

void JournalFile::close()
{
    if (descriptor >= 0)
        ::close(descriptor); // the lock goes with it
    descriptor = -1;
}

// Gives up the journal held so far even if the new one then fails. An existing file at `path`
// makes this fail, as linkat does not replace a name.
bool JournalFile::create(const QString &path, const JournalBase &base, QString *problem)
{
    close();
    return writeBeside(path, JournalRecord::fileStart() + JournalRecord::base(base).bytes(),
                       NameTaken::ByLink, problem);
}

// Made whole and locked beside its name, then given the name, so that no other editor ever sees
// the journal there empty or unlocked: linked there, so that none that took the name meanwhile is
// overwritten, or renamed over the journal it replaces once its bytes are on the disk.
bool JournalFile::writeBeside(const QString &path, const QByteArray &bytes, NameTaken how,
                              QString *problem)
{
    // Kept in a local until everything has succeeded, so that a failed rewrite leaves the present
    // journal, its folder and its lock as they were.
    auto journals = std::make_unique<JournalFolder>(QFileInfo(path).path());
    if (!journals->trusted()) {
        *problem = journals->refusal();
        return false;
    }
    const int in = journals->fd();
    const QByteArray name = QFile::encodeName(QFileInfo(path).fileName());
    // In the same folder, because neither a link nor a rename can cross file systems. The name,
    // such as "a.journal.new", does not end in ".journal", so filesOwned does not count it as a
    // journal. One left by an earlier run is removed first, or O_EXCL would fail.
    const QByteArray temporary = name + ".new";
    ::unlinkat(in, temporary.constData(), 0);
    const int opened = ::openat(in, temporary.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (opened < 0) {
        *problem = systemError(errno);
        return false;
    }
    const bool replacing = how == NameTaken::ByRename;
    // The first journal in the folder is lost with the folder's entry unless that is synced;
    // later ones find the folder on the disk already. A replaced one's new entry is synced.
    const bool syncFolder = replacing || journals->filesOwned(QStringLiteral(".journal")).isEmpty();
    // The order matters: lock, exact mode whatever the umask, bytes, and the name last. A
    // replacement is synced before the rename, since a crash could otherwise leave the name on a
    // file without its contents when the old journal is already gone. A linked journal's bytes are
    // not synced here; that is left to sync().
    const bool named =
        ::flock(opened, LOCK_EX | LOCK_NB) == 0 && ::fchmod(opened, 0600) == 0 &&
        writeBytes(opened, bytes, problem) &&
        (replacing ? ::fdatasync(opened) == 0 &&
                         ::renameat(in, temporary.constData(), in, name.constData()) == 0
                   : ::linkat(in, temporary.constData(), in, name.constData(), 0) == 0);
    if (!named && problem->isEmpty())
        *problem = systemError(errno);
    // After linkat the file has two names and the temporary one goes; after a successful rename it
    // no longer exists.
    if (!named || !replacing)
        ::unlinkat(in, temporary.constData(), 0);
    if (!named) {
        ::close(opened);
        return false;
    }
    if (syncFolder)
        ::fsync(in);
    // The old journal is let go only once the new one has the name and is locked. It must come
    // before the assignment, or close() would close the new descriptor.
    close();
    descriptor = opened;
    folder = std::move(journals);
    leaf = name;
    filePath = path;
    written = bytes.size();
    return true;
}

// A flock lock belongs to the opened file, not to the process, so a journal held by a JournalFile
// in this same process is reported as well. A file that cannot be opened counts as not held.
bool JournalFile::heldByAnother(const QString &path)
{
    const int opened =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (opened < 0)
        return false;
    // A shared lock conflicts with a writer's exclusive one but not with another asker's. If it is
    // obtained, closing the descriptor gives it back.
    const bool held = ::flock(opened, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(opened);
    return held;
}

bool JournalFile::append(const JournalRecord &record, QString *problem)
{
    if (descriptor < 0) {
        *problem = QStringLiteral("no journal");
        return false;
    }
    // The payload written as it is: an edit may hold the whole text.
    const QByteArray head = record.head();
    const QByteArray tail = record.tail();
    // `written` is the end of the last whole record and moves only when all three parts are in. If
    // it is 100 and 60 bytes get out before a failure, the file is cut back to 100. The lseek is
    // needed because truncating leaves the write position at 160, and the next record would follow
    // a gap of zeros.
    if (!writeBytes(descriptor, head, problem) ||
        !writeBytes(descriptor, record.payload, problem) ||
        !writeBytes(descriptor, tail, problem)) {
        // A record cut short would end the journal there: take it back.
        if (::ftruncate(descriptor, written) == 0)
            ::lseek(descriptor, 0, SEEK_END);
        return false;
    }
    written += head.size() + record.payload.size() + tail.size();
    return true;
}

bool JournalFile::appendRecords(const QByteArray &records, QString *problem)
{
    if (descriptor < 0) {
        *problem = QStringLiteral("no journal");
        return false;
    }
    // The batch stands or falls together: on failure none of its records stays, and the caller
    // still has them all to try again.
    if (!writeBytes(descriptor, records, problem)) {
        if (::ftruncate(descriptor, written) == 0)
            ::lseek(descriptor, 0, SEEK_END);
        return false;
    }
    written += records.size();
    return true;
}

bool JournalFile::appendBaseBytes(const QByteArray &bytes, QString *problem)
{
    return append(JournalRecord::baseBytes(bytes), problem);
}

bool JournalFile::appendEdit(qint64 position, qint64 removed, const QString &inserted,
                             QString *problem)
{
    return append(JournalRecord::edit(position, removed, inserted), problem);
}

// The pieces take the place of all the edits appended before. `path` need not be the journal held
// now; whichever is held is closed once the new one is in place.
bool JournalFile::rewrite(const QString &path, const JournalBase &base,
                          const std::optional<QByteArray> &baseBytes, const PieceTable &pieces,
                          QString *problem)
{
    QByteArray bytes = JournalRecord::fileStart();
    bytes += JournalRecord::base(base).bytes();
    if (baseBytes)
        bytes += JournalRecord::baseBytes(*baseBytes).bytes();
    bytes += JournalRecord::pieces(pieces).bytes();
    return writeBeside(path, bytes, NameTaken::ByRename, problem);
}

// With no journal open there is nothing to flush, and that counts as success.
bool JournalFile::sync(QString *problem)
{
    if (descriptor >= 0 && ::fdatasync(descriptor) != 0) {
        *problem = systemError(errno);
        return false;
    }
    return true;
}

void JournalFile::remove()
{
    // The name goes while the lock is still held; closed first, the journal could be found
    // unlocked by another editor and taken for a dead one's.
    if (descriptor >= 0 && folder)
        ::unlinkat(folder->fd(), leaf.constData(), 0);
    close();
    folder.reset();
    leaf.clear();
    filePath.clear();
    written = 0;
}
