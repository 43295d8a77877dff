// SPDX-License-Identifier: MIT
#include "portingrun.h"

int main(int argc, char **argv)
{
    return runKorvalt(argc, argv);
}
