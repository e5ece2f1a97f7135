// The stand-ins of the maker's libraries, loaded as the setup loads them: LoadLibraryA by
// file name, GetProcAddress by export name, objects read at byte offsets and operations
// called at their table positions.

#include <gtest/gtest.h>

#include "support/regscratch.h"
#include <windows.h>

#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "model/ctrltypes.h"
#include "standins/include/zevvendor.h"
#include "support/testutil.h"

namespace {

const std::string kStandinsDir = ZEV_BINARY_DIR "\\standins";

// ------------------------------------------------------------------ reading by byte offsets

// Where the setup reads the configuration object's fields. On 32-bit these are the
// documented numbers; on 64-bit the same fields with 8-byte pointers.
struct Layout {
    // The offsets have three different bases: entries counts from the object, paramList from the
    // parameter block, and present to disabled from the start of one entry. entrySize is the
    // distance between entries, not an offset.
    size_t entries, entrySize, present, type, ioBase, irq, params, disabled, paramList;
};
#if defined(__i386__)
// Example: entry 2 starts at byte 16 + 2 * 32 = 80 of the object, so its irq lies at 80 + 20 =
// 100.
const Layout kLayout = {16, 32, 0, 4, 16, 20, 24, 28, 4};
#else
// The pointer at 24 takes eight bytes here, which moves disabled from 28 to 32. The distance of 40
// then keeps the pointer of every following entry on an eight-byte boundary.
const Layout kLayout = {24, 40, 0, 4, 16, 20, 24, 32, 8};
#endif

int32_t Int32At(const void* base, size_t offset)
{
    int32_t value;
    // Copying the bytes avoids any assumption about alignment or about the type the compiler
    // believes is stored there.
    memcpy(&value, static_cast<const char*>(base) + offset, sizeof value);
    return value;
}

const void* PointerAt(const void* base, size_t offset)
{
    const void* value;
    memcpy(&value, static_cast<const char*>(base) + offset, sizeof value);
    return value;
}

// Operation n of an object: entry n of the table its first pointer points at.
template <typename Fn>
Fn Operation(const void* object, int n)
{
    // Two loads are needed: the object's first pointer gives the table, and slot n of the table
    // gives the function. Operation 8 is thus at byte 32 of the table on 32-bit and at byte 64 on
    // 64-bit. Nothing checks that Fn fits slot n, so the type and the number at a call must be
    // changed together. The caller also has to pass the object again as the first argument.
    const void* table = PointerAt(object, 0);
    return reinterpret_cast<Fn>(const_cast<void*>(PointerAt(table, n * sizeof(void*))));
}

using CfgStatusOp = decltype(ZevConfigOps::GetStatus);
using CfgErrorTextsOp = decltype(ZevConfigOps::GetErrorTexts);
using HwReadinessOp = decltype(ZevHardwareOps::GetReadiness);
using HwSerialOp = decltype(ZevHardwareOps::ReadSerialNumber);
using CapiUnavailableOp = decltype(ZevCapiOps::IsUnavailable);
using CapiCtrlInfoOp = decltype(ZevCapiOps::GetCtrlInfo);
using CapiProfileOp = decltype(ZevCapiOps::GetProfile);

// One controller entry as the setup reads it, with its name/value pairs.
struct Entry {
    int32_t present = 0, type = 0, ioBase = 0, irq = 0, disabled = 0;
    // Tells an entry without a parameter block from one whose block holds an empty list; params is
    // empty in both cases.
    bool hasParams = false;
    // A name that occurs twice keeps its last value here, while names records both occurrences.
    std::map<std::string, std::string> params;
    std::vector<std::string> names;   // in list order
};

// Copies everything out, so the result stays valid after the configuration object is released. The
// index is zero-based and not checked: entry 0 holds controller 1, whose parameter names begin
// with "Ctrl1:".
Entry ReadEntry(const ZevConfig* cfg, int index)
{
    const char* entry = reinterpret_cast<const char*>(cfg) + kLayout.entries + index * kLayout.entrySize;
    Entry e;
    e.present = Int32At(entry, kLayout.present);
    e.type = Int32At(entry, kLayout.type);
    e.ioBase = Int32At(entry, kLayout.ioBase);
    e.irq = Int32At(entry, kLayout.irq);
    e.disabled = Int32At(entry, kLayout.disabled);
    const void* block = PointerAt(entry, kLayout.params);
    e.hasParams = block != nullptr;
    if (block) {
        // The entry points to a block, and the block in turn holds the pointer to the list; either
        // pointer may be null.
        const char* p = static_cast<const char*>(PointerAt(block, kLayout.paramList));
        // The list is a run of zero-terminated strings, name and value in turn, ended by an empty
        // name. With "Ctrl1:DN", "555" and the end mark, p moves on by 9, then by 4, and stops at
        // byte 13. An empty value is harmless because it is read as a value, but a name without
        // its value would make the loop step over the end mark.
        while (p && *p) {
            std::string name = p;
            p += name.size() + 1;
            std::string value = p;
            p += value.size() + 1;
            e.names.push_back(name);
            e.params[name] = value;
        }
    }
    return e;
}

// ------------------------------------------------------------------ loading

// A library loaded from one folder for one test, freed at the end. The folder is searched
// first (SetDllDirectoryA), as the setup's own search would find the maker's copy.
class Library {
public:
    // Failures are recorded with EXPECT because the ASSERT macros return from the function, which
    // a constructor does not allow. A failed load leaves the module null, and callers ask Loaded()
    // or get null exports.
    Library(const std::string& dir, const char* file)
    {
        // LoadLibraryA with a bare file name hands back a module of that name that is already in
        // the process. A leftover copy would therefore win over the folder given here, and the
        // test would examine the wrong DLL.
        EXPECT_EQ(nullptr, GetModuleHandleA(file)) << file << " still loaded by an earlier test";
        SetDllDirectoryA(dir.c_str());
        m_Module = LoadLibraryA(file);
        // Puts the default search order back, since the setting holds for the whole process and
        // would affect later loads.
        SetDllDirectoryA(nullptr);
    }
    ~Library() { if (m_Module) FreeLibrary(m_Module); }
    // A copy would free the same module handle a second time.
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    bool Loaded() const { return m_Module != nullptr; }
    // Returns null both when the library did not load and when it lacks the export. Fn must match
    // the real signature, as the cast accepts anything.
    template <typename Fn> Fn Export(const char* name) const
    {
        return m_Module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m_Module, name)))
                        : nullptr;
    }
