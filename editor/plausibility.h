// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// How much a decoded text looks like what people write: letters of one script in words, in one
// of the usual cases, count for it; kept bytes, control characters, unassigned code points,
// rare Han characters and Hangul syllables, symbols and digits where letters are expected, and
// words of mixed scripts count against it. Only what is beyond ASCII is scored, so that two
// decodings of the same bytes in ASCII-compatible encodings can be compared.
long plausibility(const QString &text);
