// SPDX-License-Identifier: MIT
#include "sourcetree.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

const char *const sourceEndings[] = {".c",   ".cc",  ".cpp", ".cxx", ".c++", ".h", ".hh", ".hpp",
                                     ".hxx", ".h++", ".inl", ".ipp", ".tcc", ".C", ".H"};

QByteArray baseName(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

bool matchesAny(const std::vector<QRegularExpression> &globs, const std::vector<bool> &hasSlash,
                const QByteArray &relative)
{
    if (globs.empty())
        return false; // the usual run: no name needs turning into text
    const QString whole = QString::fromLatin1(relative);
    const QString own = QString::fromLatin1(baseName(relative));
    for (std::size_t i = 0; i < globs.size(); ++i) {
        if (globs[i].match(hasSlash[i] ? whole : own).hasMatch())
            return true;
    }
    return false;
}

// An entry of a folder's listing with the kind the listing gave (DT_UNKNOWN where the file system
// does not say), so that most entries need no stat of their own.
struct ListedEntry
{
    QByteArray name;
    unsigned char kind = DT_UNKNOWN;
};

// What the walk does with an entry.
enum class EntryKind { Folder, File, Other, Gone };

EntryKind kindOf(const ListedEntry &entry, const QByteArray &path)
{
    switch (entry.kind) {
    case DT_DIR:
        return EntryKind::Folder;
    case DT_REG:
        return EntryKind::File;
    case DT_UNKNOWN:
        break;
    default:
        return EntryKind::Other; // links, devices, pipes, sockets
    }
    struct stat status
    {
    };
    if (::lstat(path.constData(), &status) != 0)
        return EntryKind::Gone; // gone since the folder was read
    if (S_ISDIR(status.st_mode))
        return EntryKind::Folder;
    return S_ISREG(status.st_mode) ? EntryKind::File : EntryKind::Other;
}

} // namespace

// A folder being walked: its entries, sorted, and how far the walk has come.
struct SourceTree::Folder
{
    QByteArray path;     // as it is shown and opened: the name given, and the entries below
    QByteArray relative; // below the folder given; empty for that folder itself
    std::vector<ListedEntry> entries;
    std::size_t nextEntry = 0;
};

SourceTree::SourceTree(QList<QByteArray> names, const Rules &rules) : given(std::move(names))
{
    for (const QByteArray &glob : rules.include) {
        includes.push_back(globExpression(glob));
        includeHasSlash.push_back(glob.contains('/'));
    }
    for (const QByteArray &glob : rules.exclude) {
        excludes.push_back(globExpression(glob));
        excludeHasSlash.push_back(glob.contains('/'));
    }
}

SourceTree::~SourceTree()
{
    stopTelling = true;
    if (teller.joinable())
        teller.join();
}

void SourceTree::tellNamesAhead()
{
    if (teller.joinable() || given.size() < 2)
        return;
    told = std::make_unique<std::atomic<signed char>[]>(static_cast<std::size_t>(given.size()));
    for (int i = 0; i < given.size(); ++i)
        told[static_cast<std::size_t>(i)].store(NotTold, std::memory_order_relaxed);
    try {
        teller = std::thread([this] { tellAhead(); });
    } catch (const std::system_error &) {
        told.reset(); // no thread to be had: the walk tells every name itself
    }
}

void SourceTree::tellAhead()
{
    for (int i = 0; i < given.size() && !stopTelling.load(std::memory_order_relaxed); ++i) {
        i = std::max(i, walkAt.load(std::memory_order_relaxed));
        if (i >= given.size())
            break;
        struct stat status
        {
        };
        const bool folder =
            ::stat(given.at(i).constData(), &status) == 0 && S_ISDIR(status.st_mode);
        told[static_cast<std::size_t>(i)].store(folder ? IsFolder : IsNoFolder,
                                                std::memory_order_release);
    }
}

