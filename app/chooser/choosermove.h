#pragma once
// How the directory chooser moves: the process's current directory is where the chooser
// stands, and every move changes it. Works on the system's directories and drives and asks
// the user through the message boxes, but touches no control, so that tests call it directly.

#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// The longest directory the chooser handles (the system's path limit).
const size_t kChooserPathSize = MAX_PATH;

// The current directory; empty when it cannot be read or does not fit kChooserPathSize.
std::string CurrentDirectoryText();
// The names of the directories in the current directory ("." and ".." left out), sorted
// without regard to case.
std::vector<std::string> ReadSubdirectories();
// The tree for the current directory and its subdirectories.
std::vector<std::string> CurrentTreeEntries();

// Enters the start path; while that fails, tries its parents ("C:\a\b", "C:\a\", "C:\"). True
// when one of them was entered; false when none was, the current directory unchanged.
bool EnterStartPath(const char* start);

// Moves to a name chosen in the tree at index selected (see ResolveTreeTarget): up to the
// component of that name, or down into it. False when the directory cannot be entered (logged
// "Unbekanntes Verzeichnis: '%s'"), the current directory unchanged.
bool GoToTreeName(const std::vector<std::string>& tree, int selected);

// Moves to a drive ("c:"): onto it when the current directory is elsewhere or the last attempt
// failed (refreshEntry is called first for a removable or CD-ROM drive), to its root when the
// current directory is on it already. A drive that cannot be entered shows message 1029 with
// the drive, goes back to where the chooser stood and sets *lastFailed; success clears it.
bool GoToDrive(HWND owner, const char* drive, bool* lastFailed, const std::function<void()>& refreshEntry);

// What came of a path typed into the path field.
enum class TypedPathOutcome {
    Entered,   // the path, or a shortened one, is the current directory now
    Created,   // it was created on request and is the current directory now
    Refused,   // a message said why not (1029, 1052, 1031): the field keeps the typed text
    GaveUp,    // No to every question down to the last component: the chooser did not move
};
// Enter in the path field: enters the typed path; when that fails, asks (message 1030) whether
// to create it, and on No tries the path without its last component, and so on.
TypedPathOutcome EnterTypedPath(HWND owner, const char* typed);

// OK: whether the chooser may end with the path of the field. A path with a blank shows message
// 1052; a path that cannot be entered is offered for creation (message 1030, on failure 1031).
// An empty field is refused with a beep (nothing to create).
bool AcceptChosenPath(HWND owner, const char* path);

// Whether the drive of path has no readable medium: a removable or CD-ROM drive whose volume
// cannot be read, or a drive letter without a root at all. False for a path without a drive.
bool IsDriveWithoutMedium(const char* path);

// The drives of the system as roots ("C:\").
std::vector<std::string> ListDriveRoots();
// The drive list's text of a drive root: "c: label", the connection name for a network drive
// when the network knows it, or message 1029 with "c:" when the volume cannot be read.
std::string DriveEntryText(const char* root);
// The picture of a drive type (GetDriveType) in the chooser's drive pictures.
enum DrivePicture { kPictureFixed = 0, kPictureCdRom = 1, kPictureRemovable = 2, kPictureNetwork = 3 };
int DrivePictureOf(UINT driveType);

// Test seam: the connection name of a network drive ("c:") as the network provider gives it
// (WNetGetConnection); false when there is none. Null: the system's call again.
typedef bool (*ConnectionNameReader)(const char* drive, char* name, size_t size);
void SetConnectionNameReader(ConnectionNameReader reader);
// Test seam: the type of a drive root (GetDriveType). Null: the system's call again.
typedef UINT (*DriveTypeReader)(const char* root);
void SetDriveTypeReader(DriveTypeReader reader);
