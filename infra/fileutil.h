#pragma once
// File and directory helpers of the copy engine and the install path checks: existence tests,
// deleting a (read-only) file, creating a directory with its parents, the writability test of
// an install place, and moving a path onto another drive.

#include <cstddef>

// The last file error: 0 after a successful existence test, else the system's error code of the
// failed open (FileExists, DirectoryExists); the expansion stores message IDs here as well.
extern int g_LastFileError;

// How FileExists opens the file.
enum FileExistsStyle {
    kFileExistenceTest = 0,   // existence only (no access asked, any sharing)
    kFileReadTest = 1,        // opened for reading
};

// True when directory joined with name (or directory alone when name is blank: null, empty or
// only blanks) opens as a file in the given style. Sets g_LastFileError to 0, on failure to the
// system's error code; a joined path longer than 519 characters fails with
// ERROR_FILENAME_EXCED_RANGE. A directory is not a file: it fails with the system's code for it
// (access denied).
bool FileExists(const char* directory, const char* name, FileExistsStyle style = kFileExistenceTest);

// What one existence test found, kept for a later step of the same operation that asks the same
// question: that step takes the answer instead of looking again (under Wine each look for a name
// that is not there reads the whole directory).
struct FileExistence {
    enum Outcome { Exists, Missing, TooLong, NoName };
    Outcome outcome = Missing;
    int error = 0;   // the system's error code of a failed open
};
// FileExists (existence only) that also hands back what it found.
bool FileExists(const char* directory, const char* name, FileExistence* found);
// The answer of that test given again for the same directory and name: logged and left in
// g_LastFileError as the test did, without asking the system.
bool FileExistsAsFound(const char* directory, const char* name, const FileExistence& found);

// True when path can be made the current directory (the old one is restored). On failure
// g_LastFileError holds the system's error code; a blank path gives false and leaves it alone.
bool DirectoryExists(const char* path);

// Deletes path, clearing its read-only attribute when that is what refuses the deletion.
// 0 when deleted; -1 when it does not exist or cannot be deleted.
int KillFile(const char* path);

// Creates path with all missing parents, outermost first. False when any step fails, also when
// path already exists, or when it is longer than a path can be.
bool CreateDirectoryPath(const char* path);

// Whether an install place can be written: 0 yes; 1000 (message ID) path is a file, with
// *isSystemError false; else the system's error code, with *isSystemError true
// (ERROR_FILENAME_EXCED_RANGE when drive and test name do not fit a path). An existing
// directory is judged by creating and removing a test directory in the current directory of
// drive ("C:" followed directly by the test name); a missing path by creating and removing it.
int UTisRO(const char* drive, const char* path, bool* isSystemError);

// In place (room for size bytes): gives path the drive of source, keeping its own directory,
// name and extension; unchanged when source has no drive, or path or the result would not fit.
void UTcopyDriveLetter(char* path, size_t size, const char* source);