// A name given, followed where it is a link: a folder is walked, anything else is the name's own.
bool SourceTree::givenIsFolder(int index)
{
    if (told) {
        walkAt.store(index + 1, std::memory_order_relaxed);
        const signed char known =
            told[static_cast<std::size_t>(index)].load(std::memory_order_acquire);
        if (known != NotTold)
            return known == IsFolder;
    }
    struct stat status
    {
    };
    return ::stat(given.at(index).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool SourceTree::isSourceName(const QByteArray &name)
{
    return std::any_of(std::begin(sourceEndings), std::end(sourceEndings),
                       [&name](const char *ending) { return name.endsWith(ending); });
}

// Latin-1 keeps every byte a character of its own, so that a glob matches names of any bytes.
QRegularExpression SourceTree::globExpression(const QByteArray &glob)
{
    QString pattern = QStringLiteral("\\A");
    for (int i = 0; i < glob.size(); ++i) {
        const char c = glob.at(i);
        if (c == '*' && i + 1 < glob.size() && glob.at(i + 1) == '*') {
            ++i;
            // "**/" also matches no folder at all.
            if (i + 1 < glob.size() && glob.at(i + 1) == '/') {
                ++i;
                pattern += QStringLiteral("(?:.*/)?");
            } else {
                pattern += QStringLiteral(".*");
            }
        } else if (c == '*') {
            pattern += QStringLiteral("[^/]*");
        } else if (c == '?') {
            pattern += QStringLiteral("[^/]");
        } else {
            pattern += QRegularExpression::escape(QString(QLatin1Char(c)));
        }
    }
    pattern += QStringLiteral("\\z");
    return QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption);
}

bool SourceTree::excluded(const QByteArray &relative) const
{
    return matchesAny(excludes, excludeHasSlash, relative);
}

bool SourceTree::wanted(const QByteArray &relative) const
{
    if (excluded(relative))
        return false;
    if (includes.empty())
        return isSourceName(baseName(relative));
    return matchesAny(includes, includeHasSlash, relative);
}

bool SourceTree::next(QByteArray *name)
{
    for (;;) {
        if (!walking.empty()) {
            Folder &folder = *walking.back();
            if (folder.nextEntry >= folder.entries.size()) {
                walking.pop_back();
                continue;
            }
            const ListedEntry &listed = folder.entries[folder.nextEntry++];
            const QByteArray &entry = listed.name;
            const QByteArray path =
                folder.path.endsWith('/') ? folder.path + entry : folder.path + '/' + entry;
            const QByteArray relative =
                folder.relative.isEmpty() ? entry : folder.relative + '/' + entry;
            const EntryKind kind = kindOf(listed, path);
            if (kind == EntryKind::Folder) {
                if (!excluded(relative)) {
                    auto below = std::make_unique<Folder>();
                    below->path = path;
                    below->relative = relative;
                    walking.push_back(std::move(below));
                    if (!readEntries(*walking.back()))
                        return false;
                }
                continue;
            }
            if (kind == EntryKind::File && wanted(relative)) {
                *name = path;
                return true;
            }
            continue; // links, devices, other files
        }
        if (nextGiven >= given.size())
            return false;
        const int index = nextGiven++;
        if (givenIsFolder(index)) {
            auto folder = std::make_unique<Folder>();
            folder->path = given.at(index);
            walking.push_back(std::move(folder));
            if (!readEntries(*walking.back()))
                return false;
            continue;
        }
        // Not a folder: ported, or refused, as its own name.
        *name = given.at(index);
        return true;
    }
}

// The folder's entries that the walk may take: not hidden, sorted by their bytes.
bool SourceTree::readEntries(Folder &folder)
{
    DIR *listing = ::opendir(folder.path.constData());
    if (!listing) {
        unreadable = folder.path;
        unreadableError = errno;
        return false;
    }
    errno = 0;
    while (const dirent *entry = ::readdir(listing)) {
        if (entry->d_name[0] != '.')
            folder.entries.push_back({QByteArray(entry->d_name), entry->d_type});
    }
    const int error = errno;
    ::closedir(listing);
    if (error != 0) {
        unreadable = folder.path;
        unreadableError = error;
        return false;
    }
    std::sort(folder.entries.begin(), folder.entries.end(),
              [](const ListedEntry &a, const ListedEntry &b) { return a.name < b.name; });
    return true;
}

bool readNameList(const QByteArray &file, bool nulSeparated, QList<QByteArray> *names)
{
    const bool standardInput = file == "-";
    const int fd = standardInput ? STDIN_FILENO : ::open(file.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    QByteArray all;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            if (!standardInput)
                ::close(fd);
            errno = error;
            return false;
        }
        if (got == 0)
            break;
        all.append(buffer, static_cast<int>(got));
    }
    if (!standardInput)
        ::close(fd);
    for (const QByteArray &name : all.split(nulSeparated ? '\0' : '\n')) {
        if (!name.isEmpty())
            names->append(name);
    }
    return true;
}
