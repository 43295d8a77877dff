// SPDX-License-Identifier: MIT
#pragma once

#include "documenttext.h"

#include <QByteArray>
#include <QList>

// ICU converts every encoding it has a converter for; glibc's iconv converts a closed list of
// stateless encodings that ICU lacks and people still have files in (ISO-8859-16, VISCII, Johab
// and a few more). The list holds the name each is offered by and iconv's own name for it.
const QList<OfferedEncoding> &iconvEncodings();
// Whether `encodingName` is one of those, by iconv's name or the offered one.
bool isIconvEncoding(const QByteArray &encodingName);

// `bytes` decoded by iconv under the same rule as ICU's decoding: every byte that does not
// decode, and every character that would not give back the bytes it came from, is kept. Where
// the whole does not come back, each run between bytes that do not decode is encoded back, and
// one that does not come back is read one character at a time. `decoded` is false
// when the encoding is not on the list or the text would not be written back as it was.
DecodedText decodeWithIconv(const char *bytes, TextIndex size, const QByteArray &encodingName);

// `text` encoded by iconv, kept bytes written back (or, without `writeKept`, taken for characters
// the encoding cannot hold); nothing substituted. `firstUnencodable` is -1 when all of it
// encoded; `problem` is left empty for the caller to fill.
EncodedText encodeWithIconv(const QString &text, const QByteArray &encodingName, bool writeKept,
                            bool *converted);
