// The life of a controller on Windows NT 4.0, through the real windows of setup.exe: the
// installation copies the files, writes the configuration, creates the driver and load services
// and starts the driver, whose serial number the information page shows; a second start with
// "-SetProt" finds the controller and changes its protocol; the removal takes it out again and
// leaves the product's part of the registry as it was before the installation.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/res/resource.h"
#include "productkeys.h"
#include "scenario.h"
#include "support/regexport.h"
#include "support/standinservices.h"
#include "support/testmedium.h"
#include "support/testutil.h"
#include "windowdriver.h"

using zevtest::Scenario;
using zevtest::SetupRun;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const char kInstallDir[] = "C:\\zevtest\\e2e-life";
const char kDriver[] = "r3cbase";
const char kLoadService[] = "ZEVLoad";

DWORD NumberValue(const std::string& path, const char* name)
{
    HKEY key;
    DWORD value = 0, size = sizeof value, type = 0;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 0xFFFFFFFF;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD)
        value = 0xFFFFFFFF;
    RegCloseKey(key);
    return value;
}

std::string TextValue(const std::string& path, const char* name)
{
    HKEY key;
    char text[1024] = "";
    DWORD size = sizeof text - 1, type = 0;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "<no key>";
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS)
        strcpy(text, "<no value>");
    RegCloseKey(key);
    return text;
}

// The report of the information page, read as the user reads it.
std::string ReportOf(HWND page) { return zevtest::ReadingOf(zevtest::ListEntriesOf(page, IDC_REPORT_LIST)); }

}  // namespace

