// What goes wrong is told: the failures of the real setup.exe, each from a machine as a user has
// it (a controller installed before, where a failure has something to spoil), each checked by
// the message the user saw (its text from the message table: in an unattended run the log
// quotes every box), the exit code of an unattended run, and what the run left on the machine:
// the registry export of the product's keys and the lists of the files, taken before and after.
// Every test runs in a prefix of its own.
#include <windows.h>
#include <aclapi.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/res/resource.h"
#include "app/unattended/exitcodes.h"
#include "productkeys.h"
#include "scenario.h"
#include "support/regexport.h"
#include "support/regscratch.h"
#include "support/standinservices.h"
#include "support/testmedium.h"
#include "support/testutil.h"
#include "windowdriver.h"

using zevtest::Scenario;
using zevtest::SetupRun;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const char kInstallDir[] = "C:\\zevtest\\e2e-fail";
const char kAnswers[] = "C:\\zevtest\\answers.ini";
const char kSerial[] = "[Card0]\r\nSerial=SN 4711\r\n";

// The text of message id with its %s filled in order (the boxes that name a path or a reason).
std::string Filled(const std::string& text, std::initializer_list<std::string> parts)
{
    std::string out = text;
    size_t from = 0;
    for (const std::string& part : parts) {
        size_t at = out.find("%s", from);
        if (at == std::string::npos) break;
        out.replace(at, 2, part);
        from = at + part.size();
    }
    return out;
}

// A box of an unattended run as the log quotes it: "Antwort Meldung <n>: OK '<text>'", its line
// breaks shown as " / ".
std::string LoggedWarning(int number, const std::string& text)
{
    std::string line;
    for (char c : text) {
        if (c == '\r') continue;
        line += c == '\n' ? std::string(" / ") : std::string(1, c);
    }
    return "Antwort Meldung " + std::to_string(number) + ": OK '" + line + "'";
}

// The system's text for an error number as the boxes show it (one line).
std::string SystemText(DWORD error)
{
    char text[256] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text, sizeof text,
                   nullptr);
    std::string line = text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

bool CleanUpRunning()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    bool running = false;
    for (BOOL more = Process32First(snapshot, &entry); more && !running; more = Process32Next(snapshot, &entry))
        running = lstrcmpiA(entry.szExeFile, "clear.dex") == 0;
    CloseHandle(snapshot);
    return running;
}

// The clean-up program that a run starts works on after the run has ended: its work is part of
// what the run leaves.
void WaitForCleanUp()
{
    for (int waited = 0; waited < 300 && CleanUpRunning(); ++waited) Sleep(100);
    EXPECT_FALSE(CleanUpRunning()) << "the clean-up program still runs";
}

std::string FileList(const std::string& dir, const std::set<std::string>& left = {})
{
    std::string text = "[files " + dir + "]\n";
    for (const std::string& name : zevtest::FilesIn(dir)) {
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
        if (left.count(lower)) continue;
        WIN32_FILE_ATTRIBUTE_DATA data = {};
        GetFileAttributesExA((dir + "\\" + name).c_str(), GetFileExInfoStandard, &data);
        text += "  " + name + " " + std::to_string(data.nFileSizeLow) + "\n";
    }
    return text;
}

// What the machine holds of the product: its keys, the files of the install directory, the
// system and drivers directories and the Windows directory (but the log of the run), the
// services, and the replacements waiting for the restart.
std::string MachineState()
{
    std::string state = zevtest::ExportKeys(zevtest::ProductKeys());
    state += zevtest::ExportKeys({"SYSTEM\\CurrentControlSet\\Services\\Pcmcia"});
    state += FileList(kInstallDir);
    state += FileList(zevtest::SystemDirectory() + "\\drivers");
    state += FileList(zevtest::SystemDirectory());
    state += FileList(Scenario::WindowsDir(), {"zev.log"});
    for (const char* service : {"r3cbase", "e5base", "ZEVLoad"})
        state += "[service " + std::string(service) + "] " + std::to_string(zevtest::ServiceStateOf(service)) + "\n";
    HKEY key;
    DWORD size = 0;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0, KEY_READ, &key) ==
        ERROR_SUCCESS) {
        if (RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS)
            size = 0;
        RegCloseKey(key);
    }
    state += "[pending renames] " + std::to_string(size) + "\n";
    return state;
}

