#include "sysconfig/deinstall.h"

#include <cstdio>
#include <cstring>

#include "infra/debugfile.h"
#include "infra/fileutil.h"
#include "infra/notbuilt.h"
#include "infra/textutil.h"

void DeleteController(HWND parent)
{
    (void)parent;
    LogNotBuilt("DeleteController");
}

BOOL DeleteAutoLoadService()
{
    LogNotBuilt("DeleteAutoLoadService");
    return TRUE;
}

BOOL DeleteServices()
{
    LogNotBuilt("DeleteServices");
    return TRUE;
}

void DeleteSetupKey() { LogNotBuilt("DeleteSetupKey"); }

void UpdateSetupMarkers(BOOL afterDelete)
{
    (void)afterDelete;
    LogNotBuilt("UpdateSetupMarkers");
}

BOOL CopyInfFile()
{
    LogNotBuilt("CopyInfFile");
    return TRUE;
}

void DeleteOldCapiDLLs(const char* directory)
{
    DebugLog().PrintLine("DeleteOldCapiDLLs()");
    for (const char* name : {"CAPI.DLL", "CAPI20.DLL", "CAPI2032.DLL"}) {
        char path[261];
        JoinPath(directory, name, path, sizeof path);
        KillFile(path);
    }
}

BOOL IniKeyEdit(const char* file, const char* key, const char* value, int mode)
{
    DebugLog().PrintLine("IniKeyEdit '%s','%s','%s',%d", file ? file : "", key ? key : "", value ? value : "", mode);
    if (IsBlank(file)) return FALSE;
    FILE* in = fopen(file, "r");
    if (!in) return FALSE;
    char pattern[520];
    CopyText(pattern, sizeof pattern, key);
    AppendText(pattern, sizeof pattern, "=");
    AppendText(pattern, sizeof pattern, value);
    ToLowerText(pattern);
    BOOL found = FALSE;
    if (mode == 1) {
        // Pieces of at most 129 characters, as a longer line is read in parts.
        char piece[130];
        while (!found && fgets(piece, sizeof piece, in)) {
            ToLowerText(piece);
            RemoveBlanks(piece);
            const char* at = strstr(piece, pattern);
            if (at && !memchr(piece, ';', static_cast<size_t>(at - piece))) found = TRUE;
        }
    }
    fclose(in);
    return found;
}
