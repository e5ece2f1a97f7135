#include "model/oldinst.h"

#include <cstring>

#include "infra/debugfile.h"
#include "infra/environment.h"
#include "infra/fileutil.h"
#include "infra/msglookup.h"
#include "infra/textutil.h"
#include "model/controllerinfo.h"
#include "model/ctrltypes.h"
#include "registry/regaccess.h"
#include "sysconfig/deinstall.h"

namespace {

bool KeyBelowServices(const char* name)
{
    char key[256];
    JoinPath(GetStringByID(2000), name, key, sizeof key);
    return RegKeyExists(key) != FALSE;
}

}  // namespace

bool CheckForOldVersions()
{
    DebugLog().PrintLine("CheckForOldVersions");
    DeleteOldCapiDLLs(GetWindowsDir());
    CControllerInfo* info = g_ControllerList;
    if (!info) return true;

    if (info->GetIniOS() == CIniInfo::IniOsWinNT) {
        char path[261];
        JoinPath(GetSystemDir(), "DRIVERS\\ZEVCAPI.SYS", path, sizeof path);
        KillFile(path);
        char softKey[256] = "";
        if (RegGetSoftPath(softKey, GetStringByID(2018))) RegRemoveAllKeys(softKey);
        char oldDriver[256];
        JoinPath(GetStringByID(2000), "ZEVCAPI", oldDriver, sizeof oldDriver);
        if (RegKeyExists(oldDriver)) RegRemoveAllKeys(oldDriver);
        return true;
    }

    // A medium for the Windows 95 family: the old virtual device driver of the type.
    char name[64];
    CopyText(name, sizeof name, GetTypeBaseName(info->CardType));
    AppendText(name, sizeof name, ".386");
    char path[261];
    JoinPath(GetSystemDir(), name, path, sizeof path);
    KillFile(path);
    DebugLog().Print("Alter Treiber '%s'", name);
    char iniFile[261];
    JoinPath(GetWindowsDir(), GetStringByID(5534), iniFile, sizeof iniFile);
    if (IniKeyEdit(iniFile, "device", name, 1)) {
        DebugLog().PrintLine(" gefunden.");
        DebugLog().PrintLine("Clearreg aufrufen!");
        return false;
    }
    DebugLog().PrintLine(" nicht gefunden.");
    if (GetTypeBusClass(info->CardType) != BusPcCard) return true;
    char classKey[256], oldPcCard[256];
    JoinPath(GetStringByID(2000), GetStringByID(2135), classKey, sizeof classKey);
    JoinPath(classKey, GetStringByID(5533), oldPcCard, sizeof oldPcCard);
    if (RegKeyExists(oldPcCard)) {
        DebugLog().PrintLine("Alte PCMCIA-Installation");
        DebugLog().PrintLine("Clearreg aufrufen!");
        return false;
    }
    return true;
}

bool CheckDriver()
{
    DebugLog().PrintLine("CheckDriver()");
    if (!IsWinNT()) return true;
    CControllerInfo* info = g_ControllerList;
    CCtrlTypeTable* table = GetTypeTable();
    if (!info || !table) return true;
    int type = info->CardType;
    // A passive controller cannot join an installed active controller driver ...
    if (table->IsPassive(type) && KeyBelowServices(table->GetBaseName(32))) return false;
    if (!table->IsActive(type)) return true;
    // ... nor an active one an installed passive controller driver.
    CTypeList* passive = table->GetPassiveTypes();
    if (!passive) {
        DebugLog().PrintLine("Fehler: keine passiven Controller in der Tabelle gefunden");
        return true;
    }
    bool free = true;
    for (int i = 0; i < passive->count && free; ++i)
        if (KeyBelowServices(table->GetBaseName(passive->types[i]))) free = false;
    DeleteTypeList(passive);
    return free;
}

int GetCtrlName(char* text, const char* switchText)
{
    int index = -1;
    char* found = text && switchText && *switchText ? strstr(text, switchText) : nullptr;
    if (found) {
        char* digit = found + strlen(switchText);
        index = *digit >= '0' && *digit <= '9' ? *digit - '0' : 0;
        char* rest = *digit ? digit + 1 : digit;
        if (IsBlank(rest))
            *found = '\0';
        else
            memmove(found, rest, strlen(rest) + 1);
    }
    DebugLog().PrintLine("GetCtrlName: '%s' '%s' %d", text ? text : "", switchText ? switchText : "", index);
    return index;
}
