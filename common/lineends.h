// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

// Turns every carriage return and line feed pair into a line feed, in place. Qt's text mode does
// this too but also drops every other carriage return; here a lone one stays.
void joinCrLfPairs(QByteArray &bytes);

enum class LineEnd { LineFeed, CarriageReturnLineFeed, CarriageReturn };

// How the first line of `bytes` ends; a line feed when no line in them ends.
LineEnd firstLineEnd(const QByteArray &bytes);

// `text`, whose lines end in line feeds, with each line end made `lineEnd`.
QString withLineEnds(QString text, LineEnd lineEnd);
