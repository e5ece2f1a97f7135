#include "sysconfig/services.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/services/pump.h"
#include "infra/debugfile.h"
#include "infra/environment.h"
#include "infra/handle.h"
#include "infra/journal.h"
#include "infra/msglookup.h"
#include "infra/systemerror.h"
#include "infra/textutil.h"
#include "model/controllerinfo.h"
#include "model/ctrltypes.h"
#include "registry/regaccess.h"
#include "registry/regjournal.h"
#include "sysconfig/deinstall.h"
#include "sysconfig/keywriter.h"

namespace {

int g_ServiceError = SvcNoError;
DWORD g_ServiceSystemError = ERROR_SUCCESS;  // the system's error number of the call that failed

// A call of the service manager that failed: its system error number and text go to the log
// (as "CreateService = <number>" and the text on the next line), and the number is kept beside
// the service code.
void NoteSystemError(const char* call)
{
    g_ServiceSystemError = GetLastError();
    char text[256];
    DebugLog().PrintLine("%s = %lu\n%s", call, g_ServiceSystemError,
                         SystemErrorLine(g_ServiceSystemError, text, sizeof text));
}

// A wrapper that succeeded, or failed for a reason of its own: no system error to tell.
void SetServiceError(int code)
{
    g_ServiceError = code;
    if (code == SvcNoError) g_ServiceSystemError = ERROR_SUCCESS;
}

const DWORD kManagerAccess = SC_MANAGER_CONNECT | SC_MANAGER_CREATE_SERVICE;
const DWORD kServiceAccess = 0x10035;     // delete, start, stop, query status, query configuration
const DWORD kCreateAccess = 0x400F01FF;   // all service rights and generic write
const char kServicesKey[] = "SYSTEM\\CurrentControlSet\\Services";  // where the system keeps each service

// A text of the ANSI code page as a wide text for the service manager; null stays null. A list
// (zero-terminated names closed by an empty one) is converted whole. Not Ok when a text cannot
// be converted or is longer than the service manager's texts can be.
class WideText {
public:
    explicit WideText(const char* text, bool isList = false)
    {
        if (!text) return;
        int length = isList ? ListLength(text) : static_cast<int>(strlen(text)) + 1;
        if (length < 0 || length > kMaxText) {
            m_Ok = false;
            return;
        }
        int converted = MultiByteToWideChar(CP_ACP, 0, text, length, m_Text, kMaxText);
        m_Ok = converted > 0;
        m_Null = false;
    }
    bool Ok() const { return m_Ok; }
    const wchar_t* Get() const { return m_Null ? nullptr : m_Text; }

private:
    static const int kMaxText = 2048;
    // The bytes of a list with its closing zero, or -1 when it does not end within kMaxText.
    static int ListLength(const char* list)
    {
        int at = 0;
        while (at < kMaxText) {
            if (list[at] == '\0') return at + 1;
            at += static_cast<int>(strnlen(list + at, static_cast<size_t>(kMaxText - at))) + 1;
        }
        return -1;
    }
    wchar_t m_Text[kMaxText] = {};
    bool m_Ok = true;
    bool m_Null = true;
};

SC_HANDLE OpenManager() { return OpenSCManagerA(nullptr, nullptr, kManagerAccess); }

// Opens the manager and the service; on failure the error code says which could not be opened.
bool OpenManagerAndService(const char* name, ServiceHandle& manager, ServiceHandle& service)
{
    manager = ServiceHandle(OpenManager());
    if (!manager) {
        NoteSystemError("OpenSCManager");
        DebugLog().PrintLine("No Service manager");
        g_ServiceError = SvcNoManager;
        return false;
    }
    service = ServiceHandle(OpenServiceA(manager.Get(), name, kServiceAccess));
    if (!service) {
        NoteSystemError("OpenService");
        g_ServiceError = SvcMissing;
        return false;
    }
    return true;
}

// Before a start (start true) or a stop of the service: journals the change of its state when it
// is not in the state asked for already. False when the journal could not be written.
bool JournalStateChange(SC_HANDLE service, const char* name, bool start)
{
    if (!JournalIsActive()) return true;
    SERVICE_STATUS status = {};
    if (QueryServiceStatus(service, &status)) {
        bool running = status.dwCurrentState != SERVICE_STOPPED;
        if (running == start) return true;
    }
    return start ? JournalRecordServiceStarted(name) : JournalRecordServiceStopped(name);
}

// Before the service is deleted: its key (which goes with it) and its configuration.
bool JournalServiceRemoval(SC_HANDLE service, const char* name)
{
    if (!JournalIsActive()) return true;
    DWORD needed = 0;
    QueryServiceConfigA(service, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed ? needed : sizeof(QUERY_SERVICE_CONFIGA));
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer.data());
    if (!QueryServiceConfigA(service, config, static_cast<DWORD>(buffer.size()), &needed)) {
        DebugLog().PrintLine("QueryServiceConfig '%s' = %lu", name, GetLastError());
        return false;
    }
    JournalService kept;
    kept.type = config->dwServiceType;
    kept.start = config->dwStartType;
    kept.errorControl = config->dwErrorControl;
    kept.binaryPath = config->lpBinaryPathName ? config->lpBinaryPathName : "";
    kept.group = config->lpLoadOrderGroup ? config->lpLoadOrderGroup : "";
    kept.displayName = config->lpDisplayName ? config->lpDisplayName : "";
    if (const char* list = config->lpDependencies) {
        const char* end = list;
        while (*end) end += strlen(end) + 1;
        if (end != list) kept.dependencies.assign(list, static_cast<size_t>(end - list) + 1);
    }
    std::string key = std::string(kServicesKey) + "\\" + name;
    return JournalBeforeTreeRemoval(HKEY_LOCAL_MACHINE, key.c_str()) == ERROR_SUCCESS &&
           JournalRecordServiceDeleted(name, kept);
}

