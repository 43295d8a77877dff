// SPDX-License-Identifier: MIT
#pragma once

#include "rewritechain.h"

#include <QByteArray>
#include <algorithm>
#include <cstring>

// The lines of a piece of a file as the rules see them and port them.

// One line of a piece, as read and as the rules return it. The rules see a carriage return and
// line feed as a line feed; `endsInCrLf` tells the writer to give the line its end back.
struct PortedLine
{
    qint64 number;    // from 1
    TextOffset start; // in the piece
    TextOffset end;   // past the line feed
    bool endsInCrLf;
    QByteArray read; // the piece's own bytes, unless the line lost its carriage return
    bool changed;
    QByteArray ported; // when changed
};

// The line of `data` from `start` to `end`, as read, not yet ported.
inline PortedLine lineAt(const char *data, qint64 number, TextOffset start, TextOffset end)
{
    const bool endsInCrLf = end - start >= 2 && data[end - 1] == '\n' && data[end - 2] == '\r';
    QByteArray read;
    if (endsInCrLf)
        read = QByteArray(data + start, end - start - 2) + '\n';
    else
        read = QByteArray::fromRawData(data + start, end - start);
    return PortedLine{number, start, end, endsInCrLf, read, false, QByteArray()};
}

// The ported line as it is written: with its carriage return back where it had one.
inline QByteArray portedBytes(const PortedLine &line)
{
    QByteArray bytes = line.ported;
    if (line.endsInCrLf && bytes.endsWith('\n'))
        bytes.insert(bytes.size() - 1, '\r');
    return bytes;
}

inline PortedLine portLine(const RewriteChain &chain, const char *data, qint64 number,
                           TextOffset start, TextOffset end)
{
    PortedLine line = lineAt(data, number, start, end);
    line.changed = chain.rewriteLatin1(line.read.constData(), line.read.size(), &line.ported);
    return line;
}

// Rewriting: hands `visit` the lines of a piece of whole lines in order, each with its ported
// form; the piece's first line is line `linesBefore` + 1 of the file. Only the lines that hold a
// trigger text can change, so only those are rewritten and visited; the others are counted.
// With `everyLine`, every line is visited, the others as they are. Returns the piece's lines.
template <typename Visit>
qint64 rewriteLines(const RewriteChain &chain, const char *data, TextOffset size,
                    qint64 linesBefore, bool everyLine, Visit visit)
{
    qint64 number = linesBefore;
    if (everyLine) {
        for (TextOffset start = 0; start < size;) {
            const auto *lineFeed = static_cast<const char *>(
                std::memchr(data + start, '\n', static_cast<size_t>(size - start)));
            const TextOffset end = lineFeed ? static_cast<TextOffset>(lineFeed - data) + 1 : size;
            ++number;
            visit(RewriteChain::mayChange(data + start, end - start)
                      ? portLine(chain, data, number, start, end)
                      : lineAt(data, number, start, end));
            start = end;
        }
        return number - linesBefore;
    }
    TextOffset counted = 0; // the lines before it are in `number`
    for (TextOffset hit = RewriteChain::findTrigger(data, size, 0); hit >= 0;) {
        const auto *lineFeedBefore = static_cast<const char *>(
            ::memrchr(data + counted, '\n', static_cast<size_t>(hit - counted)));
        const TextOffset start =
            lineFeedBefore ? static_cast<TextOffset>(lineFeedBefore - data) + 1 : counted;
        const auto *lineFeed = static_cast<const char *>(
            std::memchr(data + hit, '\n', static_cast<size_t>(size - hit)));
        const TextOffset end = lineFeed ? static_cast<TextOffset>(lineFeed - data) + 1 : size;
        number += std::count(data + counted, data + start, '\n');
        visit(portLine(chain, data, number + 1, start, end));
        ++number;
        counted = end;
        hit = end < size ? RewriteChain::findTrigger(data, size, end) : -1;
    }
    number += std::count(data + counted, data + size, '\n');
    return number - linesBefore;
}
