#pragma once
// The maker's libraries loaded by their full path from the places of the system's library
// search, in its order, but never from the current directory, on every system: the program's
// directory; the directory that SetDllDirectory named, where the system has it; the system
// directory; on Windows NT the 16-bit system directory; the Windows directory; the directories
// of the PATH that are given by a full path. The first place that holds the file decides, as in
// the system's search. A library is loaded with its own directory searched first for the
// libraries it needs (LOAD_WITH_ALTERED_SEARCH_PATH).

#include <windows.h>

#include <cstddef>

// The library file name, loaded from the first place of the order above that holds it; null
// (and the system's error) when none holds it or the file found cannot be loaded.
HMODULE LoadLibraryFromSearchPlaces(const char* name);

// The function name of the system's kernel library, or null where the system lacks it
// (SetDllDirectoryA and GetDllDirectoryA came with Windows XP SP1, after all the systems the
// program runs on).
FARPROC KernelFunction(const char* name);

// Test seam: a lookup in the place of the kernel's own (null: the kernel's again), to play a
// system that lacks some of its functions.
typedef FARPROC (*KernelFunctionLookup)(const char* name);
void SetKernelFunctionLookup(KernelFunctionLookup lookup);
