// Stand-in for the controller maker's hardware library ZEVHARD.DLL. Not part of the product:
// its cards and CAPI answer as the simulation file zevsim.ini says (standins/README.md), and
// plausibly for the controllers the machine has when the file says nothing.

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "machine.h"
#include "simfile.h"
#include "zevvendor.h"

namespace {

// Hands out two kinds of objects, one for card hardware and one for CAPI, whose calls go through a
// table of function pointers set at creation. The exported Get functions create an object and the
// matching Release function deletes it. Each implemented operation looks up its answer in the
// simulation settings and falls back to a built-in default or, for CAPI, to the controller slots
// filled when the object was created. Output texts and the profile are cleared before a call can
// fail, so an error never leaves old data in them.
const int32_t kCapiIllegalController = 0x2002;   // CAPI 2.0: no such controller
const int kDefaultBChannels = 2;
const char kDefaultRevision[] = "1.00";

// Fills the table slots that have no simulated behaviour, so a call through one returns -1 instead
// of jumping through a null pointer.
int32_t ZEV_OPCALL Unused(void*) { return -1; }

// Writes text into a caller's buffer of kZevTextSize bytes, cut to fit; a null buffer is skipped.
void PutText(char* out, const char* text)
{
    if (out) lstrcpynA(out, text, kZevTextSize);
}

// The serial depends only on type and port, so both objects give the same card the same default.
// Type 5 at 0x300 (768) gives 768 * 7 + 5 = 5381, hence "Z05-0300-05381".
void DefaultSerial(int32_t type, int32_t ioBase, char* out, size_t size)
{
    snprintf(out, size, "Z%02d-%04X-%05d", static_cast<int>(type), static_cast<unsigned>(ioBase) & 0xFFFF,
             static_cast<int>((ioBase * 7 + type) % 100000));
}

// ---------------------------------------------------------------- hardware object

struct HardwareObject : ZevHardware {
    int32_t type = 0;
};

int32_t ZEV_OPCALL GetReadiness(ZevHardware*, int32_t* state, int32_t* flag)
{
    if (state) *state = zevsim::ReadNumber("Hardware", "State", 2);
    if (flag) *flag = zevsim::ReadNumber("Hardware", "Flag", 0);
    return 0;
}

// The card at ioBase answers from the section [Card<ioBase in hex>], else from [Hardware].
int32_t ZEV_OPCALL ReadSerialNumber(ZevHardware* self, int32_t ioBase, char* serial)
{
    char section[32];
    // The port is written in upper-case hex without prefix or padding: 0x300 reads [Card300].
    snprintf(section, sizeof section, "Card%X", static_cast<unsigned>(ioBase));
    int32_t result = zevsim::ReadNumber(section, "Result", zevsim::ReadNumber("Hardware", "Result", 0));
    PutText(serial, "");
    if (result != 0) return result;

    char text[kZevTextSize];
    // Only the card's own section can supply the serial; without one it is built from the type
    // stored at creation, or 0 for a null object.
    if (!zevsim::ReadText(section, "Serial", text, sizeof text))
        DefaultSerial(self ? static_cast<HardwareObject*>(self)->type : 0, ioBase, text, sizeof text);
    PutText(serial, text);
    return 0;
}

// Position decides which operation a caller reaches: GetReadiness must stay at index 1 and
// ReadSerialNumber at index 8.
const ZevHardwareOps kHardwareOps = {
    Unused, GetReadiness, Unused, Unused, Unused, Unused, Unused, Unused, ReadSerialNumber};

// ---------------------------------------------------------------- CAPI object

struct CapiObject : ZevCapi {
    // Filled once by GetZEV_Capi; later calls on the object keep using this snapshot.
    zevsim::Controller slots[zevsim::kNumSlots];
};

int32_t ZEV_OPCALL IsUnavailable(ZevCapi*)
{
    return zevsim::ReadNumber("Capi", "Unavailable", 0);
}

// The index counts from 0, whereas GetProfile counts from 1: index 0 and controller 1 both mean
// slots[0] and section [Capi0].
int32_t ZEV_OPCALL GetCtrlInfo(ZevCapi* self, int32_t index, int32_t* ioBase, int32_t* irq,
                               char* text1, char* revision, char* text3, char* serial,
                               char* text5, char* text6)
{
    char* texts[] = {text1, revision, text3, serial, text5, text6};
    // text5 and text6 get no other value, so they stay empty on success too.
    for (char* text : texts) PutText(text, "");
    if (!self || index < 0 || index >= zevsim::kNumSlots) return -1;

    const zevsim::Controller& ctrl = static_cast<CapiObject*>(self)->slots[index];
    char section[16];
    snprintf(section, sizeof section, "Capi%d", static_cast<int>(index));
    // Kept in a local because ioBase may be null and the default serial below must match the port
    // reported.
    int32_t io = zevsim::ReadNumber(section, "IoBase", ctrl.ioBase);
    if (ioBase) *ioBase = io;
    if (irq) *irq = zevsim::ReadNumber(section, "Irq", ctrl.irq);

    char text[kZevTextSize];
    PutText(text1, "ZEV ISDN controller");
    if (!zevsim::ReadText(section, "Revision", text, sizeof text)) lstrcpynA(text, kDefaultRevision, sizeof text);
    PutText(revision, text);
    PutText(text3, "CAPI 2.0");
    if (!zevsim::ReadText(section, "Serial", text, sizeof text)) DefaultSerial(ctrl.type, io, text, sizeof text);
    PutText(serial, text);
    return 0;
}

// Profile of controller ctrlNumber (1..4): bytes 0-1 the number of controllers, bytes 2-3
// the B channels (little-endian, as CAPI 2.0 lays them out), the rest 0.
int32_t ZEV_OPCALL GetProfile(ZevCapi* self, int32_t ctrlNumber, unsigned char* profile)
{
    if (profile) memset(profile, 0, kZevProfileSize);
    if (!self || ctrlNumber < 1 || ctrlNumber > zevsim::kNumSlots) return kCapiIllegalController;

    const zevsim::Controller* slots = static_cast<CapiObject*>(self)->slots;
    const zevsim::Controller& ctrl = slots[ctrlNumber - 1];
    char section[16];
    snprintf(section, sizeof section, "Capi%d", static_cast<int>(ctrlNumber - 1));
    // A result in the controller's own section wins over the one in [Capi], which applies to all
    // controllers.
    int32_t result = zevsim::ReadNumber(section, "ProfileResult",
                                        zevsim::ReadNumber("Capi", "ProfileResult", 0));
    // A missing or disabled controller defaults to 0 B channels, but a BChannels entry overrides
    // that.
    int loaded = (ctrl.present && !ctrl.disabled) ? kDefaultBChannels : 0;
    int32_t bChannels = zevsim::ReadNumber(section, "BChannels", loaded);
    if (result != 0 || !profile) return result;

    int count = 0;
    // Disabled controllers count here: with two present and one of them disabled, byte 0 is 2.
    for (int i = 0; i < zevsim::kNumSlots; ++i) count += slots[i].present ? 1 : 0;
    profile[0] = static_cast<unsigned char>(count);
    // Low byte first: 300 (0x012C) is stored as 0x2C, 0x01.
    profile[2] = static_cast<unsigned char>(bChannels & 0xFF);
    profile[3] = static_cast<unsigned char>((bChannels >> 8) & 0xFF);
    return 0;
}

const ZevCapiOps kCapiOps = {
    Unused, Unused, Unused, Unused, Unused, Unused, IsUnavailable,
    Unused, Unused, Unused, Unused, Unused, Unused, Unused, Unused, Unused, Unused, Unused, Unused,
    Unused, Unused, Unused, Unused, Unused, Unused, GetCtrlInfo,
    Unused, Unused, Unused, Unused, Unused, GetProfile};

}  // namespace

