// The wizard's dialog procedure on the real page templates, shown for real in the test's thread:
// the page data goes into the controls, the user's input comes back, and the common buttons,
// links, markers and help behave as the pages rely on.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/dialogs.h"
#include "app/pagedata.h"
#include "app/res/resource.h"
#include "app/services/msgbox.h"
#include "app/services/waitwindow.h"
#include "app/stage/mainwnd.h"
#include "app/stage/picture.h"
#include "infra/environment.h"
#include "infra/msgboxseam.h"
#include "infra/msglookup.h"
#include "model/controllerinfo.h"
#include "model/ctrltypes.h"
#include "realpages.h"
#include "support/testmedium.h"

using zevtest::Click;
using zevtest::ListEntries;
using zevtest::RealPages;
using zevtest::ScriptedUser;
using zevtest::TestMedium;
using zevtest::Text;

namespace {

std::string Message(int id) { return GetStringByID(static_cast<unsigned>(id)); }

HINSTANCE Instance() { return GetModuleHandleA(nullptr); }

// The pages of the wizard (the help dialog, the logos and the wait window have procedures of
// their own).
const int kPageTemplates[] = {IDD_WELCOME, IDD_INSTALL_PATH, IDD_PROTOCOL3, IDD_IO_IRQ, IDD_CONTROLLER,
                              IDD_DELETE_SUCCESS, IDD_MODE, IDD_AUTOSTART, IDD_SPID_DN, IDD_CONTROLLER_INFO,
                              IDD_PROTOCOL5};

// The arguments of one call to RecordReport, kept so that a test can compare them after the page
// has closed.
struct ReportCall {
    HWND parent;
    int index;
    bool refresh;
};
// Both are globals because RecordReport and CountBeep are handed over as plain function pointers
// and cannot carry a fixture's state. The fixture clears them before each test; a test that loops
// over cases clears them again for each case.
std::vector<ReportCall> g_Reports;
int g_Beeps;
void CountBeep() { ++g_Beeps; }
// As the real report does: a page of its own with its help message, recorded as current.
int RecordReport(HWND parent, int index, bool refresh)
{
    g_Reports.push_back({parent, index, refresh});
    // These two calls upset the page's state on purpose. The Info button test expects its own help
    // message 609 and its own window as the current dialog after the click, which can hold only if
    // the page procedure puts both back.
    SetHelpMessage(606);
    SetCurrentDialog(nullptr);
    return 1;
}

// A medium for Windows NT whose setup card type is set, so that the pages have their product
// title; in InstallMode. The beeps are counted and the controller report is recorded.
class WizardPage : public ::testing::Test {
protected:
    WizardPage() : m_Medium(WinNT40)
    {
        SetCurrentProgramMode(InstallMode);
        // The setup card type must be a record of this medium's own type table, so it is looked up
        // there by key name. ProductTitle() takes the caption expected on the pages from the same
        // record.
        Info().m_SetupCardType = Info().m_pTypeTable->FindTypeByKeyName("R3pci");
        g_Reports.clear();
        g_Beeps = 0;
        SetBeeper(CountBeep);
        SetControllerReportShower(RecordReport);
    }
    // The two functions were installed outside the fixture object, so they are taken out here;
    // otherwise a later test would still reach the counter and the recorder of this one.
    ~WizardPage() override
    {
        SetBeeper(nullptr);
        SetControllerReportShower(nullptr);
    }
    CControllerInfo& Info() { return m_Medium.Info(); }
    const TestMedium& Medium() const { return m_Medium; }
    std::string ProductTitle() { return GetCtrlDisplayName(Info().GetSetupCardType()); }

private:
    TestMedium m_Medium;
};

// ---- The templates

INT_PTR CALLBACK PlainDlgProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// What one dialog template is expected to hold. The control lists are spot checks: a control that
// stands in neither list is not reported, whether the template has it or not.
struct TemplateCase {
    int number;
    int width, height;            // dialog units
    const char* font;
    bool caption;
    std::vector<int> controls;    // must be there
    std::vector<int> absent;      // must not be there
};

// Gives the face name the font was asked for, not that of the font the system may have put in its
// place, so "Helv" compares as "Helv". The result is empty when the window has no font set, since
// WM_GETFONT then returns null, or when the font cannot be read.
std::string FontFace(HWND window)
{
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
    LOGFONTA description = {};
    if (!font || !GetObjectA(font, sizeof description, &description)) return "";
    return description.lfFaceName;
}

// Adds the child's number to the vector passed through the parameter. Returning TRUE keeps the
// enumeration going to the last child; FALSE would end it early.
BOOL CALLBACK CollectIds(HWND child, LPARAM param)
{
    reinterpret_cast<std::vector<int>*>(param)->push_back(GetDlgCtrlID(child));
    return TRUE;
}

TEST(Templates, EachDialogHoldsTheControlsOfItsPage)
{
    const std::vector<int> pageButtons = {IDC_BACK, IDC_NEXT, IDC_CANCEL_PAGE, IDC_PAGE_ICON};
    // Joins two lists of control numbers. The first list is taken by value, so pageButtons itself
    // stays unchanged from row to row.
    auto with = [](std::vector<int> a, const std::vector<int>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const TemplateCase cases[] = {
        {IDD_WELCOME, 230, 181, "Helv", true, {1, 1000, 2, 5000, 5001, 1011, 1048, 1029}, {1002}},
        {IDD_INSTALL_PATH, 230, 181, "Helv", true, with(pageButtons, {2000, 5000, 5001, 1004, 3, 1025}), {}},
        {IDD_LOGO_CAPI, 123, 67, "MS Sans Serif", false, {3001}, {1}},
        {IDD_PROTOCOL3, 230, 181, "Helv", true, with(pageButtons, {4001, 4002, 4003, 1027, 5000, 1004, 1030}), {4004}},
        {IDD_IO_IRQ, 230, 181, "MS Sans Serif", true,
         with(pageButtons, {460, 461, 462, 463, 464, 465, 466, 467, 468, 469, 470, 471, 472, 3000, 3001, 1004, 5000}), {}},
        {IDD_CONTROLLER, 230, 181, "MS Sans Serif", true,
         with(pageButtons, {455, 456, 457, 458, 459, 5000, 3000, 3001, 407, 5001, 5002, 5003, 5004, 5005, 1041, 1042,
                            1043, 1044}),
         {}},
        // The closing page of a removal that is done offers no Cancel.
        {IDD_DELETE_SUCCESS, 230, 181, "MS Sans Serif", true, {IDC_BACK, IDC_NEXT, IDC_PAGE_ICON, 5000, 5001},
         {IDC_CANCEL_PAGE}},
        {IDD_MODE, 230, 181, "MS Sans Serif", true, with(pageButtons, {451, 452, 5000, 5001, 5002}), {}},
        {IDD_HELP, 230, 181, "MS Sans Serif", true, {2000, 1, 1011, 5000}, {2, 1002}},
        {IDD_AUTOSTART, 230, 181, "MS Sans Serif", true, with(pageButtons, {453, 454, 5000, 1045, 1025}), {}},
        {IDD_SPID_DN, 230, 181, "MS Sans Serif", true, with(pageButtons, {2000, 2001, 5000, 5001, 1004}), {}},
        {IDD_CONTROLLER_INFO, 230, 181, "MS Sans Serif", true, {1, 1036, 1025, 5000, 1011}, {2, 1002}},
        {IDD_LOGO_PCI, 123, 27, "MS Sans Serif", false, {3001}, {1}},
        {IDD_PROTOCOL5, 230, 181, "Helv", true,
         with(pageButtons, {4001, 4002, 4003, 4004, 4005, 1027, 5000, 1004, 1030}), {}},
        {IDD_WAIT, 132, 38, "MS Sans Serif", true, {1028}, {1}},
        {IDD_LOGO_USB, 123, 50, "MS Sans Serif", false, {3001}, {1}},
        {IDD_COPY, 230, 106, "MS Sans Serif", true, {1007, 1006, 2}, {1, 1002, 1011}},
    };
    // The copy dialog's progress bar is a common control.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
    // This has to come before the loop, because a dialog whose template names an unregistered
    // window class cannot be created.
    InitCommonControlsEx(&controls);
    for (const TemplateCase& c : cases) {
        SCOPED_TRACE(c.number);
        // The dialogs are modeless and run with PlainDlgProc, so what is checked is the bare
        // template without anything the wizard's procedure would add. No modal loop ends them,
        // hence the DestroyWindow at the end of each round.
        HWND dialog = CreateDialogParamA(Instance(), MAKEINTRESOURCEA(c.number), nullptr, PlainDlgProc, 0);
        ASSERT_NE(nullptr, dialog);
        for (int control : c.controls) EXPECT_NE(nullptr, GetDlgItem(dialog, control)) << "control " << control;
        for (int control : c.absent) EXPECT_EQ(nullptr, GetDlgItem(dialog, control)) << "control " << control;
        // The size in a template is that of the client area in dialog units, whose size in pixels
        // depends on the dialog's font. MapDialogRect converts with that font: where the base unit
        // is 6 pixels wide, a width of 230 becomes 230 * 6 / 4 = 345 pixels.
        RECT size = {0, 0, c.width, c.height};
        MapDialogRect(dialog, &size);
        RECT client;
        GetClientRect(dialog, &client);
        EXPECT_EQ(size.right, client.right);
        EXPECT_EQ(size.bottom, client.bottom);
        EXPECT_EQ(c.font, FontFace(dialog));
        // WS_CAPTION consists of two style bits, border and dialog frame. The masked value is
        // therefore compared with the whole constant; a test for non-zero would take a window with
        // just a border for one with a caption.
        EXPECT_EQ(c.caption, (GetWindowLongA(dialog, GWL_STYLE) & WS_CAPTION) == WS_CAPTION);
        // The text of a system message box is control 0xFFFF; none of ours may look like one.
        std::vector<int> ids;
        EnumChildWindows(dialog, CollectIds, reinterpret_cast<LPARAM>(&ids));
        // Only the low 16 bits are compared, so a number that comes back as -1 is caught as well
        // as 65535: both leave 0xFFFF under the mask.
        for (int id : ids) EXPECT_NE(0xFFFF, id & 0xFFFF);
        DestroyWindow(dialog);
    }
}

// ---- Opening: the page data into the controls

void FillEveryEntry()
{
    // Each text carries its own control number, so a text that lands in the wrong control shows up
    // as a mismatch. Entries are filled whether or not the page under test has the control.
    for (int control : {5000, 5001, 5002, 5003, 5004, 5005}) SetPageStaticText(control, ("Static " + std::to_string(control)).c_str());
    SetPageEditText(2000, "C:\\Edit 2000");
    SetPageEditText(2001, "Edit 2001");
    SetPageGroupCaption(3000, "Group 3000");
    SetPageGroupCaption(3001, "Group 3001");
    for (int control : {455, 4001, 460, 464, 451, 453}) SetPageFreeText(control, ("Free " + std::to_string(control)).c_str());
    for (int control : {457, 4002, 462, 466, 452, 454}) SetPageRadio(control);
    g_PageData.checkBox = true;
    AppendReportText("Line one\n");
}

TEST_F(WizardPage, OpeningAPageShowsThePageDataInEveryControlItHas)
{
    Info().AktController = 2;
    const struct { int control, message; } buttons[] = {{1, 5530}, {2, 5531}, {3, 5532}, {1000, 5529}, {1002, 5528}};
    for (int number : kPageTemplates) {
        SCOPED_TRACE(number);
        // Every page starts from the same data. Next reads the controls back into the page data,
        // so without the reset one page's result would be the next page's input.
        ResetPageData();
        FillEveryEntry();
        RealPages pages;
        // The step runs while Show is inside the modal dialog, and Show returns only when that
        // dialog ends. The step must therefore close the page itself, here with Next, whose number
        // 1 is also the result.
        pages.Then([&](HWND page) {
            char caption[256] = "";
            GetWindowTextA(page, caption, sizeof caption);
            EXPECT_EQ(ProductTitle(), caption);
            // The loops run over the controls of all the pages, so each check is guarded by
            // GetDlgItem. A control the page lacks is passed over here; whether it ought to be
            // there is the template test's business.
            for (const auto& button : buttons)
                if (GetDlgItem(page, button.control)) {
                    EXPECT_EQ(Message(button.message), Text(page, button.control));
                }
            for (int control : {5000, 5001, 5002, 5003, 5004, 5005})
                if (GetDlgItem(page, control)) {
                    EXPECT_EQ(GetPageStaticText(control), Text(page, control));
                }
            for (int control : {2000, 2001, 3000, 3001})
                if (GetDlgItem(page, control)) {
                    // The numbers tell which entry belongs to the control: those below 3000 are
                    // edit fields, the others group captions.
                    EXPECT_EQ(control < 3000 ? GetPageEditText(control) : GetPageGroupCaption(control), Text(page, control));
                }
            for (int control : {455, 4001, 460, 464, 451, 453})
                if (GetDlgItem(page, control)) {
                    EXPECT_EQ(GetPageFreeText(control), Text(page, control));
                }
            // Each group with its stored selection, and only that one.
            for (int group = 0; group < kRadioGroups; ++group) {
                int first = 0, last = 0;
                GetRadioGroupRange(group, &first, &last);
                // A group is checked when the page shows any button of it as checked, or when the
                // page has the button stored as selected. The first half catches a wrong button,
                // the second a missing check mark; a group that meets neither condition is not on
                // this page.
                if (zevtest::CheckedIn(page, first, last) || GetDlgItem(page, g_PageData.radios[group])) {
                    EXPECT_EQ(g_PageData.radios[group], zevtest::CheckedIn(page, first, last)) << "group " << group;
                }
            }
            if (GetDlgItem(page, 1030)) {
                EXPECT_TRUE(zevtest::IsCheckedControl(page, 1030));
            }
            if (GetDlgItem(page, 1004)) {
                // AktController counts from 0 and the page from 1, so the 2 set at the top appears
                // as 3.
                EXPECT_EQ("3", Text(page, 1004));
            }
            if (HWND list = GetDlgItem(page, 1025)) {
                // This list is filled from a static text entry of the page data, number 5005, and
                // list 1027 below from number 5002. One line of text must give exactly one list
                // entry.
                EXPECT_EQ(std::vector<std::string>{"Static 5005"}, ListEntries(list));
            }
            if (HWND list = GetDlgItem(page, 1027)) {
                EXPECT_EQ(std::vector<std::string>{"Static 5002"}, ListEntries(list));
            }
            if (HWND list = GetDlgItem(page, 1036)) {
                // The report text was appended as one line with a newline at its end. The list
                // shows it indented by four blanks, and the newline neither appears in the entry
                // nor adds an empty one.
                EXPECT_EQ(std::vector<std::string>{"    Line one"}, ListEntries(list));
            }
            EXPECT_EQ(page, GetCurrentDialog());
            Click(page, IDC_NEXT);
        });
        EXPECT_EQ(1, pages.Show(number));
    }
}

TEST_F(WizardPage, AGroupWithoutSelectionShowsNoneChecked)
{
    ClearPageRadio(RadioController);
    RealPages pages;
    pages.Then([](HWND page) {
        // CheckedIn gives 0 when no button of the range is checked. The same 0 must come back
        // after Next: leaving the page must not turn "no selection" into the first button.
        EXPECT_EQ(0, zevtest::CheckedIn(page, 455, 459));
        Click(page, IDC_NEXT);
    });
    EXPECT_EQ(1, pages.Show(IDD_CONTROLLER));
    EXPECT_EQ(0, GetPageRadio(RadioController));
}

TEST_F(WizardPage, ControlStatesEnableHideAndProtect)
{
    // The values after the control number in SetPageControlState are enabled, visible and, where
    // given, read-only. Each call below sets another combination, and button 1, which gets no
    // state at all, must stay enabled.
    SetPageEditText(2000, "C:\\Installed");
    SetPageControlState(2000, true, true, true);    // read-only
    SetPageControlState(3, false, true);            // Browse disabled
    SetPageControlState(1002, false, false);        // Back hidden
    SetPageControlState(455, false, true);          // not on this page: nothing happens
    RealPages pages;
    pages.Then([](HWND page) {
        HWND path = GetDlgItem(page, 2000);
        EXPECT_TRUE(GetWindowLongA(path, GWL_STYLE) & ES_READONLY);
        DWORD start = 0, end = 0;
        // An edit field that gets the focus from the dialog manager normally has its whole text
        // selected. Equal start and end show that the read-only path is not left that way.
        SendMessageA(path, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, end);  // no selection
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 3)));
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, 3)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, 1002)));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, 1)));
        Click(page, IDC_NEXT);
        // The window can still be asked after the click on Next, because ending a modal dialog
        // only marks it; it is destroyed later, when control is back in the dialog's message loop.
        EXPECT_FALSE(GetWindowLongA(path, GWL_STYLE) & ES_READONLY);  // writable again on leaving
    });
    EXPECT_EQ(1, pages.Show(IDD_INSTALL_PATH));
    EXPECT_EQ(std::string("C:\\Installed"), GetPageEditText(2000));
}

