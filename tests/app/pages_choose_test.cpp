// The pages that choose what and where: the mode, autostart, controller and install path pages,
// the closing page of a removal and the controller information page. The user is played by
// ScriptedPages and ScriptedUser; each machine is a TestMedium whose controllers come from the
// stand-in libraries (pagefixture.h), and where a page reads a record it is set directly.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/pagedata.h"
#include "app/pages.h"
#include "app/res/resource.h"
#include "infra/environment.h"
#include "infra/msgboxseam.h"
#include "model/controllerinfo.h"
#include "model/ctrltypes.h"
#include "pagefixture.h"
#include "support/regscratch.h"
#include "support/scriptedpages.h"
#include "support/testutil.h"
#include "support/waitwindowtexts.h"

using zevtest::ControllerMachine;
using zevtest::EditText;
using zevtest::FreeText;
using zevtest::GroupCaption;
using zevtest::Message;
using zevtest::NtIni;
using zevtest::ScriptedPages;
using zevtest::ScriptedUser;
using zevtest::Slot;
using zevtest::StateOf;
using zevtest::StaticText;
using zevtest::Win9xIni;

namespace {

// A message with its one number filled in, as the program formats it.
std::string Filled(const std::string& text, int number)
{
    // Only the first %d is replaced, and a text without one comes back as it is: "Controller %d"
    // with 1 gives "Controller 1".
    std::string out = text;
    size_t at = out.find("%d");
    if (at != std::string::npos) out.replace(at, 2, std::to_string(number));
    return out;
}

// Relies on the ids being ordered: each id from Win95 up to and including Win98 counts as the
// family.
bool IsWin9xId(int osId) { return osId >= Win95 && osId <= Win98; }

// Lets a table mix both families: the system's id alone decides which kind of setup.ini the
// machine gets.
std::string IniFor(int osId, const std::string& cardType, const std::string& extra = "")
{
    return IsWin9xId(osId) ? Win9xIni(cardType, extra) : NtIni(cardType, extra);
}

// ---- Mode page

struct ModeCase {
    const char* what;
    // installed is a count: software keys are made for controllers 0 to installed - 1.
    int osId, mode, installed;
    bool uninstallDir;      // an installation is under way
    int recordState;        // of the current controller's record; -1: not present
    // The direction the page is entered from: 1 going forward, 1002 coming back.
    int entry;
    bool shown;
    // For a shown page this is both the scripted answer and the value expected back; otherwise it
    // is what the page returns by itself.
    int result;
    int modeAfter;
};

// Where the page is left out in InstallMode it returns its entry value, so the user keeps moving
// the same way; configuration and removal return 1 even when entered with 1002. In "95, removal
// chosen before" the page opens on its reset choice, nobody changes it, and the mode goes from
// DeinstallMode to InstallMode.
TEST(ModePage, ShownWhereTheUserHasAChoice)
{
    const ModeCase cases[] = {
        {"configuration", WinNT40, KonfigMode, 1, false, StateEnabled, 1002, false, 1, KonfigMode},
        {"removal", Win98, DeleteMode, 1, false, StateEnabled, 1002, false, 1, DeleteMode},
        {"NT 4.0 without controller", WinNT40, InstallMode, 0, false, -1, 1002, false, 1002, InstallMode},
        {"NT 3.51 without controller", WinNT351, InstallMode, 0, false, -1, 1, false, 1, InstallMode},
        {"NT 5.0 without controller", WinNT50, InstallMode, 0, false, -1, 1, true, 2, InstallMode},
        {"NT 4.0 with a controller", WinNT40, InstallMode, 1, false, StateEnabled, 1, true, 1002, InstallMode},
        {"95, installing a working controller", Win98, InstallMode, 1, true, StateEnabled, 1002, false, 1002, InstallMode},
        {"95, installing, controller disabled", Win98, InstallMode, 1, true, StateDisabled, 1, true, 1, InstallMode},
        {"95, installing, controller missing", Win98, InstallMode, 0, true, -1, 1, true, 1, InstallMode},
        {"95, nothing under way", Win98, InstallMode, 1, false, StateEnabled, 1, true, 1, InstallMode},
        {"95, removal chosen before", Win98, DeinstallMode, 1, true, StateEnabled, 1, true, 1, InstallMode},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.what);
        ControllerMachine machine(c.osId, IniFor(c.osId, "R3pci"));
        CControllerInfo& info = machine.Info();
        for (int i = 0; i < c.installed; ++i) machine.Install(i);
        // A filled szUninstDir is what marks an installation as under way.
        if (c.uninstallDir) strcpy(info.szUninstDir, "C:\\ZEVTMP");
        // The simulation has no slots here, so the record is written by hand, independently of the
        // software keys: "95, installing, controller missing" has neither, while a disabled
        // controller has both.
        info.CurrentCards[0].Present = c.recordState >= 0;
        info.CurrentCards[0].State = c.recordState >= 0 ? c.recordState : StateDefault;
        SetCurrentProgramMode(c.mode);
        // The radio choices outlive a visit, so without this a case would open with the choice of
        // the one before.
        ResetPageData();
        ScriptedPages pages;
        if (c.shown) pages.Expect(IDD_MODE, c.result);
        EXPECT_EQ(c.result, SelectInstallDeinstall(nullptr, c.entry));
        EXPECT_EQ(c.modeAfter, CurrentProgramMode());
        // The check on Pages() keeps a failed expectation, which does not stop the test, from
        // indexing an empty list.
        if (!c.shown || pages.Pages().empty()) continue;
        const PageData& page = pages.Pages()[0].data;
        EXPECT_EQ(Message(48), StaticText(page, 5000));
        EXPECT_EQ(Message(49), StaticText(page, 5001));
        EXPECT_EQ(Message(50), StaticText(page, 5002));
        EXPECT_EQ(613, page.helpMessage);
    }
}

