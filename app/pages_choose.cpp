// The pages that choose what and where: mode, autostart, controller, install path, and the closing
// pages of a removal and of an installation. Not built yet: each page logs so and passes on in
// the direction of travel.
#include "app/pages.h"

#include "infra/notbuilt.h"

int SelectInstallDeinstall(HWND, int entry) { LogNotBuilt("SelectInstallDeinstall"); return entry; }
int SelectAutostart(HWND, int entry) { LogNotBuilt("SelectAutostart"); return entry; }
int SelectController(HWND, int entry, int*) { LogNotBuilt("SelectController"); return entry; }
int InstallPath(HWND, int entry) { LogNotBuilt("InstallPath"); return entry; }
int ShowDeleteSuccess(HWND) { LogNotBuilt("ShowDeleteSuccess"); return 1; }
int ShowControllerInfo(HWND) { LogNotBuilt("ShowControllerInfo"); return 1; }