// ---- Leaving: the input back into the page data

TEST_F(WizardPage, NextAndBackReadTheInputBackCancelDoesNot)
{
    const struct { int leave; bool readBack; } cases[] = {{IDC_NEXT, true}, {IDC_BACK, true}, {IDC_CANCEL_PAGE, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.leave);
        // The reset also supplies the values expected after Cancel: option 4001 and a cleared
        // check box. The step changes both controls, so the page data tells whether the input was
        // read back.
        ResetPageData();
        SetPageRadio(457);                 // a group this page does not show
        SetPageEditText(2000, "Elsewhere");
        ScriptedUser user;
        // Only Cancel asks a question, so only that case gets an answer. For Next and Back there
        // is none to give.
        if (c.leave == IDC_CANCEL_PAGE) user.Answer(kIdYes);
        RealPages pages;
        pages.Then([&](HWND page) {
            Click(page, 4003);
            CheckDlgButton(page, 1030, BST_CHECKED);
            Click(page, c.leave);
        });
        EXPECT_EQ(c.leave, pages.Show(IDD_PROTOCOL3));
        EXPECT_EQ(c.readBack ? 4003 : 4001, GetPageRadio(RadioOption));
        EXPECT_EQ(c.readBack, g_PageData.checkBox);
        // Reading a page back may touch only the entries of controls the page has. The controller
        // group and the edit text belong to other pages and must come through all three ways of
        // leaving unchanged.
        EXPECT_EQ(457, GetPageRadio(RadioController));
        EXPECT_EQ(std::string("Elsewhere"), GetPageEditText(2000));
    }
}

