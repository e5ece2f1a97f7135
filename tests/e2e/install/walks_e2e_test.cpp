// Walks through the wizard of the real setup.exe, page by page, as a user would: each page is
// told by its controls, its texts are compared with the message table, and its radios, edit
// fields and buttons are driven from outside.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/res/resource.h"
#include "installedcontroller.h"
#include "programgroup.h"
#include "scenario.h"
#include "support/regscratch.h"
#include "support/standinservices.h"
#include "support/testmedium.h"
#include "support/testutil.h"
#include "userinput.h"
#include "windowdriver.h"

using zevtest::Scenario;
using zevtest::InstalledController;
using zevtest::SetupRun;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
bool EndsWith(const std::string& text, const std::string& end)
{
    return !end.empty() && text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The install directory of the walks, inside the scenarios' scratch folder.
const char kInstallDir[] = "C:\\zevtest\\e2e-install";

// The medium of the walks: an active ISA controller (R3, bus class 1), the only kind of card
// for which a Windows NT installation shows every page, the I/O address and interrupt page
// included; the protocol list for the United States (NI1, 5ESS, DSS1), which has protocols
// with and without SPIDs.
void UseIsaMediumWithUsaProtocols(Scenario& scenario)
{
    scenario.SetIniValue("Setup", "CardType", "R3at");
    scenario.SetIniValue("Setup", "AddInfo0", "2");
}

// The install directory that a finished installation creates, removed at the end.
class InstallDirCleanUp {
public:
    ~InstallDirCleanUp() { zevtest::RemoveTree(std::string(kInstallDir) + "\\"); }
};

// What a finished installation writes into the prefix (the walks of one test share it): the
// software keys, the services with their keys and event sources, the uninstall entry; removed
// at the end so that the next walk finds the machine as it was.
class InstallationCleanUp {
public:
    ~InstallationCleanUp()
    {
        for (const char* name : {"ZEVLoad", "r3cbase"}) zevtest::RemoveService(name);
        for (const char* key : {"SOFTWARE\\ZEV", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ZEV ISDN",
                                "SYSTEM\\CurrentControlSet\\Services\\ZEVLoad",
                                "SYSTEM\\CurrentControlSet\\Services\\r3cbase",
                                "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\ZEVLoad",
                                "SYSTEM\\CurrentControlSet\\Services\\EventLog\\System\\r3cbase"})
            zevtest::DeleteRegistryTree(HKEY_LOCAL_MACHINE, key);
    }
};

// The buttons of a page, by their texts from the message table.
void ExpectButtons(const Scenario& scenario, HWND page, bool hasBack)
{
    EXPECT_EQ(scenario.Message(5530), zevtest::ControlText(page, IDC_NEXT));
    EXPECT_EQ(scenario.Message(5531), zevtest::ControlText(page, IDC_CANCEL_PAGE));
    if (hasBack) {
        EXPECT_EQ(scenario.Message(5528), zevtest::ControlText(page, IDC_BACK));
    }
    EXPECT_EQ(scenario.ProductTitle(), zevtest::WindowTextOf(page));
}

// One way through the wizard: the system, and whether a controller is installed already.
struct WalkCase {
    const char* version;
    bool controllerInstalled;
    bool showsModePage;  // Windows NT 4.0 asks for the mode only when something can be removed
};

std::string CaseName(const ::testing::TestParamInfo<WalkCase>& info)
{
    return std::string(info.param.version) + (info.param.controllerInstalled ? "_SecondController" : "_FirstController");
}

// The walk's script, page by page, shared by the runs of one case: each Expect... scripts the
// page's checks and leaves it with the given button.
class Walk {
public:
    Walk(Scenario& scenario, const WalkCase& c) : m_Scenario(scenario), m_Case(c) {}

    void Welcome(int button)
    {
        const Scenario& scenario = m_Scenario;
        m_Scenario.ExpectPage(IDD_WELCOME, [&scenario, button](HWND page) {
            SCOPED_TRACE("welcome page");
            EXPECT_EQ(scenario.ShownMessage(1), zevtest::ControlText(page, IDC_TEXT_TITLE));
            EXPECT_EQ("Copyright (C) 1998 ZEV", zevtest::ControlText(page, IDC_TEXT_FIRST));  // the medium's CopyRight
            EXPECT_EQ(scenario.Message(5529), zevtest::ControlText(page, IDC_HELP_PAGE));
            EXPECT_EQ(scenario.Message(88), zevtest::ControlText(page, IDC_LINK_README));
            EXPECT_FALSE(zevtest::IsControlVisible(page, IDC_BACK));  // the first page
            ExpectButtons(scenario, page, false);
            zevtest::ClickControl(page, button);
        });
    }

    void Mode(int button)
    {
        if (!m_Case.showsModePage) return;
        const Scenario& scenario = m_Scenario;
        m_Scenario.ExpectPage(IDD_MODE, [&scenario, button](HWND page) {
            SCOPED_TRACE("mode page");
            for (int text = 0; text < 3; ++text)
                EXPECT_EQ(scenario.Message(48 + text), zevtest::ControlText(page, IDC_TEXT_TITLE + text));
            EXPECT_TRUE(zevtest::IsControlChecked(page, IDC_RADIO_INSTALL));
            EXPECT_FALSE(zevtest::IsControlChecked(page, IDC_RADIO_DEINSTALL));
            ExpectButtons(scenario, page, true);
            zevtest::ClickControl(page, button);
        });
    }

    // First visit: the proposal of the page; the user chooses the new controller.
    void ControllerFirstVisit()
    {
        const Scenario& scenario = m_Scenario;
        bool installed = m_Case.controllerInstalled;
        m_Scenario.ExpectPage(IDD_CONTROLLER, [&scenario, installed](HWND page) {
            SCOPED_TRACE("controller page");
            ExpectControllerTexts(scenario, page, installed, installed ? 1 : 0);
            // The installed controller is proposed; with none, the new one (nothing to inform about).
            EXPECT_EQ(installed, zevtest::IsControlChecked(page, IDC_RADIO_CONTROLLER1));
            EXPECT_EQ(!installed, zevtest::IsControlChecked(page, IDC_RADIO_NEW_CONTROLLER));
            EXPECT_EQ(installed, zevtest::IsControlEnabled(page, IDC_INFO));
            zevtest::CheckControl(page, IDC_RADIO_NEW_CONTROLLER);
            zevtest::ClickControl(page, IDC_NEXT);
        });
    }

    // Coming back: the new controller has its record now (type shown beside it), in State New,
    // and the page proposes that record; its radio stays disabled, as it is not installed yet.
    void ControllerAgain(int button)
    {
        const Scenario& scenario = m_Scenario;
        bool installed = m_Case.controllerInstalled;
        m_Scenario.ExpectPage(IDD_CONTROLLER, [&scenario, installed, button](HWND page) {
            SCOPED_TRACE("controller page, again");
            ExpectControllerTexts(scenario, page, installed, installed ? 2 : 1);
            int newRecord = IDC_RADIO_CONTROLLER1 + (installed ? 1 : 0);
            EXPECT_TRUE(zevtest::IsControlChecked(page, newRecord));
            EXPECT_FALSE(zevtest::IsControlEnabled(page, newRecord));
            EXPECT_FALSE(zevtest::IsControlChecked(page, IDC_RADIO_NEW_CONTROLLER));
            zevtest::ClickControl(page, button);
        });
    }

    // The path of the installed software cannot be changed; for a first controller the user types
    // one, with blanks, which the page removes. shown: the path the page must show.
    void InstallPath(int button, const std::string& shown, bool typePath)
    {
        const Scenario& scenario = m_Scenario;
        bool installed = m_Case.controllerInstalled;
        m_Scenario.ExpectPage(IDD_INSTALL_PATH, [&scenario, installed, button, shown, typePath](HWND page) {
            SCOPED_TRACE("install path page");
            EXPECT_EQ(scenario.Message(10), zevtest::ControlText(page, IDC_TEXT_TITLE));
            EXPECT_EQ(scenario.Message(11), zevtest::ControlText(page, IDC_TEXT_FIRST));
            EXPECT_EQ(zevtest::ReadingOf(scenario.ShownMessage(12)),
                      zevtest::ReadingOf(zevtest::ListEntriesOf(page, IDC_TEXT_LIST)));
            // The new controller takes the first free slot.
            EXPECT_EQ(installed ? "2" : "1", zevtest::ControlText(page, IDC_CONTROLLER_NUMBER));
            EXPECT_EQ(installed, zevtest::IsControlReadOnly(page, IDC_EDIT_PATH));
            EXPECT_EQ(!installed, zevtest::IsControlEnabled(page, IDC_BROWSE));
            EXPECT_EQ(shown, zevtest::ControlText(page, IDC_EDIT_PATH));
            ExpectButtons(scenario, page, true);
            if (typePath) zevtest::TypeText(page, IDC_EDIT_PATH, "C:\\zevtest\\e2e-  install ");
            zevtest::ClickControl(page, button);
        });
    }

    // First visit: the installed software's path, or the medium's proposal that the user replaces.
    void InstallPathFirstVisit(int button)
    {
        bool installed = m_Case.controllerInstalled;
        InstallPath(button, installed ? kInstallDir : "C:\\ZEV\\ISDN", !installed && button == IDC_NEXT);
    }

    // The four I/O addresses and nine interrupts; the installed controller's 0x150 and 10 are
    // taken. chosen: whether the user has chosen 0x300 and 11 already (then they are shown).
    void IoAndIrq(int button, bool chosen)
    {
        const Scenario& scenario = m_Scenario;
        bool installed = m_Case.controllerInstalled;
        m_Scenario.ExpectPage(IDD_IO_IRQ, [&scenario, installed, button, chosen](HWND page) {
            SCOPED_TRACE("I/O address and interrupt page");
            EXPECT_EQ(scenario.Message(45), zevtest::ControlText(page, IDC_TEXT_TITLE));
            EXPECT_EQ(scenario.Message(2068), zevtest::ControlText(page, IDC_GROUP_FIRST));
            EXPECT_EQ(scenario.Message(40), zevtest::ControlText(page, IDC_GROUP_SECOND));
            const char* addresses[] = {"150", "250", "300", "340"};
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(addresses[k], zevtest::ControlText(page, IDC_RADIO_IO_FIRST + k));
                EXPECT_EQ(!(installed && k == 0), zevtest::IsControlEnabled(page, IDC_RADIO_IO_FIRST + k)) << addresses[k];
            }
            const int interrupts[] = {3, 4, 5, 6, 7, 10, 11, 12, 15};
            for (int k = 0; k < 9; ++k) {
                EXPECT_EQ(std::to_string(interrupts[k]), zevtest::ControlText(page, IDC_RADIO_IRQ_FIRST + k));
                EXPECT_EQ(!(installed && interrupts[k] == 10), zevtest::IsControlEnabled(page, IDC_RADIO_IRQ_FIRST + k))
                    << interrupts[k];
            }
            // A new controller starts in an empty record (no address, no interrupt), so the page
            // proposes the first free value of each group.
            int address = chosen ? 2 : installed ? 1 : 0;
            int irq = chosen ? 6 : 0;
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(k == address, zevtest::IsControlChecked(page, IDC_RADIO_IO_FIRST + k)) << addresses[k];
            for (int k = 0; k < 9; ++k)
                EXPECT_EQ(k == irq, zevtest::IsControlChecked(page, IDC_RADIO_IRQ_FIRST + k)) << interrupts[k];
            ExpectButtons(scenario, page, true);
            if (!chosen) {
                zevtest::CheckControl(page, IDC_RADIO_IO_FIRST + 2);
                zevtest::CheckControl(page, IDC_RADIO_IRQ_FIRST + 6);
            }
            zevtest::ClickControl(page, button);
        });
    }

    // The United States' list: NI1, 5ESS, DSS1 with their descriptions; shown: the protocol the
    // page shows as chosen (0 NI1, 2 DSS1), choose: the one the user picks. A new controller has
    // no protocol yet: the page starts with the first option of the list.
    void Protocol(int shown, int choose, int button)
    {
        const Scenario& scenario = m_Scenario;
        m_Scenario.ExpectPage(IDD_PROTOCOL3, [&scenario, shown, choose, button](HWND page) {
            SCOPED_TRACE("protocol page");
            EXPECT_EQ(scenario.Message(20), zevtest::ControlText(page, IDC_TEXT_TITLE));
            const char* names[] = {"NI1", "5ESS", "DSS1 (EURO-ISDN)"};
            const int descriptions[] = {26, 27, 21};
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(names[k], zevtest::ControlText(page, IDC_RADIO_OPTION_FIRST + k));
                EXPECT_TRUE(zevtest::IsControlEnabled(page, IDC_RADIO_OPTION_FIRST + k)) << names[k];
                EXPECT_EQ(k == shown, zevtest::IsControlChecked(page, IDC_RADIO_OPTION_FIRST + k)) << names[k];
            }
            EXPECT_EQ(zevtest::ReadingOf(scenario.Message(descriptions[shown])),
                      zevtest::ReadingOf(zevtest::ListEntriesOf(page, IDC_DESCRIPTION_LIST)));
            EXPECT_FALSE(zevtest::IsControlVisible(page, IDC_CHECKBOX));  // only when configuring
            ExpectButtons(scenario, page, true);
            if (choose != shown) zevtest::CheckControl(page, IDC_RADIO_OPTION_FIRST + choose);
            zevtest::ClickControl(page, button);
        });
    }

    // Step 1 or 2 of the SPID and directory number page; type: the values the user enters (else
    // those entered before are shown).
    void Spid(int step, bool type, int button)
    {
        const Scenario& scenario = m_Scenario;
        m_Scenario.ExpectPage(IDD_SPID_DN, [&scenario, step, type, button](HWND page) {
            SCOPED_TRACE("SPID page, step " + std::to_string(step));
            EXPECT_EQ(scenario.Message(step == 1 ? 43 : 44), zevtest::ControlText(page, IDC_TEXT_TITLE));
            EXPECT_EQ(step == 1 ? scenario.Message(42) : "", zevtest::ControlText(page, IDC_TEXT_FIRST));
            std::string spid = step == 1 ? "0123" : "0456", dn = step == 1 ? "5550123" : "5550456";
            EXPECT_EQ(type ? "" : spid, zevtest::ControlText(page, IDC_EDIT_PATH));
            EXPECT_EQ(type ? "" : dn, zevtest::ControlText(page, IDC_EDIT_SECOND));
            ExpectButtons(scenario, page, true);
            if (type) {
                zevtest::TypeText(page, IDC_EDIT_PATH, spid);
                zevtest::TypeText(page, IDC_EDIT_SECOND, dn);
            }
            zevtest::ClickControl(page, button);
        });
    }

    // The first pages, forward, up to the protocol page (not included).
    void ForwardToProtocol()
    {
        Welcome(IDC_NEXT);
        Mode(IDC_NEXT);
        ControllerFirstVisit();
        InstallPathFirstVisit(IDC_NEXT);
        IoAndIrq(IDC_NEXT, false);
    }

    std::vector<int> PagesUpToProtocol() const
    {
        std::vector<int> pages{IDD_WELCOME};
        if (m_Case.showsModePage) pages.push_back(IDD_MODE);
        for (int page : {IDD_CONTROLLER, IDD_INSTALL_PATH, IDD_IO_IRQ, IDD_PROTOCOL3}) pages.push_back(page);
        return pages;
    }

