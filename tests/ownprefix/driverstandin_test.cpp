// The controller driver stand-in (build\standins\r3cbase.sys, e5base.sys) as the system runs it:
// copied into the drivers folder, installed as a kernel driver service with the real service
// control manager, started and stopped. Service creation changes the whole machine, so each
// test runs in a prefix of its own.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "infra/environment.h"
#include "infra/msglookup.h"
#include "support/testmedium.h"

namespace {

// The names the setup writes and the driver reads, from the message table.
std::string ServicesKey() { return GetStringByID(2000); }
std::string ParametersName() { return GetStringByID(2048); }
std::string InterruptName() { return GetStringByID(2052); }
std::string IoBaseName() { return GetStringByID(2053); }
std::string StateName() { return GetStringByID(2012); }
std::string ReportName() { return GetStringByID(2013); }

// The value of the service key that makes the stand-in fail its start.
const char kFailStartValue[] = "StandInFailStart";

// StartService's error when DriverEntry returned STATUS_UNSUCCESSFUL: the system's translation
// of that status.
const DWORD kDriverEntryFailed = ERROR_GEN_FAILURE;

struct ServiceHandle {
    SC_HANDLE handle = nullptr;
    explicit ServiceHandle(SC_HANDLE h = nullptr) : handle(h) {}
    ~ServiceHandle() { if (handle) CloseServiceHandle(handle); }
    ServiceHandle(const ServiceHandle&) = delete;
    ServiceHandle& operator=(const ServiceHandle&) = delete;
};

struct KeyHandle {
    HKEY handle = nullptr;
    ~KeyHandle() { if (handle) RegCloseKey(handle); }
};

std::string ServiceKeyPath(const std::string& service) { return ServicesKey() + "\\" + service; }

std::string ControllerKeyPath(const std::string& service, int controller)
{
    return ServiceKeyPath(service) + "\\" + ParametersName() + "\\" + std::to_string(controller);
}

void SetNumber(const std::string& keyPath, const std::string& name, DWORD number)
{
    KeyHandle key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, 0, KEY_WRITE,
                                             nullptr, &key.handle, nullptr)) << keyPath;
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key.handle, name.c_str(), 0, REG_DWORD,
                                            reinterpret_cast<const BYTE*>(&number), sizeof number));
}

void SetText(const std::string& keyPath, const std::string& name, const std::string& text)
{
    KeyHandle key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, 0, KEY_WRITE,
                                             nullptr, &key.handle, nullptr)) << keyPath;
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key.handle, name.c_str(), 0, REG_SZ,
                                            reinterpret_cast<const BYTE*>(text.c_str()), DWORD(text.size() + 1)));
}

void DeleteValue(const std::string& keyPath, const std::string& name)
{
    KeyHandle key;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_WRITE, &key.handle));
    ASSERT_EQ(ERROR_SUCCESS, RegDeleteValueA(key.handle, name.c_str()));
}

// A value as its type and its bytes; type REG_NONE with no bytes when it is missing.
struct Value {
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
    bool IsNumber(DWORD number) const
    {
        return type == REG_DWORD && bytes.size() == sizeof number && memcmp(bytes.data(), &number, sizeof number) == 0;
    }
    std::string Text() const { return type == REG_SZ && !bytes.empty() ? std::string(reinterpret_cast<const char*>(bytes.data())) : "<not a text>"; }
};

Value ReadValue(const std::string& keyPath, const std::string& name)
{
    Value value;
    KeyHandle key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ, &key.handle) != ERROR_SUCCESS) return value;
    BYTE data[512];
    DWORD size = sizeof data;
    DWORD type = REG_NONE;
    if (RegQueryValueExA(key.handle, name.c_str(), nullptr, &type, data, &size) != ERROR_SUCCESS) return value;
    value.type = type;
    value.bytes.assign(data, data + size);
    return value;
}

bool KeyExists(const std::string& keyPath)
{
    KeyHandle key;
    return RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ, &key.handle) == ERROR_SUCCESS;
}

// One controller's resources as the setup writes them into its parameter key.
struct Controller {
    int number;
    DWORD interrupt;
    DWORD ioBase;
};

// The driver file in the drivers folder and its kernel driver service, with the image path the
// setup writes: the system root path, the drivers folder, the file name.
class DriverService {
public:
    explicit DriverService(std::string baseName) : name_(std::move(baseName)) {}
    ~DriverService()
    {
        if (!service_.handle) return;
        SERVICE_STATUS status = {};
        ControlService(service_.handle, SERVICE_CONTROL_STOP, &status);
        DeleteService(service_.handle);
    }

    const std::string& Name() const { return name_; }
    std::string KeyPath() const { return ServiceKeyPath(name_); }
    std::string ImagePath() const
    {
        return std::string(GetStringByID(2008)) + "\\" + GetStringByID(2083) + "\\" + name_ + ".sys";
    }

