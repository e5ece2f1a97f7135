#pragma once
// The status text of the copy dialog, free of Win32 so that it also builds natively: the
// source and destination paths of the file being copied under their two captions, long paths
// shortened to their beginning and end.

#include <cstddef>

// Paths longer than this are shown shortened.
const size_t kStatusPathLimit = 40;
// How many characters of a long path's beginning and of its end are shown around "...".
const size_t kStatusPathKept = 20;

// The path as the status text shows it: itself when it has at most kStatusPathLimit characters,
// else its first and last kStatusPathKept characters with "..." between them. Into out (size
// bytes); cut when out is smaller than that (display text only).
void ShortenStatusPath(const char* path, char* out, size_t size);

// sourceCaption, LF, source, LF, destinationCaption, LF, destination into out (size bytes),
// both paths shortened. The text is for display only: what does not fit out is cut, never
// written past it; false then.
bool BuildCopyStatusText(char* out, size_t size, const char* sourceCaption, const char* source,
                         const char* destinationCaption, const char* destination);
