// SPDX-License-Identifier: MIT
#pragma once

// The icon bundle compiled into the program from folivant.qrc (written by the build from
// folivant.qrc.in). The generated code registers it
// during static initialisation; registering it again is harmless, since the resource system
// keeps one registration of the same tables.
int registerResourceBundle();
int unregisterResourceBundle();

// Unregisters the bundle when it is destroyed: the program keeps one at namespace scope, so
// that the bundle is released once its main has returned.
struct ResourceBundleRelease
{
    ResourceBundleRelease() = default;
    ResourceBundleRelease(const ResourceBundleRelease &) = delete;
    ResourceBundleRelease &operator=(const ResourceBundleRelease &) = delete;
    ~ResourceBundleRelease() { unregisterResourceBundle(); }
};

class QIcon;
// The application's own icon, at every size the bundle holds.
QIcon applicationIcon();