extern "C" ZevHardware* ZEV_EXPORTCALL GetIsdnHardware(int32_t type)
{
    if (zevsim::ListContains("Hardware", "NullTypes", type)) {
        zevsim::Trace("GetIsdnHardware %d null", static_cast<int>(type));
        return nullptr;
    }
    // The caller owns the object and must give it back through ReleaseIsdnHardware.
    HardwareObject* hardware = new HardwareObject();
    hardware->ops = &kHardwareOps;
    hardware->type = type;
    zevsim::Trace("GetIsdnHardware %d", static_cast<int>(type));
    return hardware;
}

extern "C" void ZEV_EXPORTCALL ReleaseIsdnHardware(ZevHardware* hardware)
{
    zevsim::Trace("ReleaseIsdnHardware");
    delete static_cast<HardwareObject*>(hardware);
}

extern "C" ZevCapi* ZEV_EXPORTCALL GetZEV_Capi(void)
{
    if (zevsim::ReadNumber("Capi", "Null", 0) != 0) {
        zevsim::Trace("GetZEV_Capi null");
        return nullptr;
    }
    CapiObject* capi = new CapiObject();
    capi->ops = &kCapiOps;
    zevsim::FindControllers(capi->slots);
    zevsim::Trace("GetZEV_Capi");
    return capi;
}

extern "C" void ZEV_EXPORTCALL ReleaseZEV_Capi(ZevCapi* capi)
{
    zevsim::Trace("ReleaseZEV_Capi");
    // The cast restores the type that was allocated, so only pointers from GetZEV_Capi may come
    // here; null is harmless.
    delete static_cast<CapiObject*>(capi);
}