TEST_F(WizardPage, EditFieldsComeBackAsTypedUpToTheirEntry)
{
    const std::string full(255, 'x');
    RealPages pages;
    pages.Then([&](HWND page) {
        // The fields take no more than the page data can hold.
        EXPECT_EQ(255, SendMessageA(GetDlgItem(page, 2000), EM_GETLIMITTEXT, 0, 0));
        SetDlgItemTextA(page, 2000, full.c_str());
        // Setting the text from the program is not bound by the field's input limit, so 259
        // characters really are in the control. The read back has to cut them to 255 itself.
        SetDlgItemTextA(page, 2001, (full + "yyyy").c_str());  // more than a user could type
        Click(page, IDC_BACK);
    });
    EXPECT_EQ(IDC_BACK, pages.Show(IDD_SPID_DN));
    EXPECT_EQ(full, GetPageEditText(2000));
    EXPECT_EQ(full, GetPageEditText(2001));  // cut to the entry, never beyond it
}

TEST_F(WizardPage, CancelAsksFirstOnAPageWithCancel)
{
    const struct { int answer; int result; } cases[] = {{kIdNo, IDC_NEXT}, {kIdYes, IDC_CANCEL_PAGE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        ScriptedUser user;
        user.Answer(c.answer);
        RealPages pages;
        pages.Then([](HWND page) { Click(page, IDC_CANCEL_PAGE); });
        // After No the page is still open and needs a second step to end it, which gives the
        // result of Next. After Yes the page is gone and a further step would have no page to run
        // on.
        if (c.answer == kIdNo) pages.Then([](HWND page) { Click(page, IDC_NEXT); });  // the page stayed
        int result = pages.Show(IDD_MODE);
        EXPECT_EQ(c.result, result);
        // This is an ASSERT because the next lines use the first box; with none recorded they
        // would read past the end of the list.
        ASSERT_EQ(1u, user.Boxes().size());
        EXPECT_EQ(Message(500), user.Boxes()[0].text);
        EXPECT_EQ(Message(505), user.Boxes()[0].caption);
    }
}

TEST_F(WizardPage, EscapeOnAPageWithoutCancelEndsAtOnce)
{
    ScriptedUser user;  // no answers: a question would fail the test
    RealPages pages;
    // The dialog manager turns Escape into this command, whether or not the dialog has a Cancel
    // button. The result is then IDCANCEL itself, the 2 expected below.
    pages.Then([](HWND page) { SendMessageA(page, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_EQ(2, pages.Show(IDD_CONTROLLER_INFO));
    EXPECT_TRUE(user.Boxes().empty());
}

// ---- The controller page: Info and its enabling

TEST_F(WizardPage, ShowsTheReportOfTheCheckedControllerAndBeepsForTheNewOne)
{
    // With nothing checked there is no controller to report on either.
    const struct { int checked; int index; } cases[] = {{459, -1}, {0, -1}, {455, 0}, {456, 1}, {458, 3}};
    // The index of the report is the number of the checked button less 455: 458 gives 3. Button
    // 459, the new controller, has no report, and neither has an empty selection; the table marks
    // both with -1, and both give one beep and no report.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.checked);
        g_Reports.clear();
        g_Beeps = 0;
        if (c.checked)
            SetPageRadio(c.checked);
        else
            ClearPageRadio(RadioController);
        // Set to a value other than the 606 of RecordReport, so that the check after the click can
        // tell a restored message from one the report left behind.
        SetHelpMessage(609);
        HWND shownPage = nullptr;
        RealPages pages;
        pages.Then([&](HWND page) {
            shownPage = page;
            Click(page, IDC_INFO);
            // RecordReport has set the current dialog to null by now, so this holds only if the
            // page records itself again after the report returns.
            EXPECT_EQ(page, GetCurrentDialog());
            EXPECT_EQ(609, g_PageData.helpMessage);
            Click(page, IDC_NEXT);
        });
        EXPECT_EQ(1, pages.Show(IDD_CONTROLLER));
        if (c.index < 0) {
            EXPECT_EQ(1, g_Beeps);
            EXPECT_TRUE(g_Reports.empty());
        } else {
            EXPECT_EQ(0, g_Beeps);
            ASSERT_EQ(1u, g_Reports.size());
            EXPECT_EQ(c.index, g_Reports[0].index);
            // The page must pass itself as the report's parent. Its handle was noted while it was
            // open and is used here only for comparison, since the window no longer exists.
            EXPECT_EQ(shownPage, g_Reports[0].parent);
            EXPECT_FALSE(g_Reports[0].refresh);
        }
    }
}

TEST_F(WizardPage, FollowsTheChoiceOfControllerOrNewOne)
{
    SetPageRadio(455);
    SetPageControlState(407, false, true, true);  // as the page leaves it when it starts with no controller
    RealPages pages;
    pages.Then([](HWND page) {
        HWND info = GetDlgItem(page, IDC_INFO);
        // The button opens as the stored control state says, disabled although controller 455 is
        // checked. The clicks that follow must switch it: enabled for 456 and 458, disabled for
        // the new controller 459.
        EXPECT_FALSE(IsWindowEnabled(info));
        Click(page, 456);
        EXPECT_TRUE(IsWindowEnabled(info));
        Click(page, 459);
        EXPECT_FALSE(IsWindowEnabled(info));
        Click(page, 458);
        EXPECT_TRUE(IsWindowEnabled(info));
        Click(page, IDC_NEXT);
    });
    EXPECT_EQ(1, pages.Show(IDD_CONTROLLER));
    EXPECT_EQ(458, GetPageRadio(RadioController));
}

// ---- Help

TEST_F(WizardPage, HelpShowsThePagesHelpTextUnderItsTitle)
{
    // F1 shows the page's own help message, the Help button the general one (600); F1 on the
    // help itself only beeps.
    const struct { int template_; int helpMessage; bool byKey; int shown; } cases[] = {
        {IDD_MODE, 613, true, 613},
        {IDD_MODE, 0, true, 600},
        {IDD_WELCOME, 611, false, 600},
    };
    // A page whose help message is 0 has no text of its own, so F1 falls back to 600 as the second
    // case shows. The third has a message of its own, but the Help button still gives 600.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        ResetPageData();
        g_Beeps = 0;
        SetHelpMessage(c.helpMessage);
        SetPageStaticText(5000, "Title of the page");
        HWND shownPage = nullptr;
        RealPages pages;
        pages.Then([&](HWND page) {
            shownPage = page;
            // Windows reports F1 to a dialog as WM_HELP, so sending that message stands for the
            // key press.
            if (c.byKey)
                SendMessageA(page, WM_HELP, 0, 0);
            else
                Click(page, IDC_HELP_PAGE);
            // The help is modal, so the message or click above returns only after it has closed.
            // This line therefore runs after the whole second step, although that step is written
            // further down.
            EXPECT_EQ(page, GetCurrentDialog());  // back from the help
            Click(page, IDC_NEXT);
        });
        pages.Then([&](HWND help) {
            EXPECT_NE(shownPage, help);
            EXPECT_EQ(Message(c.shown), Text(help, 2000));
            EXPECT_EQ("Title of the page", Text(help, 5000));
            char caption[256] = "";
            GetWindowTextA(help, caption, sizeof caption);
            EXPECT_EQ(ProductTitle(), caption);
            SendMessageA(help, WM_HELP, 0, 0);
            EXPECT_EQ(1, g_Beeps);
            Click(help, IDOK);
        });
        EXPECT_EQ(1, pages.Show(c.template_));
        // Showing the help must not change which message belongs to the page. That includes the 0:
        // the fallback to 600 is used for showing and not stored.
        EXPECT_EQ(c.helpMessage, g_PageData.helpMessage);
    }
}

// ---- Links

// The shell opens .wri files with a command of the test's own that leaves a copy of the file,
// so that a started link proves itself without leaving a program behind. (The association of
// the prefix is changed for the test and given back afterwards.)
class ShellOpensWri {
public:
    explicit ShellOpensWri(const std::string& copy)
    {
        LONG size = sizeof m_Previous;
        if (RegQueryValueA(HKEY_CLASSES_ROOT, ".wri", m_Previous, &size) != ERROR_SUCCESS) m_Previous[0] = '\0';
        // The shell puts the path of the opened file in place of %1. The quotes keep both paths in
        // one piece when they contain blanks.
        std::string command = "C:\\windows\\system32\\cmd.exe /c copy \"%1\" \"" + copy + "\"";
        // The extension points to a class name, and the class holds the command for "open" in a
        // subkey. The shell follows both steps, so both are set; 10 is the length of "ZevTestWri"
        // without its terminator.
        RegSetValueA(HKEY_CLASSES_ROOT, ".wri", REG_SZ, "ZevTestWri", 10);
        RegSetValueA(HKEY_CLASSES_ROOT, "ZevTestWri\\shell\\open\\command", REG_SZ, command.c_str(),
                     static_cast<DWORD>(command.size()));
    }
    ~ShellOpensWri()
    {
        // The keys go from the innermost outwards, because RegDeleteKey does not delete a key that
        // still has subkeys on Windows NT.
        for (const char* key : {"ZevTestWri\\shell\\open\\command", "ZevTestWri\\shell\\open", "ZevTestWri\\shell", "ZevTestWri"})
            RegDeleteKeyA(HKEY_CLASSES_ROOT, key);
        RegSetValueA(HKEY_CLASSES_ROOT, ".wri", REG_SZ, m_Previous, static_cast<DWORD>(strlen(m_Previous)));
    }
    // A copy would run the destructor a second time and write the saved association back while the
    // other object still relies on the test's own.
    ShellOpensWri(const ShellOpensWri&) = delete;
    ShellOpensWri& operator=(const ShellOpensWri&) = delete;

private:
    char m_Previous[256];
};

// Looks for the file every 50 milliseconds, for 10000 up to 200 times. The last look after the
// loop counts a file that appeared during the final sleep, and gives a time of 0 one look as well.
bool WaitForFile(const std::string& path, DWORD milliseconds)
{
    for (DWORD waited = 0; waited < milliseconds; waited += 50) {
        if (zevtest::PathExists(path)) return true;
        Sleep(50);
    }
    return zevtest::PathExists(path);
}

// Asks the page for the link's colour the way a static control does before it paints. The page
// answers by setting the text colour of the device context, so a memory context is enough and
// nothing is drawn. A fresh context has black text, which differs from both link colours.
COLORREF LinkColour(HWND page, int link)
{
    HDC dc = CreateCompatibleDC(nullptr);
    SendMessageA(page, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(GetDlgItem(page, link)));
    COLORREF colour = GetTextColor(dc);
    DeleteDC(dc);
    return colour;
}

TEST_F(WizardPage, TheReadmeLinkIsOfferedWhenTheReadmeIsThere)
{
    // On Windows NT 3.51 the link is hidden whatever is there.
    const struct { int osId; bool readme; bool visible; bool enabled; } cases[] = {
        {WinNT40, true, true, true}, {WinNT40, false, true, false}, {WinNT351, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.osId) + (c.readme ? " with readme" : " without"));
        SetOsId(c.osId);
        std::string readme = Medium().Dir().File("readme.wri");
        // The file of the round before may still be there, and the second case needs it gone. In
        // the first round there is nothing to delete, and the result is not looked at.
        DeleteFileA(readme.c_str());
        if (c.readme) zevtest::WriteFile(readme, "readme");
        RealPages pages;
        pages.Then([&](HWND page) {
            HWND link = GetDlgItem(page, IDC_LINK_README);
            // IsWindowVisible also requires the parent to be visible, so this works only because
            // the page is really shown. Visible and enabled are separate: on Windows NT 3.51 the
            // link is hidden but still enabled, as its file exists.
            EXPECT_EQ(c.visible, IsWindowVisible(link) != FALSE);
            EXPECT_EQ(c.enabled, IsWindowEnabled(link) != FALSE);
            if (c.visible) {
                EXPECT_EQ(Message(88), Text(page, IDC_LINK_README));
            }
            // Underlined, and blue until used.
            LOGFONTA font = {};
            GetObjectA(reinterpret_cast<HFONT>(SendMessageA(link, WM_GETFONT, 0, 0)), sizeof font, &font);
            EXPECT_TRUE(font.lfUnderline);
            EXPECT_EQ(RGB(0, 0, 150), LinkColour(page, IDC_LINK_README));
            // The hand over a link that can be clicked.
            SetCursor(LoadCursor(nullptr, IDC_ARROW));
            // The message names the window under the mouse in its first parameter, and the
            // hit-test code and mouse message in its second. The arrow was set just before, so a
            // hand found afterwards can come only from the page's answer.
            SendMessageA(page, WM_SETCURSOR, reinterpret_cast<WPARAM>(link), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
            // Loading the same cursor resource again gives the same shared handle, so the handles
            // can be compared directly.
            HCURSOR hand = LoadCursorA(Instance(), MAKEINTRESOURCEA(IDCUR_HAND));
            EXPECT_EQ(c.enabled && c.visible, GetCursor() == hand);
            // Only the link: the other texts of the page (and of every other window) keep theirs.
            EXPECT_NE(reinterpret_cast<LONG_PTR>(hand), GetClassLongPtrA(GetDlgItem(page, 5000), GCLP_HCURSOR));
            Click(page, IDC_NEXT);
        });
        EXPECT_EQ(1, pages.Show(IDD_WELCOME));
    }
}

TEST_F(WizardPage, AMissingReadmeOnlyBeeps)
{
    std::string readme = Medium().Dir().File("readme.wri");
    // The file must exist when the page opens, or the link would start out disabled and the click
    // would prove nothing. It is deleted only in the step.
    zevtest::WriteFile(readme, "readme");
    zevtest::CapturedLog log;
    RealPages pages;
    pages.Then([&](HWND page) {
        DeleteFileA(readme.c_str());  // gone while the page is open
        Click(page, IDC_LINK_README);
        // One beep means the page itself noticed that the file is gone. A failed RunProgram beeps
        // three times, as its own test shows, and it would have left its name in the log.
        EXPECT_EQ(1, g_Beeps);
        EXPECT_EQ(RGB(0, 0, 150), LinkColour(page, IDC_LINK_README));
        Click(page, IDC_NEXT);
    });
    EXPECT_EQ(1, pages.Show(IDD_WELCOME));
    EXPECT_FALSE(log.Contains("RunProgram"));
}

// A page of the test's own with both links, shown by the wizard's dialog procedure.
class MemoryTemplate {
public:
    // Writes the template header in the fixed order Windows reads it: style, extended style, item
    // count, position and size, menu, class and title. DS_SETFONT in the style obliges the
    // template to go on with a point size and a face name, the 8 and the string at the end.
    MemoryTemplate(short width, short height)
    {
        AddDword(DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU);
        AddDword(0);
        // The place of the item count is kept as an index and not as a pointer, because the vector
        // may move its contents as it grows.
        m_Count = m_Words.size();
        m_Words.push_back(0);
        for (short v : {short(0), short(0), width, height}) m_Words.push_back(static_cast<WORD>(v));
        m_Words.push_back(0);  // no menu
        m_Words.push_back(0);  // the dialog class
        AddString("Test");
        m_Words.push_back(8);
        AddString("MS Sans Serif");
    }
    void AddControl(WORD atom, int id, const char* text, DWORD style, short x, short y, short cx, short cy)
    {
        // The vector holds words, two to a DWORD, so an odd count needs one filler. The header
        // comes to 31 words, 11 fixed ones, 5 for the title, 1 for the point size and 14 for the
        // face name, so the first control gets a filler and begins at word 32.
        if (m_Words.size() % 2) m_Words.push_back(0);  // items begin on a DWORD
        AddDword(style | WS_CHILD | WS_VISIBLE);
        AddDword(0);
        for (short v : {x, y, cx, cy}) m_Words.push_back(static_cast<WORD>(v));
        m_Words.push_back(static_cast<WORD>(id));
        // The 0xFFFF announces that the class follows as a number. Without it Windows would read
        // the next words as the class name.
        m_Words.push_back(0xFFFF);
        m_Words.push_back(atom);
        AddString(text);
        m_Words.push_back(0);
        // Windows reads just as many items as the header counts, so a control that is not counted
        // here would never be created.
        ++m_Words[m_Count];
    }
    // The pointer is into the vector and holds only until the next AddControl, which may move the
    // data. All controls must be added before it is used.
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_Words.data()); }

private:
    void AddDword(DWORD v)
    {
        // The low word goes first, because that is how a DWORD lies in memory on Windows.
        m_Words.push_back(LOWORD(v));
        m_Words.push_back(HIWORD(v));
    }
    void AddString(const char* text)
    {
        // Template strings consist of 16-bit characters. The cast to unsigned char keeps a
        // character above 127 from being widened as a negative number.
        for (const char* p = text; *p; ++p) m_Words.push_back(static_cast<unsigned char>(*p));
        m_Words.push_back(0);
    }
    std::vector<WORD> m_Words;
    size_t m_Count;
};

