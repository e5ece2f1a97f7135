#pragma once
// Registry key paths put together from their parts, into fixed buffers. Free of <windows.h>.

#include <cstddef>
#include <initializer_list>

// Joins the parts with one backslash between them (none is added behind a part that already
// ends in one; blank parts are left out) into out (size bytes). False, with out empty, when
// the path does not fit: a cut path would name another key.
bool JoinKeyPath(char* out, size_t size, std::initializer_list<const char*> parts);