private:
    HMODULE m_Module = nullptr;
};

// The configuration library with its object; Entry(i) reads entry i.
class ConfigLibrary {
public:
    // m_Lib is declared first and so is loaded before the body asks it for exports. If an export
    // is missing the test is marked as failed but goes on; Create then returns null when there is
    // no creating function.
    ConfigLibrary() : m_Lib(kStandinsDir, ZEV_CFG_DLL_NAME)
    {
        m_Get = m_Lib.Export<GetIsdnCfgFn>(ZEV_EXPORT_GET_CFG);
        m_Release = m_Lib.Export<ReleaseIsdnCfgFn>(ZEV_EXPORT_RELEASE_CFG);
        EXPECT_TRUE(m_Get && m_Release);
    }
    // The body of a destructor runs before the members are destroyed, so the objects are released
    // while m_Lib still keeps the release function's code in memory.
    ~ConfigLibrary() { for (ZevConfig* cfg : m_Objects) m_Release(cfg); }
    // The returned object belongs to this class, and callers must not release it. A null result is
    // passed on but not recorded, so the destructor has nothing to release for it.
    ZevConfig* Create()
    {
        ZevConfig* cfg = m_Get ? m_Get() : nullptr;
        if (cfg) m_Objects.push_back(cfg);
        return cfg;
    }
private:
    Library m_Lib;
    GetIsdnCfgFn m_Get = nullptr;
    ReleaseIsdnCfgFn m_Release = nullptr;
    std::vector<ZevConfig*> m_Objects;
};

// Works like ConfigLibrary, but for two kinds of objects, each with its own pair of create and
// release exports and its own list of objects to release.
class HardwareLibrary {
public:
    HardwareLibrary() : m_Lib(kStandinsDir, ZEV_HARD_DLL_NAME)
    {
        m_GetHw = m_Lib.Export<GetIsdnHardwareFn>(ZEV_EXPORT_GET_HARDWARE);
        m_ReleaseHw = m_Lib.Export<ReleaseIsdnHardwareFn>(ZEV_EXPORT_RELEASE_HARDWARE);
        m_GetCapi = m_Lib.Export<GetZEV_CapiFn>(ZEV_EXPORT_GET_CAPI);
        m_ReleaseCapi = m_Lib.Export<ReleaseZEV_CapiFn>(ZEV_EXPORT_RELEASE_CAPI);
        EXPECT_TRUE(m_GetHw && m_ReleaseHw && m_GetCapi && m_ReleaseCapi);
    }
    // Both lists are emptied through the exports before m_Lib is destroyed and the DLL unloaded.
    ~HardwareLibrary()
    {
        for (ZevHardware* hw : m_Hardware) m_ReleaseHw(hw);
        for (ZevCapi* capi : m_Capis) m_ReleaseCapi(capi);
    }
    ZevHardware* Hardware(int32_t type)
    {
        ZevHardware* hw = m_GetHw ? m_GetHw(type) : nullptr;
        if (hw) m_Hardware.push_back(hw);
        return hw;
    }
    ZevCapi* Capi()
    {
        ZevCapi* capi = m_GetCapi ? m_GetCapi() : nullptr;
        if (capi) m_Capis.push_back(capi);
        return capi;
    }
private:
    Library m_Lib;
    GetIsdnHardwareFn m_GetHw = nullptr;
    ReleaseIsdnHardwareFn m_ReleaseHw = nullptr;
    GetZEV_CapiFn m_GetCapi = nullptr;
    ReleaseZEV_CapiFn m_ReleaseCapi = nullptr;
    std::vector<ZevHardware*> m_Hardware;
    std::vector<ZevCapi*> m_Capis;
};

// ------------------------------------------------------------------ the machine

// The simulation file in the Windows directory for the time of one test.
class SimFile {
public:
    // The path is fixed, so two instances must not overlap: the second would overwrite the first
    // one's file, and whichever ended first would delete it for both.
    explicit SimFile(const std::string& content)
    {
        char dir[MAX_PATH];
        GetWindowsDirectoryA(dir, sizeof dir);
        m_Path = std::string(dir) + "\\zevsim.ini";
        zevtest::WriteFile(m_Path, content);
        // With three null arguments this call flushes the cached copy of the ini file, so that
        // reads through the profile functions see the content just written.
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, m_Path.c_str());
    }
    ~SimFile()
    {
        DeleteFileA(m_Path.c_str());
        // Flushed again after the deletion, so that values of this file do not linger in the cache
        // for the next test.
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, m_Path.c_str());
    }
private:
    std::string m_Path;
};

// A simulation file that hides the registry, so that only what the test writes counts.
std::string Sim(const std::string& sections) { return "[Config]\nRegistry=0\n" + sections; }

