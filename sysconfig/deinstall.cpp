#include "sysconfig/deinstall.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "app/services/msgbox.h"
#include "app/services/waitwindow.h"
#include "infra/debugfile.h"
#include "infra/environment.h"
#include "infra/filecopy.h"
#include "infra/fileutil.h"
#include "infra/handle.h"
#include "infra/msglookup.h"
#include "infra/safeformat.h"
#include "infra/textutil.h"
#include "model/controllerinfo.h"
#include "model/ctrltypes.h"
#include "registry/keypath.h"
#include "registry/regaccess.h"
#include "registry/regkey.h"
#include "sysconfig/regwrite.h"
#include "sysconfig/services.h"

namespace {

const size_t kKeyText = 256;     // key paths, names and texts of the registry layer
const size_t kFilePath = MAX_PATH;
const int kRecords = 4;

// ------------------------------------------------------------------------------ small helpers

// Joins the parts of a key path; false (out empty) when a part is blank or the path does not
// fit. A blank part would name a parent key, and removing that would take every controller.
bool JoinKeyParts(char* out, size_t size, std::initializer_list<const char*> parts)
{
    out[0] = '\0';
    for (const char* part : parts)
        if (IsBlank(part)) return false;
    return JoinKeyPath(out, size, parts);
}

// Removes the key with everything below it; nothing for a blank path.
void RemoveKeyTree(const char* path)
{
    if (!IsBlank(path)) RegRemoveAllKeys(path);
}

// Searches below root for the key whose driver value (message 2078) holds data. Only a key
// strictly below root counts: root itself is never handed out for removal.
bool FindKeyBelow(const char* root, const char* data, char* found)
{
    found[0] = '\0';
    if (IsBlank(root) || IsBlank(data)) return false;
    RegFindKeyByValue(root, data, found);
    if (IsBlank(found) || !IsKeyPathAtOrBelow(found, root) || CompareNoCase(found, root) == 0) {
        found[0] = '\0';
        return false;
    }
    return true;
}

// The number of parts of a key path.
int KeyDepth(const char* path)
{
    int depth = 0;
    bool inPart = false;
    for (const char* p = path; *p; ++p) {
        if (*p == '\\') {
            inPart = false;
        } else if (!inPart) {
            inPart = true;
            ++depth;
        }
    }
    return depth;
}

// A name as the INF directory holds it: no drive, no folder, no way up. Recorded names come
// from the registry; anything else must not lead a deletion out of the INF directory.
bool IsPlainFileName(const char* name)
{
    if (IsBlank(name) || strpbrk(name, "\\/:")) return false;
    return strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
}

int CardTypeOf(const CControllerInfo& info) { return info.CardType != 0 ? info.CardType : info.GetSetupCardType(); }

// ------------------------------------------------------------------------------ the INF copy

// The systems that keep a copy of the controller's INF file: the Windows 95 family, and
// Windows NT 4.0 for a setup card type on the ISA Plug and Play bus.
bool IsInfSystem(const CControllerInfo& info)
{
    if (IsWin9x()) return true;
    return GetOsId() == WinNT40 && GetTypeBusClass(info.GetSetupCardType()) == BusIsaPnP;
}

// The system's INF directory; false when the system does not name one (or it does not fit):
// a blank directory would make every path below relative to the current directory.
bool GetInfDirectory(char* dir, size_t size)
{
    dir[0] = '\0';
    if (GetOsId() == WinNT40) {
        if (IsBlank(GetWindowsDir())) return false;
        return JoinPath(GetWindowsDir(), "inf", dir, size) != nullptr;
    }
    char value[kKeyText] = "";
    RegGetValue(GetStringByID(2085), GetStringByID(2091), value);
    CutTrailingChar(value, '\\');
    if (IsBlank(value)) return false;
    return CopyText(dir, size, value);
}

// Where an INF copy of that name belongs: the INF directory when the file is there, else its
// subdirectory "other".
bool GetInfCopyDirectory(const char* infDir, const char* name, char* dir, size_t size)
{
    if (IsPlainFileName(name) && FileExists(infDir, name)) return CopyText(dir, size, infDir);
    return JoinPath(infDir, "other", dir, size) != nullptr;
}

// The key that records the controller's INF copy (value message 2092).
bool GetInfRecordKey(const CControllerInfo& info, char* key, size_t size)
{
    if (IsWin9x()) return JoinKeyParts(key, size, {info.RegSoft, info.CtrlName});
    char index[16];
    FormatText(index, sizeof index, "%04u", static_cast<unsigned>(info.AktController));
    return JoinKeyParts(key, size, {GetStringByID(2079), GetStringByID(2135), GetStringByID(2133), index});
}

// Whether another present controller uses the same INF copy. The walk stops at the first
// index that holds no controller.
bool IsInfCopyShared(CControllerInfo& info)
{
    for (int index = 0; info.IsControllerPresent(index); ++index) {
        if (index == info.AktController) continue;
        if (CompareNoCase(info.CurrentCards[index].InfFileName, info.InfFileName) == 0) return true;
    }
    return false;
}

void RemoveUnsharedInfCopy(CControllerInfo& info)
{
    DebugLog().PrintLine("L\xf6sche INF-Files...");
    bool shared = IsInfCopyShared(info);
    DebugLog().PrintLine("isSame=%s", shared ? "TRUE" : "FALSE");
    if (shared) return;
    if (!IsPlainFileName(info.InfFileName)) {
        if (!IsBlank(info.InfFileName)) DebugLog().PrintLine("INF-File '%s' ist kein Dateiname", info.InfFileName);
        return;
    }
    char infDir[kFilePath], dir[kFilePath], path[kFilePath];
    if (!GetInfDirectory(infDir, sizeof infDir) || !GetInfCopyDirectory(infDir, info.InfFileName, dir, sizeof dir) ||
        !JoinPath(dir, info.InfFileName, path, sizeof path))
        return;
    KillFile(path);
}

// Patches the sections of one key name of the INF file: the install section's AddReg and
// CopyFiles lines and the setup directory string.
void PatchInfForKeyName(const char* path, const char* keyName, const CControllerInfo& info)
{
    // A type without a key name has no sections of its own in the INF file.
    if (IsBlank(keyName)) {
        DebugLog().PrintLine("PatchInfFile: kein Schl\xfcsselname");
        return;
    }
    char section[kKeyText];
    if (!FormatText(section, sizeof section, "%s.%s", keyName, GetStringByID(2026))) return;

    char addReg[1024];
    CopyText(addReg, sizeof addReg, GetStringByID(2116));
    if (PrefixTokens(addReg, sizeof addReg, "X", keyName))
        WritePrivateProfileStringA(section, GetStringByID(2102), addReg, path);
    else
        DebugLog().PrintLine("PatchInfFile: '%s' zu lang", GetStringByID(2102));

    char copyFiles[kKeyText * 2];
    bool fits = FormatText(copyFiles, sizeof copyFiles, "%s.%s", keyName, GetStringByID(2106));
    if (fits && info.GetDriverKind() == CIniInfo::DriverWdm) {
        char wdm[kKeyText];
        fits = FormatText(wdm, sizeof wdm, ", %s.%s", keyName, GetStringByID(2137)) &&
               AppendText(copyFiles, sizeof copyFiles, wdm);
    }
    if (fits) WritePrivateProfileStringA(section, GetStringByID(2103), copyFiles, path);

    char setupDir[kKeyText];
    if (FormatText(setupDir, sizeof setupDir, "%s.%s", keyName, GetStringByID(2107)))
        WritePrivateProfileStringA(GetStringByID(2108), setupDir, info.szInstallPath, path);
}

// Removes the file list sections (message 2115 names them, separated by commas).
void DeleteFileListSections(const char* path)
{
    char sections[kKeyText];
    CopyText(sections, sizeof sections, GetStringByID(2115));
    for (char* name = strtok(sections, ","); name; name = strtok(nullptr, ",")) {
        while (*name == ' ' || *name == '\t') ++name;
        char* end = name + strlen(name);
        while (end > name && (end[-1] == ' ' || end[-1] == '\t')) *--end = '\0';
        if (*name) WritePrivateProfileStringA(name, nullptr, nullptr, path);
    }
}

// ------------------------------------------------------------------------------ the removal

// The autostart value of the highest controller number. Its number follows the controllers
// the autostart was written for, so a controller whose software key is gone still counts.
void RemoveHighestAutostart(CControllerInfo& info)
{
    if (!IsActiveType(info.CardType)) return;
    int installed = info.GetNumOfInstalledCtrl();
    int present = info.GetNumOfActivatedCtrl();
    int highest = (installed > present ? installed : present) - 1;
    char name[kKeyText], key[kKeyText];
    CopyText(name, sizeof name, GetStringByID(2112));
    if (highest < 0 || IsBlank(name) || !JoinKeyParts(key, sizeof key, {info.RegSoft, GetStringByID(2111)})) return;
    name[0] = static_cast<char>(name[0] + highest);
    RegRemoveValue(key, name);
}

// The current controller's hardware key ("" when it has none).
void FindHardwareKey(const CControllerInfo& info, char* key, size_t size)
{
    key[0] = '\0';
    if (IsWinNT()) {
        JoinKeyParts(key, size, {info.RegHard, GetStringByID(2048), info.CtrlName});
    } else if (IsWin9x()) {
        char driver[kKeyText], found[kKeyText];
        if (JoinKeyParts(driver, sizeof driver, {GetStringByID(2001), MakeCtrlName(info.CardType, info.AktController)}) &&
            FindKeyBelow(info.RegHard, driver, found))
            CopyText(key, size, found);
    }
}

// Windows 95 family: the device key that held the hardware key goes too when nothing else is
// left in it. The hardware tree and its bus enumerators (message 2002 and the key below it)
// belong to the system and always stay.
void RemoveEmptyDeviceKey(const char* hardwareKey)
{
    char parent[kKeyText];
    if (IsBlank(hardwareKey) || !CopyText(parent, sizeof parent, hardwareKey)) return;
    const char* last = FindLastBackslash(parent);
    if (!last) return;
    parent[last - parent] = '\0';
    if (KeyDepth(parent) < 3) return;
    if (RegGetNumOfSubKeys(parent) == 0) RemoveKeyTree(parent);
}

// The first controller that stays when the current one is removed, or -1.
int RemainingController(CControllerInfo& info)
{
    for (int index = 0; info.IsControllerPresent(index); ++index)
        if (index != info.AktController) return index;
    return -1;
}

// Windows NT, PC Card: the second service key of the driver (its base name followed by "1"),
// the adapter's key, holds the resources of one card. It goes with the last controller; while a
// controller stays, the key stays for it and gets its resources (they were the removed card's
// when that was written last).
void RemovePcCardServiceKey(CControllerInfo& info)
{
    if (!IsWinNT() || GetTypeBusClass(info.CardType) != BusPcCard || IsBlank(info.RegHard)) return;
    char key[kKeyText];
    if (!CopyText(key, sizeof key, info.RegHard) || !AppendText(key, sizeof key, "1")) return;
    int remaining = RemainingController(info);
    if (remaining < 0) {
        RemoveKeyTree(key);
        return;
    }
    char parameters[kKeyText];
    const CurrentCard& card = info.CurrentCards[remaining];
    if (JoinKeyParts(parameters, sizeof parameters, {key, GetStringByID(2048)}) && RegKeyExists(parameters)) {
        RegCreateValue(parameters, GetStringByID(2127), card.IRQ);
        RegCreateValue(parameters, GetStringByID(2069), card.IOAddress);
    }
}

// Windows 95 family: the hardware key of the controller named from gets the driver value of
// the controller named to.
void RenameHardwareDriverValue(CControllerInfo& info, int type, const char* from, const char* to)
{
    char root[kKeyText] = "", driverFrom[kKeyText], driverTo[kKeyText], found[kKeyText];
    info.GetHardwareKeyPath(type, root, sizeof root);
    // The device class is part of the search: a bare "0002" is also in other classes' values.
    if (!JoinKeyParts(driverFrom, sizeof driverFrom, {GetStringByID(2001), from}) ||
        !JoinKeyParts(driverTo, sizeof driverTo, {GetStringByID(2001), to}) || !FindKeyBelow(root, driverFrom, found))
        return;
    RegCreateValue(found, GetStringByID(2078), driverTo, 0);
}

// A rename of the renumbering that did not happen: the key below parent and its two names.
struct FailedRename {
    char parent[kKeyText] = "";
    char from[kKeyText] = "";
    char to[kKeyText] = "";
};

// Renames from to to below parent; on failure notes it in failed (when nothing failed before).
// A key that is not there has nothing to move (its controller lost it before).
bool RenameControllerKey(const char* parent, const char* from, const char* to, FailedRename* failed)
{
    if (RegRenameSubkey(parent, from, to)) return true;
    char old[kKeyText];
    if (JoinKeyParts(old, sizeof old, {parent, from}) && !RegKeyExists(old)) return true;
    DebugLog().PrintLine("DeleteController: '%s' nicht in '%s' umbenannt (unter '%s')", from, to, parent);
    if (IsBlank(failed->parent)) {
        CopyText(failed->parent, sizeof failed->parent, parent);
        CopyText(failed->from, sizeof failed->from, from);
        CopyText(failed->to, sizeof failed->to, to);
    }
    return false;
}

// A controller's number is held by more than the name of its key: its SPID command lines
// ("...setup.exe -SetSPID1 -Ctrl<index>") name its index behind the switch. Once its key has the
// name of the controller before it, they name that controller's index too.
void RenumberSpidCommands(const CControllerInfo& info, const char* controllerName, int index)
{
    char key[kKeyText];
    if (index < 0 || index > 9 || !JoinKeyParts(key, sizeof key, {info.RegSoft, controllerName})) return;
    const unsigned names[2] = {2033, 2034}, switches[2] = {5504, 5505};
    for (int i = 0; i < 2; ++i) {
        char line[kKeyText] = "";
        if (!RegGetValue(key, GetStringByID(names[i]), line) || IsBlank(line)) continue;
        size_t length = strlen(line), switchLength = strlen(GetStringByID(switches[i]));
        if (length < switchLength + 1 ||
            strncmp(line + length - 1 - switchLength, GetStringByID(switches[i]), switchLength) != 0)
            continue;
        line[length - 1] = static_cast<char>('0' + index);
        RegCreateValue(key, GetStringByID(names[i]), line, 0);
    }
}

// Gives the controllers behind the removed one the next lower numbers in the registry. Returns
// the index of the last record that moves down (the removed one's when none follows). A rename
// that did not happen stops the renumbering there (the controllers behind keep their numbers)
// and is noted in failed.
int RenumberControllerKeys(CControllerInfo& info, FailedRename* failed)
{
    int last = info.AktController;
    for (int d = info.AktController + 1; info.IsControllerPresent(d); ++d) {
        const char* from = info.CurrentCards[d].CtrlName;
        const char* to = info.CurrentCards[d - 1].CtrlName;
        if (IsBlank(from) || IsBlank(to)) {
            last = d;
            continue;
        }
        bool renamed = true;
        if (IsWinNT()) {
            char parameters[kKeyText];
            if (JoinKeyParts(parameters, sizeof parameters, {info.RegHard, GetStringByID(2048)}))
                renamed = RenameControllerKey(parameters, from, to, failed);
        } else if (IsWin9x()) {
            RenameHardwareDriverValue(info, info.CurrentCards[d].typ, from, to);
        }
        if (renamed && !IsBlank(info.RegSoft)) {
            renamed = RenameControllerKey(info.RegSoft, from, to, failed);
            if (renamed) RenumberSpidCommands(info, to, d - 1);
        }
        if (!renamed) break;
        last = d;
    }
    return last;
}

// Tells the user which key of the renumbering could not be renamed.
void TellRenumberingFailed(HWND parent, const FailedRename& failed)
{
    char from[kKeyText * 2], to[kKeyText * 2], text[1024];
    if (!JoinKeyParts(from, sizeof from, {failed.parent, failed.from})) CopyText(from, sizeof from, failed.from);
    if (!JoinKeyParts(to, sizeof to, {failed.parent, failed.to})) CopyText(to, sizeof to, failed.to);
    FormatMessageArgs(text, sizeof text, GetStringByID(1071), {from, to});
    ShowWarning(parent, 1071, text);
}

// The records follow their keys: each moved record takes the place (and the key name) of the
// one before it, so that a later removal in this run names the keys that now hold it.
void MoveRecordsDown(CControllerInfo& info, int last)
{
    for (int d = info.AktController + 1; d <= last && d < kRecords; ++d) {
        CurrentCard moved = info.CurrentCards[d];
        CopyText(moved.CtrlName, sizeof moved.CtrlName, info.CurrentCards[d - 1].CtrlName);
        info.CurrentCards[d - 1] = moved;
    }
}

// Windows NT 4.0, ISA Plug and Play: the controller's key in the system's device tree.
void RemoveNt4PnpDeviceKey(const CControllerInfo& info)
{
    if (GetOsId() != WinNT40 || GetTypeBusClass(info.CardType) != BusIsaPnP) return;
    char tree[kKeyText], index[16], wanted[kKeyText], found[kKeyText];
    FormatText(index, sizeof index, "%04u", static_cast<unsigned>(info.AktController));
    if (JoinKeyParts(tree, sizeof tree, {GetStringByID(2134), GetStringByID(2094)}) &&
        JoinKeyParts(wanted, sizeof wanted, {GetStringByID(2133), index}) && FindKeyBelow(tree, wanted, found))
        RemoveKeyTree(found);
}

void WriteNumberOfControllers(CControllerInfo& info)
{
    char parameters[kKeyText];
    if (IsWinNT() && JoinKeyParts(parameters, sizeof parameters, {info.RegHard, GetStringByID(2048)}))
        RegCreateValue(parameters, GetStringByID(2049), info.GetNumOfInstalledCtrl());
}

// ------------------------------------------------------------------------------ the services

void RemoveLoadServiceKeys(const char* name)
{
    char key[kKeyText];
    if (JoinKeyParts(key, sizeof key, {GetStringByID(2000), name})) RemoveKeyTree(key);
    if (JoinKeyParts(key, sizeof key, {GetStringByID(2000), GetStringByID(2006), GetStringByID(2007), name}))
        RemoveKeyTree(key);
}

// Whether a service is there to be removed: running, or known to the service manager (the
// service error code is then 0). Otherwise the code tells why not: 2 for a service that does not
// exist, 1 or 5 for a manager that cannot be asked.
int AskServiceToRemove(const char* name)
{
    if (ServiceGetState(name) == SERVICE_RUNNING) return SvcNoError;
    return GetServiceLastError();
}

// ------------------------------------------------------------------ the last controller gone

// Removes the key when it holds neither subkeys nor values (a parent the setup created).
void RemoveKeyWhenEmpty(const char* path)
{
    if (IsBlank(path) || !RegOpenReadKey(path)) return;
    CRegKey* key = RegGetCachedReadKey();
    if (!key || key->GetNumOfSubKeys() != 0 || key->GetNumOfValues() != 0) return;
    RegRemoveAllKeys(path);
}

// On Windows NT, what the installation wrote outside the program entry and the services: the
// software key with its now empty parents, the driver's event source and the load order group
// in the group order list. Left in place, the next start would find "installed software" in a
// directory that the clean-up program has removed.
void RemoveNtSoftwareTraces(const CControllerInfo& info)
{
    DebugLog().PrintLine("RemoveNtSoftwareTraces '%s'", info.RegSoft);
    char root[kKeyText];
    CopyText(root, sizeof root, GetStringByID(2004));
    // Only a numbered key below the software root is ours to take away whole.
    size_t rootLength = strlen(root);
    if (!IsBlank(root) && _strnicmp(info.RegSoft, root, rootLength) == 0 && info.RegSoft[rootLength] == '\\')
        RemoveKeyTree(info.RegSoft);
    RemoveKeyWhenEmpty(root);
    char* cut = strrchr(root, '\\');
    if (cut) {
        *cut = '\0';
        RemoveKeyWhenEmpty(root);
    }
    // The driver's event source: of the current controller's type, and of the medium's type
    // when that is another (the software installed from this medium).
    for (int type : {info.CardType, info.GetSetupCardType()}) {
        char eventSource[kKeyText], driver[kKeyText];
        CopyText(driver, sizeof driver, GetTypeBaseName(type));
        if (JoinKeyParts(eventSource, sizeof eventSource, {GetStringByID(2000), GetStringByID(2006), GetStringByID(2084), driver}))
            RemoveKeyTree(eventSource);
    }
    char groupOrder[kKeyText];
    if (JoinKeyParts(groupOrder, sizeof groupOrder, {GetStringByID(2079), GetStringByID(2081)}))
        RegRemoveMultiStringItem(groupOrder, GetStringByID(2080), GetStringByID(2003));
}

// The Windows 95 family keeps the software's values in the device class key, which belongs to the
// system's device installation: the values the setup wrote go, the key and the system's own
// values (its name, its icon) stay.
void RemoveClassKeyValues(const CControllerInfo& info)
{
    if (!IsWin9x() || IsBlank(info.RegSoft)) return;
    DebugLog().PrintLine("RemoveClassKeyValues '%s'", info.RegSoft);
    // Program group, language, version, class installer, install directory, uninstall directory,
    // the two markers of a run and the record of the install directory's parents.
    for (unsigned id : {2121u, 2027u, 2024u, 2138u, 2026u, 2093u, 2107u, 2109u, 2139u})
        RegRemoveValue(info.RegSoft, GetStringByID(id));
    if (info.GetDriverKind() == CIniInfo::DriverWdm) RegRemoveValue(info.RegSoft, "Driver");
    char autostart[kKeyText];
    if (JoinKeyParts(autostart, sizeof autostart, {info.RegSoft, GetStringByID(2111)})) RemoveKeyTree(autostart);
}

// The values of the start of Windows: the loader's start (WDM drivers) and the marker of a run.
void RemoveRunValues()
{
    char run[kKeyText];
    if (!JoinKeyParts(run, sizeof run, {GetStringByID(2085), GetStringByID(2110)})) return;
    RegRemoveValue(run, GetStringByID(2117));
    RegRemoveValue(run, GetStringByID(2073));
}

// What an installation wrote for some media only: the additional CAPI mapping service, the class
// installer's entry in the 16-bit library list, the PC Card database entry.
void RemoveOptionalEntries(const CControllerInfo& info)
{
    char key[kKeyText];
    if (info.IsAddInfo0Bit8() && JoinKeyParts(key, sizeof key, {GetStringByID(2000), GetStringByID(2141)}))
        RemoveKeyTree(key);
    if (info.HasClassInstaller()) {
        char dllName[kKeyText];
        CopyText(dllName, sizeof dllName, info.GetClassInstaller());
        char* comma = strchr(dllName, ',');
        if (comma && comma != dllName && JoinKeyParts(key, sizeof key, {GetStringByID(2079), GetStringByID(2140)})) {
            *comma = '\0';
            RegRemoveValue(key, dllName);
        }
    }
    if (GetTypeBusClass(info.GetSetupCardType()) == BusPcCard &&
        JoinKeyParts(key, sizeof key, {GetStringByID(2000), GetStringByID(2071), GetStringByID(2072), GetStringByID(2073)}))
        RemoveKeyTree(key);
}

}  // namespace

