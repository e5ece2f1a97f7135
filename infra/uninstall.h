#pragma once
// The uninstall list _ZEVDEL.TXT and the start of the clean-up program clear.dex.

// Run kinds of the clean-up program.
enum ClearDexRun { ClearAfterInstall = 0, ClearAfterChange = 1, ClearOldInstallation = 3, ClearRestore = 4, ClearAll = 5 };

bool WriteUninstallList(bool allFiles);
void StartClearDex(int kind, bool inInstallDir);
bool IsUninstallDirUsable();