private:
    // typed: how many records (from controller 1) have a type to show beside their radio.
    static void ExpectControllerTexts(const Scenario& scenario, HWND page, bool installed, int typed)
    {
        EXPECT_EQ(scenario.Message(33), zevtest::ControlText(page, IDC_TEXT_TITLE));
        EXPECT_EQ(scenario.Message(34), zevtest::ControlText(page, IDC_GROUP_FIRST));
        EXPECT_EQ(scenario.Message(35), zevtest::ControlText(page, IDC_GROUP_SECOND));
        EXPECT_EQ(scenario.Message(87), zevtest::ControlText(page, IDC_RADIO_NEW_CONTROLLER));
        EXPECT_EQ(" R3", zevtest::ControlText(page, IDC_TEXT_FIFTH));  // the medium's card type
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(i < typed ? " R3" : "", zevtest::ControlText(page, IDC_TEXT_FIRST + i)) << "controller " << i + 1;
        EXPECT_EQ(installed, zevtest::IsControlEnabled(page, IDC_RADIO_CONTROLLER1));
        for (int radio = IDC_RADIO_CONTROLLER1 + 1; radio <= IDC_RADIO_CONTROLLER4; ++radio)
            EXPECT_FALSE(zevtest::IsControlEnabled(page, radio)) << radio;
        ExpectButtons(scenario, page, true);
    }

    Scenario& m_Scenario;
    WalkCase m_Case;
};

