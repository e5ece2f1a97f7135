#include "infra/checks.h"

#include "infra/debugfile.h"
#include "model/controllerinfo.h"

int UtGetCardTypeSafely()
{
    int type = 0;
    if (g_ControllerList) {
        type = g_ControllerList->CardType;
        if (type == 0) type = g_ControllerList->GetSetupCardType();
    }
    DebugLog().PrintLine("UtGetCardTypeSafely(), ktOurCard=%u", static_cast<unsigned>(type));
    return type;
}
