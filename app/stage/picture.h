#pragma once
// The pictures of the stage and the pages: bitmaps of the resources drawn transparently and
// centred (the controller state markers), bitmap files (the medium's logo, bitmap 142 in place
// of one that cannot be loaded), the logo area of the pages (control 1029) and the built-in
// default picture.

#include <windows.h>

// Draws the bitmap resource transparently (the colour of its top-left pixel is left out),
// centred in the window's client area. False when the bitmap could not be loaded or drawn.
bool DrawResourceBitmapCentred(HWND window, int bitmapNumber);

// Paints the bitmap file (at its own size; bitmap 142 of the resources when the file cannot be
// loaded) centred in the window's client area. With stretch the picture is first stretched to
// the client area less 2 pixels in width and height; with transparent the colour of its
// top-left pixel is left out. True when a picture was painted.
bool PaintBitmapFile(const char* path, HWND window, bool transparent, bool stretch);
// The same onto dc, whose client area is client (the window version and the tests use it).
bool PaintBitmapFileOn(HDC dc, const RECT& client, const char* path, bool transparent, bool stretch);

// Paints the built-in picture, three bevelled shapes, with its top-left corner at position and
// the given scale; at position (0, 0) the scale follows the window's client width instead.
// The shapes' regions are kept between paints until ReleaseDefaultPicture.
void PaintDefaultPicture(HWND window, HDC dc, POINT position, double scale, bool withEdges);
// Releases the regions that the default picture keeps between paints.
void ReleaseDefaultPicture();
// True while the default picture keeps its regions (for the tests of their release).
bool DefaultPictureIsKept();

// Subclasses the logo area (control 1029) with LogoAreaProc; the control gets its own
// procedure back when it is destroyed.
void SubclassLogoArea(HWND area);
// After the control's own painting: the Logo file of setup.ini (found in the program directory)
// with its Stretch and Transparent settings; without one the default picture, except for the
// serial link; nothing without a controller info object or setup card type.
LRESULT CALLBACK LogoAreaProc(HWND area, UINT message, WPARAM wParam, LPARAM lParam);