class WizardWalk : public ::testing::TestWithParam<WalkCase> {};

// NI1 needs SPIDs: both steps of the SPID page come; then Back through every page, each showing
// what was chosen on it, to the welcome page, where the user ends setup.
TEST_P(WizardWalk, Ni1AsksForSpidsAndBackLeadsToTheWelcomePage)
{
    const WalkCase& c = GetParam();
    Scenario scenario(c.version);
    UseIsaMediumWithUsaProtocols(scenario);
    std::unique_ptr<InstalledController> installed(c.controllerInstalled ? new InstalledController(kInstallDir) : nullptr);
    Walk walk(scenario, c);
    walk.ForwardToProtocol();
    walk.Protocol(0, 0, IDC_NEXT);
    walk.Spid(1, true, IDC_NEXT);
    walk.Spid(2, true, IDC_BACK);
    walk.Spid(1, false, IDC_BACK);
    walk.Protocol(0, 0, IDC_BACK);
    walk.IoAndIrq(IDC_BACK, true);
    walk.InstallPath(IDC_BACK, kInstallDir, false);  // typed with blanks, kept without
    walk.ControllerAgain(IDC_BACK);
    walk.Mode(IDC_BACK);
    walk.Welcome(IDC_CANCEL_PAGE);
    scenario.Answer(IDYES);
    SetupRun run = scenario.Run("-Log");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(0u, run.exitCode);
    EXPECT_EQ(std::vector<std::string>{scenario.Message(500)}, run.boxes);
    EXPECT_FALSE(Has(run.log, "* InstallFiles() *")) << run.log;  // nothing was installed
}

