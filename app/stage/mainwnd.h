#pragma once
// The full-screen main window: the stage behind the wizard's pages. A shaded background of 64
// blue bands, the product title in large shadowed letters, the sub text below it, the CopyRight
// text and the default picture in the lower right corner.

#include <windows.h>

// Messages understood by the main window.
enum : UINT {
    kMsgBringToFront = 1030,   // a second start asks the running one to come to the front
    kMsgSetSubText = 1034,     // long parameter: the sub text
    kMsgSetCopyRight = 1037,   // long parameter: the CopyRight text
};

extern const char kMainWindowClass[];  // "ZEVSetupMain"

HWND CreateMainWindow(const char* title, const char* subText, HINSTANCE instance);
// For a window owned by the main window, when it has been shown (WM_WINDOWPOSCHANGED with
// SWP_SHOWWINDOW) or brought to the front: puts the owner's other windows back above the owner,
// the shown one above them. On Windows the windows an owner owns all stay above it; Wine, when a
// window that was made the foreground window is shown (every page after the first, the copy
// dialog), puts its owner right below it, over the others: the logo windows beside the pages
// would vanish behind the stage.
void KeepOwnedWindowsAboveOwner(HWND shown);
// The dialog that message 1030 brings to the front (the current page), or null.
void SetCurrentDialog(HWND dialog);
HWND GetCurrentDialog();

// The title font's height for a title of this length: 50 below 34 characters, 45 at 34, 40
// above. The stage fixes it by the first title it paints.
int TitleHeightForLength(size_t length);
// The title font's height as fixed by the first painted title; 0 before.
int StageTitleHeight();
// Whether a display with these capabilities gets the stage's logical palette: a palette
// display with more than 128 entries free of the reserved ones.
bool PaletteIsWanted(int rasterCaps, int paletteSize, int reservedEntries);

// Test seams: the stage's texts as they are now, and the forgetting of the fonts that are
// otherwise fixed for the whole run.
const char* StageTitle();
const char* StageSubText();
const char* StageCopyRight();
void ForgetStageFonts();
