#include "app/startup.h"

#include <commctrl.h>

#include <cstring>
#include <new>

#include "app/dialogs.h"
#include "app/libsearch.h"
#include "app/rollback.h"
#include "app/sequences.h"
#include "app/services/msgbox.h"
#include "app/services/waitwindow.h"
#include "app/stage/mainwnd.h"
#include "app/unattended/unattended.h"
#include "infra/debugfile.h"
#include "infra/environment.h"
#include "infra/fileutil.h"
#include "infra/journal.h"
#include "infra/msgboxseam.h"
#include "infra/msglookup.h"
#include "infra/safeformat.h"
#include "infra/strtable.h"
#include "infra/textutil.h"
#include "model/controllerinfo.h"
#include "model/ctrltypes.h"
#include "model/oldinst.h"
#include "model/resmap.h"
#include "registry/regaccess.h"
#include "sysconfig/deinstall.h"
#include "sysconfig/regwrite.h"
#include "sysconfig/removal.h"
#include "sysconfig/services.h"
#include "sysconfig/uninstall.h"

namespace {

// A second start finds the first one by this name, so it must be the same text in every copy of
// the program that should exclude the others.
const char kSemaphoreName[] = "ZEV Setup Tool";
const size_t kCommandLine = 256;  // the command line is kept to 255 characters

bool SystemLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != FALSE; }

// A second start: bring the running instance and its page to the front.
void HandOverToRunningInstance()
{
    // Null when the first instance has no main window, as in an unattended run or before it has
    // created one. The second start then simply ends.
    HWND running = FindWindowA(kMainWindowClass, nullptr);
    if (!running) return;
    WINDOWPLACEMENT placement = {};
    // GetWindowPlacement fails unless the length is filled in before the call.
    placement.length = sizeof placement;
    // A normal or maximized window keeps its placement; restoring it as well would shrink a
    // maximized one.
    if (GetWindowPlacement(running, &placement) && placement.showCmd == SW_SHOWMINIMIZED) {
        placement.showCmd = SW_RESTORE;
        SetWindowPlacement(running, &placement);
    }
    SetForegroundWindow(running);
    SetActiveWindow(running);
    SendMessageA(running, kMsgBringToFront, 0, 0);
}

// The guard rests on the existence of the name, not on the count: no code here waits for the
// semaphore. The system drops the name when the last handle to it is closed, and from then on a
// new start counts as the first again.
void ReleaseSemaphoreHandle(HANDLE semaphore)
{
    ReleaseSemaphore(semaphore, 1, nullptr);
    CloseHandle(semaphore);
}

// Minds upper and lower case and knows no word limits: "-SetSPID" is also found inside
// "-SetSPID1". The order of the tests in GetProgramMode depends on this.
bool Contains(const char* text, const char* part) { return strstr(text, part) != nullptr; }

// A refused command line: message 1007, and the program goes on in InstallMode.
int RefuseCommandLine()
{
    ShowWarning(nullptr, 1007);
    // NoMode stays set until InfoOpen has read setup.ini and only then turns into InstallMode.
    return NoMode;
}

// Called after the recognised switch has been cut out, so a hit means that the command line asks
// for a second mode.
bool RemainsAny(const char* text, std::initializer_list<const char*> switches)
{
    for (const char* s : switches)
        if (Contains(text, s)) return true;
    return false;
}

// A failed query is passed on in queried. Without that flag a record of zeros would look like
// platform 0, which is VER_PLATFORM_WIN32s.
WindowsVersionRecord SystemVersion()
{
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof info;  // 148
    WindowsVersionRecord version = {};
    version.queried = GetVersionExA(&info) != FALSE;
    version.platformId = info.dwPlatformId;
    version.major = info.dwMajorVersion;
    version.minor = info.dwMinorVersion;
    version.build = info.dwBuildNumber;
    return version;
}
// The query goes through a pointer so that SetVersionQuery can put another source in its place;
// the program path below works in the same way.
VersionQuery g_VersionQuery = SystemVersion;

