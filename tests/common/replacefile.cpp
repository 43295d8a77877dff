// SPDX-License-Identifier: MIT
// Replaces a file through the shared writer, so that the writer's tests can run it as any user,
// under limits and on small disks:
//     replacefile TARGET SOURCE [PAUSE_AFTER]
// writes SOURCE's bytes to TARGET and prints how ("renamed" or "in place"). With PAUSE_AFTER it
// stops for good once that many bytes are written, after printing "paused", to be killed there.
// A failure is told as korvalt words it.
#include "fileerrortext.h"
#include "safefilewriter.h"

#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    QFile source(QFile::decodeName(argv[2]));
    if (!source.open(QIODevice::ReadOnly))
        return 2;
    const QByteArray bytes = source.readAll();
    const qint64 pauseAfter = argc > 3 ? std::atoll(argv[3]) : -1;

    SafeFileWriter writer(QFile::decodeName(argv[1]));
    writer.open(); // a failure is reported by commit()
    if (pauseAfter >= 0) {
        writer.write(bytes.constData(), pauseAfter);
        std::printf("paused\n");
        std::fflush(stdout);
        for (;;)
            ::pause();
    }
    writer.write(bytes);
    if (!writer.commit()) {
        std::fprintf(stderr, "%s\n", fileErrorText(writer.error()).toLocal8Bit().constData());
        return 1;
    }
    std::printf("%s\n", writer.writesInPlace() ? "in place" : "renamed");
    return 0;
}
