#pragma once
// The dialog machinery of the wizard: the pages (ShowPage), the help dialog and the modeless
// windows (the logos and the wait window).

#include <windows.h>

// Shows a page: a modal dialog of the template number from the program's resources, run by
// the wizard's dialog procedure on the page data. Returns the dialog's result, or -1 when the
// dialog cannot be created. The name serves the log.
int ShowPage(const char* name, int templateNumber, HWND parent);

// Test seam: answers ShowPage instead of the user (reading and writing g_PageData); returns the
// page's result. Null: the real dialogs again. Returns the previous responder.
typedef int (*PageResponder)(const char* name, int templateNumber, HWND parent);
PageResponder SetPageResponder(PageResponder responder);

// A modeless dialog from the program's resources; template 125 means the wait window (135).
HWND CreateModelessWindow(const char* name, int templateNumber, HWND parent);
// The help dialog with the text of the message (0: the page's own help text).
int ShowHelp(HWND parent, int number);