DWORD SystemProgramPath(char* buffer, DWORD size) { return GetModuleFileNameA(nullptr, buffer, size); }
ProgramPathQuery g_ProgramPathQuery = SystemProgramPath;

// Shown when the program directory cannot be had. The message table lies in that directory,
// so the text cannot come from there.
void RefuseProgramPath(HWND owner)
{
    DebugLog().PrintLine("%s", kProgramPathTooLong);
    ShowSystemMessageBox(owner, kProgramPathTooLong, "Error", kMbIconWarning | kMbOk);
}

// Searches a lower-case copy, so "-Restore" counts too, while the caller's text keeps its case for
// GetProgramMode, whose switches must match exactly.
bool IsRestoreStart(const char* commandLine)
{
    char lowerCase[kCommandLine];
    CopyText(lowerCase, sizeof lowerCase, commandLine);
    ToLowerText(lowerCase);
    return Contains(lowerCase, "-restore");
}

}  // namespace

// The 254 in the text is the buffer of DetermineProgramDirectory, 255 bytes, less the terminating
// null; change both together. A hex escape takes in every hex digit that follows it, so a letter
// from a to f right after one would need a split string.
const char kProgramPathTooLong[] =
    "Der Pfad des Setup-Programms ist l\xe4nger als 254 Zeichen. Bitte starten Sie Setup aus einem "
    "k\xfcrzeren Pfad.\n\n"
    "The path of the setup program is longer than 254 characters. Please start Setup from a "
    "shorter path.";

// Null puts the system's own query back.
void SetVersionQuery(VersionQuery query) { g_VersionQuery = query ? query : SystemVersion; }
void SetProgramPathQuery(ProgramPathQuery query) { g_ProgramPathQuery = query ? query : SystemProgramPath; }

// Sets the program directory with its trailing backslash: "C:\Tool\setup.exe" gives "C:\Tool\".
// When the path is unknown, cut or without a backslash, the directory is set to empty and the
// result is false. A path of 254 characters is accepted; one of 255 fills the buffer and is
// refused.
bool DetermineProgramDirectory()
{
    char programPath[255];
    DWORD length = g_ProgramPathQuery(programPath, sizeof programPath);
    // A path that does not fit comes back cut (its length equals the buffer size).
    bool known = length > 0 && length < sizeof programPath;
    char* slash = nullptr;
    if (known) {
        // The length is below the buffer size here, so the index is in range, and the text is
        // terminated whatever the query did.
        programPath[length] = '\0';
        slash = strrchr(programPath, '\\');
    }
    if (!slash) {
        SetProgramDir("");
        return false;
    }
    slash[1] = '\0';
    SetProgramDir(programPath);
    return true;
}

// Runs before InfoOpen, hence without g_ControllerList and without the checks made there. The
// directories are set before the clean-up is started.
bool StartRestoreCleanUp()
{
    if (!DetermineProgramDirectory()) {
        RefuseProgramPath(nullptr);
        return false;
    }
    FetchSystemDirectories();
    StartClearDex(ClearRestore, false);
    return true;
}

// An installation started from the install directory itself (the installed copy of the program)
// changes the configuration instead.
int ModeInTheInstallDirectory(int mode, const char* installPath)
{
    // A blank install path names no directory to compare with, so the mode stays.
    if (mode != InstallMode || IsBlank(installPath)) return mode;
    char programDir[261];
    CopyText(programDir, sizeof programDir, GetProgramDir());
    // GetProgramDir ends in a backslash, which would spoil the comparison with an install path
    // written without one. The cut is made on the copy; the shared directory keeps its backslash.
    CutTrailingChar(programDir, '\\');
    return CompareNoCase(programDir, installPath) == 0 ? KonfigMode : mode;
}

namespace {

// The run has made its changes: they stay (a restart may end the program at any moment).
void FinishAndOfferRestart(HWND main)
{
    JournalCommit();
    OfferRestart(main);
}

}  // namespace

