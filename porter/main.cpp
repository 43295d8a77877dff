// SPDX-License-Identifier: MIT
#include "korvalt.h"

// The one place where korvalt's process ends, with the status of its run.
int main(int argc, char **argv)
{
    return runKorvalt(argc, argv);
}
