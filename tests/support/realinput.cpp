#include "support/realinput.h"

#include <cctype>

namespace zevtest {

namespace {

// The screen point in SendInput's absolute units (0 to 65535 across the primary screen).
LONG Absolute(LONG pixel, int screenSize)
{
    return screenSize > 1 ? static_cast<LONG>((pixel * 65535LL + screenSize / 2) / (screenSize - 1)) : 0;
}

INPUT MouseInput(DWORD flags, POINT at)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = Absolute(at.x, GetSystemMetrics(SM_CXSCREEN));
    input.mi.dy = Absolute(at.y, GetSystemMetrics(SM_CYSCREEN));
    input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
    return input;
}

INPUT KeyInput(WORD key, bool up)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

POINT MiddleOf(HWND window)
{
    RECT rect = {};
    GetWindowRect(window, &rect);
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

void Send(INPUT* inputs, UINT count) { SendInput(count, inputs, sizeof(INPUT)); }

// Puts the pointer on the point and waits until it stays there. Under Wine the system's pointer
// follows the X server's: a move that X has not seen yet can be undone by a motion event that X
// reports later from where its pointer was. Warping the pointer (SetCursorPos) as well, and
// waiting until it holds still, makes the press that follows land where it is aimed.
void MovePointerTo(POINT at)
{
    SetCursorPos(at.x, at.y);
    INPUT move = MouseInput(MOUSEEVENTF_MOVE, at);
    Send(&move, 1);
    int steady = 0;
    for (int tries = 0; tries < 100 && steady < 3; ++tries) {
        Sleep(10);
        POINT now = {};
        GetCursorPos(&now);
        if (now.x == at.x && now.y == at.y) {
            ++steady;
        } else {
            steady = 0;
            SetCursorPos(at.x, at.y);
        }
    }
}

}  // namespace

void MouseClickOn(HWND window)
{
    POINT at = MiddleOf(window);
    MovePointerTo(at);
    // Each event carries the point too, so that the press and the release happen over it.
    INPUT click[2] = {MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN, at),
                      MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTUP, at)};
    Send(click, 2);
}

void PressKey(WORD key)
{
    INPUT press[2] = {KeyInput(key, false), KeyInput(key, true)};
    Send(press, 2);
}

void PressAltKey(char letter)
{
    WORD key = static_cast<WORD>(std::toupper(static_cast<unsigned char>(letter)));
    INPUT press[4] = {KeyInput(VK_MENU, false), KeyInput(key, false), KeyInput(key, true), KeyInput(VK_MENU, true)};
    Send(press, 4);
}

bool BringToForeground(HWND window)
{
    HWND top = GetAncestor(window, GA_ROOT);
    if (!top) return false;
    for (int tries = 0; tries < 50; ++tries) {
        if (GetForegroundWindow() == top) return true;
        SetForegroundWindow(top);
        Sleep(20);
    }
    return GetForegroundWindow() == top;
}

HWND FocusOfThreadOf(HWND window)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    DWORD thread = GetWindowThreadProcessId(window, nullptr);
    return thread && GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

char AccessKeyOf(const std::string& text)
{
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;  // a plain ampersand
            continue;
        }
        return static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
    }
    return 0;
}

}  // namespace zevtest
