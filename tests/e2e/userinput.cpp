/*
 * Sends keys and clicks through SendInput and reads the target controls back with window messages.
 * Keys go to whichever window has the focus and clicks to whatever lies under the pointer, so the
 * public functions call ToForeground before they send input. SendInput does not wait until the
 * input is handled, hence the pauses after it. UserPress picks one key route and returns once the
 * keys are sent; UserPressUntilClosed then polls for the effect. UserChoose, UserSetCheck and
 * UserType read the state first, so a control that is already right gets no input.
 */
#include "userinput.h"

#include <cctype>

namespace zevtest {

namespace {

void SendMouse(DWORD flags)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof input);
}

void SendKey(WORD key, bool up)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof input);
    Sleep(10);
}

void PressKey(WORD key)
{
    SendKey(key, false);
    SendKey(key, true);
    Sleep(20);
}

void PressWithAlt(WORD key)
{
    SendKey(VK_MENU, false);
    PressKey(key);
    SendKey(VK_MENU, true);
    Sleep(20);
}

void TypeCharacter(wchar_t c)
{
    INPUT inputs[2] = {};
    for (int i = 0; i < 2; ++i) {
        // wVk stays 0: with KEYEVENTF_UNICODE the character travels in wScan, so the keyboard
        // layout plays no part.
        inputs[i].type = INPUT_KEYBOARD;
        inputs[i].ki.wScan = c;
        inputs[i].ki.dwFlags = KEYEVENTF_UNICODE | (i ? KEYEVENTF_KEYUP : 0);
    }
    SendInput(2, inputs, sizeof inputs[0]);
    Sleep(10);
}

void ToForeground(HWND window)
{
    HWND top = GetAncestor(window, GA_ROOT);
    if (!top) return;
    if (GetForegroundWindow() != top) SetForegroundWindow(top);
    Sleep(150);
}

void ClickOn(HWND control)
{
    RECT rect;
    if (!control || !GetWindowRect(control, &rect)) return;
    ToForeground(control);
    // A radio button or check box takes a click on its text too: the middle of its left part
    // is the box itself or the start of its text.
    int x = rect.left + (rect.bottom - rect.top) / 2 + 2;
    // For a control 200 wide and 20 high the click lands 12 from the left edge; for one 16 by 16
    // that sum gives 10, past the middle, and is cut to 8.
    if (x > (rect.left + rect.right) / 2) x = (rect.left + rect.right) / 2;
    SetCursorPos(x, (rect.top + rect.bottom) / 2);
    Sleep(50);
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    Sleep(30);
    SendMouse(MOUSEEVENTF_LEFTUP);
    Sleep(200);
}

// The letter after the first single '&' of a button text, upper-cased; 0 when none.
wchar_t Mnemonic(HWND button)
{
    wchar_t text[128] = L"";
    GetWindowTextW(button, text, 128);
    for (int i = 0; text[i]; ++i) {
        if (text[i] != L'&') continue;
        // "&&" shows a plain ampersand, so both are skipped: "A && &Back" gives 'B'.
        if (text[i + 1] == L'&') {
            ++i;
            continue;
        }
        return static_cast<wchar_t>(towupper(text[i + 1]));
    }
    return 0;
}

bool Closed(HWND window) { return !IsWindow(window) || !IsWindowVisible(window) || !IsWindowEnabled(window); }

}  // namespace

bool UserPress(HWND window, int button)
{
    HWND control = GetDlgItem(window, button);
    if (!control) return false;
    ToForeground(window);
    LRESULT defId = SendMessageW(window, DM_GETDEFID, 0, 0);
    bool isDefault = HIWORD(defId) == DC_HASDEFID && LOWORD(defId) == button;
    HWND focus = nullptr;
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    // GetFocus sees only the calling thread's windows; this asks the thread that owns the window.
    if (GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) focus = info.hwndFocus;
    // A focused push button takes Enter for itself, so the default button can be reached by Enter
    // only while no other button has the focus.
    bool focusOnOtherButton = focus && focus != control && (SendMessageW(focus, WM_GETDLGCODE, 0, 0) &
                                                            (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
    if (focus == control || (isDefault && !focusOnOtherButton)) {
        PressKey(VK_RETURN);
        return true;
    }
    if (button == IDCANCEL) {
        PressKey(VK_ESCAPE);
        return true;
    }
    wchar_t letter = Mnemonic(control);
    if (!letter) return false;
    // The low byte is the virtual key, the high byte the shift state; the lower-case letter asks
    // for no Shift.
    PressWithAlt(VkKeyScanW(towlower(letter)) & 0xFF);
    return true;
}

bool UserPressUntilClosed(HWND window, int button)
{
    if (!UserPress(window, button)) return false;
    for (int waited = 0; waited < 50; ++waited) {
        if (Closed(window)) return true;
        Sleep(100);
    }
    return false;
}

bool UserChoose(HWND dialog, int radio)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (SendMessageW(GetDlgItem(dialog, radio), BM_GETCHECK, 0, 0) == BST_CHECKED) return true;
        ClickOn(GetDlgItem(dialog, radio));
    }
    // The loop tests before each click, so the fourth click is judged here.
    return SendMessageW(GetDlgItem(dialog, radio), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool UserSetCheck(HWND dialog, int checkBox, bool checked)
{
    UINT wanted = checked ? BST_CHECKED : BST_UNCHECKED;
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (SendMessageW(GetDlgItem(dialog, checkBox), BM_GETCHECK, 0, 0) == wanted) return true;
        ClickOn(GetDlgItem(dialog, checkBox));
    }
    return SendMessageW(GetDlgItem(dialog, checkBox), BM_GETCHECK, 0, 0) == wanted;
}

bool UserType(HWND dialog, int field, const std::string& text)
{
    HWND edit = GetDlgItem(dialog, field);
    for (int attempt = 0; attempt < 3; ++attempt) {
        wchar_t now[512] = L"";
        SendMessageW(edit, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(now));
        std::string held;
        for (const wchar_t* c = now; *c; ++c) held += static_cast<char>(*c);
        if (held == text) return true;
        ClickOn(edit);
        PressKey(VK_HOME);
        SendKey(VK_SHIFT, false);
        PressKey(VK_END);
        SendKey(VK_SHIFT, true);
        PressKey(VK_DELETE);
        // As unsigned char, byte 0xE4 becomes U+00E4; a signed char would be sign-extended to
        // 0xFFE4.
        for (unsigned char c : text) TypeCharacter(static_cast<wchar_t>(c));
        Sleep(100);
    }
    return false;
}

}  // namespace zevtest
