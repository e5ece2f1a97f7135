#pragma once
// The list boxes of the pages filled with their texts: a description or text word-wrapped to
// the list's width, and the controller report's lines. The text rules are in app/listtext.h;
// here they meet the list's window and font.

#include <windows.h>

// Fills list with text word-wrapped to its width (at most 255 characters of it; a longer text is
// cut and the log says so). A blank text leaves the list empty.
void FillWrappedList(HWND list, const char* text);
// Fills list with the lines of a report: each indented, "SEPARATOR" lines as a rule of dashes.
void FillSeparatorList(HWND list, const char* text);