// The closing actions after the page sequence of the mode.
int RunModeDispatch(HWND main, HWND capiLogo, HWND busLogo)
{
    CControllerInfo* info = g_ControllerList;
    int result = 0;
    int mode = ModeInTheInstallDirectory(CurrentProgramMode(), info->szInstallPath);
    // Start-up marked the controller of an installation as changed; a configuration changes it
    // only when a page does (as one started with -SetProt): otherwise a user who passed every
    // page as it stood would have the configuration written again and be asked to restart.
    if (mode != CurrentProgramMode()) info->Changed = 0;
    SetCurrentProgramMode(mode);
    if (mode == InstallMode || mode == KonfigMode) {
        result = InstallDlgSequence(main, capiLogo, busLogo);
        DebugLog().PrintLine("InstallDlgSequence=%d", result);
        mode = CurrentProgramMode();
        if (result == NavNext && mode != DeinstallMode) {
            UpdateSetupMarkers(FALSE);
            int newIndex = 0;
            if (info->Changed) {
                CopyInfFile();
                if (IsBlank(info->szUninstDir) || info->FindFirstNewCtrl(&newIndex)) {
                    FinishAndOfferRestart(main);
                } else {
                    WriteUninstallList(false);
                    WbCorrectSomeEntries();
                    bool passiveProtocolChange = info->ChangedProtocol && IsPassiveType(info->CardType);
                    StartClearDex(passiveProtocolChange ? ClearAfterChange : ClearAfterInstall, true, main);
                }
            } else if (IsWinNT() && GetTypeBusClass(info->CardType) == BusIsaPnP) {
                CopyInfFile();
                if (!IsBlank(info->szUninstDir) && !info->FindFirstNewCtrl(&newIndex)) {
                    WriteUninstallList(false);
                    WbCorrectSomeEntries();
                    StartClearDex(ClearAfterInstall, true, main);
                }
            }
            return result;
        }
        if (result == NavCancel && IsWinNT() && GetServiceLastError() == SvcMissing) ShowWarningPrefixed(main, 1055);
    } else if (mode != DeleteMode && mode != DeinstallMode) {
        // The SPID modes; TestSPIDMode and any other mode run nothing.
        if (mode == SetSPIDMode || mode == SetSPIDMode1) ChangeSPIDandDNDlgSequence(1);
        if (mode == SetSPIDMode2) ChangeSPIDandDNDlgSequence(2);
        return NavNext;
    }
    // The delete completion, also for a removal chosen on the mode page that ended with 1.
    if (CurrentProgramMode() == DeleteMode) result = DeleteDlgSequence(main, capiLogo, busLogo);
    if (result != NavNext) return result;
    if (info->GetNumOfInstalledCtrl() != 0) {
        if (IsBlank(info->szUninstDir)) {
            FinishAndOfferRestart(main);
        } else {
            WriteUninstallList(false);
            UpdateSetupMarkers(TRUE);
            StartClearDex(ClearAfterChange, true, main);
        }
    } else {
        DebugLog().PrintLine("kein Controller mehr");
        RemoveInstalledSoftware(main);
    }
    return result;
}

// Works on the record alone and asks the system nothing, so any version can be passed in.
int ClassifyWindowsVersion(const WindowsVersionRecord& version)
{
    if (!version.queried) return WinUnknown;
    switch (version.platformId) {
    case VER_PLATFORM_WIN32s:
        return Win3x32s;
    case VER_PLATFORM_WIN32_WINDOWS: {
        // 0x040A07CE becomes 1998, which is above all three limits and with version 4.10 gives
        // Win98. Unmasked, the version bits would lift every build above the limits. Builds 1081
        // to 1111 give Win95b20 and 1112 to 1500 Win95b21; a higher build with version 4.0 stays
        // WinUnknown.
        DWORD build = version.build & 0xFFFF;  // the high word holds the version on this family
        if (build <= 1080) return Win95;
        if (build <= 1111) return Win95b20;
        if (build <= 1500) return Win95b21;
        if (version.major > 4 || (version.major == 4 && version.minor >= 10)) return Win98;
        return WinUnknown;
    }
    case VER_PLATFORM_WIN32_NT:
        switch (version.major & 0xFF) {
        case 4: return WinNT40;
        case 5: return WinNT50;
        default: return WinNT351;
        }
    default:
        return WinUnknown;
    }
}

