// What a medium, the current directory or the registry hands the real setup.exe stays where it
// belongs, on a machine with the controller installed: a copy list that leads out of the install
// directory, a long comment that would hide an entry, programs and libraries planted in the
// current directory or on the medium, an install path in the system's directories or with a
// percent sign, a system key whose access list refuses the setup. Each run ends with the message
// the user must see, and the files of the Windows directory and the system's (and the
// product's) keys are as they were before.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "app/res/resource.h"
#include "productkeys.h"
#include "scenario.h"
#include "support/regexport.h"
#include "support/regscratch.h"
#include "support/scratchkey.h"
#include "support/standinservices.h"
#include "support/testmedium.h"
#include "support/testutil.h"
#include "windowdriver.h"

using zevtest::Scenario;
using zevtest::SetupRun;

namespace {

const char kInstallDir[] = "C:\\zevtest\\e2e-confined";

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return static_cast<char>(tolower(c)); });
    return text;
}

// Every file below dir as "relative path, size, time written", sorted without regard to case;
// the files named in skip (lower case, anywhere below dir) left out.
void ListFiles(const std::string& dir, const std::string& relative, const std::vector<std::string>& skip,
               std::vector<std::string>& lines)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((dir + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        std::string path = relative.empty() ? name : relative + "\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            ListFiles(dir + "\\" + name, path, skip, lines);
            continue;
        }
        if (std::find(skip.begin(), skip.end(), Lower(name)) != skip.end()) continue;
        unsigned long long written =
            (static_cast<unsigned long long>(found.ftLastWriteTime.dwHighDateTime) << 32) | found.ftLastWriteTime.dwLowDateTime;
        lines.push_back(Lower(path) + " " + std::to_string(found.nFileSizeLow) + " " + std::to_string(written));
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

std::string FileList(const std::string& dir, const std::vector<std::string>& skip = {})
{
    std::vector<std::string> lines;
    ListFiles(dir, "", skip, lines);
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// The parts of the machine that a refused run must leave as they are: the files of the Windows
// directory (the system directory in it; without the run's log and the libraries' simulation
// file), the system's keys that the product writes below, and the product's own keys and files.
struct Machine {
    std::string windowsFiles, installFiles, systemKeys, productKeys;
    static Machine Now()
    {
        Machine m;
        m.windowsFiles = FileList(Scenario::WindowsDir(), {"zev.log", "zevsim.ini"});
        m.installFiles = FileList(kInstallDir);
        m.systemKeys = zevtest::ExportKeys({"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
                                            "SYSTEM\\CurrentControlSet\\Services",
                                            "SYSTEM\\CurrentControlSet\\Control\\ServiceGroupOrder",
                                            "SYSTEM\\CurrentControlSet\\Control\\Session Manager"});
        m.productKeys = zevtest::ExportKeys(zevtest::ProductKeys());
        return m;
    }
};

void ExpectUnchanged(const Machine& before)
{
    Machine after = Machine::Now();
    EXPECT_EQ(before.windowsFiles, after.windowsFiles);
    EXPECT_EQ(before.installFiles, after.installFiles);
    EXPECT_EQ(before.systemKeys, after.systemKeys);
    EXPECT_EQ(before.productKeys, after.productKeys);
}

// The controller installed from the medium into the install directory, through the pages, as
// the user does it: the machine that the hostile runs meet.
void Install(Scenario& scenario)
{
    zevtest::ScriptFirstInstallation(scenario, kInstallDir);
    SetupRun install = scenario.Run("-Log");
    ASSERT_FALSE(install.timedOut);
    ASSERT_TRUE(Has(install.log, "InstallDlgSequence=1")) << install.log;
    ASSERT_TRUE(zevtest::PathExists(std::string(kInstallDir) + "\\setup.exe"));
}

// The medium's setup.ini with text put right behind the line header of a section.
void InsertIntoSection(const Scenario& scenario, const std::string& header, const std::string& text)
{
    std::string path = scenario.MediumDir() + "setup.ini";
    std::string ini = zevtest::ReadFile(path);
    size_t at = ini.find(header);
    ASSERT_NE(std::string::npos, at) << header;
    size_t lineEnd = ini.find('\n', at);
    ASSERT_NE(std::string::npos, lineEnd) << header;
    ini.insert(lineEnd + 1, text);
    zevtest::WriteFile(path, ini);
}

}  // namespace

// 1. A copy list whose target leads out of the install directory, with two "..", with seven,
// or naming another drive: the medium is refused at the start with the message of a line that
// is not valid, and nothing is copied anywhere.
TEST(ConfinedMedium, ACopyListThatLeadsOutOfTheInstallDirectoryIsRefused)
{
    Scenario scenario("nt40");
    Install(scenario);
    const std::string winIni = Scenario::WindowsDir() + "\\win.ini";
    const std::string winIniBefore = zevtest::ReadFile(winIni);
    for (const char* target : {"..\\..\\windows\\win.ini", "..\\..\\..\\..\\..\\..\\..\\windows\\win.ini",
                               "C:\\windows\\win.ini"}) {
        SCOPED_TRACE(target);
        Machine before = Machine::Now();
        scenario.SetIniValue("Programs", "readme.wri", (std::string(target) + ",1,0,0,0,0,0,").c_str());
        scenario.Answer(IDOK);
        SetupRun run = scenario.Run("-Log");
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(static_cast<DWORD>(-1), run.exitCode);
        ASSERT_EQ(1u, run.boxes.size());
        EXPECT_EQ(scenario.Message(1006), run.boxes[0]);
        EXPECT_TRUE(run.pages.empty());
        EXPECT_TRUE(Has(run.log, "Dateiname nicht zul\xe4ssig: '")) << run.log;
        EXPECT_EQ(winIniBefore, zevtest::ReadFile(winIni));
        ExpectUnchanged(before);
    }
}

// 2. A comment longer than the reader's line buffer, whose tail looks like an entry that
// writes into the Windows directory, stays a comment: the change of the installed controller
// runs as usual and writes nothing there. An entry longer than the buffer refuses the medium.
TEST(ConfinedMedium, ALongCommentHidesNoEntryAndALongEntryIsRefused)
{
    Scenario scenario("nt40");
    Install(scenario);
    const std::string evil = Scenario::WindowsDir() + "\\evil8.txt";
    InsertIntoSection(scenario, "[Programs]",
                      ";" + std::string(140, '-') + "readme.wri=..\\..\\windows\\evil8.txt,1,0,0,0,0,0,\r\n");
    // The change of the protocol, as the user does it on the installed controller.
    scenario.ExpectPage(IDD_AUTOSTART, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    scenario.ExpectPage(IDD_CONTROLLER, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    scenario.ExpectPage(IDD_INSTALL_PATH, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    scenario.ExpectPage(IDD_PROTOCOL3, [](HWND page) {
        zevtest::CheckControl(page, IDC_RADIO_OPTION_FIRST + 1);
        zevtest::ClickControl(page, IDC_NEXT);
    });
    scenario.Answer(IDNO);  // the restart, for the files in use
    SetupRun change = scenario.Run("-SetProt -Log");
    ASSERT_FALSE(change.timedOut);
    EXPECT_TRUE(Has(change.log, "InstallDlgSequence=1")) << change.log;
    ASSERT_EQ(1u, change.boxes.size());
    EXPECT_TRUE(EndsWith(change.boxes[0], scenario.Message(1028))) << change.boxes[0];
    EXPECT_FALSE(zevtest::PathExists(evil));
    EXPECT_FALSE(Has(Lower(change.log), "evil8")) << change.log;
    EXPECT_FALSE(Has(Lower(zevtest::ExportKeys({"SYSTEM\\CurrentControlSet\\Control\\Session Manager"})), "evil8"));

    // The same tail as a line of its own, behind 140 blanks: one entry too long for the buffer.
    Machine before = Machine::Now();
    InsertIntoSection(scenario, "[Programs]",
                      std::string(140, ' ') + "readme.wri=..\\..\\windows\\evil8.txt,1,0,0,0,0,0,\r\n");
    scenario.Answer(IDOK);
    SetupRun refused = scenario.Run("-Log");
    ASSERT_FALSE(refused.timedOut);
    EXPECT_EQ(static_cast<DWORD>(-1), refused.exitCode);
    ASSERT_EQ(1u, refused.boxes.size());
    EXPECT_EQ(scenario.Message(1006), refused.boxes[0]);
    EXPECT_TRUE(Has(refused.log, "Zeile zu lang: '")) << refused.log;
    EXPECT_FALSE(zevtest::PathExists(evil));
    ExpectUnchanged(before);
}

// 3. The install path page refuses the root of a drive, the Windows, system and drivers
// directories and a parent of one, however they are written, with a message that says so; the
// user chooses another directory or leaves, and nothing is changed.
// 6. It refuses a percent sign, which would make the registry values that carry the path ones
// that the system expands.
TEST(ConfinedInstallPath, PlacesOfTheSystemAndAPercentSignAreRefusedOnThePage)
{
    Scenario scenario("nt40");
    Machine before = Machine::Now();
    const std::string windows = Scenario::WindowsDir();
    const struct { std::string typed; int message; } refused[] = {
        {"C:\\", 1059},
        {windows, 1059},
        {windows + "\\system32", 1059},
        {windows + "\\SYSTEM32\\Drivers\\", 1059},
        {windows + "\\system32\\..", 1059},
        {"C:\\ZEV%TEMP%", 1058},
        {"C:\\ZEV\\%SystemRoot%", 1058},
    };
    scenario.ExpectPage(IDD_WELCOME, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    scenario.ExpectPage(IDD_CONTROLLER, [](HWND page) {
        zevtest::CheckControl(page, IDC_RADIO_NEW_CONTROLLER);
        zevtest::ClickControl(page, IDC_NEXT);
    });
    for (const auto& r : refused) {
        std::string typed = r.typed;
        scenario.ExpectPage(IDD_INSTALL_PATH, [typed](HWND page) {
            zevtest::TypeText(page, IDC_EDIT_PATH, typed);
            zevtest::ClickControl(page, IDC_NEXT);
        });
        scenario.Answer(IDOK);
    }
    // Asked again, the user leaves.
    scenario.ExpectPage(IDD_INSTALL_PATH, [](HWND page) { zevtest::ClickControl(page, IDC_CANCEL_PAGE); });
    scenario.Answer(IDYES);
    SetupRun run = scenario.Run("-Log");
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(std::size(refused) + 1, run.boxes.size());
    for (size_t i = 0; i < std::size(refused); ++i) {
        SCOPED_TRACE(refused[i].typed);
        EXPECT_EQ(scenario.Message(refused[i].message), run.boxes[i]);
    }
    EXPECT_TRUE(Has(run.log, "IsPathValid(), ErrVal=1059")) << run.log;
    EXPECT_TRUE(Has(run.log, "IsPathValid(), ErrVal=1058")) << run.log;
    EXPECT_FALSE(zevtest::PathExists("C:\\ZEV%TEMP%"));
    ExpectUnchanged(before);
}

// 4. With the maker's library unable to read the controllers' settings, message 1051 offers the
// system properties; Yes starts the system's control panel from the system directory, never a
// control.exe of the current directory or of the medium.
TEST(ConfinedPrograms, TheSystemPropertiesComeFromTheSystemDirectory)
{
    Scenario scenario("nt40");
    Install(scenario);
    zevtest::ScratchDir current;
    const std::string planted[] = {current.File("control.exe"), scenario.MediumDir() + "control.exe"};
    for (const std::string& path : planted)
        ASSERT_TRUE(CopyFileA(ZEV_BINARY_DIR "\\tests\\planted_program.exe", path.c_str(), FALSE)) << path;
    scenario.SetCurrentDirectory(current.Path());
    zevtest::Simulation unreadable("[Config]\r\nResult=-27\r\n");
    Machine before = Machine::Now();
    scenario.Answer(IDYES);
    SetupRun run = scenario.Run("-Log");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(static_cast<DWORD>(-1), run.exitCode);
    ASSERT_EQ(1u, run.boxes.size());
    EXPECT_TRUE(EndsWith(run.boxes[0], scenario.Message(1051))) << run.boxes[0];
    const std::string control = zevtest::SystemDirectory() + "\\control.exe";
    EXPECT_TRUE(Has(run.log, "Start: \"" + control + "\" sysdm.cpl")) << run.log;
    Sleep(2000);  // time enough for a planted program to show that it ran
    for (const std::string& path : planted) EXPECT_FALSE(zevtest::PathExists(path + ".ran")) << path;
    for (const std::string& path : planted) DeleteFileA(path.c_str());
    ExpectUnchanged(before);
}

// 5. The installed setup.exe finds the maker's libraries in the system directory, where the
// installation put them, and never takes a library of that name from the current directory,
// whatever the system's search: here with the current directory early in it (SafeDllSearchMode
// 0, as on Windows NT 4.0). The libraries are loaded by their full path, on every system.
TEST(ConfinedLibraries, TheInstalledSetupNeverLoadsALibraryFromTheCurrentDirectory)
{
    Scenario scenario("nt40");
    Install(scenario);
    zevtest::ScratchDir current;
    // The planted pair: its configuration library lacks an export, which would show as 3009.
    for (const char* name : {"ZEVCFG.DLL", "ZEVHARD.DLL"})
        ASSERT_TRUE(CopyFileA((std::string(ZEV_BINARY_DIR "\\standins\\noexport\\GetIsdnCfg\\") + name).c_str(),
                              current.File(name).c_str(), FALSE));
    const std::string sessionManager = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
    ASSERT_TRUE(zevtest::SetDwordValue(sessionManager, "SafeDllSearchMode", 0));
    Machine before = Machine::Now();
    scenario.RunProgramIn(std::string(kInstallDir) + "\\");
    scenario.SetCurrentDirectory(current.Path());
    SetupRun run = scenario.Run("-Log -Test");
    zevtest::DeleteRawValue(sessionManager, "SafeDllSearchMode");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(0u, run.exitCode);
    EXPECT_TRUE(run.boxes.empty());
    const std::string system = zevtest::SystemDirectory();
    EXPECT_TRUE(Has(Lower(run.log), Lower("LoadLibrary '" + system + "\\ZEVCFG.DLL'"))) << run.log;
    EXPECT_TRUE(Has(Lower(run.log), Lower("LoadLibrary '" + system + "\\ZEVHARD.DLL'"))) << run.log;
    EXPECT_FALSE(Has(Lower(run.log), Lower(current.Path()))) << run.log;
    EXPECT_TRUE(Has(run.log, "\tState           :Enabled\n")) << run.log;  // the installed controller, read
    zevtest::SetDwordValue(sessionManager, "SafeDllSearchMode", 0);  // as it was for the comparison
    ExpectUnchanged(before);
    zevtest::DeleteRawValue(sessionManager, "SafeDllSearchMode");
}

// 7. A system key below which the configuration writes (the uninstall entries) lets only the
// system read it: the change is refused before anything is written, with message 1021 naming
// the key, and the key's access list stays as it is (the key class repairs the product's own
// keys only).
TEST(ConfinedRights, ASystemKeyThatRefusesKeepsItsAccessList)
{
    Scenario scenario("nt40");
    Install(scenario);
    const std::string uninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
    Machine before = Machine::Now();
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, uninstall.c_str(), 0, WRITE_DAC | READ_CONTROL, &key));
    auto accessList = [key]() {
        std::vector<char> now(4096);
        DWORD length = static_cast<DWORD>(now.size());
        if (RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, now.data(), &length) != ERROR_SUCCESS) return std::string();
        return std::string(now.data(), length);
    };
    const std::string original = accessList();
    ASSERT_FALSE(original.empty());
    // Only the system may read it (the kind of list that the key class once replaced with its own).
    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    PSID systemSid = nullptr;
    ASSERT_TRUE(AllocateAndInitializeSid(&ntAuthority, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &systemSid));
    char aclBuffer[256];
    PACL acl = reinterpret_cast<PACL>(aclBuffer);
    SECURITY_DESCRIPTOR readOnly;
    bool made = InitializeAcl(acl, sizeof aclBuffer, ACL_REVISION) &&
                AddAccessAllowedAce(acl, ACL_REVISION, KEY_READ, systemSid) &&
                InitializeSecurityDescriptor(&readOnly, SECURITY_DESCRIPTOR_REVISION) &&
                SetSecurityDescriptorDacl(&readOnly, TRUE, acl, FALSE);
    FreeSid(systemSid);
    ASSERT_TRUE(made);
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &readOnly));
    const std::string readOnlyList = accessList();

    // An installation again, from the medium: the rights check at the start refuses.
    scenario.Answer(IDOK);
    SetupRun run = scenario.Run("-Log");
    std::string listAfter = accessList();
    // Open again as it was (the test may, the key class may not), for the comparison.
    std::vector<char> restore(original.begin(), original.end());
    EXPECT_EQ(ERROR_SUCCESS, RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, restore.data()));
    RegCloseKey(key);

    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(static_cast<DWORD>(-1), run.exitCode);
    ASSERT_EQ(1u, run.boxes.size());
    std::string expected = scenario.Message(1021);
    expected.replace(expected.find("%s"), 2, uninstall);
    EXPECT_EQ(expected, run.boxes[0]);
    EXPECT_TRUE(Has(run.log, "kein eigener Schl\xfcssel: '" + uninstall + "'")) << run.log;
    EXPECT_EQ(readOnlyList, listAfter) << "the system key's access list was rewritten";
    ExpectUnchanged(before);
}
