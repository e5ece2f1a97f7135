// The controller's configuration written into the registry and the services created, read back
// through Win32 (the exporter, the service manager) and compared with hand-written expectations.
// These tests write machine-wide keys and create services: each runs in a prefix of its own.

#include "sysconfig/regwrite.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <sddl.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/services/msgbox.h"
#include "app/services/waitwindow.h"
#include "infra/environment.h"
#include "infra/msglookup.h"
#include "model/controllerinfo.h"
#include "model/ctrltypes.h"
#include "registry/regaccess.h"
#include "support/regexport.h"
#include "support/regscratch.h"
#include "support/testmedium.h"
#include "support/testutil.h"
#include "sysconfig/keywriter.h"
#include "sysconfig/services.h"

namespace {

using zevtest::ExportKeys;
using zevtest::ReadExpectedExport;

// Most key and value names are looked up by string id, so these checks follow the string table.
// The literals in the tests and the expected export files do not, and need a change by hand when
// such a text changes.
std::string Msg(unsigned id) { return GetStringByID(id); }
// Puts exactly one backslash between the parts, so neither part may bring its own at the joint.
std::string Join(const std::string& a, const std::string& b) { return a + "\\" + b; }

const char kInstallPath[] = "C:\\ZEV ISDN";

// setup.ini of a medium: [Setup] lines of the case behind the common ones, and the card type
// section of the demo medium.
std::string SetupIni(const std::string& os, const std::string& driver, const std::string& cardType,
                     const std::string& addInfo0 = "0", const std::string& extraLines = "")
{
    // extraLines goes in directly behind the section header and must end each of its lines with
    // \r\n itself, or it would run into the IDriver line. addInfo0 is a decimal number whose bits
    // are options: "128" sets bit 7, "256" sets bit 8.
    return "[Setup]\r\n" + extraLines +
           "IDriver=C:\\ZEV\\ISDN\r\n"
           "ProgGroup=ZEV ISDN\r\n"
           "ManuClass=ZEV ISDN-Controller\r\n"
           "Language=english\r\n"
           "OS=" + os + "\r\n"
           "Driver=" + driver + "\r\n"
           "CardType=" + cardType + "\r\n"
           "AddInfo0=" + addInfo0 + "\r\n"
           "Sections=Programs\r\n"
           "\r\n"
           "[Programs]\r\n"
           "readme.wri=readme.wri,1,0,0,0,0,0,100\r\n"
           "\r\n"
           "[CardType]\r\n"
           "TeiMode=auto\r\n"
           "MaxFrameSize=2048\r\n";
}

std::string NtIni(const std::string& cardType = "R3pci", const std::string& addInfo0 = "0")
{
    return SetupIni("winnt", "sys", cardType, addInfo0);
}

// The machine as an NT 4.0 installation has it: the group order list with the transport group.
void MakeGroupOrderList()
{
    const std::string key = "SYSTEM\\CurrentControlSet\\Control\\ServiceGroupOrder";
    // A failed ASSERT in a helper only returns from the helper. The calling test goes on, without
    // the list.
    ASSERT_TRUE(zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, key));
    const std::string list =
        zevtest::MakeMultiSz({"System Reserved", "Boot Bus Extender", "NDIS", "TDI", "Extended Base"});
    HKEY handle = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_SET_VALUE, &handle));
    // The list has nulls between its entries, so it is passed by data and size. A length taken
    // from the C string would store "System Reserved" alone.
    RegSetValueExA(handle, "List", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(list.data()),
                   static_cast<DWORD>(list.size()));
    RegCloseKey(handle);
}

void SetHklmText(const std::string& path, const std::string& name, const std::string& text)
{
    ASSERT_TRUE(zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, path));
    HKEY handle = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_SET_VALUE, &handle));
    // The added 1 stores the terminating null, which belongs to a REG_SZ value.
    RegSetValueExA(handle, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
    RegCloseKey(handle);
}

// A text value read directly, "(missing)" when absent or of another type.
std::string HklmText(const std::string& path, const std::string& name)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return "(missing)";
    char buffer[1024] = "";
    // One byte less than the buffer is offered, so the last byte stays zero and the text ends even
    // if the value was stored without its null. A value of more than 1023 bytes makes the query
    // fail and reads as "(missing)".
    DWORD type = 0, size = sizeof buffer - 1;
    LONG result = RegQueryValueExA(handle, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(handle);
    return result == ERROR_SUCCESS && type == REG_SZ ? std::string(buffer) : "(missing)";
}

// Returns -1 when the key or value is absent or is no REG_DWORD. The wider return type keeps this
// apart from every real value: a stored 0xFFFFFFFF comes back as 4294967295.
long long HklmNumber(const std::string& path, const std::string& name)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return -1;
    DWORD value = 0, type = 0, size = sizeof value;
    LONG result = RegQueryValueExA(handle, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(handle);
    return result == ERROR_SUCCESS && type == REG_DWORD ? static_cast<long long>(value) : -1;
}

// A key that is there but may not be read also counts as not existing, so this cannot prove that a
// refused key is gone.
bool HklmKeyExists(const std::string& path)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
    RegCloseKey(handle);
    return true;
}

// Gives the key an owner outside this process's token and an access list without entries:
// nobody may open it, and the key class cannot give it a usable list again (the owner's
// implicit right to change the list is gone). Honoured while the wineserver runs.
bool RefuseAllAccess(const std::string& path)
{
    // Both rights are needed at once because the single RegSetKeySecurity call below replaces the
    // owner together with the access list.
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, WRITE_DAC | WRITE_OWNER, &key) != ERROR_SUCCESS)
        return false;
    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    PSID system = nullptr;
    ACL acl;
    SECURITY_DESCRIPTOR descriptor;
    // The access list holds only its header and no entry, which grants nothing to anybody. A null
    // list in its place would grant everything to everybody. The chain stops at the first failure,
    // and system is still null if the SID could not be made.
    bool ok = AllocateAndInitializeSid(&ntAuthority, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &system) &&
              InitializeAcl(&acl, sizeof acl, ACL_REVISION) &&
              InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
              SetSecurityDescriptorDacl(&descriptor, TRUE, &acl, FALSE) &&
              SetSecurityDescriptorOwner(&descriptor, system, FALSE) &&
              RegSetKeySecurity(key, DACL_SECURITY_INFORMATION | OWNER_SECURITY_INFORMATION, &descriptor) ==
                  ERROR_SUCCESS;
    RegCloseKey(key);
    if (system) FreeSid(system);
    HKEY probe = nullptr;
    // WRITE_DAC is what an owner gets even from an empty list. If the key still opens with it, the
    // list could be replaced and the key used again, so the caller is told that the refusal
    // failed.
    if (ok && RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, WRITE_DAC, &probe) == ERROR_SUCCESS) {
        RegCloseKey(probe);
        return false;  // the refusal would not hold
    }
    return ok;
}