int GetWindowsVersion() { return ClassifyWindowsVersion(g_VersionQuery()); }

// Finds the mode and cuts its switch out of commandLine, which the caller sees changed. The tests
// run in a fixed order, and a second mode switch refuses the whole line: "-Delete -Test" loses
// "-Delete", still holds "-Test", and gives message 1007 and NoMode.
int GetProgramMode(char* commandLine)
{
    DebugLog().PrintLine("GetProgramMode: '%s'", commandLine);
    char* text = commandLine;
    if (Contains(text, "-Delete")) {
        RemoveSubText(text, "-Delete");
        // "SetSPID" is searched without its hyphen and digit, so one entry covers all three SPID
        // switches.
        return RemainsAny(text, {"-SetProt", "-Test", "SetSPID"}) ? RefuseCommandLine() : DeleteMode;
    }
    if (Contains(text, "-SetProt")) {
        RemoveSubText(text, "-SetProt");
        return RemainsAny(text, {"-Delete", "-Test", "SetSPID"}) ? RefuseCommandLine() : KonfigMode;
    }
    if (Contains(text, "-Test")) {
        RemoveSubText(text, "-Test");
        return RemainsAny(text, {"-SetProt", "-Delete", "SetSPID"}) ? RefuseCommandLine() : TestSPIDMode;
    }
    // The numbered switches must come before the plain one: tested first, "-SetSPID" would match
    // "-SetSPID1" and leave a stray "1" behind.
    for (const auto& spid : {std::make_pair("-SetSPID1", SetSPIDMode1), std::make_pair("-SetSPID2", SetSPIDMode2)}) {
        if (!Contains(text, spid.first)) continue;
        RemoveSubText(text, spid.first);
        if (RemainsAny(text, {"-SetProt", "-Delete", "-Test", "SetSPID"})) return RefuseCommandLine();
        // These two modes work on one named controller. A negative index means that no usable name
        // follows "-Ctrl", and the command line is refused.
        int index = GetCtrlName(text, "-Ctrl");
        if (index < 0) return RefuseCommandLine();
        if (g_ControllerList) g_ControllerList->AktController = index;
        return spid.second;
    }
    if (Contains(text, "-SetSPID")) {
        RemoveSubText(text, "-SetSPID");
        return RemainsAny(text, {"-SetProt", "-Delete", "-Test", "SetSPID"}) ? RefuseCommandLine() : SetSPIDMode;
    }
    if (IsBlank(text)) return NoMode;
    // The help switch is no wrong command line: InfoOpen shows the help for it.
    if (Contains(text, "-?")) return NoMode;
    // Large enough for the longest case: 255 characters of command line, 16 of fixed text and the
    // terminating null make 272.
    char warning[300];
    char word[kCommandLine];
    CopyText(word, sizeof word, text);
    FormatText(warning, sizeof warning, "CmdLine Error:'%s'", word);
    ShowWarning(nullptr, 0, warning);
    return NoMode;
}

