#pragma once
// Removing controllers and their services, keys and files; copying the INF file into the
// system's INF directory; and two helpers of the check for earlier installations.

#include <windows.h>

void DeleteController(HWND parent);
BOOL DeleteAutoLoadService();
BOOL DeleteServices();
void DeleteSetupKey();
void UpdateSetupMarkers(BOOL afterDelete);
BOOL CopyInfFile();
// Deletes the old CAPI libraries CAPI.DLL, CAPI20.DLL and CAPI2032.DLL in directory.
void DeleteOldCapiDLLs(const char* directory);
// Mode 1 (find): whether the INI-style file holds an active line key=value (letter case and
// blanks ignored; a semicolon before them makes the line a comment). Other modes: false.
BOOL IniKeyEdit(const char* file, const char* key, const char* value, int mode);