    void Install()
    {
        const std::string built = std::string(ZEV_BINARY_DIR) + "\\standins\\" + name_ + ".sys";
        const std::string installed = "C:\\windows\\system32\\drivers\\" + name_ + ".sys";
        ASSERT_TRUE(CopyFileA(built.c_str(), installed.c_str(), FALSE)) << built << " error " << GetLastError();
        manager_.handle = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT | SC_MANAGER_CREATE_SERVICE);
        ASSERT_NE(nullptr, manager_.handle) << GetLastError();
        service_.handle = CreateServiceA(manager_.handle, name_.c_str(), "ZEV ISDN-Controller", SERVICE_ALL_ACCESS,
                                         SERVICE_KERNEL_DRIVER, SERVICE_AUTO_START, SERVICE_ERROR_NORMAL,
                                         ImagePath().c_str(), GetStringByID(2003), nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, service_.handle) << GetLastError();
    }

    void Configure(const std::vector<Controller>& controllers)
    {
        for (const Controller& c : controllers) {
            SetNumber(ControllerKeyPath(name_, c.number), InterruptName(), c.interrupt);
            SetNumber(ControllerKeyPath(name_, c.number), IoBaseName(), c.ioBase);
        }
    }

    // StartService's error: 0 when the driver started.
    DWORD Start() { return StartServiceA(service_.handle, 0, nullptr) ? 0 : GetLastError(); }

    DWORD State()
    {
        SERVICE_STATUS status = {};
        return QueryServiceStatus(service_.handle, &status) ? status.dwCurrentState : 0;
    }

    // Sends the stop control and waits up to 5 seconds for the stopped state.
    bool Stop()
    {
        SERVICE_STATUS status = {};
        if (!ControlService(service_.handle, SERVICE_CONTROL_STOP, &status)) return false;
        for (int i = 0; i < 50 && State() != SERVICE_STOPPED; ++i) Sleep(100);
        return State() == SERVICE_STOPPED;
    }

    bool Delete()
    {
        bool deleted = DeleteService(service_.handle) != FALSE;
        CloseServiceHandle(service_.handle);
        service_.handle = nullptr;
        return deleted;
    }

    bool Exists() const
    {
        ServiceHandle service(OpenServiceA(manager_.handle, name_.c_str(), SERVICE_QUERY_STATUS));
        return service.handle != nullptr;
    }

private:
    std::string name_;
    ServiceHandle manager_;
    ServiceHandle service_;
};

void ExpectReport(const DriverService& driver, DWORD state, const std::string& text)
{
    EXPECT_TRUE(ReadValue(driver.KeyPath(), StateName()).IsNumber(state)) << "state of " << driver.Name();
    EXPECT_EQ(text, ReadValue(driver.KeyPath(), ReportName()).Text()) << "report of " << driver.Name();
}

void ExpectResources(const DriverService& driver, const Controller& c)
{
    const std::string key = ControllerKeyPath(driver.Name(), c.number);
    EXPECT_TRUE(ReadValue(key, InterruptName()).IsNumber(c.interrupt)) << key;
    EXPECT_TRUE(ReadValue(key, IoBaseName()).IsNumber(c.ioBase)) << key;
}

// The demo medium's message table holds the names the setup writes and the driver reads.
class DriverStandIn : public ::testing::Test {
    zevtest::TestMedium medium_{WinNT40};
};

// The image path the setup writes is the one that loads: the active type's driver and a passive
// type's (the same binary under its own name) start, report "NoError", and stop.
class DriverStandInStarts : public ::testing::TestWithParam<const char*> {
    zevtest::TestMedium medium_{WinNT40};
};

TEST_P(DriverStandInStarts, ReportsNoErrorAndStops)
{
    DriverService driver(GetParam());
    ASSERT_NO_FATAL_FAILURE(driver.Install());
    EXPECT_EQ("\\SystemRoot\\System32\\drivers\\" + driver.Name() + ".sys", driver.ImagePath());
    ASSERT_NO_FATAL_FAILURE(driver.Configure({{1, 11, 0xE800}}));
    // What the setup writes before the start: the report of a driver that never ran.
    SetText(driver.KeyPath(), ReportName(), "NoError");
    ASSERT_EQ(REG_NONE, ReadValue(driver.KeyPath(), StateName()).type);

    ASSERT_EQ(0u, driver.Start());
    EXPECT_EQ(DWORD(SERVICE_RUNNING), driver.State());
    ExpectReport(driver, 0, "NoError");
    ExpectResources(driver, {1, 11, 0xE800});

    EXPECT_TRUE(driver.Stop());
    EXPECT_TRUE(driver.Delete());
    EXPECT_FALSE(driver.Exists());
    EXPECT_FALSE(KeyExists(driver.KeyPath())) << "the service key goes with the service";
}

INSTANTIATE_TEST_SUITE_P(ActiveAndPassiveType, DriverStandInStarts, ::testing::Values("r3cbase", "e5base"));

