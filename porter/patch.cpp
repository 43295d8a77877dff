// SPDX-License-Identifier: MIT
#include "patch.h"

#include <QList>

namespace {

const QByteArray noNewline = "\\ No newline at end of file\n";

// One line of a hunk with its marker; a line without its line feed gets one and the note.
QByteArray hunkLine(char marker, const QByteArray &line)
{
    QByteArray out;
    out.reserve(line.size() + 2);
    out += marker;
    out += line;
    if (!line.endsWith('\n'))
        out += '\n' + noNewline;
    return out;
}

} // namespace

// git apply refuses a path with "." or an empty component; they name the same file without.
QByteArray FilePatch::pathInPatch(const QByteArray &fileName)
{
    QByteArrayList kept;
    for (const QByteArray &component : fileName.split('/')) {
        if (!component.isEmpty() && component != ".")
            kept.append(component);
    }
    return kept.join('/');
}

FilePatch::FilePatch(const QByteArray &fileName, Write writeBytes)
    : name(pathInPatch(fileName)), write(std::move(writeBytes))
{
}

QByteArray FilePatch::quotedName(const QByteArray &prefixedName)
{
    bool plain = true;
    for (const char c : prefixedName) {
        const auto byte = static_cast<unsigned char>(c);
        // patch reads an unquoted name without its trailing blanks, so that a name ending in one
        // would patch another file; in quotes, every tool reads a name with blanks whole.
        if (byte < 0x20 || byte >= 0x7f || c == '"' || c == '\\' || c == ' ')
            plain = false;
    }
    if (plain)
        return prefixedName;
    QByteArray quoted = "\"";
    for (const char c : prefixedName) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\a':
            quoted += "\\a";
            break;
        case '\b':
            quoted += "\\b";
            break;
        case '\t':
            quoted += "\\t";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\v':
            quoted += "\\v";
            break;
        case '\f':
            quoted += "\\f";
            break;
        case '\r':
            quoted += "\\r";
            break;
        default:
            if (byte < 0x20 || byte >= 0x7f) {
                const char digits[] = {'\\', char('0' + (byte >> 6)), char('0' + ((byte >> 3) & 7)),
                                       char('0' + (byte & 7))};
                quoted.append(digits, 4);
            } else {
                quoted += c;
            }
        }
    }
    return quoted + '"';
}

bool FilePatch::nameInsideFolder(const QByteArray &fileName)
{
    if (fileName.startsWith('/'))
        return false;
    for (const QByteArray &component : fileName.split('/')) {
        if (component == "..")
            return false;
    }
    return true;
}

void FilePatch::addLine(const QByteArray &read, bool changed, const QByteArray &ported)
{
    ++lineNumber;
    if (changed)
        ++changes;
    if (hunk.empty()) {
        if (!changed) {
            before.push_back(read);
            if (before.size() > context)
                before.pop_front();
            return;
        }
        hunkStart = lineNumber - qint64(before.size());
        for (QByteArray &line : before)
            hunk.push_back(Line{line, line, false});
        before.clear();
    }
    hunk.push_back(Line{read, changed ? ported : read, changed});
    unchangedAtEnd = changed ? 0 : unchangedAtEnd + 1;
    // Two changes further apart than twice the context are two hunks: the first keeps three
    // lines after it, the next begins with the last three.
    if (unchangedAtEnd == 2 * context + 1) {
        for (auto line = hunk.end() - context; line != hunk.end(); ++line)
            before.push_back(line->read);
        hunk.erase(hunk.end() - (context + 1), hunk.end());
        unchangedAtEnd = context;
        writeHunk();
        hunk.clear();
        unchangedAtEnd = 0;
    }
}

void FilePatch::finish()
{
    if (!hunk.empty())
        writeHunk();
    hunk.clear();
}

void FilePatch::writeHunk()
{
    // Context after the last change: at most three lines.
    while (unchangedAtEnd > context) {
        hunk.pop_back();
        --unchangedAtEnd;
    }
    QByteArray out;
    if (!headerWritten) {
        out += "--- " + quotedName("a/" + name) + "\n";
        out += "+++ " + quotedName("b/" + name) + "\n";
        headerWritten = true;
    }
    // A range of one line is written without its count, as diff and git write it.
    QByteArray range = QByteArray::number(hunkStart);
    if (hunk.size() != 1)
        range += ',' + QByteArray::number(qint64(hunk.size()));
    out += "@@ -" + range + " +" + range + " @@\n";
    for (std::size_t i = 0; i < hunk.size();) {
        if (!hunk[i].changed) {
            out += hunkLine(' ', hunk[i].read);
            ++i;
            continue;
        }
        // A run of changed lines: the old ones, then the new ones, as git groups them.
        std::size_t end = i;
        while (end < hunk.size() && hunk[end].changed)
            ++end;
        for (std::size_t j = i; j < end; ++j)
            out += hunkLine('-', hunk[j].read);
        for (std::size_t j = i; j < end; ++j)
            out += hunkLine('+', hunk[j].ported);
        i = end;
    }
    write(out);
}
