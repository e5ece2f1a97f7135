#include "support/gdicount.h"

#include <windows.h>
#include <winternl.h>

#include <cstddef>

namespace zevtest {

namespace {

// The 64-bit layout of the table: 0x10000 entries of 24 bytes (the object's kernel address,
// owner, generation, type, flags, user pointer); the type byte is 0 for a free entry.
const size_t kHandleCount = 0x10000;
const size_t kEntrySize = 24;
const size_t kTypeOffset = 14;
const size_t kTableOffsetInPeb = 0xF8;  // GdiSharedHandleTable

int CountTableEntries()
{
#ifdef _WIN64
    const char* peb = reinterpret_cast<const char*>(NtCurrentTeb()->ProcessEnvironmentBlock);
    const unsigned char* table = *reinterpret_cast<const unsigned char* const*>(peb + kTableOffsetInPeb);
    if (!table) return -1;
    int count = 0;
    for (size_t i = 0; i < kHandleCount; ++i)
        if (table[i * kEntrySize + kTypeOffset] != 0) ++count;
    return count;
#else
    return -1;
#endif
}

}  // namespace

int GdiObjectCount()
{
    DWORD counted = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    return counted ? static_cast<int>(counted) : CountTableEntries();
}

}  // namespace zevtest