const char kSoftwareRoot[] = "SOFTWARE\\ZEV\\ISDN";
const char kDriver[] = "ZevTestDrv";
const std::string kServiceKey = std::string("SYSTEM\\CurrentControlSet\\Services\\") + kDriver;

void RemoveKeys()
{
    zevtest::DeleteRegistryTree(HKEY_LOCAL_MACHINE, kSoftwareRoot);
    zevtest::DeleteRegistryTree(HKEY_LOCAL_MACHINE, kServiceKey);
}

// Creates all missing keys on the way, so callers can name a deep path at once. A failing ASSERT
// leaves only this helper, not the test that called it.
void SetText(const std::string& path, const char* name, const char* value)
{
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0,
                                              KEY_WRITE, nullptr, &key, nullptr)) << path;
    // The length of REG_SZ data includes the terminating zero, hence the + 1.
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), strlen(value) + 1);
    RegCloseKey(key);
}

void SetNumber(const std::string& path, const char* name, DWORD value)
{
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0,
                                              KEY_WRITE, nullptr, &key, nullptr)) << path;
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

// The registry as the setup leaves it on Windows NT: one software key naming the driver,
// the driver's parameter keys per controller number.
class InstalledControllers : public ::testing::Test {
protected:
    // Cleans before the test as well as after it, because a run that was aborted never reached
    // TearDown. Controllers left over would show up as extra entries.
    void SetUp() override
    {
        RemoveKeys();
        char dir[MAX_PATH];
        GetWindowsDirectoryA(dir, sizeof dir);
        DeleteFileA((std::string(dir) + "\\zevsim.ini").c_str());   // left by an aborted run
    }
    void TearDown() override { RemoveKeys(); }

    // ControllerKey always builds paths below software key 1, so a test that writes protocols or
    // numbers has to name the driver under k = 1.
    static void WriteSoftwareKey(int k, const char* driver)
    {
        SetText(std::string(kSoftwareRoot) + "\\" + std::to_string(k), "DriverName", driver);
    }
    // The number n is one-based, as in the registry: WriteHardware(2, ...) fills Parameters\2 and
    // is read back as entry 1.
    static void WriteHardware(int n, const char* cardName, DWORD ioBase, DWORD irq)
    {
        std::string key = kServiceKey + "\\Parameters\\" + std::to_string(n);
        SetNumber(key, "Interrupt", irq);
        SetNumber(key, "IoBase", ioBase);
        SetText(key, "CardName", cardName);
    }
    static std::string ControllerKey(int n) { return std::string(kSoftwareRoot) + "\\1\\" + std::to_string(n); }
    static void WriteProtocol(int n, const char* protocol) { SetText(ControllerKey(n), "Protocol", protocol); }
    static void WriteNumber(int n, const char* name, const char* value)
    {
        SetText(ControllerKey(n) + "\\Firmware\\Parameters", name, value);
    }
};

using SimulatedMachine = InstalledControllers;   // starts and ends without the keys, too

// ------------------------------------------------------------------ configuration library

TEST_F(InstalledControllers, ControllersWrittenBySetupAreReported)
{
    // Covers four states of a controller: complete, without numbers, with an unknown card name,
    // and with a protocol but no hardware key. The keys have to exist before Create, since the
    // object reads them at that point.
    WriteSoftwareKey(1, kDriver);
    WriteHardware(1, "r3PCI", 0x300, 5);           // key names compare without case
    WriteProtocol(1, "NI1");
    WriteNumber(1, "SPID1", "0123");
    WriteNumber(1, "SPID2", "4567");
    WriteNumber(1, "DN1", "555");
    WriteNumber(1, "DN2", "556");
    WriteHardware(2, "R3at", 0x340, 7);
    WriteProtocol(2, "DSS1");
    WriteHardware(3, "NoSuchCard", 0x360, 9);       // present, type unknown
    WriteProtocol(4, "1TR6");                       // software subkey only: not configured

    ConfigLibrary lib;
    ZevConfig* cfg = lib.Create();
    ASSERT_NE(nullptr, cfg);
    EXPECT_EQ(0, Operation<CfgStatusOp>(cfg, 1)(cfg));
    // Preset to real strings, so that a null afterwards proves the operation wrote it.
    const char* texts[2] = {"x", "y"};
    Operation<CfgErrorTextsOp>(cfg, 3)(cfg, &texts[0], &texts[1]);
    EXPECT_EQ(nullptr, texts[0]);
    EXPECT_EQ(nullptr, texts[1]);

    Entry e0 = ReadEntry(cfg, 0);
    EXPECT_EQ(1, e0.present);
    EXPECT_EQ(36, e0.type);
    EXPECT_EQ(0x300, e0.ioBase);
    EXPECT_EQ(5, e0.irq);
    EXPECT_EQ(0, e0.disabled);
    ASSERT_TRUE(e0.hasParams);
    // The value is the protocol name, a space and the protocol's number. The first SPID and DN
    // lose their digit on the way: registry SPID1 becomes "Ctrl1:SPID", while SPID2 keeps its 2.
    EXPECT_EQ("NI1 3", e0.params["Ctrl1:PROTOCOL"]);
    EXPECT_EQ("0123", e0.params["Ctrl1:SPID"]);
    EXPECT_EQ("4567", e0.params["Ctrl1:SPID2"]);
    EXPECT_EQ("555", e0.params["Ctrl1:DN"]);
    EXPECT_EQ("556", e0.params["Ctrl1:DN2"]);
    bool nameWithoutColon = false;
    for (const std::string& name : e0.names) nameWithoutColon |= name.find(':') == std::string::npos;
    EXPECT_TRUE(nameWithoutColon) << "the list also holds names the setup skips";

    Entry e1 = ReadEntry(cfg, 1);
    EXPECT_EQ(1, e1.present);
    EXPECT_EQ(32, e1.type);
    EXPECT_EQ(0x340, e1.ioBase);
    EXPECT_EQ(7, e1.irq);
    EXPECT_EQ("DSS1 0", e1.params["Ctrl2:PROTOCOL"]);
    // Uses count because operator[] would return "" for a missing name and so hide the difference
    // between absent and empty.
    for (const char* absent : {"Ctrl2:SPID", "Ctrl2:SPID2", "Ctrl2:DN", "Ctrl2:DN2"})
        EXPECT_EQ(0u, e1.params.count(absent)) << absent;

    Entry e2 = ReadEntry(cfg, 2);
    EXPECT_EQ(1, e2.present);
    EXPECT_EQ(0, e2.type);
    // No protocol was written for controller 3, so the name must be absent rather than paired with
    // an empty value.
    EXPECT_EQ(0u, e2.params.count("Ctrl3:PROTOCOL"));

    EXPECT_EQ(0, ReadEntry(cfg, 3).present);
}