// DSS1 needs none: Next on the protocol page installs, and the controller information closes
// the wizard.
TEST_P(WizardWalk, Dss1NeedsNoSpidAndFinishesTheInstallation)
{
    const WalkCase& c = GetParam();
    InstallDirCleanUp cleanUp;
    InstallationCleanUp installationCleanUp;
    Scenario scenario(c.version);
    UseIsaMediumWithUsaProtocols(scenario);
    std::unique_ptr<InstalledController> installed(c.controllerInstalled ? new InstalledController(kInstallDir) : nullptr);
    Walk walk(scenario, c);
    walk.ForwardToProtocol();
    walk.Protocol(0, 2, IDC_NEXT);
    scenario.ExpectPage(IDD_CONTROLLER_INFO, [&scenario](HWND page) {
        SCOPED_TRACE("controller information page");
        EXPECT_EQ(scenario.Message(38), zevtest::ControlText(page, IDC_TEXT_TITLE));
        EXPECT_FALSE(zevtest::ListEntriesOf(page, IDC_REPORT_LIST).empty());
        zevtest::ClickControl(page, IDC_NEXT);
    });
    SetupRun run = scenario.Run("-Log");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(0u, run.exitCode);
    std::vector<int> pages = walk.PagesUpToProtocol();
    pages.push_back(IDD_CONTROLLER_INFO);
    EXPECT_EQ(pages, run.pages);
    // The driver started again with the new configuration and took it at once: no restart is
    // needed, so none is offered.
    EXPECT_TRUE(run.boxes.empty()) << run.boxes[0];
    EXPECT_TRUE(Has(run.log, "RestartDriver()")) << run.log;
    EXPECT_TRUE(Has(run.log, "InstallDlgSequence=1")) << run.log;
    // What the installation writes back, as the dump after the files were copied shows it: the
    // new controller is controller 2 beside an installed one, else 1, at the chosen values, with
    // DSS1 and no SPID; the path typed with blanks is kept without them.
    size_t closing = run.log.find("* InstallFiles() *");
    ASSERT_NE(std::string::npos, closing) << run.log;
    std::string written = run.log.substr(closing);
    std::string slot = c.controllerInstalled ? "1" : "0";
    for (std::string line : {"\tAktController   :" + slot, std::string("\tState           :New"),
                             std::string("\tBaseAddress     :300"), std::string("\tInterrupt       :11"),
                             std::string("\tProtocol        :'DSS1'"), std::string("\tSPID            :''"),
                             std::string("\tszInstallPath   :'") + kInstallDir + "'"})
        EXPECT_TRUE(Has(written, line)) << line << "\n" << written;
    zevtest::ExpectProgramGroupLinks(scenario, true, kInstallDir, "readme.wri", "r3test.exe");
}

