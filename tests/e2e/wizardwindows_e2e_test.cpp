// The wizard's own windows in the real setup.exe: the help dialog of the command line, and the
// wait window and logos of start-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/res/resource.h"
#include "installedcontroller.h"
#include "scenario.h"
#include "userinput.h"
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

// The help of the command line, as the user reads it, in both languages: every switch of the
// program on a line of its own (none wrapped onto a second line of the field), the texts after
// the switches starting at one place, and a caption that is a whole title.
TEST(HelpDialog, ListsEverySwitchOnALineOfItsOwnWithItsTextAligned)
{
    const char* const kSwitches[] = {"-Delete", "-SetProt", "-Test", "-SetSPID\t", "-SetSPID1 -Ctrl<n>", "-SetSPID2 -Ctrl<n>",
                                     "-Log", "-Record", "-Answer", "-Shots", "-restore", "-?"};
    for (const char* language : {"deutsch", "english"}) {
        SCOPED_TRACE(language);
        Scenario scenario("nt40");
        scenario.SetIniValue("Setup", "Language", language);
        bool seen = false;
        std::string caption, text;
        int visualLines = 0;
        std::vector<int> textStarts;  // x of the first character after the tab, per switch line
        scenario.WhileRunning([&](DWORD processId) {
            HWND help = zevtest::FindProgramDialog(processId, IDD_HELP);
            if (!help || seen) return;
            seen = true;
            Sleep(300);
            caption = zevtest::WindowTextOf(help);
            text = zevtest::ControlText(help, IDC_EDIT_PATH);
            HWND edit = GetDlgItem(help, IDC_EDIT_PATH);
            visualLines = static_cast<int>(SendMessageW(edit, EM_GETLINECOUNT, 0, 0));
            for (size_t tab = text.find('\t'); tab != std::string::npos; tab = text.find('\t', tab + 1)) {
                LRESULT at = SendMessageW(edit, EM_POSFROMCHAR, tab + 1, 0);
                textStarts.push_back(static_cast<short>(LOWORD(at)));
            }
            EXPECT_TRUE(zevtest::UserPressUntilClosed(help, IDC_NEXT));
        });
        SetupRun run = scenario.Run("-?");
        ASSERT_FALSE(run.timedOut);
        ASSERT_TRUE(seen);
        EXPECT_EQ(scenario.Message(601), text);
        for (const char* name : kSwitches)
            EXPECT_NE(std::string::npos, text.find(std::string("\n") + name)) << name << " is not listed at a line's start";
        int textLines = 1;
        for (char c : text) textLines += c == '\n';
        EXPECT_EQ(textLines, visualLines) << "a line of the help is wrapped";
        ASSERT_EQ(sizeof kSwitches / sizeof kSwitches[0], textStarts.size());
        for (int x : textStarts) EXPECT_EQ(textStarts.front(), x) << "the texts after the switches do not start at one place";
        EXPECT_FALSE(caption.empty());
        EXPECT_NE(' ', caption.back()) << "'" << caption << "'";
    }
}

// The control that has the keyboard focus in the page's program.
HWND FocusOf(HWND page)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(page, nullptr), &info)) return nullptr;
    return info.hwndFocus;
}

