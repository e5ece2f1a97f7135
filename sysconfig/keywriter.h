#pragma once
// The writes of the controller configuration and the service entries: keys created and checked,
// values written through the registry access layer, and a journal of every key written since
// the last reset, so that a write that stops half-way can say what it already left behind.

#include <cstddef>

// Empties the journal (at the start of a write), and forgets the failed key.
void ResetWrittenKeys();
// The key that could not be created last since the reset ("" when none): what the write tells
// the user when it stops there.
const char* FailedKey();
// Forgets the failed key (before a step whose own failure must be told, not an earlier one that
// the write went on past).
void ForgetFailedKey();
// Logs every key of the journal after reason, one line each ("" logs nothing when it is empty).
void LogWrittenKeys(const char* reason);
// The number of keys in the journal (for the tests).
int CountWrittenKeys();

// Creates name below parent and checks that the key is there now; path (size bytes) gets
// parent joined with name. False, logged, when the path does not fit or the key is not there:
// the access layer reports a creation that the registry refused as done.
bool CreateKeyBelow(const char* parent, const char* name, char* path, size_t size);
// As CreateKeyBelow, but a parent that does not exist is created too, with its own missing
// parents, below the nearest key that exists (for the keys of the system's own lists, which an
// older system may not have yet: the uninstall list, the PC Card database).
bool CreateKeyWithParents(const char* parent, const char* name, char* path, size_t size);

// Values under an existing key (a key that does not exist takes nothing, as the layer does).
void WriteTextValue(const char* path, const char* name, const char* data);
void WriteNumberValue(const char* path, const char* name, int number);
// A REG_MULTI_SZ list holding the one text item.
void WriteListValue(const char* path, const char* name, const char* item);
void DeleteValue(const char* path, const char* name);

// path (size bytes) = parent joined with the message texts of the ids in order; false when it
// does not fit.
bool JoinMessagePath(char* path, size_t size, const char* parent, unsigned id);
