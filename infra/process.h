#pragma once
// Starting other programs: the clean-up program, the helper programs named by messages.

// Starts commandLine as a program in a window shown with showCommand, without waiting.
// True when the program was started; false also for a command line longer than 1023
// characters, which is never run cut.
bool StartProgram(const char* commandLine, int showCommand);