bool IsFramedAsDefault(HWND page, int button)
{
    return (GetWindowLongW(GetDlgItem(page, button), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

// The welcome page starts with the focus on Next, which it frames as the default button, and
// Enter goes on from there; not on Help, the first button of its row.
TEST(PageFocus, TheWelcomePageStartsOnNextAndEnterGoesOn)
{
    Scenario scenario("nt40");
    scenario.ExpectPage(IDD_WELCOME, [](HWND page) {
        Sleep(500);
        EXPECT_EQ(GetDlgItem(page, IDC_NEXT), FocusOf(page));
        EXPECT_TRUE(IsFramedAsDefault(page, IDC_NEXT));
        EXPECT_FALSE(IsFramedAsDefault(page, IDC_HELP_PAGE));
        EXPECT_TRUE(zevtest::UserPressUntilClosed(page, IDC_NEXT));  // Enter
    });
    scenario.ExpectPage(IDD_CONTROLLER, [](HWND page) { EXPECT_TRUE(zevtest::UserPressUntilClosed(page, IDC_CANCEL_PAGE)); });
    scenario.Answer(IDYES);
    SetupRun run = scenario.Run("");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ((std::vector<int>{IDD_WELCOME, IDD_CONTROLLER}), run.pages);
}

// In a configuration the protocol page starts with the focus on the protocol the controller has
// (1TR6, the second of the list), which is the checked one; not on the first of the list.
TEST(PageFocus, TheProtocolPageOfAConfigurationStartsOnTheCheckedProtocol)
{
    Scenario scenario("nt40");
    scenario.SetIniValue("Setup", "CardType", "R3at");
    zevtest::InstalledController installed("C:\\zevtest\\e2e-focus");
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZEV\\ISDN\\1\\1", 0, KEY_SET_VALUE, &key));
    RegSetValueExA(key, "Protocol", 0, REG_SZ, reinterpret_cast<const BYTE*>("1TR6"), 5);
    RegCloseKey(key);
    auto next = [](HWND page) { EXPECT_TRUE(zevtest::UserPressUntilClosed(page, IDC_NEXT)); };
    scenario.ExpectPage(IDD_AUTOSTART, next);
    scenario.ExpectPage(IDD_CONTROLLER, next);
    scenario.ExpectPage(IDD_INSTALL_PATH, next);
    scenario.ExpectPage(IDD_IO_IRQ, next);
    scenario.ExpectPage(IDD_PROTOCOL3, [](HWND page) {
        Sleep(500);
        ASSERT_EQ("1TR6", zevtest::ControlText(page, IDC_RADIO_OPTION_FIRST + 1));
        EXPECT_TRUE(zevtest::IsControlChecked(page, IDC_RADIO_OPTION_FIRST + 1));
        EXPECT_EQ(GetDlgItem(page, IDC_RADIO_OPTION_FIRST + 1), FocusOf(page));
        EXPECT_TRUE(zevtest::UserPressUntilClosed(page, IDC_CANCEL_PAGE));
    });
    scenario.Answer(IDYES);
    SetupRun run = scenario.Run("-SetProt");
    ASSERT_FALSE(run.timedOut);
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

// The logo windows of the process (the CAPI logo and, for the demo's PCI card, the PCI logo).
std::vector<HWND> LogosOf(DWORD processId)
{
    std::vector<HWND> logos;
    for (HWND dialog : zevtest::ProgramDialogs(processId)) {
        int number = zevtest::TemplateOf(dialog);
        if (number == IDD_LOGO_CAPI || number == IDD_LOGO_PCI) logos.push_back(dialog);
    }
    return logos;
}

// A logo as the user sees it: above the main window in the z-order, and on the screen its own
// colours, which the stage (bands of blue alone) never paints.
void ExpectLogoOnScreen(HWND logo, HWND main, const char* where)
{
    bool mainBelow = false;
    for (HWND below = GetWindow(logo, GW_HWNDNEXT); below && !mainBelow; below = GetWindow(below, GW_HWNDNEXT))
        mainBelow = below == main;
    EXPECT_TRUE(mainBelow) << where << ": the logo window " << zevtest::TemplateOf(logo) << " lies below the main window";
    RECT rect;
    GetWindowRect(logo, &rect);
    HDC screen = GetDC(nullptr);
    int notStage = 0;
    for (int y = rect.top + 3; y < rect.bottom - 3; y += 4)
        for (int x = rect.left + 3; x < rect.right - 3; x += 4) {
            COLORREF pixel = GetPixel(screen, x, y);
            if (GetRValue(pixel) > 40 || GetGValue(pixel) > 40) ++notStage;
        }
    ReleaseDC(nullptr, screen);
    EXPECT_GT(notStage, 20) << where << ": the screen shows the stage where the logo window " << zevtest::TemplateOf(logo)
                            << " stands";
}

// The logo windows stand right of the pages for the whole run: on the welcome page and on the
// pages after it, which come to the foreground as they are shown (when Wine would put the main
// window over the logos).
TEST(StageWindows, TheLogosStayBesideEveryPage)
{
    Scenario scenario("nt40");
    std::vector<std::string> checked;
    auto lookAtLogos = [&](HWND page, const char* where) {
        Sleep(500);  // shown and painted
        DWORD processId = 0;
        GetWindowThreadProcessId(page, &processId);
        HWND main = GetWindow(page, GW_OWNER);
        std::vector<HWND> logos = LogosOf(processId);
        EXPECT_EQ(2u, logos.size()) << where;
        for (HWND logo : logos) ExpectLogoOnScreen(logo, main, where);
        checked.push_back(where);
    };
    scenario.ExpectPage(IDD_WELCOME, [&](HWND page) {
        lookAtLogos(page, "welcome page");
        EXPECT_TRUE(zevtest::UserPressUntilClosed(page, IDC_NEXT));
    });
    scenario.ExpectPage(IDD_CONTROLLER, [&](HWND page) {
        lookAtLogos(page, "controller page");
        EXPECT_TRUE(zevtest::UserPressUntilClosed(page, IDC_BACK));
    });
    scenario.ExpectPage(IDD_WELCOME, [&](HWND page) {
        lookAtLogos(page, "welcome page again");
        EXPECT_TRUE(zevtest::UserPressUntilClosed(page, IDC_CANCEL_PAGE));
    });
    scenario.Answer(IDYES);
    SetupRun run = scenario.Run("");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(3u, checked.size());
}

}  // namespace
