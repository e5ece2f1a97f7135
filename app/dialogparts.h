#pragma once
// The parts that the dialog procedures of the wizard share (the pages, the help, the modeless
// windows): what a dialog window changed and gives back when it is destroyed, and the page
// data's texts and states applied to its controls. Inside app/ only.

#include <windows.h>

// What one dialog window changed and gives back when it is destroyed.
struct WindowState {
    HICON classIcon = nullptr;
    bool iconTaken = false;
    HCURSOR classCursor = nullptr;
    bool cursorTaken = false;
    HFONT linkFont = nullptr;  // the underlined font of this page's links
    bool firstFocusPlaced = false;  // the page has put the focus where the user starts
};

HINSTANCE Instance();
// The state of a dialog window (null before AttachState and after DetachState).
WindowState* StateOf(HWND dialog);
// Gives the window a new state (null when none could be made); DetachState deletes it.
WindowState* AttachState(HWND dialog);
void DetachState(HWND dialog);
void SetControlText(HWND dialog, int control, const char* text);
// The read-only edit controls of the page data made writable again.
void MakeReadOnlyWritable(HWND dialog);
// The class icon of the dialogs becomes the program's; while the wait cursor is on it is also
// their class cursor. What was there before (kept in state) comes back with
// GiveBackClassIconAndCursor when the window is destroyed.
void TakeClassIcon(HWND dialog, WindowState* state);
void TakeWaitCursor(HWND dialog, WindowState* state);
void GiveBackClassIconAndCursor(HWND dialog, const WindowState* state);
// Pages stand left of the screen's centre, beside the logos.
const int kPageOffset = -145;
