/*
 * Builds the surroundings in which a page can be tested without real controllers, and reads back
 * what the page stored. The ini builders make the texts for the medium and the simulation.
 * ControllerMachine clears the software keys, sets up the simulation and then reads the
 * controllers through the medium. Install relies on that reading, as it takes the registry path
 * from the resulting info. The readers work on the PageData passed in and change nothing.
 */
#include "pagefixture.h"

#include <windows.h>

#include "infra/msglookup.h"
#include "model/controllerinfo.h"
#include "model/ctrltypes.h"
#include "support/regscratch.h"

namespace zevtest {

namespace {

const char kNoRegistry[] = "[Config]\r\nRegistry=0\r\n";

template <size_t N>
const PageText* FindText(const PageText (&entries)[N], int control)
{
    // Unused entries carry control 0, so a search for 0 would otherwise find one of them.
    if (control == 0) return nullptr;
    for (const PageText& entry : entries)
        if (entry.control == control) return &entry;
    return nullptr;
}

template <size_t N>
std::string TextOf(const PageText (&entries)[N], int control)
{
    const PageText* entry = FindText(entries, control);
    return entry ? entry->text : "";
}

}  // namespace

std::string Slot(int index, int type, const std::string& more)
{
    return "[Slot" + std::to_string(index) + "]\r\nType=" + std::to_string(type) +
           "\r\nIoBase=0x300\r\nIrq=5\r\n" + more;
}

// The extra lines go before Sections and so still belong to [Setup]. Each must bring its own line
// end, or the Sections line would run on behind the last of them.
std::string NtIni(const std::string& cardType, const std::string& extraSetupLines)
{
    return "[Setup]\r\n"
           "AddText=Test medium\r\n"
           "IDriver=C:\\ZEV\\ISDN\r\n"
           "ProgGroup=ZEV ISDN\r\n"
           "OS=winnt\r\n"
           "Driver=sys\r\n"
           "CardType=" + cardType + "\r\n" + extraSetupLines +
           "Sections=Programs\r\n"
           "\r\n"
           "[Programs]\r\n"
           "readme.wri=readme.wri,1,0,0,0,0,0,100\r\n";
}

std::string Win9xIni(const std::string& cardType, const std::string& extraSetupLines)
{
    return "[Setup]\r\n"
           "IDriver=C:\\ZEV\\ISDN\r\n"
           "OS=win95\r\n"
           "Driver=vxd\r\n"
           "CardType=" + cardType + "\r\n" + extraSetupLines +
           "Sections=Programs\r\n"
           "\r\n"
           "[Programs]\r\n"
           "readme.wri=readme.wri,1,0,0,0,0,0,100\r\n";
}

void SoftwareKeys::Remove()
{
    DeleteRegistryTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZEV");
    DeleteRegistryTree(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\Class\\ZEVISDN");
}

SoftwareKeys::SoftwareKeys() { Remove(); }
SoftwareKeys::~SoftwareKeys() { Remove(); }

// The members are built in their declared order: old keys are gone and the simulation exists
// before the medium is read. They are destroyed in reverse, so the keys are removed last.
ControllerMachine::ControllerMachine(int osId, const std::string& setupIni, const std::string& slots)
    : m_Keys(), m_Libraries(), m_Simulation(new Simulation(kNoRegistry + slots)), m_Medium(osId, setupIni)
{
    EXPECT_EQ(1, m_Medium.Read()) << "the controllers could not be read";
}

void ControllerMachine::Install(int index)
{
    std::string key = std::string(Info().RegSoft) + "\\" + MakeCtrlName(32, index);
    EXPECT_TRUE(CreateRegistryKey(HKEY_LOCAL_MACHINE, key)) << key;
}

void ControllerMachine::Simulate(const std::string& slots)
{
    m_Simulation.reset();  // its file goes first, so that the new one is not removed with it
    m_Simulation.reset(new Simulation(kNoRegistry + slots));
}

std::string StaticText(const PageData& data, int control) { return TextOf(data.statics, control); }
std::string FreeText(const PageData& data, int control) { return TextOf(data.freeTexts, control); }
std::string GroupCaption(const PageData& data, int control) { return TextOf(data.groupCaptions, control); }
std::string EditText(const PageData& data, int control) { return TextOf(data.edits, control); }

// Hidden is named before read-only, so an enabled control with both gives
// "enabled,hidden,read-only". Control 0 gives "none", since it marks unused entries.
std::string StateOf(const PageData& data, int control)
{
    for (const PageControlState& state : data.states) {
        if (state.control != control || control == 0) continue;
        std::string text = state.enabled ? "enabled" : "disabled";
        if (!state.visible) text += ",hidden";
        if (state.readOnly) text += ",read-only";
        return text;
    }
    return "none";
}

std::string Message(int id) { return GetStringByID(static_cast<unsigned>(id)); }

}  // namespace zevtest
