#pragma once
// The text logic of the directory chooser, free of Win32: the entries of its tree, the way a
// chosen name becomes a directory, the shortening of paths, and the texts of its drive list.
//
// A tree entry is one level digit, as many blanks as the entry's depth, and the name:
// '1' the root and every directory on the way to the current one, '0' the current directory,
// '2' each of its subdirectories. The root entry is "1" (or "0" at the root itself), the drive
// in lower case and a backslash, e.g. "1c:\".

#include <cstddef>
#include <string>
#include <vector>

const char kTreeLevelCurrent = '0';
const char kTreeLevelOnTheWay = '1';
const char kTreeLevelBelow = '2';

// The entries of the tree for the current directory and the names of its subdirectories (in
// the order given; "." and ".." are left out). An empty path gives no entries.
std::vector<std::string> BuildTreeEntries(const std::string& currentDirectory,
                                          const std::vector<std::string>& subdirectories);

// The parts of an entry: its level digit ('\0' for an empty entry), its depth (the blanks
// after the digit) and its name (what follows the blanks).
char TreeEntryLevel(const std::string& entry);
int TreeEntryDepth(const std::string& entry);
std::string TreeEntryName(const std::string& entry);

// How many entries before index carry a name equal to name without regard to case.
int CountSameNamesAbove(const std::vector<std::string>& tree, const std::string& name, int index);
// The index of the current directory's entry: the one before the first subdirectory entry, or
// the last entry when the directory has no subdirectories; -1 for an empty tree.
int FirstSubdirectoryEntry(const std::vector<std::string>& tree);

// Where a name chosen in the tree leads from the current directory: when it equals a component
// of the current path (the (sameNamesAbove + 1)-th such component), the path cut after that
// component (up); otherwise the current path with the name appended (down). False, target
// empty, when the result does not fit size bytes.
bool ResolveTreeTarget(const char* currentDirectory, const char* name, int sameNamesAbove, char* target,
                       size_t size);

// The path without its last component, in place: "C:\a\b" and "C:\a\b\" become "C:\a", "C:\a"
// becomes "C:\". False, path unchanged, when it has no component left to drop (a root such as
// "C:\" or "C:", or a single relative name).
bool DropLastComponent(char* path);
// The start path shortened for the opening of the chooser: cut after the last backslash that
// is not its final character ("C:\a\b" -> "C:\a\", "C:\a\" -> "C:\"). False, path unchanged,
// when there is no such backslash.
bool ShortenToParent(char* path);

// The drive of a path as "c:" (lower case); empty when the path does not begin with a letter
// and a colon.
std::string DriveOfPath(const char* path);
// The text of a drive list entry: the drive ("c:"), a blank and the connection name when there
// is one, else the volume label. False, text empty, when it does not fit size bytes.
bool FormatDriveEntry(const char* drive, const char* label, const char* connection, char* text, size_t size);
// Whether path lies on drive ("c:" or "C:\..."): its first two characters match without
// regard to case.
bool IsOnDrive(const char* path, const char* drive);
