// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <utility>

// An index into a string or a byte array: int on Qt 5, TextIndex on Qt 6.
using TextIndex = decltype(std::declval<QString>().size());

// A file's encoding: the converter that turns its bytes into text, and whether the bytes begin
// with a byte-order mark.
struct TextEncoding
{
    QByteArray name = "UTF-8"; // a converter's name, as ICU knows it
    bool byteOrderMark = false;

    // As the status bar shows it: "UTF-8", "UTF-16 LE BOM", "Windows-1251".
    QString displayName() const;
    bool isUnicode() const;
    bool operator==(const TextEncoding &other) const
    {
        return name == other.name && byteOrderMark == other.byteOrderMark;
    }
    bool operator!=(const TextEncoding &other) const { return !(*this == other); }
};

// A byte that the encoding cannot decode stays in the text as the lone low surrogate
// U+DC00 + its value, which no valid text holds, and is written back as that byte. The text
// never holds a lone high surrogate, so a low one after a high one is half of a pair.
inline bool isKeptByte(QChar character)
{
    return character.unicode() >= 0xdc00 && character.unicode() <= 0xdcff;
}
inline bool isKeptByteAt(const QString &text, TextIndex i)
{
    return isKeptByte(text.at(i)) && (i == 0 || !text.at(i - 1).isHighSurrogate());
}
TextIndex countKeptBytes(const QString &text);
inline QChar keptByteCharacter(unsigned char byte)
{
    return QChar(static_cast<char16_t>(0xdc00 + byte));
}
inline unsigned char keptByteValue(QChar character)
{
    return static_cast<unsigned char>(character.unicode() - 0xdc00);
}

// The byte-order mark that `encoding` begins with, when it has one.
QByteArray byteOrderMarkOf(const QByteArray &encodingName);

struct DecodedText
{
    QString text;
    TextIndex keptBytes = 0;    // bytes kept in `text` as they were
    TextIndex invalidBytes = 0; // those of them that are not valid in the encoding at all
    bool decoded = false;       // false: the converter is unknown, or it keeps a state and failed
    QString problem;
};

// `bytes` (after any byte-order mark) decoded with the converter `encodingName`. Every byte
// that does not decode, and every character that would not give back the bytes it came from,
// is kept; so are the characters that the text document takes for its own breaks (U+2029,
// U+FDD0, U+FDD1) and the unused bytes of the Windows code pages, which ICU maps to C1 controls.
// The text is exactly what encodeText gives back as `bytes`.
DecodedText decodeText(const char *bytes, TextIndex size, const QByteArray &encodingName);

struct EncodedText
{
    QByteArray bytes;
    // The offset in the text of the first character that the encoding cannot hold, or -1.
    TextIndex firstUnencodable = -1;
    QString problem;
};

// `text` in `encodingName`, kept bytes written back as they were (or, without `writeKept`,
// taken for characters the encoding cannot hold: they are bytes of another encoding); nothing
// is substituted.
EncodedText encodeText(const QString &text, const QByteArray &encodingName, bool writeKept = true);

// The encodings offered to the user, by the names the status bar shows, with the converter
// each stands for.
struct OfferedEncoding
{
    QString displayName;
    QByteArray name;
};
const QList<OfferedEncoding> &offeredEncodings();
// `name` as the offered encoding it stands for is named, or as it is.
QByteArray offeredName(const QByteArray &name);