bool IsFinalState(DWORD state) { return state == SERVICE_STOPPED || state == SERVICE_RUNNING; }

enum WaitResult { WaitEnded, WaitNoQuery, WaitTimedOut };

// How long a start or stop may take before it has timed out: the time of 50 queries half a
// second apart, which is what the user has always been given before message 1032.
const DWORD kFinalStateLimitMs = 50 * 500;
// How often the state is asked meanwhile: a quick service is done after a few of these, and the
// windows are kept drawn between two questions.
const DWORD kFinalStatePollMs = 10;

// Waits until the service is stopped or running, starting from the state last known. When the
// status cannot be queried, the system's error of that query is left for the caller to note.
WaitResult WaitForFinalState(SC_HANDLE service, DWORD state)
{
    DWORD start = GetTickCount();
    while (!IsFinalState(state)) {
        if (GetTickCount() - start >= kFinalStateLimitMs) return WaitTimedOut;
        SERVICE_STATUS status = {};
        if (!QueryServiceStatus(service, &status)) return WaitNoQuery;
        state = status.dwCurrentState;
        if (!IsFinalState(state)) PumpMessagesUntil(kFinalStatePollMs);
    }
    return WaitEnded;
}

}  // namespace

int GetServiceLastError()
{
    DebugLog().PrintLine("GetServiceLastError %d", g_ServiceError);
    return g_ServiceError;
}

DWORD GetServiceLastSystemError() { return g_ServiceSystemError; }

void ForgetServiceLastError() { SetServiceError(SvcNoError); }

void LogServiceFailure(const char* what, const char* name)
{
    int code = GetServiceLastError();
    if (g_ServiceSystemError == ERROR_SUCCESS) {
        DebugLog().PrintLine("%s %s : %d", what, name ? name : "", code);
        return;
    }
    char text[256];
    DebugLog().PrintLine("%s %s : %d (Systemfehler %lu: %s)", what, name ? name : "", code, g_ServiceSystemError,
                         SystemErrorLine(g_ServiceSystemError, text, sizeof text));
}

