// The removal of the installed software, as a user removes it: the uninstall command that the
// installation registered (what Add/Remove Programs runs), started from the install directory,
// or the removal on the medium's mode page. After the last controller the machine is as it was
// before the first installation: every file of drive C: and the registry of HKLM\SOFTWARE,
// HKLM\SYSTEM\CurrentControlSet and HKCU\Software are compared with what they were, but for
// what Windows itself changes and the files the product shares with other CAPI software.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/res/resource.h"
#include "machinestate.h"
#include "programgroup.h"
#include "scenario.h"
#include "support/cleardexrun.h"
#include "support/standinservices.h"
#include "support/testutil.h"
#include "windowdriver.h"

using zevtest::IgnoredLines;
using zevtest::MachineState;
using zevtest::Scenario;
using zevtest::SetupRun;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The medium's proposal: its parent C:\ZEV does not exist before, so the installation makes it.
const char kInstallDir[] = "C:\\ZEV\\ISDN";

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

const char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ZEV ISDN";

// The clean-up program runs on after setup has ended; a removal is done when its copy in the
// Windows directory is gone (the command interpreter deletes it last).
bool WaitForTheCleanUp(DWORD timeoutMs = 60000)
{
    std::string program = Scenario::WindowsDir() + "\\clear.dex";
    DWORD start = GetTickCount();
    for (;;) {
        bool gone = !zevtest::PathExists(program) && zevtest::WaitForNoClearDex(0);
        if (gone) {
            Sleep(300);  // the interpreter that deleted it ends
            return true;
        }
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(100);
    }
}

// A run that only starts setup and leaves it on the welcome page: Wine writes its display
// configuration when the first window of the prefix opens, which is no part of the comparison.
void FirstWindowOfThePrefix(Scenario& scenario)
{
    scenario.LeaveAtWelcome();
    SetupRun run = scenario.Run("");
    ASSERT_FALSE(run.timedOut);
}

// What may differ after the removal: what Windows itself changes (WindowsOwnChanges), and the
// file the product shares with other CAPI software: the maker's configuration library, which the
// controller type's keep section in the INF file names (the CAPI library is named there too, but
// the installation replaced the system's own one and keeps its backup, which the removal puts
// back).
std::vector<IgnoredLines> AllowedDifferences()
{
    std::vector<IgnoredLines> rules = zevtest::WindowsOwnChanges();
    rules.push_back({"C:\\windows\\system32\\zevcfg.dll", "shared with other CAPI software (keep section)", ""});
    return rules;
}

// The pages of the removal of the only controller: the controller and the install directory.
void ScriptRemovalOfTheOnlyController(Scenario& scenario)
{
    scenario.ExpectPage(IDD_CONTROLLER, [](HWND page) {
        EXPECT_TRUE(zevtest::IsControlChecked(page, IDC_RADIO_CONTROLLER1));
        zevtest::ClickControl(page, IDC_NEXT);
    });
    scenario.ExpectPage(IDD_INSTALL_PATH, [](HWND page) {
        EXPECT_EQ(kInstallDir, zevtest::ControlText(page, IDC_EDIT_PATH));
        zevtest::ClickControl(page, IDC_NEXT);
    });
}

