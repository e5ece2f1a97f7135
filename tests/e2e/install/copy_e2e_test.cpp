// An installation copies the medium's copy list into the system: every file lands in its target
// directory, expanded where the list says so, byte for byte what the medium holds. Afterwards the
// removal of the installed software hands the deletion to the clean-up program, which takes the
// files out of the install directory and the directory itself.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/res/resource.h"
#include "infra/handle.h"
#include "installedcontroller.h"
#include "programgroup.h"
#include "scenario.h"
#include "support/regscratch.h"
#include "support/standinservices.h"
#include "support/testmedium.h"
#include "support/testutil.h"
#include "windowdriver.h"

using zevtest::Scenario;
using zevtest::SetupRun;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const char kInstallDir[] = "C:\\zevtest\\e2e-copy";

std::string SystemDir()
{
    char dir[MAX_PATH] = "";
    GetSystemDirectoryA(dir, sizeof dir);
    return dir;
}

// One line of a copy list, read here on its own from the medium's setup.ini.
struct ListedFile {
    std::string section;
    std::string source;
    std::string target;
    bool expand = false;  // packed and expand: the medium holds it compressed
};

std::vector<std::string> Fields(const std::string& text, char separator)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        fields.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    fields.push_back(text.substr(start));
    return fields;
}

std::vector<ListedFile> CopyListOf(const std::string& setupIni)
{
    std::vector<ListedFile> files;
    char sections[1024] = "";
    GetPrivateProfileStringA("Setup", "Sections", "", sections, sizeof sections, setupIni.c_str());
    for (const std::string& section : Fields(sections, ',')) {
        std::vector<char> lines(32768, '\0');
        GetPrivateProfileSectionA(section.c_str(), lines.data(), static_cast<DWORD>(lines.size()), setupIni.c_str());
        for (const char* line = lines.data(); *line; line += strlen(line) + 1) {
            std::string text = line;
            size_t equals = text.find('=');
            if (equals == std::string::npos) continue;
            ListedFile file;
            file.section = section;
            file.source = text.substr(0, equals);
            std::vector<std::string> fields = Fields(text.substr(equals + 1), ',');
            file.target = fields[0].empty() ? file.source : fields[0];
            file.expand = fields.size() > 3 && fields[2] == "1" && fields[3] == "1";
            files.push_back(file);
        }
    }
    return files;
}

// Where the copy list puts a section's files.
std::string TargetDirOf(const std::string& section, bool nt)
{
    if (section.find("WinSys") != std::string::npos) return SystemDir();  // the 16-bit twin only on NT
    if (section.find("Win") != std::string::npos) return Scenario::WindowsDir();
    if (section.find("Drv") != std::string::npos) return SystemDir() + (nt ? "" : "32") + "\\drivers";
    return kInstallDir;
}

// The content the copy must have: the medium's file, or for a compressed one the original that
// the build compressed (the payload of the medium's sources).
std::string ExpectedContentOf(const Scenario& scenario, const ListedFile& file)
{
    if (file.expand) return zevtest::ReadFile(std::string(ZEV_MEDIUM_SOURCE) + "\\payload\\" + file.target);
    return zevtest::ReadFile(scenario.MediumDir() + file.source);
}

void ExpectCopied(const Scenario& scenario, const std::vector<ListedFile>& files, bool nt)
{
    for (const ListedFile& file : files) {
        std::string target = TargetDirOf(file.section, nt) + "\\" + file.target;
        SCOPED_TRACE(target);
        ASSERT_TRUE(zevtest::PathExists(target));
        std::string expected = ExpectedContentOf(scenario, file);
        ASSERT_FALSE(expected.empty());
        EXPECT_TRUE(expected == zevtest::ReadFile(target)) << "the copy differs from the medium's file";
    }
}

// An installation to its end: the controller is configured and its driver runs, so no restart
// is offered.
SetupRun RunInstallation(Scenario& scenario)
{
    SetupRun run = scenario.Run("-Log");
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(0u, run.exitCode);
    EXPECT_TRUE(Has(run.log, "InstallDlgSequence=1")) << run.log;
    return run;
}

// Every file of the medium's copy list is where the list puts it, as the medium holds it.
void ExpectEveryFileCopied(const Scenario& scenario, bool nt)
{
    std::vector<ListedFile> files = CopyListOf(scenario.MediumDir() + "setup.ini");
    ASSERT_GE(files.size(), 15u);
    ExpectCopied(scenario, files, nt);
}

TEST(CopyStep, Nt40InstallationCopiesEveryFileOfTheCopyList)
{
    Scenario scenario("nt40");
    zevtest::ScriptFirstInstallation(scenario, kInstallDir);
    // The copy dialog on the screen while it copies: what it copies, and the bar.
    std::string statusText;
    scenario.WhileRunning([&statusText](DWORD processId) {
        HWND copy = zevtest::FindProgramDialog(processId, IDD_COPY);
        if (copy && statusText.empty()) statusText = zevtest::ControlText(copy, IDC_COPY_TEXT);
    });
    RunInstallation(scenario);
    EXPECT_EQ(0u, statusText.find(scenario.Message(31) + "\n")) << "status text seen: '" << statusText << "'";
    ExpectEveryFileCopied(scenario, true);
    // The program group in the common Programs folder, with a link for each installed program.
    zevtest::ExpectProgramGroupLinks(scenario, true, kInstallDir, "readme.wri", "r3test.exe");
}

