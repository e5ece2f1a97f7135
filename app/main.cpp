/*
 * Program entry: the result of RunSetup becomes the process's exit code.
 */
#include <windows.h>

#include "app/startup.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    return RunSetup(instance, commandLine);
}
