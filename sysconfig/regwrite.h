#pragma once
// The controller configuration in the registry: the rights check before every write on
// Windows NT, the writer of the current controller's configuration and its repairs.

#include <windows.h>

// True on systems other than Windows NT; on NT true when every key the setup writes to is
// writable. Otherwise shows message 1021 with the key's path when show is set.
BOOL CheckRights(HWND parent, BOOL show);
BOOL WriteBackCtrlInfo(HWND parent);
void WbWriteAutostart();
void WbCorrectSomeEntries();