// A new controller on a medium, as the wizard leaves it before the write: the libraries report
// no controller, the controller page took the first free record, the pages set the rest, and the
// protocol page stored it in its record.
class NewController {
public:
    explicit NewController(int osId, const std::string& setupIni)
        : m_Simulation("[Config]\r\nRegistry=0\r\n"), m_Medium(osId, setupIni)
    {
        // The order matters: the medium is read first, then the defaults are applied, and the
        // values of the test come last so that they are the ones that remain. Tests change further
        // fields before they call Store.
        m_Medium.Read();
        CControllerInfo& info = Info();
        info.SetCurCtrlToDefault(TRUE);
        strcpy(info.szInstallPath, kInstallPath);
        info.BaseAddress = 0x300;
        info.Interrupt = 11;
        info.Protocol = 0;
        info.Autostart = 1;
    }
    ~NewController()
    {
        // These calls take no argument, so the keys they close are not held by this object.
        // Closing them here keeps one controller's open keys from reaching the next one in tests
        // that build a controller for each case.
        RegCloseWriteKey();
        RegCloseReadKey();
    }
    // The reference points into the medium and is valid only as long as this controller object
    // lives.
    CControllerInfo& Info() { return m_Medium.Info(); }
    // As the protocol page does before the write.
    void Store() { Info().SetCurrentCardToCurCtrl(Info().AktController); }
    const zevtest::CapturedLog& Log() const { return m_Medium.Log(); }

private:
    // Members are built in this order and destroyed in reverse, so the libraries and the
    // simulation are in place before the medium is made and are still there while it is torn down.
    zevtest::VendorLibraries m_Libraries;
    zevtest::Simulation m_Simulation;
    zevtest::TestMedium m_Medium;
};

// The keys a Windows NT installation of the base name writes, for a whole export.
std::vector<std::string> NtKeys(const std::string& baseName)
{
    // baseName is used twice, for the driver's event log source and for its service key. A key
    // that does not exist appears in the export as a "missing" line, so a comparison also notices
    // keys that should not be there, such as CapiMap without its option.
    const std::string services = Msg(2000), eventLog = Join(Msg(2000), Msg(2006));
    return {"SOFTWARE\\ZEV",
            Join(Join(Msg(2085), Msg(2095)), Msg(2073)),
            Join(Msg(2079), Msg(2081)),
            Join(services, Msg(2141)),
            Join(Join(eventLog, Msg(2007)), Msg(2005)),
            Join(Join(eventLog, Msg(2084)), baseName),
            Join(services, baseName),
            Join(services, Msg(2005))};
}

// found stays false when the service manager, the service or its configuration cannot be read.
// Check it first, because the other fields are then only zeros and empty texts.
struct ServiceConfig {
    DWORD type = 0, start = 0, errorControl = 0;
    std::string binaryPath, group, dependencies, displayName;
    bool found = false;
};

// The service as the service manager reports it; dependencies joined with '|'.
ServiceConfig QueryService(const std::string& name)
{
    ServiceConfig config;
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (!manager) return config;
    SC_HANDLE service = OpenServiceA(manager, name.c_str(), SERVICE_QUERY_CONFIG);
    if (service) {
        // The texts of the configuration lie in the same buffer behind the structure, and the
        // pointers in q lead into it. They are copied into strings before the buffer goes away.
        std::vector<BYTE> buffer(8192);
        DWORD needed = 0;
        auto* q = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer.data());
        if (QueryServiceConfigA(service, q, static_cast<DWORD>(buffer.size()), &needed)) {
            config.found = true;
            config.type = q->dwServiceType;
            config.start = q->dwStartType;
            config.errorControl = q->dwErrorControl;
            config.binaryPath = q->lpBinaryPathName ? q->lpBinaryPathName : "";
            config.group = q->lpLoadOrderGroup ? q->lpLoadOrderGroup : "";
            config.displayName = q->lpDisplayName ? q->lpDisplayName : "";
            // The dependencies are texts that each end with a null, with an empty text closing the
            // list. Each step skips one text and its null, so "a\0b\0\0" becomes "a|b".
            for (const char* d = q->lpDependencies; d && *d; d += strlen(d) + 1) {
                if (!config.dependencies.empty()) config.dependencies += "|";
                config.dependencies += d;
            }
        }
        CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
    return config;
}

// ---------------------------------------------------------------------------------------------
// Whole exports against the expected files

TEST(RegWrite, ActiveCardOnNT40WritesTheWholeLayout)
{
    MakeGroupOrderList();
    NewController controller(WinNT40, NtIni());
    controller.Store();
    // A successful write enables the controller in two places, the current controller and its
    // record. The new controller took the first record, so that is index 0.
    EXPECT_TRUE(WriteBackCtrlInfo(nullptr));
    EXPECT_EQ(ReadExpectedExport("regwrite\\nt40_active.txt"), ExportKeys(NtKeys("r3cbase")));
    EXPECT_EQ(StateEnabled, controller.Info().State);
    EXPECT_EQ(StateEnabled, controller.Info().CurrentCards[0].State);
    EXPECT_FALSE(IsWaitCursorOn()) << "the wait window was not closed";

    // The service table as the service manager has it.
    ServiceConfig driver = QueryService("r3cbase");
    ASSERT_TRUE(driver.found);
    EXPECT_EQ(static_cast<DWORD>(SERVICE_KERNEL_DRIVER), driver.type);
    EXPECT_EQ(static_cast<DWORD>(SERVICE_AUTO_START), driver.start);
    EXPECT_EQ(static_cast<DWORD>(SERVICE_ERROR_NORMAL), driver.errorControl);
    EXPECT_EQ("\\SystemRoot\\System32\\drivers\\r3cbase.sys", driver.binaryPath);
    EXPECT_EQ("ZEV CAPI", driver.group);
    EXPECT_EQ("ZEV ISDN-Controller", driver.displayName);
    ServiceConfig load = QueryService("ZEVLoad");
    ASSERT_TRUE(load.found);
    EXPECT_EQ(static_cast<DWORD>(SERVICE_WIN32_OWN_PROCESS), load.type);
    EXPECT_EQ(static_cast<DWORD>(SERVICE_AUTO_START), load.start);
    EXPECT_EQ(static_cast<DWORD>(SERVICE_ERROR_NORMAL), load.errorControl);
    // The driver's path above has the form "\SystemRoot\...", but this service runs as an own
    // process. loadservice_test.cpp shows that Wine creates such a service with the driver's form
    // and then fails to start it with "file not found".
    EXPECT_EQ("%SystemRoot%\\System32\\zevlsvc.exe", load.binaryPath);
    EXPECT_EQ("ZEV CAPI", load.group);
    // Wine 8's service manager reports no dependencies here (measured); the load service's
    // dependency on the driver service is compared in the export above (DependOnService).
    EXPECT_EQ("ZEVLoad", load.displayName);
}


