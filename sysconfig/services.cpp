#include "sysconfig/services.h"

#include "app/pump.h"
#include "infra/debugfile.h"
#include "infra/notbuilt.h"
#include "infra/textutil.h"

namespace {

int g_ServiceError = SvcNoError;

const DWORD kManagerAccess = SC_MANAGER_CONNECT | SC_MANAGER_CREATE_SERVICE;
const DWORD kServiceAccess = 0x10035;     // delete, start, stop, query status, query configuration
const DWORD kCreateAccess = 0x400F01FF;   // all service rights and generic write

// A service control manager or service handle, closed when it goes out of scope.
class ScHandle {
public:
    explicit ScHandle(SC_HANDLE handle = nullptr) : m_Handle(handle) {}
    ~ScHandle() { Close(); }
    ScHandle(const ScHandle&) = delete;
    ScHandle& operator=(const ScHandle&) = delete;
    ScHandle& operator=(ScHandle&& other) noexcept
    {
        if (this != &other) {
            Close();
            m_Handle = other.m_Handle;
            other.m_Handle = nullptr;
        }
        return *this;
    }
    void Close()
    {
        if (m_Handle) CloseServiceHandle(m_Handle);
        m_Handle = nullptr;
    }
    SC_HANDLE Get() const { return m_Handle; }
    explicit operator bool() const { return m_Handle != nullptr; }

private:
    SC_HANDLE m_Handle;
};

SC_HANDLE OpenManager() { return OpenSCManagerA(nullptr, nullptr, kManagerAccess); }

// Opens the manager and the service; on failure the error code says which could not be opened.
bool OpenManagerAndService(const char* name, ScHandle& manager, ScHandle& service)
{
    manager = ScHandle(OpenManager());
    if (!manager) {
        DebugLog().PrintLine("No Service manager");
        g_ServiceError = SvcNoManager;
        return false;
    }
    service = ScHandle(OpenServiceA(manager.Get(), name, kServiceAccess));
    if (!service) {
        g_ServiceError = SvcMissing;
        return false;
    }
    return true;
}

}  // namespace

int GetServiceLastError()
{
    DebugLog().PrintLine("GetServiceLastError %d", g_ServiceError);
    return g_ServiceError;
}

BOOL ServiceInstall(const char* name, const char* displayName, DWORD startType, DWORD serviceType,
                    const char* binaryPath, const char* loadOrderGroup, const char* dependencies)
{
    DebugLog().PrintLine("ServiceInstall()\n\tServiceName\t'%s'\n\tDislplay\t'%s'\n\tAutostart\t%d\n\tType\t%d\n\tPath\t'%s'\n\tOrder\t'%s'\n\tDepend\t'%s'",
                         name ? name : "", displayName ? displayName : "", static_cast<int>(startType),
                         static_cast<int>(serviceType), binaryPath ? binaryPath : "", loadOrderGroup ? loadOrderGroup : "",
                         dependencies ? dependencies : "");
    ScHandle manager(OpenManager());
    if (!manager) {
        DebugLog().PrintLine("No Service manager");
        g_ServiceError = SvcNoManager;
        return FALSE;
    }
    ScHandle existing(OpenServiceA(manager.Get(), name, SERVICE_QUERY_CONFIG));
    if (existing) {
        DebugLog().PrintLine("already installed");
        g_ServiceError = SvcNoError;
        return TRUE;
    }
    ScHandle created(CreateServiceA(manager.Get(), name, displayName, kCreateAccess, serviceType, startType,
                                    SERVICE_ERROR_NORMAL, binaryPath, loadOrderGroup, nullptr, dependencies,
                                    nullptr, nullptr));
    if (!created) {
        DWORD error = GetLastError();
        char text[256] = "";
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                       sizeof text, nullptr);
        DebugLog().PrintLine("CreateService = %d\n%s", static_cast<int>(error), text);
        DebugLog().PrintLine("Service not created");
        g_ServiceError = SvcMissing;
        return FALSE;
    }
    DebugLog().PrintLine("Service created");
    g_ServiceError = SvcNoError;
    return TRUE;
}

DWORD ServiceGetState(const char* name)
{
    DebugLog().PrintLine("ServiceGetState() '%s'", name ? name : "");
    ScHandle manager, service;
    if (!OpenManagerAndService(name, manager, service)) return 0;
    SERVICE_STATUS status = {};
    if (!QueryServiceStatus(service.Get(), &status)) {
        DebugLog().PrintLine("Service no query");
        g_ServiceError = SvcNoQuery;
        return 0;
    }
    DebugLog().PrintLine("Service state %d", static_cast<int>(status.dwCurrentState));
    g_ServiceError = SvcNoError;
    return status.dwCurrentState;
}

BOOL ServiceStartStop(int start, const char* name)
{
    DebugLog().PrintLine("ServiceStartStop() '%s'", name ? name : "");
    ScHandle manager, service;
    if (!OpenManagerAndService(name, manager, service)) return FALSE;
    DWORD state = 0;
    if (start) {
        DebugLog().Print("Start ? ");
        if (!StartServiceA(service.Get(), 0, nullptr)) {
            DebugLog().PrintLine("FALSE");
            g_ServiceError = SvcStartFailed;
            return FALSE;
        }
        DebugLog().PrintLine("TRUE");
    } else {
        DebugLog().Print("Stop ? ");
        SERVICE_STATUS status = {};
        if (!ControlService(service.Get(), SERVICE_CONTROL_STOP, &status)) {
            service.Close();
            manager.Close();
            if (ServiceGetState(name) == SERVICE_STOPPED) {
                DebugLog().PrintLine("TRUE");
                return TRUE;
            }
            DebugLog().PrintLine("FALSE");
            g_ServiceError = SvcMissing;
            return FALSE;
        }
        state = status.dwCurrentState;
    }
    // Wait for a final state, keeping the windows alive; the 50th query counts as a time-out.
    int counter = 50;
    while (state != SERVICE_STOPPED && state != SERVICE_RUNNING) {
        SERVICE_STATUS status = {};
        if (!QueryServiceStatus(service.Get(), &status)) {
            g_ServiceError = SvcNoQuery;
            DebugLog().PrintLine("\nService no query");
            return FALSE;
        }
        state = status.dwCurrentState;
        --counter;
        PumpMessagesUntil(500);
        if (counter == 0) break;
    }
    if (counter != 0) {
        DebugLog().PrintLine("TRUE");
        g_ServiceError = SvcNoError;
        return TRUE;
    }
    DebugLog().PrintLine("\nTimeout");
    g_ServiceError = SvcTimeout;
    return FALSE;
}

BOOL ServiceDelete(const char* name)
{
    DebugLog().PrintLine("ServiceDelete() '%s'", name ? name : "");
    if (!ServiceStartStop(0, name)) {
        g_ServiceError = SvcNotStopped;
        return FALSE;
    }
    ScHandle manager, service;
    if (!OpenManagerAndService(name, manager, service)) {
        if (g_ServiceError == SvcMissing) DebugLog().PrintLine("Service not created");
        return FALSE;
    }
    if (!DeleteService(service.Get())) {
        DebugLog().PrintLine("Service not deleted");
        g_ServiceError = SvcNotDeleted;
        return FALSE;
    }
    DebugLog().PrintLine("Service deleted");
    g_ServiceError = SvcNoError;
    return TRUE;
}

BOOL CreateServiceEntries()
{
    LogNotBuilt("CreateServiceEntries");
    return TRUE;
}

BOOL CreateLoadServiceEntries()
{
    LogNotBuilt("CreateLoadServiceEntries");
    return TRUE;
}