// The lines of after that before does not hold ("+ line") and those of before that after lacks
// ("- line"), in the order of the texts: what a run changed.
std::vector<std::string> Changes(const std::string& before, const std::string& after)
{
    std::vector<std::string> a = zevtest::SplitLines(before), b = zevtest::SplitLines(after);
    std::multiset<std::string> inA(a.begin(), a.end()), inB(b.begin(), b.end());
    std::vector<std::string> changes;
    for (const std::string& line : a)
        if (!inB.count(line)) changes.push_back("- " + line);
    for (const std::string& line : b)
        if (!inA.count(line)) changes.push_back("+ " + line);
    return changes;
}

// A run with -Answer shows nothing: no page, no box (the scenario is strict about both), and
// no window at all.
SetupRun RunAnswered(Scenario& scenario, const std::string& arguments, const std::string& answers)
{
    zevtest::WriteFile(kAnswers, answers);
    std::vector<std::string> windows;
    scenario.WhileRunning([&windows](DWORD processId) {
        struct Look {
            DWORD processId;
            std::vector<std::string>* seen;
        } look = {processId, &windows};
        EnumWindows(
            [](HWND window, LPARAM parameter) -> BOOL {
                Look* look = reinterpret_cast<Look*>(parameter);
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                if (owner == look->processId && IsWindowVisible(window))
                    look->seen->push_back(zevtest::WindowTextOf(window));
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&look));
    });
    SetupRun run = scenario.Run(arguments + (arguments.empty() ? "" : " ") + "-Answer " + kAnswers);
    scenario.WhileRunning(nullptr);
    EXPECT_FALSE(run.timedOut);
    EXPECT_TRUE(windows.empty()) << windows.size() << " window(s) shown, the first: " << windows.front();
    WaitForCleanUp();
    return run;
}

std::string UnattendedEnd(int code) { return "Unbeaufsichtigt: Ende mit " + std::to_string(code); }

// The demo controller installed by an earlier run of setup (unattended, every page but the
// install path as proposed): the machine the failures start from.
void InstallTheDemoController(Scenario& scenario)
{
    SetupRun run = RunAnswered(scenario, "", std::string("[Page 103]\nEdit2000=") + kInstallDir + "\n");
    ASSERT_EQ(static_cast<DWORD>(kExitDone), run.exitCode) << run.log;
    ASSERT_EQ(static_cast<DWORD>(SERVICE_RUNNING), zevtest::ServiceStateOf("r3cbase"));
}

// A second controller of the demo type beside the first (the new-controller choice): the
// configuration library reports the machine's controllers from the registry.
std::string SecondControllerAnswers() { return "[Page 117]\nController=459\n"; }

// An installation beside a running driver: its files are in use, so they are replaced at the
// next restart, which the run then asks for (and the file declines).
void ExpectInstalledForTheRestart(const SetupRun& run)
{
    EXPECT_EQ(static_cast<DWORD>(kExitRestartNeeded), run.exitCode) << run.log;
    EXPECT_TRUE(Has(run.log, "InstallDlgSequence=1")) << run.log;
}

