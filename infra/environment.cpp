/*
 * Holds the run's facts in file-level variables behind plain getters and setters, without locking.
 * FetchSystemDirectories fills the two cached directories that GetWindowsDir and GetSystemDir hand
 * out, while QueryWindowsDirectory bypasses that cache. An override takes the system's place as
 * the source for both ways.
 */
#include "infra/environment.h"

#include <windows.h>

#include <cstring>

#include "infra/textutil.h"

namespace {

// Lies outside both ranges tested below, so IsWin9x and IsWinNT are both false until SetOsId sets
// a known id.
int g_OsId = WinUnknown;
int g_ProgMode = NoMode;
char g_ProgramDir[255];
char g_WindowsDir[261];
char g_SystemDir[261];
bool g_Overridden;
char g_OverrideWindows[261];
char g_OverrideSystem[261];

// Indexed by OS id, so the order must follow the enum from Win3x (0) to WinNT50 (8); WinUnknown
// (9) has no entry.
const char* const kOsNames[] = {
    "Win3x", "Win3x32s", "Win95", "Win95b20", "Win95b21", "Win98", "WinNT351", "WinNT40", "WinNT50",
};

}  // namespace

int GetOsId() { return g_OsId; }
void SetOsId(int osId) { g_OsId = osId; }
bool IsWin9x() { return g_OsId >= Win95 && g_OsId <= Win98; }
bool IsWinNT() { return g_OsId >= WinNT351 && g_OsId <= WinNT50; }
bool IsWinNT4OrLater() { return IsWinNT() && g_OsId != WinNT351; }

const char* GetOsName(int osId)
{
    if (osId >= Win3x && osId <= WinNT50) return kOsNames[osId];
    return "?";
}

int CurrentProgramMode() { return g_ProgMode; }
void SetCurrentProgramMode(int mode) { g_ProgMode = mode; }

const char* GetModeName(int mode)
{
    switch (mode) {
    case InstallMode:  return "InstallMode";
    case DeleteMode:   return "DeleteMode";
    case KonfigMode:   return "KonfigMode";
    case TestSPIDMode: return "TestSPIDMode";
    case SetSPIDMode:  return "SetSPIDMode";
    case SetSPIDMode1: return "SetSPIDMode1";
    case SetSPIDMode2: return "SetSPIDMode2";
    default:           return "";
    }
}

const char* GetProgramDir() { return g_ProgramDir; }
void SetProgramDir(const char* dir) { CopyText(g_ProgramDir, sizeof g_ProgramDir, dir); }

const char* GetWindowsDir() { return g_WindowsDir; }
const char* GetSystemDir() { return g_SystemDir; }

void QueryWindowsDirectory(char* buf, unsigned size)
{
    if (size == 0) return;
    if (g_Overridden) {
        CopyText(buf, size, g_OverrideWindows);
        return;
    }
    UINT n = GetWindowsDirectoryA(buf, size);
    // When the buffer is too small the call returns the size it needs: C:\WINDOWS asked for with 5
    // bytes gives 11, and the result becomes empty.
    if (n == 0 || n >= size) buf[0] = '\0';
}

void FetchSystemDirectories()
{
    if (g_Overridden) {
        CopyText(g_WindowsDir, sizeof g_WindowsDir, g_OverrideWindows);
        CopyText(g_SystemDir, sizeof g_SystemDir, g_OverrideSystem);
        return;
    }
    UINT n = GetWindowsDirectoryA(g_WindowsDir, sizeof g_WindowsDir);
    if (n == 0 || n >= sizeof g_WindowsDir) g_WindowsDir[0] = '\0';
    n = GetSystemDirectoryA(g_SystemDir, sizeof g_SystemDir);
    if (n == 0 || n >= sizeof g_SystemDir) g_SystemDir[0] = '\0';
}

void ForgetSystemDirectories()
{
    g_WindowsDir[0] = '\0';
    g_SystemDir[0] = '\0';
}

void OverrideSystemDirectories(const char* windowsDir, const char* systemDir)
{
    g_Overridden = windowsDir != nullptr;
    CopyText(g_OverrideWindows, sizeof g_OverrideWindows, windowsDir);
    CopyText(g_OverrideSystem, sizeof g_OverrideSystem, systemDir);
    // Turning the override off leaves the cached directories as they are until the next fetch or
    // ForgetSystemDirectories.
    if (g_Overridden) FetchSystemDirectories();
}