namespace {

// Steps of InfoOpen. Each shows its refusal itself and returns false when start-up ends there.

// The program directory comes first: the message table of every refusal, setup.ini and the
// maker's libraries lie there. Without it they would be taken from the current directory, which
// may hold another medium. Then the system.
bool FindProgramDirectoryAndSystem(HWND mainWindow)
{
    if (!DetermineProgramDirectory()) {
        RefuseProgramPath(mainWindow);
        return false;
    }
    SetOsId(GetWindowsVersion());
    if (GetOsId() != WinUnknown) return true;
    g_ControllerList = new (std::nothrow) CControllerInfo;  // for the message table of the refusal
    ShowWarning(mainWindow, 1008);
    return false;
}

// "-Log" opens the log; so does an unattended run, which logs every answer. The answer file is
// read (or the record file made) before anything is changed.
bool OpenLogAndUnattendedRun(char* commandLine)
{
    bool logSwitch = Contains(commandLine, "-Log");
    if (logSwitch) RemoveSubText(commandLine, "-Log");
    if (logSwitch || IsAnswering()) {
        if (!DebugLog().Open("zev.log", true)) {
            DebugLog().ShowError();
            return false;
        }
        DebugLog().SetAutoFlush(true);
    }
    return StartUnattendedRun();
}

// The controller info object, which loads the message table.
bool CreateControllerInfo(HWND mainWindow)
{
    g_ControllerList = new (std::nothrow) CControllerInfo;
    if (!g_ControllerList) {
        DebugLog().PrintLine("CControllerInfo error!");
        ShowSystemMessageBox(mainWindow, "CControllerInfo error!", "Error", kMbIconWarning | kMbOk);
        return false;
    }
    CStringTable* table = g_ControllerList->m_strTable;
    if (table && !table->HasError()) return true;
    const char* error = table ? table->GetErrorText() : "CStringTable error!";
    DebugLog().PrintLine("%s", error);
    ShowSystemMessageBox(mainWindow, error, "Error", kMbIconWarning | kMbOk);
    return false;
}

// The program mode from the command line; "-?" shows the help and ends the run.
bool TakeProgramMode(HWND mainWindow, char* commandLine)
{
    SetCurrentProgramMode(GetProgramMode(commandLine));
    DebugLog().PrintLine("InfoOpen: '%s'", commandLine);
    if (!Contains(commandLine, "-?")) return true;
    ShowHelp(mainWindow, 601);
    return false;
}

// setup.ini of the medium, read under the wait window. A removal goes on without it.
bool ReadSetupConfiguration(HWND mainWindow)
{
    SetWaitCursor(true);
    HWND wait = CreateModelessWindow("Warten", 125, mainWindow);
    FetchSystemDirectories();
    if (!FileExists(GetProgramDir(), "setup.ini", kFileExistenceTest)) {
        CloseWaitWindow(wait);
        ShowWarning(mainWindow, 1001);
        return false;
    }
    char iniPath[261];
    JoinPath(GetProgramDir(), "setup.ini", iniPath, sizeof iniPath);
    bool read = g_ControllerList->GetInformation(iniPath, wait);
    CloseWaitWindow(wait);
    if (read) return true;
    int mode = CurrentProgramMode();
    if (mode == DeleteMode || mode == DeinstallMode) return true;
    g_ControllerList->ReportError(mainWindow, TRUE, FALSE);
    return false;
}

// The log that setup.ini asks for; the mode without a switch becomes InstallMode.
bool SettleLogAndMode()
{
    if (g_ControllerList->IsLogFileEnabled() && !DebugLog().Open("zev.log", true)) {
        DebugLog().ShowError();
        return false;
    }
    if (CurrentProgramMode() == NoMode) SetCurrentProgramMode(InstallMode);
    if (CurrentProgramMode() == InstallMode) g_ControllerList->Changed = 1;
    if (DebugLog().IsOpen()) {
        DebugLog().PrintLine("Programm Modus: %s", GetModeName(CurrentProgramMode()));
        DebugLog().PrintLine("Betriebssystem: >>>> %s <<<<", GetOsName(GetOsId()));
    }
    return true;
}

// The medium is built for Windows NT or for the Windows 95 family.
bool CheckMediumPlatform(HWND mainWindow)
{
    int mediumOs = g_ControllerList->GetIniOS();
    if (mediumOs == CIniInfo::IniOsWinNT && !IsWinNT()) {
        ShowWarning(mainWindow, 1013);
        return false;
    }
    if (mediumOs != CIniInfo::IniOsWinNT && IsWinNT()) {
        ShowWarning(mainWindow, 1012);
        return false;
    }
    return true;
}

// The switch that asked for a change of an installed configuration, or null for the other modes.
const char* ConfigurationSwitch(int mode)
{
    switch (mode) {
    case KonfigMode:   return "-SetProt";
    case SetSPIDMode:  return "-SetSPID";
    case SetSPIDMode1: return "-SetSPID1";
    case SetSPIDMode2: return "-SetSPID2";
    default:           return nullptr;
    }
}

// A change of the configuration needs a controller whose configuration there is: on a machine
// with nothing installed it would write the product's keys for a controller that is not there
// (an uninstall entry for a setup.exe that does not exist, a driver service without its file).
// Refused before anything is changed (message 1063).
bool CheckSomethingToConfigure(HWND mainWindow)
{
    const char* change = ConfigurationSwitch(CurrentProgramMode());
    if (!change || g_ControllerList->GetNumOfInstalledCtrl() != 0) return true;
    char text[1024];
    FormatMessageArgs(text, sizeof text, GetStringByID(1063), {change});
    ShowWarning(mainWindow, 1063, text);
    return false;
}

// An old installation must be removed first; controllers of another driver stop us too.
bool CheckEarlierInstallations(HWND mainWindow)
{
    if (!CheckForOldVersions()) {
        ShowWarning(mainWindow, 1014);
        if (AskYesNo(mainWindow, 1016) == IDYES) {
            RemoveOldInstallation();
            // The removal of the older software is what the user asked for: it stays, although
            // the run ends here.
            JournalCommit();
        }
        return false;
    }
    if (CheckDriver()) return true;
    ShowWarning(mainWindow, 1017);
    return false;
}

// The message that refuses the medium's driver model on this system, or 0.
int DriverModelRefusal(int driverKind, int osId)
{
    bool win95 = osId == Win95 || osId == Win95b20 || osId == Win95b21;
    switch (driverKind) {
    case CIniInfo::DriverVxd: return IsWinNT() ? 1048 : 0;
    case CIniInfo::DriverSys: return win95 ? 1049 : 0;
    case CIniInfo::DriverWdm: return win95 || osId == WinNT351 || osId == WinNT40 ? 1050 : 0;
    default:                  return 0;
    }
}

bool CheckDriverModel(HWND mainWindow)
{
    int refusal = DriverModelRefusal(g_ControllerList->GetDriverKind(), GetOsId());
    if (refusal == 0) return true;
    ShowWarning(mainWindow, refusal);
    return false;
}

}  // namespace