// Gives the key an owner outside this process's token and an access list that lets everyone
// read it and nobody write it: the setup cannot create a subkey there (nor take the key over
// to change the list), the tests can still export it. Honoured while the wineserver runs.
bool MakeReadOnly(const std::string& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, WRITE_DAC | WRITE_OWNER, &key) != ERROR_SUCCESS)
        return false;
    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY, worldAuthority = SECURITY_WORLD_SID_AUTHORITY;
    PSID system = nullptr, everyone = nullptr;
    char aclBuffer[256];
    ACL* acl = reinterpret_cast<ACL*>(aclBuffer);
    SECURITY_DESCRIPTOR descriptor;
    bool ok = AllocateAndInitializeSid(&ntAuthority, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &system) &&
              AllocateAndInitializeSid(&worldAuthority, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone) &&
              InitializeAcl(acl, sizeof aclBuffer, ACL_REVISION) &&
              AddAccessAllowedAce(acl, ACL_REVISION, KEY_READ, everyone) &&
              InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
              SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) &&
              SetSecurityDescriptorOwner(&descriptor, system, FALSE) &&
              RegSetKeySecurity(key, DACL_SECURITY_INFORMATION | OWNER_SECURITY_INFORMATION, &descriptor) ==
                  ERROR_SUCCESS;
    RegCloseKey(key);
    if (system) FreeSid(system);
    if (everyone) FreeSid(everyone);
    HKEY probe = nullptr;
    if (ok && RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_CREATE_SUB_KEY, &probe) == ERROR_SUCCESS) {
        RegCloseKey(probe);
        return false;  // the refusal would not hold
    }
    if (ok && RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &probe) != ERROR_SUCCESS) return false;
    if (probe) RegCloseKey(probe);
    return ok;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The configuration write

// A key that cannot be created after others were written (a change of the protocol; the
// firmware's parameter key is gone and its parent may not be written): the user learns which
// key (message 1060), and what the write had done by then (the new protocol in the controller's
// key) is undone, which a message says; the run ends with 9.
TEST(Failures, AConfigurationWriteThatStopsNamesTheKeyAndIsUndone)
{
    Scenario scenario("nt40");
    zevtest::Simulation card(kSerial);
    InstallTheDemoController(scenario);
    const std::string firmware = "SOFTWARE\\ZEV\\ISDN\\1\\1\\Firmware";
    ASSERT_TRUE(zevtest::DeleteRegistryTree(HKEY_LOCAL_MACHINE, firmware + "\\Parameters"));
    ASSERT_TRUE(MakeReadOnly(firmware));
    const std::string before = MachineState();

    SetupRun run = RunAnswered(scenario, "-SetProt", "[Page 111]\nOption=4002\n");  // 1TR6
    EXPECT_EQ(static_cast<DWORD>(kExitUndone), run.exitCode) << run.log;
    EXPECT_TRUE(Has(run.log, LoggedWarning(1060, Filled(scenario.Message(1060), {firmware + "\\Parameters"}))))
        << run.log;
    EXPECT_FALSE(Has(run.log, "Meldung 1055")) << "told twice";
    EXPECT_TRUE(Has(run.log, "InstallDlgSequence=2")) << run.log;
    EXPECT_FALSE(Has(run.log, "CreateServiceEntries()")) << run.log;
    EXPECT_TRUE(Has(run.log, "Antwort Meldung 1080: OK '")) << run.log;
    EXPECT_TRUE(Has(run.log, "R\xfc" "ckg\xe4ngig: Wert 'HKLM\\SOFTWARE\\ZEV\\ISDN\\1\\1','Protocol' wiederhergestellt"))
        << run.log;
    EXPECT_EQ(std::vector<std::string>(), Changes(before, MachineState()));
}

// A system without the uninstall list (Windows NT 3.51) or without the PC Card service's
// database (an NT 4.0 machine that never had PC Card support installed) gets it made with its
// entry: the controller is installed whole, its driver service included.
TEST(Failures, Nt351WithoutTheUninstallListInstallsWhole)
{
    Scenario scenario("nt351");
    zevtest::Simulation card(kSerial);
    const std::string uninstallList = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
    ASSERT_TRUE(zevtest::DeleteRegistryTree(HKEY_LOCAL_MACHINE, uninstallList));
    // No Program Manager answers in this prefix: the installation goes on without the shortcuts.
    SetupRun run = RunAnswered(scenario, "", std::string("[Page 103]\nEdit2000=") + kInstallDir +
                                                 "\n[Box 1057]\nAnswer=Yes\n");
    EXPECT_EQ(static_cast<DWORD>(kExitDone), run.exitCode) << run.log;
    EXPECT_EQ("[" + uninstallList + "\\ZEV ISDN]\n\"DisplayIcon\" = text \"" + kInstallDir + "\\setup.exe,0\"\n"
              "\"DisplayName\" = text \"ZEV ISDN-Controller R3 PCI\"\n\"Publisher\" = text \"ZEV\"\n"
              "\"UninstallString\" = text \"\"" + kInstallDir + "\\setup.exe\" -Delete\"\n",
              zevtest::ExportKeys({uninstallList + "\\ZEV ISDN"}));
    EXPECT_EQ(static_cast<DWORD>(SERVICE_RUNNING), zevtest::ServiceStateOf("r3cbase"));
    EXPECT_NE(0u, zevtest::ServiceStateOf("ZEVLoad"));
}

