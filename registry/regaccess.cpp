#include "registry/regaccess.h"

#include <cstring>
#include <initializer_list>
#include <new>

#include "infra/debugfile.h"
#include "infra/environment.h"
#include "infra/msglookup.h"
#include "infra/textutil.h"
#include "registry/keypath.h"
#include "registry/regkey.h"
#include "registry/regvalue.h"

namespace {

const REGSAM kReadAccess = KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS;  // 9
const REGSAM kWriteAccess = KEY_ALL_ACCESS;                            // 0xF003F
const size_t kText = 256;  // the callers' text buffers: 255 characters and the zero

CRegKey* g_ReadKey;
CRegKey* g_WriteKey;

int ErrorOf(CRegKey* key) { return key ? key->GetLastError(nullptr) : -1; }

// Reuses the cached key while it carries no error and names the same path; otherwise opens the
// path anew. The new object stays cached also when the system refused to open the key: its
// error code tells the callers what happened.
BOOL OpenCached(CRegKey*& cache, const char* path, REGSAM access)
{
    if (IsBlank(path)) return FALSE;
    if (cache && ErrorOf(cache) == 0 && CompareNoCase(cache->GetPath(), path) == 0) return TRUE;
    delete cache;
    cache = new (std::nothrow) CRegKey(HKEY_LOCAL_MACHINE, path, access);
    return TRUE;
}

// The key is usable for values: it exists and has no pending error.
HKEY UsableHandle(CRegKey* key) { return key && ErrorOf(key) == 0 ? key->GetHandle() : nullptr; }

// Reads a REG_SZ value of an open key into out (emptied first).
void ReadText(CRegKey* key, const char* name, char* out)
{
    out[0] = '\0';
    HKEY handle = UsableHandle(key);
    if (!handle) return;
    CRegSzValue value(handle, name);
    if (!value.Exists()) return;
    const char* text = value.Get();
    if (text) CopyText(out, kText, text);
}

// Destroys the cached keys that name path or a key below it: a removal or rename has just taken
// their keys away, and a cached handle would go on answering for them.
void DropCachedKeysAtOrBelow(const char* path)
{
    for (CRegKey** cache : {&g_ReadKey, &g_WriteKey}) {
        if (*cache && IsKeyPathAtOrBelow((*cache)->GetPath(), path)) {
            delete *cache;
            *cache = nullptr;
        }
    }
}

}  // namespace

CRegKey* RegGetCachedReadKey() { return g_ReadKey; }
CRegKey* RegGetCachedWriteKey() { return g_WriteKey; }

BOOL RegOpenReadKey(const char* path) { return OpenCached(g_ReadKey, path, kReadAccess); }
BOOL RegOpenWriteKey(const char* path) { return OpenCached(g_WriteKey, path, kWriteAccess); }

BOOL RegCloseReadKey()
{
    delete g_ReadKey;
    g_ReadKey = nullptr;
    return TRUE;
}

BOOL RegCloseWriteKey()
{
    delete g_WriteKey;
    g_WriteKey = nullptr;
    return TRUE;
}

BOOL RegKeyExists(const char* path)
{
    if (!RegOpenReadKey(path)) return FALSE;
    return g_ReadKey && ErrorOf(g_ReadKey) == 0;
}

BOOL RegValueExists(const char* path, const char* name)
{
    if (!RegOpenReadKey(path) || !g_ReadKey) return FALSE;
    return g_ReadKey->DoesValueExist(name);
}

BOOL RegGetValue(const char* path, const char* name, int* out)
{
    DebugLog().PrintLine("RegGetValue: '%s','%s'", path ? path : "", name ? name : "");
    if (IsBlank(name) || !out || IsBlank(path)) return FALSE;
    *out = 0;
    RegOpenReadKey(path);
    if (!g_ReadKey) return TRUE;
    HKEY handle = g_ReadKey->GetHandle();
    CRegDwordValue number(handle, name);
    *out = static_cast<int>(number.Get());
    // Some drivers keep their numbers as binary data: take up to four bytes, least
    // significant first, over the 0 that out holds.
    if (number.GetLastError(nullptr) == 4) {
        CRegBinaryValue binary(handle, name);
        const BYTE* bytes = binary.Get();
        if (bytes) {
            DWORD size = binary.GetSize();
            memcpy(out, bytes, size < 4 ? size : 4);
        }
    }
    return TRUE;
}