bool InfoOpen(HWND mainWindow, char* commandLine)
{
    if (!FindProgramDirectoryAndSystem(mainWindow)) return false;
    if (!OpenLogAndUnattendedRun(commandLine)) return false;
    if (!CreateControllerInfo(mainWindow)) return false;
    // A run that was killed is undone before this one looks at the machine.
    RecoverAndBeginJournal(mainWindow);
    if (!TakeProgramMode(mainWindow, commandLine)) return false;
    if (!ReadSetupConfiguration(mainWindow)) return false;
    if (!SettleLogAndMode()) return false;
    if (!CheckMediumPlatform(mainWindow)) return false;
    if (!CheckSomethingToConfigure(mainWindow)) return false;
    if (!CheckEarlierInstallations(mainWindow)) return false;
    if (IsWinNT()) QResOpen();
    if (!CheckDriverModel(mainWindow)) return false;
    if (DebugLog().IsOpen()) g_ControllerList->ShowAllCtrl(TRUE);
    return true;
}

// Also runs after a failed InfoOpen and after a "-restore" start, when g_ControllerList can still
// be null; deleting null does nothing. The log is closed last, so the steps before it can still
// write to it.
void InfoClose()
{
    DebugLog().PrintLine("InfoClose");
    if (IsWinNT()) QResClose();
    RegCloseWriteKey();
    RegCloseReadKey();
    ReleaseStringRing();
    delete g_ControllerList;
    g_ControllerList = nullptr;
    if (g_DebugFile) {
        g_DebugFile->Close();
        delete g_DebugFile;
        g_DebugFile = nullptr;
    }
}

