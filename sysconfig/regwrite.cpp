#include "sysconfig/regwrite.h"

#include <cstring>

#include "app/services/msgbox.h"
#include "app/services/waitwindow.h"
#include "infra/debugfile.h"
#include "infra/environment.h"
#include "infra/fileutil.h"
#include "infra/msglookup.h"
#include "infra/safeformat.h"
#include "infra/textutil.h"
#include "model/controllerinfo.h"
#include "model/ctrltypes.h"
#include "registry/keypath.h"
#include "registry/regaccess.h"
#include "sysconfig/keywriter.h"
#include "sysconfig/services.h"

namespace {

const size_t kPath = 256;      // key paths and names: 255 characters
const size_t kLine = 1024;     // command lines written as values: up to 1023 characters

const char* Msg(unsigned id) { return GetStringByID(id); }

ConfigurationWriter g_ConfigurationWriter;

// The wait window of the write: wait cursor on, window 135 with message 68; closed (which also
// switches the cursor off) by Close or at the end of the scope.
class WriteWaitWindow {
public:
    explicit WriteWaitWindow(HWND parent)
    {
        m_Window = OpenWaitWindow(parent, Msg(68));
    }
    ~WriteWaitWindow() { Close(); }
    WriteWaitWindow(const WriteWaitWindow&) = delete;
    WriteWaitWindow& operator=(const WriteWaitWindow&) = delete;
    void Close()
    {
        if (m_Closed) return;
        m_Closed = true;
        CloseWaitWindow(m_Window);
    }

private:
    HWND m_Window = nullptr;
    bool m_Closed = false;
};

// dir joined with the program of message programId, a blank and switches; false when it does
// not fit into line (kLine bytes), which a path of up to 260 characters always does.
bool BuildCommandLine(char* line, const char* dir, unsigned programId, const char* switches)
{
    char program[kLine];
    if (!JoinPath(dir, Msg(programId), program, sizeof program)) return false;
    // The blank join, in a buffer that holds the longest install path with its switches.
    if (IsBlank(switches)) return CopyText(line, kLine, program);
    return FormatText(line, kLine, "%s %s", program, switches);
}

// The autostart line of all controllers: the loader, a blank and message 5509.
bool BuildAutostartLine(const CControllerInfo& info, char* line)
{
    return BuildCommandLine(line, info.szInstallPath, 5001, Msg(5509));
}

void WriteCommandLine(const char* key, const char* name, const char* line, bool built)
{
    if (built)
        WriteTextValue(key, name, line);
    else
        DebugLog().PrintLine("Befehlszeile zu lang: '%s'", name ? name : "");
}

// ---------------------------------------------------------------------------- key A (RegSoft)

// The first rows of key A on Windows NT.
void WriteSoftwareIdentity(CControllerInfo& info)
{
    const char* keyA = info.RegSoft;
    WriteTextValue(keyA, "", info.GetManuClass());
    WriteTextValue(keyA, Msg(2017), Msg(2019));
    WriteNumberValue(keyA, Msg(2021), info.GetNumOfCtrlSlots());
    WriteTextValue(keyA, Msg(2023), GetTypeBaseName(info.CardType));
    WriteTextValue(keyA, Msg(2022), info.CAPI_Identifier);
}

void WriteProgramGroup(CControllerInfo& info)
{
    if (strcmp(info.GetProgGroup(), Msg(2020)) != 0) WriteTextValue(info.RegSoft, Msg(2121), info.GetProgGroup());
}

// The class installer and its entry in the 16-bit DLL list (name and data: the text before the
// first comma).
void WriteClassInstaller(CControllerInfo& info)
{
    if (!info.HasClassInstaller()) return;
    const char* installer = info.GetClassInstaller();
    WriteTextValue(info.RegSoft, Msg(2138), installer);
    const char* comma = strchr(installer, ',');
    if (!comma) {
        DebugLog().PrintLine("\nFehler Known16DLLs!\n");
        return;
    }
    char dllName[kPath], listKey[kPath];
    size_t length = static_cast<size_t>(comma - installer);
    if (length >= sizeof dllName || !JoinMessagePath(listKey, sizeof listKey, Msg(2079), 2140)) return;
    memcpy(dllName, installer, length);
    dllName[length] = '\0';
    WriteTextValue(listKey, dllName, dllName);
}

// The additional CAPI mapping driver service.
void WriteCapiMapService(CControllerInfo& info)
{
    if (!info.IsAddInfo0Bit8()) return;
    char key[kPath];
    if (!CreateKeyBelow(Msg(2000), Msg(2141), key, sizeof key)) return;
    WriteTextValue(key, "ImagePath", "\\SystemRoot\\System32\\Drivers\\capimap.sys");
    WriteNumberValue(key, Msg(2066), 1);
    WriteNumberValue(key, Msg(2014), 1);
    WriteNumberValue(key, Msg(2065), 1);
}

// Key A after the autostart lines: language, version, class installer, driver, install path.
void WriteSoftwareSettings(CControllerInfo& info)
{
    const char* keyA = info.RegSoft;
    WriteTextValue(keyA, Msg(2027), Msg(info.GetLanguage() == 1 ? 2029 : 2028));
    WriteTextValue(keyA, Msg(2024), Msg(2025));
    WriteClassInstaller(info);
    WriteCapiMapService(info);
    if (info.GetDriverKind() == CIniInfo::DriverWdm)
        WriteTextValue(keyA, "Driver", GetDriverFileName(info.CardType, CIniInfo::DriverWdm));
    WriteTextValue(keyA, Msg(2026), info.szInstallPath);
}

// ------------------------------------------------------------------- key B (the controller)

int BChannelsOf(int type)
{
    if (type == 64) return 1;
    if (type == 80 || type == 81) return 30;
    return 2;
}

// The COM port of a serial link, on every system: the port the user chose is kept, and offered
// again by the next configuration (on Windows NT, where it was not kept, every configuration
// took the first port that opens for a change of the user's and asked for a restart).
void WriteComPort(CControllerInfo& info, const char* keyB)
{
    if (GetTypeBusClass(info.CardType) != BusSerial || info.ComPort == 0) return;
    WriteNumberValue(keyB, Msg(2124), info.ComPort);
}

// The driver entries of the Windows 95 family: kind 3 (wdm) and kind 1 (vxd) exclude each other.
void WriteDriverEntries(CControllerInfo& info, const char* keyB)
{
    int kind = info.GetDriverKind();
    if (kind == 3) {
        DeleteValue(keyB, "DeviceDriver");
        WriteTextValue(keyB, "NTMPDriver", GetDriverFileName(info.CardType, kind));
        WriteTextValue(keyB, "DevLoader", "*ntkern");
    } else if (kind == 1) {
        DeleteValue(keyB, "NTMPDriver");
        WriteTextValue(keyB, "DeviceDriver", GetDriverFileName(info.CardType, kind));
        WriteTextValue(keyB, "DevLoader", "*CONFIGMG");
    }
}

bool IsUsProtocol(int protocol) { return protocol == ProtoNI1 || protocol == Proto5ESS; }

// The setup with the SPID switch of line 1 or 2 and, directly behind it, the controller index.
bool BuildSpidCommand(const CControllerInfo& info, unsigned switchId, char* line)
{
    char switches[kPath];
    return FormatText(switches, sizeof switches, "%s%d", Msg(switchId), info.AktController) &&
           BuildCommandLine(line, info.szInstallPath, 5524, switches);
}

void WriteLineAndSpidCommands(CControllerInfo& info, const char* keyB)
{
    if (info.IsServerEdition())
        WriteTextValue(keyB, Msg(2032), GetProtocolPairName(info.Protocol, info.ServerProtocol));
    else
        DeleteValue(keyB, Msg(2032));
    const unsigned names[2] = {2033, 2034}, switches[2] = {5504, 5505};
    for (int i = 0; i < 2; ++i) {
        if (!IsUsProtocol(info.Protocol)) {
            DeleteValue(keyB, Msg(names[i]));
            continue;
        }
        char line[kLine];
        bool built = BuildSpidCommand(info, switches[i], line);
        WriteCommandLine(keyB, Msg(names[i]), line, built);
    }
}

// ------------------------------------------------------------- key P (the driver parameters)

// The protocol code: "\x00" to "\x07" for the D-channel protocols, "\x00" for every other.
const char* ProtocolCodeText(int protocol)
{
    static const char* const kCodes[] = {"\\x00", "\\x01", "\\x02", "\\x03", "\\x04", "\\x05", "\\x06", "\\x07"};
    return protocol >= ProtoDSS1 && protocol <= ProtoGSM ? kCodes[protocol] : kCodes[0];
}

// The leased line kind of the server edition, or null when none is written for the line kind.
const char* LeasedLineText(int lineKind)
{
    switch (lineKind) {
    case 0: case 6: case 9: return "\\x00";
    case 11: case 12: case 13: return "\\x32";
    case 14: case 15: return "\\x31";
    default: return nullptr;
    }
}

// The parameters of the setup configuration's card type section that the key lacks: a value
// that the user or an earlier run set stays as it is.
void WriteMissingCardTypeValues(CControllerInfo& info, const char* keyP)
{
    for (unsigned i = 0; i < info.m_CardTypeValues.GetCount(); ++i) {
        const CKVEntry* entry = static_cast<const CKVEntry*>(info.m_CardTypeValues.GetAt(i));
        if (!entry || IsBlank(entry->key) || RegValueExists(keyP, entry->key)) continue;
        WriteTextValue(keyP, entry->key, entry->value);
    }
}

void WriteSpidValues(CControllerInfo& info, const char* keyP)
{
    const unsigned names[4] = {2040, 2042, 2039, 2041};
    const char* const values[4] = {info.DN, info.DN2, info.SPID, info.SPID2};
    for (int i = 0; i < 4; ++i) {
        if (IsUsProtocol(info.Protocol))
            WriteTextValue(keyP, Msg(names[i]), values[i]);
        else
            DeleteValue(keyP, Msg(names[i]));
    }
}

void WriteServerLineValues(CControllerInfo& info, const char* keyP)
{
    if (!info.IsServerEdition() || info.ServerProtocol == ProtoP2M) {
        DeleteValue(keyP, Msg(2045));
        DeleteValue(keyP, Msg(2043));
        DeleteValue(keyP, Msg(2044));
        return;
    }
    WriteTextValue(keyP, Msg(2045), "\\x00");
    WriteTextValue(keyP, Msg(2043), "\\x31");
    const char* leased = LeasedLineText(info.ServerProtocol);
    if (leased) WriteTextValue(keyP, Msg(2044), leased);
}

// Key F below key B with the firmware file, key P below F with the parameters.
bool WriteFirmwareAndParameters(CControllerInfo& info, const char* keyB)
{
    char keyF[kPath], keyP[kPath];
    if (!CreateKeyBelow(keyB, Msg(2035), keyF, sizeof keyF)) return false;
    WriteTextValue(keyF, Msg(2036), GetFirmwareFileName(info.CardType, info.Protocol));
    if (!CreateKeyBelow(keyF, Msg(2037), keyP, sizeof keyP)) return false;
    WriteMissingCardTypeValues(info, keyP);
    WriteTextValue(keyP, Msg(2099), info.isAutoCompress ? "\\x01" : "\\x00");
    WriteTextValue(keyP, Msg(2038), ProtocolCodeText(info.Protocol));
    WriteSpidValues(info, keyP);
    WriteServerLineValues(info, keyP);
    return true;
}

// Key B: the controller's subkey of key A.
bool WriteControllerKey(CControllerInfo& info)
{
    char keyB[kPath];
    if (!CreateKeyBelow(info.RegSoft, info.CtrlName, keyB, sizeof keyB)) return false;
    WriteComPort(info, keyB);
    WriteDriverEntries(info, keyB);
    WriteNumberValue(keyB, Msg(2030), BChannelsOf(info.CardType));
    WriteTextValue(keyB, Msg(2031), GetProtocolName(info.Protocol));
    DeleteValue(keyB, Msg(2100));
    WriteNumberValue(keyB, Msg(2100), 0);
    // The controller is configured now.
    info.State = StateEnabled;
    if (info.AktController >= 0 && info.AktController < 4) info.CurrentCards[info.AktController].State = StateEnabled;
    WriteLineAndSpidCommands(info, keyB);
    return WriteFirmwareAndParameters(info, keyB);
}

// ---------------------------------------------------------------- key U (the uninstall entry)

bool WriteUninstallEntry(CControllerInfo& info)
{
    char uninstallRoot[kPath], keyU[kPath], line[kLine];
    // An older system may lack the uninstall list itself (Windows NT 3.51): it is made, as the
    // key below it is.
    if (!JoinMessagePath(uninstallRoot, sizeof uninstallRoot, Msg(2085), 2095) ||
        !CreateKeyWithParents(uninstallRoot, Msg(2073), keyU, sizeof keyU))
        return false;
    WriteTextValue(keyU, Msg(2097), GetCtrlDisplayName(info.CardType));
    // The installed setup program, quoted: the install directory may hold blanks, and the
    // system runs the command line as it stands.
    char program[kLine];
    bool built = JoinPath(info.szInstallPath, Msg(5524), program, sizeof program) &&
                 FormatText(line, sizeof line, "\"%s\" %s", program, Msg(5508));
    WriteCommandLine(keyU, Msg(2096), line, built);
    // What Add/Remove Programs shows beside the name: the setup program's icon and the maker.
    if (built && FormatText(line, sizeof line, "%s,0", program)) WriteTextValue(keyU, Msg(2101), line);
    WriteTextValue(keyU, Msg(2104), Msg(2020));
    return true;
}

// ------------------------------------------------------------------------- the steps around

// Windows NT: the key "SOFTWARE" must be writable; the refusal is shown.
bool IsSoftwareWritable(HWND parent)
{
    if (RegIsKeyAccessible("SOFTWARE", nullptr)) return true;
    char text[kLine];
    FormatMessageArgs(text, sizeof text, Msg(1021), {"SOFTWARE"});
    ShowWarning(parent, 1021, text);
    return false;
}

// Windows NT: key A is created below "SOFTWARE" (its path after the first backslash).
bool CreateSoftwareKey(CControllerInfo& info)
{
    const char* backslash = strchr(info.RegSoft, '\\');
    char created[kPath];
    return backslash && CreateKeyBelow("SOFTWARE", backslash + 1, created, sizeof created);
}

// The driver of the other kind that a wdm driver replaces, in the system and install directories.
void KillVxdDriver(CControllerInfo& info)
{
    const char* vxd = GetDriverFileName(info.CardType, 1);
    char path[kLine];
    if (!IsBlank(GetSystemDir()) && JoinPath(GetSystemDir(), vxd, path, sizeof path)) KillFile(path);
    // A blank install path would name the file in the current directory.
    if (!IsBlank(info.szInstallPath) && JoinPath(info.szInstallPath, vxd, path, sizeof path)) KillFile(path);
}

// Windows 98 installs the USB controller from a driver index that must be built anew.
void KillDriverIndex(CControllerInfo& info)
{
    if (GetOsId() != Win98 || CurrentProgramMode() != InstallMode || info.CardType != 21) return;
    char infDir[kPath], path[kLine];
    RegGetValue(Msg(2085), Msg(2091), infDir);
    // Without a directory the name alone would delete a file of the current directory.
    if (IsBlank(infDir) || !JoinPath(infDir, "drvidx.bin", path, sizeof path)) return;
    KillFile(path);
}

// The write stops at step: what it left behind goes to the log, and the user learns why it
// stopped: the key that could not be created (message 1060; stepKey when the failure came
// before any key was tried, a path that did not fit), or, for the services (stepKey null), that
// the service manager did not create them (message 1055). The service error is then forgotten,
// so that start-up does not show 1055 a second time.
BOOL FailAfterWrites(HWND parent, WriteWaitWindow& wait, const char* step, const char* stepKey)
{
    DebugLog().PrintLine("WriteBackCtrlInfo: %s", step);
    LogWrittenKeys("WriteBackCtrlInfo: bereits geschrieben:");
    wait.Close();
    const char* key = *FailedKey() ? FailedKey() : stepKey;
    if (key) {
        char text[kLine];
        FormatMessageArgs(text, sizeof text, Msg(1060), {key});
        ShowWarning(parent, 1060, text);
    } else {
        ShowWarningPrefixed(parent, 1055);
    }
    ForgetServiceLastError();
    return FALSE;
}

// A write refused before anything was written: the refusal has been shown.
BOOL RefuseWrite(WriteWaitWindow& wait, const char* step)
{
    DebugLog().PrintLine("WriteBackCtrlInfo: %s", step);
    wait.Close();
    return FALSE;
}

}  // namespace

