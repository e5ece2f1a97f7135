#pragma once
// The check of the install path that the install path page asks: it shows the user why a path
// is refused.

#include <windows.h>

// Whether path may serve as install directory; shows the reason when not. Checked in
// InstallMode; in KonfigMode a path other than the installed one (which the page lets the user
// enter where the software names none) is checked for where it lies. A path longer than 260
// characters is refused as invalid (message 1010); a path with a percent sign (1058) and a
// drive's root, the Windows, system or drivers directory or a parent of one (1059) are refused.
bool IsPathValid(HWND parent, const char* path);