TEST(ControllerLife, Nt40InstallChangeAndRemoveLeaveTheRegistryAsBefore)
{
    Scenario scenario("nt40");
    // The card the maker's library reads at the address the driver takes.
    zevtest::Simulation card("[Card0]\r\nSerial=SN 4711\r\n");
    const std::string before = zevtest::ExportKeys(zevtest::ProductKeys());

    // 1. The installation.
    std::string firstReport;
    scenario.ExpectPage(IDD_WELCOME, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    scenario.ExpectPage(IDD_CONTROLLER, [](HWND page) {
        zevtest::CheckControl(page, IDC_RADIO_NEW_CONTROLLER);
        zevtest::ClickControl(page, IDC_NEXT);
    });
    scenario.ExpectPage(IDD_INSTALL_PATH, [](HWND page) {
        zevtest::TypeText(page, IDC_EDIT_PATH, kInstallDir);
        zevtest::ClickControl(page, IDC_NEXT);
    });
    scenario.ExpectPage(IDD_PROTOCOL3, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    scenario.ExpectPage(IDD_CONTROLLER_INFO, [&firstReport](HWND page) {
        firstReport = ReportOf(page);
        zevtest::ClickControl(page, IDC_NEXT);
    });
    SetupRun install = scenario.Run("-Log");
    ASSERT_FALSE(install.timedOut);
    EXPECT_TRUE(Has(install.log, "InstallDlgSequence=1")) << install.log;
    EXPECT_TRUE(Has(firstReport, "SN 4711")) << firstReport;
    EXPECT_TRUE(zevtest::PathExists(std::string(kInstallDir) + "\\zevload.exe"));
    EXPECT_TRUE(zevtest::PathExists(zevtest::SystemDirectory() + "\\drivers\\r3cbase.sys"));
    EXPECT_EQ(static_cast<DWORD>(SERVICE_RUNNING), zevtest::ServiceStateOf(kDriver));
    EXPECT_EQ("NoError", TextValue("SYSTEM\\CurrentControlSet\\Services\\r3cbase", "StartReport"));
    // The load service starts as the system would start it: its "Activate" line loads the card.
    ASSERT_TRUE(zevtest::StartNamedService(kLoadService)) << install.log;
    EXPECT_EQ(0u, NumberValue("SYSTEM\\CurrentControlSet\\Services\\ZEVLoad\\Activate", "LoadState"));
    ASSERT_FALSE(HasFailure()) << install.log;

    // 2. The change of protocol: started with "-SetProt", setup finds the controller with its
    // directory and changes its protocol to 1TR6. The driver and the load service run, so their
    // files are in use: the change waits for the restart of Windows, which setup offers.
    std::vector<std::string> protocolNames;
    scenario.ExpectPage(IDD_AUTOSTART, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    scenario.ExpectPage(IDD_CONTROLLER, [](HWND page) {
        EXPECT_TRUE(zevtest::IsControlChecked(page, IDC_RADIO_CONTROLLER1));
        zevtest::ClickControl(page, IDC_NEXT);
    });
    scenario.ExpectPage(IDD_INSTALL_PATH, [](HWND page) {
        EXPECT_EQ(kInstallDir, zevtest::ControlText(page, IDC_EDIT_PATH));
        zevtest::ClickControl(page, IDC_NEXT);
    });
    scenario.ExpectPage(IDD_PROTOCOL3, [](HWND page) {
        EXPECT_TRUE(zevtest::IsControlChecked(page, IDC_RADIO_OPTION_FIRST));   // DSS1, as installed
        ASSERT_EQ("1TR6", zevtest::ControlText(page, IDC_RADIO_OPTION_FIRST + 1));
        zevtest::CheckControl(page, IDC_RADIO_OPTION_FIRST + 1);
        zevtest::ClickControl(page, IDC_NEXT);
    });
    scenario.Answer(IDNO);  // the restart
    SetupRun change = scenario.Run("-SetProt -Log");
    ASSERT_FALSE(change.timedOut);
    ASSERT_EQ(1u, change.boxes.size());
    EXPECT_TRUE(Has(change.boxes[0], scenario.Message(37))) << change.boxes[0];
    const std::string controllerKey = "SOFTWARE\\ZEV\\ISDN\\1\\1";
    EXPECT_EQ("1TR6", TextValue(controllerKey, "Protocol"));
    EXPECT_EQ("r3tr6.t4", TextValue(controllerKey + "\\Firmware", "File"));
    EXPECT_EQ("\\x06", TextValue(controllerKey + "\\Firmware\\Parameters", "ProtocolCode"));
    ASSERT_FALSE(HasFailure()) << change.log;

    // 3. The removal of the only controller: the controller and installation pages, then
    // setup removes the controller, its services and keys, and hands the files to the clean-up
    // program.
    scenario.ExpectPage(IDD_CONTROLLER, [](HWND page) {
        EXPECT_TRUE(zevtest::IsControlChecked(page, IDC_RADIO_CONTROLLER1));
        zevtest::ClickControl(page, IDC_NEXT);
    });
    scenario.ExpectPage(IDD_INSTALL_PATH, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    SetupRun removal = scenario.Run("-Delete -Log");
    ASSERT_FALSE(removal.timedOut);
    EXPECT_TRUE(removal.boxes.empty());
    EXPECT_TRUE(Has(removal.log, "kein Controller mehr")) << removal.log;
    std::string cleanUpLog = Scenario::WindowsDir() + "\\_ZEVDEL.LOG";
    for (int waited = 0; waited < 300 && !Has(zevtest::ReadText(cleanUpLog), "done"); ++waited) Sleep(100);
    ASSERT_TRUE(Has(zevtest::ReadText(cleanUpLog), "done")) << zevtest::ReadText(cleanUpLog);
    EXPECT_FALSE(zevtest::PathExists(kInstallDir));
    EXPECT_EQ(0u, zevtest::ServiceStateOf(kDriver)) << "the driver service is still there";
    EXPECT_EQ(0u, zevtest::ServiceStateOf(kLoadService)) << "the load service is still there";
    EXPECT_EQ(before, zevtest::ExportKeys(zevtest::ProductKeys())) << removal.log;
}
