// The removal of controllers, services and the program entry, and the INF copy, on the machine
// itself: the installed state is laid into the registry (and the services created) directly with
// the system's calls, the removal runs, and the whole trees are compared with the state that must
// remain. They write machine-wide keys, services and the INF folder: each test runs in a prefix
// of its own.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/msgbox.h"
#include "app/res/resource.h"
#include "infra/environment.h"
#include "infra/msglookup.h"
#include "model/controllerinfo.h"
#include "registry/regaccess.h"
#include "support/regscratch.h"
#include "support/regtree.h"
#include "support/scratchkey.h"
#include "support/testmedium.h"
#include "support/testutil.h"
#include "sysconfig/deinstall.h"

using zevtest::CreateRegistryKey;
using zevtest::DeleteRegistryTree;
using zevtest::QueryRawValue;
using zevtest::RegistryTree;
using zevtest::ScratchDir;
using zevtest::ScriptedUser;
using zevtest::SetDwordValue;
using zevtest::SetTextValue;
using zevtest::TestMedium;

namespace {

std::string Msg(unsigned id) { return GetStringByID(id); }
std::string Join(const std::string& a, const std::string& b) { return a + "\\" + b; }

const char kInstallPath[] = "C:\\ZEV\\ISDN";
const int kR3pci = 36;   // active PCI card: up to four controllers

std::vector<std::string> Tree(const std::string& path) { return RegistryTree(HKEY_LOCAL_MACHINE, path); }

bool KeyPresent(const std::string& path) { return zevtest::RegKeyPresent(path); }

std::string TextValue(const std::string& path, const std::string& name)
{
    zevtest::RawValue value = QueryRawValue(path, name);
    if (!value.exists) return "(missing)";
    std::string text = value.bytes;
    if (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

std::string SimulationOf(const std::vector<int>& presentIndexes, int type)
{
    std::string text = "[Config]\r\nRegistry=0\r\n";
    for (int index : presentIndexes)
        text += "[Slot" + std::to_string(index) + "]\r\nType=" + std::to_string(type) + "\r\nIoBase=0x300\r\nIrq=5\r\n";
    return text;
}

std::string NtIni(const std::string& cardType, const std::string& driver = "sys")
{
    return "[Setup]\r\nAddText=Test medium\r\nIDriver=C:\\ZEV\\ISDN\r\nOS=winnt\r\nDriver=" + driver +
           "\r\nCardType=" + cardType + "\r\nSections=Programs\r\n\r\n[Programs]\r\nreadme.wri=readme.wri,1,0,0,0,0,0,100\r\n";
}

std::string Win9xIni(const std::string& cardType, const std::string& driver = "vxd")
{
    return "[Setup]\r\nIDriver=C:\\ZEV\\ISDN\r\nOS=win95\r\nDriver=" + driver + "\r\nCardType=" + cardType +
           "\r\nSections=Programs\r\n\r\n[Programs]\r\nreadme.wri=readme.wri,1,0,0,0,0,0,100\r\n";
}

// The controllers the maker's library reports, the medium and the controller info object read
// from both, as start-up makes them. lay runs before the object reads the registry.
class Machine {
public:
    Machine(int osId, const std::string& setupIni, const std::vector<int>& present, int type,
            const std::function<void()>& lay = nullptr)
        : m_Simulation(SimulationOf(present, type)), m_Medium(osId, setupIni)
    {
        if (lay) lay();
        m_Read = m_Medium.Read();
    }
    int Read() const { return m_Read; }
    CControllerInfo& Info() { return m_Medium.Info(); }
    const TestMedium& Medium() const { return m_Medium; }
    std::string Log() const { return m_Medium.Log().Text(); }
    // Makes controller index the current one, as the controller page does.
    void Choose(int index) { ASSERT_TRUE(Info().SetCurCtrlToCtrl(index)); }

private:
    zevtest::VendorLibraries m_Libraries;
    zevtest::Simulation m_Simulation;
    TestMedium m_Medium;
    int m_Read = 0;
};

// ---------------------------------------------------------------------------------------------
// The installed controllers, laid out as the writer leaves them. Each controller carries marks of
// its own (its original index), so that a renamed key shows whose data it holds.

std::string NtSoftRoot() { return Join(Msg(2004), "1"); }
std::string NtParameters() { return Join(Join(Msg(2000), "r3cbase"), Msg(2048)); }

// The software key of Windows NT at root with the controllers of origins at the positions 1, 2...
// (origins[p] is the original index of the controller that has position p; -1 leaves it out).
void LayNtSoftware(const std::string& root, const std::vector<int>& origins, int autostartValues)
{
    ASSERT_TRUE(SetTextValue(root, Msg(2017), Msg(2019)));
    ASSERT_TRUE(SetTextValue(root, Msg(2026), kInstallPath));
    ASSERT_TRUE(SetTextValue(root, Msg(2023), "r3cbase"));
    const std::string autostart = Join(root, Msg(2111));
    ASSERT_TRUE(SetTextValue(autostart, Msg(2113), "zevload.exe -autostart"));
    for (int i = 0; i < autostartValues; ++i) {
        std::string name = Msg(2112);
        name[0] = static_cast<char>(name[0] + i);
        ASSERT_TRUE(SetTextValue(autostart, name, "zevload.exe -load -ctrl" + std::to_string(i + 1)));
    }
    for (size_t p = 0; p < origins.size(); ++p) {
        if (origins[p] < 0) continue;
        const std::string key = Join(root, std::to_string(p + 1));
        const std::string mark = std::to_string(origins[p]);
        ASSERT_TRUE(SetTextValue(key, Msg(2031), "DSS1 of controller " + mark));
        ASSERT_TRUE(SetTextValue(Join(Join(key, Msg(2035)), Msg(2037)), Msg(2040), "555" + mark));
    }
}

void LayNtParameters(const std::string& parameters, const std::vector<int>& origins, DWORD numberOfControllers)
{
    ASSERT_TRUE(SetDwordValue(parameters, Msg(2049), numberOfControllers));
    for (size_t p = 0; p < origins.size(); ++p) {
        if (origins[p] < 0) continue;
        const std::string key = Join(parameters, std::to_string(p + 1));
        ASSERT_TRUE(SetDwordValue(key, Msg(2052), 3 + origins[p]));
        ASSERT_TRUE(SetDwordValue(key, Msg(2053), 0x100 * (origins[p] + 1)));
        ASSERT_TRUE(SetTextValue(key, Msg(2057), "R3pci"));
    }
}

// The same layout of the Windows 95 family: the class keys 0000... and their devices below the
// hardware tree of the PCI bus (Enum\pci). Controller 1's device is alone in its parent key,
// which then goes with it; a network card of another class has a driver value that ends like a
// controller's name.
std::string Win9xSoftRoot() { return Join(Join(Msg(2000), Msg(2135)), Msg(2001)); }
std::string Win9xHardRoot() { return Join(Msg(2002), "pci"); }
std::string ClassKeyName(int position)
{
    char name[8];
    snprintf(name, sizeof name, "%04d", position);
    return name;
}
std::string DeviceKeyOf(int origin)
{
    return origin == 1 ? "VEN_ZEV&DEV_B\\BUS_01" : "VEN_ZEV&DEV_A\\BUS_0" + std::to_string(origin);
}
const char kForeignDevice[] = "VEN_NET&DEV_1\\BUS_00";

void LayWin9xSoftware(const std::string& root, const std::vector<int>& origins, const std::string& infName = "")
{
    for (size_t p = 0; p < origins.size(); ++p) {
        if (origins[p] < 0) continue;
        const std::string key = Join(root, ClassKeyName(static_cast<int>(p)));
        ASSERT_TRUE(SetTextValue(key, "DriverDesc", "controller " + std::to_string(origins[p])));
        if (!infName.empty()) {
            ASSERT_TRUE(SetTextValue(key, Msg(2092), infName));
        }
    }
}

// devices[p] is the original index of the controller whose device key has driver value
// position p (-1: none).
void LayWin9xHardware(const std::string& root, const std::vector<int>& devices)
{
    ASSERT_TRUE(SetTextValue(Join(root, kForeignDevice), Msg(2078), "Net\\0002"));
    for (size_t p = 0; p < devices.size(); ++p) {
        if (devices[p] < 0) continue;
        const std::string key = Join(root, DeviceKeyOf(devices[p]));
        ASSERT_TRUE(SetTextValue(key, Msg(2078), Msg(2001) + "\\" + ClassKeyName(static_cast<int>(p))));
        ASSERT_TRUE(SetTextValue(key, "DeviceDesc", "card " + std::to_string(devices[p])));
    }
}

// A scratch place for the trees that must remain, laid by the same functions.
const char kExpected[] = "SOFTWARE\\ZEVExpected";

::testing::AssertionResult SameTree(const std::string& actual, const std::string& expected)
{
    std::vector<std::string> a = Tree(actual), e = Tree(expected);
    if (a == e) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << actual << " holds:\n";
    for (const std::string& line : a) failure << "  " << line << "\n";
    failure << "but must hold:\n";
    for (const std::string& line : e) failure << "  " << line << "\n";
    return failure;
}

// Removes what an earlier case of a test left (the names come from the message table, so only
// while a controller info object exists).
void ClearControllerKeys()
{
    ASSERT_FALSE(Msg(2004).empty()) << "no message table";
    for (const std::string& key : {Msg(2004), Join(Msg(2000), "r3cbase"), Win9xSoftRoot(), Msg(2002),
                                   std::string(kExpected)})
        ASSERT_TRUE(DeleteRegistryTree(HKEY_LOCAL_MACHINE, key)) << key;
}

// ---------------------------------------------------------------------------------------------
// Removal with renumbering

struct RemovalCase {
    const char* what;
    int osId;
    int controllers;        // present at indexes 0 .. controllers - 1
    int removed;            // index removed
    bool hardwareKeyGone;   // the removed controller's hardware key was gone before
    bool softwareKeyGone;   // its software key was gone before
};

// The original indexes that remain, in their new order.
std::vector<int> Remaining(const RemovalCase& c)
{
    std::vector<int> origins;
    for (int i = 0; i < c.controllers; ++i)
        if (i != c.removed) origins.push_back(i);
    return origins;
}

std::vector<int> AllOf(const RemovalCase& c, bool leaveOutRemoved)
{
    std::vector<int> origins;
    for (int i = 0; i < c.controllers; ++i) origins.push_back(leaveOutRemoved && i == c.removed ? -1 : i);
    return origins;
}

const RemovalCase kNtRemovals[] = {
    {"the middle one of three", WinNT40, 3, 1, false, false},
    {"the first of four: 2, 3 and 4 move down", WinNT40, 4, 0, false, false},
    {"the last of four: nothing moves", WinNT50, 4, 3, false, false},
    {"the middle one of three, its hardware key already gone", WinNT40, 3, 1, true, false},
    {"the middle one of three, its software key already gone", WinNT40, 3, 1, false, true},
    {"the only one, both keys already gone", WinNT40, 1, 0, true, true},
};

TEST(DeleteController, WindowsNtRenumbersTheControllersBehind)
{
    for (const RemovalCase& c : kNtRemovals) {
        SCOPED_TRACE(c.what);
        std::vector<int> present;
        for (int i = 0; i < c.controllers; ++i) present.push_back(i);
        Machine machine(c.osId, NtIni("R3pci"), present, kR3pci, [&] {
            ClearControllerKeys();
            LayNtSoftware(NtSoftRoot(), AllOf(c, c.softwareKeyGone), c.controllers);
            LayNtParameters(NtParameters(), AllOf(c, c.hardwareKeyGone), c.controllers);
        });
        ASSERT_EQ(1, machine.Read());
        CControllerInfo& info = machine.Info();
        ASSERT_EQ(NtSoftRoot(), info.RegSoft);
        machine.Choose(c.removed);
        ScriptedUser user;  // no box

        EXPECT_TRUE(DeleteController(nullptr));

        const std::vector<int> remaining = Remaining(c);
        LayNtSoftware(Join(kExpected, "soft"), remaining, c.controllers - 1);
        LayNtParameters(Join(kExpected, "hard"), remaining, static_cast<DWORD>(remaining.size()));
        EXPECT_TRUE(SameTree(NtSoftRoot(), Join(kExpected, "soft")));
        EXPECT_TRUE(SameTree(NtParameters(), Join(kExpected, "hard")));
        // The records follow the keys: a second removal in this run names the right ones.
        for (size_t p = 0; p < 4; ++p) {
            SCOPED_TRACE(p);
            EXPECT_EQ(p < remaining.size() ? 1 : 0, info.CurrentCards[p].Present);
            if (p < remaining.size()) {
                EXPECT_EQ(std::to_string(p + 1), info.CurrentCards[p].CtrlName);
            }
        }
        EXPECT_EQ(std::string::npos, machine.Log().find("L\xf6sche INF-Files")) << "no INF copy on this system";
    }
}

const RemovalCase kWin9xRemovals[] = {
    {"the middle one of three", Win98, 3, 1, false, false},
    {"the first of four: 0001, 0002 and 0003 move down", Win95, 4, 0, false, false},
    {"the middle one of three, its hardware key already gone", Win98, 3, 1, true, false},
    {"the middle one of three, its software key already gone", Win98, 3, 1, false, true},
};

TEST(DeleteController, Windows95FamilyRenumbersClassKeysAndDriverValues)
{
    for (const RemovalCase& c : kWin9xRemovals) {
        SCOPED_TRACE(c.what);
        std::vector<int> present;
        for (int i = 0; i < c.controllers; ++i) present.push_back(i);
        Machine machine(c.osId, Win9xIni("R3pci"), present, kR3pci, [&] {
            ClearControllerKeys();
            LayWin9xSoftware(Win9xSoftRoot(), AllOf(c, c.softwareKeyGone));
            LayWin9xHardware(Win9xHardRoot(), AllOf(c, c.hardwareKeyGone));
        });
        ASSERT_EQ(1, machine.Read());
        ASSERT_EQ(Win9xSoftRoot(), machine.Info().RegSoft);
        ASSERT_EQ(Win9xHardRoot(), machine.Info().RegHard);
        machine.Choose(c.removed);
        ScriptedUser user;

        EXPECT_TRUE(DeleteController(nullptr));

        const std::vector<int> remaining = Remaining(c);
        LayWin9xSoftware(Join(kExpected, "soft"), remaining);
        LayWin9xHardware(Join(kExpected, "hard"), remaining);
        EXPECT_TRUE(SameTree(Win9xSoftRoot(), Join(kExpected, "soft")));
        EXPECT_TRUE(SameTree(Win9xHardRoot(), Join(kExpected, "hard")));
        EXPECT_TRUE(KeyPresent(Win9xHardRoot())) << "the bus key of the system stays";
        for (size_t p = 0; p < remaining.size(); ++p) EXPECT_EQ(ClassKeyName(int(p)), machine.Info().CurrentCards[p].CtrlName);
    }
}

// The autostart value of the highest controller goes; without a software key of its own the
// removed controller still counts, as the autostart values were written for every controller.
TEST(DeleteController, TheHighestAutostartValueGoes)
{
    Machine machine(WinNT40, NtIni("R3pci"), {0, 1}, kR3pci, [&] {
        LayNtSoftware(NtSoftRoot(), {0, -1}, 2);
        LayNtParameters(NtParameters(), {0, 1}, 2);
    });
    ASSERT_EQ(1, machine.Read());
    machine.Choose(1);
    ScriptedUser user;
    EXPECT_TRUE(DeleteController(nullptr));
    const std::string autostart = Join(NtSoftRoot(), Msg(2111));
    std::string second = Msg(2112);
    second[0] = static_cast<char>(second[0] + 1);
    EXPECT_EQ("(missing)", TextValue(autostart, second));
    EXPECT_EQ("zevload.exe -load -ctrl1", TextValue(autostart, Msg(2112)));
    EXPECT_EQ("zevload.exe -autostart", TextValue(autostart, Msg(2113)));
}

// The wait window of this thread whose text is message 68, or null.
HWND FindWaitWindow()
{
    struct Search {
        HWND found = nullptr;
    } search;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            char text[256] = "";
            GetDlgItemTextA(window, IDC_WAIT_TEXT, text, sizeof text);
            if (Msg(68) == text && IsWindowVisible(window)) {
                reinterpret_cast<Search*>(data)->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A hardware key the setup may not write: the rights check shows message 1021 with its path
// behind the wait window, and nothing is removed. (An empty access list is no refusal here: the
// key class gives such a key a usable list again. The system refuses to open a path that begins
// with a backslash, which the check meets like a key it may not write.)
TEST(DeleteController, RefusedRightsRemoveNothing)
{
    Machine machine(WinNT40, NtIni("R3pci"), {0, 1}, kR3pci, [&] {
        ClearControllerKeys();
        LayNtSoftware(NtSoftRoot(), {0, 1}, 2);
        LayNtParameters(NtParameters(), {0, 1}, 2);
    });
    ASSERT_EQ(1, machine.Read());
    machine.Choose(0);
    const std::vector<std::string> softBefore = Tree(NtSoftRoot());
    const std::vector<std::string> hardBefore = Tree(Join(Msg(2000), "r3cbase"));
    const std::string locked = "\\" + std::string(machine.Info().RegHard);
    strcpy(machine.Info().RegHard, locked.c_str());

    ScriptedUser user;
    user.Answer(kIdOk);
    bool waitWindowShown = false, waitCursorOn = false;
    user.WhenShown([&](const zevtest::ShownBox&) {
        waitWindowShown = FindWaitWindow() != nullptr;
        waitCursorOn = IsWaitCursorOn();
    });
    EXPECT_FALSE(DeleteController(nullptr));

    ASSERT_EQ(1u, user.Boxes().size());
    std::string expected = Msg(1021);
    expected.replace(expected.find("%s"), 2, locked);
    EXPECT_EQ(expected, user.Boxes()[0].text);
    EXPECT_TRUE(waitWindowShown) << "the wait window with message 68 stands while the box is shown";
    EXPECT_TRUE(waitCursorOn);
    EXPECT_EQ(nullptr, FindWaitWindow()) << "the wait window is closed";
    EXPECT_FALSE(IsWaitCursorOn());
    EXPECT_EQ(softBefore, Tree(NtSoftRoot()));
    EXPECT_EQ(hardBefore, Tree(Join(Msg(2000), "r3cbase")));
    EXPECT_EQ(1, machine.Info().CurrentCards[0].Present) << "the record stays";
    EXPECT_EQ(std::string::npos, machine.Log().find("RegRemoveAllKeys")) << "nothing removed";
}

}  // namespace
