// SPDX-License-Identifier: MIT
#pragma once

// The icon bundle compiled into the program from folivant.qrc. The generated code registers it
// during static initialisation and releases it at exit; registering it again is harmless, since
// the resource system keeps one registration of the same tables.
int registerResourceBundle();
int unregisterResourceBundle();

class QIcon;
// The application's own icon, at every size the bundle holds.
QIcon applicationIcon();