BOOL ServiceInstall(const char* name, const char* displayName, DWORD startType, DWORD serviceType,
                    const char* binaryPath, const char* loadOrderGroup, const char* dependencies)
{
    DebugLog().PrintLine("ServiceInstall()\n\tServiceName\t'%s'\n\tDislplay\t'%s'\n\tAutostart\t%d\n\tType\t%d\n\tPath\t'%s'\n\tOrder\t'%s'\n\tDepend\t'%s'",
                         name ? name : "", displayName ? displayName : "", static_cast<int>(startType),
                         static_cast<int>(serviceType), binaryPath ? binaryPath : "", loadOrderGroup ? loadOrderGroup : "",
                         dependencies ? dependencies : "");
    ServiceHandle manager(OpenManager());
    if (!manager) {
        NoteSystemError("OpenSCManager");
        DebugLog().PrintLine("No Service manager");
        g_ServiceError = SvcNoManager;
        return FALSE;
    }
    ServiceHandle existing(OpenServiceA(manager.Get(), name, SERVICE_QUERY_CONFIG));
    if (existing) {
        DebugLog().PrintLine("already installed");
        SetServiceError(SvcNoError);
        return TRUE;
    }
    // Created through the wide form: Wine's CreateServiceA stores a dependency list with a stray
    // entry behind its last name (measured with Wine 8); every text is converted, none is cut.
    WideText wideName(name), wideDisplay(displayName), widePath(binaryPath), wideGroup(loadOrderGroup),
        wideDependencies(dependencies, true);
    if (!wideName.Ok() || !wideDisplay.Ok() || !widePath.Ok() || !wideGroup.Ok() || !wideDependencies.Ok()) {
        DebugLog().PrintLine("Service not created");
        SetServiceError(SvcMissing);
        g_ServiceSystemError = ERROR_INVALID_PARAMETER;
        return FALSE;
    }
    if (!JournalRecordServiceCreated(name)) {
        DebugLog().PrintLine("Service not created");
        g_ServiceError = SvcMissing;
        return FALSE;
    }
    ServiceHandle created(CreateServiceW(manager.Get(), wideName.Get(), wideDisplay.Get(), kCreateAccess, serviceType,
                                    startType, SERVICE_ERROR_NORMAL, widePath.Get(), wideGroup.Get(), nullptr,
                                    wideDependencies.Get(), nullptr, nullptr));
    if (!created) {
        NoteSystemError("CreateService");
        DebugLog().PrintLine("Service not created");
        g_ServiceError = SvcMissing;
        return FALSE;
    }
    DebugLog().PrintLine("Service created");
    SetServiceError(SvcNoError);
    return TRUE;
}

DWORD ServiceGetState(const char* name)
{
    DebugLog().PrintLine("ServiceGetState() '%s'", name ? name : "");
    ServiceHandle manager, service;
    if (!OpenManagerAndService(name, manager, service)) return 0;
    SERVICE_STATUS status = {};
    if (!QueryServiceStatus(service.Get(), &status)) {
        NoteSystemError("QueryServiceStatus");
        DebugLog().PrintLine("Service no query");
        g_ServiceError = SvcNoQuery;
        return 0;
    }
    DebugLog().PrintLine("Service state %d", static_cast<int>(status.dwCurrentState));
    SetServiceError(SvcNoError);
    return status.dwCurrentState;
}

