#pragma once
// The copy dialog (dialog 113): copies the entries of the copy list one by one with the copy
// engine and shows the progress by bytes. It copies one file per posted message, so that Cancel
// and repainting are handled between two files.

#include <windows.h>

#include "infra/filecopy.h"

struct CObjEntry;

// The dialog's own messages.
enum : UINT {
    kMsgCopyProgress = WM_USER + 2,   // 1026, wParam: the percentage for the progress bar
    kMsgCopyProgressReset = WM_USER + 3,  // 1027: the progress bar back to 0
    kMsgCopyStatus = WM_USER + 4,     // 1028, lParam: the text for control 1007 (the engine's status)
    kMsgCopyNext = WM_USER + 5,       // 1029, wParam: the index of the entry to copy next
    kMsgCopyError = WM_USER + 7,      // 1031, wParam: message number, lParam: the entry
    kMsgCopyDone = WM_USER + 14,      // 1038, wParam: the index of the entry that is done
};
static_assert(kMsgCopyStatus == WM_COPY_STATUS, "the engine sends its status text as message 1028");

// Shows the copy dialog from the template number and copies the copy list. 1 when every entry
// was copied (or passed over), 2 when the user cancelled or a copy error ended it (the error was
// shown), -1 (logged) when the dialog cannot be created. The name serves the log. While a page
// responder is installed (tests of the sequences), the responder answers instead.
int ShowCopyDialog(const char* name, int templateNumber, HWND parent);

// The same copy without the dialog, for a run without windows: entry by entry in the order of
// the copy list, the progress and each result written to the log, a copy error shown (through
// the boxes) and ending the copy. 1 when every entry was copied or passed over, 2 after an error.
int CopyListWithoutDialog();

INT_PTR CALLBACK CopyDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Handles the entry at index of the copy list: copies it (or passes it over) and posts the
// progress and the end of this step (1026, 1038), or the copy error (1031).
void CopyNextFile(HWND dialog, int index);

// Test seam: copies one entry instead of the copy engine (CopyFileEx), returning one of
// CopyResult. Null: the engine again. Returns the previous one.
typedef int (*EntryCopier)(HWND dialog, const CObjEntry* entry, bool viaTemporary);
EntryCopier SetEntryCopier(EntryCopier copier);