TEST(ModePage, TheStoredChoiceSetsTheModeWhicheverWayThePageIsLeft)
{
    const struct { int choice; int result; int shownChoice; int mode; } visits[] = {
        {IDC_RADIO_DEINSTALL, 2, IDC_RADIO_INSTALL, DeinstallMode},    // cancelled: the mode is kept all the same
        {IDC_RADIO_INSTALL, 1002, IDC_RADIO_DEINSTALL, InstallMode},   // shown with the last choice
        {0, 1, IDC_RADIO_INSTALL, InstallMode},
        {IDC_RADIO_DEINSTALL, 1, IDC_RADIO_INSTALL, DeinstallMode},
    };
    // One machine serves all the visits because they build on each other: the second must open on
    // IDC_RADIO_DEINSTALL, which the first chose before cancelling, and the fourth on the install
    // choice that the third left alone.
    ControllerMachine machine(WinNT40, NtIni("R3pci"));
    machine.Install(0);
    SetCurrentProgramMode(InstallMode);
    int visit = 0;
    for (const auto& v : visits) {
        SCOPED_TRACE(++visit);
        ScriptedPages pages;
        pages.Expect(IDD_MODE, v.result, [&](PageData&) {
            // Runs while the page is open, in place of the user's click; 0 stands for a user who
            // touches nothing.
            if (v.choice) SetPageRadio(v.choice);
        });
        EXPECT_EQ(v.result, SelectInstallDeinstall(nullptr, 1));
        ASSERT_EQ(1u, pages.Pages().size());
        EXPECT_EQ(v.shownChoice, pages.Pages()[0].data.radios[RadioMode]);
        EXPECT_EQ(v.mode, CurrentProgramMode());
    }
}

// ---- Autostart page

TEST(AutostartPage, AsksOnlyWhenConfiguringAControllerThatLoadsFirmware)
{
    // Two separate reasons to leave the page out: the first three rows have the right card but the
    // wrong mode, the last has the right mode but a passive card.
    const struct { int mode; const char* cardType; } cases[] = {
        {InstallMode, "R3pci"}, {DeleteMode, "R3pci"}, {DeinstallMode, "R3pci"}, {KonfigMode, "KORVOpci"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cardType) + " in mode " + std::to_string(c.mode));
        ControllerMachine machine(WinNT40, NtIni(c.cardType));
        SetCurrentProgramMode(c.mode);
        ScriptedPages pages;  // none
        // The entry value comes back unchanged, so a user going back passes over the page instead
        // of being turned round.
        EXPECT_EQ(1002, SelectAutostart(nullptr, 1002));
        EXPECT_EQ(1, machine.Info().Autostart);
        EXPECT_EQ(0, machine.Info().Changed);
    }
}

