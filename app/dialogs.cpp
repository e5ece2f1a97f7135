#include "app/dialogs.h"

#include "infra/notbuilt.h"
#include "infra/textutil.h"

namespace {
PageResponder g_PageResponder;
}

PageResponder SetPageResponder(PageResponder responder)
{
    PageResponder previous = g_PageResponder;
    g_PageResponder = responder;
    return previous;
}

int ShowPage(const char* name, int templateNumber, HWND parent)
{
    if (g_PageResponder) return g_PageResponder(name, templateNumber, parent);
    char step[128];
    FormatText(step, sizeof step, "ShowPage '%s' %d", name ? name : "", templateNumber);
    LogNotBuilt(step);
    return -1;  // as a dialog that cannot be created: the sequence ends
}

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