// Cancel on a page in the middle asks whether to end setup; Yes ends it there.
TEST_P(WizardWalk, CancelInTheMiddleEndsSetupAfterItsQuestion)
{
    const WalkCase& c = GetParam();
    Scenario scenario(c.version);
    UseIsaMediumWithUsaProtocols(scenario);
    std::unique_ptr<InstalledController> installed(c.controllerInstalled ? new InstalledController(kInstallDir) : nullptr);
    Walk walk(scenario, c);
    walk.Welcome(IDC_NEXT);
    walk.Mode(IDC_NEXT);
    walk.ControllerFirstVisit();
    walk.InstallPathFirstVisit(IDC_CANCEL_PAGE);
    scenario.Answer(IDYES);
    SetupRun run = scenario.Run("-Log");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(0u, run.exitCode);
    EXPECT_EQ(std::vector<std::string>{scenario.Message(500)}, run.boxes);
    EXPECT_TRUE(Has(run.log, "InstallDlgSequence=2")) << run.log;
    EXPECT_FALSE(Has(run.log, "* GetIoAndIrq() *")) << run.log;
}

INSTANTIATE_TEST_SUITE_P(Wine, WizardWalk,
                         ::testing::Values(WalkCase{"nt40", true, true}, WalkCase{"win2k", true, true},
                                           WalkCase{"nt40", false, false}, WalkCase{"win2k", false, true}),
                         CaseName);

