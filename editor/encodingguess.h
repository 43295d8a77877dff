// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// ICU's charset detector, asked beside uchardet for a second opinion: its candidates, likeliest
// first, each with its confidence (0 to 100) and the language it took the text for. The Unicode
// encodings and the EBCDIC ones are left out: those are told before, or not at all.
struct DetectorAnswer
{
    QByteArray name;
    int confidence = 0;
    QByteArray language;
};
QList<DetectorAnswer> icuDetectorAnswers(const QByteArray &bytes);

// An encoding that may be meant, with the plausibility of the text it gives and that text (of
// the bytes that are scored).
struct RankedEncoding
{
    QByteArray name;
    long score = 0;
    QString text;
};

// The legacy encoding a file's bytes are likeliest in. Taken as uchardet names it where ICU's
// detector agrees (`agreed`; a superset of the other's answer counts as the same). Otherwise the
// candidates (both detectors' answers, the locale's encoding, the encodings of the same script
// that neither can name, Windows-1252) are ranked by the plausibility of their text, and among
// those about as plausible as the best, the language ICU heard, the locale and the likelier
// detector decide. `ranked` holds every candidate that decodes, likeliest first.
struct LegacyGuess
{
    QByteArray encoding;
    bool agreed = false;
    QList<RankedEncoding> ranked;
};
LegacyGuess guessLegacyEncoding(const QByteArray &sample);

// The next few encodings to offer beside `chosen`: those that give a text other than its text
// and each other's, likeliest first.
QList<QByteArray> alternativesTo(const QByteArray &chosen, const LegacyGuess &guess);
