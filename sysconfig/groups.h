#pragma once
// The program group and its shortcuts.

#include <windows.h>

// Creates the program group with every shortcut of the installation; false when it failed (the
// reason has been shown).
BOOL AddProgramGroups(HWND parent);