// The Windows 95 family's device class key of the controllers (key A), which the device
// installer made before the setup runs.
const char kClassKey[] = "SYSTEM\\CurrentControlSet\\Services\\Class\\ZEVISDN";

// KORVOpci is the passive type of these tests. Pass "R3pci" where the autostart entries of an
// active type are needed.
std::string Win98Ini(const std::string& driver = "wdm", const std::string& cardType = "KORVOpci")
{
    return SetupIni("win98", driver, cardType);
}

TEST(RegWrite, PassiveCardOnWindows98WithWdmDriver)
{
    // The class key with its subkey 0000 is filled as an earlier vxd installation left it. The
    // write has to turn these entries into those of the wdm driver, so starting from an empty key
    // would test less.
    ASSERT_TRUE(zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, kClassKey));
    SetHklmText(Join(kClassKey, "0000"), "DeviceDriver", "kpcibase.vxd");
    SetHklmText(Join(kClassKey, "0000"), "DevLoader", "*CONFIGMG");
    NewController controller(Win98, Win98Ini());
    // The vxd driver of the earlier installation, in the system and install directories.
    CreateDirectoryA(kInstallPath, nullptr);
    // Both copies of the old driver are real files, since the write must delete them from the
    // system directory and from the install directory.
    const std::string oldDrivers[2] = {std::string(GetSystemDir()) + "\\kpcibase.vxd",
                                       std::string(kInstallPath) + "\\kpcibase.vxd"};
    for (const std::string& file : oldDrivers) zevtest::WriteFile(file, "old vxd driver");
    controller.Store();

    EXPECT_TRUE(WriteBackCtrlInfo(nullptr));
    const std::string services = Msg(2000);
    EXPECT_EQ(ReadExpectedExport("regwrite\\win98_passive_wdm.txt"),
              ExportKeys({kClassKey, Join(Join(Msg(2085), Msg(2095)), Msg(2073)), "SOFTWARE\\ZEV",
                          Join(services, "kpcibase"), Join(services, Msg(2005))}));
    for (const std::string& file : oldDrivers)
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(file.c_str())) << file << " not deleted";
    EXPECT_EQ("(missing)", HklmText(Join(Msg(2085), Msg(2110)), Msg(2117))) << "no autostart for a passive type";
    // RemoveDirectoryA removes only an empty directory, so this works only if the old driver in it
    // was deleted.
    RemoveDirectoryA(kInstallPath);
}

TEST(RegWrite, ServerEditionWritesTheLineValues)
{
    // AddInfo0 "16" sets bit 4. The values set next are stored before the write, and the export is
    // limited to the controller's software key and one key below the driver service.
    NewController controller(WinNT40, NtIni("R3pci", "16"));
    controller.Info().ServerProtocol = 9;   // P2P
    controller.Info().isAutoCompress = 1;
    controller.Store();
    EXPECT_TRUE(WriteBackCtrlInfo(nullptr));
    EXPECT_EQ(ReadExpectedExport("regwrite\\server_edition.txt"),
              ExportKeys({"SOFTWARE\\ZEV\\ISDN\\1\\1", Join(Join(Msg(2000), "r3cbase"), Msg(2048))}));
}

TEST(RegWrite, Ni1WritesTheSpidValuesAnd1TR6DeletesThem)
{
    NewController controller(WinNT40, NtIni());
    CControllerInfo& info = controller.Info();
    info.Protocol = 3;   // NI1
    strcpy(info.SPID, "0155512340");
    strcpy(info.SPID2, "0155556780");
    strcpy(info.DN, "5551234");
    strcpy(info.DN2, "5555678");
    controller.Store();
    EXPECT_TRUE(WriteBackCtrlInfo(nullptr));
    EXPECT_EQ(ReadExpectedExport("regwrite\\protocol_ni1.txt"), ExportKeys({"SOFTWARE\\ZEV\\ISDN\\1\\1"}));

    // The user changes the protocol: the controller is enabled now, the change flag still set.
    ASSERT_EQ(StateEnabled, info.State);
    ASSERT_NE(0, info.Changed);
    info.Protocol = 6;   // 1TR6
    controller.Store();
    EXPECT_TRUE(WriteBackCtrlInfo(nullptr));
    EXPECT_EQ(ReadExpectedExport("regwrite\\protocol_1tr6.txt"), ExportKeys({"SOFTWARE\\ZEV\\ISDN\\1\\1"}));
}

TEST(RegWrite, ParameterValuesSetBeforeAreKept)
{
    NewController controller(WinNT40, NtIni());
    // An earlier run left the software key (found by its manufacturer) and parameter values.
    const std::string keyP = "SOFTWARE\\ZEV\\ISDN\\1\\1\\Firmware\\Parameters";
    SetHklmText("SOFTWARE\\ZEV\\ISDN\\1", Msg(2017), Msg(2019));
    // "fixed" differs from the "auto" that setup.ini gives for TeiMode, so the export shows which
    // of the two won. Trace does not occur in setup.ini at all and shows what happens to a value
    // the medium does not know.
    SetHklmText(keyP, "TeiMode", "fixed");
    SetHklmText(keyP, Msg(2099), "old");
    SetHklmText(keyP, Msg(2038), "old");
    SetHklmText(keyP, "Trace", "1");
    CControllerInfo& info = controller.Info();
    info.Protocol = 5;   // 5ESS
    info.isAutoCompress = 1;
    strcpy(info.SPID, "0155512340");
    strcpy(info.DN, "5551234");
    controller.Store();
    // The controller must point at the prepared key. Otherwise the write would go elsewhere and
    // the old values would look kept without having been tested.
    ASSERT_STREQ("SOFTWARE\\ZEV\\ISDN\\1", info.RegSoft);
    EXPECT_TRUE(WriteBackCtrlInfo(nullptr));
    EXPECT_EQ(ReadExpectedExport("regwrite\\parameters_kept.txt"), ExportKeys({keyP}));
}

