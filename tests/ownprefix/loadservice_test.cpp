// The load service and the loader as the setup installs and runs them: the service created with
// the real service manager (own process, binary in the system directory), its "Activate" and
// "Deactivate" command lines stored with doubled backslashes, the loader started by the service
// and alone. Services are machine-wide: these tests run in a prefix of their own.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "support/testutil.h"

namespace {

const char kServicesKey[] = "SYSTEM\\CurrentControlSet\\Services\\";
const char kLoadService[] = "ZEVLoad";
const char kActivateKey[] = "SYSTEM\\CurrentControlSet\\Services\\ZEVLoad\\Activate";
const char kDeactivateKey[] = "SYSTEM\\CurrentControlSet\\Services\\ZEVLoad\\Deactivate";
// The program in the system directory. Wine 8 starts an own-process service only from a path
// that CreateProcess understands; the kernel drivers' form "\SystemRoot\System32\..." is
// refused with error 2 (see NtFormOfTheSystemDirectoryIsNotStartedByWine).
const char kServiceBinaryPath[] = "%SystemRoot%\\System32\\zevlsvc.exe";
const char kNtFormBinaryPath[] = "\\SystemRoot\\System32\\zevlsvc.exe";

std::string StandinProgram(const char* name) { return std::string(ZEV_BINARY_DIR "\\standins\\") + name; }

std::string SystemDir()
{
    char dir[MAX_PATH] = "";
    UINT n = GetSystemDirectoryA(dir, sizeof dir);
    return n > 0 && n < sizeof dir ? dir : "C:\\windows\\system32";
}

std::string Doubled(const std::string& text)
{
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '\\') out += '\\';
    }
    return out;
}

void SetText(const std::string& path, const char* name, const std::string& value)
{
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                                             nullptr));
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
}

void SetNumber(const std::string& path, const char* name, DWORD value)
{
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                                             nullptr));
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

// A number value, or -1 when it is missing.
long long Number(const std::string& path, const char* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return -1;
    DWORD value = 0, type = 0, size = sizeof value;
    LONG result = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS && type == REG_DWORD ? static_cast<long long>(value) : -1;
}

// A text value, or "(missing)".
std::string Text(const std::string& path, const char* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "(missing)";
    char buffer[1024] = "";
    DWORD type = 0, size = sizeof buffer - 1;
    LONG result = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS && type == REG_SZ ? std::string(buffer) : "(missing)";
}

// Runs the command line and waits for its end; the exit code, or -1 when it did not start or end.
long long RunAndWait(const std::string& commandLine)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    std::string line = commandLine;
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    long long result = -1;
    DWORD code = 0;
    if (WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0 && GetExitCodeProcess(process.hProcess, &code))
        result = code;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return result;
}

// The installation that the setup leaves: the loader in an install directory with a blank in
// its name, the load service's program in the system directory.
class LoadServiceInstallation {
public:
    LoadServiceInstallation() : m_Root("load service")
    {
        m_InstallDir = m_Root.Path() + "ZEV ISDN";
        CreateDirectoryA(m_InstallDir.c_str(), nullptr);
        m_Loader = m_InstallDir + "\\zevload.exe";
        m_Copied = CopyFileA(StandinProgram("zevload.exe").c_str(), m_Loader.c_str(), FALSE) &&
                   CopyFileA(StandinProgram("zevlsvc.exe").c_str(), (SystemDir() + "\\zevlsvc.exe").c_str(), FALSE);
    }
    ~LoadServiceInstallation()
    {
        DeleteFileA((SystemDir() + "\\zevlsvc.exe").c_str());
    }
    bool Copied() const { return m_Copied; }
    const std::string& Loader() const { return m_Loader; }

private:
    zevtest::ScratchDir m_Root;
    std::string m_InstallDir;
    std::string m_Loader;
    bool m_Copied = false;
};