BOOL DeleteController(HWND parent)
{
    DebugLog().PrintLine("DeleteController");
    CControllerInfo* info = g_ControllerList;
    if (!info) return FALSE;
    HWND wait = OpenWaitWindow(parent, GetStringByID(68));
    if (!CheckRights(parent, TRUE)) {
        CloseWaitWindow(wait);
        return FALSE;
    }
    RemoveHighestAutostart(*info);

    char hardwareKey[kKeyText];
    FindHardwareKey(*info, hardwareKey, sizeof hardwareKey);
    RemoveKeyTree(hardwareKey);
    if (IsWin9x()) RemoveEmptyDeviceKey(hardwareKey);

    char softwareKey[kKeyText];
    if (JoinKeyParts(softwareKey, sizeof softwareKey, {info->RegSoft, info->CtrlName})) RemoveKeyTree(softwareKey);
    RemovePcCardServiceKey(*info);

    if (IsInfSystem(*info)) RemoveUnsharedInfCopy(*info);
    FailedRename failed;
    int last = RenumberControllerKeys(*info, &failed);
    RemoveNt4PnpDeviceKey(*info);
    WriteNumberOfControllers(*info);

    MoveRecordsDown(*info, last);
    info->SetCurrentCardToDefault(last);
    // The current controller is gone: nothing (the driver restart of the delete sequence above
    // all) may write it back into the records.
    info->State = StateDefault;
    RegFlushKey(HKEY_LOCAL_MACHINE);
    CloseWaitWindow(wait);
    if (IsBlank(failed.parent)) return TRUE;
    TellRenumberingFailed(parent, failed);
    return FALSE;
}

