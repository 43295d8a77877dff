// SPDX-License-Identifier: MIT
// Prints every named file as the plain rewrite chain turns it, line by line, read in Qt's text
// mode through QIODevice::readLine.
#include "rewritechain.h"

#include <QFile>
#include <cstdio>

int main(int argc, char **argv)
{
    const RewriteChain chain(RewriteChain::PlainMatching);
    for (int i = 1; i < argc; ++i) {
        QFile file(QString::fromLocal8Bit(argv[i]));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            std::fprintf(stderr, "%s: %s\n", argv[i], qPrintable(file.errorString()));
            return 1;
        }
        while (!file.atEnd()) {
            const QByteArray line = file.readLine();
            const QByteArray rewritten =
                chain.rewriteLine(QString::fromLatin1(line.constData(), line.size())).toLatin1();
            std::fwrite(rewritten.constData(), 1, static_cast<size_t>(rewritten.size()), stdout);
        }
    }
    return 0;
}
