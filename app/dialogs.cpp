#include "app/dialogs.h"

#include "infra/notbuilt.h"
#include "infra/textutil.h"

HWND CreateModelessWindow(const char* name, int templateNumber, HWND parent)
{
    (void)parent;
    char step[128];
    FormatText(step, sizeof step, "CreateModelessWindow '%s' %d", name ? name : "", templateNumber);
    LogNotBuilt(step);
    return nullptr;
}

int ShowHelp(HWND parent, int number)
{
    (void)parent;
    char step[64];
    FormatText(step, sizeof step, "ShowHelp %d", number);
    LogNotBuilt(step);
    return 0;
}