const WORD kButtonClass = 0x0080, kStaticClass = 0x0082;

TEST_F(WizardPage, AStartedLinkTakesItsSecondColourTheOtherKeepsItsFirst)
{
    zevtest::ScratchDir installed("links-installed");
    // The install path is set without the last character of Path(). The copy below is bounded by
    // the field and always terminated there.
    std::string installDir = installed.Path().substr(0, installed.Path().size() - 1);
    lstrcpynA(Info().szInstallPath, installDir.c_str(), sizeof Info().szInstallPath);
    std::string copy = Medium().Dir().File("opened.txt");
    zevtest::WriteFile(Medium().Dir().File("readme.wri"), "readme of the medium");
    // The program link is offered only when the file named by message 5003 is in the install
    // directory. Its contents do not matter, since this link is not clicked here.
    zevtest::WriteFile(installed.File(GetMessageText(5003)), "the program");
    ShellOpensWri shell(copy);
    zevtest::CapturedLog log;

    MemoryTemplate page(200, 80);
    // A static control reports clicks to its dialog only with SS_NOTIFY, so both links need the
    // style.
    page.AddControl(kStaticClass, IDC_LINK_PROGRAM, "Program", SS_NOTIFY, 10, 10, 100, 10);
    page.AddControl(kStaticClass, IDC_LINK_README, "Readme", SS_NOTIFY, 10, 30, 100, 10);
    page.AddControl(kButtonClass, IDC_NEXT, "Next", BS_DEFPUSHBUTTON, 10, 60, 50, 14);
    RealPages pages;
    pages.Then([&](HWND dialog) {
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_LINK_PROGRAM)));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_LINK_README)));
        Click(dialog, IDC_LINK_README);
        // The copy is made by another process that runs beside the test, so the test has to wait
        // for it.
        EXPECT_TRUE(WaitForFile(copy, 10000));
        EXPECT_EQ(RGB(100, 50, 50), LinkColour(dialog, IDC_LINK_README));
        EXPECT_EQ(RGB(0, 0, 150), LinkColour(dialog, IDC_LINK_PROGRAM));
        Click(dialog, IDC_NEXT);
    });
    // Show takes the number of a template resource, and this template exists only in memory. The
    // dialog is therefore started by hand inside Run, with the same procedure as the real pages.
    int result = pages.Run([&] {
        return static_cast<int>(DialogBoxIndirectParamA(Instance(), page.Get(), nullptr, WizardDlgProc, 0));
    });
    EXPECT_EQ(1, result);
    EXPECT_EQ(0, g_Beeps);
    EXPECT_EQ("readme of the medium", zevtest::ReadFile(copy));
    EXPECT_TRUE(log.Contains("RunProgram '" + Medium().Dir().File("readme.wri") + "'")) << log.Text();
}

