#pragma once
// The rules for names and paths that come from outside (the medium's lists, the message table,
// the user's install path, the PATH) before they are joined to a directory, run or searched.
// Pure text logic without Win32 calls, so it also builds natively for the sanitizers and the
// fuzzers.
//
// Backslash and slash both separate the parts of a path, as they do for the system. Texts are
// bytes of the ANSI code page; the rules look at single bytes only, which for a two-byte code
// page is the stricter reading (a trail byte that is a backslash may split a part here where
// the system sees none, never the other way round).

#include <cstddef>

// True when name, joined to any directory, names a file inside that directory: not blank; no
// drive, no colon anywhere (a drive or a stream); no leading backslash or slash (the drive's
// root, a share); no part that is empty or only dots and blanks ("..", and "..." which the
// Windows 95 family takes for the grandparent); no control character and none of * ? " < > |;
// and no part that names a device (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, CLOCK$, with
// or without an extension), which would be written to instead of a file.
bool IsPlainRelativeName(const char* name);

// True when path is absolute: a drive letter, a colon and a backslash (or slash), or a share
// ("\\server\share"). A path relative to the current directory ("ISDN", ".\x", "C:x", "\x")
// is not.
bool IsAbsolutePath(const char* path);

// The directories of a search list such as the PATH, one per call: entries are separated by
// ';', blanks around them and double quotes in them are dropped, and empty entries skipped.
// Writes the next entry into entry (size bytes) and returns where the following one begins;
// null at the end of the list. An entry that does not fit comes back empty (and is to be
// skipped: a cut directory would be another one).
const char* NextSearchListEntry(const char* list, char* entry, size_t size);

// True when path names the root of a drive ("C:", "C:\") or of a share ("\\server\share").
bool IsRootPath(const char* path);

// True when path names directory itself or one of its parents, compared without regard to
// case; final backslashes do not count. False when either is blank.
bool IsPathAtOrAbove(const char* path, const char* directory);

// The program of a command line: its first word, which runs to the first blank or tab, or, when
// the line begins with a double quote, to the next one (without the quotes). Into program (size
// bytes); false, program empty, when there is none or it does not fit.
bool ProgramOfCommandLine(const char* commandLine, char* program, size_t size);

// The command line that runs a command of the message table ("control.exe sysdm.cpl": the file
// name of a program, then its arguments) with the program from directory: its full path in
// double quotes, then the arguments as they stand ("\"C:\WINNT\system32\control.exe\" sysdm.cpl").
// False, line empty, when the directory is not absolute or holds a quote, when the program's name
// is not a plain relative name, or when the line does not fit (size bytes).
bool CommandLineInDirectory(const char* directory, const char* command, char* line, size_t size);