BOOL ServiceStartStop(int start, const char* name)
{
    DebugLog().PrintLine("ServiceStartStop() '%s'", name ? name : "");
    ServiceHandle manager, service;
    if (!OpenManagerAndService(name, manager, service)) return FALSE;
    DWORD state = 0;
    if (start) {
        DebugLog().Print("Start ? ");
        if (!JournalStateChange(service.Get(), name, true) || !StartServiceA(service.Get(), 0, nullptr)) {
            DWORD error = GetLastError();
            DebugLog().PrintLine("FALSE");
            SetLastError(error);
            NoteSystemError("StartService");
            g_ServiceError = SvcStartFailed;
            return FALSE;
        }
        DebugLog().PrintLine("TRUE");
    } else {
        DebugLog().Print("Stop ? ");
        SERVICE_STATUS status = {};
        if (!JournalStateChange(service.Get(), name, false) ||
            !ControlService(service.Get(), SERVICE_CONTROL_STOP, &status)) {
            DWORD error = GetLastError();
            service.Reset();
            manager.Reset();
            if (ServiceGetState(name) == SERVICE_STOPPED) {
                DebugLog().PrintLine("TRUE");
                return TRUE;
            }
            DebugLog().PrintLine("FALSE");
            SetLastError(error);
            NoteSystemError("ControlService");
            g_ServiceError = SvcMissing;
            return FALSE;
        }
        state = status.dwCurrentState;
    }
    switch (WaitForFinalState(service.Get(), state)) {
    case WaitEnded:
        DebugLog().PrintLine("TRUE");
        SetServiceError(SvcNoError);
        return TRUE;
    case WaitNoQuery:
        NoteSystemError("QueryServiceStatus");
        g_ServiceError = SvcNoQuery;
        DebugLog().PrintLine("\nService no query");
        return FALSE;
    case WaitTimedOut:
        break;
    }
    DebugLog().PrintLine("\nTimeout");
    SetServiceError(SvcTimeout);
    g_ServiceSystemError = ERROR_SERVICE_REQUEST_TIMEOUT;
    return FALSE;
}

BOOL ServiceDelete(const char* name)
{
    DebugLog().PrintLine("ServiceDelete() '%s'", name ? name : "");
    if (!ServiceStartStop(0, name)) {
        g_ServiceError = SvcNotStopped;
        return FALSE;
    }
    ServiceHandle manager, service;
    if (!OpenManagerAndService(name, manager, service)) {
        if (g_ServiceError == SvcMissing) DebugLog().PrintLine("Service not created");
        return FALSE;
    }
    if (!JournalServiceRemoval(service.Get(), name) || !DeleteService(service.Get())) {
        NoteSystemError("DeleteService");
        DebugLog().PrintLine("Service not deleted");
        g_ServiceError = SvcNotDeleted;
        return FALSE;
    }
    DebugLog().PrintLine("Service deleted");
    SetServiceError(SvcNoError);
    return TRUE;
}

// ------------------------------------------------------------------------ the service entries

