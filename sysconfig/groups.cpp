#include "sysconfig/groups.h"

#include "infra/notbuilt.h"

BOOL AddProgramGroups(HWND parent)
{
    (void)parent;
    LogNotBuilt("AddProgramGroups");
    return TRUE;
}