BOOL CheckRights(HWND parent, BOOL show)
{
    DebugLog().PrintLine("CheckRights()");
    if (!IsWinNT()) return TRUE;
    CControllerInfo* info = g_ControllerList;
    if (!info) return TRUE;

    char softwareRoot[256], loadService[256];
    CopyText(softwareRoot, sizeof softwareRoot, GetStringByID(2004));
    JoinPath(GetStringByID(2000), GetStringByID(2005), loadService, sizeof loadService);
    // The keys of the system below which the configuration makes its own (the services, their
    // event logs, the list of load order groups, the uninstall entries) are asked as well: the
    // key class repairs the rights of the product's own keys only, so a refusal of one of these
    // is reported here, before anything is written.
    char services[256], driverEvents[256], programEvents[256], groupOrder[256], uninstall[256];
    CopyText(services, sizeof services, GetStringByID(2000));
    JoinKeyPath(driverEvents, sizeof driverEvents, {services, GetStringByID(2006), GetStringByID(2084)});
    JoinKeyPath(programEvents, sizeof programEvents, {services, GetStringByID(2006), GetStringByID(2007)});
    JoinKeyPath(groupOrder, sizeof groupOrder, {GetStringByID(2079), GetStringByID(2081)});
    JoinKeyPath(uninstall, sizeof uninstall, {GetStringByID(2085), GetStringByID(2095)});
    const char* keys[10] = {"SOFTWARE", softwareRoot, info->RegSoft, info->RegHard, services,
                            driverEvents, groupOrder, uninstall, nullptr, nullptr};
    if (IsActiveType(info->CardType) && !info->IsAddInfo0Bit7()) {
        keys[8] = programEvents;
        keys[9] = loadService;
    }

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
    DebugLog().PrintLine("WriteBackCtrlInfo()");
    if (g_ConfigurationWriter) return g_ConfigurationWriter(parent);
    CControllerInfo* list = g_ControllerList;
    if (!list) return FALSE;
    CControllerInfo& info = *list;
    if (info.State != StateNew && info.Changed == 0) {
        DebugLog().PrintLine("nichts ge\xe4ndert");
        return TRUE;
    }
    if (info.GetDriverKind() == CIniInfo::DriverWdm) KillVxdDriver(info);
    ResetWrittenKeys();
    WriteWaitWindow wait(parent);
    if (!CheckRights(parent, TRUE)) return RefuseWrite(wait, "keine Rechte");
    if (IsWinNT() && !IsSoftwareWritable(parent)) return RefuseWrite(wait, "Softwareschl\xfcssel");
    if (IsWinNT() && !CreateSoftwareKey(info))
        return FailAfterWrites(parent, wait, "Softwareschl\xfcssel", info.RegSoft);
    info.SetCurrentCardToCurCtrl(info.AktController);

    if (IsWinNT()) WriteSoftwareIdentity(info);
    WriteProgramGroup(info);
    WbWriteAutostart();
    WriteSoftwareSettings(info);
    // The keys before went on past a failure; from here on a failure ends the write and is told.
    ForgetFailedKey();
    if (!WriteControllerKey(info)) return FailAfterWrites(parent, wait, "Controllerschl\xfcssel", info.RegSoft);
    if (!WriteUninstallEntry(info)) return FailAfterWrites(parent, wait, "Uninstall-Schl\xfcssel", Msg(2085));

    bool services = CreateServiceEntries() && CreateLoadServiceEntries();
    RegFlushKey(HKEY_LOCAL_MACHINE);
    if (!services) return FailAfterWrites(parent, wait, "Dienste", nullptr);
    KillDriverIndex(info);
    wait.Close();
    return TRUE;
}

