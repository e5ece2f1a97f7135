// The pages met with the real mouse and keyboard: each page operation runs for real (its
// dialog from the program's resources, in the test's thread), and the user's clicks and keys
// go through the system's input queue (SendInput) into the page's own message loop. What the
// click chose is then read from the controller info object, as the sequence reads it.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "app/pagedata.h"
#include "app/pages.h"
#include "app/res/resource.h"
#include "infra/environment.h"
#include "model/controllerinfo.h"
#include "pagefixture.h"
#include "realpages.h"
#include "support/realinput.h"
#include "support/testutil.h"

using zevtest::ControllerMachine;
using zevtest::NtIni;
using zevtest::RealPages;
using zevtest::ScriptedUser;
using zevtest::Slot;
using zevtest::Win9xIni;

namespace {

void ClickOn(HWND page, int control) { zevtest::MouseClickOn(GetDlgItem(page, control)); }

// A step of the user: a click with the mouse on a control of the page.
RealPages::Step Click(int control)
{
    return [control](HWND page) { ClickOn(page, control); };
}

// What the user sees on the page before a click: which controller choice is checked, which of
// them can be clicked.
struct ControllerChoices {
    int checked = 0;
    bool enabled[5] = {};
};

RealPages::Step LookAtChoices(ControllerChoices& seen)
{
    return [&seen](HWND page) {
        seen.checked = zevtest::CheckedIn(page, IDC_RADIO_CONTROLLER1, IDC_RADIO_NEW_CONTROLLER);
        for (int i = 0; i < 5; ++i) seen.enabled[i] = IsWindowEnabled(GetDlgItem(page, IDC_RADIO_CONTROLLER1 + i)) != FALSE;
    };
}

int RunControllerPage(RealPages& pages, int entry = 1)
{
    int firstVisit = 0;
    return pages.Run([&] { return SelectController(nullptr, entry, &firstVisit); });
}

// Windows NT 4.0, one controller in slot 1 that the library reports but that is not installed:
// the page proposes it (checked, but it cannot be clicked). A click on "new controller" must
// win: the new controller goes into the first free slot, not into controller 1's.
TEST(ControllerPageInput, AClickOnNewControllerWinsOverADisabledCheckedController)
{
    ControllerMachine machine(WinNT40, NtIni("R3pci"), Slot(0, 36));
    CControllerInfo& info = machine.Info();
    SetCurrentProgramMode(InstallMode);
    ResetPageData();
    ControllerChoices before;
    RealPages pages;
    pages.Then(LookAtChoices(before)).Then(Click(IDC_RADIO_NEW_CONTROLLER)).Then(Click(IDC_NEXT));
    EXPECT_EQ(1, RunControllerPage(pages));
    ASSERT_EQ(IDC_RADIO_CONTROLLER1, before.checked) << "not the situation of the test";
    ASSERT_FALSE(before.enabled[0]);
    EXPECT_EQ(1, info.AktController) << "the new controller went into another controller's slot";
    EXPECT_EQ(StateNew, info.State);
    EXPECT_STREQ("2", info.CtrlName);
}

// Windows 98, removal: two controllers reported, the first not installed (it is proposed, but
// cannot be clicked), the second installed. A click on controller 2 makes it the one removed.
TEST(ControllerPageInput, AClickOnControllerTwoWinsOverADisabledCheckedControllerOne)
{
    for (int mode : {DeleteMode, DeinstallMode}) {
        SCOPED_TRACE(mode);
        ControllerMachine machine(Win98, Win9xIni("R3pci"), Slot(0, 36) + Slot(1, 36));
        machine.Install(1);
        CControllerInfo& info = machine.Info();
        info.SetCurCtrlToCtrl(0);
        SetCurrentProgramMode(mode);
        ResetPageData();
        ControllerChoices before;
        RealPages pages;
        pages.Then(LookAtChoices(before)).Then(Click(456)).Then(Click(IDC_NEXT));
        EXPECT_EQ(1, RunControllerPage(pages));
        ASSERT_EQ(IDC_RADIO_CONTROLLER1, before.checked) << "not the situation of the test";
        ASSERT_FALSE(before.enabled[0]);
        ASSERT_TRUE(before.enabled[1]);
        EXPECT_EQ(1, info.AktController) << "the removal would take controller 1";
    }
}

// Back from the pages after the controller page (the protocol page has kept the new
// controller in its record), and "new controller" chosen again: the record made a moment ago
// is taken again; no second record in State New, no gap between the controllers. Controller 1
// chosen instead: the new one's record is free again.
TEST(ControllerPageInput, AfterBackTheNewControllerBegunIsTakenAgainOrLeftNoRecord)
{
    const struct {
        const char* what;
        int secondChoice;
        int current;
        int present;  // records present afterwards
    } cases[] = {
        {"new controller again", IDC_RADIO_NEW_CONTROLLER, 1, 2},
        {"controller 1 instead", IDC_RADIO_CONTROLLER1, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ControllerMachine machine(WinNT40, NtIni("R3pci"), Slot(0, 36));
        machine.Install(0);
        CControllerInfo& info = machine.Info();
        SetCurrentProgramMode(InstallMode);
        ResetPageData();
        {
            RealPages pages;
            pages.Then(Click(IDC_RADIO_NEW_CONTROLLER)).Then(Click(IDC_NEXT));
            ASSERT_EQ(1, RunControllerPage(pages));
        }
        ASSERT_EQ(1, info.AktController);
        info.SetCurrentCardToCurCtrl(info.AktController);  // as the protocol page keeps the choice
        {
            RealPages pages;
            pages.Then(Click(c.secondChoice)).Then(Click(IDC_NEXT));
            ASSERT_EQ(1, RunControllerPage(pages, 1002));
        }
        EXPECT_EQ(c.current, info.AktController) << "another record was taken";
        EXPECT_EQ(c.current == 1 ? StateNew : StateEnabled, info.State);
        int present = 0, inStateNew = 0;
        for (const CurrentCard& record : info.CurrentCards) {
            present += record.Present ? 1 : 0;
            inStateNew += record.Present && record.State == StateNew ? 1 : 0;
        }
        EXPECT_EQ(c.present, present);
        EXPECT_EQ(c.current == 1 ? 1 : 0, inStateNew);
        EXPECT_TRUE(info.CurrentCards[0].Present);
    }
}

// The first installation on Windows NT: the page opens with the focus on the checked "new
// controller" (the controllers above it cannot be chosen), so that Enter goes on at once.
TEST(ControllerPageInput, OpensWithTheFocusOnTheCheckedChoiceAndEnterGoesOn)
{
    ControllerMachine machine(WinNT40, NtIni("R3pci"));
    SetCurrentProgramMode(InstallMode);
    ResetPageData();
    HWND focus = nullptr, expected = nullptr;
    RealPages pages;
    pages.Then([&](HWND page) {
        focus = GetFocus();
        expected = GetDlgItem(page, IDC_RADIO_NEW_CONTROLLER);
        zevtest::BringToForeground(page);
        zevtest::PressKey(VK_RETURN);
    });
    EXPECT_EQ(1, RunControllerPage(pages));
    EXPECT_EQ(expected, focus);
    EXPECT_EQ(StateNew, machine.Info().State);
}

// The closing page of a removal that is done: Escape (the page has no Cancel) confirms it as
// Next does; Back goes back.
TEST(DeleteSuccessPageInput, EscapeConfirmsTheRemovalThatIsDoneAndBackGoesBack)
{
    ControllerMachine machine(WinNT40, NtIni("R3pci"), Slot(0, 36) + Slot(1, 36));
    SetCurrentProgramMode(DeleteMode);
    const struct {
        const char* what;
        RealPages::Step act;
        int result;
    } cases[] = {
        {"Escape", [](HWND page) {
             zevtest::BringToForeground(page);
             zevtest::PressKey(VK_ESCAPE);
         }, 1},
        {"Back", Click(IDC_BACK), 1002},
        {"Next", Click(IDC_NEXT), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedUser user;  // no question: the removal is not to be cancelled any more
        bool offersCancel = true;
        RealPages pages;
        pages.Then([&](HWND page) { offersCancel = GetDlgItem(page, IDC_CANCEL_PAGE) != nullptr; }).Then(c.act);
        EXPECT_EQ(c.result, pages.Run([] { return ShowDeleteSuccess(nullptr); }));
        EXPECT_FALSE(offersCancel);
        EXPECT_TRUE(user.Boxes().empty());
    }
}

// The access key of Next on the autostart page, in both languages: Alt and the letter of
// "Next" leaves the page with the setting as it was (an option of the same letter would be
// chosen instead, and the page would stay).
TEST(AutostartPageInput, TheAccessKeyOfNextGoesOnAndKeepsTheSetting)
{
    const struct { const char* language; char next; } cases[] = {{"english", 'N'}, {"deutsch", 'W'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        ControllerMachine machine(WinNT40, NtIni("R3pci", std::string("Language=") + c.language + "\r\n"));
        machine.Install(0);
        CControllerInfo& info = machine.Info();
        info.Autostart = 1;
        info.Changed = 0;
        SetCurrentProgramMode(KonfigMode);
        ResetPageData();
        std::string nextText;
        RealPages pages;
        pages.Then([&](HWND page) {
            nextText = zevtest::Text(page, IDC_NEXT);
            zevtest::BringToForeground(page);
            zevtest::PressAltKey(c.next);
        });
        EXPECT_EQ(1, pages.Run([] { return SelectAutostart(nullptr, 1); }));
        EXPECT_EQ(c.next, zevtest::AccessKeyOf(nextText)) << nextText;
        EXPECT_EQ(1, info.Autostart);
        EXPECT_EQ(0, info.Changed);
    }
}

}  // namespace
