// SPDX-License-Identifier: MIT
// korvalt with the file seam set, so that its tests can act as another process at an exact
// moment of a run: at the moment named by SEAM_MOMENT ("opened", "writer opened", "written in
// place in part"), the first time it comes, SEAM_COMMAND runs through sh with the file's name in
// SEAM_NAME, or, when it is "kill", the process ends by SIGKILL there.
#include "korvalt.h"
#include "openedfile.h"

#include <QByteArray>
#include <csignal>
#include <cstdlib>

namespace {

void actAtSeam(const char *moment, const QByteArray &name)
{
    static bool done = false;
    if (done || qgetenv("SEAM_MOMENT") != moment)
        return;
    done = true;
    const QByteArray command = qgetenv("SEAM_COMMAND");
    if (command == "kill")
        ::raise(SIGKILL);
    qputenv("SEAM_NAME", name);
    if (std::system(command.constData()) != 0)
        std::abort();
}

} // namespace

int main(int argc, char **argv)
{
    setFileSeam(actAtSeam);
    return runKorvalt(argc, argv);
}
