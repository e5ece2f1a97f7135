#pragma once
// Registry key paths (names of keys below one root, parts separated by backslashes): joining
// them into fixed buffers and relating them. Pure text logic without Win32 calls.

#include <cstddef>
#include <initializer_list>

// Joins the parts with one backslash between them (none is added behind a part that already
// ends in one; blank parts are left out) into out (size bytes). False, with out empty, when
// the path does not fit: a cut path would name another key.
bool JoinKeyPath(char* out, size_t size, std::initializer_list<const char*> parts);

// True when path names top itself or a key below it: the parts of top, compared without regard
// to case, are the first parts of path. Empty parts (doubled, leading or trailing backslashes)
// do not count, so a blank top contains every path. False when either is null.
bool IsKeyPathAtOrBelow(const char* path, const char* top);