BOOL RegGetValue(const char* path, const char* name, char* out)
{
    DebugLog().PrintLine("RegGetValue: '%s','%s'", path ? path : "", name ? name : "");
    if (!name || !out || IsBlank(path)) return FALSE;
    out[0] = '\0';
    RegOpenReadKey(path);
    ReadText(g_ReadKey, name, out);
    return TRUE;
}

BOOL RegGetValue(HKEY root, const char* path, const char* name, char* out)
{
    DebugLog().PrintLine("RegGetValue: '%s','%s'", path ? path : "", name ? name : "");
    if (IsBlank(name) || !out) return FALSE;
    out[0] = '\0';
    CRegKey* key = new (std::nothrow) CRegKey(root, path, kReadAccess);
    if (!key) return FALSE;
    ReadText(key, name, out);
    delete key;
    return TRUE;
}

BOOL RegGetDwordValue(const char* path, const char* name, DWORD* out)
{
    DebugLog().PrintLine("RegGetDwordValue: '%s','%s'", path ? path : "", name ? name : "");
    if (IsBlank(name) || !out || !RegOpenReadKey(path)) return FALSE;
    HKEY handle = UsableHandle(g_ReadKey);
    if (!handle) return FALSE;
    CRegDwordValue number(handle, name);
    if (!number.Exists()) return FALSE;
    DWORD value = number.Get();
    if (number.GetLastError(nullptr) != 0) return FALSE;  // stored with another type
    *out = value;
    return TRUE;
}

int RegGetNumOfSubKeys(const char* path)
{
    DebugLog().PrintLine("RegGetNumOfSubKeys'%s'", path ? path : "");
    if (IsBlank(path) || !RegOpenReadKey(path) || !g_ReadKey) return 0;
    return static_cast<int>(g_ReadKey->GetNumOfSubKeys());
}

BOOL RegFindKeyByValue(const char* path, const char* data, char* out)
{
    if (out) out[0] = '\0';
    if (IsBlank(path) || !RegOpenReadKey(path) || !g_ReadKey) return FALSE;
    char valueName[kText];
    CopyText(valueName, sizeof valueName, GetStringByID(2078));
    if (g_ReadKey->FindValueInAllSubKeys(valueName, data, false) && out)
        CopyText(out, kText, g_ReadKey->GetFoundPath());
    return TRUE;
}

BOOL RegGetSoftPath(char* out, const char* data)
{
    if (!out || !data) return FALSE;
    DebugLog().PrintLine("RegGetSoftPath '%s'", data);
    out[0] = '\0';
    if (!IsWinNT()) return FALSE;
    RegCloseReadKey();
    char root[kText], valueName[kText];
    CopyText(root, sizeof root, GetStringByID(2004));
    CopyText(valueName, sizeof valueName, GetStringByID(2017));
    RegOpenReadKey(root);
    bool found = g_ReadKey && g_ReadKey->FindValueInAllSubKeys(valueName, data, false);
    DebugLog().Print(found ? "Manu gefunden ->" : "Manu nicht gefunden ->");
    if (g_ReadKey) CopyText(out, kText, g_ReadKey->GetFoundPath());
    DebugLog().PrintLine("'%s'", out);
    return !IsBlank(out);
}

BOOL RegCreateValue(const char* path, const char* name, const char* data, int multiStringSize)
{
    DebugLog().Print("RegCreateValue: '%s','%s'", path ? path : "", name ? name : "");
    if (multiStringSize != 0) {
        DebugLog().Print("\n");
        DebugLog().PrintLine("\t'%s'", data ? data : "");
    } else {
        DebugLog().PrintLine(" '%s'", data ? data : "");
    }
    // A negative size would make the list write read far past the caller's data.
    if (!name || !data || multiStringSize < 0 || !RegOpenWriteKey(path)) return FALSE;
    if (!g_WriteKey) return TRUE;
    HKEY handle = g_WriteKey->GetHandle();
    // A refused write is logged by the value object; the layer reports success whenever the
    // key could be opened (callers ask RegIsKeyAccessible first).
    if (multiStringSize != 0) {
        CRegMultiSzValue(handle, name).Set(data, static_cast<DWORD>(multiStringSize));
    } else if (strchr(data, '%')) {
        CRegExpandSzValue(handle, name).Set(data);
    } else {
        CRegSzValue(handle, name).Set(data);
    }
    return TRUE;
}