TEST(Failures, PcCardWithoutThePcCardDatabaseInstallsWhole)
{
    Scenario scenario("nt40");
    scenario.SetIniValue("Setup", "CardType", "R3pcmcia");
    zevtest::Simulation card(kSerial);
    const std::string pcmcia = "SYSTEM\\CurrentControlSet\\Services\\Pcmcia";
    ASSERT_EQ("[" + pcmcia + "] missing\n", zevtest::ExportKeys({pcmcia}));
    SetupRun run = RunAnswered(scenario, "", std::string("[Page 103]\nEdit2000=") + kInstallDir + "\n");
    EXPECT_TRUE(run.exitCode == static_cast<DWORD>(kExitDone) || run.exitCode == static_cast<DWORD>(kExitRestartNeeded))
        << run.exitCode << "\n" << run.log;
    const std::string database = zevtest::ExportKeys({pcmcia + "\\Database\\ZEV ISDN"});
    for (const char* card : {"R3 PC Card", "R3 PCMCIA", "R3 PCMCIA V2"})
        EXPECT_TRUE(Has(database, "[" + pcmcia + "\\Database\\ZEV ISDN\\" + card + "]\n\"Driver\" = text \"r3cbase\"\n"))
            << database;
    EXPECT_NE(0u, zevtest::ServiceStateOf("r3cbase")) << run.log;
    EXPECT_NE(0u, zevtest::ServiceStateOf("ZEVLoad")) << run.log;
}

// ---------------------------------------------------------------------------------------------
// The install directory

// Typed with a blank, the path is checked as it will be created (without the blank), where a
// file stands: the page refuses it (message 1000), and an unattended run ends with 6 before
// anything is changed.
TEST(Failures, APathWithABlankIsCheckedAsItWillBeCreated)
{
    Scenario scenario("nt40");
    zevtest::Simulation card(kSerial);
    zevtest::WriteFile("C:\\zevtest\\e2efail", "a file where the directory would be made");
    const std::string before = MachineState();
    SetupRun run = RunAnswered(scenario, "", "[Page 103]\nEdit2000=C:\\zevtest\\e2e fail\n");
    EXPECT_EQ(static_cast<DWORD>(kExitAnswerRefused), run.exitCode) << run.log;
    EXPECT_TRUE(Has(run.log, LoggedWarning(1000, scenario.Message(1000)))) << run.log;
    EXPECT_FALSE(Has(run.log, "ShowCopyDialog")) << run.log;
    EXPECT_EQ(before, MachineState());
    DeleteFileA("C:\\zevtest\\e2efail");
}

