#pragma once
// The wait window (dialog 135) that stands over a long step, and the wait cursor. One of the
// services that the lower rooms may call (app/services/).

#include <windows.h>

// On: the system's wait cursor becomes current and the cursor display count rises by one;
// off: the cursor from before comes back and the count drops again. Nothing when already so.
void SetWaitCursor(bool on);
bool IsWaitCursorOn();
HCURSOR GetWaitCursor();
// Switches the wait cursor on and opens the wait window (135) with text; null when the window
// cannot be created (the cursor stays on until CloseWaitWindow).
HWND OpenWaitWindow(HWND parent, const char* text);
// Destroys a modeless window (the wait window) and switches the wait cursor off; returns result.
int CloseWaitWindow(HWND window, int result = 0);