// ---- Painting: the state markers and the page icon

// The colour at x, y of a window as it is on the screen now.
COLORREF PixelOf(HWND window, int x, int y)
{
    // Coordinates count from the corner of the window's client area. The colour is read from the
    // screen, so the window must be visible and already painted at that point.
    HDC dc = GetDC(window);
    COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return colour;
}

// Where a 16 x 16 marker bitmap lies in its control, drawn centred.
POINT MarkerOrigin(HWND marker)
{
    // Half of the space left over goes before the marker: a control 20 pixels wide gives (20 - 16)
    // / 2 = 2, and one of 16 gives 0.
    RECT client;
    GetClientRect(marker, &client);
    return {(client.right - 16) / 2, (client.bottom - 16) / 2};
}

TEST_F(WizardPage, StateMarkersShowDisabledAndNewControllers)
{
    // Slot 4 is New but its marker hidden; with three slots, no fourth marker would be drawn
    // either way. The pixel 4, 5 of a marker is red (Disabled) or green (New); its corner is
    // the transparent colour, so the page shows through.
    Info().NumOfCtrlSlots = 4;
    const int states[4] = {StateDisabled, StateNew, StateEnabled, StateNew};
    for (int slot = 0; slot < 4; ++slot) Info().CurrentCards[slot].State = states[slot];
    SetPageControlState(1044, true, false);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // The colours follow the states of the first three slots: red for disabled, green for new, and
    // the plain dialog face for the enabled one, which gets no marker.
    const COLORREF expected[3] = {RGB(210, 0, 0), RGB(0, 170, 0), face};
    RealPages pages;
    pages.Then([&](HWND page) {
        // Painting is normally put off until the message queue is empty. UpdateWindow forces it
        // now, so that the pixels below are those of the finished page.
        UpdateWindow(page);
        for (int slot = 0; slot < 3; ++slot) {
            SCOPED_TRACE(slot);
            HWND marker = GetDlgItem(page, 1041 + slot);
            POINT origin = MarkerOrigin(marker);
            EXPECT_EQ(expected[slot], PixelOf(marker, origin.x + 4, origin.y + 5));
            EXPECT_EQ(face, PixelOf(marker, origin.x, origin.y));
        }
        Click(page, IDC_NEXT);
    });
    EXPECT_EQ(1, pages.Show(IDD_CONTROLLER));

    // The same records with three slots: the fourth marker stays empty even when shown.
    Info().NumOfCtrlSlots = 3;
    // Drops the control state that hid marker 1044, so that this time the marker is visible and
    // only the slot count keeps it empty.
    ClearPageData();
    RealPages again;
    again.Then([&](HWND page) {
        UpdateWindow(page);
        HWND marker = GetDlgItem(page, 1044);
        POINT origin = MarkerOrigin(marker);
        EXPECT_EQ(face, PixelOf(marker, origin.x + 4, origin.y + 5));
        // Marker 1042 is read at the origin worked out for 1044, which relies on the two controls
        // having the same size. Its green shows that the markers of existing slots are still
        // drawn.
        EXPECT_EQ(RGB(0, 170, 0), PixelOf(GetDlgItem(page, 1042), origin.x + 4, origin.y + 5));
        Click(page, IDC_NEXT);
    });
    EXPECT_EQ(1, again.Show(IDD_CONTROLLER));
}

