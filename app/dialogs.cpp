#include "app/dialogs.h"

#include "infra/notbuilt.h"

HWND CreateModelessWindow(const char* name, int templateNumber, HWND parent)
{
    (void)templateNumber;
    (void)parent;
    LogNotBuilt(name && *name ? name : "CreateModelessWindow");
    return nullptr;
}

int ShowHelp(HWND parent, int number)
{
    (void)parent;
    (void)number;
    LogNotBuilt("ShowHelp");
    return 0;
}
