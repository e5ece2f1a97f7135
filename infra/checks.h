#pragma once
// Checks of the install path and of the current card type.

#include <windows.h>

// The CardType of the current controller, the setup card type when that is 0, or 0 when there
// is no controller info object yet.
int UtGetCardTypeSafely();
// Whether path may serve as install directory; shows the reason when not.
bool IsPathValid(HWND parent, const char* path);
