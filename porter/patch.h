// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <deque>
#include <functional>

// The unified diff of one file as write mode would change it, for `git apply` and `patch -p1`:
// `--- a/NAME` and `+++ b/NAME`, hunks with three lines of context, every byte of a line kept
// (CR LF, Latin-1) and "\ No newline at end of file" where the file ends without one. The rules
// change lines one for one, so the old and the new side of a hunk have the same lines.
//
// Lines are given in order, each as read and, when changed, as ported; the diff goes out through
// `write` as each hunk is complete, so that memory holds a hunk and its context, not the file.
class FilePatch
{
public:
    using Write = std::function<void(const QByteArray &bytes)>;

    FilePatch(const QByteArray &fileName, Write writeBytes);

    // `read` and `ported` end in their line feed, but for the file's last line where it has
    // none.
    void addLine(const QByteArray &read, bool changed, const QByteArray &ported);
    // After the last line: writes the last hunk.
    void finish();
    bool changed() const { return changes > 0; }

    // The name as it is, or in double quotes with C escapes where it holds a control character
    // (a tab among them), a space, a quote, a backslash or a byte beyond ASCII, as git writes
    // the names it quotes: git apply and patch -p1 then read the same name.
    static QByteArray quotedName(const QByteArray &prefixedName);
    // The name as the patch gives it: without "." and empty components.
    static QByteArray pathInPatch(const QByteArray &fileName);
    // Whether the name can stand in a patch applied in the current folder: relative, and not
    // through "..".
    static bool nameInsideFolder(const QByteArray &fileName);

private:
    static constexpr int context = 3;

    struct Line
    {
        QByteArray read;
        QByteArray ported; // equal to read where unchanged
        bool changed;
    };
    void writeHunk();

    QByteArray name;
    Write write;
    qint64 lineNumber = 0;
    int changes = 0;
    bool headerWritten = false;
    std::deque<QByteArray> before; // the last lines before the hunk, unchanged
    std::deque<Line> hunk;         // from its first change
    qint64 hunkStart = 0;          // the line number of the first line of `hunk`
    int unchangedAtEnd = 0;        // unchanged lines at the end of `hunk`
};