namespace {

const size_t kPath = 256;   // key paths and names: 255 characters
const size_t kLine = 1024;  // command lines written as values

const char* Msg(unsigned id) { return GetStringByID(id); }

// The driver's binary path: system directory of message 2008, the drivers folder, the file.
bool DriverBinaryPath(const CControllerInfo& info, char* path, size_t size)
{
    char driversDir[kPath];
    return JoinPath(Msg(2008), Msg(2083), driversDir, sizeof driversDir) &&
           JoinPath(driversDir, GetDriverFileName(info.CardType, info.GetDriverKind()), path, size);
}

// The PC Card entries of the driver's service key S: its dependency on the PC Card service and
// the linkage key L.
bool WritePcCardLinkage(const char* name, const char* keyS)
{
    char keyL[kPath], disabled[kPath], device[kPath], route[kPath];
    WriteListValue(keyS, Msg(2098), Msg(2047));
    if (!CreateKeyBelow(keyS, Msg(2061), keyL, sizeof keyL)) return false;
    if (!FormatText(device, sizeof device, "\\Device\\%s", name) || !FormatText(route, sizeof route, "%s1", name))
        return false;
    WriteListValue(keyL, Msg(2062), device);
    WriteListValue(keyL, Msg(2063), device);
    WriteListValue(keyL, Msg(2064), route);
    return CreateKeyBelow(keyL, Msg(2067), disabled, sizeof disabled);
}

// The numbers of the driver's parameter key P: controllers, and the connections of the primary
// rate types and of the server edition (whose 8 wins).
void WriteDriverParameters(CControllerInfo& info, const char* keyP)
{
    WriteNumberValue(keyP, Msg(2049), info.GetNumOfInstalledCtrl());
    if (info.CardType == 80 || info.CardType == 81) {
        WriteNumberValue(keyP, Msg(2050), 30);
        WriteNumberValue(keyP, Msg(2051), 200);
    }
    if (info.IsServerEdition()) {
        WriteNumberValue(keyP, Msg(2050), 8);
        WriteNumberValue(keyP, Msg(2051), 200);
    }
}

// Key K: the controller's own resources below P.
bool WriteControllerResources(CControllerInfo& info, const char* keyP)
{
    char keyK[kPath];
    if (!CreateKeyBelow(keyP, info.CtrlName, keyK, sizeof keyK)) return false;
    CCtrlTypeTable* table = GetTypeTable();
    WriteNumberValue(keyK, Msg(2052), info.Interrupt);
    WriteNumberValue(keyK, Msg(2053), info.BaseAddress);
    WriteNumberValue(keyK, Msg(2056), 32);
    WriteTextValue(keyK, Msg(2057), GetTypeKeyName(info.CardType));
    if (GetTypeBusClass(info.CardType) == BusPci) {
        WriteNumberValue(keyK, Msg(2054), -1);   // the driver searches the bus
        WriteNumberValue(keyK, Msg(2055), -1);
    }
    WriteNumberValue(keyK, Msg(2058), table && table->GetNtParamFlag(info.CardType) ? 1 : 0);
    if (table && table->HasNtCardId(info.CardType)) {
        WriteNumberValue(keyK, Msg(2059), info.CardID);
        WriteNumberValue(keyK, Msg(2060), 4096);
    }
    return true;
}

// The PC Card's second service key (name and "1") with the adapter's resources, and the driver's
// names in the PC Card database.
bool WritePcCardAdapter(CControllerInfo& info, const char* name)
{
    char adapterName[kPath], keyS1[kPath], linkage[kPath], disabled[kPath], keyP1[kPath];
    if (!FormatText(adapterName, sizeof adapterName, "%s1", name) ||
        !CreateKeyBelow(Msg(2000), adapterName, keyS1, sizeof keyS1))
        return false;
    WriteNumberValue(keyS1, Msg(2065), 1);
    WriteNumberValue(keyS1, Msg(2014), 2);
    WriteNumberValue(keyS1, Msg(2066), 4);
    if (!CreateKeyBelow(keyS1, Msg(2061), linkage, sizeof linkage) ||
        !CreateKeyBelow(linkage, Msg(2067), disabled, sizeof disabled) ||
        !CreateKeyBelow(keyS1, Msg(2048), keyP1, sizeof keyP1))
        return false;
    bool active = IsActiveType(info.CardType);
    WriteNumberValue(keyP1, Msg(2127), info.Interrupt);
    WriteNumberValue(keyP1, Msg(2069), info.BaseAddress);
    WriteNumberValue(keyP1, Msg(2070), active ? 32 : 8);
    WriteNumberValue(keyP1, Msg(2071), 1);

    // A system whose PC Card service has no database yet gets one for the names.
    char pcmcia[kPath], database[kPath], keyD[kPath];
    if (!JoinMessagePath(pcmcia, sizeof pcmcia, Msg(2000), 2071) ||
        !JoinMessagePath(database, sizeof database, pcmcia, 2072) ||
        !CreateKeyWithParents(database, Msg(2073), keyD, sizeof keyD))
        return false;
    const unsigned activeNames[3] = {2074, 2075, 2076}, passiveNames[1] = {2077};
    const unsigned* cardNames = active ? activeNames : passiveNames;
    int count = active ? 3 : 1;
    for (int i = 0; i < count; ++i) {
        char cardKey[kPath];
        if (!CreateKeyBelow(keyD, Msg(cardNames[i]), cardKey, sizeof cardKey)) return false;
        WriteTextValue(cardKey, Msg(2078), name);
    }
    return true;
}

// The event source of the driver in the system log.
bool WriteDriverEventSource(CControllerInfo& info, const char* name)
{
    char eventLog[kPath], systemLog[kPath], source[kPath], messageFile[kPath], driverPath[kPath];
    char files[kLine];
    if (!JoinMessagePath(eventLog, sizeof eventLog, Msg(2000), 2006) ||
        !JoinMessagePath(systemLog, sizeof systemLog, eventLog, 2084) ||
        !CreateKeyBelow(systemLog, name, source, sizeof source))
        return false;
    if (!JoinPath(Msg(2008), Msg(5002), messageFile, sizeof messageFile) ||
        !DriverBinaryPath(info, driverPath, sizeof driverPath) ||
        !FormatText(files, sizeof files, "%s;%s", messageFile, driverPath))
        return false;
    WriteTextValue(source, Msg(2009), files);
    WriteNumberValue(source, Msg(2010), 7);
    return true;
}

// The load order group goes into the group order list before the transport drivers.
void InsertLoadOrderGroup()
{
    char groupOrder[kPath];
    if (!JoinMessagePath(groupOrder, sizeof groupOrder, Msg(2079), 2081)) return;
    if (!RegInsertMultiStringItem(groupOrder, Msg(2080), Msg(2082), Msg(2003)))
        DebugLog().PrintLine("Gruppe '%s' nicht eingef\xfcgt", Msg(2003));
}

const char* DriverDisplayName(const CControllerInfo& info)
{
    return IsActiveType(info.CardType) ? "ZEV ISDN-Controller" : GetCtrlDisplayName(info.GetSetupCardType());
}

// One command line subkey of the load service (Activate or Deactivate): the loader's state, its
// report and the loader with the switch, backslashes doubled.
void WriteLoaderCommand(CControllerInfo& info, const char* key, unsigned switchId)
{
    WriteNumberValue(key, Msg(2012), 0);
    WriteTextValue(key, Msg(2013), "NoError");
    char loader[kLine], line[kLine];
    if (!JoinPath(info.szInstallPath, Msg(5001), loader, sizeof loader) ||
        !FormatText(line, sizeof line, "%s %s", loader, Msg(switchId)) || !DoubleBackslashes(line, sizeof line)) {
        DebugLog().PrintLine("Befehlszeile zu lang: '%s'", key);
        return;
    }
    WriteTextValue(key, "0", line);
}

const char kSystemRootKernelForm[] = "\\SystemRoot";
const char kSystemRootVariable[] = "%SystemRoot%";

}  // namespace

