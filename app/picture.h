#pragma once
// The pictures of the pages: bitmaps of the resources drawn transparently and centred (the
// controller state markers), the logo area of the pages (control 1029) and the built-in default
// picture. The logo area's own picture and the default picture are not built yet: their
// functions are marked seams.

#include <windows.h>

// Draws the bitmap resource transparently (the colour of its top-left pixel is left out),
// centred in the window's client area. False when the bitmap could not be loaded or drawn.
bool DrawResourceBitmapCentred(HWND window, int bitmapNumber);

// Subclasses the logo area (control 1029) with LogoAreaProc; the control gets its own
// procedure back when it is destroyed.
void SubclassLogoArea(HWND area);
LRESULT CALLBACK LogoAreaProc(HWND area, UINT message, WPARAM wParam, LPARAM lParam);

// Releases the objects that the default picture keeps between paints.
void ReleaseDefaultPicture();

// Test seam: the seams above say again, once, that they are not built.
void ForgetNotBuiltNotes();