BOOL DeleteAutoLoadService()
{
    DebugLog().PrintLine("DeleteAutoLoadService");
    if (!IsWinNT()) return TRUE;
    char name[kKeyText];
    CopyText(name, sizeof name, GetStringByID(2005));
    int error = AskServiceToRemove(name);
    if (error != SvcNoError) {
        // Gone already: what it left in the registry goes too. A manager that cannot be asked
        // leaves everything as it is.
        if (error == SvcMissing) RemoveLoadServiceKeys(name);
        return TRUE;
    }
    if (!ServiceDelete(name)) DebugLog().PrintLine("DeleteAutoLoadService : '%s' %d", name, GetServiceLastError());
    RemoveLoadServiceKeys(name);
    return TRUE;
}

BOOL DeleteServices()
{
    DebugLog().PrintLine("DeleteServices");
    DeleteAutoLoadService();
    CControllerInfo* info = g_ControllerList;
    if (IsWinNT() && info) DeleteDriverService(CardTypeOf(*info));
    return TRUE;
}

void DeleteDriverService(int type)
{
    if (!IsWinNT()) return;
    char name[kKeyText];
    CopyText(name, sizeof name, GetTypeBaseName(type));
    if (IsBlank(name) || AskServiceToRemove(name) != SvcNoError) return;
    if (!ServiceDelete(name)) DebugLog().PrintLine("DeleteServices : '%s' %d", name, GetServiceLastError());
}