// Windows 98 installs the first controller itself: after the mode page, setup refuses with the
// message that fits the medium's card type, as the user reads it in the box.
TEST(Windows98Walk, FirstControllerIsLeftToWindowsWithTheMessageOfTheCardType)
{
    const struct { const char* cardType; int message; int answer; } cases[] = {
        {"KORVOpnp", 2131, IDOK},   // Plug and Play
        {"R3usb", 2132, IDOK},      // plugged in while Windows runs
        {"KORVOE5", 1018, IDNO},    // another card: the offer to start the hardware wizard, declined
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cardType);
        Scenario scenario("win98");
        scenario.SetIniValue("Setup", "OS", "win98");
        scenario.SetIniValue("Setup", "Driver", "vxd");
        scenario.SetIniValue("Setup", "CardType", c.cardType);
        scenario.ExpectPage(IDD_WELCOME, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
        scenario.ExpectPage(IDD_MODE, [&scenario](HWND page) {
            EXPECT_EQ(scenario.Message(48), zevtest::ControlText(page, IDC_TEXT_TITLE));
            EXPECT_TRUE(zevtest::IsControlChecked(page, IDC_RADIO_INSTALL));
            zevtest::ClickControl(page, IDC_NEXT);
        });
        scenario.Answer(c.answer);
        SetupRun run = scenario.Run("-Log");
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(0u, run.exitCode);
        EXPECT_EQ((std::vector<int>{IDD_WELCOME, IDD_MODE}), run.pages);
        ASSERT_EQ(1u, run.boxes.size());
        // Prefixed with the product title.
        EXPECT_EQ(0u, run.boxes[0].find(scenario.ProductTitle())) << run.boxes[0];
        EXPECT_TRUE(EndsWith(run.boxes[0], scenario.ShownMessage(c.message))) << run.boxes[0];
        EXPECT_TRUE(Has(run.log, "InstallDlgSequence=2")) << run.log;
    }
}

