#pragma once
// Checks of the install path and of the current card type.

#include <windows.h>

// The CardType of the current controller, the setup card type when that is 0, or 0 when there
// is no controller info object yet.
int UtGetCardTypeSafely();
// Whether path may serve as install directory (checked in InstallMode only); shows the reason
// when not. A path longer than 260 characters is refused as invalid (message 1010).
bool IsPathValid(HWND parent, const char* path);
