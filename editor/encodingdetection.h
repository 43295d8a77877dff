// SPDX-License-Identifier: MIT
#pragma once

#include "documenttext.h"

#include <QByteArray>
#include <QList>

// The encoding a file's bytes are read in, and the text they give, chosen in this order: a
// byte-order mark; UTF-16 or UTF-32 by the pattern of their NUL bytes; the ISO-2022 form whose
// set the escapes designate (or ASCII, where none writes the file back); UTF-8, or mostly UTF-8
// (a few stray bytes, kept); the legacy encoding guessed (encodingguess.h); Windows-1252.
struct ChosenEncoding
{
    TextEncoding encoding;
    DecodedText decoded;
    // Sure: a byte-order mark, the NUL pattern, valid UTF-8, or the detectors agreeing with
    // confidence, and no byte kept. Otherwise the encoding was guessed, and `alternatives` holds
    // the next likeliest converters' names, likeliest first (the user is offered them).
    bool sure = true;
    QList<QByteArray> alternatives;
};
ChosenEncoding chooseEncoding(const QByteArray &bytes);

// The same bytes in an encoding the user names: a byte-order mark of that encoding is taken as
// one, and not read as text.
ChosenEncoding decodeWith(const QByteArray &bytes, const QByteArray &encodingName);

// The locale's own encoding, when it is neither UTF-8 nor ASCII; otherwise empty.
QByteArray localeEncoding();
