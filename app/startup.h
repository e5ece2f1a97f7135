#pragma once
// Start-up, command line, program modes and shutdown.

#include <windows.h>

// The whole run of the program (WinMain): 0 after a normal run or a hand-over to a running
// instance, -1 when start-up was refused.
int RunSetup(HINSTANCE instance, const char* commandLine);

// Determines the program directory, detects the system, opens the log on "-Log", creates the controller info object, reads the
// medium and runs the start-up checks. False when start-up is refused (the reason was shown).
bool InfoOpen(HWND mainWindow, char* commandLine);
void InfoClose();

// The directory of the program file, with its final backslash, becomes the program directory.
// False, with the program directory empty, when the path of the program file is 255 characters
// or longer (or cannot be had).
bool DetermineProgramDirectory();
// The text shown when it is false (German and English: the message table cannot be read then).
extern const char kProgramPathTooLong[];

// The start with "-restore": the program and system directories, then the clean-up program.
// False when the program directory cannot be had (the refusal was shown).
bool StartRestoreCleanUp();

// KonfigMode for an installation started from the install directory (the program directory
// without its final backslash, in any case); any other mode or place keeps its mode.
int ModeInTheInstallDirectory(int mode, const char* installPath);

// The page sequence of the program mode and the closing actions after it. Returns the result of
// the sequence that ran (1 for the modes that run none).
int RunModeDispatch(HWND main, HWND capiLogo, HWND busLogo);

// The program mode of the command line; cuts every switch it recognises out of the text.
int GetProgramMode(char* commandLine);

// The version record of the system, as far as the OS table needs it.
struct WindowsVersionRecord {
    bool queried;        // false when the system refused the question
    DWORD platformId;    // VER_PLATFORM_WIN32s, _WIN32_WINDOWS, _WIN32_NT
    DWORD major, minor;
    DWORD build;
};
int ClassifyWindowsVersion(const WindowsVersionRecord& version);
int GetWindowsVersion();

// Test seams (null: the system's own answer again). The version query stands for
// GetVersionEx; the program path query for GetModuleFileName of the program file, with its
// rule that a path that does not fit comes back cut and its length equal to size.
typedef WindowsVersionRecord (*VersionQuery)();
void SetVersionQuery(VersionQuery query);
typedef DWORD (*ProgramPathQuery)(char* buffer, DWORD size);
void SetProgramPathQuery(ProgramPathQuery query);
