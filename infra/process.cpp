#include "infra/process.h"

#include <windows.h>

#include "infra/textutil.h"

bool StartProgram(const char* commandLine, int showCommand)
{
    if (IsBlank(commandLine)) return false;
    char line[1024];  // CreateProcess may write into the command line
    if (!CopyText(line, sizeof line, commandLine)) return false;  // cut, it would run other arguments
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(showCommand);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    // The program runs on without us: its handles are closed at once.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}
