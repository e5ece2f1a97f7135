#pragma once
// The full-screen main window: the stage behind the wizard's pages.

#include <windows.h>

// Messages understood by the main window.
enum : UINT {
    kMsgBringToFront = 1030,   // a second start asks the running one to come to the front
    kMsgSetSubText = 1034,     // long parameter: the sub text
    kMsgSetCopyRight = 1037,   // long parameter: the CopyRight text
};

extern const char kMainWindowClass[];  // "ZEVSetupMain"

HWND CreateMainWindow(const char* title, const char* subText, HINSTANCE instance);
// The dialog that message 1030 brings to the front (the current page), or null.
void SetCurrentDialog(HWND dialog);
HWND GetCurrentDialog();