// Every controller key that exists is read back with the numbers it held (Wine keeps a value
// written with the same data as it was, so the write itself leaves no trace), and no key is made
// for a controller that is not configured.
TEST_F(DriverStandIn, ReadsBackEveryConfiguredController)
{
    const std::vector<Controller> controllers = {{1, 5, 0x300}, {3, 10, 0xFFFF0000}, {4, 0, 0}};
    DriverService driver("r3cbase");
    ASSERT_NO_FATAL_FAILURE(driver.Install());
    ASSERT_NO_FATAL_FAILURE(driver.Configure(controllers));

    ASSERT_EQ(0u, driver.Start());
    ExpectReport(driver, 0, "NoError");
    for (const Controller& c : controllers) ExpectResources(driver, c);
    EXPECT_FALSE(KeyExists(ControllerKeyPath(driver.Name(), 2)));
    EXPECT_TRUE(driver.Stop());
}

// Asked to fail, the driver does not start; the system gives the error the setup sees, and the
// report says why. Without the request the next start succeeds and the report is clean again.
TEST_F(DriverStandIn, FailsItsStartOnRequestAndSaysSo)
{
    DriverService driver("r3cbase");
    ASSERT_NO_FATAL_FAILURE(driver.Install());
    ASSERT_NO_FATAL_FAILURE(driver.Configure({{1, 11, 0xE800}}));
    ASSERT_NO_FATAL_FAILURE(SetNumber(driver.KeyPath(), kFailStartValue, 1));

    EXPECT_EQ(kDriverEntryFailed, driver.Start());
    EXPECT_EQ(DWORD(SERVICE_STOPPED), driver.State());
    ExpectReport(driver, 1, "Error=1,StandInFailStart");

    ASSERT_NO_FATAL_FAILURE(SetNumber(driver.KeyPath(), kFailStartValue, 0));
    ASSERT_EQ(0u, driver.Start());
    ExpectReport(driver, 0, "NoError");
    EXPECT_TRUE(driver.Stop());
    EXPECT_TRUE(driver.Delete());
}

// A controller key without both numbers: a driver without its resources cannot start, the
// report names the controller key, and its values stay as they were. The first and the last
// controller key the driver reads.
struct BadController {
    int number;
    bool withInterrupt;     // the interrupt as a number, else missing
    const char* ioBaseText; // the I/O base as a text (not a number), or nullptr: a good number
};

class DriverStandInBadController : public ::testing::TestWithParam<BadController> {
    zevtest::TestMedium medium_{WinNT40};
};

TEST_P(DriverStandInBadController, FailsItsStartAndNamesTheKey)
{
    const BadController bad = GetParam();
    DriverService driver("r3cbase");
    ASSERT_NO_FATAL_FAILURE(driver.Install());
    ASSERT_NO_FATAL_FAILURE(driver.Configure({{bad.number == 1 ? 2 : 1, 11, 0xE800}}));
    const std::string key = ControllerKeyPath(driver.Name(), bad.number);
    if (bad.withInterrupt) {
        ASSERT_NO_FATAL_FAILURE(SetNumber(key, InterruptName(), 9));
    }
    if (bad.ioBaseText) {
        ASSERT_NO_FATAL_FAILURE(SetText(key, IoBaseName(), bad.ioBaseText));
    } else {
        ASSERT_NO_FATAL_FAILURE(SetNumber(key, IoBaseName(), 0x300));
    }

    EXPECT_EQ(kDriverEntryFailed, driver.Start());
    EXPECT_EQ(DWORD(SERVICE_STOPPED), driver.State());
    ExpectReport(driver, 2, "Error=2,Parameters\\" + std::to_string(bad.number));
    if (bad.ioBaseText) EXPECT_EQ(bad.ioBaseText, ReadValue(key, IoBaseName()).Text()) << "left as it was";
    else EXPECT_EQ(REG_NONE, ReadValue(key, InterruptName()).type) << "no interrupt made up";
}

INSTANTIATE_TEST_SUITE_P(FirstAndLast, DriverStandInBadController,
                         ::testing::Values(BadController{1, false, nullptr}, BadController{4, true, "E800"}));

// Stop unloads the driver: a second start runs DriverEntry again and writes a new report.
TEST_F(DriverStandIn, StopUnloadsSoThatTheNextStartRunsAgain)
{
    DriverService driver("r3cbase");
    ASSERT_NO_FATAL_FAILURE(driver.Install());
    ASSERT_NO_FATAL_FAILURE(driver.Configure({{1, 11, 0xE800}}));
    ASSERT_EQ(0u, driver.Start());
    ASSERT_TRUE(driver.Stop());
    ASSERT_NO_FATAL_FAILURE(DeleteValue(driver.KeyPath(), StateName()));
    ASSERT_NO_FATAL_FAILURE(DeleteValue(driver.KeyPath(), ReportName()));

    ASSERT_EQ(0u, driver.Start());
    ExpectReport(driver, 0, "NoError");
    EXPECT_TRUE(driver.Stop());
}

}  // namespace
