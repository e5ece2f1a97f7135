// zevlsvc.exe: the load service. On Windows NT the setup creates it as an own-process service
// whose key holds two command lines of the loader: "Activate\0", run when the service starts,
// and "Deactivate\0", run when it stops. A stand-in of our own, not the maker's program; its
// behaviour is described in standins/README.md. It uses the Win32 API directly and none of the
// setup's classes.
//
// The setup writes the command lines with every backslash doubled; the service undoes that,
// runs the line, waits for its end and leaves the exit code ("LoadState") and a report text
// ("StartReport") in the same subkey. It reports "running" only after the Activate line ended
// and "stopped" only after the Deactivate line ended, so whoever waits for the service's final
// state finds the loader's result in place.

#include <windows.h>

#include <string>

namespace {

const char kServicesKey[] = "SYSTEM\\CurrentControlSet\\Services";
const char kActivate[] = "Activate";
const char kDeactivate[] = "Deactivate";
const char kCommandValue[] = "0";
const char kStateValue[] = "LoadState";
const char kReportValue[] = "StartReport";
const char kNoError[] = "NoError";
const DWORD kProgramWaitMs = 60000;  // a loader that has not ended by then is reported as failed
const DWORD kWaitHintMs = kProgramWaitMs + 5000;

std::string g_ServiceName;
SERVICE_STATUS_HANDLE g_StatusHandle = nullptr;
HANDLE g_StopRequested = nullptr;
DWORD g_CheckPoint = 0;

void ReportStatus(DWORD state, DWORD exitCode = NO_ERROR)
{
    SERVICE_STATUS status = {};
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = state;
    status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
    status.dwWin32ExitCode = exitCode;
    bool pending = state == SERVICE_START_PENDING || state == SERVICE_STOP_PENDING;
    status.dwCheckPoint = pending ? ++g_CheckPoint : 0;
    status.dwWaitHint = pending ? kWaitHintMs : 0;
    SetServiceStatus(g_StatusHandle, &status);
}

// The command line as the setup stored it, with each doubled backslash made single again.
std::string UndoubleBackslashes(const std::string& stored)
{
    std::string line;
    for (size_t i = 0; i < stored.size(); ++i) {
        line += stored[i];
        if (stored[i] == '\\' && i + 1 < stored.size() && stored[i + 1] == '\\') ++i;
    }
    return line;
}

bool ReadText(HKEY key, const char* name, std::string& text)
{
    char buffer[1024];
    DWORD type = 0, size = sizeof buffer - 1;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    buffer[size] = '\0';
    text = buffer;
    return true;
}

void WriteResult(HKEY key, DWORD state, const std::string& report)
{
    RegSetValueExA(key, kStateValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&state), sizeof state);
    RegSetValueExA(key, kReportValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(report.c_str()),
                   static_cast<DWORD>(report.size() + 1));
}

// Runs the command line and waits for its end; the exit code, or a system error number (with
// failed set) when it cannot be started or does not end in time.
DWORD RunAndWait(const std::string& line, bool& failed, std::string& why)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    std::string writable = line;
    failed = true;
    if (!CreateProcessA(nullptr, &writable[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        DWORD error = GetLastError();
        why = "cannot start '" + line + "'";
        return error ? error : ERROR_FILE_NOT_FOUND;
    }
    CloseHandle(process.hThread);
    DWORD code = 0;
    if (WaitForSingleObject(process.hProcess, kProgramWaitMs) != WAIT_OBJECT_0) {
        why = "'" + line + "' did not end in time";
        code = WAIT_TIMEOUT;
    } else if (!GetExitCodeProcess(process.hProcess, &code)) {
        why = "no exit code of '" + line + "'";
        code = GetLastError();
    } else {
        failed = code != 0;
        why = "'" + line + "' ended with " + std::to_string(code);
    }
    CloseHandle(process.hProcess);
    return code;
}

// Runs the command line of the subkey ("Activate" or "Deactivate") of this service's key and
// leaves the outcome there. A report text that the program wrote itself on failure is kept.
void RunCommandOf(const char* subkey)
{
    std::string path = std::string(kServicesKey) + "\\" + g_ServiceName + "\\" + subkey;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS) return;
    std::string stored;
    if (!ReadText(key, kCommandValue, stored) || stored.find_first_not_of(" \t") == std::string::npos) {
        WriteResult(key, ERROR_INVALID_DATA, "Error=" + std::to_string(ERROR_INVALID_DATA) + ",no command line in " +
                                                 subkey);
        RegCloseKey(key);
        return;
    }
    bool failed = false;
    std::string why;
    DWORD code = RunAndWait(UndoubleBackslashes(stored), failed, why);
    std::string report = kNoError;
    if (failed) {
        std::string left;
        bool programReported = ReadText(key, kReportValue, left) && left != kNoError && code != WAIT_TIMEOUT;
        report = programReported ? left : "Error=" + std::to_string(code) + "," + why;
    }
    WriteResult(key, code, report);
    RegCloseKey(key);
}

DWORD WINAPI ControlHandler(DWORD control, DWORD, void*, void*)
{
    switch (control) {
    case SERVICE_CONTROL_STOP:
    case SERVICE_CONTROL_SHUTDOWN:
        ReportStatus(SERVICE_STOP_PENDING);
        SetEvent(g_StopRequested);
        return NO_ERROR;
    case SERVICE_CONTROL_INTERROGATE:
        return NO_ERROR;
    default:
        return ERROR_CALL_NOT_IMPLEMENTED;
    }
}

void WINAPI ServiceMain(DWORD argc, char** argv)
{
    g_ServiceName = argc > 0 && argv[0] ? argv[0] : "";
    g_StatusHandle = RegisterServiceCtrlHandlerExA(g_ServiceName.c_str(), ControlHandler, nullptr);
    if (!g_StatusHandle) return;
    g_StopRequested = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!g_StopRequested) {
        ReportStatus(SERVICE_STOPPED, GetLastError());
        return;
    }
    ReportStatus(SERVICE_START_PENDING);
    RunCommandOf(kActivate);
    ReportStatus(SERVICE_RUNNING);
    WaitForSingleObject(g_StopRequested, INFINITE);
    RunCommandOf(kDeactivate);
    CloseHandle(g_StopRequested);
    ReportStatus(SERVICE_STOPPED);
}

}  // namespace

int main()
{
    // The name given here is ignored for an own-process service: ServiceMain receives the name
    // the service was started as.
    char anyName[] = "";
    SERVICE_TABLE_ENTRYA table[] = {{anyName, ServiceMain}, {nullptr, nullptr}};
    return StartServiceCtrlDispatcherA(table) ? 0 : 1;
}
