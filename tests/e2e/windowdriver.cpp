/*
 * Reads and drives another process's dialogs from outside, starting from a process id. The visible
 * windows are filtered by class and owner, the control numbers in a dialog tell its template, and
 * the dialog's handle with a control number then addresses each reading or action. Controls are
 * looked up anew on every call and no state is kept between calls. Text is fetched wide and handed
 * to the tests in the ANSI code page.
 */
#include "windowdriver.h"

#include "app/res/resource.h"
#include "support/realinput.h"

namespace zevtest {

namespace {

// The program's dialogs and the system's message boxes are of the same window class.
struct DialogSearch {
    DWORD processId;
    bool messageBoxes;  // which of the two to collect
    std::vector<HWND> dialogs;
};

BOOL CALLBACK CollectDialogs(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<DialogSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char className[64] = "";
    GetClassNameA(window, className, sizeof className);
    if (owner == search->processId && lstrcmpA(className, "#32770") == 0 && IsWindowVisible(window) &&
        IsMessageBox(window) == search->messageBoxes)
        search->dialogs.push_back(window);
    // TRUE keeps the enumeration going; FALSE would end it at this window.
    return TRUE;
}

std::vector<HWND> VisibleDialogsOf(DWORD processId, bool messageBoxes)
{
    DialogSearch search = {processId, messageBoxes, {}};
    // EnumWindows returns only after the last callback, so the pointer to the local search stays
    // valid throughout.
    EnumWindows(CollectDialogs, reinterpret_cast<LPARAM>(&search));
    return search.dialogs;
}

bool Has(HWND dialog, int control) { return GetDlgItem(dialog, control) != nullptr; }

// A logo window by the shape of its picture: 119 dialog units wide and 63, 23 or 46 high.
int LogoTemplate(HWND picture)
{
    RECT rect;
    GetWindowRect(picture, &rect);
    // In dialog units 63/119 is about 0.53, 46/119 about 0.39 and 23/119 about 0.19. The limits
    // lie between these, which leaves room for the shift that the font brings to the ratio in
    // pixels.
    double ratio = double(rect.bottom - rect.top) / double(rect.right - rect.left);
    if (ratio > 0.46) return IDD_LOGO_CAPI;
    if (ratio > 0.29) return IDD_LOGO_USB;
    return IDD_LOGO_PCI;
}

}  // namespace

bool IsMessageBox(HWND window) { return GetDlgItem(window, 0xFFFF) != nullptr; }

std::vector<HWND> ProgramDialogs(DWORD processId) { return VisibleDialogsOf(processId, false); }

std::vector<HWND> MessageBoxesOf(DWORD processId) { return VisibleDialogsOf(processId, true); }

// Each rule names a control that only that template has among the program's dialogs, in an
// order where the earlier rules settle the templates that share controls.
int TemplateOf(HWND dialog)
{
    if (Has(dialog, IDC_COPY_PROGRESS)) return IDD_COPY;
    if (Has(dialog, IDC_REPORT_LIST)) return IDD_CONTROLLER_INFO;
    if (Has(dialog, IDC_WAIT_TEXT)) return IDD_WAIT;
    if (Has(dialog, IDC_RADIO_INSTALL)) return IDD_MODE;
    if (Has(dialog, IDC_RADIO_AUTOSTART_ON)) return IDD_AUTOSTART;
    if (Has(dialog, IDC_RADIO_CONTROLLER1)) return IDD_CONTROLLER;
    if (Has(dialog, IDC_RADIO_IO_FIRST)) return IDD_IO_IRQ;
    if (Has(dialog, IDC_EDIT_SECOND)) return IDD_SPID_DN;
    // Asked before 4001: a page holding both numbers would otherwise be taken for IDD_PROTOCOL3.
    if (Has(dialog, 4005)) return IDD_PROTOCOL5;
    if (Has(dialog, 4001)) return IDD_PROTOCOL3;
    if (Has(dialog, IDC_BROWSE)) return IDD_INSTALL_PATH;
    if (Has(dialog, IDC_LINK_README) || Has(dialog, IDC_LOGO_AREA)) return IDD_WELCOME;
    // A dialog with IDC_BROWSE has been settled above, so the edit field alone is enough here.
    if (Has(dialog, IDC_EDIT_PATH)) return IDD_HELP;
    if (Has(dialog, IDC_LOGO_BITMAP) && !Has(dialog, IDC_NEXT)) return LogoTemplate(GetDlgItem(dialog, IDC_LOGO_BITMAP));
    if (Has(dialog, IDC_TEXT_FIRST) && Has(dialog, IDC_BACK)) return IDD_DELETE_SUCCESS;
    return 0;
}

HWND FindProgramDialog(DWORD processId, int templateNumber)
{
    // Only visible dialogs are searched, so null can also mean that the dialog is not shown yet.
    // With several matches the first one enumerated is returned.
    for (HWND dialog : ProgramDialogs(processId))
        if (TemplateOf(dialog) == templateNumber) return dialog;
    return nullptr;
}

std::string WindowTextOf(HWND window)
{
    wchar_t wide[4096] = L"";
    // WM_GETTEXT is sent because GetWindowText does not fetch a control's text from another
    // process. The size counts characters with the terminator, so longer text is cut at 4095.
    SendMessageW(window, WM_GETTEXT, sizeof wide / sizeof wide[0], reinterpret_cast<LPARAM>(wide));
    char text[8192] = "";
    WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
    return text;
}

std::string ControlText(HWND dialog, int control)
{
    HWND window = GetDlgItem(dialog, control);
    // A missing control and an empty one both give an empty string.
    return window ? WindowTextOf(window) : "";
}

std::vector<std::string> ListEntriesOf(HWND dialog, int control)
{
    std::vector<std::string> entries;
    HWND list = GetDlgItem(dialog, control);
    if (!list) return entries;
    LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    // LB_ERR is -1, so a failed count leaves the loop unentered and the result empty.
    for (LRESULT i = 0; i < count; ++i) {
        LRESULT length = SendMessageW(list, LB_GETTEXTLEN, i, 0);
        std::vector<wchar_t> wide(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
        SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(wide.data()));
        // Room for two bytes per character: an entry of 5 characters has 6 wide ones with the
        // terminator and gets 13 bytes.
        std::vector<char> text(wide.size() * 2 + 1, '\0');
        WideCharToMultiByte(CP_ACP, 0, wide.data(), -1, text.data(), static_cast<int>(text.size()), nullptr, nullptr);
        entries.push_back(text.data());
    }
    return entries;
}

bool IsControlChecked(HWND dialog, int control)
{
    HWND window = GetDlgItem(dialog, control);
    return window && SendMessageW(window, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool IsControlEnabled(HWND dialog, int control)
{
    HWND window = GetDlgItem(dialog, control);
    return window && IsWindowEnabled(window);
}

bool IsControlVisible(HWND dialog, int control)
{
    HWND window = GetDlgItem(dialog, control);
    // IsWindowVisible also looks at the parents, so a control in a hidden dialog counts as not
    // visible.
    return window && IsWindowVisible(window);
}

bool IsControlReadOnly(HWND dialog, int control)
{
    HWND window = GetDlgItem(dialog, control);
    return window && (GetWindowLongW(window, GWL_STYLE) & ES_READONLY) != 0;
}

std::string ReadingOf(const std::string& text)
{
    std::string reading;
    for (char c : text) {
        bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        // Blanks before the first word are dropped and later runs shrink to one, so at most one is
        // left at the end: "\r\n a \t b " becomes "a b".
        if (!blank)
            reading += c;
        else if (!reading.empty() && reading.back() != ' ')
            reading += ' ';
    }
    if (!reading.empty() && reading.back() == ' ') reading.pop_back();
    return reading;
}

std::string ReadingOf(const std::vector<std::string>& entries)
{
    std::string joined;
    // The added blank keeps the last word of one entry apart from the first word of the next.
    for (const std::string& entry : entries) joined += entry + " ";
    return ReadingOf(joined);
}

void ClickControl(HWND dialog, int control)
{
    // The message goes to the dialog and not to the button, so a disabled button does not stop it.
    // The call returns before the dialog has acted; callers must wait for the effect.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(control, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, control)));
}

void CheckControl(HWND dialog, int control)
{
    HWND window = GetDlgItem(dialog, control);
    if (!window) return;
    LONG type = GetWindowLongW(window, GWL_STYLE) & BS_TYPEMASK;
    if (type == BS_AUTORADIOBUTTON || type == BS_RADIOBUTTON) {
        // Clear the others of the radio group, as the automatic radio button would. The walk
        // passes over hidden and disabled buttons, so it need not come back to a hidden window:
        // it ends when it comes back to where it began.
        HWND first = GetNextDlgGroupItem(dialog, window, FALSE);
        // With buttons A, B, C and B wanted, the walk clears C and A and ends at B. If B is hidden
        // it is passed over, C comes round again and the second test ends the loop.
        for (HWND other = first; other && other != window;) {
            SendMessageW(other, BM_SETCHECK, BST_UNCHECKED, 0);
            other = GetNextDlgGroupItem(dialog, other, FALSE);
            if (other == first) break;
        }
    }
    // The state is set before the click is posted, so the dialog's handler already finds the new
    // choice.
    SendMessageW(window, BM_SETCHECK, BST_CHECKED, 0);
    ClickControl(dialog, control);
}

void TypeText(HWND dialog, int control, const std::string& text)
{
    HWND window = GetDlgItem(dialog, control);
    if (!window) return;
    std::vector<wchar_t> wide(text.size() + 1, L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
    // Replaces the whole text. Being sent, not posted, it returns once the control has handled it,
    // so the buffer lives long enough and a later click finds the new text.
    SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.data()));
}

void MouseClick(HWND dialog, int control)
{
    if (HWND window = GetDlgItem(dialog, control)) MouseClickOn(window);
}

void PressKeyOn(HWND dialog, WORD key)
{
    // Real keys go to whichever window has the focus, so the dialog must be in front first.
    BringToForeground(dialog);
    PressKey(key);
}

void PressAccessKeyOn(HWND dialog, char letter)
{
    BringToForeground(dialog);
    PressAltKey(letter);
}

HWND FocusedControl(HWND dialog) { return FocusOfThreadOf(dialog); }

}  // namespace zevtest
