// The other windows of the wizard's machinery: the modeless logo and wait windows, the two list
// fillers and the launcher of the links.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/dialogs.h"
#include "app/listfill.h"
#include "app/listtext.h"
#include "app/res/resource.h"
#include "app/services/msgbox.h"
#include "app/services/waitwindow.h"
#include "app/stage/mainwnd.h"
#include "realpages.h"
#include "support/testutil.h"

using zevtest::ListEntries;

namespace {

HINSTANCE Instance() { return GetModuleHandleA(nullptr); }

// A caption longer than 255 characters is cut to the buffer, and a window without one gives an
// empty string, because the buffer starts empty.
std::string Caption(HWND window)
{
    char text[256] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// A plain top-level window as the owner of the modeless windows.
class Owner {
public:
    // The popup is created without WS_VISIBLE, so it owns windows and never appears on the screen
    // itself.
    Owner()
    {
        m_Window = CreateWindowA("STATIC", "Owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, Instance(), nullptr);
    }
    // Windows destroys owned windows together with their owner, so a modeless window a test left
    // open goes here too.
    ~Owner() { DestroyWindow(m_Window); }
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;
    HWND Get() const { return m_Window; }
private:
    HWND m_Window;
};

// ---- Modeless windows

TEST(ModelessWindows, EachIsCentredAndMovedByTheOffsetOfItsNumber)
{
    // The logos stand right of the pages; the wait window asked for as 125 stays centred.
    const struct { int requested, shown, dx, dy; } cases[] = {
        {IDD_LOGO_CAPI, IDD_LOGO_CAPI, 175, 0}, {IDD_LOGO_PCI, IDD_LOGO_PCI, 175, -135},
        {IDD_WAIT, IDD_WAIT, -145, 0},          {IDD_WAIT_REQUEST, IDD_WAIT, 0, 0},
        {IDD_LOGO_USB, IDD_LOGO_USB, 175, -116},
    };
    // The expected places are worked out from the primary screen's size, so the test holds at any
    // resolution.
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested);
        // A fresh owner for each case lets the last check tell whether the current dialog went
        // back to this very window.
        Owner owner;
        zevtest::CapturedLog log;
        HWND window = CreateModelessWindow("Test", c.requested, owner.Get());
        ASSERT_NE(nullptr, window);
        EXPECT_TRUE(IsWindowVisible(window));
        EXPECT_EQ(window, GetCurrentDialog());
        // The wait window holds the text control, the logos the picture control.
        EXPECT_EQ(c.shown == IDD_WAIT, GetDlgItem(window, IDC_WAIT_TEXT) != nullptr);
        // The size is read from the finished window instead of the template, so the check of the
        // place holds for whatever size the window ended up with.
        RECT rect;
        GetWindowRect(window, &rect);
        int width = rect.right - rect.left, height = rect.bottom - rect.top;
        // Both halves are rounded down before they are subtracted. On a screen 1024 wide, a window
        // 201 wide with an offset of 175 must start at 175 + 512 - 100 = 587; halving the
        // difference instead would give 586.
        EXPECT_EQ(c.dx + screenWidth / 2 - width / 2, rect.left);
        EXPECT_EQ(c.dy + screenHeight / 2 - height / 2, rect.top);
        if (HWND picture = GetDlgItem(window, IDC_LOGO_BITMAP)) {
            // A logo window ends 3 pixels beyond its picture.
            RECT pictureRect;
            GetWindowRect(picture, &pictureRect);
            EXPECT_EQ(pictureRect.right + 3, rect.right);
            EXPECT_EQ(pictureRect.bottom + 3, rect.bottom);
        }
        EXPECT_TRUE(log.Contains("CreateModelessWindow 'Test' " + std::to_string(c.requested))) << log.Text();
        DestroyWindow(window);
        // Creation made the window the current dialog; its destruction has to hand that place back
        // to the owner, or later code would work with a dead handle.
        EXPECT_EQ(owner.Get(), GetCurrentDialog());
    }
}

// Whether the next text is also a caption is remembered between windows, not within one. The test
// therefore destroys a first window to get a known starting state, whatever ran before it.
TEST(ModelessWindows, TheFirstTextAfterAWindowWasDestroyedIsAlsoTheCaption)
{
    Owner owner;
    HWND first = CreateModelessWindow("Warten", IDD_WAIT_REQUEST, owner.Get());
    ASSERT_NE(nullptr, first);
    DestroyWindow(first);  // from here on the next first text is a caption

    HWND wait = CreateModelessWindow("Warten", IDD_WAIT_REQUEST, owner.Get());
    ASSERT_NE(nullptr, wait);
    std::string before = Caption(wait);
    // SendMessageA returns only after the window has handled the text, so the literal stays valid
    // for the call and both results can be read at once.
    SendMessageA(wait, kMsgSetWindowText, IDC_WAIT_TEXT, reinterpret_cast<LPARAM>("Reading setup.ini"));
    EXPECT_EQ("Reading setup.ini", zevtest::Text(wait, IDC_WAIT_TEXT));
    EXPECT_EQ("Reading setup.ini", Caption(wait));
    SendMessageA(wait, kMsgSetWindowText, IDC_WAIT_TEXT, reinterpret_cast<LPARAM>("Looking for controllers"));
    EXPECT_EQ("Looking for controllers", zevtest::Text(wait, IDC_WAIT_TEXT));
    EXPECT_EQ("Reading setup.ini", Caption(wait));
    // The caption from before the first text is compared as well, which proves that the text
    // replaced it and that it was not the same from the start.
    EXPECT_NE(before, Caption(wait));
    CloseWaitWindow(wait);

    // The window before this one went through CloseWaitWindow and not DestroyWindow; that way out
    // must make the next first text a caption too.
    HWND next = CreateModelessWindow("Warten", IDD_WAIT_REQUEST, owner.Get());
    ASSERT_NE(nullptr, next);
    SendMessageA(next, kMsgSetWindowText, IDC_WAIT_TEXT, reinterpret_cast<LPARAM>("Checking controller 1 ..."));
    EXPECT_EQ("Checking controller 1 ...", Caption(next));
    CloseWaitWindow(next);
}

// 0x8002 is the atom of the system's dialog class (#32770). The cursor belongs to the class, so
// one changed for a wait window would show on other dialogs of the process as well.
HCURSOR DialogClassCursor()
{
    WNDCLASSA dialogClass = {};
    GetClassInfoA(nullptr, reinterpret_cast<LPCSTR>(MAKEINTATOM(0x8002)), &dialogClass);
    return dialogClass.hCursor;
}

TEST(ModelessWindows, TheWaitWindowTakesTheWaitCursorUntilItIsClosed)
{
    Owner owner;
    // The cursor is noted before the wait cursor is switched on, as it is the value that closing
    // has to bring back.
    HCURSOR before = DialogClassCursor();
    SetWaitCursor(true);
    HWND wait = CreateModelessWindow("Warten", IDD_WAIT_REQUEST, owner.Get());
    ASSERT_NE(nullptr, wait);
    EXPECT_EQ(GetWaitCursor(), DialogClassCursor());
    CloseWaitWindow(wait);
    // Closing also switches the wait cursor off as a state, which the logo below relies on: it is
    // created with the cursor off.
    EXPECT_FALSE(IsWaitCursorOn());
    EXPECT_EQ(before, DialogClassCursor());

    // Without the wait cursor a logo leaves the class cursor alone.
    HWND logo = CreateModelessWindow("CAPI-Logo", IDD_LOGO_CAPI, owner.Get());
    EXPECT_EQ(before, DialogClassCursor());
    DestroyWindow(logo);
}

TEST(ModelessWindows, AWindowThatCannotBeCreatedIsNullAndLogged)
{
    zevtest::CapturedLog log;
    EXPECT_EQ(nullptr, CreateModelessWindow("Nothing", 999, nullptr));
    EXPECT_TRUE(log.Contains("CreateModelessWindow 999: dialog cannot be created")) << log.Text();
}

// ---- The list fillers

// A list box of the given size in pixels, and the width of texts in the system's
// variable-width font, as the fillers measure them.
class TestList {
public:
    // font: the list's own font (as a page gives its lists), measured in; none: the system's
    // variable-width font is measured in.
    TestList(int width, int height, HFONT font = nullptr)
    {
        // LBS_NOINTEGRALHEIGHT keeps the height exactly as asked for; without it Windows would
        // shrink the box to whole lines and the tests of low lists would measure another size.
        m_List = CreateWindowA("LISTBOX", "", WS_POPUP | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 10, 10,
                               width, height, nullptr, nullptr, Instance(), nullptr);
        if (font) SendMessageA(m_List, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        m_Dc = GetDC(m_List);
        // The font set by WM_SETFONT does not reach a device context fetched with GetDC, so it is
        // selected here as well. The font stays the caller's, who may delete it only after the
        // list is gone.
        m_Old = SelectObject(m_Dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(ANSI_VAR_FONT));
    }
    ~TestList()
    {
        // The old font goes back before the context is released, so that the caller's font is no
        // longer selected anywhere when it is deleted.
        SelectObject(m_Dc, m_Old);
        ReleaseDC(m_List, m_Dc);
        DestroyWindow(m_List);
    }
    TestList(const TestList&) = delete;
    TestList& operator=(const TestList&) = delete;
    HWND Get() const { return m_List; }
    int Width(const std::string& text) const
    {
        SIZE size = {0, 0};
        GetTextExtentPoint32A(m_Dc, text.c_str(), static_cast<int>(text.size()), &size);
        return size.cx;
    }
    int LineHeight() const
    {
        TEXTMETRICA metrics;
        GetTextMetricsA(m_Dc, &metrics);
        return metrics.tmHeight;
    }
private:
    HWND m_List;
    HDC m_Dc;
    HGDIOBJ m_Old;
};

// Puts one space where a line was broken, so wrapped lines give back the text only if it had
// single spaces at the breaks. An empty first line adds no space.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : " ") + line;
    return text;
}

// The text has single spaces, no line feeds and fewer than 255 characters, so Joined can restore
// it and the filler does not cut it.
const char kLongText[] =
    "Setup copies the files for the controller to this directory. You may type another path or click Browse "
    "to choose one; the directory is created when it does not exist yet.";

TEST(FillWrappedList, LinesFitTheListAndKeepEveryWord)
{
    // 400 pixels hold the whole text without a scroll bar, so only the margin of 10 counts and a
    // line may be 210 pixels wide.
    TestList list(220, 400);
    FillWrappedList(list.Get(), kLongText);
    std::vector<std::string> lines = ListEntries(list.Get());
    ASSERT_GT(lines.size(), 2u);
    EXPECT_EQ(kLongText, Joined(lines));
    for (const std::string& line : lines) EXPECT_LE(list.Width(line), 220 - 10) << line;
    // Each line is as long as it can be: the next word would not have fitted.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        // When the next line is a single word, find gives npos and substr takes the whole line,
        // which is that word.
        std::string longer = lines[i] + " " + lines[i + 1].substr(0, lines[i + 1].find(' '));
        EXPECT_GT(list.Width(longer), 220 - 10) << longer;
    }
}

