// The wizard's own windows in the real setup.exe: the help dialog of the command line, and the
// wait window and logos of start-up.
#include <gtest/gtest.h>

#include <string>

#include "app/res/resource.h"
#include "scenario.h"
#include "windowdriver.h"

using zevtest::Scenario;
using zevtest::SetupRun;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(HelpDialog, StandsLeftOfTheScreensCentreWithTheProductTitle)
{
    Scenario scenario("nt40");
    bool seen = false;
    RECT place = {};
    std::string caption, okText;
    scenario.WhileRunning([&](DWORD processId) {
        HWND help = zevtest::FindProgramDialog(processId, IDD_HELP);
        if (!help || seen) return;
        seen = true;
        GetWindowRect(help, &place);
        caption = zevtest::WindowTextOf(help);
        okText = zevtest::ControlText(help, IDC_NEXT);
        zevtest::ClickControl(help, IDC_NEXT);
    });
    SetupRun run = scenario.Run("-?");
    ASSERT_FALSE(run.timedOut);
    ASSERT_TRUE(seen);
    int width = place.right - place.left, height = place.bottom - place.top;
    EXPECT_EQ(-145 + GetSystemMetrics(SM_CXSCREEN) / 2 - width / 2, place.left);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN) / 2 - height / 2, place.top);
    EXPECT_EQ(scenario.Message(5530), okText);
    // The product title; setup.ini is not read yet, so it is the maker's generic one.
    EXPECT_EQ(0u, caption.find(scenario.Message(2020) + " ISDN-Controller")) << caption;
    EXPECT_TRUE(run.boxes.empty());
}

TEST(StartUpWindows, TheWaitWindowAndTheLogosAreMade)
{
    // The demo medium installs a PCI controller: the CAPI logo and the PCI logo.
    Scenario scenario("nt40");
    scenario.LeaveAtWelcome();
    SetupRun run = scenario.Run("-Log");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(0u, run.exitCode);
    for (const char* line : {"CreateModelessWindow 'Warten' 125", "CreateModelessWindow 'CAPI-Logo' 104",
                             "CreateModelessWindow 'PCI-Logo' 133"})
        EXPECT_TRUE(Has(run.log, line)) << line << "\n" << run.log;
    EXPECT_FALSE(Has(run.log, "cannot be created")) << run.log;
    EXPECT_FALSE(Has(run.log, "CreateModelessWindow 'USB-Logo'")) << run.log;
}

}  // namespace