// The directory cannot be made after the path page accepted it (a file was put in its place
// while the user was on the next page): the user is told (message 1031), nothing is copied.
TEST(Failures, AnInstallDirectoryThatCannotBeMadeIsToldAndNothingIsCopied)
{
    Scenario scenario("nt40");
    zevtest::Simulation card(kSerial);
    const std::string before = MachineState();
    scenario.ExpectPage(IDD_WELCOME, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    scenario.ExpectPage(IDD_CONTROLLER, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    scenario.ExpectPage(IDD_INSTALL_PATH, [](HWND page) {
        zevtest::TypeText(page, IDC_EDIT_PATH, kInstallDir);
        zevtest::ClickControl(page, IDC_NEXT);
    });
    scenario.ExpectPage(IDD_PROTOCOL3, [](HWND page) {
        zevtest::WriteFile(kInstallDir, "in the way of the install directory");
        zevtest::ClickControl(page, IDC_NEXT);
    });
    scenario.Answer(IDOK);
    SetupRun run = scenario.Run("-Log");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(std::vector<std::string>{scenario.Message(1031)}, run.boxes);
    EXPECT_TRUE(Has(run.log, "Verzeichnis '" + std::string(kInstallDir) + "' nicht angelegt")) << run.log;
    EXPECT_TRUE(Has(run.log, "InstallDlgSequence=2")) << run.log;
    EXPECT_FALSE(Has(run.log, "ShowCopyDialog")) << run.log;
    DeleteFileA(kInstallDir);
    EXPECT_EQ(before, MachineState());
}

// An existing directory that cannot be written (Z:\sys\class: Linux refuses to create anything
// in it) is refused on the path page even when the current directory of its drive can be
// written: before anything of the system directory is replaced.
TEST(Failures, AnExistingDirectoryThatCannotBeWrittenIsRefusedOnThePathPage)
{
    if (GetFileAttributesA("Z:\\sys\\class") == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no Z:\\sys\\class";
    Scenario scenario("nt40");
    zevtest::Simulation card(kSerial);
    const std::string before = MachineState();
    SetupRun run = RunAnswered(scenario, "", "[Page 103]\nEdit2000=Z:\\sys\\class\n");
    EXPECT_EQ(static_cast<DWORD>(kExitAnswerRefused), run.exitCode) << run.log;
    EXPECT_TRUE(Has(run.log, LoggedWarning(1009, scenario.Message(1009)))) << run.log;
    EXPECT_FALSE(Has(run.log, "ShowCopyDialog")) << run.log;
    EXPECT_EQ(before, MachineState());
}

// ---------------------------------------------------------------------------------------------
// The driver of a passive controller

// The variant of the new protocol is missing from the install directory: the copy of the driver
// fails, which the user is told (message 1027; the log names both files), and the new protocol
// is not written, so the controller keeps the protocol its driver speaks.
TEST(Failures, ADriverVariantThatCannotBeCopiedIsToldAndTheProtocolIsNotWritten)
{
    Scenario scenario("nt40");
    scenario.SetIniValue("Setup", "CardType", "E5");
    const std::string driver = zevtest::ReadFile(zevtest::StandinPath("e5base.sys"));
    ASSERT_FALSE(driver.empty());
    for (const char* variant : {"e5base.tr6", "e5base.usa", "e5base.sys"}) {
        zevtest::WriteFile(scenario.MediumDir() + variant, driver + "variant " + variant);
        scenario.SetIniValue("Firmware", variant, (std::string(variant) + ",1,0,0,0,0,0,").c_str());
    }
    SetupRun installed = RunAnswered(scenario, "", std::string("[Page 103]\nEdit2000=") + kInstallDir + "\n");
    ASSERT_EQ(static_cast<DWORD>(kExitDone), installed.exitCode) << installed.log;
    const std::string tr6 = std::string(kInstallDir) + "\\e5base.tr6";
    ASSERT_TRUE(DeleteFileA(tr6.c_str()));
    const std::string before = MachineState();

    SetupRun run = RunAnswered(scenario, "-SetProt", "[Page 111]\nOption=4002\n");  // 1TR6
    EXPECT_EQ(static_cast<DWORD>(kExitUndone), run.exitCode) << run.log;
    EXPECT_TRUE(Has(run.log, LoggedWarning(1027, scenario.Message(1027)))) << run.log;
    // The driver runs, so its variant would replace it at the restart, through a temporary file.
    EXPECT_TRUE(Has(run.log, "CopyFile '" + tr6 + "' -> '" + zevtest::SystemDirectory() + "\\drivers\\ZEV")) << run.log;
    EXPECT_TRUE(Has(run.log, "failed, error 2: " + SystemText(2))) << run.log;
    EXPECT_FALSE(Has(run.log, "WriteBackCtrlInfo()")) << run.log;
    EXPECT_EQ(before, MachineState());
}

// ---------------------------------------------------------------------------------------------
// The loader

// The removal of one of two controllers restarts the driver for the one that stays; without
// the loader in the install directory the user learns that the loader could not be started
// (message 1062, its path and the system's reason), not the old report "NoError"; the run ends
// with 3. The removal itself is done: the product's keys are as they were with the first
// controller alone, and the files as before the removal.
TEST(Failures, AMissingLoaderAtTheRemovalOfOneOfTwoControllersIsTold)
{
    Scenario scenario("nt40");
    zevtest::Simulation card(kSerial);
    InstallTheDemoController(scenario);
    const std::string keysWithOne = zevtest::ExportKeys(zevtest::ProductKeys());
    SetupRun second = RunAnswered(scenario, "", SecondControllerAnswers());
    ExpectInstalledForTheRestart(second);
    const std::string loader = std::string(kInstallDir) + "\\zevload.exe";
    ASSERT_TRUE(DeleteFileA(loader.c_str()));
    const std::string before = MachineState();

    SetupRun run = RunAnswered(scenario, "-Delete", "[Page 117]\nController=456\n");
    EXPECT_EQ(static_cast<DWORD>(kExitActionFailed), run.exitCode) << run.log;
    EXPECT_TRUE(Has(run.log, LoggedWarning(1062, Filled(scenario.Message(1062), {loader, SystemText(2)})))) << run.log;
    EXPECT_FALSE(Has(run.log, "Antwort Meldung 2013")) << run.log;
    EXPECT_EQ(keysWithOne, zevtest::ExportKeys(zevtest::ProductKeys()));
    for (const std::string& change : Changes(before, MachineState()))
        EXPECT_NE("  ", change.substr(2, 2)) << "a file changed: " << change;   // file lines are indented
}

// ---------------------------------------------------------------------------------------------
// Refusals

// All four places are taken and the file asks for a new controller: message 1200, and the run
// ends as refused (2), like a refusal at start-up; nothing is changed.
TEST(Failures, ANewControllerWithEveryPlaceTakenIsRefusedWith2)
{
    Scenario scenario("nt40");
    zevtest::Simulation card(kSerial);
    InstallTheDemoController(scenario);
    for (int controller = 2; controller <= 4; ++controller) {
        SCOPED_TRACE(controller);
        ExpectInstalledForTheRestart(RunAnswered(scenario, "", SecondControllerAnswers()));
    }
    const std::string before = MachineState();
    SetupRun run = RunAnswered(scenario, "", SecondControllerAnswers());
    EXPECT_EQ(static_cast<DWORD>(kExitRefusedAtStartUp), run.exitCode) << run.log;
    EXPECT_TRUE(Has(run.log, LoggedWarning(1200, scenario.Message(1200)))) << run.log;
    EXPECT_TRUE(Has(run.log, UnattendedEnd(kExitRefusedAtStartUp))) << run.log;
    EXPECT_EQ(before, MachineState());
}

// A change of the configuration on a machine with nothing installed: refused at start-up with
// message 1063 (2), before anything is written: no product key, no uninstall entry, no service.
TEST(Failures, AConfigurationChangeWithNothingInstalledIsRefusedAtStartUp)
{
    Scenario scenario("nt40");
    zevtest::Simulation card(kSerial);
    const std::string before = MachineState();
    for (const char* change : {"-SetProt", "-SetSPID"}) {
        SCOPED_TRACE(change);
        SetupRun run = RunAnswered(scenario, change, "");
        EXPECT_EQ(static_cast<DWORD>(kExitRefusedAtStartUp), run.exitCode) << run.log;
        EXPECT_TRUE(Has(run.log, LoggedWarning(1063, Filled(scenario.Message(1063), {change})))) << run.log;
        EXPECT_EQ(before, MachineState());
    }
    EXPECT_EQ("[SOFTWARE\\ZEV] missing\n", zevtest::ExportKeys({"SOFTWARE\\ZEV"}));
}

// ---------------------------------------------------------------------------------------------
// The load service before the copy

// A second controller is installed beside the first, whose load service runs: the load service
// is stopped before the files are copied (the driver and its loader are replaced), so the copy
// finds no file in use and the driver is restarted without a restart of Windows.
TEST(Failures, TheRunningLoadServiceIsStoppedBeforeTheCopy)
{
    Scenario scenario("nt40");
    zevtest::Simulation card(kSerial);
    InstallTheDemoController(scenario);
    ASSERT_TRUE(zevtest::StartNamedService("ZEVLoad"));  // as after the restart of Windows
    ASSERT_EQ(static_cast<DWORD>(SERVICE_RUNNING), zevtest::ServiceStateOf("ZEVLoad"));
    SetupRun run = RunAnswered(scenario, "", SecondControllerAnswers());
    ExpectInstalledForTheRestart(run);
    size_t stop = run.log.find("ServiceStartStop() 'ZEVLoad'\nStop ? ");
    size_t stopped = stop == std::string::npos ? stop : run.log.find("TRUE\n", stop);
    size_t copy = run.log.find("ShowCopyDialog 'InstallFiles'");
    ASSERT_NE(std::string::npos, copy) << run.log;
    EXPECT_LT(stopped, copy) << "the load service was not stopped before the copy\n" << run.log;
    EXPECT_FALSE(Has(run.log, "Meldung 1032")) << run.log;
}

// Its stop does not end in time: the user is told that the change waits for the restart
// (message 1032) before the copy, the log names the service with its code.
TEST(Failures, ALoadServiceThatDoesNotStopBeforeTheCopyIsTold)
{
    Scenario scenario("nt40");
    zevtest::Simulation card(kSerial);
    InstallTheDemoController(scenario);
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\ZEVLoad\\Deactivate",
                                           0, KEY_SET_VALUE, &key));
    DWORD delay = 40000;  // longer than the 50 waits of half a second
    RegSetValueExA(key, "SimulateDelay", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&delay), sizeof delay);
    RegCloseKey(key);
    ASSERT_TRUE(zevtest::StartNamedService("ZEVLoad"));
    SetupRun run = RunAnswered(scenario, "", SecondControllerAnswers());
    size_t told = run.log.find(LoggedWarning(1032, scenario.Message(1032)));
    size_t copy = run.log.find("ShowCopyDialog 'InstallFiles'");
    EXPECT_NE(std::string::npos, told) << run.log;
    EXPECT_LT(told, copy) << run.log;
    EXPECT_TRUE(Has(run.log, "LoadService ZEVLoad : 7")) << run.log;
}