TEST_F(InstalledControllers, EveryTypeKeyNameMapsToItsId)
{
    // The last two rows check that the whole name has to match: "E5" followed by a space is not
    // E5, and an empty name gives type 0.
    const struct { const char* keyName; int32_t id; } rows[] = {
        {"E5", 16}, {"E5p", 18}, {"E5pcmcia", 17}, {"E5usb", 21}, {"KORVOE5", 24}, {"KORVOpnp", 26},
        {"KORVOpci", 27}, {"KORVOpcmcia", 25}, {"R3at", 32}, {"R3pci", 36}, {"R3pcmcia", 35},
        {"R3usb", 38}, {"GSMserial", 90}, {"E5 ", 0}, {"", 0}};
    WriteSoftwareKey(1, kDriver);
    for (const auto& row : rows) {
        WriteHardware(1, row.keyName, 0x300, 5);
        // Declared inside the loop so that the library is unloaded after each row; the next one
        // then loads it afresh and reads the changed card name.
        ConfigLibrary lib;
        ZevConfig* cfg = lib.Create();
        ASSERT_NE(nullptr, cfg);
        EXPECT_EQ(row.id, ReadEntry(cfg, 0).type) << "'" << row.keyName << "'";
    }
}

// The stand-ins keep their own list of type key names and protocol names (they use none of the
// product's classes); the product's type table is the reference they must follow.
std::vector<int> TypesOfTheProductsTable(const CCtrlTypeTable& table)
{
    // Asks for the types with the flag at 0 and then at 1, which together give the full table. A
    // query may return null, and each list is copied before DeleteTypeList frees it.
    std::vector<int> types;
    for (int active : {0, 1}) {
        CTypeList* list = table.GetTypesWithFlag(PropActive, active);
        if (!list) continue;
        types.insert(types.end(), list->types, list->types + list->count);
        DeleteTypeList(list);
    }
    return types;
}

TEST_F(InstalledControllers, EveryTypeOfTheProductsTableIsKnownByItsKeyName)
{
    CCtrlTypeTableNT table;
    ASSERT_TRUE(table.IsValid());
    std::vector<int> types = TypesOfTheProductsTable(table);
    ASSERT_EQ(13u, types.size());
    WriteSoftwareKey(1, kDriver);
    for (int type : types) {
        std::string keyName = table.GetKeyName(type);
        SCOPED_TRACE(keyName);
        std::string upper = keyName;
        // toupper is undefined for negative values, which a plain char can hold, hence the cast to
        // unsigned char.
        for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        for (const std::string& written : {keyName, upper}) {   // compared without case
            WriteHardware(1, written.c_str(), 0x300, 5);
            ConfigLibrary lib;
            ZevConfig* cfg = lib.Create();
            ASSERT_NE(nullptr, cfg);
            EXPECT_EQ(type, ReadEntry(cfg, 0).type) << written;
        }
        // A display name that is no key name names no type.
        std::string display = table.GetDisplayName(type);
        // A display name that is also a key name would rightly be recognised, so it is left out of
        // this check.
        if (table.FindTypeByKeyName(display.c_str()) == 0) {
            WriteHardware(1, display.c_str(), 0x300, 5);
            ConfigLibrary lib;
            ZevConfig* cfg = lib.Create();
            ASSERT_NE(nullptr, cfg);
            EXPECT_EQ(0, ReadEntry(cfg, 0).type) << display;
        }
    }
}

TEST_F(InstalledControllers, EveryDChannelProtocolIsListedWithTheProductsNumber)
{
    WriteSoftwareKey(1, kDriver);
    WriteHardware(1, "R3pci", 0x300, 5);
    // Relies on the protocol constants being consecutive from ProtoDSS1 to ProtoGSM. For NI1,
    // whose number is 3, the expected value is "NI1 3".
    for (int protocol = ProtoDSS1; protocol <= ProtoGSM; ++protocol) {
        std::string name = GetProtocolName(protocol);
        SCOPED_TRACE(name);
        WriteProtocol(1, name.c_str());
        ConfigLibrary lib;
        ZevConfig* cfg = lib.Create();
        ASSERT_NE(nullptr, cfg);
        EXPECT_EQ(name + " " + std::to_string(protocol), ReadEntry(cfg, 0).params["Ctrl1:PROTOCOL"]);
    }
}