void DeleteSetupKey()
{
    DebugLog().PrintLine("DeleteSetupKey");
    CControllerInfo* info = g_ControllerList;
    if (!info || info->GetNumOfInstalledCtrl() != 0) return;
    // The program entry: on Windows NT 3.51 too, where the installation writes it as well.
    char key[kKeyText];
    if (JoinKeyParts(key, sizeof key, {GetStringByID(2085), GetStringByID(2095), GetStringByID(2073)}))
        RemoveKeyTree(key);
    RemoveRunValues();
    RemoveOptionalEntries(*info);
    if (IsWinNT()) RemoveNtSoftwareTraces(*info);
    RemoveClassKeyValues(*info);
}

void UpdateSetupMarkers(BOOL afterDelete)
{
    DebugLog().PrintLine("UpdateSetupMarkers %d", afterDelete ? 1 : 0);
    CControllerInfo* info = g_ControllerList;
    if (!info) return;
    int index = 0;
    if (!afterDelete && info->FindFirstNewCtrl(&index)) return;
    if (info->FindFirstDisabledCtrl(&index) && info->GetErrorID() == 0) return;
    RegCreateValue(info->RegSoft, GetStringByID(2107), "", 0);
    RegRemoveValue(info->RegSoft, GetStringByID(2109));
    char runKey[kKeyText];
    if (JoinKeyParts(runKey, sizeof runKey, {GetStringByID(2085), GetStringByID(2110)}))
        RegRemoveValue(runKey, GetStringByID(2073));
}