// ---------------------------------------------------------------------------------------------
// The older software

// "Remove the older software now?" answered Yes (Windows 98): what the old generation left is
// taken away, so that the next start of setup finds none: its driver (deleted, or by Windows at
// its next start when it is in use), the line of system.ini that loads it (made a comment), the
// class key of its PC Card driver. Nothing is left for the clean-up program, which deletes
// nothing in the system directory: neither it nor a list of it comes into the Windows directory.
TEST(Failures, YesToRemovingTheOlderSoftwareRemovesWhatItLeft)
{
    const std::string systemIni = Scenario::WindowsDir() + "\\system.ini";
    const std::string pcCardKey = "SYSTEM\\CurrentControlSet\\Services\\Class\\ZEVPCCARD";
    const struct {
        const char* cardType;
        const char* driver;
        bool pcCard;
    } cases[] = {
        {"KORVOpci", "kpcibase.386", false},
        {"KORVOpcmcia", "kpcmbase.386", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cardType);
        Scenario scenario("win98");
        scenario.SetIniValue("Setup", "OS", "win98");
        scenario.SetIniValue("Setup", "Driver", "vxd");
        scenario.SetIniValue("Setup", "CardType", c.cardType);
        const std::string oldDriver = zevtest::SystemDirectory() + "\\" + c.driver;
        zevtest::WriteFile(oldDriver, "the old generation's virtual device driver");
        const std::string iniBefore = zevtest::ReadFile(systemIni);
        const std::string oldLine = std::string("device=") + c.driver;
        if (c.pcCard)
            ASSERT_TRUE(zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, pcCardKey + "\\0000"));
        else
            zevtest::WriteFile(systemIni, iniBefore + "[386Enh]\r\n" + oldLine + "\r\nother=kept\r\n");
        DeleteFileA((Scenario::WindowsDir() + "\\_ZEVDEL.LOG").c_str());

        scenario.Answer(IDOK);   // 1014
        scenario.Answer(IDYES);  // 1016
        SetupRun run = scenario.Run("-Log");
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(0xFFFFFFFFu, run.exitCode);
        EXPECT_EQ((std::vector<std::string>{scenario.Message(1014), scenario.Message(1016)}), run.boxes);
        for (const char* name : {"clear.dex", "_ZEVDEL.TXT", "_ZEVDEL.LOG"})
            EXPECT_FALSE(zevtest::PathExists(Scenario::WindowsDir() + "\\" + name)) << name;
        EXPECT_FALSE(zevtest::PathExists(oldDriver));
        if (c.pcCard)
            EXPECT_EQ("[" + pcCardKey + "] missing\n", zevtest::ExportKeys({pcCardKey}));
        else
            EXPECT_EQ(iniBefore + "[386Enh]\r\n;" + oldLine + "\r\nother=kept\r\n", zevtest::ReadFile(systemIni));

        // The next start finds nothing of the older software.
        scenario.LeaveAtWelcome();
        SetupRun next = scenario.Run("-Log");
        EXPECT_FALSE(Has(next.log, "Clearreg aufrufen!")) << next.log;
        EXPECT_EQ(std::vector<int>{IDD_WELCOME}, next.pages);
        zevtest::WriteFile(systemIni, iniBefore);
    }
}