// The first installation with the medium's proposals; Windows 2000 shows the mode page before
// any controller is installed (Windows NT 4.0 knows only the installation then).
void InstallTheFirstController(Scenario& scenario, bool modePage = false)
{
    if (modePage) {
        scenario.ExpectPage(IDD_WELCOME, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
        scenario.ExpectPage(IDD_MODE, [](HWND page) {
            EXPECT_TRUE(zevtest::IsControlChecked(page, IDC_RADIO_INSTALL));
            zevtest::ClickControl(page, IDC_NEXT);
        });
        scenario.ExpectPage(IDD_CONTROLLER, [](HWND page) {
            zevtest::CheckControl(page, IDC_RADIO_NEW_CONTROLLER);
            zevtest::ClickControl(page, IDC_NEXT);
        });
        scenario.ExpectPage(IDD_INSTALL_PATH, [](HWND page) {
            zevtest::TypeText(page, IDC_EDIT_PATH, kInstallDir);
            zevtest::ClickControl(page, IDC_NEXT);
        });
        scenario.ExpectPage(IDD_PROTOCOL3, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
        scenario.ExpectPage(IDD_CONTROLLER_INFO, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    } else {
        zevtest::ScriptFirstInstallation(scenario, kInstallDir);
    }
    SetupRun install = scenario.Run("");
    ASSERT_FALSE(install.timedOut);
    EXPECT_EQ(0u, install.exitCode);
    EXPECT_TRUE(install.boxes.empty());
    ASSERT_TRUE(zevtest::PathExists(std::string(kInstallDir) + "\\clear.dex")) << "the copy list brings it";
    ASSERT_EQ(static_cast<DWORD>(SERVICE_RUNNING), zevtest::ServiceStateOf("r3cbase"));
}

// Installs the medium's controller on the system, removes it with its uninstall command from
// the install directory, and compares the machine with what it was before.
void InstallAndRunTheUninstallCommand(Scenario& scenario, bool modePage)
{
    FirstWindowOfThePrefix(scenario);
    const MachineState before = zevtest::CaptureMachine();

    InstallTheFirstController(scenario, modePage);
    ASSERT_FALSE(testing::Test::HasFailure());
    const std::string command = TextValue(kUninstallKey, "UninstallString");
    EXPECT_EQ("\"" + std::string(kInstallDir) + "\\setup.exe\" -Delete", command);

    ScriptRemovalOfTheOnlyController(scenario);
    scenario.SetCurrentDirectory(kInstallDir);
    SetupRun removal = scenario.RunCommandLine(command);
    scenario.SetCurrentDirectory("");
    ASSERT_FALSE(removal.timedOut);
    EXPECT_EQ(0u, removal.exitCode);
    EXPECT_TRUE(removal.boxes.empty());
    ASSERT_TRUE(WaitForTheCleanUp());

    EXPECT_EQ("", zevtest::MachineDifference(before, zevtest::CaptureMachine(), AllowedDifferences()));
}

// The shared library is left in place, as the medium holds it.
void ExpectTheSharedFilesLeft(const Scenario& scenario)
{
    std::string library = zevtest::SystemDirectory() + "\\zevcfg.dll";
    EXPECT_TRUE(zevtest::PathExists(library));
    EXPECT_TRUE(zevtest::ReadFile(scenario.MediumDir() + "zevcfg.dll") == zevtest::ReadFile(library));
}

TEST(Removal, UninstallCommandOnNt40LeavesTheMachineAsBefore)
{
    Scenario scenario("nt40");
    InstallAndRunTheUninstallCommand(scenario, false);
    ExpectTheSharedFilesLeft(scenario);
}

TEST(Removal, UninstallCommandOnWindows2000LeavesTheMachineAsBefore)
{
    Scenario scenario("win2k");
    InstallAndRunTheUninstallCommand(scenario, true);
    ExpectTheSharedFilesLeft(scenario);
}

// The removal on the medium: its mode page's "Deinstallation", then the controller and the
// install directory.
TEST(Removal, RemovalOnTheMediumOnNt40LeavesTheMachineAsBefore)
{
    Scenario scenario("nt40");
    FirstWindowOfThePrefix(scenario);
    const MachineState before = zevtest::CaptureMachine();
    InstallTheFirstController(scenario);
    ASSERT_FALSE(HasFailure());

    scenario.ExpectPage(IDD_WELCOME, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    scenario.ExpectPage(IDD_MODE, [](HWND page) {
        zevtest::CheckControl(page, IDC_RADIO_DEINSTALL);
        zevtest::ClickControl(page, IDC_NEXT);
    });
    ScriptRemovalOfTheOnlyController(scenario);
    SetupRun removal = scenario.Run("");
    ASSERT_FALSE(removal.timedOut);
    EXPECT_EQ(0u, removal.exitCode);
    EXPECT_TRUE(removal.boxes.empty());
    ASSERT_TRUE(WaitForTheCleanUp());

    EXPECT_EQ("", zevtest::MachineDifference(before, zevtest::CaptureMachine(), AllowedDifferences()));
    ExpectTheSharedFilesLeft(scenario);
}

// A second controller installed beside the first, with protocol 1TR6 to tell it from the first.
// The driver and the load service hold their files: they wait for the next restart of Windows,
// which setup offers (not now: the removal then takes back what waits for the restart as well).
void InstallASecondController(Scenario& scenario)
{
    scenario.ExpectPage(IDD_WELCOME, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    scenario.ExpectPage(IDD_MODE, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    scenario.ExpectPage(IDD_CONTROLLER, [](HWND page) {
        zevtest::CheckControl(page, IDC_RADIO_NEW_CONTROLLER);
        zevtest::ClickControl(page, IDC_NEXT);
    });
    scenario.ExpectPage(IDD_INSTALL_PATH, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    scenario.ExpectPage(IDD_PROTOCOL3, [](HWND page) {
        ASSERT_EQ("1TR6", zevtest::ControlText(page, IDC_RADIO_OPTION_FIRST + 1));
        zevtest::CheckControl(page, IDC_RADIO_OPTION_FIRST + 1);
        zevtest::ClickControl(page, IDC_NEXT);
    });
    // No information page: the driver's new files wait for the restart.
    scenario.Answer(IDNO);  // the restart
    SetupRun install = scenario.Run("");
    ASSERT_FALSE(install.timedOut);
    ASSERT_EQ(1u, install.boxes.size());
    EXPECT_TRUE(Has(install.boxes[0], scenario.Message(37))) << install.boxes[0];
    EXPECT_EQ("1TR6", TextValue("SOFTWARE\\ZEV\\ISDN\\1\\2", "Protocol"));
}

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

bool KeyExists(const std::string& path)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// Two controllers: the first removed, the second works on as controller 1 (its keys renumbered,
// its driver running, the program group there); then the second removed: the machine as before.
TEST(Removal, FirstOfTwoControllersRemovedThenTheSecondLeavesTheMachineAsBefore)
{
    Scenario scenario("nt40");
    FirstWindowOfThePrefix(scenario);
    const MachineState before = zevtest::CaptureMachine();
    InstallTheFirstController(scenario);
    InstallASecondController(scenario);
    ASSERT_FALSE(HasFailure());
    const std::vector<std::string> links = zevtest::FilesIn(zevtest::ProgramsFolder(true) + "\\ZEV ISDN");
    ASSERT_EQ(6u, links.size());
    const std::string command = TextValue(kUninstallKey, "UninstallString");

    // 1. The first controller.
    scenario.ExpectPage(IDD_CONTROLLER, [](HWND page) {
        zevtest::CheckControl(page, IDC_RADIO_CONTROLLER1);
        zevtest::ClickControl(page, IDC_NEXT);
    });
    scenario.ExpectPage(IDD_INSTALL_PATH, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    scenario.ExpectPage(IDD_DELETE_SUCCESS, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    scenario.Answer(IDNO);  // the restart
    scenario.SetCurrentDirectory(kInstallDir);
    SetupRun first = scenario.RunCommandLine(command);
    ASSERT_FALSE(first.timedOut);
    EXPECT_EQ(0u, first.exitCode);
    const std::string software = "SOFTWARE\\ZEV\\ISDN\\1", parameters = "SYSTEM\\CurrentControlSet\\Services\\r3cbase\\Parameters";
    EXPECT_EQ("1TR6", TextValue(software + "\\1", "Protocol")) << "the second controller is number 1 now";
    EXPECT_FALSE(KeyExists(software + "\\2"));
    EXPECT_TRUE(KeyExists(parameters + "\\1"));
    EXPECT_FALSE(KeyExists(parameters + "\\2"));
    EXPECT_EQ(1u, NumberValue(parameters, "NumberOfControllers"));
    EXPECT_EQ(static_cast<DWORD>(SERVICE_RUNNING), zevtest::ServiceStateOf("r3cbase"));
    EXPECT_EQ("NoError", TextValue("SYSTEM\\CurrentControlSet\\Services\\r3cbase", "StartReport"));
    EXPECT_EQ(links, zevtest::FilesIn(zevtest::ProgramsFolder(true) + "\\ZEV ISDN"));
    EXPECT_TRUE(zevtest::PathExists(std::string(kInstallDir) + "\\zevload.exe"));
    EXPECT_EQ(command, TextValue(kUninstallKey, "UninstallString"));
    ASSERT_FALSE(HasFailure()) << first.log;

    // 2. The second, now the only one.
    scenario.ExpectPage(IDD_CONTROLLER, [](HWND page) {
        EXPECT_TRUE(zevtest::IsControlChecked(page, IDC_RADIO_CONTROLLER1));
        zevtest::ClickControl(page, IDC_NEXT);
    });
    scenario.ExpectPage(IDD_INSTALL_PATH, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    SetupRun second = scenario.RunCommandLine(command);
    scenario.SetCurrentDirectory("");
    ASSERT_FALSE(second.timedOut);
    EXPECT_TRUE(second.boxes.empty());
    ASSERT_TRUE(WaitForTheCleanUp());

    EXPECT_EQ("", zevtest::MachineDifference(before, zevtest::CaptureMachine(), AllowedDifferences()));
    ExpectTheSharedFilesLeft(scenario);
}

// The clean-up program is not where the removal looks for it: the user is told, and which
// directory keeps its files; everything else is removed.
TEST(Removal, CleanUpProgramThatIsNotThereIsToldToTheUser)
{
    Scenario scenario("nt40");
    InstallTheFirstController(scenario);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(DeleteFileA((std::string(kInstallDir) + "\\clear.dex").c_str()));
    const std::string command = TextValue(kUninstallKey, "UninstallString");

    ScriptRemovalOfTheOnlyController(scenario);
    scenario.Answer(IDOK);
    scenario.SetCurrentDirectory(kInstallDir);
    SetupRun removal = scenario.RunCommandLine(command);
    scenario.SetCurrentDirectory("");
    ASSERT_FALSE(removal.timedOut);
    ASSERT_EQ(1u, removal.boxes.size());
    char reason[256] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ERROR_FILE_NOT_FOUND, 0, reason,
                   sizeof reason, nullptr);
    std::string why = reason;
    while (!why.empty() && (why.back() == '\n' || why.back() == '\r')) why.pop_back();
    char expected[1024];
    snprintf(expected, sizeof expected, scenario.Message(1070).c_str(), why.c_str(), kInstallDir);
    EXPECT_EQ(expected, removal.boxes[0]);
    // The rest of the software is gone; the install directory keeps its files, as the user is told.
    EXPECT_TRUE(zevtest::PathExists(std::string(kInstallDir) + "\\setup.exe"));
    EXPECT_FALSE(zevtest::PathExists(zevtest::SystemDirectory() + "\\drivers\\r3cbase.sys"));
    EXPECT_FALSE(KeyExists("SOFTWARE\\ZEV"));
    EXPECT_FALSE(KeyExists(kUninstallKey));
    EXPECT_EQ(0u, zevtest::ServiceStateOf("r3cbase"));
    zevtest::RemoveTree("C:\\ZEV");
}

}  // namespace