TEST(FillWrappedList, LinesAreMeasuredInTheFontTheListDrawsWith)
{
    // A font much wider than the system's variable-width one: lines measured in that one would
    // run past the list's edge.
    HFONT wide = CreateFontA(-24, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, nullptr);
    ASSERT_NE(nullptr, wide);
    {
        // The list lives in a block of its own so that its device context lets go of the font
        // before DeleteObject. The height of 2000 keeps the scroll bar out even with large
        // letters.
        TestList list(220, 2000, wide);
        FillWrappedList(list.Get(), kLongText);
        std::vector<std::string> lines = ListEntries(list.Get());
        EXPECT_EQ(kLongText, Joined(lines));
        for (const std::string& line : lines) EXPECT_LE(list.Width(line), 220 - 10) << line;
    }
    DeleteObject(wide);
}

TEST(FillWrappedList, AListTooLowForTheTextLeavesRoomForTheScrollBar)
{
    TestList tall(220, 400);
    // Two lines of height are too few for this text, so the scroll bar is needed and the limit
    // falls from 210 to 180 pixels.
    TestList low(220, tall.LineHeight() * 2);
    FillWrappedList(tall.Get(), kLongText);
    FillWrappedList(low.Get(), kLongText);
    // The tall list uses lines wider than the low one may.
    int widest = 0;
    for (const std::string& line : ListEntries(tall.Get())) widest = std::max(widest, tall.Width(line));
    // Without a line wider than 180 pixels in the tall list, the check of the low one would pass
    // even if no room were left for the scroll bar.
    ASSERT_GT(widest, 220 - 40);
    std::vector<std::string> lines = ListEntries(low.Get());
    EXPECT_EQ(kLongText, Joined(lines));
    for (const std::string& line : lines) EXPECT_LE(low.Width(line), 220 - 40) << line;
}

