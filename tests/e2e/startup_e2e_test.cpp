// The real setup.exe on the demo medium, under each Windows version that Wine can report.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/startup.h"
#include "infra/debugfile.h"
#include "scenario.h"
#include "support/cleardexrun.h"
#include "support/regscratch.h"
#include "support/testutil.h"

using zevtest::Scenario;
using zevtest::SetupRun;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct VersionCase {
    const char* wineVersion;
    const char* osName;
    bool accepted;  // the demo medium is built for Windows NT
};

class StartupOnEachSystem : public ::testing::TestWithParam<VersionCase> {};

TEST_P(StartupOnEachSystem, LogNamesTheSystem)
{
    const VersionCase& c = GetParam();
    Scenario scenario(c.wineVersion);
    if (c.accepted)
        scenario.LeaveAtWelcome();
    else
        scenario.Answer(IDOK);
    SetupRun run = scenario.Run("-Log");
    ASSERT_FALSE(run.timedOut);
    EXPECT_TRUE(Has(run.log, std::string("Betriebssystem: >>>> ") + c.osName + " <<<<")) << run.log;
    EXPECT_TRUE(Has(run.log, "Programm Modus: InstallMode")) << run.log;
    EXPECT_EQ(0u, run.log.find("opened ")) << run.log;
    EXPECT_TRUE(Has(run.log, "\nclosed ")) << run.log;
    if (c.accepted) {
        EXPECT_EQ(0u, run.exitCode);
        EXPECT_EQ(std::vector<int>{101}, run.pages);
        EXPECT_EQ(std::vector<std::string>{scenario.Message(500)}, run.boxes);  // whether to end setup
        EXPECT_TRUE(Has(run.log, "ShowAllCtrl()..."));
    } else {
        EXPECT_EQ(static_cast<DWORD>(-1), run.exitCode);  // the medium wants Windows NT
        EXPECT_EQ(std::vector<std::string>{scenario.Message(1013)}, run.boxes);
    }
}

INSTANTIATE_TEST_SUITE_P(Wine, StartupOnEachSystem,
                         ::testing::Values(VersionCase{"nt40", "WinNT40", true}, VersionCase{"win2k", "WinNT50", true},
                                           VersionCase{"nt351", "WinNT351", true},
                                           VersionCase{"win95", "Win95", false}, VersionCase{"win98", "Win98", false}),
                         [](const ::testing::TestParamInfo<VersionCase>& info) {
                             return std::string(info.param.wineVersion);
                         });

TEST(Startup, Windows95MediumIsRefusedOnWindowsNT)
{
    Scenario scenario("nt40");
    scenario.SetIniValue("Setup", "OS", "win95");
    scenario.SetIniValue("Setup", "Driver", "vxd");
    scenario.Answer(IDOK);
    SetupRun run = scenario.Run("-Log");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(static_cast<DWORD>(-1), run.exitCode);
    ASSERT_EQ(std::vector<std::string>{scenario.Message(1012)}, run.boxes);
    // The log has the same text.
    EXPECT_TRUE(Has(run.log, run.boxes[0])) << run.log;
}

TEST(Startup, MissingSetupIniIsRefused)
{
    Scenario scenario("nt40");
    DeleteFileA((scenario.MediumDir() + "setup.ini").c_str());
    scenario.Answer(IDOK);
    SetupRun run = scenario.Run("");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(static_cast<DWORD>(-1), run.exitCode);
    EXPECT_EQ(std::vector<std::string>{scenario.Message(1001)}, run.boxes);
}

TEST(Startup, BrokenMessageTableShowsItsLoadError)
{
    Scenario scenario("nt40");
    zevtest::WriteFile(scenario.MediumDir() + "ZEVstr.bin", "[indy]\r\n10 \"x\r\n");
    scenario.Answer(IDOK);
    SetupRun run = scenario.Run("");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(static_cast<DWORD>(-1), run.exitCode);
    std::string expected = scenario.MessageTableError();
    EXPECT_TRUE(Has(expected, "wrong syntax")) << expected;
    EXPECT_EQ(std::vector<std::string>{expected}, run.boxes);
    EXPECT_EQ(std::vector<std::string>{"Error"}, run.captions);
}

TEST(Startup, WrongCommandLineIsShownAndStartUpGoesOn)
{
    Scenario scenario("nt40");
    scenario.Answer(IDOK);
    scenario.LeaveAtWelcome();
    SetupRun run = scenario.Run("-Log stray");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(0u, run.exitCode);
    EXPECT_EQ((std::vector<std::string>{"CmdLine Error:' stray'", scenario.Message(500)}), run.boxes);
    EXPECT_TRUE(Has(run.log, "Programm Modus: InstallMode"));
}

