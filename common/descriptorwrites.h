// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

// Writes all `size` bytes at `data` to the descriptor `fd`, going on after a signal or a short
// write. False, with errno set, when a write fails; one that writes nothing is taken for EIO, so
// that a device that takes no more bytes ends the loop.
bool writeAll(int fd, const char *data, qint64 size);
