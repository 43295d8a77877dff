// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

// The names a run works on, in order: each name from the command line or from a list file as it
// is, and for a folder the C and C++ sources below it. The walk is depth first, each folder's
// entries in byte order of their names; it skips hidden entries below the folder it was given
// (a hidden folder given itself, such as ".", is walked), does not follow links to folders and
// skips links to files. Folders are read as the walk reaches them, so that the run meets a
// folder it cannot read in its place among the names.
class SourceTree
{
public:
    struct Rules
    {
        // Globs that a file below a folder must match (replacing the default endings), and
        // globs that take files and folders out. A glob without a slash matches an entry's own
        // name at any depth; with one, its path below the folder given. `*` and `?` stay within
        // a name, `**` spans folders.
        QList<QByteArray> include;
        QList<QByteArray> exclude;
    };
    SourceTree(QList<QByteArray> names, const Rules &rules);
    ~SourceTree();
    SourceTree(const SourceTree &) = delete;
    SourceTree &operator=(const SourceTree &) = delete;

    // Tells the names given from folders on a thread of its own, ahead of the walk, so that the
    // run's thread is spared a stat for each: for runs whose files are worked on by other
    // threads, where that thread is what holds the run up. A name the helper has not reached yet
    // is told by the walk itself; none waits for the other. Korvalt replaces files by files and
    // makes no folders, so telling a name earlier tells it as the walk would.
    void tellNamesAhead();

    // The next name to work on, or false when there is none, or when a folder could not be read:
    // the run ends there.
    bool next(QByteArray *name);
    // The folder that could not be read, and the errno why; empty while every folder could be.
    QByteArray unreadableFolder() const { return unreadable; }
    int folderError() const { return unreadableError; }

    // Whether a name from a folder would be ported: the default endings, or the include globs,
    // and none of the exclude globs. `relative` is the path below the folder given.
    bool wanted(const QByteArray &relative) const;
    bool excluded(const QByteArray &relative) const;

    static bool isSourceName(const QByteArray &name);
    // A glob as a regular expression over a path below a folder.
    static QRegularExpression globExpression(const QByteArray &glob);

private:
    struct Folder;
    bool readEntries(Folder &folder);
    bool givenIsFolder(int index);
    void tellAhead();

    enum Told : signed char { NotTold, IsFolder, IsNoFolder };
    const QList<QByteArray> given;                    // as they were given; read by the helper too
    int nextGiven = 0;                                // the first given name still to be handled
    std::unique_ptr<std::atomic<signed char>[]> told; // by the helper, for each given name
    std::atomic<int> walkAt{0};                       // the helper skips what the walk has passed
    std::atomic<bool> stopTelling{false};
    std::thread teller;
    std::vector<std::unique_ptr<Folder>> walking;
    std::vector<QRegularExpression> includes;
    std::vector<QRegularExpression> excludes;
    std::vector<bool> includeHasSlash;
    std::vector<bool> excludeHasSlash;
    QByteArray unreadable;
    int unreadableError = 0;
};

// Reads the names of a list file (`-` for standard input): one a line, or separated by NUL
// bytes. Empty names are skipped. False, with errno, when it cannot be read.
bool readNameList(const QByteArray &file, bool nulSeparated, QList<QByteArray> *names);
