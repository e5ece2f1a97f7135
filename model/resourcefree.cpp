#include "model/controllerinfo.h"
#include "model/ctrltypes.h"
#include "model/resmap.h"

namespace {

// The passive ISA cards carry the E5 chip set, which decodes seven ranges around its base.
bool IsE5Type(int type) { return GetTypeBusClass(type) == BusIsa && IsPassiveType(type); }
// The passive PC Cards decode 16 addresses, all others 32.
uint32_t IoLength(int type) { return GetTypeBusClass(type) == BusPcCard && IsPassiveType(type) ? 16 : 32; }
// A type id outside the type table whose cards share their resources too.
const int kSharingTypeOutsideTheTable = 81;
// The active PCI cards share their interrupt and ports with other cards.
bool SharesResources(int type)
{
    return (GetTypeBusClass(type) == BusPci && IsActiveType(type)) || type == kSharingTypeOutsideTheTable;
}

}  // namespace

bool IsResourceFree(int kind, int value, int type)
{
    bool allowShared = SharesResources(type);
    if (value == 0) return false;
    char owner[kQResOwnerSize] = "";
    uint32_t wanted = static_cast<uint32_t>(value);
    switch (kind) {
    case ResourceInterrupt:
        if (!QResIsInterruptAvail(wanted, allowShared, owner, sizeof owner)) return false;
        break;
    case ResourceIoBase:
        if (IsE5Type(type) ? !QResIsIoSpaceAvailE5(wanted, owner, sizeof owner)
                           : !QResIsIoSpaceAvail(wanted, IoLength(type), allowShared, owner, sizeof owner))
            return false;
        break;
    default:
        return false;
    }
    if (!g_ControllerList) return true;
    for (int i = 0; i < g_ControllerList->GetNumOfCtrlSlots() && i < 4; ++i) {
        const CurrentCard& record = g_ControllerList->CurrentCards[i];
        if (!record.Present) continue;
        if ((kind == ResourceInterrupt ? record.IRQ : record.IOAddress) == value) return false;
    }
    return true;
}