BOOL RegCreateValue(const char* path, const char* name, int number)
{
    DebugLog().PrintLine("RegCreateValue: '%s','%s',%d", path ? path : "", name ? name : "", number);
    if (IsBlank(name) || !RegOpenWriteKey(path)) return FALSE;
    if (g_WriteKey) CRegDwordValue(g_WriteKey->GetHandle(), name).Set(static_cast<DWORD>(number));
    return TRUE;
}

BOOL RegCreateSubkey(const char* path, const char* name)
{
    DebugLog().PrintLine("RegCreateSubkey: '%s','%s'", path ? path : "", name ? name : "");
    if (IsBlank(name) || !RegOpenWriteKey(path) || !g_WriteKey) return FALSE;
    g_WriteKey->CreateSubKey(name, nullptr);
    return TRUE;
}

BOOL RegRemoveValue(const char* path, const char* name)
{
    if (IsBlank(name) || !RegOpenWriteKey(path) || !g_WriteKey) return FALSE;
    return g_WriteKey->DeleteValue(name) == 0;
}

BOOL RegRemoveAllKeys(const char* path)
{
    DebugLog().PrintLine("RegRemoveAllKeys '%s'", path ? path : "");
    // A path cut to the buffer would name another key (possibly a parent) to delete; an empty
    // last part would open the parent itself and delete everything below it.
    if (!path || strlen(path) >= kText) return FALSE;
    char parent[kText];
    CopyText(parent, sizeof parent, path);
    const char* last = FindLastBackslash(parent);
    if (!last) return FALSE;
    const char* name = last + 1;
    parent[last - parent] = '\0';
    if (IsBlank(parent) || IsBlank(name) || !RegOpenWriteKey(parent) || !g_WriteKey) return FALSE;
    g_WriteKey->DeleteAllSubKey(name);
    DropCachedKeysAtOrBelow(path);  // also after a partial removal
    return TRUE;
}

BOOL RegRenameSubkey(const char* path, const char* oldName, const char* newName)
{
    if (!RegOpenWriteKey(path) || !g_WriteKey) return FALSE;
    // A rename that did not happen (the new name exists already, the old key is missing or
    // cannot be copied) is no success: the caller's numbering would be wrong.
    bool renamed = g_WriteKey->RenameKey(oldName, newName) == 0;
    if (!IsBlank(oldName)) {
        // An old path too long for the buffer: drop everything below the parent rather than
        // compare against a cut path.
        char oldPath[2 * kText];
        bool fits = strlen(path) + 1 + strlen(oldName) < sizeof oldPath;
        DropCachedKeysAtOrBelow(fits ? JoinPath(path, oldName, oldPath, sizeof oldPath) : path);
    }
    return renamed ? TRUE : FALSE;
}

BOOL RegInsertMultiStringItem(const char* path, const char* name, const char* anchor, const char* item)
{
    if (IsBlank(name) || IsBlank(anchor) || IsBlank(item) || !RegOpenWriteKey(path) || !g_WriteKey) return FALSE;
    CRegMultiSzValue list(g_WriteKey->GetHandle(), name);
    if (!list.ContainsItem(item, false)) {
        list.ClearError();
        list.InsertBefore(item, anchor, false);  // no anchor in the list: "not found" stays
    }
    return list.GetLastError(nullptr) == 0;
}

BOOL RegRemoveMultiStringItem(const char* path, const char* name, const char* item)
{
    if (IsBlank(name) || IsBlank(item) || !RegOpenWriteKey(path) || !g_WriteKey) return FALSE;
    CRegMultiSzValue list(g_WriteKey->GetHandle(), name);
    // Each pass takes out the first equal entry; the list is finite, so is the loop.
    while (list.ContainsItem(item, false)) {
        if (list.RemoveItem(item, false) != 0) return FALSE;
    }
    return TRUE;  // not there (or no list): nothing (more) to take out
}

BOOL RegIsKeyAccessible(const char* path, int* state)
{
    DebugLog().PrintLine("RegIsKeyAccessible: '%s' ", path ? path : "");
    BOOL accessible = FALSE;
    if (RegOpenWriteKey(path) && g_WriteKey) {
        int error = ErrorOf(g_WriteKey);
        if (state) *state = error == 0 ? 0 : error == 3 ? 1 : error == 5 ? 2 : 3;
        accessible = error == 0 || error == 3;  // writable, or missing and can be created
    }
    DebugLog().Print("RegIsKeyAccessible:");
    DebugLog().PrintLine(accessible ? "TRUE" : "FALSE");
    return accessible;
}
