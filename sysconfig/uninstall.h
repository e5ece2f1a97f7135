#pragma once
// The uninstall list _ZEVDEL.TXT and the start of the clean-up program clear.dex.

#include <windows.h>

#include <cstddef>

// Run kinds of the clean-up program.
enum ClearDexRun { ClearAfterInstall = 0, ClearAfterChange = 1, ClearOldInstallation = 3, ClearRestore = 4, ClearAll = 5 };

// Writes the uninstall list _ZEVDEL.TXT. False, with no list left, also when its directory
// (line 1) is no directory to delete from (IsDirectoryToDeleteFrom).
bool WriteUninstallList(bool allFiles);
// Copies the clean-up program to its destination and starts it with the switches of kind,
// without waiting. When it cannot be found or started, a box owned by owner tells the user why
// and which directory keeps its files.
void StartClearDex(int kind, bool inInstallDir, HWND owner = nullptr);
bool IsUninstallDirUsable();
// The path that the clean-up program is copied to: "clear.dex " (with its final blank) in the
// install directory (inInstallDir, when there is one) or in the Windows directory. False, with
// an empty destination, when that directory is not known (blank) or the path would not fit
// into size bytes.
bool GetClearDexDestination(bool inInstallDir, char* destination, size_t size);
// Whether the clean-up program may delete below dir: a full path that is no drive's or share's
// root, not the Windows directory, the system directory or the drivers directory, and none of
// their parents.
bool IsDirectoryToDeleteFrom(const char* dir);
// Writes _ZEVDEL.DIR beside the uninstall list of the removal of everything (in the Windows
// directory): the install directory's parents up to outermost (which the installation created),
// innermost first, for the clean-up program to remove when they are empty. With a blank
// outermost no file is left. False when outermost is no parent of the install directory below a
// root and outside the system's directories, or the file cannot be written.
bool WriteCreatedParentsList(const char* outermost);
