#pragma once
// The registry access layer: free functions through which the setup reads and writes the
// registry. Keys are named by paths under HKEY_LOCAL_MACHINE, values by name; every operation
// writes a trace line to the debug log first. Results are 1 (true) or 0 (false); registry
// errors themselves end up in the error code of the key and value objects, which log them.
//
// Two keys stay open between calls (the read key and the write key); a request for another
// path, or after an error, closes the cached key and opens the new one.

#include <windows.h>

class CRegKey;

BOOL RegOpenReadKey(const char* path);
BOOL RegOpenWriteKey(const char* path);
BOOL RegCloseReadKey();
BOOL RegCloseWriteKey();
BOOL RegKeyExists(const char* path);
BOOL RegValueExists(const char* path, const char* name);

// Text buffers given to the layer have room for 255 characters and the terminating zero.
BOOL RegGetValue(const char* path, const char* name, int* out);
BOOL RegGetValue(const char* path, const char* name, char* out);
BOOL RegGetValue(HKEY root, const char* path, const char* name, char* out);
// Only a value stored as a REG_DWORD: true with its number in out; false, out untouched, for a
// blank path or name, no out, a missing key or value, or a value of another type.
BOOL RegGetDwordValue(const char* path, const char* name, DWORD* out);
int RegGetNumOfSubKeys(const char* path);
BOOL RegFindKeyByValue(const char* path, const char* data, char* out);
BOOL RegGetSoftPath(char* out, const char* data);

// A multiStringSize other than 0 writes data as a REG_MULTI_SZ of exactly that many bytes;
// otherwise a REG_SZ, or a REG_EXPAND_SZ when the text holds a percent sign. A negative size
// gives false and writes nothing.
BOOL RegCreateValue(const char* path, const char* name, const char* data, int multiStringSize);
BOOL RegCreateValue(const char* path, const char* name, int number);
BOOL RegCreateSubkey(const char* path, const char* name);
BOOL RegRemoveValue(const char* path, const char* name);
// Removes the last key of path with everything below it; false (nothing deleted) for a path
// without a backslash, with a blank part before or after the last one, or of 256 characters or more.
// Cached keys at or below path are closed, so the next question opens them anew.
BOOL RegRemoveAllKeys(const char* path);
// Copies oldName below path to newName and removes the old tree (CRegKey::RenameKey). True when
// the key was renamed; false for a blank path and for a rename that the key class refused (a
// blank name, a missing old key, a new name that exists already or lies inside the old key, a
// copy that failed). Cached keys at or below the old tree are closed.
BOOL RegRenameSubkey(const char* path, const char* oldName, const char* newName);
BOOL RegInsertMultiStringItem(const char* path, const char* name, const char* anchor, const char* item);
// Takes every entry equal to item (letter case ignored) out of the list; true when none is left
// in it, also when there was no list. False for blank arguments or a key that cannot be opened.
BOOL RegRemoveMultiStringItem(const char* path, const char* name, const char* item);
// state (when given): 0 writable, 1 does not exist yet, 2 access refused, 3 other error.
BOOL RegIsKeyAccessible(const char* path, int* state);

// The cached keys, for the layer's own tests.
CRegKey* RegGetCachedReadKey();
CRegKey* RegGetCachedWriteKey();
