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

void NoteWrittenKey(const char* path)
{
    if (IsBlank(path)) return;
    for (int i = 0; i < g_WrittenCount; ++i)
        if (CompareNoCase(g_WrittenKeys[i], path) == 0) return;
    if (g_WrittenCount == kJournalSize) {
        g_JournalFull = true;
        return;
    }
    CopyText(g_WrittenKeys[g_WrittenCount++], kPath, path);
}

}  // namespace

void ResetWrittenKeys()
{
    g_WrittenCount = 0;
    g_JournalFull = false;
}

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
        if (size > 0) path[0] = '\0';
        return false;
    }
    RegCreateSubkey(parent, name);
    if (!RegKeyExists(path)) {
        DebugLog().PrintLine("Schl\xfcssel nicht angelegt: '%s'", path);
        return false;
    }
    NoteWrittenKey(path);
    return true;
}

void WriteTextValue(const char* path, const char* name, const char* data)
{
    if (RegCreateValue(path, name, data ? data : "", 0)) NoteWrittenKey(path);
}

void WriteNumberValue(const char* path, const char* name, int number)
{
    if (RegCreateValue(path, name, number)) NoteWrittenKey(path);
}

void WriteListValue(const char* path, const char* name, const char* item)
{
    // The item, its zero and the list's closing zero.
    char list[kPath + 1] = {};
    if (!item || !CopyText(list, kPath, item)) {
        DebugLog().PrintLine("Liste zu lang: '%s'", name ? name : "");
        return;
    }
    if (RegCreateValue(path, name, list, static_cast<int>(strlen(list) + 2))) NoteWrittenKey(path);
}

void DeleteValue(const char* path, const char* name) { RegRemoveValue(path, name); }

bool JoinMessagePath(char* path, size_t size, const char* parent, unsigned id)
{
    return JoinPath(parent, GetStringByID(id), path, size) != nullptr && strlen(path) < kPath;
}
