#pragma once
// The registry's part of the run's journal (infra/journal.h): the full names of the keys that
// the key class has open, and what each write primitive of the registry classes records before
// it changes anything. Each Before... returns ERROR_SUCCESS when the change may be made, or the
// error that refuses it (the journal could not be written, so the change could not be undone).

#include <windows.h>

#include <string>

// The key class's open keys and their full names ("HKLM\SOFTWARE\ZEV"), kept while open.
void RememberKeyName(HKEY key, HKEY root, const char* path);
void ForgetKeyName(HKEY key);
// The full name of an open key, or of a predefined root; "" when it is not known.
std::string KeyNameOf(HKEY key);

// Before RegCreateKeyEx of the subkey name (one part) below parent.
LONG JournalBeforeCreateKey(HKEY parent, const char* name);
// Before RegSetValueEx (deleting false) or RegDeleteValue of the value name in key.
LONG JournalBeforeValueChange(HKEY key, const char* name, bool deleting);
// Before RegDeleteKey of the subkey name (which has no subkeys left) below parent.
LONG JournalBeforeDeleteKey(HKEY parent, const char* name);
// Before RegSetKeySecurity of path below root.
LONG JournalBeforeSetSecurity(HKEY root, const char* path);
// Before the key path below root goes with everything in it by other means than the registry
// classes (a service's deletion takes its key): every key of the tree, deepest first.
LONG JournalBeforeTreeRemoval(HKEY root, const char* path);