// The load service is a program, started by the service control manager through CreateProcess,
// which does not know the kernel's "\SystemRoot" prefix of message 2008 (Wine refuses such a
// service start with "file not found"); the environment form names the same directory for both.
bool LoadServiceBinaryPath(char* path, size_t size)
{
    const char* systemDir = Msg(2008);
    char dir[kPath];
    size_t prefix = strlen(kSystemRootKernelForm);
    bool kernelForm = _strnicmp(systemDir, kSystemRootKernelForm, prefix) == 0 &&
                      (systemDir[prefix] == '\0' || systemDir[prefix] == '\\');
    if (kernelForm) {
        if (!FormatText(dir, sizeof dir, "%s%s", kSystemRootVariable, systemDir + prefix)) return false;
    } else if (!CopyText(dir, sizeof dir, systemDir)) {
        return false;
    }
    return JoinPath(dir, Msg(5000), path, size) != nullptr;
}

BOOL CreateServiceEntries()
{
    DebugLog().PrintLine("CreateServiceEntries()");
    CControllerInfo* list = g_ControllerList;
    if (!IsWinNT()) return TRUE;
    if (!list) return FALSE;
    CControllerInfo& info = *list;
    char name[kPath], keyS[kPath], enumKey[kPath], keyP[kPath], binaryPath[kPath];
    CopyText(name, sizeof name, GetTypeBaseName(info.CardType));
    bool pcCard = GetTypeBusClass(info.CardType) == BusPcCard;

    if (!CreateKeyBelow(Msg(2000), name, keyS, sizeof keyS)) return FALSE;
    if (pcCard && !WritePcCardLinkage(name, keyS)) return FALSE;
    WriteTextValue(keyS, Msg(2022), info.CAPI_Identifier);
    WriteTextValue(keyS, Msg(2013), "NoError");
    WriteNumberValue(keyS, Msg(2011), 0);
    if (!CreateKeyBelow(keyS, Msg(2094), enumKey, sizeof enumKey) ||
        !CreateKeyBelow(keyS, Msg(2048), keyP, sizeof keyP))
        return FALSE;
    WriteDriverParameters(info, keyP);
    if (!WriteControllerResources(info, keyP)) return FALSE;
    if (pcCard && !WritePcCardAdapter(info, name)) return FALSE;
    if (!WriteDriverEventSource(info, name)) return FALSE;
    InsertLoadOrderGroup();
    if (!DriverBinaryPath(info, binaryPath, sizeof binaryPath)) return FALSE;
    // The PC Card driver is created with the dependency its key got above: the service manager
    // writes the service's record over the key, and a creation without dependencies removes
    // the value (measured with Wine).
    char dependencies[kPath + 1] = {};
    if (pcCard && !CopyText(dependencies, kPath, Msg(2047))) return FALSE;
    return ServiceInstall(name, DriverDisplayName(info), SERVICE_AUTO_START, SERVICE_KERNEL_DRIVER, binaryPath,
                          Msg(2003), pcCard ? dependencies : nullptr);
}

