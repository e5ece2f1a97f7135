#include "app/listfill.h"

#include <string>

#include "app/listtext.h"
#include "infra/debugfile.h"

namespace {

bool SystemLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != 0; }

// A DC of a window with the system's variable-width font selected, for measuring.
class MeasuringDc {
public:
    explicit MeasuringDc(HWND window) : m_Window(window), m_Dc(GetDC(window))
    {
        if (!m_Dc) return;
        // Measured in the font the list draws with (a page's list has the page's font, which
        // can be wider than the system's variable-width font: lines measured in that one run
        // past the list's edge); the system's variable-width font for a list without a font.
        HGDIOBJ listFont = reinterpret_cast<HGDIOBJ>(SendMessageA(window, WM_GETFONT, 0, 0));
        m_OldFont = SelectObject(m_Dc, listFont ? listFont : GetStockObject(ANSI_VAR_FONT));
        SetBkMode(m_Dc, TRANSPARENT);
    }
    ~MeasuringDc()
    {
        if (!m_Dc) return;
        if (m_OldFont) SelectObject(m_Dc, m_OldFont);
        ReleaseDC(m_Window, m_Dc);
    }
    MeasuringDc(const MeasuringDc&) = delete;
    MeasuringDc& operator=(const MeasuringDc&) = delete;
    bool Ok() const { return m_Dc != nullptr; }
    int Width(const char* text, size_t length) const
    {
        SIZE size = {0, 0};
        GetTextExtentPoint32A(m_Dc, text, static_cast<int>(length), &size);
        return size.cx;
    }
    int LineHeight() const
    {
        TEXTMETRICA metrics;
        return GetTextMetricsA(m_Dc, &metrics) ? metrics.tmHeight : 0;
    }
private:
    HWND m_Window;
    HDC m_Dc;
    HGDIOBJ m_OldFont = nullptr;
};

void AddListEntry(HWND list, const std::string& entry)
{
    SendMessageA(list, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(entry.c_str()));
}

}  // namespace

void FillWrappedList(HWND list, const char* text)
{
    if (!list) return;
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    RECT rect;
    MeasuringDc dc(list);
    if (!dc.Ok() || !GetWindowRect(list, &rect)) return;
    auto measure = [&dc](const char* piece, size_t length) { return dc.Width(piece, length); };
    int width = rect.right - rect.left - 10;
    WrappedText wrapped = WrapText(text, width, measure, SystemLeadByte);
    int lineHeight = dc.LineHeight();
    int visibleLines = lineHeight > 0 ? (rect.bottom - rect.top) / lineHeight : 0;
    // Room for the scroll bar that the list will show.
    if (static_cast<int>(wrapped.lines.size()) > visibleLines) wrapped = WrapText(text, width - 30, measure, SystemLeadByte);
    if (wrapped.cut) DebugLog().PrintLine("FillWrappedList: text cut to %u characters", static_cast<unsigned>(kWrapWorkingCopy));
    for (const std::string& line : wrapped.lines) AddListEntry(list, line);
}

void FillSeparatorList(HWND list, const char* text)
{
    if (!list) return;
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    RECT rect;
    MeasuringDc dc(list);
    if (!dc.Ok() || !GetWindowRect(list, &rect)) return;
    const size_t kLongestRule = 1023;
    std::string rule;
    int width = rect.right - rect.left - 10;
    while (dc.Width(rule.c_str(), rule.size()) < width && rule.size() < kLongestRule) rule += '-';
    int tabStop = LOWORD(GetDialogBaseUnits()) * 8 - 4;
    SendMessageA(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tabStop));
    for (const std::string& entry : ReportListEntries(text, rule)) AddListEntry(list, entry);
}
