#pragma once
// Starting other programs: the clean-up program, the helper programs named by messages.

// Starts commandLine as a program in a window shown with showCommand, without waiting.
// True when the program was started.
bool StartProgram(const char* commandLine, int showCommand);
