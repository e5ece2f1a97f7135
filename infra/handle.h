#pragma once
// The closers of the system's handles for the one handle guard (infra/uniquehandle.h), and a
// name for the guard of each kind.

#include <windows.h>

#include "infra/uniquehandle.h"

// A kernel object (process, thread, token, event...): null when there is none.
struct KernelCloser {
    using Type = HANDLE;
    static HANDLE None() { return nullptr; }
    static void Close(HANDLE handle) { CloseHandle(handle); }
};
// A file opened with CreateFile: INVALID_HANDLE_VALUE when there is none.
struct FileCloser {
    using Type = HANDLE;
    static HANDLE None() { return INVALID_HANDLE_VALUE; }
    static void Close(HANDLE handle) { CloseHandle(handle); }
};
// A directory search of FindFirstFile.
struct FindCloser {
    using Type = HANDLE;
    static HANDLE None() { return INVALID_HANDLE_VALUE; }
    static void Close(HANDLE handle) { FindClose(handle); }
};
struct RegKeyCloser {
    using Type = HKEY;
    static HKEY None() { return nullptr; }
    static void Close(HKEY key) { RegCloseKey(key); }
};
// The service control manager or a service.
struct ServiceCloser {
    using Type = SC_HANDLE;
    static SC_HANDLE None() { return nullptr; }
    static void Close(SC_HANDLE handle) { CloseServiceHandle(handle); }
};
struct LibraryCloser {
    using Type = HMODULE;
    static HMODULE None() { return nullptr; }
    static void Close(HMODULE module) { FreeLibrary(module); }
};
using KernelHandle = UniqueHandle<KernelCloser>;
using FileHandle = UniqueHandle<FileCloser>;
using FindHandle = UniqueHandle<FindCloser>;
using KeyHandle = UniqueHandle<RegKeyCloser>;
using ServiceHandle = UniqueHandle<ServiceCloser>;
using LibraryHandle = UniqueHandle<LibraryCloser>;

// The export name of a loaded library as a function of type Fn; null when it has none.
template <typename Fn>
Fn ProcAddress(const LibraryHandle& library, const char* name)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library.Get(), name)));
}
