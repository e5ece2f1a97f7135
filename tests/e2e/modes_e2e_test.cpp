// Start-up paths of the real setup.exe beyond the system check: the medium's driver model, the
// switches that end start-up early, and the controllers that the maker's library reports.
#include <gtest/gtest.h>

#include "app/res/resource.h"
#include "scenario.h"
#include "support/cleardexrun.h"
#include "support/testmedium.h"
#include "support/testutil.h"
#include "windowdriver.h"

using zevtest::Scenario;
using zevtest::SetupRun;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
// A box of a prefixed message shows the product title first.
bool EndsWith(const std::string& text, const std::string& end)
{
    // An empty end is refused, since it would match every box and a message without text would
    // pass unnoticed.
    return !end.empty() && text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Runs the same wdm medium on two systems: NT 4.0 must refuse it with message 1050, Windows 2000
// must get as far as the welcome page.
TEST(DriverModel, WdmDriversNeedWindows2000)
{
    const struct { const char* version; bool accepted; } cases[] = {{"nt40", false}, {"win2k", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        Scenario scenario(c.version);
        scenario.SetIniValue("Setup", "Driver", "wdm");
        // A refused start shows no page, only a box to confirm, so each outcome needs its own
        // script.
        if (c.accepted)
            scenario.LeaveAtWelcome();
        else
            scenario.Answer(IDOK);
        SetupRun run = scenario.Run("-Log");
        // ASSERT leaves the whole test, so a run that hangs on nt40 also skips the win2k case; a
        // failed EXPECT lets the loop go on.
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(c.accepted ? 0u : static_cast<DWORD>(-1), run.exitCode);
        // The accepted run has a box too, message 500, which comes from leaving at the welcome
        // page. Comparing the whole list also proves that no second box appeared.
        std::vector<std::string> expected{scenario.Message(c.accepted ? 500 : 1050)};
        EXPECT_EQ(expected, run.boxes);
        EXPECT_TRUE(Has(run.log, "Driver: 'wdm'")) << run.log;
    }
}

TEST(DriverModel, Windows98AcceptsWdmDrivers)
{
    Scenario scenario("win98");
    // The medium names winnt unless told otherwise (EveryKeyOfSetupIniIsLogged expects that), so
    // its OS has to be changed along with the simulated version.
    scenario.SetIniValue("Setup", "OS", "win98");
    scenario.SetIniValue("Setup", "Driver", "wdm");
    scenario.LeaveAtWelcome();
    SetupRun run = scenario.Run("-Log");
    ASSERT_FALSE(run.timedOut);
    EXPECT_TRUE(Has(run.log, "Betriebssystem: >>>> Win98 <<<<")) << run.log;
    EXPECT_TRUE(Has(run.log, "ShowAllCtrl()...")) << run.log;  // every start-up check passed
}

TEST(Switches, RestoreIsRecognisedInAnyCaseAndWritesNoLog)
{
    // Declared before the scenario and therefore destroyed after it.
    zevtest::WindowsDirCleanUp cleanUp;  // what the clean-up program leaves in the Windows directory
    Scenario scenario("nt40");
    SetupRun run = scenario.Run("-Log -ReStOrE");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(0u, run.exitCode);
    EXPECT_TRUE(run.boxes.empty());
    // The command line asks for a log with -Log, so an empty one shows that -Restore overrides
    // that switch.
    EXPECT_EQ("", run.log);
}

TEST(Switches, HelpEndsStartUp)
{
    Scenario scenario("nt40");
    // The help dialog shows the usage (message 601); the user closes it with OK.
    std::vector<std::string> helpTexts;
    // May be called before the dialog exists and again while it is closing: without a window it
    // does nothing, and of the texts collected only the first is checked. In this dialog the usage
    // stands in IDC_EDIT_PATH, and the OK button has the ID IDC_NEXT.
    scenario.WhileRunning([&](DWORD processId) {
        HWND help = zevtest::FindProgramDialog(processId, IDD_HELP);
        if (!help) return;
        helpTexts.push_back(zevtest::ControlText(help, IDC_EDIT_PATH));
        zevtest::ClickControl(help, IDC_NEXT);
    });
    SetupRun run = scenario.Run("-Log -?");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(static_cast<DWORD>(-1), run.exitCode);
    EXPECT_TRUE(run.boxes.empty());  // "-?" is no wrong command line
    ASSERT_FALSE(helpTexts.empty());
    EXPECT_EQ(scenario.Message(601), helpTexts[0]);
    // The logged text keeps the blank in front of -? but no longer holds -Log.
    EXPECT_TRUE(Has(run.log, "InfoOpen: ' -?'")) << run.log;
    EXPECT_TRUE(Has(run.log, "ShowHelp 601")) << run.log;
}

TEST(Switches, TestModeRunsTheChecksAndShowsNoPage)
{
    Scenario scenario("nt40");
    // Nothing is scripted for this run, neither a page nor an answer, because the test mode has to
    // end by itself.
    SetupRun run = scenario.Run("-Log -Test");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(0u, run.exitCode);
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_TRUE(Has(run.log, "Programm Modus: TestSPIDMode")) << run.log;
    EXPECT_TRUE(Has(run.log, "CheckDriver()")) << run.log;
    EXPECT_FALSE(Has(run.log, "InstallDlgSequence")) << run.log;
}

TEST(Medium, EveryKeyOfSetupIniIsLogged)
{
    Scenario scenario("nt40");
    scenario.LeaveAtWelcome();
    SetupRun run = scenario.Run("-Log");
    ASSERT_FALSE(run.timedOut);
    // Entries without a closing quote check only the key and the start of its value. Empty values
    // such as Logo must be logged as well.
    for (const char* line : {"CIniInfo::GetInformation '", "AddText: 'CAPI 2.0", "MainText: ''", "IDriver: 'C:\\ZEV\\ISDN'",
                             "CopyRight: '", "ProgGroup: 'ZEV ISDN'", "ManuClass: '", "Logo: ''", "Debug: '0'",
                             "ClassInstaller: ''", "OS: 'winnt'", "Mode: 'install'", "Driver: 'sys'",
                             "CardType: 'R3pci'", "AddInfo0: 0", "AddInfo1: 0", "AddInfo2: 0", "Transparent: '1'",
                             "Stretch: '1'", "Sections: 'Drv,WinSys32,Win,Firmware,Programs'"}) {
        EXPECT_TRUE(Has(run.log, line)) << line;
    }
}

TEST(Controllers, TheDumpShowsWhatTheMakersLibraryReports)
{
    Scenario scenario("nt40");
    // The serial number is tied to its controller by the address: Card300 belongs to the slot with
    // IoBase 0x300. Slot1 has another address and interrupt, so a dump of the wrong controller
    // would not show the expected 300 and 5.
    zevtest::Simulation simulation(
        "[Config]\r\nRegistry=0\r\n"
        "[Slot0]\r\nType=36\r\nIoBase=0x300\r\nIrq=5\r\nProtocol=NI1\r\nSPID1=0123\r\nDN1=5550123\r\n"
        "[Slot1]\r\nType=36\r\nIoBase=0x320\r\nIrq=10\r\nDisabled=1\r\n"
        "[Card300]\r\nSerial=SN-4711\r\n");
    scenario.LeaveAtWelcome();
    SetupRun run = scenario.Run("-Log");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(0u, run.exitCode);
    // Start-up dumps the current controller: the first new one, else record 0.
    for (const char* line : {"ShowAllCtrl()...", "\tAktController   :0", "\tCardType        :'R3pci'",
                             "\tBaseAddress     :300", "\tInterrupt       :5", "\tSerialNumber    :'SN-4711'",
                             "\tState           :Enabled", "\tProtocol        :'NI1'", "\tSPID            :'0123'",
                             "\tDN              :'5550123'", "\tCtrlName        :'1'"}) {
        EXPECT_TRUE(Has(run.log, line)) << line << "\n" << run.log;
    }
}

}  // namespace

namespace {

TEST(Medium, BrokenSetupIniIsRefusedWithItsMessage)
{
    // Each case breaks a single key and leaves the others as they are, so the message can be
    // traced to that key.
    const struct { const char* key; const char* value; int message; } cases[] = {
        {"Driver", "", 1047},
        {"CardType", "R3", 1002},      // a display name, not a key name
        {"Sections", "Nowhere", 1005}, // the list reader's
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // A new scenario for each case keeps the broken key of one case out of the next.
        Scenario scenario("nt40");
        scenario.SetIniValue("Setup", c.key, c.value);
        scenario.Answer(IDOK);
        SetupRun run = scenario.Run("-Log");
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(static_cast<DWORD>(-1), run.exitCode);
        // Must be an ASSERT, because boxes[0] is read next and does not exist when no box was
        // shown.
        ASSERT_EQ(1u, run.boxes.size());
        EXPECT_TRUE(EndsWith(run.boxes[0], scenario.Message(c.message))) << run.boxes[0];
        EXPECT_TRUE(Has(run.log, "Fehler in \"SETUP.INI\"!")) << run.log;
    }
}

}  // namespace