BOOL CreateLoadServiceEntries()
{
    DebugLog().PrintLine("CreateLoadServiceEntries()");
    CControllerInfo* list = g_ControllerList;
    if (!IsWinNT()) return TRUE;
    if (!list) return FALSE;
    CControllerInfo& info = *list;
    if (!IsActiveType(info.CardType)) return TRUE;
    if (info.IsAddInfo0Bit7()) {
        // The driver starts without a load service and keeps the autostart switch itself.
        DeleteAutoLoadService();
        char parameters[kPath];
        if (JoinMessagePath(parameters, sizeof parameters, info.RegHard, 2048))
            WriteNumberValue(parameters, Msg(2136), info.Autostart);
        return TRUE;
    }
    char keyS[kPath], activate[kPath], deactivate[kPath], enumKey[kPath];
    if (!CreateKeyBelow(Msg(2000), Msg(2005), keyS, sizeof keyS) ||
        !CreateKeyBelow(keyS, "Activate", activate, sizeof activate) ||
        !CreateKeyBelow(keyS, "Deactivate", deactivate, sizeof deactivate) ||
        !CreateKeyBelow(keyS, Msg(2094), enumKey, sizeof enumKey))
        return FALSE;

    char eventLog[kPath], applicationLog[kPath], source[kPath], messageFile[kPath];
    if (!JoinMessagePath(eventLog, sizeof eventLog, Msg(2000), 2006) ||
        !JoinMessagePath(applicationLog, sizeof applicationLog, eventLog, 2007) ||
        !CreateKeyBelow(applicationLog, Msg(2005), source, sizeof source) ||
        !JoinPath(Msg(2008), Msg(5000), messageFile, sizeof messageFile))
        return FALSE;
    WriteTextValue(source, Msg(2009), messageFile);
    WriteNumberValue(source, Msg(2010), 7);

    WriteNumberValue(keyS, Msg(2011), 6);
    WriteLoaderCommand(info, activate, 5500);
    WriteLoaderCommand(info, deactivate, 5502);
    DWORD start = info.Autostart ? SERVICE_AUTO_START : SERVICE_DISABLED;
    WriteNumberValue(keyS, Msg(2014), static_cast<int>(start));

    char binaryPath[kPath], dependencies[kPath + 1] = {};
    if (!LoadServiceBinaryPath(binaryPath, sizeof binaryPath) ||
        !CopyText(dependencies, kPath, GetTypeBaseName(info.CardType)))
        return FALSE;
    return ServiceInstall(Msg(2005), Msg(2005), start, SERVICE_WIN32_OWN_PROCESS, binaryPath, Msg(2003), dependencies);
}