// A change is kept only when the page is left with 1 and the value differs. From autostart 1,
// choosing off gives 0 and Changed 1; choosing on from 0 but cancelling leaves 0 and Changed 0.
// The title is message 46 with exactly one controller installed and 47 with none or two.
TEST(AutostartPage, ShowsTheSettingAndKeepsAChange)
{
    const struct {
        const char* what;
        int installed, autostart, choice, result;
        int title, shownChoice, autostartAfter, changed;
    } cases[] = {
        {"kept", 1, 1, 0, 1, 46, IDC_RADIO_AUTOSTART_ON, 1, 0},
        {"switched off", 2, 1, IDC_RADIO_AUTOSTART_OFF, 1, 47, IDC_RADIO_AUTOSTART_ON, 0, 1},
        {"switched on", 0, 0, IDC_RADIO_AUTOSTART_ON, 1, 47, IDC_RADIO_AUTOSTART_OFF, 1, 1},
        {"switched, then cancelled", 1, 0, IDC_RADIO_AUTOSTART_ON, 2, 46, IDC_RADIO_AUTOSTART_OFF, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ControllerMachine machine(WinNT40, NtIni("R3pci"));
        CControllerInfo& info = machine.Info();
        for (int i = 0; i < c.installed; ++i) machine.Install(i);
        info.Autostart = c.autostart;
        // Cleared after the set-up, so that a 1 afterwards can only come from the page.
        info.Changed = 0;
        SetCurrentProgramMode(KonfigMode);
        ScriptedPages pages;
        pages.Expect(IDD_AUTOSTART, c.result, [&](PageData&) {
            if (c.choice) SetPageRadio(c.choice);
        });
        EXPECT_EQ(c.result, SelectAutostart(nullptr, 1));
        EXPECT_EQ(c.autostartAfter, info.Autostart);
        EXPECT_EQ(c.changed, info.Changed);
        ASSERT_EQ(1u, pages.Pages().size());
        const PageData& page = pages.Pages()[0].data;
        EXPECT_EQ(Message(c.title), StaticText(page, 5000));
        EXPECT_EQ(Message(602), StaticText(page, 5005));
        EXPECT_EQ(602, page.helpMessage);
        EXPECT_EQ("disabled", StateOf(page, IDC_BACK));
        EXPECT_EQ(Message(86), FreeText(page, IDC_RADIO_AUTOSTART_ON));
        EXPECT_EQ(Message(85), FreeText(page, IDC_RADIO_AUTOSTART_OFF));
        EXPECT_EQ(c.shownChoice, page.radios[RadioAutostart]);
    }
}

// ---- Controller page

struct OfferCase {
    const char* what;
    int osId, mode;
    // What the libraries report, which is independent of what counts as installed.
    std::string slots;
    unsigned installed;     // bit i: controller i is installed
    int newRecord;          // a record in State New; -1: none
    int current;
    // The button expected to be checked: 455 + i for controller i, or IDC_RADIO_NEW_CONTROLLER.
    int choice;
    int help;
    bool icon, offersNew;
    // Expected state entries in the words of StateOf; "none" means the page set no entry for the
    // control.
    const char* back;
    const char* info;
};

// The proposal follows a fixed preference. With current controller 1 it is 455 + 1 = 456; a record
// in State New goes first, so record 2 gives 457 although controller 0 is current. A removal
// ignores such a record: record 0 is new, yet 456 is checked. With nothing reported on NT the new
// controller is proposed.
TEST(ControllerPage, WhatItOffers)
{
    const std::string two = Slot(0, 36) + Slot(1, 36);
    const OfferCase cases[] = {
        {"NT, nothing installed", WinNT40, InstallMode, "", 0, -1, 0, IDC_RADIO_NEW_CONTROLLER, 609, false, true,
         "none", "disabled,read-only"},
        {"NT, the second of two is current", WinNT40, InstallMode, two, 3, -1, 1, 456, 609, false, true, "none", "none"},
        {"NT configuration", WinNT40, KonfigMode, two, 3, -1, 0, 455, 609, false, true, "none", "none"},
        {"NT, a new record is proposed", WinNT40, InstallMode, Slot(0, 36), 1, 2, 0, 457, 609, false, true, "none",
         "none"},
        {"NT removal", WinNT40, DeleteMode, two, 3, 0, 1, 456, 616, true, false, "disabled", "none"},
        {"NT deinstallation", WinNT40, DeinstallMode, two, 3, 0, 1, 456, 616, true, false, "none", "none"},
        {"95 installation", Win98, InstallMode, two, 3, -1, 1, 456, 610, false, false, "none", "none"},
        {"95, a new record is proposed", Win98, KonfigMode, two, 3, 1, 0, 456, 610, false, false, "none", "none"},
        {"95 removal", Win98, DeleteMode, two, 3, -1, 1, 456, 617, true, false, "disabled", "none"},
    };
    for (const OfferCase& c : cases) {
        SCOPED_TRACE(c.what);
        ControllerMachine machine(c.osId, IniFor(c.osId, "R3pci"), c.slots);
        CControllerInfo& info = machine.Info();
        // The mask is read bit by bit: 3 installs controllers 0 and 1, 1 only controller 0.
        for (int i = 0; i < 4; ++i)
            if (c.installed & (1u << i)) machine.Install(i);
        // Changes the record alone; which controller is current is set separately on the next
        // line.
        if (c.newRecord >= 0) info.CurrentCards[c.newRecord].State = StateNew;
        info.SetCurCtrlToCtrl(c.current);
        SetCurrentProgramMode(c.mode);
        ResetPageData();
        ScriptedPages pages;
        // Cancelling ends the visit without taking a controller, so only the offer is tested.
        pages.Expect(IDD_CONTROLLER, 2);
        // With 0 the page does not ask whether the first controller is loaded, which has a test of
        // its own.
        int firstVisit = 0;
        EXPECT_EQ(2, SelectController(nullptr, 1, &firstVisit));
        ASSERT_EQ(1u, pages.Pages().size());
        const PageData& page = pages.Pages()[0].data;
        EXPECT_EQ(Message(33), StaticText(page, 5000));
        EXPECT_EQ(Message(34), GroupCaption(page, 3000));
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            // The name depends on the record having a type, not on the software key, so a
            // controller that is reported but not installed is named too. The name carries a
            // leading blank.
            EXPECT_EQ(info.CurrentCards[i].typ ? " R3 PCI" : "", StaticText(page, 5001 + i));
            // Only an installed controller can be clicked. The checked button may therefore be a
            // disabled one, as 457 is in the case with the new record at 2.
            EXPECT_EQ(c.installed & (1u << i) ? "enabled" : "disabled", StateOf(page, 455 + i));
        }
        EXPECT_EQ(c.choice, page.radios[RadioController]);
        EXPECT_EQ(c.help, page.helpMessage);
        EXPECT_EQ(c.icon, page.pageIcon);
        EXPECT_EQ(c.back, StateOf(page, IDC_BACK));
        EXPECT_EQ(c.info, StateOf(page, IDC_INFO));
        if (c.offersNew) {
            EXPECT_EQ("none", StateOf(page, IDC_RADIO_NEW_CONTROLLER));
            EXPECT_EQ(Message(87), FreeText(page, IDC_RADIO_NEW_CONTROLLER));
            EXPECT_EQ(" R3 PCI", StaticText(page, 5005));
            EXPECT_EQ(Message(35), GroupCaption(page, 3001));
        } else {
            // The button, its group and its card name go together; one left visible would stand
            // alone on the page.
            for (int control : {IDC_RADIO_NEW_CONTROLLER, 3001, 5005}) EXPECT_EQ("disabled,hidden", StateOf(page, control));
        }
    }
}

