#include "infra/notbuilt.h"
#include "sysconfig/services.h"

void RestartDriver(HWND parent)
{
    (void)parent;
    LogNotBuilt("RestartDriver");
}
