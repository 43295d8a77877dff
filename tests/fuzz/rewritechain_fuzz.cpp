// SPDX-License-Identifier: MIT
// libFuzzer target: random bytes, as the lines of a file, through the rewrite chain with its
// shortcuts, as a string and as bytes, and through the plain chain (every expression on every
// whole line); any difference is a fault. Also: a line that the trigger scan passes over must
// come back unchanged.
#include "rewritechain.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const RewriteChain fast;
    static const RewriteChain plain(RewriteChain::PlainMatching);
    if (size > 4096)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    for (const QByteArray &piece : bytes.split('\n')) {
        const QByteArray lineBytes = piece + '\n';
        const QString line = QString::fromLatin1(lineBytes);
        const QString fastResult = fast.rewriteLine(line);
        const QString plainResult = plain.rewriteLine(line);
        QByteArray ported;
        const bool changed = fast.rewriteLatin1(lineBytes.constData(), lineBytes.size(), &ported);
        if (fastResult != plainResult || changed != (plainResult != line) ||
            (changed && latin1String(ported) != plainResult) ||
            (!RewriteChain::mayChange(lineBytes.constData(), lineBytes.size()) &&
             plainResult != line)) {
            std::fprintf(stderr, "line:  %s\nfast:  %s\nplain: %s\n", lineBytes.toHex().constData(),
                         fastResult.toLatin1().toHex().constData(),
                         plainResult.toLatin1().toHex().constData());
            std::abort();
        }
    }
    return 0;
}
