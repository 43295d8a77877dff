// SPDX-License-Identifier: MIT
#include "piecetable.h"

#include "documenttext.h"

#include <cstddef>
#include <utility>

// Keeps an edited text as a list of ranges, so that an edit moves pieces and never copies the
// base. replace() cuts the list at both ends of the range, drops what lies between and puts in a
// piece for the new text. `typedText` only grows, even when typed text is deleted, so the starts
// of existing pieces stay valid. The base itself is not held: text() needs it handed in, with the
// length the table was made for.
PieceTable::PieceTable(qint64 base) : baseLength(base), totalLength(base)
{
    if (base > 0)
        table.push_back({true, 0, base});
}

PieceTable PieceTable::fromPieces(qint64 base, std::vector<Piece> pieces, QString typed)
{
    PieceTable result(base);
    result.table = std::move(pieces);
    result.typedText = std::move(typed);
    // The constructor counted the whole base; the length is now that of the given pieces.
    result.totalLength = 0;
    for (const Piece &piece : result.table)
        result.totalLength += piece.length;
    return result;
}

bool PieceTable::replace(qint64 position, qint64 removed, const QString &inserted)
{
    // Read back from a file, the numbers may be anything: no sum that could overflow.
    if (position < 0 || removed < 0 || position > totalLength || removed > totalLength - position ||
        inserted.size() > maximumLength - totalLength)
        return false;
    // The index of the piece that begins at `offset`, splitting the one it falls in.
    const auto splitAt = [this](qint64 offset) {
        qint64 begin = 0;
        for (size_t i = 0; i < table.size(); ++i) {
            const qint64 end = begin + table[i].length;
            if (offset == begin)
                return i;
            if (offset < end) {
                // Cutting a piece of start 0 and length 10 at offset 4 leaves 0 to 4 in place and
                // adds a tail of start 4 and length 6.
                Piece tail = table[i];
                tail.start += offset - begin;
                tail.length = end - offset;
                table[i].length = offset - begin;
                table.insert(table.begin() + static_cast<std::ptrdiff_t>(i) + 1, tail);
                return i + 1;
            }
            begin = end;
        }
        return table.size();
    };
    const size_t first = splitAt(position);
    // This cut falls at or after the first one, so `first` still points to the right piece.
    const size_t last = splitAt(position + removed);
    table.erase(table.begin() + static_cast<std::ptrdiff_t>(first),
                table.begin() + static_cast<std::ptrdiff_t>(last));
    if (!inserted.isEmpty()) {
        const Piece piece{false, typedText.size(), inserted.size()};
        typedText += inserted;
        // Typing on extends the last typed piece instead of adding one per key: after "xy" at
        // typed start 0, a "z" right behind it begins at 2, where that piece ends, and makes its
        // length 3.
        if (first > 0 && !table[first - 1].fromBase &&
            table[first - 1].start + table[first - 1].length == piece.start)
            table[first - 1].length += piece.length;
        else
            table.insert(table.begin() + static_cast<std::ptrdiff_t>(first), piece);
    }
    totalLength += inserted.size() - removed;
    return true;
}

QString PieceTable::text(const QString &base) const
{
    QString text;
    text.reserve(static_cast<TextIndex>(totalLength));
    for (const Piece &piece : table) {
        const QString &source = piece.fromBase ? base : typedText;
        text +=
            source.mid(static_cast<TextIndex>(piece.start), static_cast<TextIndex>(piece.length));
    }
    return text;
}

QStringList PieceTable::typedPieces() const
{
    QStringList pieces;
    for (const Piece &piece : table) {
        if (!piece.fromBase)
            pieces << typedText.mid(static_cast<TextIndex>(piece.start),
                                    static_cast<TextIndex>(piece.length));
    }
    return pieces;
}

bool PieceTable::sameAsBase() const
{
    // Pieces are compared, not characters: a base letter deleted and typed again still gives
    // false. An empty base has no piece at all.
    if (baseLength == 0)
        return table.empty();
    return table.size() == 1 && table[0].fromBase && table[0].start == 0 &&
           table[0].length == baseLength;
}