TEST(RegWrite, PcCardGetsItsAdapterServiceAndDatabaseEntries)
{
    NewController controller(WinNT40, NtIni("R3pcmcia"));
    // An NT 4.0 machine with PC Card support has the PC Card service and its database.
    const std::string database = Join(Join(Msg(2000), Msg(2071)), Msg(2072));
    ASSERT_TRUE(zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, database));
    controller.Store();
    EXPECT_TRUE(WriteBackCtrlInfo(nullptr));
    // The export covers the driver service, a second service named after it with a 1 appended, and
    // the entry below the PC Card database.
    EXPECT_EQ(ReadExpectedExport("regwrite\\pccard.txt"),
              ExportKeys({Join(Msg(2000), "r3cbase"), Join(Msg(2000), "r3cbase1"), Join(database, Msg(2073))}));
}

// The system's own lists that an older system may not have yet are made with the keys below
// them: the PC Card database of an NT 4.0 machine without PC Card support installed, and the
// uninstall list of Windows NT 3.51. Neither leaves the controller without its driver service.
TEST(RegWrite, PcCardWithoutTheDatabaseGetsItAndTheWholeLayout)
{
    NewController controller(WinNT40, NtIni("R3pcmcia"));
    const std::string pcmcia = Join(Msg(2000), Msg(2071));
    const std::string database = Join(pcmcia, Msg(2072));
    ASSERT_FALSE(HklmKeyExists(pcmcia));
    controller.Store();
    EXPECT_TRUE(WriteBackCtrlInfo(nullptr));
    EXPECT_EQ(ReadExpectedExport("regwrite\\pccard.txt"),
              ExportKeys({Join(Msg(2000), "r3cbase"), Join(Msg(2000), "r3cbase1"), Join(database, Msg(2073))}));
    EXPECT_TRUE(QueryService("r3cbase").found);
    EXPECT_TRUE(QueryService("ZEVLoad").found);
    // The parents made go into the record of what the write left behind.
    EXPECT_TRUE(controller.Log().Contains("Fehlende Elternschl\xfcssel von '" + Join(database, Msg(2073)) +
                                          "' werden angelegt"))
        << controller.Log().Text();
}

TEST(RegWrite, Nt351WithoutTheUninstallListGetsItAndTheWholeLayout)
{
    MakeGroupOrderList();
    NewController controller(WinNT351, NtIni());
    const std::string uninstallList = Join(Msg(2085), Msg(2095));
    ASSERT_TRUE(zevtest::DeleteRegistryTree(HKEY_LOCAL_MACHINE, uninstallList));
    ASSERT_FALSE(HklmKeyExists(uninstallList));
    controller.Store();
    EXPECT_TRUE(WriteBackCtrlInfo(nullptr));
    const std::string entry = Join(uninstallList, Msg(2073));
    EXPECT_EQ(GetCtrlDisplayName(controller.Info().CardType), HklmText(entry, Msg(2097)));
    EXPECT_EQ("\"" + std::string(kInstallPath) + "\\setup.exe\" -Delete", HklmText(entry, Msg(2096)));
    EXPECT_TRUE(QueryService("r3cbase").found);
    EXPECT_TRUE(QueryService("ZEVLoad").found);
    EXPECT_EQ(StateEnabled, controller.Info().State);
}

TEST(RegWrite, AutostartOffDisablesTheLoadServiceAndNamesEachActivatedController)
{
    NewController controller(WinNT40, NtIni());
    CControllerInfo& info = controller.Info();
    info.Autostart = 0;
    // Record 1 stands for controller 2, so it must appear below as "2Load" with "-ctrl2", next to
    // "1Load" of the new controller in record 0.
    info.CurrentCards[1].Present = 1;   // a second controller installed before
    info.CurrentCards[1].typ = 36;
    controller.Store();
    EXPECT_TRUE(WriteBackCtrlInfo(nullptr));

    ServiceConfig load = QueryService("ZEVLoad");
    ASSERT_TRUE(load.found);
    EXPECT_EQ(static_cast<DWORD>(SERVICE_DISABLED), load.start);
    // SERVICE_DISABLED is 4. The registry is read in addition to the service manager, so that the
    // two cannot differ unnoticed.
    EXPECT_EQ(4, HklmNumber(Join(Msg(2000), Msg(2005)), Msg(2014)));
    // With the autostart off, the common "Load" line stays as an empty text, and each controller
    // gets a line of its own.
    EXPECT_EQ("[SOFTWARE\\ZEV\\ISDN\\1\\Autostart]\n"
              "\"1Load\" = text \"C:\\ZEV ISDN\\zevload.exe -load -ctrl1\"\n"
              "\"2Load\" = text \"C:\\ZEV ISDN\\zevload.exe -load -ctrl2\"\n"
              "\"Load\" = text \"\"\n",
              ExportKeys({"SOFTWARE\\ZEV\\ISDN\\1\\Autostart"}));
}

std::string StandinProgram(const char* name) { return std::string(ZEV_BINARY_DIR "\\standins\\") + name; }

// The service manager starts the load service as it was created (binary path, dependency on
// the driver service), and the service runs the Activate line.
TEST(RegWrite, LoadServiceAsCreatedStarts)
{
    const std::string system = GetSystemDir();
    ASSERT_TRUE(CopyFileA(StandinProgram("zevlsvc.exe").c_str(), (system + "\\zevlsvc.exe").c_str(), FALSE));
    // The load service depends on the driver service, so the service manager has to start r3cbase
    // first and needs a driver file to load. All three programs must be in place before the start.
    // They are left behind, which does no harm in a prefix used by this test alone.
    ASSERT_TRUE(CopyFileA(StandinProgram("r3cbase.sys").c_str(), (system + "\\drivers\\r3cbase.sys").c_str(), FALSE));
    CreateDirectoryA(kInstallPath, nullptr);
    ASSERT_TRUE(CopyFileA(StandinProgram("zevload.exe").c_str(), (std::string(kInstallPath) + "\\zevload.exe").c_str(),
                          FALSE));
    NewController controller(WinNT40, NtIni());
    controller.Store();
    ASSERT_TRUE(WriteBackCtrlInfo(nullptr));

    // The first argument 1 starts the service and 0, used at the end, stops it. The service
    // reports running only after its Activate line has ended, so the results can be read without
    // another wait.
    ASSERT_TRUE(ServiceStartStop(1, "ZEVLoad")) << GetServiceLastError();
    EXPECT_EQ(static_cast<DWORD>(SERVICE_RUNNING), ServiceGetState("ZEVLoad"));
    const std::string activate = Join(Join(Msg(2000), Msg(2005)), "Activate");
    EXPECT_EQ(0, HklmNumber(activate, Msg(2012)));
    EXPECT_EQ("NoError", HklmText(activate, Msg(2013)));
    // Quotes are dropped because Wine hands on the program's path quoted. The comparison then
    // shows that the doubled backslashes of the stored line arrive as single ones.
    std::string received;
    for (char c : HklmText(activate, "CommandLine"))
        if (c != '"') received += c;
    EXPECT_EQ(std::string(kInstallPath) + "\\zevload.exe -load", received);
    EXPECT_TRUE(ServiceStartStop(0, "ZEVLoad"));
}

