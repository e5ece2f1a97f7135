#include "infra/filecopy.h"

#include "infra/notbuilt.h"

char CopyStatusText[256];

int CopyFileEx(HWND dialog, const CObjEntry* entry, bool viaTemporary)
{
    (void)dialog;
    (void)entry;
    (void)viaTemporary;
    LogNotBuilt("CopyFileEx");
    return CopyDone;
}

bool UnCompressFile(const char* source, const char* destination)
{
    (void)source;
    (void)destination;
    LogNotBuilt("UnCompressFile");
    return false;
}

bool CopyDriver()
{
    LogNotBuilt("CopyDriver");
    return true;
}
