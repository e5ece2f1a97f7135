#pragma once
// The controller configuration in the registry: the rights check before every write on
// Windows NT, the writer of the current controller's configuration and its repairs.

#include <windows.h>

// True on systems other than Windows NT; on NT true when every key the setup writes to is
// writable. Otherwise shows message 1021 with the key's path when show is set.
BOOL CheckRights(HWND parent, BOOL show);
// Writes the current controller's configuration and its services; true when written or when
// nothing had changed, false (reported, and the keys already written logged) otherwise.
BOOL WriteBackCtrlInfo(HWND parent);
void WbWriteAutostart();
void WbCorrectSomeEntries();

// Test seam for the tests of the wizard's sequences, which run in the shared test prefix: a
// writer put here stands in for the writing (WriteBackCtrlInfo logs its line and returns the
// writer's result), so that those tests make no machine-wide key or service. Null: the real one.
typedef BOOL (*ConfigurationWriter)(HWND parent);
void SetConfigurationWriter(ConfigurationWriter writer);