TEST(FillWrappedList, LineFeedsEndLinesAndABlankTextLeavesTheListEmpty)
{
    // An empty line between two others is kept as an entry and carriage returns are dropped, but a
    // text of blanks alone gives no entry at all, just like an empty or null one.
    const struct { const char* text; std::vector<std::string> lines; } cases[] = {
        {"One line", {"One line"}},
        {"First\nSecond", {"First", "Second"}},
        {"First\r\n\r\nThird", {"First", "", "Third"}},
        {"A\nB\nC", {"A", "B", "C"}},
        {" \t\r\n", {}},
        {"", {}},
        {nullptr, {}},
    };
    TestList list(220, 400);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "null");
        // The list is filled first so that the cases with no lines prove that old entries are
        // removed even when nothing replaces them.
        FillWrappedList(list.Get(), "Something from before");
        FillWrappedList(list.Get(), c.text);
        EXPECT_EQ(c.lines, ListEntries(list.Get()));
    }
}

TEST(FillWrappedList, ATextLongerThanTheWorkingCopyIsCutAndTheLogSaysSo)
{
    zevtest::CapturedLog log;
    std::string text;
    while (text.size() < 300) text += "word ";
    TestList list(220, 1000);
    FillWrappedList(list.Get(), text.c_str());
    // The loop stops at 60 words of 5 characters. The first 255 characters are 51 words including
    // the last one's space, so the comparison also expects that space at the end of the last line.
    EXPECT_EQ(text.substr(0, 255), Joined(ListEntries(list.Get())));
    EXPECT_TRUE(log.Contains("FillWrappedList: text cut to 255 characters")) << log.Text();
}

