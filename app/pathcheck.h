#pragma once
// The check of the install path that the install path page asks: it shows the user why a path
// is refused.

#include <windows.h>

// Whether path may serve as install directory (checked in InstallMode only); shows the reason
// when not. A path longer than 260 characters is refused as invalid (message 1010).
bool IsPathValid(HWND parent, const char* path);
