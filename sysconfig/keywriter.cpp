#include "sysconfig/keywriter.h"

#include <cstring>

#include "infra/debugfile.h"
#include "infra/msglookup.h"
#include "infra/textutil.h"
#include "registry/regaccess.h"

namespace {

const int kJournalSize = 48;
const size_t kPath = 256;   // key paths: 255 characters and the zero

char g_WrittenKeys[kJournalSize][kPath];
int g_WrittenCount;
bool g_JournalFull;
char g_FailedKey[kPath];  // the key that could not be created last since the reset

bool IsNoted(const char* path)
{
    // Registry key names ignore case, so two spellings of a path are one key.
    for (int i = 0; i < g_WrittenCount; ++i)
        if (CompareNoCase(g_WrittenKeys[i], path) == 0) return true;
    return false;
}

void NoteWrittenKey(const char* path)
{
    if (IsBlank(path) || IsNoted(path)) return;
    // When all 48 rows are taken, the earliest keys stay and later ones are dropped; the flag
    // makes the log end in "...".
    if (g_WrittenCount == kJournalSize) {
        g_JournalFull = true;
        return;
    }
    CopyText(g_WrittenKeys[g_WrittenCount++], kPath, path);
}

// A write goes on past a key that is not needed; the one that ends it is the last that failed.
void NoteFailedKey(const char* parent, const char* name)
{
    g_FailedKey[0] = '\0';
    // A key without a name (or one that does not fit) is told by its parent.
    if (IsBlank(name) || !JoinPath(parent ? parent : "", name, g_FailedKey, sizeof g_FailedKey))
        CopyText(g_FailedKey, sizeof g_FailedKey, parent ? parent : "");
    if (!g_FailedKey[0]) CopyText(g_FailedKey, sizeof g_FailedKey, name ? name : "");
}

// The length of the longest leading part of path (ending before a backslash) that exists as a
// key; 0 when none does.
size_t ExistingAncestorLength(const char* path)
{
    char part[kPath];
    CopyText(part, sizeof part, path);
    for (;;) {
        char* last = const_cast<char*>(FindLastBackslash(part));
        if (!last) return 0;
        *last = '\0';
        if (RegKeyExists(part)) return static_cast<size_t>(last - part);
    }
}

}  // namespace

void ResetWrittenKeys()
{
    g_WrittenCount = 0;
    g_JournalFull = false;
    g_FailedKey[0] = '\0';
}

const char* FailedKey() { return g_FailedKey; }

void ForgetFailedKey() { g_FailedKey[0] = '\0'; }

int CountWrittenKeys() { return g_WrittenCount; }

void LogWrittenKeys(const char* reason)
{
    if (g_WrittenCount == 0) return;
    DebugLog().PrintLine("%s", reason ? reason : "");
    for (int i = 0; i < g_WrittenCount; ++i) DebugLog().PrintLine("\t'%s'", g_WrittenKeys[i]);
    if (g_JournalFull) DebugLog().PrintLine("\t...");
}

bool CreateKeyBelow(const char* parent, const char* name, char* path, size_t size)
{
    if (IsBlank(parent) || IsBlank(name) || !JoinPath(parent, name, path, size) || strlen(path) >= kPath) {
        DebugLog().PrintLine("Schl\xfcssel zu lang oder leer: '%s','%s'", parent ? parent : "", name ? name : "");
        NoteFailedKey(parent, name);
        if (size > 0) path[0] = '\0';
        return false;
    }
    RegCreateSubkey(parent, name);
    if (!RegKeyExists(path)) {
        DebugLog().PrintLine("Schl\xfcssel nicht angelegt: '%s'", path);
        // The key by its joined path: a name from the message table may have been overwritten
        // by the lookups of the creation (the table's texts come in a ring of buffers).
        NoteFailedKey(path, nullptr);
        return false;
    }
    NoteWrittenKey(path);
    return true;
}

bool CreateKeyWithParents(const char* parent, const char* name, char* path, size_t size)
{
    if (IsBlank(parent) || IsBlank(name) || !JoinPath(parent, name, path, size) || strlen(path) >= kPath)
        return CreateKeyBelow(parent, name, path, size);  // which refuses and logs it
    if (RegKeyExists(parent)) return CreateKeyBelow(parent, name, path, size);
    size_t existing = ExistingAncestorLength(path);
    if (existing == 0) {
        DebugLog().PrintLine("Schl\xfcssel ohne vorhandenen Elternschl\xfcssel: '%s'", path);
        NoteFailedKey(parent, name);
        return false;
    }
    char ancestor[kPath], whole[kPath];
    CopyText(ancestor, sizeof ancestor, path);
    ancestor[existing] = '\0';
    CopyText(whole, sizeof whole, path);
    DebugLog().PrintLine("Fehlende Elternschl\xfcssel von '%s' werden angelegt", path);
    // The layer creates every missing key along a name that holds backslashes; the parents it
    // created go into the journal beside the key.
    char created[kPath];
    if (!CreateKeyBelow(ancestor, whole + existing + 1, created, sizeof created)) return false;
    for (char* cut = whole + existing + 1; (cut = strchr(cut, '\\')) != nullptr; ++cut) {
        *cut = '\0';
        NoteWrittenKey(whole);
        *cut = '\\';
    }
    return true;
}

// The layer reports a write into a key that does not exist as done: only a key that is there
// goes into the journal.
static void NoteIfWritten(BOOL written, const char* path)
{
    // The journal is searched before the registry, so several values written under one key cost a
    // single existence check.
    if (written && !IsBlank(path) && !IsNoted(path) && RegKeyExists(path)) NoteWrittenKey(path);
}

void WriteTextValue(const char* path, const char* name, const char* data)
{
    NoteIfWritten(RegCreateValue(path, name, data ? data : "", 0), path);
}

void WriteNumberValue(const char* path, const char* name, int number)
{
    NoteIfWritten(RegCreateValue(path, name, number), path);
}

void WriteListValue(const char* path, const char* name, const char* item)
{
    // The item, its zero and the list's closing zero.
    char list[kPath + 1] = {};
    if (!item || !CopyText(list, kPath, item)) {
        DebugLog().PrintLine("Liste zu lang: '%s'", name ? name : "");
        return;
    }
    // The length counts both zeros: "abc" is written as 5 bytes. An item of 255 characters gives
    // 257, exactly the size of list.
    NoteIfWritten(RegCreateValue(path, name, list, static_cast<int>(strlen(list) + 2)), path);
}

void DeleteValue(const char* path, const char* name) { RegRemoveValue(path, name); }

bool JoinMessagePath(char* path, size_t size, const char* parent, unsigned id)
{
    return JoinPath(parent, GetStringByID(id), path, size) != nullptr && strlen(path) < kPath;
}