// Started from the directory where the software is installed, setup changes the configuration:
// no welcome and no mode page; for an active card the autostart page comes first.
TEST(ConfigurationWalk, StartFromTheInstallDirectoryBeginsWithTheAutostartPage)
{
    const char kInstalledMedium[] = "C:\\zevtest\\e2e-installed";
    Scenario scenario("nt40");
    scenario.MoveMediumTo(kInstalledMedium);
    UseIsaMediumWithUsaProtocols(scenario);
    InstalledController installed(kInstalledMedium);
    scenario.ExpectPage(IDD_AUTOSTART, [&scenario](HWND page) {
        EXPECT_EQ(scenario.Message(46), zevtest::ControlText(page, IDC_TEXT_TITLE));  // one controller
        EXPECT_EQ(zevtest::ReadingOf(scenario.Message(602)), zevtest::ReadingOf(zevtest::ListEntriesOf(page, IDC_TEXT_LIST)));
        EXPECT_EQ(scenario.Message(86), zevtest::ControlText(page, IDC_RADIO_AUTOSTART_ON));
        EXPECT_EQ(scenario.Message(85), zevtest::ControlText(page, IDC_RADIO_AUTOSTART_OFF));
        EXPECT_NE(zevtest::IsControlChecked(page, IDC_RADIO_AUTOSTART_ON), zevtest::IsControlChecked(page, IDC_RADIO_AUTOSTART_OFF));
        EXPECT_TRUE(zevtest::IsControlVisible(page, IDC_BACK));
        EXPECT_FALSE(zevtest::IsControlEnabled(page, IDC_BACK));  // nothing before it
        ExpectButtons(scenario, page, true);
        zevtest::ClickControl(page, IDC_CANCEL_PAGE);
    });
    scenario.Answer(IDYES);
    SetupRun run = scenario.Run("-Log");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(0u, run.exitCode);
    EXPECT_EQ(std::vector<int>{IDD_AUTOSTART}, run.pages);
    // The question of a configuration, not of an installation.
    EXPECT_EQ(std::vector<std::string>{scenario.Message(502)}, run.boxes);
    EXPECT_TRUE(Has(run.log, "InstallDlgSequence=2")) << run.log;
}

// A text value under HKEY_LOCAL_MACHINE, made with its key.
void SetTextValue(const std::string& path, const char* name, const std::string& text)
{
    ASSERT_TRUE(zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, path));
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_SET_VALUE, &key));
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
}

