#include "app/sequences.h"

#include "infra/debugfile.h"
#include "infra/notbuilt.h"

// Until the pages exist the sequences show nothing and end without a result, so that start-up
// runs no closing action.
int InstallDlgSequence(HWND parent, HWND capiLogo, HWND busLogo)
{
    (void)parent;
    (void)capiLogo;
    (void)busLogo;
    DebugLog().PrintLine(">> InstallDlgSequence <<");
    LogNotBuilt("InstallDlgSequence");
    return 0;
}

int DeleteDlgSequence(HWND parent, HWND capiLogo, HWND busLogo)
{
    (void)parent;
    (void)capiLogo;
    (void)busLogo;
    DebugLog().PrintLine(">> Delete <<");
    LogNotBuilt("DeleteDlgSequence");
    return 0;
}

// The SPID modes show no page.
int ChangeSPIDandDNDlgSequence(int variant)
{
    (void)variant;
    DebugLog().PrintLine("* ChangeSPIDandDNDlgSequence() *");
    return 1;
}
