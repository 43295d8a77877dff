// SPDX-License-Identifier: MIT
#pragma once

// How long a confirmation stays in the status bar ("File saved", "Not found"): two seconds.
// Tests shorten it rather than wait it out.
int statusMessageTimeout();
void setStatusMessageTimeout(int milliseconds);
