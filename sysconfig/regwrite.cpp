#include "sysconfig/regwrite.h"

#include "app/msgbox.h"
#include "infra/debugfile.h"
#include "infra/environment.h"
#include "infra/msglookup.h"
#include "infra/notbuilt.h"
#include "infra/safeformat.h"
#include "infra/textutil.h"
#include "model/controllerinfo.h"
#include "model/ctrltypes.h"
#include "registry/regaccess.h"

BOOL CheckRights(HWND parent, BOOL show)
{
    DebugLog().PrintLine("CheckRights()");
    if (!IsWinNT()) return TRUE;
    CControllerInfo* info = g_ControllerList;
    if (!info) return TRUE;

    char softwareRoot[256], loadService[256];
    CopyText(softwareRoot, sizeof softwareRoot, GetStringByID(2004));
    JoinPath(GetStringByID(2000), GetStringByID(2005), loadService, sizeof loadService);
    const char* keys[5] = {"SOFTWARE", softwareRoot, info->RegSoft, info->RegHard, nullptr};
    if (IsActiveType(info->CardType) && !info->IsAddInfo0Bit7()) keys[4] = loadService;

    for (const char* key : keys) {
        if (!key) continue;
        if (RegIsKeyAccessible(key, nullptr)) continue;
        if (show) {
            char text[1024];
            FormatMessageArgs(text, sizeof text, GetStringByID(1021), {IsBlank(key) ? "NULL" : key});
            ShowWarning(parent, 1021, text);
        }
        return FALSE;
    }
    return TRUE;
}

BOOL WriteBackCtrlInfo(HWND parent)
{
    (void)parent;
    LogNotBuilt("WriteBackCtrlInfo");
    return TRUE;
}

void WbWriteAutostart() { LogNotBuilt("WbWriteAutostart"); }

void WbCorrectSomeEntries() { LogNotBuilt("WbCorrectSomeEntries"); }
