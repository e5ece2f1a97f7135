#pragma once
// Starting other programs: the clean-up program, the event viewer, the helper programs named by
// messages. A program is always started by its full path, never looked for in the program's,
// the current or any other directory, where another could have put a program of that name.

// Starts the program file program (a full path, run as it stands) with commandLine, which is
// what the program gets as its command line (by custom its first word names the program), in
// a window shown with showCommand, without waiting. True when the program was started; false for
// a program without a full path and for a command line longer than 1023 characters, which is
// never run cut.
bool StartProgramFile(const char* program, const char* commandLine, int showCommand);

// The same with the program taken from the command line: its first word (in double quotes when
// it holds a blank), which must be a full path.
bool StartProgram(const char* commandLine, int showCommand);

// Starts a command of the message table ("control.exe sysdm.cpl": the file name of a program,
// then its arguments) with the program from directory, its full path in quotes on the command
// line. False also when the program's name is no plain file name.
bool StartProgramFrom(const char* directory, const char* command, int showCommand);