// The service manager and one service, closed at the end.
class ServiceHandle {
public:
    ServiceHandle() : m_Manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT | SC_MANAGER_CREATE_SERVICE)) {}
    ~ServiceHandle()
    {
        if (m_Service) CloseServiceHandle(m_Service);
        if (m_Manager) CloseServiceHandle(m_Manager);
    }
    ServiceHandle(const ServiceHandle&) = delete;
    ServiceHandle& operator=(const ServiceHandle&) = delete;

    // Created as the setup creates the load service: own process, started automatically.
    bool Create(const char* name, const char* binaryPath)
    {
        if (!m_Manager) return false;
        m_Service = CreateServiceA(m_Manager, name, name, 0x400F01FF, SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START,
                                   SERVICE_ERROR_NORMAL, binaryPath, "ZEV CAPI", nullptr, nullptr, nullptr,
                                   nullptr);
        return m_Service != nullptr;
    }
    bool Start() { return StartServiceA(m_Service, 0, nullptr) != FALSE; }
    bool Stop()
    {
        SERVICE_STATUS status = {};
        return ControlService(m_Service, SERVICE_CONTROL_STOP, &status) != FALSE;
    }
    // Waits until the service is in the state; the last state seen.
    DWORD WaitFor(DWORD wanted, DWORD timeoutMs = 20000)
    {
        SERVICE_STATUS status = {};
        DWORD start = GetTickCount();
        do {
            if (!QueryServiceStatus(m_Service, &status)) return 0;
            if (status.dwCurrentState == wanted) break;
            Sleep(50);
        } while (GetTickCount() - start < timeoutMs);
        return status.dwCurrentState;
    }
    bool Delete() { return DeleteService(m_Service) != FALSE; }
    // Deletes the service and waits until the service manager has removed it, with its registry
    // key: it does so only when the service's process has ended and the last handle is closed,
    // which may be well after the stop was reported. A key written below it before then (the next
    // run's Activate line) would be removed with it.
    bool DeleteAndWaitUntilGone(const char* name, DWORD timeoutMs = 20000)
    {
        if (!Delete()) return false;
        CloseServiceHandle(m_Service);
        m_Service = nullptr;
        const std::string key = std::string("SYSTEM\\CurrentControlSet\\Services\\") + name;
        DWORD start = GetTickCount();
        do {
            SC_HANDLE still = OpenServiceA(m_Manager, name, SERVICE_QUERY_STATUS);
            if (still) CloseServiceHandle(still);
            HKEY opened = nullptr;
            bool keyThere = RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &opened) == ERROR_SUCCESS;
            if (opened) RegCloseKey(opened);
            if (!still && !keyThere) return true;
            Sleep(50);
        } while (GetTickCount() - start < timeoutMs);
        return false;
    }

private:
    SC_HANDLE m_Manager;
    SC_HANDLE m_Service = nullptr;
};

// How the load service's run of a command line ends: what the test puts into the subkey, what
// the service must leave there.
struct ServiceRunCase {
    const char* what;
    DWORD failure;          // SimulateError in the subkey (0: none)
    bool missingProgram;    // the command line names a loader that is not there
    DWORD state;            // LoadState left
    const char* report;     // StartReport left, or its beginning (ends with '*')
};

// The command line the loader received, without quotes: Wine hands a program's path on quoted.
std::string ReceivedLine(const char* key)
{
    std::string line = Text(key, "CommandLine");
    std::string unquoted;
    for (char c : line)
        if (c != '"') unquoted += c;
    return unquoted;
}

bool ReportMatches(const std::string& report, const char* expected)
{
    std::string e = expected;
    if (!e.empty() && e.back() == '*') return report.compare(0, e.size() - 1, e, 0, e.size() - 1) == 0;
    return report == e;
}

const ServiceRunCase kServiceRuns[] = {
    {"the loader succeeds", 0, false, 0, "NoError"},
    {"the loader fails with its own report", 7, false, 7, "Error=7,*"},
    {"the loader is missing", 0, true, ERROR_FILE_NOT_FOUND, "Error=2,cannot start *"},
};

TEST(LoadService, StartRunsActivateStopRunsDeactivateEachLeavingItsResult)
{
    for (const ServiceRunCase& activate : kServiceRuns) {
        for (const ServiceRunCase& deactivate : kServiceRuns) {
            SCOPED_TRACE(std::string("Activate: ") + activate.what + "; Deactivate: " + deactivate.what);
            LoadServiceInstallation installation;
            ASSERT_TRUE(installation.Copied());
            const std::string missing = installation.Loader() + ".gone\\zevload.exe";
            auto writeSubkey = [&](const char* key, const ServiceRunCase& run, const char* switches) {
                RegDeleteKeyA(HKEY_LOCAL_MACHINE, key);
                SetNumber(key, "LoadState", 0);
                SetText(key, "StartReport", "NoError");
                const std::string line = (run.missingProgram ? missing : installation.Loader()) + " " + switches;
                SetText(key, "0", Doubled(line));
                if (run.failure) SetNumber(key, "SimulateError", run.failure);
            };
            writeSubkey(kActivateKey, activate, "-load");
            writeSubkey(kDeactivateKey, deactivate, "-unload");

            ServiceHandle service;
            ASSERT_TRUE(service.Create(kLoadService, kServiceBinaryPath)) << GetLastError();
            ASSERT_TRUE(service.Start()) << GetLastError();
            // The service reports running only after the Activate line ended.
            ASSERT_EQ(static_cast<DWORD>(SERVICE_RUNNING), service.WaitFor(SERVICE_RUNNING));
            EXPECT_EQ(activate.state, Number(kActivateKey, "LoadState"));
            EXPECT_TRUE(ReportMatches(Text(kActivateKey, "StartReport"), activate.report))
                << Text(kActivateKey, "StartReport");
            EXPECT_EQ("(missing)", Text(kDeactivateKey, "CommandLine")) << "Deactivate ran at the start";
            if (!activate.missingProgram) {
                EXPECT_EQ(installation.Loader() + " -load", ReceivedLine(kActivateKey))
                    << "the stored line's doubled backslashes are single again";
            }

            ASSERT_TRUE(service.Stop()) << GetLastError();
            ASSERT_EQ(static_cast<DWORD>(SERVICE_STOPPED), service.WaitFor(SERVICE_STOPPED));
            EXPECT_EQ(deactivate.state, Number(kDeactivateKey, "LoadState"));
            EXPECT_TRUE(ReportMatches(Text(kDeactivateKey, "StartReport"), deactivate.report))
                << Text(kDeactivateKey, "StartReport");
            if (!deactivate.missingProgram) {
                EXPECT_EQ(installation.Loader() + " -unload", ReceivedLine(kDeactivateKey));
            }
            EXPECT_EQ(activate.state, Number(kActivateKey, "LoadState")) << "the stop left Activate alone";
            ASSERT_TRUE(service.DeleteAndWaitUntilGone(kLoadService)) << GetLastError();
        }
    }
}

