// The list fillers of the pages on real list boxes: the lines fit the list in its own font.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "app/listfill.h"
#include "app/listtext.h"
#include "app/realpages.h"
#include "support/testutil.h"

using zevtest::ListEntries;

namespace {

HINSTANCE Instance() { return GetModuleHandleA(nullptr); }

// A list box of the given size in pixels, and the width of texts in the system's
// variable-width font, as the fillers measure them.
class TestList {
public:
    // font: the list's own font (as a page gives its lists), measured in; none: the system's
    // variable-width font is measured in.
    TestList(int width, int height, HFONT font = nullptr)
    {
        m_List = CreateWindowA("LISTBOX", "", WS_POPUP | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 10, 10,
                               width, height, nullptr, nullptr, Instance(), nullptr);
        if (font) SendMessageA(m_List, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        m_Dc = GetDC(m_List);
        m_Old = SelectObject(m_Dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(ANSI_VAR_FONT));
    }
    ~TestList()
    {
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

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : " ") + line;
    return text;
}

const char kLongText[] =
    "Setup copies the files for the controller to this directory. You may type another path or click Browse "
    "to choose one; the directory is created when it does not exist yet.";

TEST(FillWrappedList, LinesFitTheListAndKeepEveryWord)
{
    TestList list(220, 400);
    FillWrappedList(list.Get(), kLongText);
    std::vector<std::string> lines = ListEntries(list.Get());
    ASSERT_GT(lines.size(), 2u);
    EXPECT_EQ(kLongText, Joined(lines));
    for (const std::string& line : lines) EXPECT_LE(list.Width(line), 220 - 10) << line;
    // Each line is as long as it can be: the next word would not have fitted.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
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
    TestList low(220, tall.LineHeight() * 2);
    FillWrappedList(tall.Get(), kLongText);
    FillWrappedList(low.Get(), kLongText);
    // The tall list uses lines wider than the low one may.
    int widest = 0;
    for (const std::string& line : ListEntries(tall.Get())) widest = std::max(widest, tall.Width(line));
    ASSERT_GT(widest, 220 - 40);
    std::vector<std::string> lines = ListEntries(low.Get());
    EXPECT_EQ(kLongText, Joined(lines));
    for (const std::string& line : lines) EXPECT_LE(low.Width(line), 220 - 40) << line;
}

TEST(FillWrappedList, LineFeedsEndLinesAndABlankTextLeavesTheListEmpty)
{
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
    EXPECT_EQ(text.substr(0, 255), Joined(ListEntries(list.Get())));
    EXPECT_TRUE(log.Contains("FillWrappedList: text cut to 255 characters")) << log.Text();
}

TEST(FillSeparatorList, ReportLinesAreIndentedAndSeparatorsBecomeRules)
{
    TestList list(240, 300);
    FillSeparatorList(list.Get(), "Old report");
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
    EXPECT_GE(list.Width(rule), 240 - 10);
    EXPECT_LT(list.Width(rule.substr(1)), 240 - 10);
}

}  // namespace
