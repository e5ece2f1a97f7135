#pragma once
// The pictures of the pages that an unattended run passed (-Shots).

// A picture of a page: the real dialog of the template made from the page data as it stands (no
// parent, not modal), shown for a moment, copied from the screen into a 24-bit BMP file at path,
// and closed again; the page data is left as it was. For the pictures of an unattended run
// (-Shots). False (logged) when the dialog cannot be made or the file cannot be written.
bool SavePagePicture(int templateNumber, const char* path);