void SetConfigurationWriter(ConfigurationWriter writer) { g_ConfigurationWriter = writer; }

void WbWriteAutostart()
{
    CControllerInfo* list = g_ControllerList;
    if (!list || !IsActiveType(list->CardType)) return;
    CControllerInfo& info = *list;
    char autostartKey[kPath], line[kLine];
    // The values go into a subkey that a first installation does not have yet.
    if (!CreateKeyBelow(info.RegSoft, Msg(2111), autostartKey, sizeof autostartKey)) return;
    bool built = BuildAutostartLine(info, line);
    WriteCommandLine(autostartKey, Msg(2113), info.Autostart ? line : "", built || !info.Autostart);

    int activated = info.GetNumOfActivatedCtrl();
    for (int i = 0; i < activated; ++i) {
        char name[kPath], controllerLine[kLine];
        CopyText(name, sizeof name, Msg(2112));
        if (name[0]) name[0] = static_cast<char>(name[0] + i);
        bool lineBuilt = BuildCommandLine(controllerLine, info.szInstallPath, 5001, Msg(5510));
        size_t length = strlen(controllerLine);
        if (lineBuilt && length > 0) controllerLine[length - 1] = static_cast<char>(controllerLine[length - 1] + i);
        WriteCommandLine(autostartKey, name, controllerLine, lineBuilt);
    }

    if (info.GetDriverKind() != 3) return;
    char runKey[kPath];
    if (info.Autostart) {
        // The system's Run key normally exists; without it the value would be lost silently.
        if (!CreateKeyBelow(Msg(2085), Msg(2110), runKey, sizeof runKey)) return;
    } else if (!JoinMessagePath(runKey, sizeof runKey, Msg(2085), 2110)) {
        return;
    }
    if (info.Autostart)
        WriteCommandLine(runKey, Msg(2117), line, built);
    else
        DeleteValue(runKey, Msg(2117));
}

void WbCorrectSomeEntries()
{
    DebugLog().PrintLine("WbCorrectSomeEntries");
    WbWriteAutostart();
    CControllerInfo* info = g_ControllerList;
    if (!info || !IsWin9x() || !info->m_InfInfo.m_KillThemList) return;
    char installedFiles[kPath];
    if (!JoinMessagePath(installedFiles, sizeof installedFiles, Msg(2079), 2090)) return;
    const CFNList& files = *info->m_InfInfo.m_KillThemList;
    for (unsigned i = 0; i < files.GetCount(); ++i) {
        const CFname* entry = static_cast<const CFname*>(files.GetAt(i));
        if (!entry) continue;
        DebugLog().PrintLine("%s", entry->fileName);
        DeleteValue(installedFiles, entry->fileName);
    }
}