TEST_F(InstalledControllers, SimulationSlotsReplaceOrAddToTheRegistry)
{
    // Registry numbers start at 1 and slots at 0, so [Slot1] stands against registry controller 2
    // and both describe entry 1. The file has no Registry=0, which keeps the registry in play for
    // entry 0.
    WriteSoftwareKey(1, kDriver);
    WriteHardware(1, "R3pci", 0x300, 5);
    WriteHardware(2, "R3pci", 0x320, 10);
    WriteHardware(3, "R3pci", 0x340, 11);
    SimFile sim("[Slot1]\nType=27\nIoBase=0x2A0\nIrq=3\nProtocol=5ESS\nSPID1=111\n"
                "[Slot2]\nPresent=0\n"
                "[Slot3]\nType=27\nIoBase=832\nIrq=12\n");

    ConfigLibrary lib;
    ZevConfig* cfg = lib.Create();
    ASSERT_NE(nullptr, cfg);
    Entry e0 = ReadEntry(cfg, 0), e1 = ReadEntry(cfg, 1), e2 = ReadEntry(cfg, 2), e3 = ReadEntry(cfg, 3);
    EXPECT_EQ(36, e0.type);                       // no section: the registry's
    EXPECT_EQ(0x300, e0.ioBase);
    EXPECT_EQ(27, e1.type);                       // section: replaced as a whole
    // The registry had 0x320 and interrupt 10 here. Numbers may be written in hex or decimal: 832
    // in [Slot3] is 0x340.
    EXPECT_EQ(0x2A0, e1.ioBase);
    EXPECT_EQ(3, e1.irq);
    EXPECT_EQ("5ESS 5", e1.params["Ctrl2:PROTOCOL"]);
    EXPECT_EQ("111", e1.params["Ctrl2:SPID"]);
    EXPECT_EQ(0, e2.present);                     // hidden
    EXPECT_EQ(1, e3.present);                     // added
    EXPECT_EQ(832, e3.ioBase);
    EXPECT_EQ(12, e3.irq);
}

TEST_F(SimulatedMachine, RegistryZeroHidesTheRegistry)
{
    // A valid controller is written on purpose; without it the entries would be empty anyway and
    // the test would prove nothing.
    WriteSoftwareKey(1, kDriver);
    WriteHardware(1, "R3pci", 0x300, 5);
    SimFile sim(Sim(""));
    ConfigLibrary lib;
    ZevConfig* cfg = lib.Create();
    ASSERT_NE(nullptr, cfg);
    for (int i = 0; i < kZevNumEntries; ++i) EXPECT_EQ(0, ReadEntry(cfg, i).present) << i;
}

TEST_F(SimulatedMachine, StatusCodesAndErrorTexts)
{
    // A missing error text must come back as null and one written as "ErrorText1=" as an empty
    // string. The row 0xFFFFFFF9 is 2^32 - 7, which reads as -7 in a signed 32-bit status, and
    // text that is no number counts as 0.
    const struct {
        const char* config;   // lines of [Config]
        int32_t status;
        const char* text1;    // null: left null by operation 3
        const char* text2;
    } cases[] = {
        {"", 0, nullptr, nullptr},
        {"Result=-30\n", -30, nullptr, nullptr},
        {"Result=-1\nErrorText2=Treiber fehlt\n", -1, nullptr, "Treiber fehlt"},
        {"Result=-19\n", -19, nullptr, nullptr},
        {"Result=-20\nErrorText1=first\n", -20, "first", nullptr},
        {"Result=-27\nErrorText1=\nErrorText2=second\n", -27, "", "second"},
        {"Result=0xFFFFFFF9\nErrorText1=a\nErrorText2=b\n", -7, "a", "b"},
        {"Result=123\n", 123, nullptr, nullptr},
        {"Result=junk\n", 0, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config);
        SimFile sim(Sim("") + c.config);
        ConfigLibrary lib;
        ZevConfig* cfg = lib.Create();
        ASSERT_NE(nullptr, cfg);
        EXPECT_EQ(c.status, Operation<CfgStatusOp>(cfg, 1)(cfg));
        const char* texts[2] = {"unset", "unset"};
        Operation<CfgErrorTextsOp>(cfg, 3)(cfg, &texts[0], &texts[1]);
        const char* expected[2] = {c.text1, c.text2};
        // Handles null and "" as different results, so mixing them up in either direction fails.
        for (int i = 0; i < 2; ++i) {
            if (!expected[i])
                EXPECT_EQ(nullptr, texts[i]) << "text " << i + 1;
            else if (texts[i])
                EXPECT_STREQ(expected[i], texts[i]) << "text " << i + 1;
            else
                ADD_FAILURE() << "text " << i + 1 << " is null";
        }
    }
}

