#pragma once
// The uninstall list _ZEVDEL.TXT and the start of the clean-up program clear.dex.

#include <cstddef>

// Run kinds of the clean-up program.
enum ClearDexRun { ClearAfterInstall = 0, ClearAfterChange = 1, ClearOldInstallation = 3, ClearRestore = 4, ClearAll = 5 };

bool WriteUninstallList(bool allFiles);
// A list of its own for the clean-up program, into listDir: line 1 firstLine (the directory the
// program may delete from), then the count files. False, with no list left, when a line does not
// fit or the file cannot be written.
bool WriteCleanUpList(const char* listDir, const char* firstLine, const char* const* files, int count);
void StartClearDex(int kind, bool inInstallDir);
bool IsUninstallDirUsable();
// The path that the clean-up program is copied to: "clear.dex " (with its final blank) in the
// install directory (inInstallDir, when there is one) or in the Windows directory. False, with
// an empty destination, when that directory is not known (blank) or the path would not fit
// into size bytes.
bool GetClearDexDestination(bool inInstallDir, char* destination, size_t size);
