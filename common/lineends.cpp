// SPDX-License-Identifier: MIT
#include "lineends.h"

#include <cstring>

void joinCrLfPairs(QByteArray &bytes)
{
    const auto *firstReturn = static_cast<const char *>(
        std::memchr(bytes.constData(), '\r', static_cast<size_t>(bytes.size())));
    if (!firstReturn)
        return;
    const auto offset = firstReturn - bytes.constData();
    // data() may detach into a new buffer, where firstReturn would not point, hence the offset.
    char *data = bytes.data();
    const char *end = data + bytes.size();
    const char *in = data + offset;
    char *out = data + offset;
    // out never passes in, so no byte is overwritten before it is read.
    while (in < end) {
        // Only a return right before a line feed is dropped: "a\r\r\nb" becomes "a\r\nb".
        if (*in == '\r' && in + 1 < end && in[1] == '\n')
            ++in;
        *out++ = *in++;
    }
    bytes.truncate(static_cast<int>(out - data));
}

LineEnd firstLineEnd(const QByteArray &bytes)
{
    const auto size = bytes.size();
    for (decltype(bytes.size()) i = 0; i < size; ++i) {
        if (bytes.at(i) == '\n')
            return LineEnd::LineFeed;
        // A return in the last byte has nothing after it and counts as a lone one.
        if (bytes.at(i) == '\r')
            return i + 1 < size && bytes.at(i + 1) == '\n' ? LineEnd::CarriageReturnLineFeed
                                                           : LineEnd::CarriageReturn;
    }
    return LineEnd::LineFeed;
}

QString withLineEnds(QString text, LineEnd lineEnd)
{
    switch (lineEnd) {
    case LineEnd::LineFeed:
        break;
    case LineEnd::CarriageReturnLineFeed:
        // A pair already in text would become "\r\r\n", so joinCrLfPairs has to come first.
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        break;
    case LineEnd::CarriageReturn:
        text.replace(QLatin1Char('\n'), QLatin1Char('\r'));
        break;
    }
    return text;
}