TEST(FillSeparatorList, ReportLinesAreIndentedAndSeparatorsBecomeRules)
{
    TestList list(240, 300);
    FillSeparatorList(list.Get(), "Old report");
    // A line counts as a separator when the word stands anywhere in it, as in the fourth one. The
    // line feed at the end adds no sixth entry, and tabs stay in the text.
    FillSeparatorList(list.Get(), "Controller\t: 1\nSEPARATOR\nSerial number\t: SN-1\nxxSEPARATORxx\nProtocol\t: DSS1\n");
    std::vector<std::string> entries = ListEntries(list.Get());
    ASSERT_EQ(5u, entries.size());
    EXPECT_EQ("    Controller\t: 1", entries[0]);
    EXPECT_EQ("    Serial number\t: SN-1", entries[2]);
    EXPECT_EQ("    Protocol\t: DSS1", entries[4]);
    // A rule of dashes, just as wide as the list less 10 pixels.
    const std::string& rule = entries[1];
    EXPECT_EQ(rule, entries[3]);
    EXPECT_EQ(std::string::npos, rule.find_first_not_of('-'));
    // Together the two checks ask for the smallest number of dashes that reaches 230 pixels: with
    // dashes 4 pixels wide that is 58, since 57 give only 228.
    EXPECT_GE(list.Width(rule), 240 - 10);
    EXPECT_LT(list.Width(rule.substr(1)), 240 - 10);
}

// ---- The launcher

int g_Beeps;
void CountBeep() { ++g_Beeps; }

TEST(RunProgram, StartsAFileThroughTheShellAndBeepsThreeTimesWhenItCannot)
{
    zevtest::ScratchDir dir;
    std::string marker = dir.File("ran.txt");
    std::string batch = dir.File("harmless.bat");
    // The batch file leaves a marker file as its only trace, because RunProgram's result does not
    // show whether the program really ran.
    zevtest::WriteFile(batch, "@echo ran> \"" + marker + "\"\r\n");
    g_Beeps = 0;
    SetBeeper(CountBeep);
    EXPECT_TRUE(RunProgram(nullptr, batch.c_str()));
    bool ran = false;
    // The started program runs on its own, so the marker is looked for every 50 milliseconds, for
    // about 10 seconds at most. The wait also keeps the scratch directory in place while the batch
    // file is still needed.
    for (int waited = 0; waited < 10000 && !ran; waited += 50) {
        ran = zevtest::PathExists(marker);
        if (!ran) Sleep(50);
    }
    EXPECT_TRUE(ran);
    EXPECT_EQ(0, g_Beeps);

    // This file was never written, so the start has to fail. The count was still 0 just before, so
    // all three beeps come from this one call.
    EXPECT_FALSE(RunProgram(nullptr, dir.File("missing.bat").c_str()));
    EXPECT_EQ(3, g_Beeps);
    // The beeper outlives the test, so the counting one is taken out again.
    SetBeeper(nullptr);
}

}  // namespace
