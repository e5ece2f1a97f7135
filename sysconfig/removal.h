#pragma once
// The removal of the installed software when its last controller goes (or when the user asks
// for it at start-up): after it the machine is as it was before the first installation. Setup
// itself removes the services, the program group, the registry entries and the files outside the
// install directory, and puts back the files the installation replaced and kept a backup of; the
// files of the install directory, the directory and its parents that the installation created
// are left to the clean-up program, which runs after setup has ended.

#include <windows.h>

#include <string>

// Everything of the installed software, as above. Tells the user (owned by owner) what could not
// be done now: files still in use, which Windows removes at its next start, and a clean-up
// program that cannot be started.
void RemoveInstalledSoftware(HWND owner);

// Whether the software of this setup is installed here already: its software key names its
// install directory. A later installation (another controller, a reinstall) makes no backups.
bool IsSoftwareInstalled();

// The installation creates the install directory path: notes the outermost of its parents that
// does not exist yet (nothing when all of them do), before the directory is made.
void NoteCreatedParents(const char* installPath);
// Records the noted parent in the software key (once the configuration is written there), unless
// an earlier installation recorded one. The removal of the last controller reads it back.
void RecordCreatedParents();
// The recorded parent ("" when none is recorded, or it is no parent of the install directory).
std::string RecordedCreatedParent();

// Has Windows delete the file at its next start (a file in use now): the system's delayed move on
// Windows NT, the line NUL=<path> in the section "Rename" of the restart rename file on the
// Windows 95 family. False when that cannot be recorded.
bool DeleteFileAtRestart(const char* path);

// Removes the files of the copy list outside the install directory, the backups put back, and
// the replacements an installation left for the next restart (its temporary files). The paths of
// the files that wait for the restart are appended to atRestart, one per line.
void RemoveFilesOutsideInstallDir(std::string* atRestart);
