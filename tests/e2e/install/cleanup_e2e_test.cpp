// The clean-up runs that setup starts at its end: they write the uninstall list and start the
// clean-up program in the Windows directory, so they run in a prefix of their own.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenario.h"
#include "support/cleardexrun.h"
#include "support/testmedium.h"
#include "support/testutil.h"

using zevtest::Scenario;
using zevtest::SetupRun;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
bool EndsWith(const std::string& text, const std::string& end)
{
    return !end.empty() && text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(Controllers, MixOfControllersStopsStartUp)
{
    // Message 1019 offers to remove the installed software (OK) or to end Setup (Cancel).
    const struct { int answer; bool cleanUp; } cases[] = {{IDCANCEL, false}, {IDOK, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        zevtest::WindowsDirCleanUp cleanUpFiles;  // what the clean-up program leaves in the Windows directory
        Scenario scenario("nt40");
        zevtest::Simulation simulation("[Config]\r\nRegistry=0\r\n[Slot0]\r\nType=27\r\n[Slot1]\r\nType=27\r\n");
        scenario.Answer(c.answer);
        SetupRun run = scenario.Run("-Log");
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(static_cast<DWORD>(-1), run.exitCode);
        ASSERT_EQ(1u, run.boxes.size());
        EXPECT_TRUE(EndsWith(run.boxes[0], scenario.Message(1019))) << run.boxes[0];
        // The clean-up of everything: run kind 5 (and the log's switch), copied into the Windows
        // directory.
        std::string cleanUp = "\ncommand line: '" + Scenario::WindowsDir() + "\\clear.dex  -list -Delete -rmdir -log'\n";
        EXPECT_EQ(c.cleanUp, Has(run.log, cleanUp)) << run.log;
        EXPECT_EQ(c.cleanUp, Has(run.log, "\ncreate _ZEVDEL.TXT\n")) << run.log;
    }
}

// "-restore" does nothing but copy the clean-up program into the Windows directory (expanding the
// compressed one when the plain one is not on the medium) and start it without switches.
TEST(CleanUpStart, RestoreCopiesTheProgramIntoTheWindowsDirectoryAndRunsItWithoutSwitches)
{
    const struct { const char* what; bool plainOnTheMedium; } cases[] = {
        {"plain and compressed on the medium", true},
        {"only compressed on the medium", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zevtest::WindowsDirCleanUp cleanUp;
        Scenario scenario("nt40");
        if (!c.plainOnTheMedium) {
            ASSERT_TRUE(DeleteFileA((scenario.MediumDir() + "clear.dex").c_str()));
        }
        ASSERT_TRUE(zevtest::PathExists(scenario.MediumDir() + "clear.de_"));

        SetupRun run = scenario.Run("-restore");

        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(0u, run.exitCode);
        EXPECT_TRUE(run.boxes.empty());
        ASSERT_TRUE(zevtest::WaitForClearDexDone(cleanUp.Log()));
        EXPECT_EQ(zevtest::ReadFile(zevtest::ClearDexProgram()), zevtest::ReadFile(cleanUp.Program()));
        std::vector<std::string> lines = zevtest::SplitLines(zevtest::ReadText(cleanUp.Log()));
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ("switches: (none)", lines[0]);
        EXPECT_EQ("command line: '" + Scenario::WindowsDir() + "\\clear.dex '", lines[1]);
        EXPECT_EQ("done", lines.back());
    }
}

}  // namespace
