#include "app/services/waitwindow.h"

#include "app/dialogs.h"
#include "app/res/resource.h"
#include "infra/debugfile.h"

namespace {

struct WaitCursorState {
    HCURSOR wait = nullptr;
    HCURSOR previous = nullptr;
    bool on = false;
} g_Cursor;

}  // namespace

// Switching off undoes exactly what switching on did, once: the previous cursor comes back and
// the display count drops by the step that switching on raised it (so that a system without a
// mouse, whose count starts below zero, hides its cursor again). The wait cursor is the
// system's shared cursor, which must not be destroyed.
void SetWaitCursor(bool on)
{
    if (on) {
        if (g_Cursor.on) return;
        g_Cursor.wait = LoadCursor(nullptr, IDC_WAIT);
        g_Cursor.previous = SetCursor(g_Cursor.wait);
        ShowCursor(TRUE);
        g_Cursor.on = true;
        return;
    }
    if (!g_Cursor.on) return;
    SetCursor(g_Cursor.previous);
    ShowCursor(FALSE);
    g_Cursor = WaitCursorState();
}

bool IsWaitCursorOn() { return g_Cursor.on; }
HCURSOR GetWaitCursor() { return g_Cursor.wait; }

HWND OpenWaitWindow(HWND parent, const char* text)
{
    SetWaitCursor(true);
    // Without windows (an unattended run) the wait window's text goes to the log.
    if (AreWindowsHidden()) DebugLog().PrintLine("Warten: %s", text ? text : "");
    HWND wait = CreateModelessWindow("Wait", IDD_WAIT, parent);
    if (wait) SendMessageA(wait, kMsgSetWindowText, IDC_WAIT_TEXT, reinterpret_cast<LPARAM>(text ? text : ""));
    return wait;
}

int CloseWaitWindow(HWND window, int result)
{
    if (window) DestroyWindow(window);
    SetWaitCursor(false);
    return result;
}