TEST_F(SimulatedMachine, SlotFormsOfTheSimulationFile)
{
    // Slot0 writes the protocol in lower case and gets it back in the list's spelling with its
    // number, while ProtocolValue in Slot2 is passed through untouched. Slot1 shows that a section
    // with type 0 is still a present entry, and Slot3 that Parameters=0 leaves the block pointer
    // null.
    SimFile sim(Sim("[Slot0]\nType=32\nIoBase=0x300\nIrq=5\nDisabled=1\nProtocol=ni1\nDN1=42\nDN2=43\nSPID2=9\n"
                    "[Slot1]\nType=0\n"
                    "[Slot2]\nType=32\nProtocolValue=DSS1\nSPID1=7\n"
                    "[Slot3]\nType=32\nParameters=0\n"));
    ConfigLibrary lib;
    ZevConfig* cfg = lib.Create();
    ASSERT_NE(nullptr, cfg);

    Entry disabled = ReadEntry(cfg, 0);
    EXPECT_EQ(1, disabled.present);
    EXPECT_NE(0, disabled.disabled);
    EXPECT_EQ("NI1 3", disabled.params["Ctrl1:PROTOCOL"]);
    EXPECT_EQ("42", disabled.params["Ctrl1:DN"]);
    EXPECT_EQ("43", disabled.params["Ctrl1:DN2"]);
    EXPECT_EQ("9", disabled.params["Ctrl1:SPID2"]);
    // SPID2 was given without SPID1, and the second number must not slip into the place of the
    // first.
    EXPECT_EQ(0u, disabled.params.count("Ctrl1:SPID"));

    Entry typeZero = ReadEntry(cfg, 1);
    EXPECT_EQ(1, typeZero.present);
    EXPECT_EQ(0, typeZero.type);
    EXPECT_EQ(0, typeZero.disabled);

    Entry raw = ReadEntry(cfg, 2);
    EXPECT_EQ("DSS1", raw.params["Ctrl3:PROTOCOL"]);   // as written: no digit at its end
    EXPECT_EQ("7", raw.params["Ctrl3:SPID"]);

    Entry noBlock = ReadEntry(cfg, 3);
    EXPECT_EQ(1, noBlock.present);
    EXPECT_FALSE(noBlock.hasParams);
}

TEST_F(SimulatedMachine, ConfigurationObjectMayBeNull)
{
    SimFile sim(Sim("Null=1\n"));
    ConfigLibrary lib;
    EXPECT_EQ(nullptr, lib.Create());
}

TEST_F(SimulatedMachine, EachObjectKeepsWhatItFoundAtCreation)
{
    // Declared before the inner block so that the library, and with it the first object, lives on
    // while the simulation file is replaced.
    ConfigLibrary lib;
    ZevConfig* first;
    {
        // The block ends this file before the next one is written to the same path. From then on
        // the first object can answer only from what it stored.
        SimFile sim(Sim("Result=-27\n[Slot0]\nType=36\nIoBase=0x300\n"));
        first = lib.Create();
    }
    SimFile sim(Sim("[Slot0]\nType=27\nIoBase=0x340\n"));
    ZevConfig* second = lib.Create();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(-27, Operation<CfgStatusOp>(first, 1)(first));
    EXPECT_EQ(0x300, ReadEntry(first, 0).ioBase);
    EXPECT_EQ(0, Operation<CfgStatusOp>(second, 1)(second));
    EXPECT_EQ(0x340, ReadEntry(second, 0).ioBase);
}

TEST_F(SimulatedMachine, LongTextsAreCutToTheirBuffers)
{
    const std::string longText(700, 'x');
    // The 300 in [Card300] is the card's I/O base in hex, the same 0x300 that is passed to the
    // serial number operation below. [Capi0] goes by the zero-based controller index instead.
    SimFile sim(Sim("ErrorText1=" + longText + "\n[Slot0]\nType=36\nIoBase=0x300\nSPID1=" + longText +
                    "\n[Card300]\nSerial=" + longText + "\n[Capi0]\nRevision=" + longText +
                    "\nSerial=" + longText + "\n"));
    ConfigLibrary cfgLib;
    ZevConfig* cfg = cfgLib.Create();
    ASSERT_NE(nullptr, cfg);
    const char* texts[2] = {nullptr, nullptr};
    Operation<CfgErrorTextsOp>(cfg, 3)(cfg, &texts[0], &texts[1]);
    ASSERT_NE(nullptr, texts[0]);
    // 255 characters and the terminating zero make up 256 bytes.
    EXPECT_EQ(255u, strlen(texts[0]));
    EXPECT_EQ(255u, ReadEntry(cfg, 0).params["Ctrl1:SPID"].size());

    // Output texts of 128 bytes, guarded by a fence the libraries must not touch.
    const char kFence = '\x5A';
    HardwareLibrary hwLib;
    ZevHardware* hw = hwLib.Hardware(36);
    ASSERT_NE(nullptr, hw);
    // The 32 bytes beyond the agreed size catch an overrun. They are filled before the call and
    // must still hold the fence value after it.
    char serial[kZevTextSize + 32];
    memset(serial, kFence, sizeof serial);
    EXPECT_EQ(0, Operation<HwSerialOp>(hw, 8)(hw, 0x300, serial));
    EXPECT_EQ(static_cast<size_t>(kZevTextSize - 1), strlen(serial));
    for (size_t i = kZevTextSize; i < sizeof serial; ++i) ASSERT_EQ(kFence, serial[i]) << i;

    ZevCapi* capi = hwLib.Capi();
    ASSERT_NE(nullptr, capi);
    // All six outputs get a fence, although only the revision in outs[1] and the serial number in
    // outs[3] have long texts to be cut.
    char outs[6][kZevTextSize + 32];
    memset(outs, kFence, sizeof outs);
    int32_t io = 0, irq = 0;
    Operation<CapiCtrlInfoOp>(capi, 25)(capi, 0, &io, &irq, outs[0], outs[1], outs[2], outs[3], outs[4], outs[5]);
    EXPECT_EQ(static_cast<size_t>(kZevTextSize - 1), strlen(outs[1]));
    EXPECT_EQ(static_cast<size_t>(kZevTextSize - 1), strlen(outs[3]));
    for (auto& out : outs)
        for (size_t i = kZevTextSize; i < sizeof out; ++i) ASSERT_EQ(kFence, out[i]) << i;
}

// ------------------------------------------------------------------ hardware library

