// The clean-up runs that setup starts at its end: they write the uninstall list and start the
// clean-up program in the Windows directory, so they run in a prefix of their own.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "scenario.h"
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
        Scenario scenario("nt40");
        zevtest::Simulation simulation("[Config]\r\nRegistry=0\r\n[Slot0]\r\nType=27\r\n[Slot1]\r\nType=27\r\n");
        scenario.Answer(c.answer);
        SetupRun run = scenario.Run("-Log");
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(static_cast<DWORD>(-1), run.exitCode);
        ASSERT_EQ(1u, run.boxes.size());
        EXPECT_TRUE(EndsWith(run.boxes[0], scenario.Message(1019))) << run.boxes[0];
        // The clean-up of everything: run kind 5, copied into the Windows directory.
        std::string cleanUp = "StartClearDex 5 '" + Scenario::WindowsDir() + "\\clear.dex '";
        EXPECT_EQ(c.cleanUp, Has(run.log, cleanUp)) << run.log;
    }
}

}  // namespace
