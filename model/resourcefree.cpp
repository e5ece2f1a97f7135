/*
 * Answers whether an interrupt or I/O base can be assigned by asking two sources in turn, first
 * the system's resource map and then the configured controller records; a refusal from either one
 * is final.
 */
#include "model/controllerinfo.h"
#include "model/resmap.h"

namespace {

// The ISA cards with the E5 chip set decode seven ranges around their base.
bool IsE5Type(int type) { return type == 16 || type == 18 || type == 24; }
// The passive PC Cards decode 16 addresses, all others 32.
uint32_t IoLength(int type) { return type == 17 || type == 25 ? 16 : 32; }

}  // namespace

bool IsResourceFree(int kind, int value, int type)
{
    bool allowShared = type == 36 || type == 81;
    if (value == 0) return false;
    char owner[kQResOwnerSize] = "";
    uint32_t wanted = static_cast<uint32_t>(value);
    switch (kind) {
    case ResourceInterrupt:
        if (!QResIsInterruptAvail(wanted, allowShared, owner, sizeof owner)) return false;
        break;
    case ResourceIoBase:
        // The length depends on type: base 0x300 is checked as 0x300 to 0x30F for type 17, but to
        // 0x31F for type 36.
        if (IsE5Type(type) ? !QResIsIoSpaceAvailE5(wanted, owner, sizeof owner)
                           : !QResIsIoSpaceAvail(wanted, IoLength(type), allowShared, owner, sizeof owner))
            return false;
        break;
    default:
        return false;
    }
    // Without a controller list the map's answer stands alone.
    if (!g_ControllerList) return true;
    for (int i = 0; i < g_ControllerList->GetNumOfCtrlSlots() && i < 4; ++i) {
        const CurrentCard& record = g_ControllerList->CurrentCards[i];
        if (!record.Present) continue;
        // Sharing does not count here: an equal value in a present record refuses even types 36
        // and 81.
        if ((kind == ResourceInterrupt ? record.IRQ : record.IOAddress) == value) return false;
    }
    return true;
}