TEST(LoadService, ServiceStartedUnderAnotherNameReadsItsOwnKey)
{
    LoadServiceInstallation installation;
    ASSERT_TRUE(installation.Copied());
    const std::string own = std::string(kServicesKey) + "ZEVLoad2\\Activate";
    SetText(own, "0", Doubled(installation.Loader() + " -load -driver ZEVLoad2marker"));
    SetNumber(kActivateKey, "LoadState", 99);
    ServiceHandle service;
    ASSERT_TRUE(service.Create("ZEVLoad2", kServiceBinaryPath)) << GetLastError();
    ASSERT_TRUE(service.Start()) << GetLastError();
    ASSERT_EQ(static_cast<DWORD>(SERVICE_RUNNING), service.WaitFor(SERVICE_RUNNING));
    EXPECT_EQ(0, Number(own, "LoadState"));
    EXPECT_EQ("NoError", Text(own, "StartReport"));
    EXPECT_EQ(0, Number(std::string(kServicesKey) + "ZEVLoad2marker", "LoadState")) << "the loader did not run";
    EXPECT_EQ(99, Number(kActivateKey, "LoadState")) << "the service touched ZEVLoad's key";
    ASSERT_TRUE(service.Stop());
    EXPECT_EQ(static_cast<DWORD>(SERVICE_STOPPED), service.WaitFor(SERVICE_STOPPED));
    // No Deactivate key: the stop still ends, with nothing run.
    service.Delete();
}

// A measured fact of Wine 8 that the writer of the service entries has to know: the load
// service's binary path written like a kernel driver's ("\SystemRoot\System32\zevlsvc.exe")
// is accepted by CreateService but the start fails with "file not found". Should Wine change,
// this test says so.
TEST(LoadService, NtFormOfTheSystemDirectoryIsNotStartedByWine)
{
    LoadServiceInstallation installation;
    ASSERT_TRUE(installation.Copied());
    ServiceHandle service;
    ASSERT_TRUE(service.Create(kLoadService, kNtFormBinaryPath)) << GetLastError();
    EXPECT_FALSE(service.Start());
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
    service.Delete();
}

// The loader alone, started as the setup starts it after a driver restart (its path not quoted,
// with a blank in the install directory).
struct LoaderCase {
    const char* switches;
    const char* stateKey;   // below the services key
    DWORD failure;          // SimulateError in that key before the run (0: none)
    long long exitCode;
    const char* report;
};

const LoaderCase kLoaderRuns[] = {
    {"-silent -load", "ZEVLoad\\Activate", 0, 0, "NoError"},
    {"-silent -load", "ZEVLoad\\Activate", 9, 9, "Error=9,load failed"},
    {"-load -show -ctrl2", "ZEVLoad\\Activate", 4, 4, "Error=4,load controller 2 failed"},
    {"-autostart", "ZEVLoad\\Activate", 0, 0, "NoError"},
    {"-unload", "ZEVLoad\\Deactivate", 0, 0, "NoError"},
    {"-unload -show", "ZEVLoad\\Deactivate", 3, 3, "Error=3,unload failed"},
    {"-silent -load -driver r3cbase", "r3cbase", 0, 0, "NoError"},
    {"-silent -load -driver r3cbase", "r3cbase", 12, 12, "Error=12,load failed"},
    {"-silent -lod", "ZEVLoad\\Activate", 0, 2, "Error=2,unknown switch '-lod'"},
    {"-silent", "ZEVLoad\\Activate", 0, 2, "Error=2,no -load, -unload or -autostart"},
};

TEST(Loader, ExitCodeStateAndReportForEachRun)
{
    LoadServiceInstallation installation;
    ASSERT_TRUE(installation.Copied());
    for (const LoaderCase& run : kLoaderRuns) {
        SCOPED_TRACE(run.switches);
        const std::string key = std::string(kServicesKey) + run.stateKey;
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str());
        SetNumber(key, "LoadState", 1234);
        if (run.failure) SetNumber(key, "SimulateError", run.failure);
        EXPECT_EQ(run.exitCode, RunAndWait(installation.Loader() + " " + run.switches));
        EXPECT_EQ(run.exitCode, Number(key, "LoadState"));
        EXPECT_EQ(run.report, Text(key, "StartReport"));
    }
}

}  // namespace