// ---------------------------------------------------------------------------------------------
// Files of the medium

// A file of the copy list that setup needs beside its installed copy is missing from the medium:
// start-up refuses with the table's message (1004), and the log names the file; nothing of the
// installed machine is changed.
TEST(Failures, AMissingMediumFileAtStartUpIsNamedInTheLog)
{
    Scenario scenario("nt40");
    zevtest::Simulation card(kSerial);
    InstallTheDemoController(scenario);
    ASSERT_TRUE(DeleteFileA((scenario.MediumDir() + "r3usa.t4").c_str()));
    const std::string before = MachineState();
    SetupRun run = RunAnswered(scenario, "", "");
    EXPECT_EQ(static_cast<DWORD>(kExitRefusedAtStartUp), run.exitCode) << run.log;
    EXPECT_TRUE(Has(run.log, "Antwort Meldung 1004: OK '")) << run.log;
    EXPECT_TRUE(Has(run.log, scenario.Message(1004))) << run.log;
    EXPECT_TRUE(Has(run.log, "Erforderliche Datei fehlt auf dem Medium: 'r3usa.t4'")) << run.log;
    EXPECT_EQ(before, MachineState());
}

// A file of the medium that another program holds so that it cannot be read: the copy stops
// with the table's message, and the log names the file and the system's reason.
TEST(Failures, AnUnreadableMediumFileInTheCopyIsNamedInTheLog)
{
    Scenario scenario("nt40");
    zevtest::Simulation card(kSerial);
    const std::string held = scenario.MediumDir() + "readme.wri";
    HANDLE file = CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    SetupRun run = RunAnswered(scenario, "", std::string("[Page 103]\nEdit2000=") + kInstallDir + "\n");
    CloseHandle(file);
    EXPECT_EQ(static_cast<DWORD>(kExitUndone), run.exitCode) << run.log;
    EXPECT_TRUE(Has(run.log, "Antwort Meldung 1027: OK '" + scenario.Message(1027) + "'")) << run.log;
    EXPECT_TRUE(Has(run.log, held)) << run.log;
    EXPECT_TRUE(Has(run.log, SystemText(ERROR_SHARING_VIOLATION))) << run.log;
    EXPECT_FALSE(Has(run.log, "WriteBackCtrlInfo()")) << run.log;
}
