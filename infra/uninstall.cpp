#include "infra/uninstall.h"

#include <cstring>

#include "infra/debugfile.h"
#include "infra/environment.h"
#include "infra/notbuilt.h"
#include "infra/textutil.h"
#include "model/controllerinfo.h"

namespace {

// The copy of the clean-up program: its name ends in one blank, so that the switches can follow
// the path directly on its command line.
const char kClearDexTarget[] = "clear.dex ";

}  // namespace

bool WriteUninstallList(bool allFiles)
{
    (void)allFiles;
    LogNotBuilt("WriteUninstallList");
    return false;
}

bool GetClearDexDestination(bool inInstallDir, char* destination, size_t size)
{
    CopyText(destination, size, "");
    const char* directory = GetWindowsDir();
    // Without an installation of this generation (an old one is to be removed) there is no
    // install directory: the Windows directory serves, as for the runs that need none.
    if (inInstallDir && g_ControllerList && !IsBlank(g_ControllerList->szInstallPath))
        directory = g_ControllerList->szInstallPath;
    // A directory that is not known would make the target relative to the current directory,
    // which may be the medium itself, with its own clear.dex.
    if (IsBlank(directory)) return false;
    if (strlen(directory) + 1 + strlen(kClearDexTarget) >= size) return false;
    JoinPath(directory, kClearDexTarget, destination, size);
    return true;
}

void StartClearDex(int kind, bool inInstallDir)
{
    DebugLog().PrintLine("StartClearDex");
    char destination[261];
    if (!GetClearDexDestination(inInstallDir, destination, sizeof destination)) {
        DebugLog().PrintLine("StartClearDex: Zielpfad unbekannt oder zu lang!");
        return;
    }
    char step[300];
    FormatText(step, sizeof step, "StartClearDex %d '%s'", kind, destination);
    LogNotBuilt(step);
}

bool IsUninstallDirUsable()
{
    LogNotBuilt("IsUninstallDirUsable");
    return false;
}
