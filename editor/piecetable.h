// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The document as pieces: ranges of the base text and texts typed since.
class PieceTable
{
public:
    struct Piece
    {
        bool fromBase = true;
        qint64 start = 0; // in the base text, or in the table's typed text
        qint64 length = 0;
    };

    // No text is longer: a string holds no more on Qt 5.
    static constexpr qint64 maximumLength = (qint64(1) << 31) - 64;

    explicit PieceTable(qint64 baseLength = 0);

    qint64 length() const { return totalLength; }
    // False, and nothing changed, when the range lies outside the text.
    bool replace(qint64 position, qint64 removed, const QString &inserted);
    // The whole text, given the base's; or, without it, the typed pieces one after another.
    QString text(const QString &base) const;
    QStringList typedPieces() const;
    bool sameAsBase() const;

    const std::vector<Piece> &pieces() const { return table; }
    const QString &typed() const { return typedText; }
    // A table read back from a journal's compacted form.
    static PieceTable fromPieces(qint64 baseLength, std::vector<Piece> pieces, QString typed);

private:
    qint64 baseLength;
    qint64 totalLength;
    std::vector<Piece> table;
    QString typedText;
};
