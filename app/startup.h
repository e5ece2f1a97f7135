#pragma once
// Start-up, command line, program modes and shutdown.

#include <windows.h>

// The whole run of the program (WinMain): 0 after a normal run or a hand-over to a running
// instance, -1 when start-up was refused.
int RunSetup(HINSTANCE instance, const char* commandLine);

// Detects the system, opens the log on "-Log", creates the controller info object, reads the
// medium and runs the start-up checks. False when start-up is refused (the reason was shown).
bool InfoOpen(HWND mainWindow, char* commandLine);
void InfoClose();

// The page sequence of the program mode and the closing actions after it.
void RunModeDispatch(HWND main, HWND capiLogo, HWND busLogo);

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
