#include "support/standinservices.h"

namespace zevtest {

namespace {

class ScHandle {
public:
    explicit ScHandle(SC_HANDLE handle) : m_Handle(handle) {}
    ~ScHandle() { if (m_Handle) CloseServiceHandle(m_Handle); }
    ScHandle(const ScHandle&) = delete;
    ScHandle& operator=(const ScHandle&) = delete;
    SC_HANDLE Get() const { return m_Handle; }
    // Gives up ownership: the caller must close the handle, and the destructor then does nothing.
    SC_HANDLE Release()
    {
        SC_HANDLE handle = m_Handle;
        m_Handle = nullptr;
        return handle;
    }
    explicit operator bool() const { return m_Handle != nullptr; }

private:
    SC_HANDLE m_Handle;
};

bool CreateNamedService(const std::string& name, DWORD type, const std::string& binaryPath)
{
    ScHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager) return false;
    ScHandle service(CreateServiceA(manager.Get(), name.c_str(), name.c_str(), SERVICE_ALL_ACCESS, type,
                                    SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, binaryPath.c_str(), nullptr, nullptr,
                                    nullptr, nullptr, nullptr));
    // Only success is reported; the new service's handle closes here, and the service stays
    // registered. A name that is already taken gives false.
    return static_cast<bool>(service);
}

// Whether the service manager still knows the service, or its registry key is still there: the
// manager removes both only when the service's process has ended and its last handle is closed,
// which may be after the deletion was accepted. A key written below it before then would be
// removed with it.
bool ServiceStillThere(SC_HANDLE manager, const std::string& name)
{
    ScHandle service(OpenServiceA(manager, name.c_str(), SERVICE_QUERY_STATUS));
    if (service) return true;
    HKEY key = nullptr;
    LONG opened = RegOpenKeyExA(HKEY_LOCAL_MACHINE, ("SYSTEM\\CurrentControlSet\\Services\\" + name).c_str(), 0,
                                KEY_READ, &key);
    if (key) RegCloseKey(key);
    return opened == ERROR_SUCCESS;
}

}  // namespace

std::string StandinPath(const std::string& name) { return std::string(ZEV_BINARY_DIR "\\standins\\") + name; }

std::string SystemDirectory()
{
    char directory[MAX_PATH] = "";
    GetSystemDirectoryA(directory, sizeof directory);
    return directory;
}

bool CopyStandin(const std::string& name, const std::string& directory, const std::string& targetName)
{
    std::string target = directory;
    // Adds the backslash only where it is missing, so "C:\dir" and "C:\dir\" lead to the same
    // target. An empty directory gives a path relative to the current one.
    if (!target.empty() && target.back() != '\\') target += '\\';
    target += targetName.empty() ? name : targetName;
    // FALSE lets the copy replace a file that is already there.
    return CopyFileA(StandinPath(name).c_str(), target.c_str(), FALSE) != 0;
}

bool CreateDriverService(const std::string& name, const std::string& file)
{
    // The kernel loads the driver, so the path starts at \SystemRoot in its own namespace and not
    // at a drive letter.
    return CreateNamedService(name, SERVICE_KERNEL_DRIVER, "\\SystemRoot\\System32\\drivers\\" + file);
}

bool CreateProgramService(const std::string& name, const std::string& binaryPath)
{
    return CreateNamedService(name, SERVICE_WIN32_OWN_PROCESS, binaryPath);
}

bool StartNamedService(const std::string& name)
{
    ScHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) return false;
    ScHandle service(OpenServiceA(manager.Get(), name.c_str(), SERVICE_START | SERVICE_QUERY_STATUS));
    // A service that is already running makes StartServiceA fail, so the result is false for it
    // too.
    if (!service || !StartServiceA(service.Get(), 0, nullptr)) return false;
    // StartServiceA returns while the service may still be starting. This waits up to 200 x 50 ms,
    // or 10 seconds, and gives up early when the service has stopped again.
    for (int i = 0; i < 200; ++i) {
        SERVICE_STATUS status = {};
        if (!QueryServiceStatus(service.Get(), &status)) return false;
        if (status.dwCurrentState == SERVICE_RUNNING) return true;
        if (status.dwCurrentState == SERVICE_STOPPED) return false;
        Sleep(50);
    }
    return false;
}

DWORD ServiceStateOf(const std::string& name)
{
    ScHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) return 0;
    ScHandle service(OpenServiceA(manager.Get(), name.c_str(), SERVICE_QUERY_STATUS));
    SERVICE_STATUS status = {};
    // 0 is none of the service states, which begin at SERVICE_STOPPED (1). It also stands for a
    // service that cannot be opened or queried.
    if (!service || !QueryServiceStatus(service.Get(), &status)) return 0;
    return status.dwCurrentState;
}

bool RemoveService(const std::string& name)
{
    ScHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) return false;
    ScHandle service(OpenServiceA(manager.Get(), name.c_str(), SERVICE_STOP | SERVICE_QUERY_STATUS | DELETE));
    // A service that was never there counts as removed; any other failure to open it does not.
    if (!service) return GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST;
    // Stopped first: a driver deleted while it runs keeps its file in use.
    SERVICE_STATUS status = {};
    // Fails for a service that is not running, and the deletion then follows at once. Otherwise
    // the stop gets up to 100 x 50 ms, or 5 seconds, and the deletion is tried even if that runs
    // out.
    if (ControlService(service.Get(), SERVICE_CONTROL_STOP, &status)) {
        for (int i = 0; i < 100 && status.dwCurrentState != SERVICE_STOPPED; ++i) {
            Sleep(50);
            if (!QueryServiceStatus(service.Get(), &status)) break;
        }
    }
    if (!DeleteService(service.Get())) return false;
    // DeleteService only marks the service, and this open handle would keep it alive through the
    // whole wait below. Release keeps the destructor from closing the handle a second time.
    CloseServiceHandle(service.Release());
    for (int i = 0; i < 200; ++i) {
        if (!ServiceStillThere(manager.Get(), name)) return true;
        Sleep(50);
    }
    return false;
}

}  // namespace zevtest
