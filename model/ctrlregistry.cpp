/*
 * Each question is answered by reading one value from a key path built from the fields of the
 * global controller info object. A function first checks the Windows family and the controller
 * type, which decide whether a value exists and under which key, and only then joins the path and
 * reads. A missing object, key or value gives a fixed answer instead of an error. Nothing here
 * writes to the registry or changes the info object.
 */
#include "model/ctrlregistry.h"

#include <cstring>

#include "infra/debugfile.h"
#include "infra/environment.h"
#include "infra/msglookup.h"
#include "infra/textutil.h"
#include "model/controllerinfo.h"
#include "model/ctrltypes.h"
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
    if (!info || GetTypeBusClass(info->CardType) != BusSerial || !IsWin9x()) return 0;
    char key[kText], valueName[kText];
    JoinPath(info->RegSoft, info->CtrlName, key, sizeof key);
    CopyText(valueName, sizeof valueName, GetStringByID(2124));
    if (!RegValueExists(key, valueName)) return 0;
    int port = 0;
    RegGetValue(key, valueName, &port);
    // A stored number outside 1 to 4 is answered like a missing value.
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
