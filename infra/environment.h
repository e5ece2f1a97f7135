#pragma once
// Program-wide facts that start-up fixes once and the whole program reads: the Windows
// version (OS id), the program mode and the three directories. The Windows and system
// directories come from the system unless a test points them elsewhere (Wine always
// answers C:\windows).

// OS ids.
enum OsId {
    Win3x = 0, Win3x32s = 1, Win95 = 2, Win95b20 = 3, Win95b21 = 4, Win98 = 5,
    WinNT351 = 6, WinNT40 = 7, WinNT50 = 8, WinUnknown = 9
};

// Program modes.
enum ProgramMode {
    NoMode = 0, InstallMode = 1, DeleteMode = 2, DeinstallMode = 3, KonfigMode = 4,
    TestSPIDMode = 6, SetSPIDMode = 7, SetSPIDMode1 = 8, SetSPIDMode2 = 9
};

int  GetOsId();
void SetOsId(int osId);
bool IsWin9x();          // OS ids 2 to 5
bool IsWinNT();          // OS ids 6 to 8
bool IsWinNT4OrLater();  // OS ids 7 and 8
const char* GetOsName(int osId);   // the name written to the log; "?" for WinUnknown and others

// The program mode of this run (GetProgramMode parses it from the command line).
int  CurrentProgramMode();
void SetCurrentProgramMode(int mode);
const char* GetModeName(int mode); // "" for a mode without a name (0, DeinstallMode, unknown)

// The directory of the program file, with its final backslash (at most 254 characters).
const char* GetProgramDir();
void SetProgramDir(const char* dir);

// The Windows and system directories (at most 260 characters). Before FetchSystemDirectories
// they are empty; QueryWindowsDirectory asks at once (the log opens before that step).
const char* GetWindowsDir();
const char* GetSystemDir();
void FetchSystemDirectories();
// Back to the state before FetchSystemDirectories (both empty), as at the program's start.
void ForgetSystemDirectories();
// Test seam: when set, the directories (and the Windows directory of the log) are these
// instead of the system's; pass null to return to the system's answers.
void OverrideSystemDirectories(const char* windowsDir, const char* systemDir);
// The Windows directory as the system (or the override) reports it, into buf of size bytes.
void QueryWindowsDirectory(char* buf, unsigned size);