int RunSetup(HINSTANCE instance, const char* systemCommandLine)
{
    TakeCurrentDirectoryOutOfLibrarySearch();
    SetLeadByteTest(SystemLeadByte);

    HANDLE semaphore = CreateSemaphoreA(nullptr, 0, 1, kSemaphoreName);
    if (semaphore && GetLastError() == ERROR_ALREADY_EXISTS) {
        HandOverToRunningInstance();
        ReleaseSemaphoreHandle(semaphore);
        MessageBeep(MB_OK);
        return 0;
    }

    g_DebugFile = new (std::nothrow) CDebugFile;
    if (!g_DebugFile) {
        ShowWarning(nullptr, 0, "CDebugFile error!");
        return 0;
    }

    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    if (!InitCommonControlsEx(&controls)) InitCommonControls();

    char commandLine[kCommandLine];
    CopyText(commandLine, sizeof commandLine, systemCommandLine);
    TakeUnattendedSwitches(commandLine);
    if (IsRestoreStart(commandLine)) {
        bool started = StartRestoreCleanUp();
        ReleaseSemaphoreHandle(semaphore);
        InfoClose();
        return started ? 0 : -1;
    }

    // An unattended run shows no window at all: the pages and boxes are answered from the file.
    bool answering = IsAnswering();
    HWND main = answering ? nullptr : CreateMainWindow("", "", instance);
    if (!InfoOpen(main, commandLine)) {
        // A start that was refused changed nothing but what start-up cleans up: undone silently.
        MarkStartUpChanges();
        EndRunChanges(main, false);
        int code = answering ? UnattendedExitCode(false, 0) : -1;
        StopUnattendedRun();
        InfoClose();
        ReleaseSemaphoreHandle(semaphore);
        if (main) DestroyWindow(main);
        if (!answering) MessageBeep(MB_OK);
        return code;
    }

    MarkStartUpChanges();
    SetWindowTextA(main, GetCtrlDisplayName(g_ControllerList->GetSetupCardType()));
    SendMessageA(main, kMsgSetSubText, 0, reinterpret_cast<LPARAM>(g_ControllerList->GetAddText()));
    SendMessageA(main, kMsgSetCopyRight, 0, reinterpret_cast<LPARAM>(g_ControllerList->GetCopyRight()));
    InvalidateRect(main, nullptr, TRUE);

    HWND capiLogo = CreateModelessWindow("CAPI-Logo", 104, main);
    HWND busLogo = nullptr;
    switch (GetTypeBusClass(g_ControllerList->GetSetupCardType())) {
    case BusPci: busLogo = CreateModelessWindow("PCI-Logo", 133, main); break;
    case BusUsb: busLogo = CreateModelessWindow("USB-Logo", 1538, main); break;
    default: break;
    }

    int result = RunModeDispatch(main, capiLogo, busLogo);
    // A run that did not finish leaves the machine as it was.
    RunChanges changes = EndRunChanges(main, result == NavNext);
    if (answering) NoteRunChanges(changes != RunChanges::Kept, changes == RunChanges::Undone);
    int code = answering ? UnattendedExitCode(true, result) : 0;
    StopUnattendedRun();

    if (busLogo) DestroyWindow(busLogo);
    if (capiLogo) DestroyWindow(capiLogo);
    if (main) DestroyWindow(main);
    InfoClose();
    // Last: the clean-up program waits for the semaphore to go before it deletes this program.
    ReleaseSemaphoreHandle(semaphore);
    return code;
}
