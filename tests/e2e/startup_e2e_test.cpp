// The real setup.exe on the demo medium, under each Windows version that Wine can report.
#include <gtest/gtest.h>

#include "scenario.h"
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
    SetupRun run = scenario.Run("-Log");
    ASSERT_FALSE(run.timedOut);
    EXPECT_TRUE(Has(run.log, std::string("Betriebssystem: >>>> ") + c.osName + " <<<<")) << run.log;
    EXPECT_TRUE(Has(run.log, "Programm Modus: InstallMode")) << run.log;
    EXPECT_EQ(0u, run.log.find("opened ")) << run.log;
    EXPECT_TRUE(Has(run.log, "\nclosed ")) << run.log;
    if (c.accepted) {
        EXPECT_EQ(0u, run.exitCode);
        EXPECT_TRUE(run.boxes.empty());
        EXPECT_TRUE(Has(run.log, "ShowAllCtrl()..."));
    } else {
        EXPECT_EQ(static_cast<DWORD>(-1), run.exitCode);  // message 1013: the medium wants Windows NT
        EXPECT_EQ(1u, run.boxes.size());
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
    SetupRun run = scenario.Run("-Log");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(static_cast<DWORD>(-1), run.exitCode);
    ASSERT_EQ(1u, run.boxes.size());
    // The box shows message 1012; the log has the same text, written before the box.
    EXPECT_FALSE(run.boxes[0].empty());
    EXPECT_TRUE(Has(run.log, run.boxes[0].substr(0, 20))) << run.log;
}

TEST(Startup, MissingSetupIniIsRefused)
{
    Scenario scenario("nt40");
    DeleteFileA((scenario.MediumDir() + "setup.ini").c_str());
    SetupRun run = scenario.Run("");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(static_cast<DWORD>(-1), run.exitCode);
    EXPECT_EQ(1u, run.boxes.size());
}

TEST(Startup, BrokenMessageTableShowsItsLoadError)
{
    Scenario scenario("nt40");
    zevtest::WriteFile(scenario.MediumDir() + "ZEVstr.bin", "[indy]\r\n10 \"x\r\n");
    SetupRun run = scenario.Run("");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(static_cast<DWORD>(-1), run.exitCode);
    ASSERT_EQ(1u, run.boxes.size());
    EXPECT_TRUE(Has(run.boxes[0], "wrong syntax")) << run.boxes[0];
}

TEST(Startup, WrongCommandLineIsShownAndStartUpGoesOn)
{
    Scenario scenario("nt40");
    SetupRun run = scenario.Run("-Log stray");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(0u, run.exitCode);
    ASSERT_EQ(1u, run.boxes.size());
    EXPECT_EQ("CmdLine Error:' stray'", run.boxes[0]);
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

    // Answer the first instance's box; it then runs to its end.
    std::vector<std::string> boxes;
    for (int i = 0; i < 100 && WaitForSingleObject(first, 100) == WAIT_TIMEOUT; ++i) {
        for (const std::string& text : scenario.AnswerBoxes(firstId)) boxes.push_back(text);
    }
    DWORD exitCode = 1;
    GetExitCodeProcess(first, &exitCode);
    CloseHandle(first);
    EXPECT_EQ(0u, exitCode);
    EXPECT_EQ(1u, boxes.size());
}

}  // namespace