// ---------------------------------------------------------------------------------------------
// Refusals and failures

std::string FormattedWithPath(unsigned id, const std::string& path)
{
    // Only the first %s is replaced, and a message without one is returned unchanged.
    std::string text = Msg(id);
    size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, path);
    return text;
}

TEST(RegWrite, RefusedKeyIsShownAndNothingIsWritten)
{
    MakeGroupOrderList();
    ASSERT_TRUE(zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZEV\\ISDN"));
    NewController controller(WinNT40, NtIni());
    controller.Store();
    // This export has to be taken before the access is refused, since afterwards the refused key
    // can no longer be read.
    const std::string before = ExportKeys(NtKeys("r3cbase"));
    ASSERT_TRUE(RefuseAllAccess("SOFTWARE\\ZEV\\ISDN"));
    // The answer is prepared before the write, which shows its message while it runs. One answer
    // is given and exactly one box is expected.
    zevtest::ScriptedUser user;
    user.Answer(IDOK);
    EXPECT_FALSE(WriteBackCtrlInfo(nullptr));
    ASSERT_EQ(1u, user.Boxes().size());
    EXPECT_EQ(FormattedWithPath(1021, "SOFTWARE\\ZEV\\ISDN"), user.Boxes()[0].text);
    EXPECT_EQ(StateNew, controller.Info().State);
    EXPECT_FALSE(IsWaitCursorOn());
    // Only the refused key reads differently now; everything else is as before.
    std::string after = ExportKeys(NtKeys("r3cbase"));
    // Only the text before the ZEV key and the text from the first SYSTEM key on are compared,
    // because the refused key reads differently in between. The "[SYSTEM" part must be present in
    // both exports: substr throws when find returns npos.
    EXPECT_EQ(before.substr(0, before.find("[SOFTWARE\\ZEV]")), after.substr(0, after.find("[SOFTWARE\\ZEV]")));
    EXPECT_EQ(before.substr(before.find("[SYSTEM")), after.substr(after.find("[SYSTEM")));
    EXPECT_FALSE(QueryService("r3cbase").found);
}

TEST(RegWrite, ControllerKeyThatCannotBeCreatedEndsTheWriteAndReportsWhatWasWritten)
{
    NewController controller(WinNT40, NtIni());
    controller.Store();
    controller.Info().CtrlName[0] = '\0';
    zevtest::ScriptedUser user;
    user.Answer(IDOK);
    EXPECT_FALSE(WriteBackCtrlInfo(nullptr));
    // The user learns which key could not be created, and that the installation is not complete.
    ASSERT_EQ(1u, user.Boxes().size());
    EXPECT_EQ(FormattedWithPath(1060, "SOFTWARE\\ZEV\\ISDN\\1"), user.Boxes()[0].text);
    EXPECT_EQ(StateNew, controller.Info().State) << "not enabled without its key";
    EXPECT_TRUE(controller.Log().Contains("WriteBackCtrlInfo: bereits geschrieben:\n\t'SOFTWARE\\ZEV\\ISDN\\1'\n"))
        << controller.Log().Text();
    EXPECT_FALSE(HklmKeyExists(Join(Msg(2000), "r3cbase")));
    EXPECT_FALSE(QueryService("ZEVLoad").found);
    EXPECT_FALSE(IsWaitCursorOn());
}

// A key made volatile (kept in memory only): the registry refuses a lasting key below it.
bool CreateVolatileKey(const std::string& path)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// Gives a key an access list that lets only the system read it (the owner stays, so the key
// class could rewrite the list, as it did before it kept to the product's own keys).
bool MakeReadOnlyForTheSystem(const std::string& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, WRITE_DAC, &key) != ERROR_SUCCESS) return false;
    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    PSID system = nullptr;
    char aclBuffer[256];
    PACL acl = reinterpret_cast<PACL>(aclBuffer);
    SECURITY_DESCRIPTOR descriptor;
    bool ok = AllocateAndInitializeSid(&ntAuthority, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &system) &&
              InitializeAcl(acl, sizeof aclBuffer, ACL_REVISION) &&
              AddAccessAllowedAce(acl, ACL_REVISION, KEY_READ, system) &&
              InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
              SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) &&
              RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor) == ERROR_SUCCESS;
    RegCloseKey(key);
    if (system) FreeSid(system);
    return ok;
}

// The key's access list as text: one "SID mask" per allow entry, in order.
std::string AccessListOf(const std::string& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, READ_CONTROL, &key) != ERROR_SUCCESS) return "(closed)";
    std::vector<char> buffer(4096);
    DWORD size = static_cast<DWORD>(buffer.size());
    LONG result = RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, buffer.data(), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) return "(unreadable)";
    BOOL present = FALSE, defaulted = FALSE;
    PACL acl = nullptr;
    GetSecurityDescriptorDacl(buffer.data(), &present, &acl, &defaulted);
    std::string text;
    for (DWORD i = 0; acl && i < acl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        if (!GetAce(acl, i, reinterpret_cast<void**>(&ace)) || ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
        char* sid = nullptr;
        ConvertSidToStringSidA(&ace->SidStart, &sid);
        text += std::string(sid ? sid : "?") + " " + std::to_string(ace->Mask) + "\n";
        LocalFree(sid);
    }
    return text;
}

