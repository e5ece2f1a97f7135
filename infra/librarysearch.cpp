#include "infra/librarysearch.h"

#include <cstring>
#include <string>
#include <vector>

#include "infra/debugfile.h"
#include "infra/environment.h"
#include "infra/pathrules.h"
#include "infra/textutil.h"

namespace {

KernelFunctionLookup g_KernelFunctionLookup = nullptr;

const size_t kDirSize = MAX_PATH + 1;

// The directory that SetDllDirectory named, or "" (none named, or a system without it).
void DllDirectory(char* dir, size_t size)
{
    dir[0] = '\0';
    typedef DWORD(WINAPI * GetDllDirectoryFn)(DWORD, LPSTR);
    auto getDllDirectory = reinterpret_cast<GetDllDirectoryFn>(reinterpret_cast<void*>(KernelFunction("GetDllDirectoryA")));
    if (!getDllDirectory) return;
    DWORD length = getDllDirectory(static_cast<DWORD>(size), dir);
    if (length == 0 || length >= size) dir[0] = '\0';
}

// The Windows directory's "SYSTEM" on Windows NT, whose search looks there after the system
// directory; on the Windows 95 family that is the system directory itself.
void SixteenBitSystemDirectory(char* dir, size_t size)
{
    dir[0] = '\0';
    if (IsWinNT() && !IsBlank(GetWindowsDir()) && !JoinPath(GetWindowsDir(), "SYSTEM", dir, size)) dir[0] = '\0';
}

// The absolute directories of the PATH, in order; relative ones ("." among them) would be
// looked for below the current directory.
std::vector<std::string> PathDirectories()
{
    std::vector<std::string> dirs;
    DWORD length = GetEnvironmentVariableA("PATH", nullptr, 0);
    if (length == 0) return dirs;
    std::vector<char> path(length + 1, '\0');
    if (GetEnvironmentVariableA("PATH", path.data(), length + 1) >= length + 1) return dirs;
    char entry[kDirSize];
    for (const char* next = NextSearchListEntry(path.data(), entry, sizeof entry); next;
         next = NextSearchListEntry(next, entry, sizeof entry))
        if (IsAbsolutePath(entry)) dirs.push_back(entry);
    return dirs;
}

std::vector<std::string> SearchPlaces()
{
    std::vector<std::string> places;
    char dir[kDirSize];
    auto add = [&places](const char* place) {
        if (IsAbsolutePath(place)) places.push_back(place);
    };
    add(GetProgramDir());
    DllDirectory(dir, sizeof dir);
    add(dir);
    add(GetSystemDir());
    SixteenBitSystemDirectory(dir, sizeof dir);
    add(dir);
    add(GetWindowsDir());
    for (const std::string& pathDir : PathDirectories()) add(pathDir.c_str());
    return places;
}

bool IsFile(const char* path)
{
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

HMODULE LoadLibraryFromSearchPlaces(const char* name)
{
    if (!IsPlainRelativeName(name)) {
        SetLastError(ERROR_INVALID_NAME);
        return nullptr;
    }
    for (const std::string& place : SearchPlaces()) {
        char path[kDirSize + 256];
        if (!JoinPath(place.c_str(), name, path, sizeof path) || !IsFile(path)) continue;
        DebugLog().PrintLine("LoadLibrary '%s'", path);
        HMODULE library = LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (!library) DebugLog().PrintLine("LoadLibrary failed, error %lu", GetLastError());
        return library;
    }
    DebugLog().PrintLine("LoadLibrary '%s': nicht gefunden", name);
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

FARPROC KernelFunction(const char* name)
{
    if (g_KernelFunctionLookup) return g_KernelFunctionLookup(name);
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    return kernel ? GetProcAddress(kernel, name) : nullptr;
}

void SetKernelFunctionLookup(KernelFunctionLookup lookup) { g_KernelFunctionLookup = lookup; }