BOOL CopyInfFile()
{
    CControllerInfo* info = g_ControllerList;
    if (!info || !IsInfSystem(*info)) return TRUE;
    char name[kKeyText];
    CopyText(name, sizeof name, GetTypeTable() ? GetTypeTable()->GetInfFile(CardTypeOf(*info)) : "");
    DebugLog().PrintLine("CopyInfFile");
    if (!IsPlainFileName(name) || !FileExists(GetProgramDir(), name)) return FALSE;
    DebugLog().PrintLine("default INF-File gefunden");

    char infDir[kFilePath], recordKey[kKeyText], recorded[kKeyText] = "", target[kFilePath];
    char source[kFilePath], copy[kFilePath];
    bool known = GetInfDirectory(infDir, sizeof infDir) && GetInfRecordKey(*info, recordKey, sizeof recordKey);
    if (known) RegGetValue(recordKey, GetStringByID(2092), recorded);
    if (!known || !GetInfCopyDirectory(infDir, recorded, target, sizeof target) ||
        !JoinPath(GetProgramDir(), name, source, sizeof source) || !JoinPath(target, name, copy, sizeof copy)) {
        DebugLog().PrintLine("\"%s\" nicht kopiert!", name);
        return FALSE;
    }
    char old[kFilePath];
    if (IsPlainFileName(recorded) && JoinPath(target, recorded, old, sizeof old)) KillFile(old);
    // The system keeps OEM INF files in "other"; it may not have made the folder yet.
    if (!DirectoryExists(target)) CreateDirectoryPath(target);
    if (!CopyFileWhole(source, copy)) {
        DebugLog().PrintLine("\"%s\" nicht kopiert!", name);
        return FALSE;
    }
    SetFileAttributesA(copy, FILE_ATTRIBUTE_ARCHIVE);

    RegCreateValue(recordKey, GetStringByID(2092), name, 0);
    CopyText(info->InfFileName, sizeof info->InfFileName, name);
    if (info->AktController >= 0 && info->AktController < kRecords)
        CopyText(info->CurrentCards[info->AktController].InfFileName, sizeof info->InfFileName, name);
    PatchInfFile(copy, info->CardType);
    return TRUE;
}

