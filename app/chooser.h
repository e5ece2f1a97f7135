#pragma once
// The directory chooser of the install path page (dialog 1537).

#include <windows.h>

// Shows the chooser, starting at the path in edit field 1003 of the page data; on OK the chosen
// path is there. Returns 1 (OK) or 2 (Cancel).
int ChooseDirectory(HWND owner);