// A 32 x 32 icon drawn on the dialog's face colour, pixel by pixel.
std::vector<COLORREF> IconPixels(int number)
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // The bitmap is made to match the screen, not the memory context, which would give a black and
    // white one. The pixels can then be compared with those PixelOf reads from the screen.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 32, 32);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all = {0, 0, 32, 32};
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    FillRect(dc, &all, face);
    DrawIcon(dc, 0, 0, LoadIconA(Instance(), MAKEINTRESOURCEA(number)));
    // The pixels are stored row by row, so place i stands for x = i % 32 and y = i / 32. Place 70,
    // for example, is x 6 in row 2.
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) pixels.push_back(GetPixel(dc, x, y));
    // The bitmap has to be selected out of the context before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(face);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return pixels;
}

TEST_F(WizardPage, ThePageIconFlagDrawsTheSecondIconOverThePagesOwn)
{
    std::vector<COLORREF> own = IconPixels(IDI_SETUP), flagged = IconPixels(IDI_PAGE);
    // The pixels where the two icons differ tell which one is shown.
    std::vector<int> telling;
    for (int i = 0; i < 32 * 32; ++i)
        if (own[i] != flagged[i]) telling.push_back(i);
    // With no differing pixels the comparison below would be 0 against 0 and pass whatever the
    // page had drawn.
    ASSERT_FALSE(telling.empty());
    for (bool flag : {false, true}) {
        SCOPED_TRACE(flag);
        ClearPageData();
        SetPageIconFlag(flag);
        RealPages pages;
        pages.Then([&](HWND page) {
            UpdateWindow(page);
            HWND icon = GetDlgItem(page, IDC_PAGE_ICON);
            int matches = 0;
            // Each comparison adds 1 when the pixel on the screen is that of the expected icon. At
            // these places the icons differ, so a full count rules out the other one.
            for (int i : telling) matches += PixelOf(icon, i % 32, i / 32) == (flag ? flagged[i] : own[i]);
            EXPECT_EQ(static_cast<int>(telling.size()), matches);
            Click(page, IDC_NEXT);
        });
        EXPECT_EQ(1, pages.Show(IDD_MODE));
    }
}