TEST(Startup, SecondStartBringsTheFirstToTheFrontAndEnds)
{
    Scenario scenario("nt40");
    DWORD firstId = 0;
    // The first instance waits at the box that shows its wrong command line.
    HANDLE first = scenario.Start("-Log stray", &firstId);
    ASSERT_NE(nullptr, first);
    HWND main = nullptr;
    for (int i = 0; i < 200 && !main; ++i) {
        Sleep(100);
        main = FindWindowA("ZEVSetupMain", nullptr);
    }
    ASSERT_NE(nullptr, main) << "the first instance shows no main window";
    Sleep(500);
    std::string logBefore = zevtest::ReadText(Scenario::LogPath());

    SetupRun second = scenario.Run("-Log", 30000);
    EXPECT_FALSE(second.timedOut);
    EXPECT_EQ(0u, second.exitCode);
    EXPECT_TRUE(second.boxes.empty());
    // The log belongs to the first instance: the second neither rewrote nor appended to it.
    EXPECT_EQ(logBefore, zevtest::ReadText(Scenario::LogPath()));
    DWORD foregroundOwner = 0;
    GetWindowThreadProcessId(GetForegroundWindow(), &foregroundOwner);
    EXPECT_EQ(firstId, foregroundOwner);

    // Answer the first instance's box; it then runs to its welcome page, and is left there.
    scenario.Answer(IDOK);
    scenario.LeaveAtWelcome();
    std::vector<std::string> boxes;
    SetupRun firstRun;
    for (int i = 0; i < 100 && WaitForSingleObject(first, 100) == WAIT_TIMEOUT; ++i) {
        for (const std::string& text : scenario.AnswerBoxes(firstId)) boxes.push_back(text);
        if (!scenario.DrivePages(firstId, firstRun)) break;
    }
    if (WaitForSingleObject(first, 0) == WAIT_TIMEOUT) {
        ADD_FAILURE() << "the first instance did not end";
        TerminateProcess(first, 99);
        WaitForSingleObject(first, 5000);
    }
    DWORD exitCode = 1;
    GetExitCodeProcess(first, &exitCode);
    CloseHandle(first);
    EXPECT_EQ(0u, exitCode);
    EXPECT_EQ((std::vector<std::string>{"CmdLine Error:' stray'", scenario.Message(500)}), boxes);
}

// The refusals of start-up that end it with -1, each with the message it must show.

// Restores a file of the prefix (system.ini) at the end of a test.
class KeptFile {
public:
    explicit KeptFile(const std::string& path) : m_Path(path), m_Content(zevtest::ReadFile(path)) {}
    ~KeptFile() { zevtest::WriteFile(m_Path, m_Content); }
private:
    std::string m_Path, m_Content;
};

TEST(Refusals, DriverModelOfTheMediumAgainstTheSystem)
{
    const struct { const char* version; const char* os; const char* driver; int message; } cases[] = {
        {"nt40", "winnt", "vxd", 1048},
        {"win95", "win95", "sys", 1049},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Scenario scenario(c.version);
        scenario.SetIniValue("Setup", "OS", c.os);
        scenario.SetIniValue("Setup", "Driver", c.driver);
        scenario.Answer(IDOK);
        SetupRun run = scenario.Run("-Log");
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(static_cast<DWORD>(-1), run.exitCode);
        EXPECT_EQ(std::vector<std::string>{scenario.Message(c.message)}, run.boxes);
        EXPECT_TRUE(Has(run.log, scenario.Message(c.message))) << run.log;
    }
}

TEST(Refusals, OldInstallationOffersTheCleanUp)
{
    // The old driver generation of the Windows 95 family is loaded by a line in system.ini.
    std::string systemIni = Scenario::WindowsDir() + "\\system.ini";
    KeptFile kept(systemIni);
    zevtest::WriteFile(systemIni, zevtest::ReadFile(systemIni) + "\r\n[386Enh]\r\ndevice=r3cbase.386\r\n");
    const struct { int answer; bool cleanUp; } cases[] = {{IDNO, false}, {IDYES, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        zevtest::WindowsDirCleanUp cleanUpFiles;  // what the clean-up program leaves in the Windows directory
        Scenario scenario("win95");
        scenario.SetIniValue("Setup", "OS", "win95");
        scenario.SetIniValue("Setup", "Driver", "vxd");
        scenario.Answer(IDOK);
        scenario.Answer(c.answer);
        SetupRun run = scenario.Run("-Log");
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(static_cast<DWORD>(-1), run.exitCode);
        EXPECT_EQ((std::vector<std::string>{scenario.Message(1014), scenario.Message(1016)}), run.boxes);
        // Yes removes what the old installation left: its line in system.ini becomes a comment.
        // Setup does it itself (or Windows at its next start, for a driver in use): the clean-up
        // program, which deletes nothing in the system directory, is not started.
        EXPECT_EQ(c.cleanUp, Has(run.log, "\nRemoveOldInstallation\n")) << run.log;
        EXPECT_EQ(c.cleanUp, Has(zevtest::ReadFile(systemIni), "\r\n;device=r3cbase.386\r\n"));
        EXPECT_FALSE(Has(run.log, "command line:")) << run.log;
        EXPECT_FALSE(zevtest::PathExists(cleanUpFiles.Program()));
        EXPECT_FALSE(Has(run.log, "CheckDriver()")) << run.log;  // start-up ended there
    }
}

TEST(Refusals, DriversOfTheOtherControllerClass)
{
    // The medium's controller is active; a passive controller's driver is installed.
    const std::string service = "SYSTEM\\CurrentControlSet\\Services\\e5base";
    ASSERT_TRUE(zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, service));
    Scenario scenario("nt40");
    scenario.Answer(IDOK);
    SetupRun run = scenario.Run("-Log");
    zevtest::DeleteRegistryTree(HKEY_LOCAL_MACHINE, service);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(static_cast<DWORD>(-1), run.exitCode);
    EXPECT_EQ(std::vector<std::string>{scenario.Message(1017)}, run.boxes);
    EXPECT_TRUE(Has(run.log, "CheckDriver()")) << run.log;
}

