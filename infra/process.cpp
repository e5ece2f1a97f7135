#include "infra/process.h"

#include <windows.h>

#include "infra/debugfile.h"
#include "infra/pathrules.h"
#include "infra/textutil.h"

bool StartProgramFile(const char* program, const char* commandLine, int showCommand)
{
    if (!IsAbsolutePath(program) || IsBlank(commandLine)) return false;
    char line[1024];  // CreateProcess may write into the command line
    if (!CopyText(line, sizeof line, commandLine)) return false;  // cut, it would run other arguments
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(showCommand);
    PROCESS_INFORMATION process = {};
    // The program named first: the system then runs that file and splits nothing at blanks.
    if (!CreateProcessA(program, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    // The program runs on without us: its handles are closed at once.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

bool StartProgram(const char* commandLine, int showCommand)
{
    char program[MAX_PATH + 1];
    if (!ProgramOfCommandLine(commandLine, program, sizeof program)) return false;
    return StartProgramFile(program, commandLine, showCommand);
}

bool StartProgramFrom(const char* directory, const char* command, int showCommand)
{
    char line[1024];
    char program[MAX_PATH + 1];
    if (!CommandLineInDirectory(directory, command, line, sizeof line) ||
        !ProgramOfCommandLine(line, program, sizeof program)) {
        DebugLog().PrintLine("Programm nicht gestartet: '%s'", command ? command : "");
        return false;
    }
    DebugLog().PrintLine("Start: %s", line);
    return StartProgramFile(program, line, showCommand);
}
