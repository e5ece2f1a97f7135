#pragma once
// The program group and its shortcuts: shell link files in a folder below the Programs folder, or
// items of the Program Manager on Windows NT 3.51; and the removal of the shortcuts that earlier
// versions left under other names.

#include <windows.h>

// The shortcut kinds, in the order they are made.
enum ShortcutKind {
    LinkMonitor = 0, LinkReadme = 1, LinkTestProgram = 2, LinkLoaderStart = 3, LinkLoaderStop = 4,
    LinkFirmwareDss1 = 5, LinkFirmware1tr6 = 6, LinkFirmwareGsm = 7, LinkHelp = 8
};
const int kShortcutKinds = 9;

// One shortcut. The texts belong to ShellCreateLinkEx and stay valid until its next call.
struct ShellLinkInfo {
    const char* LnkDest = "";   // the link file (NT 3.51: the item name with the link ending)
    const char* CmdLine = "";   // the program or file started
    const char* CmdArgs = "";   // its arguments, possibly empty
    const char* Desc = "";      // the shortcut's name without the link ending (NT 3.51: the item name)
    const char* WorkDir = "";   // the install directory
    const char* IconSrc = "";   // the file holding the icon
    int IconOff = 0;            // the icon's index in it
};

// What decides which shortcuts are made and how they are named.
struct ShortcutFacts {
    int cardType = 0;              // the current controller's type id
    bool mobile = false;           // a mobile type: names begin with the mobile prefix
    bool active = false;           // an active type: the loader's start and stop
    bool programManager = false;   // Windows NT 3.51: Program Manager items, no help shortcut
    bool helpFilePresent = false;  // the help file is in the install directory
};
// The facts of the current controller and system.
ShortcutFacts CurrentShortcutFacts();
// The kinds made for these facts, in the order of making, into kinds; returns their number.
int ShortcutKindsToMake(const ShortcutFacts& facts, int kinds[kShortcutKinds]);

// Creates the program group with every shortcut of the installation, after removing the
// shortcuts of earlier versions. True when the group is complete, or when the user chose to go
// on without the shortcuts that could not be made (message 1057); false when the user chose to
// stop there.
BOOL AddProgramGroups(HWND parent);

// Test seam for the tests of the wizard's sequences, which run in the shared test prefix: a maker
// put here stands in for the making (AddProgramGroups logs its line and returns the maker's
// result), so that those tests leave no group in the prefix. Null: the real one.
typedef BOOL (*ProgramGroupMaker)(HWND parent);
void SetProgramGroupMaker(ProgramGroupMaker maker);

// Fills link for one kind of shortcut in the group directory dir (empty on NT 3.51). False when a
// text of the shortcut does not fit its field (the link is then not to be written).
bool ShellCreateLinkEx(const char* dir, ShellLinkInfo* link, int kind);
// The same for given facts.
bool ShellCreateLinkFor(const ShortcutFacts& facts, const char* dir, ShellLinkInfo* link, int kind);
// Writes the link file through the shell's link object. False on NT 3.51, for no link, and when
// the link file was not written with its target (each failure is logged).
bool ShellCreateLink(const ShellLinkInfo* link);

// The removal of the last controller: the shortcuts of the installation and then the program
// group (the folder, or the Program Manager's group on Windows NT 3.51) when nothing else is in it.
void RemoveProgramGroups();

// The removal of the shortcuts of earlier versions, for the current controller's type.
void RemoveOldShortcuts();
// Deletes in the group directory the link files of old name followed by each shortcut name.
void RemoveOldLinkFiles(const char* oldName);
// Deletes the Program Manager items of old name followed by each shortcut name, and then the
// group when asked and it has no items left.
void ProgmanRemoveOldItems(const char* oldName, bool deleteEmptyGroup);

// The Programs folder of the system (the user's on the Windows 95 family, the common one
// otherwise) joined with the program group; false (dir empty) when the folder is not known, the
// group name is not a plain folder name, or the path does not fit.
bool GetProgramGroupDirectory(char* dir, size_t size);