void PatchInfFile(const char* path, int type)
{
    DebugLog().PrintLine("PatchInfFile '%s' %d", path ? path : "", type);
    CControllerInfo* info = g_ControllerList;
    if (!info || !IsInfSystem(*info) || IsBlank(path)) return;
    char keyName[kKeyText];
    if (type == 32 || type == 37) {
        // Both type IDs share the sections of both key names.
        CopyText(keyName, sizeof keyName, GetTypeKeyName(32));
        PatchInfForKeyName(path, keyName, *info);
        CopyText(keyName, sizeof keyName, GetTypeKeyName(37));
        PatchInfForKeyName(path, keyName, *info);
    } else {
        CopyText(keyName, sizeof keyName, GetTypeKeyName(type));
        PatchInfForKeyName(path, keyName, *info);
    }
    DeleteFileListSections(path);
}

void DeleteOldCapiDLLs(const char* directory)
{
    DebugLog().PrintLine("DeleteOldCapiDLLs()");
    for (const char* name : {"CAPI.DLL", "CAPI20.DLL", "CAPI2032.DLL"}) {
        char path[261];
        JoinPath(directory, name, path, sizeof path);
        KillFile(path);
    }
}

namespace {

// Reads one line of file to its end and tells whether it holds pattern (lower case, without
// blanks) with no ';' in front of it, blanks removed and case ignored: anywhere in the line,
// however long, while a comment line stays a comment to its end. *more becomes false at the end
// of the file.
bool LineHoldsActivePattern(FILE* file, const char* pattern, bool* more)
{
    const size_t length = strlen(pattern);
    char window[520];  // the last characters read, as many as the pattern has
    size_t filled = 0;
    size_t read = 0;                  // characters read that are no blanks
    size_t firstSemicolon = SIZE_MAX;
    bool found = false;
    int c = 0;
    while ((c = getc(file)) != EOF && c != '\n') {
        char lower = ToLowerChar(static_cast<char>(c));
        if (IsBlankChar(lower) || found || length == 0 || length > sizeof window) continue;
        if (lower == ';' && firstSemicolon == SIZE_MAX) firstSemicolon = read;
        ++read;
        if (filled == length) memmove(window, window + 1, --filled);
        window[filled++] = lower;
        found = filled == length && memcmp(window, pattern, length) == 0 &&
                (firstSemicolon == SIZE_MAX || firstSemicolon >= read - length);
    }
    *more = c != EOF;
    return found;
}

}  // namespace

BOOL IniKeyEdit(const char* file, const char* key, const char* value, int mode)
{
    DebugLog().PrintLine("IniKeyEdit '%s','%s','%s',%d", file ? file : "", key ? key : "", value ? value : "", mode);
    if (IsBlank(file)) return FALSE;
    StreamHandle in(fopen(file, "r"));
    if (!in) return FALSE;
    char pattern[520];
    CopyText(pattern, sizeof pattern, key);
    AppendText(pattern, sizeof pattern, "=");
    AppendText(pattern, sizeof pattern, value);
    ToLowerText(pattern);
    BOOL found = FALSE;
    if (mode == 1) {
        bool more = true;
        while (!found && more) found = LineHoldsActivePattern(in.Get(), pattern, &more);
    }
    return found;
}
