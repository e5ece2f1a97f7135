#pragma once
// The dialog machinery of the wizard: the help dialog and the modeless windows (the logos and
// the wait window).

#include <windows.h>

// A modeless dialog from the program's resources; template 125 means the wait window (135).
HWND CreateModelessWindow(const char* name, int templateNumber, HWND parent);
// The help dialog with the text of the message (0: the page's own help text).
int ShowHelp(HWND parent, int number);
