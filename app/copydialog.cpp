#include "app/copydialog.h"

#include "infra/notbuilt.h"

int ShowCopyDialog(HWND parent)
{
    (void)parent;
    LogNotBuilt("ShowCopyDialog");
    return 1;  // nothing copied, and nothing failed
}
