// Stand-in for the controller maker's configuration library ZEVCFG.DLL. Not part of the
// product: it reports the controllers that the registry and the simulation file zevsim.ini
// describe (standins/README.md), through the layout of zevvendor.h.

#include <windows.h>

#include <cstring>
#include <string>

#include "machine.h"
#include "simfile.h"
#include "zevvendor.h"

namespace {

const int kErrorTextSize = 256;

// The object the setup sees, followed by what backs its pointers.
struct ConfigObject : ZevConfig {
    int32_t status = 0;
    bool hasText[2] = {false, false};
    char texts[2][kErrorTextSize] = {};
    ZevParamBlock blocks[kZevNumEntries] = {};
    // Owns the characters that blocks[i].list points to, so the object has to stay where it was
    // built: a copy's pointers would still lead into the original.
    std::string paramLists[kZevNumEntries];
};

int32_t ZEV_OPCALL Unused(void*) { return -1; }

int32_t ZEV_OPCALL GetStatus(ZevConfig* self)
{
    return self ? static_cast<ConfigObject*>(self)->status : -1;
}

// The texts handed out lie inside the object and end with ReleaseIsdnCfg. A null object gives null
// for both, and a null output pointer is skipped.
void ZEV_OPCALL GetErrorTexts(ZevConfig* self, const char** text1, const char** text2)
{
    ConfigObject* cfg = static_cast<ConfigObject*>(self);
    const char** outputs[2] = {text1, text2};
    for (int i = 0; i < 2; ++i)
        if (outputs[i]) *outputs[i] = (cfg && cfg->hasText[i]) ? cfg->texts[i] : nullptr;
}

// Position is what counts here: GetStatus must stay entry 1 and GetErrorTexts entry 3, as
// ZevConfigOps lays them out.
const ZevConfigOps kConfigOps = {Unused, GetStatus, Unused, GetErrorTexts};

void FillEntries(ConfigObject& cfg)
{
    // The loop below reads slots[0] to slots[3], so kNumSlots must not be less than
    // kZevNumEntries.
    zevsim::Controller slots[zevsim::kNumSlots];
    zevsim::FindControllers(slots);
    for (int i = 0; i < kZevNumEntries; ++i) {
        const zevsim::Controller& ctrl = slots[i];
        ZevCtrlEntry& entry = cfg.entries[i];
        entry.present = ctrl.present ? 1 : 0;
        entry.type = ctrl.type;
        entry.ioBase = ctrl.ioBase;
        entry.irq = ctrl.irq;
        entry.disabled = ctrl.disabled ? 1 : 0;
        entry.params = nullptr;
        if (ctrl.present && ctrl.hasParams) {
            // Copied first, because slots ends with this function while the entry's pointer must
            // last as long as cfg.
            cfg.paramLists[i] = ctrl.params;
            cfg.blocks[i].list = cfg.paramLists[i].c_str();
            entry.params = &cfg.blocks[i];
        }
    }
}

}  // namespace

extern "C" ZevConfig* ZEV_EXPORTCALL GetIsdnCfg(void)
{
    if (zevsim::ReadNumber("Config", "Null", 0) != 0) {
        zevsim::Trace("GetIsdnCfg null");
        return nullptr;
    }
    ConfigObject* cfg = new ConfigObject();   // value-initialised: unread fields are 0
    cfg->ops = &kConfigOps;
    cfg->status = zevsim::ReadNumber("Config", "Result", 0);
    // The flag keeps an absent key (null text) apart from one with an empty value; texts are cut
    // to 255 characters.
    cfg->hasText[0] = zevsim::ReadText("Config", "ErrorText1", cfg->texts[0], kErrorTextSize);
    cfg->hasText[1] = zevsim::ReadText("Config", "ErrorText2", cfg->texts[1], kErrorTextSize);
    FillEntries(*cfg);
    zevsim::Trace("GetIsdnCfg");
    return cfg;
}

extern "C" void ZEV_EXPORTCALL ReleaseIsdnCfg(ZevConfig* cfg)
{
    zevsim::Trace("ReleaseIsdnCfg");
    // The cast back is required: ZevConfig has no virtual destructor, so deleting through it would
    // not destroy paramLists. Null is traced too, then deletes nothing.
    delete static_cast<ConfigObject*>(cfg);
}
