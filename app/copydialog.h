#pragma once
// The copy dialog: copies the files of the copy list and shows the progress.

#include <windows.h>

// 1 when every file was copied, 2 when cancelled or stopped by an error.
int ShowCopyDialog(HWND parent);