// ---- The dialog class, the current dialog and the parent

HICON ClassIcon()
{
    // 0x8002 is 32770, the atom of the system's dialog class. The structure starts zeroed, so a
    // failed query gives a null icon.
    WNDCLASSA dialogClass = {};
    GetClassInfoA(nullptr, reinterpret_cast<LPCSTR>(MAKEINTATOM(0x8002)), &dialogClass);
    return dialogClass.hIcon;
}

HCURSOR ClassCursor()
{
    WNDCLASSA dialogClass = {};
    GetClassInfoA(nullptr, reinterpret_cast<LPCSTR>(MAKEINTATOM(0x8002)), &dialogClass);
    return dialogClass.hCursor;
}

// A plain top-level window.
class ParentWindow {
public:
    ParentWindow()
    {
        // A second ParentWindow finds the class already registered. RegisterClass then fails,
        // which is ignored, and the window is created from the class that is there.
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = Instance();
        windowClass.lpszClassName = "ZevTestParent";
        RegisterClassA(&windowClass);
        m_Window = CreateWindowA("ZevTestParent", "Parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                 nullptr, Instance(), nullptr);
    }
    ~ParentWindow() { DestroyWindow(m_Window); }
    ParentWindow(const ParentWindow&) = delete;
    ParentWindow& operator=(const ParentWindow&) = delete;
    HWND Get() const { return m_Window; }
private:
    HWND m_Window;
};

TEST_F(WizardPage, APageTakesTheClassIconAndWaitCursorAndGivesThemBack)
{
    ParentWindow parent;
    HICON iconBefore = ClassIcon();
    HCURSOR cursorBefore = ClassCursor();
    // Switched on before the page opens, so that the page takes the wait cursor into the dialog
    // class while it is being set up.
    SetWaitCursor(true);
    RealPages pages;
    pages.Then([&](HWND page) {
        EXPECT_EQ(LoadIconA(Instance(), MAKEINTRESOURCEA(IDI_SETUP)), ClassIcon());
        EXPECT_EQ(GetWaitCursor(), ClassCursor());
        EXPECT_EQ(page, GetCurrentDialog());
        Click(page, IDC_NEXT);
    });
    EXPECT_EQ(1, pages.Show(IDD_MODE, parent.Get()));
    SetWaitCursor(false);
    EXPECT_EQ(iconBefore, ClassIcon());
    EXPECT_EQ(cursorBefore, ClassCursor());
    // With a parent given, the current dialog after the page is that parent. The help test below,
    // which passes none, expects null.
    EXPECT_EQ(parent.Get(), GetCurrentDialog());
    // Posted, not sent (the system sends one of its own when the parent is activated again).
    MSG posted;
    // The first look takes the posted message out of the queue, and the second finds nothing more:
    // exactly one was posted.
    EXPECT_TRUE(PeekMessageA(&posted, parent.Get(), WM_QUERYNEWPALETTE, WM_QUERYNEWPALETTE, PM_REMOVE));
    EXPECT_FALSE(PeekMessageA(&posted, parent.Get(), WM_QUERYNEWPALETTE, WM_QUERYNEWPALETTE, PM_REMOVE));
}

TEST_F(WizardPage, MessageBringToFrontBringsThePageForward)
{
    ParentWindow other;
    RealPages pages;
    pages.Then([&](HWND page) {
        // The other window must first be in front, or the page would be the foreground window
        // already and the message would prove nothing.
        SetForegroundWindow(other.Get());
        ASSERT_EQ(other.Get(), GetForegroundWindow());
        SendMessageA(page, kMsgBringToFront, 0, 0);
        EXPECT_EQ(page, GetForegroundWindow());
        EXPECT_TRUE(IsChild(page, GetFocus()) || GetFocus() == page);
        Click(page, IDC_NEXT);
    });
    EXPECT_EQ(1, pages.Show(IDD_MODE));
}

TEST_F(WizardPage, APageThatCannotBeCreatedGivesMinusOneAndIsLogged)
{
    const struct { int number; HWND parent; } cases[] = {
        {999, nullptr},                                    // no such template
        {IDD_MODE, reinterpret_cast<HWND>(0x7654321)},     // no such parent window
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        zevtest::CapturedLog log;
        RealPages pages;
        // No step is queued, because no page opens. Both causes must come out as -1, although
        // DialogBoxParam itself returns 0 for an invalid parent and -1 for other failures.
        EXPECT_EQ(-1, pages.Show(c.number, c.parent));
        EXPECT_TRUE(log.Contains("ShowPage 'Test' " + std::to_string(c.number) + ": dialog cannot be created")) << log.Text();
    }
}

TEST_F(WizardPage, BrowseStartsTheChooserAtThePathAsTypedAndCancelKeepsIt)
{
    zevtest::CapturedLog log;
    SetPageEditText(2000, "C:\\Before");
    RealPages pages;
    pages.Then([](HWND page) {
        // Only the control is changed; the page data still holds "C:\\Before". The chooser can
        // start at the typed path only if Browse takes it from the control first.
        SetDlgItemTextA(page, 2000, "D:\\Typed");
        Click(page, IDC_BROWSE);
    });
    pages.Then([](HWND chooser) {
        EXPECT_EQ("D:\\Typed", Text(chooser, IDC_EDIT_THIRD));  // the chooser's start path
        Click(chooser, IDC_CANCEL_PAGE);
    });
    // Runs on the install path page again after the chooser has closed, and shows that the
    // cancelled choice left the typed path in place.
    pages.Then([](HWND page) {
        EXPECT_EQ("D:\\Typed", Text(page, 2000));
        Click(page, IDC_NEXT);
    });
    EXPECT_EQ(1, pages.Show(IDD_INSTALL_PATH));
    EXPECT_EQ(std::string("D:\\Typed"), GetPageEditText(2000));
    EXPECT_TRUE(log.Contains("ChooseDirectory 'D:\\Typed'")) << log.Text();
}

TEST_F(WizardPage, TheLogoAreaIsSubclassedAndOpeningAPageReleasesTheDefaultPicture)
{
    zevtest::CapturedLog log;
    Info().m_SetupCardType = 0;  // the logo area paints nothing: only the page can release
    // A picture painted before the page (the main window's) keeps its regions until a page opens.
    HDC memory = CreateCompatibleDC(nullptr);
    PaintDefaultPicture(nullptr, memory, {10, 10}, 1.0, false);
    DeleteDC(memory);
    // The page must have something to release; otherwise the check inside the step would pass
    // without it.
    ASSERT_TRUE(DefaultPictureIsKept());
    RealPages pages;
    pages.Then([](HWND page) {
        HWND area = GetDlgItem(page, IDC_LOGO_AREA);
        EXPECT_EQ(reinterpret_cast<LONG_PTR>(LogoAreaProc), GetWindowLongPtrA(area, GWLP_WNDPROC));
        EXPECT_FALSE(DefaultPictureIsKept());
        Click(page, IDC_NEXT);
    });
    EXPECT_EQ(1, pages.Show(IDD_WELCOME));
    EXPECT_TRUE(log.Contains("SubClassing!!!")) << log.Text();
}

// ---- Colours and the cursor

TEST_F(WizardPage, ListsShareOneButtonFaceBrushThatGoesWithThePage)
{
    HBRUSH used = nullptr;
    RealPages pages;
    pages.Then([&](HWND page) {
        HDC dc = CreateCompatibleDC(nullptr);
        for (int list : {IDC_REPORT_LIST, IDC_TEXT_LIST}) {
            // Reset before each message, so that the transparent mode found afterwards was set by
            // this answer and not left over from the first list.
            SetBkMode(dc, OPAQUE);
            auto brush = reinterpret_cast<HBRUSH>(SendMessageA(
                page, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(GetDlgItem(page, list))));
            ASSERT_NE(nullptr, brush);
            EXPECT_EQ(TRANSPARENT, GetBkMode(dc));
            LOGBRUSH description = {};
            GetObjectA(brush, sizeof description, &description);
            EXPECT_EQ(GetSysColor(COLOR_BTNFACE), description.lbColor);
            // Holds from the second list on: the brush of the first was kept in the round before,
            // and both lists must get the same one.
            if (used) {
                EXPECT_EQ(used, brush);
            }
            used = brush;
        }
        DeleteDC(dc);
        Click(page, IDC_NEXT);
    });
    EXPECT_EQ(1, pages.Show(IDD_CONTROLLER_INFO));
    // GetObjectType gives 0 for a handle that no longer names an object.
    EXPECT_EQ(0u, GetObjectType(used));  // deleted with the page
}

TEST_F(WizardPage, MouseMovesShowTheWaitCursorWhileItIsOn)
{
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    RealPages pages;
    pages.Then([&](HWND page) {
        SetCursor(arrow);
        SendMessageA(page, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
        EXPECT_EQ(arrow, GetCursor());
        SetWaitCursor(true);
        // The arrow is set again, so that the wait cursor seen below can come only from the mouse
        // message that follows.
        SetCursor(arrow);
        SendMessageA(page, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
        EXPECT_EQ(GetWaitCursor(), GetCursor());
        // The setting does not belong to the page, so it is switched off here before the following
        // tests run.
        SetWaitCursor(false);
        Click(page, IDC_NEXT);
    });
    EXPECT_EQ(1, pages.Show(IDD_MODE));
}

TEST_F(WizardPage, TheHelpEndsWithTheButtonOrEscape)
{
    const struct { int command; int result; } cases[] = {{IDOK, IDOK}, {IDCANCEL, IDCANCEL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        RealPages pages;
        pages.Then([&](HWND help) {
            EXPECT_EQ(Message(602), Text(help, 2000));
            SendMessageA(help, WM_COMMAND, c.command, 0);
        });
        EXPECT_EQ(c.result, pages.Run([] { return ShowHelp(nullptr, 602); }));
        EXPECT_EQ(nullptr, GetCurrentDialog());
    }
}

// ---- A page over a page

// The report of the Info button as a real page of its own.
int ShowRealReport(HWND parent, int, bool)
{
    // Replaces the page data while the controller page is still open underneath, which is what
    // makes the checks after the report meaningful.
    ClearPageData();
    SetHelpMessage(606);
    return ShowPage("ControllerInfo", IDD_CONTROLLER_INFO, parent);
}

TEST_F(WizardPage, APageOverAPageGivesEverythingBackInItsOrder)
{
    // Takes the place of the recorder the fixture installed; the fixture's destructor removes this
    // one too.
    SetControllerReportShower(ShowRealReport);
    ParentWindow main;
    HICON iconBefore = ClassIcon();
    SetPageRadio(456);
    SetHelpMessage(609);
    HWND controllerPage = nullptr;
    RealPages pages;
    pages.Then([&](HWND page) {
             controllerPage = page;
             Click(page, IDC_INFO);
             EXPECT_EQ(page, GetCurrentDialog());
             EXPECT_EQ(609, g_PageData.helpMessage);
             // The report page has closed by now and must have given back the icon it found, which
             // is that of the controller page. The icon from before both pages returns only when
             // the outer page closes, as checked at the end.
             EXPECT_EQ(LoadIconA(Instance(), MAKEINTRESOURCEA(IDI_SETUP)), ClassIcon());
             Click(page, IDC_NEXT);
         })
        .Then([&](HWND report) {
            // This step runs while the first one is still waiting inside its click on Info, since
            // the report is modal.
            EXPECT_NE(controllerPage, report);
            EXPECT_NE(nullptr, GetDlgItem(report, IDC_REPORT_LIST));
            Click(report, IDC_NEXT);
        });
    EXPECT_EQ(1, pages.Show(IDD_CONTROLLER, main.Get()));
    // The controller page reads its own radio back on Next, after the report has closed, so the
    // selection must be 456 in spite of the data cleared in between.
    EXPECT_EQ(456, GetPageRadio(RadioController));  // the report page has no such radios
    EXPECT_EQ(iconBefore, ClassIcon());
    EXPECT_EQ(main.Get(), GetCurrentDialog());
}

// ---- The launcher of the links

TEST(RunProgram, StartsAFileThroughTheShellAndBeepsThreeTimesWhenItCannot)
{
    zevtest::ScratchDir dir;
    std::string marker = dir.File("ran.txt");
    std::string batch = dir.File("harmless.bat");
    zevtest::WriteFile(batch, "@echo ran> \"" + marker + "\"\r\n");
    // This test does not use the fixture, so it clears the count, installs the counter and removes
    // it at the end by itself.
    g_Beeps = 0;
    SetBeeper(CountBeep);
    EXPECT_TRUE(RunProgram(nullptr, batch.c_str()));
    bool ran = false;
    // The batch file runs in a process of its own, and RunProgram may return before it has written
    // its marker. The loop looks every 50 milliseconds for up to 10 seconds and stops as soon as
    // the marker is there.
    for (int waited = 0; waited < 10000 && !ran; waited += 50) {
        ran = zevtest::PathExists(marker);
        if (!ran) Sleep(50);
    }
    EXPECT_TRUE(ran);
    EXPECT_EQ(0, g_Beeps);

    EXPECT_FALSE(RunProgram(nullptr, dir.File("missing.bat").c_str()));
    // The count was still 0 after the successful start, so all three beeps come from the failed
    // one.
    EXPECT_EQ(3, g_Beeps);
    SetBeeper(nullptr);
}

}  // namespace
