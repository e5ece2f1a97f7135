// The clean-up program started by the real setup.exe of the demo medium.
#include <gtest/gtest.h>

#include "scenario.h"
#include "support/cleardexrun.h"
#include "support/testutil.h"

using zevtest::Scenario;
using zevtest::SetupRun;

namespace {

// Needs the copy engine's expansion (UnCompressFile): skipped until that is built.
TEST(CleanUpStart, RestoreCopiesTheProgramIntoTheWindowsDirectoryAndRunsItWithoutSwitches)
{
    if (!zevtest::ExpansionIsBuilt()) GTEST_SKIP() << "UnCompressFile is not built yet";
    const struct { const char* what; bool plainOnTheMedium; } cases[] = {
        {"plain and compressed on the medium", true},
        {"only compressed on the medium", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the scenario, so it is destroyed after it.
        zevtest::WindowsDirCleanUp cleanUp;
        Scenario scenario("nt40");
        if (!c.plainOnTheMedium) {
            // Leaves clear.de_ as the only source, so the program has to be expanded on the way.
            ASSERT_TRUE(DeleteFileA((scenario.MediumDir() + "clear.dex").c_str()));
        }
        ASSERT_TRUE(zevtest::PathExists(scenario.MediumDir() + "clear.de_"));

        SetupRun run = scenario.Run("-restore");

        // Stops here on a timeout, as the exit code would then say nothing about the run.
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(0u, run.exitCode);
        EXPECT_TRUE(run.boxes.empty());
        // The started program can outlive setup, so its log is read only once it is complete.
        ASSERT_TRUE(zevtest::WaitForClearDexDone(cleanUp.Log()));
        EXPECT_EQ(zevtest::ReadFile(zevtest::ClearDexProgram()), zevtest::ReadFile(cleanUp.Program()));
        std::vector<std::string> lines = zevtest::SplitLines(zevtest::ReadText(cleanUp.Log()));
        // Guards the indexes below and keeps the last line apart from the first two.
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ("switches: (none)", lines[0]);
        // The blank before the closing quote belongs to the expected command line: the program's
        // path, a blank, then no switches.
        EXPECT_EQ("command line: '" + Scenario::WindowsDir() + "\\clear.dex '", lines[1]);
        EXPECT_EQ("done", lines.back());
    }
}

}  // namespace
