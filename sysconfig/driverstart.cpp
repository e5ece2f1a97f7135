// The driver restart after an installation or a change on Windows NT: stop the load service and
// the driver, start the driver again, run the loader, and read back what the driver reported.

#include <cstring>

#include "app/services/firstpage.h"
#include "app/services/msgbox.h"
#include "app/services/outcome.h"
#include "app/services/pump.h"
#include "app/services/waitwindow.h"
#include "infra/debugfile.h"
#include "infra/environment.h"
#include "infra/handle.h"
#include "infra/msglookup.h"
#include "infra/pathrules.h"
#include "infra/process.h"
#include "infra/safeformat.h"
#include "infra/systemerror.h"
#include "infra/textutil.h"
#include "model/controllerinfo.h"
#include "model/ctrltypes.h"
#include "registry/regaccess.h"
#include "sysconfig/services.h"

namespace {

const int kMaxLoaderArguments = 20;
const size_t kCommandLineSize = 1024;   // what a command line of the setup may hold, with its zero

// The wait window of the restart: opened with the wait cursor, showing which controller is checked.
HWND OpenCheckWindow(HWND parent, int controllerIndex)
{
    char text[1024];
    FormatMessageArgs(text, sizeof text, GetStringByID(67), {controllerIndex + 1});
    HWND wait = OpenWaitWindow(parent, text);
    KeepWindowsDrawn(100);
    return wait;
}

// A stop that failed: logged; a time-out is also told to the user (the change waits for the
// next restart of Windows).
void ReportFailedStop(HWND parent, const char* what, const char* service)
{
    LogServiceFailure(what, service);
    if (GetServiceLastError() != SvcTimeout) return;
    SetWaitCursor(false);
    ShowWarning(parent, 1032);
}

// The driver did not start: the user is told and pointed at the event viewer.
void ReportFailedStart(HWND parent, CControllerInfo& info, const char* driver)
{
    SetWaitCursor(false);
    char text[1024];
    FormatMessageArgs(text, sizeof text, GetStringByID(1033), {driver});
    ShowWarning(parent, 1033, text);
    NoteFailedStep();
    info.SetErrorID(3005);
    // The event viewer comes in front of the wizard; the next page must not force itself over it.
    // It is started from the system directory by its full path: a bare name would be looked for
    // in the medium's and the current directory first.
    if (StartProgramFrom(GetSystemDir(), "eventvwr.exe", SW_SHOWNORMAL))
        ClearFirstPageMarker();
    else
        DebugLog().PrintLine("eventvwr.exe: not started (error %lu)", GetLastError());
}

// The loader's command line as a program path and its words. The program is the loader in the
// installation directory, kept whole even when that directory's name holds blanks; the options
// after it are split at tabs, line feeds and blanks. False when the line does not fit or there
// is no installation directory.
bool BuildLoaderCommandLine(const CControllerInfo& info, char* program, size_t programSize, char* line, size_t size)
{
    // Without an installation directory the bare name would be searched for, the medium's and
    // the current directory first; a name of the message table that leads out of the directory
    // would run another program.
    if (!IsAbsolutePath(info.szInstallPath) || !IsPlainRelativeName(GetStringByID(5001)) ||
        !JoinPath(info.szInstallPath, GetStringByID(5001), program, programSize))
        return false;
    char options[512];
    if (!FormatText(options, sizeof options, "%s %s", GetStringByID(5535), GetStringByID(5500))) return false;

    if (!CopyText(line, size, "\"") || !AppendText(line, size, program) || !AppendText(line, size, "\""))
        return false;
    int words = 1;
    for (char* word = strtok(options, " \t\n"); word && words < kMaxLoaderArguments; word = strtok(nullptr, " \t\n")) {
        if (!AppendText(line, size, " ") || !AppendText(line, size, word)) return false;
        ++words;
    }
    return true;
}

// How a run of the loader ended: its exit code, or, when it could not be started, the system's
// error number of the start.
struct LoaderRun {
    bool started = false;
    DWORD exitCode = 0;
    DWORD startError = 0;
    char program[261] = "";   // the loader's path, for the report of a start that failed
};

// Runs the loader and waits for its end without pumping.
LoaderRun RunLoader(const CControllerInfo& info)
{
    LoaderRun run;
    if (IsBlank(info.szInstallPath) ||
        !JoinPath(info.szInstallPath, GetStringByID(5001), run.program, sizeof run.program))
        CopyText(run.program, sizeof run.program, GetStringByID(5001));
    char line[kCommandLineSize];
    if (!BuildLoaderCommandLine(info, run.program, sizeof run.program, line, sizeof line)) {
        DebugLog().PrintLine("Loader command line not built: '%s'", info.szInstallPath);
        // Without an installation directory there is no loader to start.
        run.startError = IsBlank(info.szInstallPath) ? ERROR_PATH_NOT_FOUND : ERROR_BUFFER_OVERFLOW;
        return run;
    }
    DebugLog().PrintLine("%s", line);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // The loader's file named first: the system runs that file and looks for no other.
    if (!CreateProcessA(run.program, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        DWORD error = GetLastError();
        DebugLog().PrintLine("Loader not started (error %lu)", error);
        run.startError = error ? error : ERROR_FILE_NOT_FOUND;
        return run;
    }
    CloseHandle(process.hThread);  // only the process is waited for
    KernelHandle loader(process.hProcess);
    WaitForSingleObject(loader.Get(), INFINITE);
    run.started = true;
    run.exitCode = ERROR_INVALID_FUNCTION;
    if (!GetExitCodeProcess(loader.Get(), &run.exitCode)) run.exitCode = GetLastError();
    return run;
}

// The loader could not be started: the report in the state key is an old one (or none), so the
// user is told what failed instead (message 1062 with the loader and the system's reason).
void ReportLoaderNotStarted(HWND parent, const LoaderRun& run)
{
    char reason[256], text[1024];
    SystemErrorLine(run.startError, reason, sizeof reason);
    DebugLog().PrintLine("Ladeprogramm '%s' nicht gestartet (%lu): %s", run.program, run.startError, reason);
    FormatMessageArgs(text, sizeof text, GetStringByID(1062), {run.program, reason});
    SetWaitCursor(false);
    ShowWarning(parent, 1062, text);
    NoteFailedStep();
}

// The key where the loader leaves its state: the driver's own service key when the driver
// starts without the load service, else the load service's "Activate" key.
void LoaderStateKey(const CControllerInfo& info, char* path, size_t size)
{
    if (info.IsAddInfo0Bit7()) {
        JoinPath(GetStringByID(2000), GetTypeBaseName(info.CardType), path, size);
        return;
    }
    char loadService[256];
    JoinPath(GetStringByID(2000), GetStringByID(2005), loadService, sizeof loadService);
    JoinPath(loadService, GetStringByID(2015), path, size);
}

// An active controller is ready when the loader ended with 0 and left state 0; otherwise the
// report text it left is shown.
void LoadFirmware(HWND parent, CControllerInfo& info)
{
    LoaderRun run = RunLoader(info);
    if (!run.started) {
        ReportLoaderNotStarted(parent, run);
        return;
    }
    DWORD exitCode = run.exitCode;
    char stateKey[256];
    LoaderStateKey(info, stateKey, sizeof stateKey);
    int state = 0;
    if (!RegGetValue(stateKey, GetStringByID(2012), &state)) state = 0;
    if (exitCode == 0 && state == 0) {
        info.Changed = info.ChangedIOandIRQ = 0;
        return;
    }
    DebugLog().PrintLine("Fehler isdnload: %d,State: %d", static_cast<int>(exitCode), state);
    char report[256] = "";
    RegGetValue(stateKey, GetStringByID(2013), report);
    SetWaitCursor(false);
    ShowWarning(parent, 2013, report);
    NoteFailedStep();
}

// The interrupt and I/O address the driver took, from the controller's parameter key.
void ReadBackResources(CControllerInfo& info)
{
    char parameters[256], controller[256];
    JoinPath(info.RegHard, GetStringByID(2048), parameters, sizeof parameters);
    JoinPath(parameters, info.CtrlName, controller, sizeof controller);
    int number = 0;
    if (RegGetValue(controller, GetStringByID(2052), &number)) info.Interrupt = number;
    if (RegGetValue(controller, GetStringByID(2053), &number)) info.BaseAddress = number;
}

// Starts the driver again; an active controller then gets its firmware from the loader.
void StartDriverAgain(HWND parent, CControllerInfo& info, const char* driver)
{
    info.DriverStartedAgain = ServiceStartStop(1, driver);
    if (!info.DriverStartedAgain) {
        ReportFailedStart(parent, info, driver);
        return;
    }
    if (IsActiveType(info.CardType))
        LoadFirmware(parent, info);
    else
        info.Changed = info.ChangedIOandIRQ = 0;
    ReadBackResources(info);
}

// Serial number and revision from the hardware while the driver runs; emptied when it does not.
void ReadHardwareInfo(HWND parent, CControllerInfo& info, const char* driver)
{
    if (ServiceGetState(driver) != SERVICE_RUNNING) {
        info.SerialNumber[0] = info.Revision[0] = '\0';
        return;
    }
    CurrentCard record = {};
    record.typ = info.CardType;
    record.IOAddress = info.BaseAddress;
    record.IRQ = info.Interrupt;
    char errorText[1024] = "";
    if (info.GetHardInfo(info.AktController, &record, errorText, sizeof errorText)) {
        CopyText(info.SerialNumber, sizeof info.SerialNumber, record.SerialNumber);
        CopyText(info.Revision, sizeof info.Revision, record.Revision);
        return;
    }
    SetWaitCursor(false);
    ShowWarning(parent, 0, errorText);
}

}  // namespace

void RestartDriver(HWND parent)
{
    DebugLog().PrintLine("RestartDriver()");
    CControllerInfo* list = g_ControllerList;
    if (!IsWinNT() || !list) return;
    CControllerInfo& info = *list;
    HWND wait = OpenCheckWindow(parent, info.AktController);

    char driver[256];
    CopyText(driver, sizeof driver, GetTypeBaseName(info.CardType));
    const char* loadService = GetStringByID(2005);
    bool restart = true;
    if (ServiceGetState(loadService) == SERVICE_RUNNING && !ServiceStartStop(0, loadService)) {
        ReportFailedStop(parent, "LoadService", loadService);
        restart = false;
    }
    if (restart && !ServiceStartStop(0, driver)) {
        ReportFailedStop(parent, "Treiber", driver);
        restart = false;
    }
    // A PC Card whose resources changed takes them at its next insertion, not here.
    if (restart && GetTypeBusClass(info.CardType) == BusPcCard && info.ChangedIOandIRQ) restart = false;
    if (restart) StartDriverAgain(parent, info, driver);

    ReadHardwareInfo(parent, info, driver);
    CloseWaitWindow(wait);
    // After a removal the current controller no longer exists (the records behind it moved
    // down into its place): only a controller that is still there goes back into its record.
    if (info.State != StateDefault) info.SetCurrentCardToCurCtrl(info.AktController);
}