TEST_F(InstalledControllers, WithoutSimulationFileTheHardwareAnswersPlausibly)
{
    WriteSoftwareKey(1, kDriver);
    WriteHardware(1, "R3pci", 0x300, 5);
    HardwareLibrary lib;

    ZevHardware* hw = lib.Hardware(36);
    ASSERT_NE(nullptr, hw);
    int32_t state = -1, flag = -1;
    Operation<HwReadinessOp>(hw, 1)(hw, &state, &flag);
    // Either condition is enough: state 2 counts as ready whatever the flag, and flag 0 whatever
    // the state.
    EXPECT_TRUE(state == 2 || flag == 0) << "ready for the query";
    char serial[kZevTextSize] = "";
    EXPECT_EQ(0, Operation<HwSerialOp>(hw, 8)(hw, 0x300, serial));
    EXPECT_GT(strlen(serial), 0u);

    ZevCapi* capi = lib.Capi();
    ASSERT_NE(nullptr, capi);
    EXPECT_EQ(0, Operation<CapiUnavailableOp>(capi, 6)(capi));
    unsigned char profile[kZevProfileSize];
    // A fill other than zero makes sure that the channel count comes from the operation and not
    // from a blank buffer.
    memset(profile, 0xEE, sizeof profile);
    EXPECT_EQ(0, Operation<CapiProfileOp>(capi, 31)(capi, 1, profile));
    EXPECT_EQ(2, ZevProfileBChannels(profile));
    // The buffer still holds the profile of controller 1 with its two channels, so the 0 read next
    // shows that it was overwritten. The call itself succeeds even though no such controller is
    // configured.
    EXPECT_EQ(0, Operation<CapiProfileOp>(capi, 31)(capi, 2, profile));
    EXPECT_EQ(0, ZevProfileBChannels(profile)) << "no controller 2";

    int32_t io = 0, irq = 0;
    char texts[6][kZevTextSize];
    // This operation counts controllers from 0, while the profile operation above counts from 1;
    // both calls concern the same card.
    Operation<CapiCtrlInfoOp>(capi, 25)(capi, 0, &io, &irq, texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]);
    EXPECT_EQ(0x300, io);
    EXPECT_EQ(5, irq);
    EXPECT_GT(strlen(texts[1]), 0u) << "revision";
    EXPECT_GT(strlen(texts[3]), 0u) << "serial number";
}

TEST_F(SimulatedMachine, SerialNumberResultCodesPerCard)
{
    // A value in the card's own section wins over [Hardware], even when it is 0. With any other
    // result the serial number comes back empty, also where the file gives one, as in the row with
    // Result=3.
    const struct { const char* card; int32_t result; const char* serial; } cases[] = {
        {"[Card300]\nSerial=4711-0815\n", 0, "4711-0815"},
        {"[Card300]\nResult=3\nSerial=4711\n", 3, ""},
        {"[Card300]\nResult=4\n", 4, ""},
        {"[Card300]\nResult=5\n", 5, ""},
        {"[Card300]\nResult=6\n", 6, ""},
        {"[Card300]\nResult=-2\n", -2, ""},
        {"[Hardware]\nResult=4\n", 4, ""},                       // every card
        {"[Hardware]\nResult=4\n[Card300]\nResult=0\nSerial=7\n", 0, "7"},
        {"[Card340]\nResult=6\n[Card300]\nSerial=1\n", 0, "1"},   // another card's section
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.card);
        SimFile sim(Sim(c.card));
        HardwareLibrary lib;
        ZevHardware* hw = lib.Hardware(36);
        ASSERT_NE(nullptr, hw);
        char serial[kZevTextSize];
        // Old content in the buffer shows that the failing calls really clear it.
        strcpy(serial, "old");
        EXPECT_EQ(c.result, Operation<HwSerialOp>(hw, 8)(hw, 0x300, serial));
        EXPECT_STREQ(c.serial, serial);
    }
}

