// SPDX-License-Identifier: MIT
#include "statusmessages.h"

namespace {

int timeout = 2000;

} // namespace

int statusMessageTimeout()
{
    return timeout;
}

void setStatusMessageTimeout(int milliseconds)
{
    timeout = milliseconds;
}