// The keys of the system below which the configuration makes its own: one that refuses the
// setup is reported before anything is written (message 1021 with its path), and its access
// list is not rewritten (the key class repairs the product's own keys only).
TEST(RegWrite, ASystemKeyThatRefusesIsReportedAndItsRightsStay)
{
    for (int which = 0; which < 5; ++which) {
        MakeGroupOrderList();
        NewController controller(WinNT40, NtIni());
        controller.Store();
        const std::string services = Msg(2000), eventLog = Join(Msg(2000), Msg(2006));
        const std::string keys[] = {Join(Msg(2085), Msg(2095)), Join(eventLog, Msg(2084)), Join(Msg(2079), Msg(2081)),
                                    services, Join(eventLog, Msg(2007))};
        const std::string refusing = keys[which];
        SCOPED_TRACE(refusing);
        const std::string before = ExportKeys(NtKeys("r3cbase"));
        ASSERT_TRUE(MakeReadOnlyForTheSystem(refusing));
        const std::string rights = AccessListOf(refusing);
        zevtest::ScriptedUser user;
        user.Answer(IDOK);
        EXPECT_FALSE(WriteBackCtrlInfo(nullptr));
        ASSERT_EQ(1u, user.Boxes().size());
        EXPECT_EQ(FormattedWithPath(1021, refusing), user.Boxes()[0].text);
        EXPECT_EQ(rights, AccessListOf(refusing)) << "the system key's access list was rewritten";
        EXPECT_TRUE(controller.Log().Contains("kein eigener Schl\xfcssel: '" + refusing + "'"));
        EXPECT_FALSE(QueryService("r3cbase").found);
        EXPECT_FALSE(HklmKeyExists("SOFTWARE\\ZEV\\ISDN\\1"));  // nothing of the product's written
        // Open again for the comparison and the next case: the key class may not, the test may.
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, refusing.c_str(), 0, WRITE_DAC, &key));
        SECURITY_DESCRIPTOR open;
        InitializeSecurityDescriptor(&open, SECURITY_DESCRIPTOR_REVISION);
        SetSecurityDescriptorDacl(&open, FALSE, nullptr, FALSE);
        RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &open);
        RegCloseKey(key);
        EXPECT_EQ(before, ExportKeys(NtKeys("r3cbase")));
    }
}

TEST(RegWrite, ServiceKeyThatCannotBeCreatedEndsTheWriteAndReportsWhatWasWritten)
{
    NewController controller(WinNT40, NtIni());
    // The driver's event log is kept in memory only (this prefix is the test's own): the driver's
    // lasting entry cannot be made below it, after the service's keys before it. (A key whose
    // access list refuses the setup is refused before anything is written: the rights check.)
    const std::string systemLog = Join(Join(Msg(2000), Msg(2006)), Msg(2084));
    zevtest::DeleteRegistryTree(HKEY_LOCAL_MACHINE, systemLog);
    ASSERT_TRUE(CreateVolatileKey(systemLog));
    controller.Store();
    zevtest::ScriptedUser user;
    user.Answer(IDOK);
    EXPECT_FALSE(WriteBackCtrlInfo(nullptr));
    ASSERT_EQ(1u, user.Boxes().size());
    EXPECT_EQ(FormattedWithPath(1060, Join(systemLog, "r3cbase")), user.Boxes()[0].text);
    // Told here, so start-up does not add that the driver service could not be set up.
    EXPECT_EQ(SvcNoError, GetServiceLastError());
    const std::string log = controller.Log().Text();
    size_t report = log.find("WriteBackCtrlInfo: bereits geschrieben:\n");
    ASSERT_NE(std::string::npos, report) << log;
    for (const char* key : {"SOFTWARE\\ZEV\\ISDN\\1", "SOFTWARE\\ZEV\\ISDN\\1\\1\\Firmware\\Parameters",
                            "SYSTEM\\CurrentControlSet\\Services\\r3cbase\\Parameters\\1"})
        EXPECT_NE(std::string::npos, log.find(std::string("\t'") + key + "'\n", report)) << key;
    EXPECT_FALSE(QueryService("r3cbase").found) << "the driver service was created after the failure";
    EXPECT_FALSE(HklmKeyExists(Join(Msg(2000), Msg(2005))));
    EXPECT_FALSE(IsWaitCursorOn());
}

// The service manager refuses the driver service (another service has its display name): the
// user learns that the driver service could not be set up (message 1055, with the product's
// prefix), once: start-up does not show it again. A key that the write went on past before (the
// autostart key, here refused) is not what is told.
TEST(RegWrite, ServicesTheManagerRefusesAreToldOnceWith1055)
{
    MakeGroupOrderList();
    NewController controller(WinNT40, NtIni());
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE);
    ASSERT_NE(nullptr, manager);
    SC_HANDLE other = CreateServiceA(manager, "ZEVOther", "ZEV ISDN-Controller", SERVICE_ALL_ACCESS,
                                     SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                                     "C:\\windows\\system32\\notthere.exe", nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, other);
    CloseServiceHandle(other);
    CloseServiceHandle(manager);
    controller.Store();
    const std::string autostart = Join(controller.Info().RegSoft, Msg(2111));
    ASSERT_TRUE(zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, autostart)) << autostart;
    ASSERT_TRUE(RefuseAllAccess(autostart));
    zevtest::ScriptedUser user;
    user.Answer(IDOK);
    EXPECT_FALSE(WriteBackCtrlInfo(nullptr));
    ASSERT_EQ(1u, user.Boxes().size());
    EXPECT_EQ(Msg(2119) + Msg(1055), user.Boxes()[0].text);
    EXPECT_TRUE(controller.Log().Contains("CreateService = 1078")) << controller.Log().Text();
    EXPECT_EQ(SvcNoError, GetServiceLastError());
    EXPECT_FALSE(QueryService("r3cbase").found);
}

// ---------------------------------------------------------------------------------------------
// Edge cases of the layout

TEST(RegWrite, NothingChangedWritesNothing)
{
    NewController controller(WinNT40, NtIni());
    // The constructor leaves a new controller that is due for writing. Both fields are set to
    // describe an enabled controller without changes, for which the write succeeds but only logs
    // "nichts geändert", nothing changed.
    controller.Info().State = StateEnabled;
    controller.Info().Changed = 0;
    controller.Store();
    EXPECT_TRUE(WriteBackCtrlInfo(nullptr));
    EXPECT_TRUE(controller.Log().Contains("nichts ge\xe4ndert"));
    EXPECT_EQ("[SOFTWARE\\ZEV] missing\n", ExportKeys({"SOFTWARE\\ZEV"}));
}

TEST(RegWrite, BChannelsFollowTheType)
{
    ASSERT_TRUE(zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, kClassKey));
    const struct {
        int type;
        long long channels;
    } cases[] = {{27, 2}, {64, 1}, {80, 30}, {81, 30}, {36, 2}};
    // One controller serves all cases. It is enabled after the first write, but its change flag
    // stays set, so the later writes are carried out too. Each overwrites the channel number in
    // the same subkey 0000.
    NewController controller(Win98, Win98Ini());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        controller.Info().CardType = c.type;
        controller.Store();
        EXPECT_TRUE(WriteBackCtrlInfo(nullptr));
        EXPECT_EQ(c.channels, HklmNumber(Join(kClassKey, "0000"), Msg(2030)));
    }
}

