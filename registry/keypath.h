#pragma once
// Relations between registry key paths (names of keys below one root, parts separated by
// backslashes). Pure text logic without Win32 calls.

// True when path names top itself or a key below it: the parts of top, compared without regard
// to case, are the first parts of path. Empty parts (doubled, leading or trailing backslashes)
// do not count, so a blank top contains every path. False when either is null.
bool IsKeyPathAtOrBelow(const char* path, const char* top);