// Windows 98 installs the controller itself, with its hardware wizard; setup then installs the
// software for the controller that the maker's library reports. The medium is built for
// Windows 98 with vxd drivers, which go to the system directory.
TEST(CopyStep, Win98InstallationForTheControllerOfWindowsCopiesEveryFileOfTheCopyList)
{
    Scenario scenario("win98");
    scenario.SetIniValue("Setup", "OS", "win98");
    scenario.SetIniValue("Setup", "Driver", "vxd");
    scenario.SetIniValue("Setup", "CardType", "R3at");
    scenario.SetIniValue("Setup", "Sections", "WinSys,WinSys32,Win,Firmware,Programs");
    scenario.SetIniValue("WinSys", "r3cbase.sys", "r3cbase.vxd,1,0,0,0,0,0,");
    zevtest::Simulation firstController("[Slot0]\r\nType=32\r\nIoBase=0x150\r\nIrq=10\r\nProtocol=DSS1\r\n");
    // Its keys: the device class key of the software, with the install directory, and the
    // controller's key 0000 below it (the prefix is this test's own: nothing to remove).
    const std::string classKey = "SYSTEM\\CurrentControlSet\\Services\\Class\\ZEVISDN";
    zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, classKey + "\\0000");
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, classKey.c_str(), 0, KEY_SET_VALUE, &key));
    RegSetValueExA(key, "InstallPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(kInstallDir), sizeof kInstallDir);
    RegCloseKey(key);
    scenario.ExpectPage(IDD_WELCOME, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    scenario.ExpectPage(IDD_MODE, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    // Windows installed the controller: the page offers it, and no new one.
    scenario.ExpectPage(IDD_CONTROLLER, [](HWND page) {
        EXPECT_TRUE(zevtest::IsControlChecked(page, IDC_RADIO_CONTROLLER1));
        EXPECT_FALSE(zevtest::IsControlVisible(page, IDC_RADIO_NEW_CONTROLLER));
        zevtest::ClickControl(page, IDC_NEXT);
    });
    scenario.ExpectPage(IDD_INSTALL_PATH, [](HWND page) {
        EXPECT_EQ(kInstallDir, zevtest::ControlText(page, IDC_EDIT_PATH));  // the installed software's
        zevtest::ClickControl(page, IDC_NEXT);
    });
    scenario.ExpectPage(IDD_PROTOCOL3, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    scenario.ExpectPage(IDD_CONTROLLER_INFO, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    scenario.Answer(IDNO);  // Windows 98 takes the new configuration at its restart: declined here
    RunInstallation(scenario);
    ExpectEveryFileCopied(scenario, false);
    // The program group in the user's Programs folder; the readme of this system is readme.doc.
    zevtest::ExpectProgramGroupLinks(scenario, false, kInstallDir, "readme.doc", "r3test.exe");
}

// A passive controller's medium carries its driver in one variant per protocol (the copy list's
// files named after the driver, with the protocol's extension); the copy list adds an entry for
// each that would install it as the driver. The copy step passes those over and copies the
// variants only into the install directory; the driver of the chosen protocol is then installed
// under the driver's own name.
TEST(CopyStep, PassiveControllerGetsTheDriverOfItsProtocol)
{
    Scenario scenario("nt40");
    scenario.SetIniValue("Setup", "CardType", "E5");
    // Each variant is the driver stand-in with a line of its own behind the image (which the
    // system ignores when it loads the driver), so the installed one can be told.
    const std::string driver = zevtest::ReadFile(zevtest::StandinPath("e5base.sys"));
    ASSERT_FALSE(driver.empty());
    const struct { const char* file; std::string content; } variants[] = {
        {"e5base.tr6", driver + "E5 driver for 1TR6, stand-in of the demo"},
        {"e5base.usa", driver + "E5 driver for NI1 and 5ESS, stand-in of the demo"},
        {"e5base.sys", driver + "E5 driver for DSS1, stand-in of the demo"},
    };
    for (const auto& variant : variants) {
        zevtest::WriteFile(scenario.MediumDir() + variant.file, variant.content);
        scenario.SetIniValue("Firmware", variant.file, (std::string(variant.file) + ",1,0,0,0,0,0,").c_str());
    }
    scenario.ExpectPage(IDD_WELCOME, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    scenario.ExpectPage(IDD_INSTALL_PATH, [](HWND page) {
        zevtest::TypeText(page, IDC_EDIT_PATH, kInstallDir);
        zevtest::ClickControl(page, IDC_NEXT);
    });
    scenario.ExpectPage(IDD_IO_IRQ, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    std::string chosen;
    scenario.ExpectPage(IDD_PROTOCOL3, [&chosen](HWND page) {
        // 1TR6, whose variant is not the one the medium names the driver after.
        for (int option = IDC_RADIO_OPTION_FIRST; option < IDC_RADIO_OPTION_FIRST + 3; ++option) {
            if (zevtest::ControlText(page, option).find("1TR6") == std::string::npos) continue;
            chosen = zevtest::ControlText(page, option);
            zevtest::CheckControl(page, option);
        }
        zevtest::ClickControl(page, IDC_NEXT);
    });
    scenario.ExpectPage(IDD_CONTROLLER_INFO, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    SetupRun run = RunInstallation(scenario);
    ASSERT_FALSE(chosen.empty()) << "the protocol page offers no 1TR6";
    for (const auto& variant : variants)
        EXPECT_TRUE(variant.content == zevtest::ReadFile(std::string(kInstallDir) + "\\" + variant.file)) << variant.file;
    EXPECT_TRUE(variants[0].content == zevtest::ReadFile(SystemDir() + "\\drivers\\e5base.sys"))
        << "the installed driver is not the 1TR6 variant";
    EXPECT_EQ(static_cast<DWORD>(SERVICE_RUNNING), zevtest::ServiceStateOf("e5base"));
    EXPECT_TRUE(Has(run.log, "CopyDriver OK")) << run.log;
    // The copy step handled every entry of the list and passed over the three variants.
    size_t listed = CopyListOf(scenario.MediumDir() + "setup.ini").size();
    std::string counted = "copied " + std::to_string(listed) + " files of " + std::to_string(listed + 3) + " files";
    EXPECT_TRUE(Has(run.log, counted)) << counted << "\n" << run.log;
}

// The removal of the installed software that setup offers when it finds more than one passive
// controller (message 1019, answered with OK): setup writes the uninstall list into the Windows
// directory and starts the clean-up program from there, which deletes the listed files of the
// install directory and then the directory.
TEST(CopyStep, RemovalHandsTheInstalledFilesToTheCleanUpProgram)
{
    Scenario scenario("nt40");
    zevtest::ScriptFirstInstallation(scenario, kInstallDir);
    RunInstallation(scenario);
    ExpectEveryFileCopied(scenario, true);
    ASSERT_FALSE(HasFailure()) << "the installation before the removal failed";
    std::vector<ListedFile> files = CopyListOf(scenario.MediumDir() + "setup.ini");

    zevtest::InstalledController installed(kInstallDir);
    zevtest::Simulation twoPassiveCards("[Slot0]\r\nType=16\r\nIoBase=0x300\r\nIrq=5\r\n"
                                        "[Slot1]\r\nType=16\r\nIoBase=0x340\r\nIrq=7\r\n");
    scenario.Answer(IDOK);
    // The clean-up program reads and deletes the list as soon as setup's semaphore is gone: a
    // handle of ours keeps the semaphore, and so the list, until the list has been read here.
    KernelHandle setupSemaphore;
    scenario.WhileRunning([&setupSemaphore](DWORD) {
        if (!setupSemaphore) setupSemaphore.Reset(OpenSemaphoreA(SYNCHRONIZE, FALSE, "ZEV Setup Tool"));
    });
    SetupRun removal = scenario.Run("-Log");
    ASSERT_FALSE(removal.timedOut);
    ASSERT_EQ(1u, removal.boxes.size());
    EXPECT_NE(std::string::npos, removal.boxes[0].find(scenario.Message(1019))) << removal.boxes[0];
    ASSERT_TRUE(setupSemaphore) << "setup's semaphore was never seen while it ran";

    // The list: the install directory, then each file of the copy list under it, in list order.
    std::string list = zevtest::ReadFile(Scenario::WindowsDir() + "\\_ZEVDEL.TXT");
    setupSemaphore.Reset();
    std::string expected = std::string(kInstallDir) + "\r\n";
    for (const ListedFile& file : files) expected += std::string(kInstallDir) + "\\" + file.target + "\r\n";
    EXPECT_EQ(expected, list);

    // The clean-up program runs on its own after setup has ended: wait for the end of its log.
    std::string cleanUpLog = Scenario::WindowsDir() + "\\_ZEVDEL.LOG";
    for (int waited = 0; waited < 300 && !Has(zevtest::ReadText(cleanUpLog), "done"); ++waited) Sleep(100);
    ASSERT_TRUE(Has(zevtest::ReadText(cleanUpLog), "done")) << zevtest::ReadText(cleanUpLog);
    for (const ListedFile& file : files) {
        if (TargetDirOf(file.section, true) != kInstallDir) continue;
        EXPECT_FALSE(zevtest::PathExists(std::string(kInstallDir) + "\\" + file.target)) << file.target;
    }
    EXPECT_FALSE(zevtest::PathExists(kInstallDir)) << zevtest::ReadText(cleanUpLog);
}

}  // namespace
