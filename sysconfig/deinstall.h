#pragma once
// Removing controllers and their services, keys and files; copying the INF file into the
// system's INF directory; and two helpers of the check for earlier installations.

#include <windows.h>

// Removes the current controller's keys (and its INF copy when no other controller shares it)
// and renumbers the controllers behind it, in the registry and in the controller records.
// FALSE when nothing was removed: no controller info object, or the rights check refused
// (its message shown); FALSE too when a key of the renumbering could not be renamed (message
// 1071 names it; the controllers from there on keep their numbers).
BOOL DeleteController(HWND parent);
// Windows NT: removes the load service and its keys. Always TRUE; failures are only logged.
BOOL DeleteAutoLoadService();
// Windows NT: removes the load service and the driver service. Always TRUE.
BOOL DeleteServices();
// Windows NT: removes the driver service of the type (its base name) when there is one to remove.
void DeleteDriverService(int type);
// When no controller is installed: removes the program entry and everything else the
// installations wrote into the registry (the software key, or on the Windows 95 family the
// setup's values in the device class key; the Run values; the event source and the load order
// group; the entries of some media: CAPI mapping service, 16-bit library entry, PC Card database).
void DeleteSetupKey();
// Clears the three marker values of a completed run, unless controllers are still pending.
void UpdateSetupMarkers(BOOL afterDelete);
// Copies the controller type's INF file from the program directory into the system's INF
// directory, records it and adapts it. TRUE on a system that keeps no INF copy; FALSE when the
// source is missing, the INF directory is not known or the copy failed.
BOOL CopyInfFile();
// Adapts the copied INF file at path to the installation (install sections, setup directory)
// and removes its file list sections. Nothing on a system that keeps no INF copy.
void PatchInfFile(const char* path, int type);
// Deletes the old CAPI libraries CAPI.DLL, CAPI20.DLL and CAPI2032.DLL in directory.
void DeleteOldCapiDLLs(const char* directory);
// Mode 1 (find): whether the INI-style file holds an active line key=value (letter case and
// blanks ignored; a semicolon before them makes the line a comment). Other modes: false.
BOOL IniKeyEdit(const char* file, const char* key, const char* value, int mode);
