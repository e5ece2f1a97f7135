#include "machine.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "simfile.h"

namespace zevsim {

namespace {

// No row uses id 0, because the lookup returns 0 for a name that is not listed.
struct TypeRow { int32_t id; const char* keyName; };
const TypeRow kTypes[] = {
    {16, "E5"},     {18, "E5p"},      {17, "E5pcmcia"},  {21, "E5usb"},       {24, "KORVOE5"},
    {26, "KORVOpnp"}, {27, "KORVOpci"}, {25, "KORVOpcmcia"}, {32, "R3at"},     {36, "R3pci"},
    {35, "R3pcmcia"}, {38, "R3usb"},    {90, "GSMserial"},
};

// The position is the protocol's number: "DSS1" is 0 and "NI1" is 3. Reordering or inserting
// entries changes the values put into the parameter lists.
const char* const kProtocols[] = {"DSS1", "CT1", "VN3", "NI1", "AUSTEL", "5ESS", "1TR6", "GSM"};

const char kSoftwareRoot[] = "SOFTWARE\\ZEV\\ISDN";
// The device class key of the controllers on the Windows 95 family: one subkey per controller,
// 0000 to 0003, made by the hardware installation of Windows and configured by the setup.
const char kClassRoot[] = "SYSTEM\\CurrentControlSet\\Services\\Class\\ZEVISDN";
const char kServicesRoot[] = "SYSTEM\\CurrentControlSet\\Services";
const int kTextSize = 256;   // registry and simulation texts are cut to 255 characters

// An open registry key, closed when it goes out of scope.
class RegKey {
public:
    // A null parent is accepted so that keys can be chained: if the outer key did not open, the
    // inner one is empty too, and its reads report nothing found.
    RegKey(HKEY parent, const char* path)
    {
        if (parent == nullptr || RegOpenKeyExA(parent, path, 0, KEY_READ, &m_Key) != ERROR_SUCCESS)
            m_Key = nullptr;
    }
    ~RegKey() { if (m_Key) RegCloseKey(m_Key); }
    // A copy would close the same handle a second time.
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
    HKEY Get() const { return m_Key; }
    explicit operator bool() const { return m_Key != nullptr; }

