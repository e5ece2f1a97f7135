#include "infra/uninstall.h"

#include "infra/notbuilt.h"

bool WriteUninstallList(bool allFiles)
{
    (void)allFiles;
    LogNotBuilt("WriteUninstallList");
    return false;
}

void StartClearDex(int kind, bool inInstallDir)
{
    (void)kind;
    (void)inInstallDir;
    LogNotBuilt("StartClearDex");
}

bool IsUninstallDirUsable()
{
    LogNotBuilt("IsUninstallDirUsable");
    return false;
}