TEST(RegWrite, DriverKindChoosesTheDriverEntries)
{
    ASSERT_TRUE(zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, kClassKey));
    const std::string keyB = Join(kClassKey, "0000");
    const struct {
        const char* driver;
        const char* deviceDriver;
        const char* ntmpDriver;
        const char* devLoader;
    } cases[] = {{"vxd", "kpcibase.vxd", "(missing)", "*CONFIGMG"}, {"wdm", "(missing)", "kpcibase.sys", "*ntkern"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.driver);
        // The old values are set again in each round because the write of the round before changed
        // them. "(missing)" as the expected text means that the write has to delete the entry of
        // the other driver kind, not just leave it alone.
        SetHklmText(keyB, "DeviceDriver", "old.vxd");
        SetHklmText(keyB, "NTMPDriver", "old.sys");
        SetHklmText(keyB, "DevLoader", "old");
        // The driver kind comes from setup.ini, so each case needs a controller on a medium of its
        // own.
        NewController controller(Win98, Win98Ini(c.driver));
        controller.Store();
        EXPECT_TRUE(WriteBackCtrlInfo(nullptr));
        EXPECT_EQ(c.deviceDriver, HklmText(keyB, "DeviceDriver"));
        EXPECT_EQ(c.ntmpDriver, HklmText(keyB, "NTMPDriver"));
        EXPECT_EQ(c.devLoader, HklmText(keyB, "DevLoader"));
    }
}

TEST(RegWrite, WdmDriverOfAnActiveTypeKeepsTheAutostartInTheRunKey)
{
    ASSERT_TRUE(zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, kClassKey));
    NewController controller(Win98, Win98Ini("wdm", "R3pci"));
    const std::string runKey = Join(Msg(2085), Msg(2110));
    // R3pci is an active type, so the Run key entry is expected here, unlike for the passive card
    // in PassiveCardOnWindows98WithWdmDriver.
    controller.Store();
    EXPECT_TRUE(WriteBackCtrlInfo(nullptr));
    EXPECT_EQ("C:\\ZEV ISDN\\zevload.exe -autostart", HklmText(runKey, Msg(2117)));
    EXPECT_EQ("C:\\ZEV ISDN\\zevload.exe -autostart", HklmText(Join(kClassKey, Msg(2111)), Msg(2113)));
    // Switching the autostart off takes effect without another Store. The two places are cleaned
    // differently: the Run value is deleted, while the line below the class key stays as an empty
    // text. HklmText keeps "(missing)" and "" apart.
    controller.Info().Autostart = 0;
    EXPECT_TRUE(WriteBackCtrlInfo(nullptr));
    EXPECT_EQ("(missing)", HklmText(runKey, Msg(2117)));
    EXPECT_EQ("", HklmText(Join(kClassKey, Msg(2111)), Msg(2113)));
}

TEST(RegWrite, DriverIndexIsDeletedOnlyOnWindows98InstallingType21)
{
    ASSERT_TRUE(zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, kClassKey));
    zevtest::ScratchDir infDir("inf dir");
    const std::string index = infDir.File("drvidx.bin");
    // The first case fulfils all three conditions. Each of the others changes just one of them,
    // the system, the program mode or the card type, and the file must then stay.
    const struct {
        int osId, mode, type;
        bool deleted;
    } cases[] = {{Win98, InstallMode, 21, true},
                 {Win95, InstallMode, 21, false},
                 {Win98, KonfigMode, 21, false},
                 {Win98, InstallMode, 27, false}};
    // The program mode is global to the process and is put back after the loop. The checks in the
    // loop are EXPECTs, which do not leave the test; an ASSERT there could skip the restoring.
    const int oldMode = CurrentProgramMode();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.osId) + " mode " + std::to_string(c.mode) + " type " + std::to_string(c.type));
        // The file is written anew for every case, since the first case deletes it and the next
        // ones would otherwise look deleted too.
        zevtest::WriteFile(index, "index");
        SetCurrentProgramMode(c.mode);
        NewController controller(c.osId, SetupIni(c.osId == Win98 ? "win98" : "win95", "wdm", "KORVOpci"));
        // The write finds the INF directory through this registry value, which is pointed at the
        // scratch directory so that no real index file is touched.
        SetHklmText(Msg(2085), Msg(2091), infDir.Path());
        controller.Info().CardType = c.type;
        controller.Store();
        EXPECT_TRUE(WriteBackCtrlInfo(nullptr));
        EXPECT_EQ(c.deleted, GetFileAttributesA(index.c_str()) == INVALID_FILE_ATTRIBUTES);
    }
    SetCurrentProgramMode(oldMode);
}

TEST(RegWrite, LoadServiceBinaryPathUsesTheEnvironmentFormOfTheSystemRoot)
{
    NewController controller(WinNT40, NtIni());
    char path[256];
    ASSERT_TRUE(LoadServiceBinaryPath(path, sizeof path));
    EXPECT_STREQ("%SystemRoot%\\System32\\zevlsvc.exe", path);
    // The path has 33 characters and needs 34 bytes with its null, so 20 bytes are too few and the
    // call must return false.
    char small[20];
    EXPECT_FALSE(LoadServiceBinaryPath(small, sizeof small)) << "a cut path must not pass";
}

// The option bit 8: the additional CAPI mapping driver service.
TEST(RegWrite, CapiMapServiceWithItsOption)
{
    NewController controller(WinNT40, NtIni("R3pci", "256"));
    controller.Store();
    EXPECT_TRUE(WriteBackCtrlInfo(nullptr));
    // For a service, type 1 is a kernel driver, start 1 is the system start and error control 1 is
    // normal. This driver therefore starts in an earlier phase than r3cbase, which is created with
    // the automatic start.
    EXPECT_EQ("[SYSTEM\\CurrentControlSet\\Services\\CapiMap]\n"
              "\"ErrorControl\" = number 1\n"
              "\"ImagePath\" = text \"\\SystemRoot\\System32\\Drivers\\capimap.sys\"\n"
              "\"Start\" = number 1\n"
              "\"Type\" = number 1\n",
              ExportKeys({Join(Msg(2000), Msg(2141))}));
}

// The option bit 7: the driver starts without a load service and keeps the autostart switch.
TEST(RegWrite, DriverWithoutLoadServiceKeepsTheAutostartSwitch)
{
    NewController controller(WinNT40, NtIni("R3pci", "128"));
    controller.Info().Autostart = 0;
    controller.Store();
    EXPECT_TRUE(WriteBackCtrlInfo(nullptr));
    // The expected 0 is a value that was really written, since HklmNumber returns -1 for an absent
    // one. With no load service to disable, the switched-off autostart has to be recorded in the
    // driver's own key.
    EXPECT_EQ(0, HklmNumber(Join(Join(Msg(2000), "r3cbase"), Msg(2048)), Msg(2136)));
    EXPECT_FALSE(HklmKeyExists(Join(Msg(2000), Msg(2005))));
    EXPECT_FALSE(QueryService("ZEVLoad").found);
    EXPECT_TRUE(QueryService("r3cbase").found);
}