// Without a page the outcome depends on slot 0. On NT an empty slot is prepared as StateNew, an
// installed one is used, and one that is reported but not installed ends in message 1200 and
// result 2. On Windows 98 the same reported slot is accepted without a software key.
TEST(ControllerPage, APassiveCardHasNothingToChoose)
{
    const struct {
        const char* what;
        int osId;
        std::string slots;
        bool installed;
        int result;
        int stateAfter;
        int box;   // message shown, 0: none
    } cases[] = {
        {"NT, nothing installed: the slot is prepared", WinNT40, "", false, 1002, StateNew, 0},
        {"NT, installed", WinNT40, Slot(0, 27), true, 1002, StateEnabled, 0},
        {"95", Win98, Slot(0, 27), false, 1002, StateEnabled, 0},
        {"NT, the slot is taken but not installed", WinNT40, Slot(0, 27), false, 2, StateEnabled, 1200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ControllerMachine machine(c.osId, IniFor(c.osId, "KORVOpci"), c.slots);
        if (c.installed) machine.Install(0);
        SetCurrentProgramMode(InstallMode);
        ScriptedPages pages;  // none
        ScriptedUser user;
        // An answer is queued only where a box is due, and the number of boxes is checked below.
        if (c.box) user.Answer(kIdOk);
        int firstVisit = 0;
        EXPECT_EQ(c.result, SelectController(nullptr, 1002, &firstVisit));
        EXPECT_EQ(c.stateAfter, machine.Info().State);
        EXPECT_EQ(0, machine.Info().AktController);
        if (c.box) {
            ASSERT_EQ(1u, user.Boxes().size());
            EXPECT_EQ(Message(c.box), user.Boxes()[0].text);
        }
    }
}

TEST(ControllerPage, ANewControllerTakesTheFirstFreeSlot)
{
    // Slots 0 and 2 are taken, so the first free one is the gap at 1, not slot 3 after the last
    // controller.
    ControllerMachine machine(WinNT40, NtIni("R3pci"), Slot(0, 36) + Slot(2, 36));
    machine.Install(0);
    machine.Install(2);
    CControllerInfo& info = machine.Info();
    // Starts at 0 so that the 1 expected below proves the rights were established during this
    // visit.
    info.HasRegRight = 0;
    SetCurrentProgramMode(InstallMode);
    ScriptedPages pages;
    pages.Expect(IDD_CONTROLLER, 1, [](PageData&) { SetPageRadio(IDC_RADIO_NEW_CONTROLLER); });
    int firstVisit = 0;
    EXPECT_EQ(1, SelectController(nullptr, 1, &firstVisit));
    EXPECT_EQ(1, info.AktController);
    EXPECT_EQ(StateNew, info.State);
    // The free slot had no reported card, so the type has to come from setup.ini: R3pci is type
    // 36.
    EXPECT_EQ(36, info.CardType);
    EXPECT_EQ(1, info.HasRegRight);
}

TEST(ControllerPage, ANewControllerWithEverySlotTakenIsRefused)
{
    ControllerMachine machine(WinNT40, NtIni("R3pci"), Slot(0, 36) + Slot(1, 36) + Slot(2, 36) + Slot(3, 36));
    for (int i = 0; i < 4; ++i) machine.Install(i);
    CControllerInfo& info = machine.Info();
    // The last controller is made current instead of the first, so that a fall back to controller
    // 0 would be noticed.
    info.SetCurCtrlToCtrl(3);
    SetCurrentProgramMode(KonfigMode);
    ScriptedPages pages;
    // One page only: after the refusal the user is not asked again, and the 1 given on the page
    // becomes a 2 for the caller.
    pages.Expect(IDD_CONTROLLER, 1, [](PageData&) { SetPageRadio(IDC_RADIO_NEW_CONTROLLER); });
    ScriptedUser user;
    user.Answer(kIdOk);
    int firstVisit = 0;
    EXPECT_EQ(2, SelectController(nullptr, 1, &firstVisit));
    ASSERT_EQ(1u, user.Boxes().size());
    EXPECT_EQ(Message(1200), user.Boxes()[0].text);
    // The current controller stays as it was.
    EXPECT_EQ(3, info.AktController);
    EXPECT_EQ(StateEnabled, info.State);
}

TEST(ControllerPage, ANewControllerNeedsTheRightsToItsKeys)
{
    ControllerMachine machine(WinNT40, NtIni("R3pci"));
    CControllerInfo& info = machine.Info();
    // A software key that cannot be opened (the system refuses a path that begins with a
    // backslash); an administrator's locked key would be repaired by the key class instead.
    const std::string unusable = "\\SOFTWARE\\ZEV\\ISDN\\1";
    // Written after the machine has read its controllers, and before the page tries to open the
    // key for the new controller.
    strcpy(info.RegSoft, unusable.c_str());
    SetCurrentProgramMode(InstallMode);
    ScriptedPages pages;
    pages.Expect(IDD_CONTROLLER, 1, [](PageData&) { SetPageRadio(IDC_RADIO_NEW_CONTROLLER); });
    ScriptedUser user;
    user.Answer(kIdOk);
    int firstVisit = 0;
    EXPECT_EQ(2, SelectController(nullptr, 1, &firstVisit));
    // The failed opening is also recorded in the object, not just shown to the user.
    EXPECT_EQ(0, info.HasRegRight);
    ASSERT_EQ(1u, user.Boxes().size());
    std::string expected = Message(1021);
    // The message must contain %s: replace throws when handed the npos of a failed find.
    expected.replace(expected.find("%s"), 2, unusable);
    EXPECT_EQ(expected, user.Boxes()[0].text);
}

TEST(ControllerPage, ChoosingAnInstalledControllerMakesItCurrent)
{
    // The same button is chosen in each case; only leaving with 1 takes it over, while 1002 and 2
    // leave controller 0 current.
    const struct { int result; int current; } cases[] = {{1, 1}, {1002, 0}, {2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        ControllerMachine machine(WinNT40, NtIni("R3pci"), Slot(0, 36) + Slot(1, 36));
        machine.Install(0);
        machine.Install(1);
        CControllerInfo& info = machine.Info();
        SetCurrentProgramMode(KonfigMode);
        ResetPageData();
        ScriptedPages pages;
        pages.Expect(IDD_CONTROLLER, c.result, [](PageData&) { SetPageRadio(456); });
        int firstVisit = 0;
        EXPECT_EQ(c.result, SelectController(nullptr, 1, &firstVisit));
        EXPECT_EQ(c.current, info.AktController);
        // AktController counts from 0 but the name from 1, so index 1 is called "2".
        EXPECT_STREQ(c.current == 1 ? "2" : "1", info.CtrlName);
    }
}

// The flag is used up by the question: 1 becomes 0 and the next visit does not ask. A removal
// neither asks nor touches the flag, so it stays 1.
TEST(ControllerPage, TheFirstVisitAsksWhetherTheFirstControllerIsLoaded)
{
    const struct { int mode; int flag; int flagAfter; bool asked; } cases[] = {
        {InstallMode, 1, 0, true}, {KonfigMode, 1, 0, true}, {InstallMode, 0, 0, false},
        {DeleteMode, 1, 1, false}, {DeinstallMode, 1, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " flag " + std::to_string(c.flag));
        ControllerMachine machine(WinNT40, NtIni("R3pci"), Slot(0, 36));
        machine.Install(0);
        SetCurrentProgramMode(c.mode);
        // The log already holds what was written while the machine was set up; only text added
        // after this point counts.
        size_t before = machine.Log().Text().size();
        ScriptedPages pages;
        pages.Expect(IDD_CONTROLLER, 2);
        int firstVisit = c.flag;
        // The result is of no interest here, since the page is simply cancelled after the flag has
        // been handled.
        SelectController(nullptr, 1, &firstVisit);
        EXPECT_EQ(c.flagAfter, firstVisit);
        std::string log = machine.Log().Text().substr(before);
        EXPECT_EQ(c.asked, log.find("CCI IsCtrlLoaded 0") != std::string::npos) << log;
    }
}

// ---- Install path page

TEST(InstallPathPage, NotShownWhereThePathIsFixed)
{
    // The two rows differ in what fixes the path: a filled szUninstDir in a deinstallation, or a
    // passive card in a configuration.
    const struct { const char* what; int mode; const char* cardType; int type; bool uninstallDir; } cases[] = {
        {"deinstallation of an unfinished installation", DeinstallMode, "R3pci", 36, true},
        {"configuration of a passive card", KonfigMode, "KORVOpci", 27, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ControllerMachine machine(WinNT40, NtIni(c.cardType), Slot(0, c.type));
        if (c.uninstallDir) strcpy(machine.Info().szUninstDir, "C:\\ZEVTMP");
        SetCurrentProgramMode(c.mode);
        ScriptedPages pages;  // none
        // Entered with 1002 and still answered with 1: unlike the autostart page, this one goes
        // forward from either side when it is left out.
        EXPECT_EQ(1, InstallPath(nullptr, 1002));
    }
}

// The value of message name in the controller's software key.
void SetSoftwareValue(const CControllerInfo& info, int name, const std::string& text)
{
    // The key has to exist before RegOpenKeyExA, which opens but does not create.
    zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, info.RegSoft);
    HKEY key;
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, info.RegSoft, 0, KEY_SET_VALUE, &key));
    // The value's name is itself a message text, looked up by its number. The size includes the
    // terminating null, as REG_SZ data requires.
    RegSetValueExA(key, Message(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
}

struct PathPageCase {
    const char* what;
    int mode;
    const char* cardType;
    // The number of controllers reported, filling the slots from 0 upwards.
    int present;
    const char* installPath;
    bool softwareValue;     // the software names its directory
    std::vector<int> texts; // 5000, 5001, 5002 (0: empty)
    int list, help;
    bool icon;
    const char* edit;       // state of the path field
    const char* browse;
    const char* back;
    const char* shownPath;
};

// The path is locked when the software's own value names the same directory: the field turns
// read-only and browsing is disabled. "C:\\Other" has no such value and stays open to change even
// in a configuration. In a removal the texts depend on the count: two controllers give 13, 15 and
// an empty third text, the only one gives 14, 15 and 16.
TEST(InstallPathPage, WhatItShows)
{
    const PathPageCase cases[] = {
        {"installation", InstallMode, "R3pci", 0, "", false, {10, 11, 12}, 12, 604, false, "none", "none", "none",
         "C:\\ZEV\\ISDN"},
        {"configuration of installed software", KonfigMode, "R3pci", 1, "C:\\ZEV\\ISDN", true, {10, 11, 12}, 12, 604,
         false, "enabled,read-only", "disabled", "none", "C:\\ZEV\\ISDN"},
        {"a path the software does not name", KonfigMode, "R3pci", 1, "C:\\Other", false, {10, 11, 12}, 12, 604, false,
         "none", "none", "none", "C:\\Other"},
        {"removal of one of two", DeleteMode, "R3pci", 2, "C:\\ZEV\\ISDN", true, {13, 15, 0}, 16, 605, true,
         "enabled,read-only", "disabled", "none", "C:\\ZEV\\ISDN"},
        {"removal of the only one", DeinstallMode, "R3pci", 1, "C:\\ZEV\\ISDN", true, {14, 15, 16}, 16, 605, true,
         "enabled,read-only", "disabled", "none", "C:\\ZEV\\ISDN"},
        {"removal of a passive card", DeleteMode, "KORVOpci", 1, "C:\\ZEV\\ISDN", true, {14, 15, 16}, 16, 605, true,
         "enabled,read-only", "disabled", "disabled", "C:\\ZEV\\ISDN"},
        {"deinstallation of a passive card", DeinstallMode, "KORVOpci", 1, "C:\\ZEV\\ISDN", true, {14, 15, 16}, 16, 605,
         true, "enabled,read-only", "disabled", "none", "C:\\ZEV\\ISDN"},
    };
    for (const PathPageCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Keeps the simulated type in step with the card type in setup.ini: 36 for R3pci, 27 for
        // the passive KORVOpci.
        int type = std::string(c.cardType) == "R3pci" ? 36 : 27;
        std::string slots;
        for (int i = 0; i < c.present; ++i) slots += Slot(i, type);
        ControllerMachine machine(WinNT40, NtIni(c.cardType), slots);
        CControllerInfo& info = machine.Info();
        strcpy(info.szInstallPath, c.installPath);
        // The registry value ends in a backslash and szInstallPath does not; the page must still
        // see them as one directory. It is written after the machine is made because the key's
        // path comes from info.
        if (c.softwareValue) SetSoftwareValue(info, 2026, std::string(c.installPath) + "\\");
        SetCurrentProgramMode(c.mode);
        ScriptedPages pages;
        // Cancelled, so the path shown can be told from the path stored: in the first case the
        // field proposes C:\ZEV\ISDN while szInstallPath stays empty.
        pages.Expect(IDD_INSTALL_PATH, 2);
        EXPECT_EQ(2, InstallPath(nullptr, 1));
        ASSERT_EQ(1u, pages.Pages().size());
        const PageData& page = pages.Pages()[0].data;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(c.texts[i] ? Message(c.texts[i]) : "", StaticText(page, 5000 + i)) << i;
        EXPECT_EQ(Message(c.list), StaticText(page, 5005));
        EXPECT_EQ(c.help, page.helpMessage);
        EXPECT_EQ(c.icon, page.pageIcon);
        EXPECT_EQ(c.edit, StateOf(page, IDC_EDIT_PATH));
        EXPECT_EQ(c.browse, StateOf(page, IDC_BROWSE));
        EXPECT_EQ(c.back, StateOf(page, IDC_BACK));
        EXPECT_EQ(c.shownPath, EditText(page, IDC_EDIT_PATH));
        EXPECT_EQ(c.installPath, std::string(info.szInstallPath));  // cancelled: nothing stored
    }
}

// Blanks, tabs and line ends go from the whole path, inside as well as at the ends: " C:\ZEV 2\IS
// DN\t" becomes "C:\ZEV2\ISDN". Only then is it compared with the old path, ignoring letter case.
// When they are equal the old spelling stays and Changed remains 0.
TEST(InstallPathPage, StoresTheEnteredPathWithoutBlanks)
{
    const struct { const char* entered; const char* before; int result; const char* stored; int changed; } cases[] = {
        {" C:\\ZEV 2\\IS DN\t", "C:\\ZEV\\ISDN", 1, "C:\\ZEV2\\ISDN", 1},
        {"c:\\zev\\isdn", "C:\\ZEV\\ISDN", 1, "C:\\ZEV\\ISDN", 0},      // other letter case only
        {"C:\\ZEV\\IS DN\r\n", "c:\\zev\\isdn", 1, "c:\\zev\\isdn", 0},  // the same once the blanks are gone
        {"D:\\NEW", "", 1, "D:\\NEW", 1},
        {"D:\\NEW", "C:\\OLD", 2, "C:\\OLD", 0},
        {"D:\\NEW", "C:\\OLD", 1002, "C:\\OLD", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entered);
        ControllerMachine machine(WinNT40, NtIni("R3pci"), Slot(0, 36));
        CControllerInfo& info = machine.Info();
        strcpy(info.szInstallPath, c.before);
        // Cleared so that a 1 below can only come from the page storing a new path.
        info.Changed = 0;
        SetCurrentProgramMode(KonfigMode);
        ScriptedPages pages;
        pages.Expect(IDD_INSTALL_PATH, c.result, [&](PageData&) { SetPageEditText(IDC_EDIT_PATH, c.entered); });
        EXPECT_EQ(c.result, InstallPath(nullptr, 1));
        EXPECT_STREQ(c.stored, info.szInstallPath);
        EXPECT_EQ(c.changed, info.Changed);
    }
}

TEST(InstallPathPage, AsksAgainUntilThePathIsAccepted)
{
    ControllerMachine machine(WinNT40, NtIni("R3pci"));
    CControllerInfo& info = machine.Info();
    SetCurrentProgramMode(InstallMode);
    // Path() is joined without a separator, so it has to end in a backslash. The target lies
    // within the test's own directory.
    std::string target = machine.Medium().Dir().Path() + "Target";
    ScriptedPages pages;
    // The two visits are used in order: the first enters a path without a drive and is refused,
    // the second one that is accepted.
    pages.Expect(IDD_INSTALL_PATH, 1, [](PageData&) { SetPageEditText(IDC_EDIT_PATH, "ZEV\\ISDN"); });
    pages.Expect(IDD_INSTALL_PATH, 1, [&](PageData&) { SetPageEditText(IDC_EDIT_PATH, target.c_str()); });
    ScriptedUser user;
    user.Answer(kIdOk);
    // Both visits happen inside this single call; the caller sees only the result of the accepted
    // one.
    EXPECT_EQ(1, InstallPath(nullptr, 1));
    ASSERT_EQ(1u, user.Boxes().size());
    EXPECT_EQ(Message(1010), user.Boxes()[0].text);  // a path without drive
    ASSERT_EQ(2u, pages.Pages().size());
    const PageData& again = pages.Pages()[1].data;
    EXPECT_EQ(Message(10), StaticText(again, 5000));
    EXPECT_EQ("C:\\ZEV\\ISDN", EditText(again, IDC_EDIT_PATH));  // the proposal again
    EXPECT_EQ(target, info.szInstallPath);
    EXPECT_EQ(1, info.Changed);
}

struct RedetectCase {
    const char* what;
    int osId;
    const char* cardType;
    std::string extraSetup;
    // What the libraries report when the machine starts and what they report once the page looks
    // again.
    std::string slotsBefore, slotsAfter;
    int state;                  // of the current controller before the page
    int errorId;                // pending before the page
    bool detectedAgain;
    // The dialogs expected, in this order; empty when the visit ends without a page.
    std::vector<int> shownPages;
    int box;                    // 0: none; 2118 asked plainly, -2118 with the prefix of 2119
    int result;
    int errorAfter;
};

// Looking again happens for a disabled controller, or for a new one with an error pending. If it
// is still disabled, an R3 card gets its report; then Windows 98 goes back and NT goes on to the
// path. If it is gone, Windows 98 asks unless Debug=1 is set, and NT goes straight to the path.
// Answering No means 1002 for the R3 card and 2 for the passive one.
TEST(InstallPathPage, ADisabledControllerIsLookedForAgain)
{
    const std::string disabled36 = Slot(0, 36, "Disabled=1\r\n");
    // Present=0 keeps the section in the simulation but makes the controller count as gone, in
    // contrast to Disabled=1, where it is still found.
    const std::string gone = Slot(0, 36, "Present=0\r\n");
    const RedetectCase cases[] = {
        {"95, still disabled: its report, then back", Win98, "R3pci", "", disabled36, disabled36, StateDisabled, 0, true,
         {IDD_CONTROLLER_INFO}, 0, 1002, 0},
        {"NT, still disabled: its report, then the page", WinNT40, "R3pci", "", disabled36, disabled36, StateDisabled, 0,
         true, {IDD_CONTROLLER_INFO, IDD_INSTALL_PATH}, 0, 2, 0},
        {"95 passive, still disabled: back without report", Win98, "KORVOpci", "", Slot(0, 27, "Disabled=1\r\n"),
         Slot(0, 27, "Disabled=1\r\n"), StateDisabled, 0, true, {}, 0, 1002, 0},
        {"95, working again: the page", Win98, "R3pci", "", disabled36, Slot(0, 36), StateDisabled, 0, true,
         {IDD_INSTALL_PATH}, 0, 2, 0},
        {"95, gone: asked, then back", Win98, "R3pci", "", disabled36, gone, StateDisabled, 0, true, {}, 2118, 1002, 0},
        {"95 passive, gone: asked, then cancel", Win98, "KORVOpci", "", Slot(0, 27, "Disabled=1\r\n"),
         Slot(0, 27, "Present=0\r\n"), StateDisabled, 0, true, {}, -2118, 2, 0},
        {"95, gone, debug setting: the page", Win98, "R3pci", "Debug=1\r\n", disabled36, gone, StateDisabled, 0, true,
         {IDD_INSTALL_PATH}, 0, 2, 0},
        {"NT, gone: the page", WinNT40, "R3pci", "", disabled36, gone, StateDisabled, 0, true, {IDD_INSTALL_PATH}, 0, 2,
         0},
        {"a new controller with an error pending", WinNT40, "R3pci", "", "", "", StateNew, 3007, true,
         {IDD_INSTALL_PATH}, 0, 2, 3007},
        {"a new controller without error", WinNT40, "R3pci", "", "", "", StateNew, 0, false, {IDD_INSTALL_PATH}, 0, 2, 0},
        {"an enabled controller", WinNT40, "R3pci", "", Slot(0, 36), Slot(0, 36), StateEnabled, 3007, false,
         {IDD_INSTALL_PATH}, 0, 2, 3007},
    };
    for (const RedetectCase& c : cases) {
        SCOPED_TRACE(c.what);
        ControllerMachine machine(c.osId, IniFor(c.osId, c.cardType, c.extraSetup), c.slotsBefore);
        CControllerInfo& info = machine.Info();
        // Set by hand because rows such as the new controller have no slot that could bring the
        // state along.
        info.State = c.state;
        info.SetErrorID(c.errorId);
        // Placed after the start-up reading and before the page: the object still holds the old
        // slots, and only a new detection sees the new ones.
        machine.Simulate(c.slotsAfter);
        SetCurrentProgramMode(InstallMode);
        size_t before = machine.Log().Text().size();
        ScriptedPages pages;
        // The report is confirmed with 1 so that the flow can go on; c.result is the answer to the
        // path page alone.
        for (int page : c.shownPages) pages.Expect(page, page == IDD_CONTROLLER_INFO ? 1 : c.result);
        ScriptedUser user;
        if (c.box) user.Answer(kIdNo);
        // Has to exist before the call, since the wait window is gone again by the time it
        // returns.
        zevtest::WaitWindowTexts waits;
        EXPECT_EQ(c.result, InstallPath(nullptr, 1));
        // While the controllers are looked for again, the wait window names the controller.
        if (c.detectedAgain)
            EXPECT_EQ(std::vector<std::string>{Filled(Message(67), 1)}, waits.Texts());
        else
            EXPECT_TRUE(waits.Texts().empty());
        // Compares the order as well as the set: on NT the report must come before the path page.
        EXPECT_EQ(c.shownPages, pages.TemplateNumbers());
        EXPECT_EQ(c.errorAfter, info.GetErrorID());
        EXPECT_EQ(0, info.AktController);
        std::string log = machine.Log().Text().substr(before);
        // Start-up reads the controllers too, so only the log after the call tells whether they
        // were read again.
        EXPECT_EQ(c.detectedAgain, log.find("CCI InitCurrentCards") != std::string::npos) << log;
        if (c.box) {
            ASSERT_EQ(1u, user.Boxes().size());
            // The sign chooses the prefix: -2118 expects message 2119 directly followed by 2118,
            // and 2118 expects that text alone.
            std::string expected = (c.box < 0 ? Message(2119) : "") + Message(2118);
            EXPECT_EQ(expected, user.Boxes()[0].text);
        }
    }
}

// ---- Closing pages

TEST(DeleteSuccessPage, NamesTheRemovedController)
{
    ControllerMachine machine(WinNT40, NtIni("R3pci"));
    // Only the number is needed, no record: index 2 must appear as "Controller : 3".
    machine.Info().AktController = 2;
    SetCurrentProgramMode(DeleteMode);
    ScriptedPages pages;
    pages.Expect(IDD_DELETE_SUCCESS, 1002);
    EXPECT_EQ(1002, ShowDeleteSuccess(nullptr));
    ASSERT_EQ(1u, pages.Pages().size());
    const PageData& page = pages.Pages()[0].data;
    EXPECT_EQ("Controller : 3", StaticText(page, 5000));
    EXPECT_EQ(Message(79), StaticText(page, 5001));
    EXPECT_EQ(615, page.helpMessage);
}

struct InfoCase {
    const char* what;
    int osId, mode;
    std::string more;          // added to the simulation of controller 2
    // Two separate reasons not to restart the driver: files still in use, or a restart already
    // done.
    bool filesInUse, startedAgain;
    // shown is the page, asked the question whether the controller is loaded, restarted the
    // restart of the driver that may follow it.
    bool shown, asked, restarted;
};

// The driver is asked and restarted only on NT, only when installing or configuring, and only when
// no files are in use and no restart has been done. Files in use also leave out the page. A CAPI
// that does not answer stops the restart but not the report.
TEST(ControllerInfoPage, TheDriverTakesTheSettingsBeforeTheReport)
{
    const InfoCase cases[] = {
        {"NT installation", WinNT40, InstallMode, "", false, false, true, true, true},
        {"NT configuration, CAPI not answering", WinNT40, KonfigMode, "[Capi]\r\nUnavailable=1\r\n", false, false, true,
         true, false},
        {"NT, files in use wait for the restart", WinNT40, InstallMode, "", true, false, false, false, false},
        {"NT, driver started again already", WinNT40, KonfigMode, "", false, true, true, false, false},
        {"NT removal", WinNT40, DeleteMode, "", false, false, true, false, false},
        {"95 installation", Win98, InstallMode, "", false, false, true, false, false},
    };
    for (const InfoCase& c : cases) {
        SCOPED_TRACE(c.what);
        ControllerMachine machine(c.osId, IniFor(c.osId, "R3pci"), Slot(0, 36) + Slot(1, 36) + c.more);
        CControllerInfo& info = machine.Info();
        // Controller 1 instead of the default 0, so that the log line and the report prove the
        // current controller was used: index 1 in the log, number 2 in the report.
        info.SetCurCtrlToCtrl(1);
        info.m_FileInUseResult = c.filesInUse;
        info.DriverStartedAgain = c.startedAgain;
        SetCurrentProgramMode(c.mode);
        size_t before = machine.Log().Text().size();
        ScriptedPages pages;
        if (c.shown) pages.Expect(IDD_CONTROLLER_INFO, 1);
        // The result is 1 in each row, even when files in use keep the page from being shown.
        EXPECT_EQ(1, ShowControllerInfo(nullptr));
        std::string log = machine.Log().Text().substr(before);
        EXPECT_EQ(c.asked, log.find("CCI IsCtrlLoaded 1") != std::string::npos) << log;
        EXPECT_EQ(c.restarted, log.find("RestartDriver") != std::string::npos) << log;
        if (c.asked && !c.restarted) {
            // Once from the question itself, once from the page.
            std::string line = Message(1034) + "\n";
            size_t first = log.find(line);
            // Stops here when the line is absent; otherwise the next search would start from a
            // position computed out of npos.
            ASSERT_NE(std::string::npos, first) << log;
            // The second search starts behind the first hit, so one line cannot count twice.
            EXPECT_NE(std::string::npos, log.find(line, first + line.size())) << log;
        }
        if (!c.shown || pages.Pages().empty()) continue;
        // Position 0 is required: the report has to begin with the controller's number, not merely
        // contain it.
        EXPECT_EQ(0u, std::string(pages.Pages()[0].data.report).find("Controller\t: 2\n"));
    }
}

// ---- What every page does

struct LogCase {
    const char* name;
    int osId, mode;
    int page;
    int result;
    // The word logged for the result: ok for 1, cancel for 2, back for 1002.
    const char* word;
    // Wraps the call, because the pages take different arguments and the loop needs one form.
    std::function<int()> call;
};

TEST(ChoosingPages, LogTheirNameAndResultAndLeaveThePageDataClear)
{
    const LogCase cases[] = {
        {"* SelectInstallDeinstall() *", WinNT40, InstallMode, IDD_MODE, 1, "ok",
         [] { return SelectInstallDeinstall(nullptr, 1); }},
        {"* SelectAutostart() *", WinNT40, KonfigMode, IDD_AUTOSTART, 2, "cancel",
         [] { return SelectAutostart(nullptr, 1); }},
        {"* SelectController() *", WinNT40, InstallMode, IDD_CONTROLLER, 1002, "back", [] {
             // The flag lives only for this call; 0 keeps the question about the loaded controller
             // out of the visit.
             int firstVisit = 0;
             return SelectController(nullptr, 1, &firstVisit);
         }},
        {"* InstallPath() *", WinNT40, KonfigMode, IDD_INSTALL_PATH, 1002, "back", [] { return InstallPath(nullptr, 1); }},
        {"* ShowDeleteSuccess() *", WinNT40, DeleteMode, IDD_DELETE_SUCCESS, 1002, "back",
         [] { return ShowDeleteSuccess(nullptr); }},
        {"* ShowControllerInfo() *", Win98, KonfigMode, IDD_CONTROLLER_INFO, 1, "ok",
         [] { return ShowControllerInfo(nullptr); }},
    };
    for (const LogCase& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerMachine machine(c.osId, IniFor(c.osId, "R3pci"), Slot(0, 36));
        machine.Install(0);
        SetCurrentProgramMode(c.mode);
        // Starts from clear data, so that whatever is found afterwards was left by the page under
        // test.
        ClearPageData();
        ScriptedPages pages;
        pages.Expect(c.page, c.result);
        EXPECT_EQ(c.result, c.call());
        std::string log = machine.Log().Text();
        // The added line feed makes the name match only where it ends its line.
        size_t name = log.find(std::string(c.name) + "\n");
        ASSERT_NE(std::string::npos, name) << log;
        // The search begins at the name, so the word must follow it, and the line feeds on both
        // sides demand a line of its own: "ok" inside another word does not count.
        EXPECT_NE(std::string::npos, log.find(std::string("\n") + c.word + "\n", name)) << log;
        // Since a page clears the shared data when it returns, the other tests read its contents
        // from the copy in ScriptedPages. Fixed texts must be empty strings; in the free texts and
        // states, control number 0 marks an unused entry.
        for (const PageText& text : g_PageData.statics) EXPECT_STREQ("", text.text) << text.control;
        for (const PageText& text : g_PageData.freeTexts) EXPECT_EQ(0, text.control);
        for (const PageControlState& state : g_PageData.states) EXPECT_EQ(0, state.control);
        EXPECT_EQ(0, g_PageData.helpMessage);
    }
}

}  // namespace