    // False, with out empty, unless the value exists as a text.
    bool ReadText(const char* name, char* out, DWORD size) const
    {
        // size must be at least 1. One byte is held back from the query, so with size 256 at most
        // 255 bytes arrive and the closing NUL still has a place.
        out[0] = '\0';
        DWORD type = 0, bytes = size - 1;
        if (!m_Key || RegQueryValueExA(m_Key, name, nullptr, &type, reinterpret_cast<BYTE*>(out),
                                       &bytes) != ERROR_SUCCESS ||
            (type != REG_SZ && type != REG_EXPAND_SZ)) {
            out[0] = '\0';
            return false;
        }
        out[bytes < size ? bytes : size - 1] = '\0';   // the stored text may lack its NUL
        return true;
    }
    int32_t ReadNumber(const char* name) const
    {
        // An absent key, an absent value and a value of another type all give 0, so callers cannot
        // tell them from a stored 0.
        DWORD type = 0, value = 0, bytes = sizeof value;
        if (!m_Key || RegQueryValueExA(m_Key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value),
                                       &bytes) != ERROR_SUCCESS || type != REG_DWORD)
            return 0;
        return static_cast<int32_t>(value);
    }

private:
    HKEY m_Key = nullptr;
};

void AddParam(std::string& list, const char* name, const char* value)
{
    // An empty value puts two NULs in a row, so a reader has to go pair by pair and stop at an
    // empty name, not at the first double NUL.
    list.append(name).push_back('\0');
    list.append(value).push_back('\0');
}

// "NI1" becomes "NI1 3"; a name the table does not know stays as it is.
std::string ProtocolValue(const char* name)
{
    // The table's spelling replaces the given one: "ni1" also becomes "NI1 3".
    int number = ProtocolNumberOfName(name);
    if (number < 0) return name;
    char value[kTextSize + 8];
    snprintf(value, sizeof value, "%s %d", kProtocols[number], number);
    return value;
}

// Controller n (1..4) of the driver, when the driver's parameter key for it exists; its
// protocol and numbers from the software key's subkey n.
bool ReadRegistryController(const char* driver, const RegKey& software, int n, Controller& ctrl)
{
    char path[3 * kTextSize];
    snprintf(path, sizeof path, "%s\\%s\\Parameters\\%d", kServicesRoot, driver, n);
    RegKey hardware(HKEY_LOCAL_MACHINE, path);
    // Leaves ctrl untouched, so the slot stays free for a later software key.
    if (!hardware) return false;

    char cardName[kTextSize];
    hardware.ReadText("CardName", cardName, sizeof cardName);
    ctrl = Controller();
    ctrl.present = true;
    ctrl.type = TypeIdOfKeyName(cardName);
    ctrl.ioBase = hardware.ReadNumber("IoBase");
    ctrl.irq = hardware.ReadNumber("Interrupt");
    ctrl.hasParams = true;

    char subkey[16];
    snprintf(subkey, sizeof subkey, "%d", n);
    // Either key may be missing; the controller still counts as present, and its list then lacks
    // the protocol or the numbers.
    RegKey controller(software.Get(), subkey);
    RegKey firmware(controller.Get(), "Firmware\\Parameters");
    char prefix[16], name[48], value[kTextSize];
    snprintf(prefix, sizeof prefix, "Ctrl%d:", n);

    // Names without a colon are the library's own; the setup skips them.
    AddParam(ctrl.params, "CardName", cardName);
    if (controller.ReadText("Protocol", value, sizeof value)) {
        snprintf(name, sizeof name, "%sPROTOCOL", prefix);
        AddParam(ctrl.params, name, ProtocolValue(value).c_str());
    }
    // The first of each pair loses its digit: for n = 2, SPID1 is listed as "Ctrl2:SPID" and SPID2
    // as "Ctrl2:SPID2".
    const struct { const char* regName; const char* paramName; } numbers[] = {
        {"SPID1", "SPID"}, {"SPID2", "SPID2"}, {"DN1", "DN"}, {"DN2", "DN2"}};
    for (const auto& number : numbers) {
        if (!firmware.ReadText(number.regName, value, sizeof value)) continue;
        snprintf(name, sizeof name, "%s%s", prefix, number.paramName);
        AddParam(ctrl.params, name, value);
    }
    AddParam(ctrl.params, "DriverName", driver);
    ctrl.params.push_back('\0');
    return true;
}

// Every software key HKLM\SOFTWARE\ZEV\ISDN\<k> names a driver; its controllers fill the
// slots that are still empty (the first key that reports a controller number wins).
void FindRegistryControllers(Controller (&slots)[kNumSlots])
{
    RegKey root(HKEY_LOCAL_MACHINE, kSoftwareRoot);
    if (!root) return;
    char keyName[kTextSize];
    for (DWORD k = 0;; ++k) {
        // Set again on each pass, because the call overwrites it with the length of the name it
        // found.
        DWORD length = sizeof keyName;
        if (RegEnumKeyExA(root.Get(), k, keyName, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        RegKey software(root.Get(), keyName);
        char driver[kTextSize];
        if (!software.ReadText("DriverName", driver, sizeof driver) || driver[0] == '\0') continue;
        // If the first key's driver has only controller 1 and the second key's driver has 1 and 2,
        // slot 0 comes from the first and slot 1 from the second.
        for (int n = 1; n <= kNumSlots; ++n)
            if (!slots[n - 1].present) ReadRegistryController(driver, software, n, slots[n - 1]);
    }
}

bool IsWindows95Family() { return (GetVersion() & 0x80000000u) != 0; }

// One name of the parameter list and the places it is read from: the simulation file's key and,
// on the Windows 95 family, the controller's class key (its subkey, "" for the key itself, and
// the value name).
struct ListedName {
    const char* paramName;
    const char* simName;
    const char* classSubkey;
    const char* className;
};
const ListedName kListedNames[] = {
    {"PROTOCOL", "Protocol", "", "Protocol"},
    {"SPID", "SPID1", "Firmware\\Parameters", "SPID1"},
    {"SPID2", "SPID2", "Firmware\\Parameters", "SPID2"},
    {"DN", "DN1", "Firmware\\Parameters", "DN1"},
    {"DN2", "DN2", "Firmware\\Parameters", "DN2"},
};

// The value of a listed name as the configuration of controller slot + 1 in its class key holds
// it (what the setup wrote there); false when it holds none.
bool ReadClassKeyValue(int slot, const ListedName& listed, char* value, DWORD size)
{
    char path[sizeof kClassRoot + 64];
    snprintf(path, sizeof path, "%s\\%04d%s%s", kClassRoot, slot, *listed.classSubkey ? "\\" : "",
             listed.classSubkey);
    return RegKey(HKEY_LOCAL_MACHINE, path).ReadText(listed.className, value, size);
}

// A [Slot<i>] section replaces whatever the registry said about slot i. On the Windows 95 family
// the section is the card (Windows found it; the library asks the system for its resources) and
// its configuration is the class key's: a name that the section does not give is listed from
// there, as a real library reports the protocol and the numbers that the setup configured.
void ReadSimulatedController(int slot, Controller& ctrl)
{
    char section[16];
    snprintf(section, sizeof section, "Slot%d", slot);
    if (!HasSection(section)) return;

    ctrl = Controller();
    ctrl.present = ReadNumber(section, "Present", 1) != 0;
    ctrl.type = ReadNumber(section, "Type", 0);
    ctrl.ioBase = ReadNumber(section, "IoBase", 0);
    ctrl.irq = ReadNumber(section, "Irq", 0);
    ctrl.disabled = ReadNumber(section, "Disabled", 0) != 0;
    ctrl.hasParams = ReadNumber(section, "Parameters", 1) != 0;
    if (!ctrl.hasParams) return;

    bool fromClassKey = IsWindows95Family() && ReadNumber("Config", "Registry", 1) != 0;
    char name[48], value[kTextSize];
    AddParam(ctrl.params, "Source", "zevsim.ini");
    for (const ListedName& listed : kListedNames) {
        snprintf(name, sizeof name, "Ctrl%d:%s", slot + 1, listed.paramName);
        bool isProtocol = std::strcmp(listed.paramName, "PROTOCOL") == 0;
        if (isProtocol && ReadText(section, "ProtocolValue", value, sizeof value))
            AddParam(ctrl.params, name, value);
        else if (ReadText(section, listed.simName, value, sizeof value) ||
                 (fromClassKey && ReadClassKeyValue(slot, listed, value, sizeof value)))
            AddParam(ctrl.params, name, isProtocol ? ProtocolValue(value).c_str() : value);
    }
    ctrl.params.push_back('\0');
}

}  // namespace

void FindControllers(Controller (&slots)[kNumSlots])
{
    // Clearing comes first because the registry search skips slots marked present; leftovers from
    // an earlier call would block it.
    for (Controller& slot : slots) slot = Controller();
    if (ReadNumber("Config", "Registry", 1) != 0) FindRegistryControllers(slots);
    for (int i = 0; i < kNumSlots; ++i) ReadSimulatedController(i, slots[i]);
}

int32_t TypeIdOfKeyName(const char* keyName)
{
    for (const TypeRow& row : kTypes)
        if (lstrcmpiA(row.keyName, keyName) == 0) return row.id;
    return 0;
}

// The result is also used as an index into kProtocols, so callers must check for -1 first.
int ProtocolNumberOfName(const char* name)
{
    for (int i = 0; i < static_cast<int>(sizeof kProtocols / sizeof kProtocols[0]); ++i)
        if (lstrcmpiA(kProtocols[i], name) == 0) return i;
    return -1;
}

}  // namespace zevsim
