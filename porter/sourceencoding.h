// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QtGlobal>

// A source written in UTF-16 or UTF-32 is ported as the UTF-8 text it holds and written back in
// its own encoding. Every other file is ported as its bytes, as ever.
enum class SourceEncoding { Bytes, Utf16LE, Utf16BE, Utf32LE, Utf32BE };

struct FoundEncoding
{
    SourceEncoding encoding = SourceEncoding::Bytes;
    int markSize = 0; // the byte-order mark's bytes at the start, kept as they are
};

// The encoding of a file that begins with `start`, `size` bytes (as many as were read, up to a
// few kibibytes of it): by its byte-order mark, or, without one, by the NUL bytes that text in
// UTF-16 holds in every other byte.
FoundEncoding findEncoding(const char *start, qint64 size);

// "UTF-16LE" and so on, as messages name it.
const char *encodingName(SourceEncoding encoding);

// The text of `size` bytes in `encoding`, after its mark, as UTF-8 in `utf8`. False where the
// bytes are not exactly text in it: a count of bytes that is not a whole number of code units, a
// lone surrogate, a code point beyond U+10FFFF. The bytes are checked to come back exactly.
bool decodeText(SourceEncoding encoding, const char *data, qint64 size, QByteArray *utf8);

// UTF-8 text back in `encoding`, appended to `encoded`. False where `utf8` is not UTF-8.
bool encodeText(SourceEncoding encoding, const char *utf8, qint64 size, QByteArray *encoded);