std::string TextValueOf(const std::string& path, const char* name)
{
    char text[256] = "";
    DWORD size = sizeof text - 1;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "(no key)";
    LONG read = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    return read == ERROR_SUCCESS ? text : "(no value)";
}

// On Windows 98 the configuration of a controller lives in its class key, where the setup wrote
// it; the maker's library reports it from there. A configuration started later shows the stored
// protocol (5ESS) and numbers, and passing the pages as they stand keeps them as they are.
TEST(Windows98Walk, AConfigurationShowsTheStoredProtocolAndNumbersAndKeepsThem)
{
    Scenario scenario("win98");
    scenario.SetIniValue("Setup", "OS", "win98");
    scenario.SetIniValue("Setup", "Driver", "vxd");
    scenario.SetIniValue("Setup", "AddInfo0", "2");  // the protocols of the United States: NI1, 5ESS, DSS1
    // The card that the hardware installation of Windows set up, configured by an earlier run.
    zevtest::Simulation card("[Slot0]\r\nType=36\r\nIoBase=0xE800\r\nIrq=11\r\n");
    const std::string classKey = "SYSTEM\\CurrentControlSet\\Services\\Class\\ZEVISDN";
    const std::string controller = classKey + "\\0000";
    SetTextValue(classKey, "InstallPath", kInstallDir);
    SetTextValue(controller, "Protocol", "5ESS");
    SetTextValue(controller + "\\Firmware\\Parameters", "SPID1", "01234567890123");
    SetTextValue(controller + "\\Firmware\\Parameters", "DN1", "5550123");
    auto next = [](HWND page) { EXPECT_TRUE(zevtest::UserPressUntilClosed(page, IDC_NEXT)); };
    scenario.ExpectPage(IDD_AUTOSTART, next);
    scenario.ExpectPage(IDD_CONTROLLER, next);
    scenario.ExpectPage(IDD_INSTALL_PATH, next);
    std::string checked;
    scenario.ExpectPage(IDD_PROTOCOL3, [&checked](HWND page) {
        for (int option = IDC_RADIO_OPTION_FIRST; option < IDC_RADIO_OPTION_FIRST + 3; ++option)
            if (zevtest::IsControlChecked(page, option)) checked = zevtest::ControlText(page, option);
        EXPECT_TRUE(zevtest::UserPressUntilClosed(page, IDC_NEXT));
    });
    std::string spid, number;
    scenario.ExpectPage(IDD_SPID_DN, [&](HWND page) {
        spid = zevtest::ControlText(page, IDC_EDIT_PATH);
        number = zevtest::ControlText(page, IDC_EDIT_SECOND);
        EXPECT_TRUE(zevtest::UserPressUntilClosed(page, IDC_NEXT));
    });
    scenario.ExpectPage(IDD_SPID_DN, next);
    std::string report;
    scenario.ExpectPage(IDD_CONTROLLER_INFO, [&report](HWND page) {
        report = zevtest::ReadingOf(zevtest::ListEntriesOf(page, IDC_REPORT_LIST));
        EXPECT_TRUE(zevtest::UserPressUntilClosed(page, IDC_NEXT));
    });
    SetupRun run = scenario.Run("-SetProt -Log");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(0u, run.exitCode);
    EXPECT_EQ("5ESS", checked);
    EXPECT_EQ("01234567890123", spid);
    EXPECT_EQ("5550123", number);
    EXPECT_TRUE(Has(report, "5ESS")) << report;
    EXPECT_FALSE(Has(report, "unbekannt")) << report;
    EXPECT_TRUE(run.boxes.empty()) << run.boxes[0];  // nothing changed: no restart to offer
    EXPECT_EQ("5ESS", TextValueOf(controller, "Protocol"));
    zevtest::DeleteRegistryTree(HKEY_LOCAL_MACHINE, classKey);
}

}  // namespace
