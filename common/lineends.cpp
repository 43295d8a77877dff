#include "lineends.h"

#include <cstring>

void joinCrLfPairs(QByteArray &bytes)
{
    const auto *firstReturn = static_cast<const char *>(
        std::memchr(bytes.constData(), '\r', static_cast<size_t>(bytes.size())));
    if (!firstReturn)
        return;
    const auto offset = firstReturn - bytes.constData();
    char *data = bytes.data();
    const char *end = data + bytes.size();
    const char *in = data + offset;
    char *out = data + offset;
    while (in < end) {
        if (*in == '\r' && in + 1 < end && in[1] == '\n')
            ++in;
        *out++ = *in++;
    }
    bytes.truncate(static_cast<int>(out - data));
}