TEST(Refusals, LogThatCannotBeOpened)
{
    // zev.log in the Windows directory is a folder: neither "-Log" nor setup.ini's log bit can
    // open it. The box shows the log's own error text.
    const struct { const char* arguments; const char* addInfo0; } cases[] = {{"-Log", "0"}, {"", "32"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.addInfo0);
        Scenario scenario("nt40");
        scenario.SetIniValue("Setup", "AddInfo0", c.addInfo0);
        ASSERT_TRUE(CreateDirectoryA(Scenario::LogPath().c_str(), nullptr));
        scenario.Answer(IDOK);
        SetupRun run = scenario.Run(c.arguments);
        RemoveDirectoryA(Scenario::LogPath().c_str());
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(static_cast<DWORD>(-1), run.exitCode);
        EXPECT_EQ(std::vector<std::string>{CDebugFile::GetErrorText(3)}, run.boxes);  // rewrite failed
        EXPECT_EQ(std::vector<std::string>{"ErrorMessage"}, run.captions);
    }
}

// A folder below root whose path has exactly length characters.
std::string FolderOfLength(const std::string& root, size_t length)
{
    std::string path = root;
    while (path.size() < length) {
        size_t part = std::min<size_t>(60, length - path.size() - 1);
        if (part == 0) {  // one character left: lengthen the last part instead
            path += "x";
            break;
        }
        path += "\\" + std::string(part, 'd');
    }
    return path;
}

TEST(Refusals, ProgramPathOf255CharactersOrMore)
{
    // The current directory holds another medium, built for the Windows 95 family: had start-up
    // read its setup.ini and message table, it would refuse with message 1012.
    zevtest::ScratchDir other("e2e-other");
    CopyFileA(ZEV_DEMO_DIR "\\ZEVstr.bin", other.File("ZEVstr.bin").c_str(), FALSE);
    other.Write("setup.ini", "[Setup]\r\nOS=win95\r\nDriver=vxd\r\nCardType=R3pci\r\nSections=\r\n");
    const std::string root = "C:\\zevtest\\e2e-deep";
    const struct { size_t programPath; const char* arguments; bool refused; } cases[] = {
        {254, "-Log", false},
        {255, "-Log", true},
        {255, "-restore", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.programPath) + " " + c.arguments);
        zevtest::RemoveTree(root);
        Scenario scenario("nt40");
        std::string folder = FolderOfLength(root, c.programPath - std::string("\\setup.exe").size());
        scenario.MoveMediumTo(folder);
        ASSERT_EQ(c.programPath, scenario.MediumDir().size() + std::string("setup.exe").size());
        ASSERT_TRUE(zevtest::PathExists(scenario.MediumDir() + "setup.exe"));
        scenario.SetCurrentDirectory(other.Path());
        if (c.refused)
            scenario.Answer(IDOK);
        else
            scenario.LeaveAtWelcome();
        SetupRun run = scenario.Run(c.arguments);
        ASSERT_FALSE(run.timedOut);
        if (c.refused) {
            EXPECT_EQ(static_cast<DWORD>(-1), run.exitCode);
            EXPECT_EQ(std::vector<std::string>{kProgramPathTooLong}, run.boxes);
            EXPECT_EQ(std::vector<std::string>{"Error"}, run.captions);
            EXPECT_EQ("", run.log);  // refused before the log was opened
        } else {
            EXPECT_EQ(0u, run.exitCode);
            EXPECT_EQ(std::vector<std::string>{scenario.Message(500)}, run.boxes);
            EXPECT_TRUE(Has(run.log, "ShowAllCtrl()...")) << run.log;  // every start-up check passed
        }
    }
    zevtest::RemoveTree(root);
}

}  // namespace
