#include "model/ctrlregistry.h"

#include <cstring>
#include <initializer_list>

#include "infra/debugfile.h"
#include "infra/environment.h"
#include "infra/msglookup.h"
#include "infra/textutil.h"
#include "model/controllerinfo.h"
#include "model/ctrltypes.h"
#include "registry/keypath.h"
#include "registry/regaccess.h"

namespace {

const size_t kText = 256;  // the callers' text buffers: 255 characters and the zero

}  // namespace

BOOL RegGetCtrlValue(int index, const char* name, char* out)
{
    if (!IsWinNT() || !g_ControllerList || index < 0 || index > 3) return FALSE;
    int type = g_ControllerList->CurrentCards[index].typ;
    if (IsPassiveType(type)) return TRUE;  // passive controllers keep no such values
    if (!out || IsBlank(name)) return FALSE;
    out[0] = '\0';
    char key[kText];
    // Joins RegSoft with the subkey name of the slot. The code gets here only on NT, where
    // MakeCtrlName counts from one, so index 2 reads the subkey "3".
    JoinPath(g_ControllerList->RegSoft, MakeCtrlName(type, index), key, sizeof key);
    return RegGetValue(key, name, out);
}

int RegGetAutostart()
{
    DebugLog().PrintLine("RegGetAutostart");
    CControllerInfo* info = g_ControllerList;
    // A passive controller, or no info object at all, counts as starting with Windows.
    if (!info || IsPassiveType(info->CardType)) return 1;
    char key[kText];
    // Tested before the Windows family, so this setting decides on NT and Windows 95 alike.
    if (info->IsAddInfo0Bit7()) {
        // The driver starts without a load service: the switch is kept with the driver.
        char valueName[kText];
        JoinPath(info->RegHard, GetStringByID(2048), key, sizeof key);
        CopyText(valueName, sizeof valueName, GetStringByID(2136));
        if (!RegValueExists(key, valueName)) return 1;
        int autostart = 1;
        RegGetValue(key, valueName, &autostart);
        return autostart;
    }
    if (IsWinNT()) {
        JoinPath(GetStringByID(2000), GetStringByID(2005), key, sizeof key);
        // The load service's start type; a value that cannot be read counts as automatic.
        DWORD start = 0;
        if (!RegGetDwordValue(key, "Start", &start)) return 1;
        return start == SERVICE_AUTO_START ? 1 : 0;
    }
    char valueName[kText];
    JoinPath(info->RegSoft, GetStringByID(2111), key, sizeof key);
    CopyText(valueName, sizeof valueName, GetStringByID(2113));
    // A missing value means 1, but a value that exists and is blank means 0, so the two cases must
    // stay apart.
    if (!RegValueExists(key, valueName)) return 1;
    char command[kText];
    RegGetValue(key, valueName, command);
    return IsBlank(command) ? 0 : 1;
}

int RegGetSIO()
{
    DebugLog().PrintLine("RegGetSIO");
    CControllerInfo* info = g_ControllerList;
    if (!info || GetTypeBusClass(info->CardType) != BusSerial) return 0;
    char key[kText], valueName[kText];
    JoinPath(info->RegSoft, info->CtrlName, key, sizeof key);
    CopyText(valueName, sizeof valueName, GetStringByID(2124));
    if (!RegValueExists(key, valueName)) return 0;
    int port = 0;
    RegGetValue(key, valueName, &port);
    return port >= 1 && port <= 4 ? port : 0;
}

BOOL RegGetErrorMsg(char* out)
{
    DebugLog().PrintLine("RegGetErrorMsg ()");
    if (!out || IsWin9x()) return FALSE;
    out[0] = '\0';
    char report[kText] = "";
    if (g_ControllerList) RegGetValue(g_ControllerList->RegHard, GetStringByID(2013), report);
    DebugLog().PrintLine("'%s'", report);
    // Without an info object the report stays empty too and ends here as "no report".
    if (IsBlank(report)) return TRUE;
    RemoveBlanks(report);
    // The comma closes the number, so "Error=1," does not match a report of "Error=10,". The
    // patterns hold no blanks, hence the RemoveBlanks before the search. A row with a literal uses
    // that text, the others the message with the given ID.
    static const struct { const char* contained; int message; const char* literal; } kReports[] = {
        {"Error=0,", 1035, nullptr}, {"Error=1,", 1036, nullptr}, {"Error=2,", 0, "Code 2"},
        {"Error=3,", 1037, nullptr}, {"Error=4,", 1038, nullptr}, {"Error=9999,", 0, "Code 9999"},
    };
    for (const auto& row : kReports) {
        if (!strstr(report, row.contained)) continue;
        CopyText(out, kText, row.literal ? row.literal : GetStringByID(row.message));
        return TRUE;
    }
    return FALSE;
}

namespace {

// The own keys of the product, each a root of a tree of its own keys, as full paths below
// HKEY_LOCAL_MACHINE (the message texts copied: the lookup keeps only its last ten results).
class ProductRoots {
public:
    explicit ProductRoots(const CControllerInfo& info)
    {
        char services[kText], loadService[kText], ourName[kText];
        CopyText(services, sizeof services, GetStringByID(2000));
        CopyText(loadService, sizeof loadService, GetStringByID(2005));
        CopyText(ourName, sizeof ourName, GetStringByID(2073));  // the uninstall entry's name, also the maker's
        Add({info.RegSoft});
        // On the Windows 95 family the hardware key lies in the system's tree of devices (which
        // has no access lists there anyway); on Windows NT it is the driver's service key.
        if (IsWinNT()) Add({info.RegHard});
        Add({GetStringByID(2004)});
        Add({services, loadService});
        Add({services, GetStringByID(2006), GetStringByID(2007), loadService});
        Add({GetStringByID(2085), GetStringByID(2095), ourName});
        Add({services, GetStringByID(2071), GetStringByID(2072), ourName});
        Add({GetStringByID(2079), GetStringByID(2135), GetStringByID(2133)});
        char driver[kText];
        for (int type : {info.CardType, info.GetSetupCardType()}) {
            CopyText(driver, sizeof driver, GetTypeBaseName(type));
            if (IsBlank(driver)) continue;
            char secondKey[kText];
            FormatText(secondKey, sizeof secondKey, "%s1", driver);  // a PC Card's second service key
            Add({services, driver});
            Add({services, secondKey});
            Add({services, GetStringByID(2006), GetStringByID(2084), driver});
        }
    }
    bool Holds(const char* path) const
    {
        for (int i = 0; i < m_Count; ++i)
            if (IsKeyPathAtOrBelow(path, m_Roots[i])) return true;
        return false;
    }

private:
    // A blank part leaves the root out: a blank root would hold every key.
    void Add(std::initializer_list<const char*> parts)
    {
        if (m_Count >= kMaxRoots) return;
        for (const char* part : parts)
            if (IsBlank(part)) return;
        if (JoinKeyPath(m_Roots[m_Count], sizeof m_Roots[m_Count], parts)) ++m_Count;
    }

    static const int kMaxRoots = 16;
    char m_Roots[kMaxRoots][kText];
    int m_Count = 0;
};

}  // namespace

bool IsProductKey(HKEY root, const char* path)
{
    const CControllerInfo* info = g_ControllerList;
    if (!info || root != HKEY_LOCAL_MACHINE || IsBlank(path)) return false;
    return ProductRoots(*info).Holds(path);
}