// The serial link's COM port goes into its controller key, also when that key is new, on every
// system, and the next start reads it back (it is the port the configuration offers again).
TEST(RegWrite, ComPortOfTheSerialLink)
{
    ASSERT_TRUE(zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, kClassKey));
    const struct {
        int osId;
        std::string ini;
        std::string controllerKey;
    } cases[] = {
        {Win98, Win98Ini("vxd", "GSMserial"), Join(kClassKey, "0000")},
        {WinNT40, NtIni("GSMserial", "0"), "SOFTWARE\\ZEV\\ISDN\\1\\1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.osId);
        {
            NewController controller(c.osId, c.ini);
            controller.Info().ComPort = 2;
            controller.Store();
            EXPECT_TRUE(WriteBackCtrlInfo(nullptr));
            EXPECT_EQ(2, HklmNumber(c.controllerKey, Msg(2124)));
        }
        zevtest::Simulation simulation("[Config]\r\nRegistry=0\r\n[Slot0]\r\nType=90\r\n");
        zevtest::VendorLibraries libraries;
        zevtest::TestMedium medium(c.osId, c.ini);
        ASSERT_TRUE(medium.Read());
        EXPECT_EQ(2, medium.Info().ComPort);
    }
}

// The class installer and its entry in the list of 16-bit libraries (Windows 95 family).
TEST(RegWrite, ClassInstallerAndItsLibraryEntry)
{
    ASSERT_TRUE(zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, kClassKey));
    // The part before the comma is the library and becomes an entry in the list. Without a comma,
    // no entry is made and an error is logged, but the installer text itself is still written to
    // the class key as it stands.
    const struct {
        const char* installer;
        const char* libraryValue;   // the value named "zevci.dll" in the list key
        bool logged;                // the missing comma logged
    } cases[] = {{"zevci.dll,ClassInstall", "zevci.dll", false}, {"zevci.dll", "(missing)", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.installer);
        NewController controller(Win98, SetupIni("win98", "vxd", "KORVOpci", "0",
                                                 std::string("ClassInstaller=") + c.installer + "\r\n"));
        const std::string libraries = Join(Msg(2079), Msg(2140));
        // The list is emptied for each case. An entry left by the first case would make the second
        // one, which expects none, fail.
        zevtest::DeleteRegistryTree(HKEY_LOCAL_MACHINE, libraries);
        ASSERT_TRUE(zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, libraries));
        controller.Store();
        EXPECT_TRUE(WriteBackCtrlInfo(nullptr));
        EXPECT_EQ(c.installer, HklmText(kClassKey, Msg(2138)));
        EXPECT_EQ(c.libraryValue, HklmText(libraries, "zevci.dll"));
        EXPECT_EQ(c.logged, controller.Log().Contains("\nFehler Known16DLLs!\n"));
    }
}

// After a completed installation the autostart lines are written again and, on the Windows 95
// family, the installed-files entries of the INF file's delete list are removed.
TEST(RegWrite, CorrectSomeEntriesRemovesTheDeleteListsEntriesOnWindows95Only)
{
    const struct {
        int osId;
        const char* os;
        bool removed;
    } cases[] = {{Win98, "win98", true}, {WinNT40, "winnt", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.os);
        ASSERT_TRUE(zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, kClassKey));
        NewController controller(c.osId, SetupIni(c.os, c.osId == Win98 ? "vxd" : "sys", "R3pci"));
        const std::string installedFiles = Join(Msg(2079), Msg(2090));
        // Three files are registered but only the first two go onto the delete list, so
        // "other.dll" shows that entries outside the list are left alone.
        for (const char* name : {"old1.dll", "old2.vxd", "other.dll"}) SetHklmText(installedFiles, name, "x");
        CFNList& killList = *controller.Info().m_InfInfo.m_KillThemList;
        // The list is cleared first, so that it holds only the two names of this test, whatever
        // reading the medium put into it.
        killList.RemoveAll();
        for (const char* name : {"old1.dll", "old2.vxd"}) {
            CFname* entry = new CFname;
            strcpy(entry->fileName, name);
            killList.AddElement(entry);
        }
        controller.Store();
        // No full write runs in this test, so the software key that an installation would have
        // left is made by hand before the correction.
        ASSERT_TRUE(zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, controller.Info().RegSoft));  // installed
        WbCorrectSomeEntries();
        EXPECT_EQ(c.removed ? "(missing)" : "x", HklmText(installedFiles, "old1.dll"));
        EXPECT_EQ(c.removed ? "(missing)" : "x", HklmText(installedFiles, "old2.vxd"));
        EXPECT_EQ("x", HklmText(installedFiles, "other.dll"));
        const std::string autostartKey = Join(controller.Info().RegSoft, Msg(2111));
        EXPECT_EQ("C:\\ZEV ISDN\\zevload.exe -autostart", HklmText(autostartKey, Msg(2113)));
        EXPECT_TRUE(controller.Log().Contains("WbCorrectSomeEntries\n"));
        // The value list is removed so that the next round starts with only the three names it
        // sets itself.
        zevtest::DeleteRegistryTree(HKEY_LOCAL_MACHINE, installedFiles);
    }
}

// The longest install path still gives whole command lines (never cut to a buffer).
TEST(RegWrite, LongInstallPathGivesWholeCommandLines)
{
    NewController controller(WinNT40, NtIni());
    std::string path = "C:\\";
    while (path.size() < 250) path += "long directory\\";
    path.resize(250);
    if (path.back() == '\\') path.back() = 'x';
    strcpy(controller.Info().szInstallPath, path.c_str());
    controller.Store();
    EXPECT_TRUE(WriteBackCtrlInfo(nullptr));
    std::string doubled;
    for (char c : path + "\\zevload.exe -load") {
        doubled += c;
        if (c == '\\') doubled += '\\';
    }
    EXPECT_EQ(path + "\\zevload.exe -autostart", HklmText("SOFTWARE\\ZEV\\ISDN\\1\\Autostart", Msg(2113)));
    EXPECT_EQ("\"" + path + "\\setup.exe\" -Delete", HklmText(Join(Join(Msg(2085), Msg(2095)), Msg(2073)), Msg(2096)));
    EXPECT_EQ(doubled, HklmText(Join(Join(Msg(2000), Msg(2005)), "Activate"), "0"));
}

}  // namespace