TEST_F(SimulatedMachine, Readiness)
{
    // Without lines the answer is state 2 and flag 0. Of these rows only state 1 with flag 1 is
    // not ready by the rule that state 2 or flag 0 suffices.
    const struct { const char* lines; int32_t state, flag; } cases[] = {
        {"", 2, 0}, {"State=1\nFlag=1\n", 1, 1}, {"State=2\nFlag=1\n", 2, 1}, {"State=0\n", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        SimFile sim(Sim(std::string("[Hardware]\n") + c.lines));
        HardwareLibrary lib;
        ZevHardware* hw = lib.Hardware(32);
        ASSERT_NE(nullptr, hw);
        int32_t state = -1, flag = -1;
        Operation<HwReadinessOp>(hw, 1)(hw, &state, &flag);
        EXPECT_EQ(c.state, state);
        EXPECT_EQ(c.flag, flag);
    }
}

TEST_F(SimulatedMachine, HardwareObjectMayBeNullForAType)
{
    // The listed types are separated by a comma and a space and are matched as whole numbers.
    SimFile sim(Sim("[Hardware]\nNullTypes=24, 36\n"));
    HardwareLibrary lib;
    EXPECT_EQ(nullptr, lib.Hardware(36));
    EXPECT_EQ(nullptr, lib.Hardware(24));
    EXPECT_NE(nullptr, lib.Hardware(32));
    EXPECT_NE(nullptr, lib.Hardware(3));   // "36" holds a 3, but 3 is not listed
}

TEST_F(SimulatedMachine, CapiFaults)
{
    {
        // The two faults differ: here there is no object at all, while below there is one that
        // reports itself unavailable. Each block unloads the library and removes its file before
        // the next begins.
        SimFile sim(Sim("[Capi]\nNull=1\n"));
        HardwareLibrary lib;
        EXPECT_EQ(nullptr, lib.Capi());
    }
    {
        SimFile sim(Sim("[Capi]\nUnavailable=1\n"));
        HardwareLibrary lib;
        ZevCapi* capi = lib.Capi();
        ASSERT_NE(nullptr, capi);
        EXPECT_NE(0, Operation<CapiUnavailableOp>(capi, 6)(capi));
    }
}

TEST_F(SimulatedMachine, CapiProfilePerController)
{
    // Sections count from 0 and the operation from 1, so [Capi3] with its 30 channels answers for
    // controller 4. Numbers outside 1 to 4 give 0x2002, whereas a disabled controller within the
    // range succeeds with no channels.
    SimFile sim(Sim("[Slot0]\nType=36\n[Slot1]\nType=36\n[Slot2]\nType=36\nDisabled=1\n[Slot3]\nType=36\n"
                    "[Capi0]\nProfileResult=0x1109\n[Capi1]\nBChannels=0\n[Capi3]\nBChannels=30\n"));
    HardwareLibrary lib;
    ZevCapi* capi = lib.Capi();
    ASSERT_NE(nullptr, capi);
    const struct { int32_t ctrl, result, bChannels; } cases[] = {
        {1, kZevCapiNotInstalled, -1},   // -1: profile not looked at
        {2, 0, 0},
        {3, 0, 0},                       // disabled: not loaded
        {4, 0, 30},
        {5, 0x2002, 0},                  // no such controller
        {0, 0x2002, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ctrl);
        unsigned char profile[kZevProfileSize];
        memset(profile, 0xEE, sizeof profile);
        EXPECT_EQ(c.result, Operation<CapiProfileOp>(capi, 31)(capi, c.ctrl, profile));
        if (c.bChannels >= 0) {
            EXPECT_EQ(c.bChannels, ZevProfileBChannels(profile));
        }
    }
}

TEST_F(SimulatedMachine, CapiControllerInfoPerIndex)
{
    // Both sections give resources for the same controller, with different numbers; [Capi2] must
    // win, so 0x320 and 11 are expected rather than 0x300 and 5.
    SimFile sim(Sim("[Slot2]\nType=36\nIoBase=0x300\nIrq=5\n"
                    "[Capi2]\nIoBase=0x320\nIrq=11\nRevision=3.1b\nSerial=SN 0042\n"));
    HardwareLibrary lib;
    ZevCapi* capi = lib.Capi();
    ASSERT_NE(nullptr, capi);
    int32_t io = 0, irq = 0;
    char texts[6][kZevTextSize];
    Operation<CapiCtrlInfoOp>(capi, 25)(capi, 2, &io, &irq, texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]);
    EXPECT_EQ(0x320, io);
    EXPECT_EQ(11, irq);
    EXPECT_STREQ("3.1b", texts[1]);
    EXPECT_STREQ("SN 0042", texts[3]);

    // Just below and just above the valid indices 0 to 3. The serial number must be emptied and
    // the I/O base left alone, which the preset 'q' and 77 make visible.
    for (int32_t index : {-1, 4}) {
        memset(texts, 'q', sizeof texts);
        io = irq = 77;
        Operation<CapiCtrlInfoOp>(capi, 25)(capi, index, &io, &irq, texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]);
        EXPECT_STREQ("", texts[3]) << index;
        EXPECT_EQ(77, io) << index;
    }
}

// ------------------------------------------------------------------ variant folders

TEST(StandinFolders, EachNoexportFolderLacksExactlyItsExport)
{
    // A folder is named after the export it leaves out and holds both DLLs, so six folders are
    // checked with two loads each. Of the six exports looked up per folder, one must be missing
    // and the other five found.
    const char* const cfgExports[] = {ZEV_EXPORT_GET_CFG, ZEV_EXPORT_RELEASE_CFG};
    const char* const hardExports[] = {ZEV_EXPORT_GET_HARDWARE, ZEV_EXPORT_RELEASE_HARDWARE,
                                       ZEV_EXPORT_GET_CAPI, ZEV_EXPORT_RELEASE_CAPI};
    const struct { const char* file; const char* const* exports; size_t count; } libs[] = {
        {ZEV_CFG_DLL_NAME, cfgExports, 2}, {ZEV_HARD_DLL_NAME, hardExports, 4}};
    std::vector<std::string> missingOnes;
    for (const auto& lib : libs)
        for (size_t i = 0; i < lib.count; ++i) missingOnes.push_back(lib.exports[i]);

    for (const std::string& missing : missingOnes) {
        const std::string dir = kStandinsDir + "\\noexport\\" + missing;
        for (const auto& lib : libs) {
            // Lives for one turn of the loop; otherwise the DLL of the same name from the next
            // folder could not be loaded in its place.
            Library loaded(dir, lib.file);
            ASSERT_TRUE(loaded.Loaded()) << dir << " " << lib.file;
            for (size_t i = 0; i < lib.count; ++i) {
                bool found = loaded.Export<FARPROC>(lib.exports[i]) != nullptr;
                // missing is a std::string, so this compares the text of the names and not the
                // pointers.
                EXPECT_EQ(missing != lib.exports[i], found) << dir << ": " << lib.file << " " << lib.exports[i];
            }
        }
    }
}

TEST(StandinFolders, MainFolderHasBothLibrariesAndNoneHasNeither)
{
    for (const char* file : {ZEV_CFG_DLL_NAME, ZEV_HARD_DLL_NAME}) {
        // The temporary is destroyed within this statement, which unloads the DLL before the next
        // line looks for the same file name in the folder "none".
        EXPECT_TRUE(Library(kStandinsDir, file).Loaded()) << file;
        EXPECT_FALSE(Library(kStandinsDir + "\\none", file).Loaded()) << file;
    }
}

}  // namespace
