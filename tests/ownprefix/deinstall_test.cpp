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

#include "app/res/resource.h"
#include "app/services/msgbox.h"
#include "app/services/waitwindow.h"
#include "infra/environment.h"
#include "infra/msglookup.h"
#include "infra/safeformat.h"
#include "infra/textutil.h"
#include "model/controllerinfo.h"
#include "registry/regaccess.h"
#include "support/regscratch.h"
#include "support/regtree.h"
#include "support/scratchkey.h"
#include "support/testmedium.h"
#include "support/testutil.h"
#include "sysconfig/deinstall.h"

using zevtest::CreateRegistryKey;
using zevtest::DeleteRawValue;
using zevtest::DeleteRegistryTree;
using zevtest::QueryRawValue;
using zevtest::RegistryTree;
using zevtest::ScratchDir;
using zevtest::ScriptedUser;
using zevtest::SetDwordValue;
using zevtest::SetRawValue;
using zevtest::MakeMultiSz;
using zevtest::SetTextValue;
using zevtest::TestMedium;

namespace {

// The message table is the controller info object's: before one exists every text is empty, and
// a key path made of it would name another key.
std::string Msg(unsigned id)
{
    // This cannot be an ASSERT, because the fatal assertions of googletest need a function that
    // returns void. The lookup therefore still runs after a failure.
    EXPECT_NE(nullptr, g_ControllerList) << "message " << id << " asked for before the message table is there";
    return GetStringByID(id);
}
// Puts in exactly one backslash and checks nothing, so neither part may bring its own. An empty
// first part gives a path that begins with a backslash.
std::string Join(const std::string& a, const std::string& b) { return a + "\\" + b; }

// The same folder that the setup.ini texts below name as IDriver.
const char kInstallPath[] = "C:\\ZEV\\ISDN";
const int kR3pci = 36;   // active PCI card: up to four controllers

// Flattens a key below HKEY_LOCAL_MACHINE into a list of lines, so that two states can be compared
// with a plain ==.
std::vector<std::string> Tree(const std::string& path) { return RegistryTree(HKEY_LOCAL_MACHINE, path); }

bool KeyPresent(const std::string& path) { return zevtest::RegKeyPresent(path); }

// Returns "(missing)" for an absent value, which keeps it apart from an empty one. The marker test
// needs the difference: one value there is emptied, the others are deleted.
std::string TextValue(const std::string& path, const std::string& name)
{
    zevtest::RawValue value = QueryRawValue(path, name);
    if (!value.exists) return "(missing)";
    std::string text = value.bytes;
    // Registry strings are normally stored with their terminator. One is taken off so that the
    // result compares equal to ordinary text.
    if (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

// Writes one slot section for each present index. The interrupt is 3 + index, so index 2 gets
// Irq=5, and a record can later be traced to its controller by that number.
std::string SimulationOf(const std::vector<int>& presentIndexes, int type)
{
    std::string text = "[Config]\r\nRegistry=0\r\n";
    for (int index : presentIndexes)
        text += "[Slot" + std::to_string(index) + "]\r\nType=" + std::to_string(type) + "\r\nIoBase=0x300\r\nIrq=" +
                std::to_string(3 + index) + "\r\n";
    return text;
}

// The driver model is a parameter with the usual one as its default; the card type must fit the
// type number that the test gives to Machine.
std::string NtIni(const std::string& cardType, const std::string& driver = "sys")
{
    return "[Setup]\r\nAddText=Test medium\r\nIDriver=C:\\ZEV\\ISDN\r\nOS=winnt\r\nDriver=" + driver +
           "\r\nCardType=" + cardType + "\r\nSections=Programs\r\n\r\n[Programs]\r\nreadme.wri=readme.wri,1,0,0,0,0,0,100\r\n";
}

// Serves Windows 98 as well as 95: the text says win95 for both, and the system itself comes from
// the osId given to Machine.
std::string Win9xIni(const std::string& cardType, const std::string& driver = "vxd")
{
    return "[Setup]\r\nIDriver=C:\\ZEV\\ISDN\r\nOS=win95\r\nDriver=" + driver + "\r\nCardType=" + cardType +
           "\r\nSections=Programs\r\n\r\n[Programs]\r\nreadme.wri=readme.wri,1,0,0,0,0,0,100\r\n";
}

// The controllers the maker's library reports, the medium and the controller info object read
// from both, as start-up makes them. lay runs before the object reads the registry.
class Machine {
public:
    // The order is essential. The simulated controllers must be there before the medium is read,
    // and lay needs the medium built because its key names come from the message table. What lay
    // writes is then seen by Read.
    Machine(int osId, const std::string& setupIni, const std::vector<int>& present, int type,
            const std::function<void()>& lay = nullptr)
        : m_Simulation(SimulationOf(present, type)), m_Medium(osId, setupIni)
    {
        if (lay) lay();
        m_Read = m_Medium.Read();
    }
    // Hands back the result kept from construction and reads nothing again. The tests require 1
    // before they go on.
    int Read() const { return m_Read; }
    CControllerInfo& Info() { return m_Medium.Info(); }
    const TestMedium& Medium() const { return m_Medium; }
    // A copy of the log as it stands now, so it has to be fetched after the call under test.
    std::string Log() const { return m_Medium.Log().Text(); }
    // Makes controller index the current one, as the controller page does.
    void Choose(int index) { ASSERT_TRUE(Info().SetCurCtrlToCtrl(index)); }

private:
    // Members are built in this order and destroyed in reverse, so the libraries and the
    // simulation outlive the medium that was read from them.
    zevtest::VendorLibraries m_Libraries;
    zevtest::Simulation m_Simulation;
    TestMedium m_Medium;
    int m_Read = 0;
};

// ---------------------------------------------------------------------------------------------
// The installed controllers, laid out as the writer leaves them. Each controller carries marks of
// its own (its original index), so that a renamed key shows whose data it holds.

std::string NtSoftRoot() { return Join(Msg(2004), "1"); }
// A function and not a constant, like the other roots, because Msg has no texts until a Machine
// has built its medium.
std::string NtParameters() { return Join(Join(Msg(2000), "r3cbase"), Msg(2048)); }

// The software key of Windows NT at root with the controllers of origins at the positions 1, 2...
// (origins[p] is the original index of the controller that has position p; -1 leaves it out).
// The SPID command lines of the controller at index position name that index: a controller that
// moves down names its new one.
void LaySpidCommands(const std::string& key, size_t position)
{
    for (unsigned line : {1u, 2u}) {
        ASSERT_TRUE(SetTextValue(key, Msg(line == 1 ? 2033 : 2034), std::string(kInstallPath) + "\\" + Msg(5524) + " " +
                                                                        Msg(line == 1 ? 5504 : 5505) + std::to_string(position)));
    }
}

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
        LaySpidCommands(key, p);
    }
}

// The count is passed separately because it need not match the keys: with a hardware key already
// gone, three controllers are recorded but only two keys exist.
void LayNtParameters(const std::string& parameters, const std::vector<int>& origins, DWORD numberOfControllers)
{
    ASSERT_TRUE(SetDwordValue(parameters, Msg(2049), numberOfControllers));
    for (size_t p = 0; p < origins.size(); ++p) {
        if (origins[p] < 0) continue;
        const std::string key = Join(parameters, std::to_string(p + 1));
        // These numbers depend on the origin and not on the position. Origin 2 has 5, the same as
        // its simulated interrupt, and 0x300, whatever key it ends up in.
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
// Class keys count from 0000, while the keys of Windows NT count from 1. Position 2 is "0002" here
// and "3" there.
std::string ClassKeyName(int position)
{
    char name[8];
    snprintf(name, sizeof name, "%04d", position);
    return name;
}
// Origins 0, 2 and 3 share one parent key, which must survive when one of them goes. The final
// digit is simply appended to a 0, so origins stay below 10.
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
        LaySpidCommands(key, p);
        if (!infName.empty()) {
            ASSERT_TRUE(SetTextValue(key, Msg(2092), infName));
        }
    }
}

// devices[p] is the original index of the controller whose device key has driver value
// position p (-1: none).
void LayWin9xHardware(const std::string& root, const std::vector<int>& devices)
{
    // "Net\0002" ends like the driver value of the controller at position 2. Code that compared
    // only the number would delete or renumber it, and the tree comparison would fail.
    ASSERT_TRUE(SetTextValue(Join(root, kForeignDevice), Msg(2078), "Net\\0002"));
    for (size_t p = 0; p < devices.size(); ++p) {
        if (devices[p] < 0) continue;
        const std::string key = Join(root, DeviceKeyOf(devices[p]));
        // This value ties a device to its class key. When controller 1 of three goes, the device
        // of origin 2 keeps its own key but its value must change from 0002 to 0001.
        ASSERT_TRUE(SetTextValue(key, Msg(2078), Msg(2001) + "\\" + ClassKeyName(static_cast<int>(p))));
        ASSERT_TRUE(SetTextValue(key, "DeviceDesc", "card " + std::to_string(devices[p])));
    }
}

// A scratch place for the trees that must remain, laid by the same functions.
const char kExpected[] = "SOFTWARE\\ZEVExpected";

::testing::AssertionResult SameTree(const std::string& actual, const std::string& expected)
{
    // The two roots have different paths, so the comparison relies on lines that do not contain
    // the root. The order of the lines counts too.
    std::vector<std::string> a = Tree(actual), e = Tree(expected);
    if (a == e) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    // Both trees are printed in full, since a renumbering error usually shows only when the two
    // are seen side by side.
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
    // The loop below deletes whole trees. With empty texts its paths would name other keys, so it
    // must not be reached without the table.
    ASSERT_FALSE(Msg(2004).empty()) << "no message table";
    // This takes all of Msg(2002) and not only its pci key. Keys that do not exist must count as
    // deleted, as a first case finds none of them.
    for (const std::string& key : {Msg(2004), Join(Msg(2000), "r3cbase"), Join(Msg(2000), "r3cbase1"), Win9xSoftRoot(), Msg(2002),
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
    // For three controllers with index 1 removed this gives {0, 2}. Used as an origins list, it
    // describes the renumbered state that must result.
    std::vector<int> origins;
    for (int i = 0; i < c.controllers; ++i)
        if (i != c.removed) origins.push_back(i);
    return origins;
}

// The state before the removal. A key that is already gone becomes -1 instead of being dropped, so
// {0, -1, 2} leaves the others at their old positions.
std::vector<int> AllOf(const RemovalCase& c, bool leaveOutRemoved)
{
    std::vector<int> origins;
    for (int i = 0; i < c.controllers; ++i) origins.push_back(leaveOutRemoved && i == c.removed ? -1 : i);
    return origins;
}

// Besides the position of the removed controller, the rows vary which of its keys still exist. In
// the last row no controller remains, and the roots must stay with a count of 0.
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
        // The keys are laid inside the constructor, because the controller info object reads them
        // there. Each case clears first, as the one before it left its renumbered keys.
        Machine machine(c.osId, NtIni("R3pci"), present, kR3pci, [&] {
            ClearControllerKeys();
            LayNtSoftware(NtSoftRoot(), AllOf(c, c.softwareKeyGone), c.controllers);
            LayNtParameters(NtParameters(), AllOf(c, c.hardwareKeyGone), c.controllers);
        });
        ASSERT_EQ(1, machine.Read());
        CControllerInfo& info = machine.Info();
        // Makes sure that the object works on the key laid above; otherwise the comparison below
        // would look at an untouched tree.
        ASSERT_EQ(NtSoftRoot(), info.RegSoft);
        machine.Choose(c.removed);
        ScriptedUser user;  // no box

        EXPECT_TRUE(DeleteController(nullptr));

        const std::vector<int> remaining = Remaining(c);
        // One autostart value fewer is expected, and it is the last one that goes: after removing
        // the middle of three, the values for -ctrl1 and -ctrl2 remain unchanged.
        LayNtSoftware(Join(kExpected, "soft"), remaining, c.controllers - 1);
        LayNtParameters(Join(kExpected, "hard"), remaining, static_cast<DWORD>(remaining.size()));
        EXPECT_TRUE(SameTree(NtSoftRoot(), Join(kExpected, "soft")));
        EXPECT_TRUE(SameTree(NtParameters(), Join(kExpected, "hard")));
        // The records follow the keys: a second removal in this run names the right ones.
        for (size_t p = 0; p < 4; ++p) {
            SCOPED_TRACE(p);
            // All four places are checked, including those behind the last controller. With two
            // left, records 0 and 1 are present and records 2 and 3 must be free, not leftovers of
            // the move.
            EXPECT_EQ(p < remaining.size() ? 1 : 0, info.CurrentCards[p].Present);
            if (p < remaining.size()) {
                EXPECT_EQ(std::to_string(p + 1), info.CurrentCards[p].CtrlName);
                // The name follows the new position but the interrupt stays with the card: after
                // the middle of three is removed, record 1 is called "2" and has interrupt 5.
                EXPECT_EQ(3 + remaining[p], info.CurrentCards[p].IRQ) << "the record of controller " << remaining[p];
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
            // Only the removed controller's device is left out when its key is gone. The others
            // keep their driver values, so there is still something to renumber.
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
        // For a removed controller 1 the expected tree has no VEN_ZEV&DEV_B at all, so its emptied
        // parent key has to go as well.
        LayWin9xHardware(Join(kExpected, "hard"), remaining);
        EXPECT_TRUE(SameTree(Win9xSoftRoot(), Join(kExpected, "soft")));
        EXPECT_TRUE(SameTree(Win9xHardRoot(), Join(kExpected, "hard")));
        EXPECT_TRUE(KeyPresent(Win9xHardRoot())) << "the bus key of the system stays";
        for (size_t p = 0; p < remaining.size(); ++p) EXPECT_EQ(ClassKeyName(int(p)), machine.Info().CurrentCards[p].CtrlName);
    }
}

// A rename of the renumbering that did not happen (the key of the controller before exists under
// the name the next one is to take: here a stray key of that name) is no success: the user is
// told which key (message 1071), the removal reports failure, and the controllers from there on
// keep their numbers.
TEST(DeleteController, RenumberingThatDidNotHappenIsToldAndFails)
{
    Machine machine(WinNT40, NtIni("R3pci"), {0, 1, 2}, kR3pci, [&] {
        ClearControllerKeys();
        LayNtSoftware(NtSoftRoot(), {0, 1, 2}, 3);
        LayNtParameters(NtParameters(), {0, 1, 2}, 3);
    });
    ASSERT_EQ(1, machine.Read());
    CControllerInfo& info = machine.Info();
    machine.Choose(0);
    // The record of the removed controller names the key "7" as the place the next one moves
    // to, which a stray key holds.
    CopyText(info.CurrentCards[0].CtrlName, sizeof info.CurrentCards[0].CtrlName, "7");
    ASSERT_TRUE(SetTextValue(Join(NtParameters(), "7"), "Stray", "in the way"));
    ScriptedUser user;
    user.Answer(kIdOk);

    EXPECT_FALSE(DeleteController(nullptr));

    ASSERT_EQ(1u, user.Boxes().size());
    char expected[1024];
    FormatMessageArgs(expected, sizeof expected, GetStringByID(1071),
                      {Join(NtParameters(), "2").c_str(), Join(NtParameters(), "7").c_str()});
    EXPECT_EQ(expected, user.Boxes()[0].text);
    for (const char* name : {"2", "3"}) {
        EXPECT_TRUE(KeyPresent(Join(NtParameters(), name))) << name << " not moved";
        EXPECT_TRUE(KeyPresent(Join(NtSoftRoot(), name))) << name << ": its software key keeps its number too";
    }
    EXPECT_EQ("in the way", TextValue(Join(NtParameters(), "7"), "Stray"));
    EXPECT_FALSE(KeyPresent(Join(NtParameters(), "1"))) << "the removed controller's key is gone";
}

// The autostart value of the highest controller goes; without a software key of its own the
// removed controller still counts, as the autostart values were written for every controller.
TEST(DeleteController, TheHighestAutostartValueGoes)
{
    Machine machine(WinNT40, NtIni("R3pci"), {0, 1}, kR3pci, [&] {
        // Controller 1 has hardware parameters and an autostart value but no software key, which
        // is the state that could lead to a wrong count.
        LayNtSoftware(NtSoftRoot(), {0, -1}, 2);
        LayNtParameters(NtParameters(), {0, 1}, 2);
    });
    ASSERT_EQ(1, machine.Read());
    machine.Choose(1);
    ScriptedUser user;
    EXPECT_TRUE(DeleteController(nullptr));
    const std::string autostart = Join(NtSoftRoot(), Msg(2111));
    std::string second = Msg(2112);
    // The same step on the first character that LayNtSoftware takes for its second value.
    second[0] = static_cast<char>(second[0] + 1);
    EXPECT_EQ("(missing)", TextValue(autostart, second));
    EXPECT_EQ("zevload.exe -load -ctrl1", TextValue(autostart, Msg(2112)));
    EXPECT_EQ("zevload.exe -autostart", TextValue(autostart, Msg(2113)));
}

// The wait window of this thread whose text is message 68, or null.
HWND FindWaitWindow()
{
    // A lambda used as a system callback cannot capture anything, so the result travels through
    // the LPARAM as a pointer to this struct.
    struct Search {
        HWND found = nullptr;
    } search;
    // Only windows of the calling thread are seen, so this must be called on the thread that shows
    // the wait window.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            char text[256] = "";
            // The text starts empty, so a window without this control does not match by leftover
            // content.
            GetDlgItemTextA(window, IDC_WAIT_TEXT, text, sizeof text);
            if (Msg(68) == text && IsWindowVisible(window)) {
                reinterpret_cast<Search*>(data)->found = window;
                // FALSE ends the enumeration at the first match.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A PC Card's driver has a second service key (its base name followed by "1"), which goes with
// the controller; other cards' drivers have none, and a key of that name is not theirs.
TEST(DeleteController, APcCardTakesTheSecondServiceKeyOfItsDriver)
{
    // The PCI row is the counter-check: the same key is laid for it and has to survive.
    const struct {
        const char* what;
        const char* cardType;
        int type;
        bool removed;
    } cases[] = {
        {"PC Card", "R3pcmcia", 35, true},
        {"PCI card", "R3pci", kR3pci, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string second;   // named once the message table is there
        Machine machine(WinNT40, NtIni(c.cardType), {0}, c.type, [&] {
            ClearControllerKeys();
            second = Join(Msg(2000), "r3cbase1");
            LayNtSoftware(NtSoftRoot(), {0}, 1);
            LayNtParameters(NtParameters(), {0}, 1);
            // The second service key gets a subkey with a value, so removing it means removing a
            // tree and not just an empty key.
            ASSERT_TRUE(SetDwordValue(Join(second, Msg(2048)), Msg(2071), 1));
        });
        ASSERT_EQ(1, machine.Read());
        machine.Choose(0);
        ScriptedUser user;
        EXPECT_TRUE(DeleteController(nullptr));
        EXPECT_EQ(!c.removed, KeyPresent(second));
        EXPECT_FALSE(KeyPresent(Join(NtParameters(), "1")));
        EXPECT_TRUE(KeyPresent(NtParameters())) << "the driver's own key stays for its service";
    }
}

// The adapter's key of a PC Card holds one card's resources: removing one of two leaves it for
// the card that stays, with that card's resources (the removed one's were written last); the
// last removal takes it.
TEST(DeleteController, APcCardThatStaysKeepsTheAdapterKeyWithItsResources)
{
    std::string second, names;
    Machine machine(WinNT40, NtIni("R3pcmcia"), {0, 1}, 35, [&] {
        ClearControllerKeys();
        second = Join(Msg(2000), "r3cbase1");
        names = Join(Join(Join(Msg(2000), Msg(2071)), Msg(2072)), Msg(2073));
        LayNtSoftware(NtSoftRoot(), {0, 1}, 1);
        LayNtParameters(NtParameters(), {0, 1}, 2);
        ASSERT_TRUE(SetDwordValue(Join(second, Msg(2048)), Msg(2127), 3));
        ASSERT_TRUE(SetDwordValue(Join(second, Msg(2048)), Msg(2069), 0x100));
        ASSERT_TRUE(SetTextValue(Join(names, Msg(2074)), Msg(2078), "r3cbase"));
    });
    ASSERT_EQ(1, machine.Read());
    ASSERT_TRUE(machine.Info().IsControllerPresent(1));
    const CurrentCard staying = machine.Info().CurrentCards[1];
    ASSERT_NE(0, staying.IOAddress);
    machine.Choose(0);
    ScriptedUser user;
    ASSERT_TRUE(DeleteController(nullptr));
    EXPECT_EQ(zevtest::DwordBytes(static_cast<DWORD>(staying.IRQ)), zevtest::QueryRawValue(Join(second, Msg(2048)), Msg(2127)).bytes);
    EXPECT_EQ(zevtest::DwordBytes(static_cast<DWORD>(staying.IOAddress)), zevtest::QueryRawValue(Join(second, Msg(2048)), Msg(2069)).bytes);
    EXPECT_TRUE(KeyPresent(names));

    Machine last(WinNT40, NtIni("R3pcmcia"), {0}, 35);
    ASSERT_EQ(1, last.Read());
    last.Choose(0);
    ASSERT_TRUE(DeleteController(nullptr));
    EXPECT_FALSE(KeyPresent(second));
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
    // Both trees are recorded before RegHard is changed. The hardware side is taken from the
    // service key, one level above the parameters, to notice a loss there too.
    const std::vector<std::string> softBefore = Tree(NtSoftRoot());
    const std::vector<std::string> hardBefore = Tree(Join(Msg(2000), "r3cbase"));
    const std::string locked = "\\" + std::string(machine.Info().RegHard);
    // The new path is one character longer and is written straight into the object's buffer, so
    // DeleteController takes it as the key of the controllers.
    strcpy(machine.Info().RegHard, locked.c_str());

    ScriptedUser user;
    // The answer has to be queued before the call, since the box appears while DeleteController is
    // still running.
    user.Answer(kIdOk);
    bool waitWindowShown = false, waitCursorOn = false;
    // Looks at the window and the cursor at the moment the box is up. After the call both are gone
    // again, so they could not be checked from outside.
    user.WhenShown([&](const zevtest::ShownBox&) {
        waitWindowShown = FindWaitWindow() != nullptr;
        waitCursorOn = IsWaitCursorOn();
    });
    EXPECT_FALSE(DeleteController(nullptr));

    ASSERT_EQ(1u, user.Boxes().size());
    std::string expected = Msg(1021);
    // Puts the path in place of %s by hand, so the expected text does not depend on the program's
    // own formatter.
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

// ---------------------------------------------------------------------------------------------
// The INF copy

// A service of the name, created stopped (its program does not exist).
bool CreateStoppedService(const char* name, DWORD type = SERVICE_WIN32_OWN_PROCESS)
{
    // Only the right to create is requested from the manager. The service is never started, so its
    // program need not exist.
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE);
    if (!manager) return false;
    SC_HANDLE service = CreateServiceA(manager, name, name, SERVICE_ALL_ACCESS, type, SERVICE_DEMAND_START,
                                       SERVICE_ERROR_NORMAL, "C:\\windows\\system32\\notthere.exe", nullptr, nullptr,
                                       nullptr, nullptr, nullptr);
    bool made = service != nullptr;
    if (service) CloseServiceHandle(service);
    CloseServiceHandle(manager);
    return made;
}

// Also returns false when the service manager itself cannot be opened. Only the right to query is
// asked for, and both handles are closed again so that they do not hold up a deletion.
bool ServiceExists(const char* name)
{
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    SC_HANDLE service = manager ? OpenServiceA(manager, name, SERVICE_QUERY_STATUS) : nullptr;
    bool exists = service != nullptr;
    if (service) CloseServiceHandle(service);
    if (manager) CloseServiceHandle(manager);
    return exists;
}

// The INF directory of the Windows 95 family (value message 2091), a scratch folder here.
class InfDirectory {
public:
    // Writes a registry value named by the message table, so it can be built only once a Machine
    // has its medium. The tests therefore create it inside lay.
    InfDirectory() : m_Dir("inf")
    {
        // The last character, the closing backslash, is dropped because File and Other add their
        // own.
        m_Path = m_Dir.Path().substr(0, m_Dir.Path().size() - 1);
        EXPECT_TRUE(SetTextValue(Msg(2085), Msg(2091), m_Path));
    }
    const std::string& Path() const { return m_Path; }
    std::string File(const std::string& name) const { return m_Path + "\\" + name; }
    std::string Other(const std::string& name) const { return m_Path + "\\other\\" + name; }
    void Put(const std::string& path) const
    {
        // The folder is made on every call, and a failure because it already exists is ignored.
        // After any Put, "other" is therefore there, even if the file itself went into the INF
        // directory.
        CreateDirectoryA((m_Path + "\\other").c_str(), nullptr);
        zevtest::WriteFile(path, "[Version]\r\nSignature=\"$CHICAGO$\"\r\n");
    }

private:
    ScratchDir m_Dir;
    std::string m_Path;
};

const char kMediumInf[] = ZEV_MEDIUM_SOURCE "\\r3pciset.inf";

// Reads through the system's own ini functions, as an installer would. They strip surrounding
// quotes, so Signature="$CHICAGO$" comes back without them; an absent key gives "(missing)".
std::string Profile(const std::string& file, const std::string& section, const std::string& key)
{
    char value[1024] = "";
    GetPrivateProfileStringA(section.c_str(), key.c_str(), "(missing)", value, sizeof value, file.c_str());
    return value;
}

bool HasSection(const std::string& file, const std::string& section)
{
    // The system returns the names one after another, each with its terminator, and an empty name
    // at the end.
    std::vector<char> names(65536);
    DWORD length = GetPrivateProfileSectionNamesA(names.data(), static_cast<DWORD>(names.size()), file.c_str());
    for (DWORD at = 0; at < length && names[at];) {
        std::string name(&names[at]);
        // Section names in ini files do not depend on case, so the comparison must not either.
        if (CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, name.c_str(), -1, section.c_str(), -1) ==
            CSTR_EQUAL)
            return true;
        // Steps over the name and its terminator: "Version" moves the position on by 8.
        at += static_cast<DWORD>(name.size()) + 1;
    }
    return false;
}

struct CopyCase {
    const char* what;
    const char* recorded;        // value message 2092 before ("" none)
    const char* recordedWhere;   // "inf", "other" or "" (no such file)
    bool copyInOther;            // where the new copy must be
};

TEST(CopyInfFile, CopiesIntoTheInfDirectoryOrItsOtherFolderAndRecordsTheCopy)
{
    const CopyCase cases[] = {
        {"nothing recorded yet", "", "", true},
        {"the recorded copy is in the INF directory", "old.inf", "inf", false},
        {"the recorded copy is in other", "old.inf", "other", true},
        {"the recorded copy is gone", "old.inf", "", true},
        {"the recorded copy has the same name", "r3pciset.inf", "other", true},
        {"a recorded name that leads out of the folder", "..\\keep.inf", "", true},
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the machine so that it outlives it, but filled inside lay, where the
        // message table is available.
        std::unique_ptr<InfDirectory> inf;
        Machine machine(Win98, Win9xIni("R3pci"), {0}, kR3pci, [&] {
            ClearControllerKeys();
            inf.reset(new InfDirectory);
            LayWin9xSoftware(Win9xSoftRoot(), {0}, c.recorded);
        });
        ASSERT_EQ(1, machine.Read());
        machine.Choose(0);
        ASSERT_TRUE(CopyFileA(kMediumInf, machine.Medium().Dir().File("r3pciset.inf").c_str(), FALSE));
        // Stays empty where the recorded file does not exist, and the checks for the old copy are
        // then skipped.
        std::string old;
        if (std::string(c.recordedWhere) == "inf") old = inf->File(c.recorded);
        if (std::string(c.recordedWhere) == "other") old = inf->Other(c.recorded);
        if (!old.empty()) inf->Put(old);
        // This file is the target of the last row: seen from "other", ..\keep.inf is keep.inf in
        // the INF directory. It exists in every case, so a deletion that followed the path would
        // be noticed.
        inf->Put(inf->File("keep.inf"));
        strcpy(machine.Info().szInstallPath, kInstallPath);

        EXPECT_TRUE(CopyInfFile());

        // The new copy must be in one of the two folders and not in the other, so a copy made in
        // both fails as well.
        const std::string copy = c.copyInOther ? inf->Other("r3pciset.inf") : inf->File("r3pciset.inf");
        const std::string notThere = c.copyInOther ? inf->File("r3pciset.inf") : inf->Other("r3pciset.inf");
        EXPECT_TRUE(zevtest::PathExists(copy)) << copy;
        EXPECT_FALSE(zevtest::PathExists(notThere)) << notThere;
        // Compared for equality and not as a bit test, so a read-only or hidden attribute taken
        // over from the medium would fail.
        EXPECT_EQ(DWORD(FILE_ATTRIBUTE_ARCHIVE), GetFileAttributesA(copy.c_str()));
        // With the same name in the same folder, the old path is the new copy's path and must
        // exist.
        if (!old.empty() && std::string(c.recorded) != "r3pciset.inf") {
            EXPECT_FALSE(zevtest::PathExists(old)) << old;
        }
        EXPECT_TRUE(zevtest::PathExists(inf->File("keep.inf"))) << "a name with a folder deletes nothing";
        // The name is recorded in three places, the registry, the object and the controller's
        // record, and they have to agree.
        EXPECT_EQ("r3pciset.inf", TextValue(Join(Win9xSoftRoot(), "0000"), Msg(2092)));
        EXPECT_STREQ("r3pciset.inf", machine.Info().InfFileName);
        EXPECT_STREQ("r3pciset.inf", machine.Info().CurrentCards[0].InfFileName);
        EXPECT_EQ("R3pci.AddReg,R3pci.ParamReg", Profile(copy, "R3pci.InstallPath", Msg(2102))) << "patched";
        const std::string log = machine.Log();
        EXPECT_NE(std::string::npos, log.find("CopyInfFile\n")) << log;
        EXPECT_NE(std::string::npos, log.find("default INF-File gefunden"));
    }
}

TEST(CopyInfFile, ReportsWhatCannotBeCopied)
{
    // The first two rows fail for different reasons and log different texts. The third succeeds
    // although nothing is copied, because on that system there is nothing to do.
    const struct {
        const char* what;
        int osId;
        bool source, infDirectory;
        BOOL result;
        const char* logged;      // "" nothing
        const char* notLogged;
    } cases[] = {
        {"the medium has no INF file", Win98, false, true, FALSE, "\nCopyInfFile\n", "default INF-File gefunden"},
        {"the system names no INF directory", Win98, true, false, FALSE, "\"r3pciset.inf\" nicht kopiert!", ""},
        {"no INF copy on Windows NT for a PCI card", WinNT40, true, true, TRUE, "", "\nCopyInfFile\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<InfDirectory> inf;
        Machine machine(c.osId, c.osId == Win98 ? Win9xIni("R3pci") : NtIni("R3pci"), {0}, kR3pci, [&] {
            ClearControllerKeys();
            // An earlier case leaves this value pointing at its scratch folder. Without the
            // deletion the second row would find a directory name.
            DeleteRawValue(Msg(2085), Msg(2091));
            if (c.infDirectory) inf.reset(new InfDirectory);
            LayWin9xSoftware(Win9xSoftRoot(), {0});
        });
        ASSERT_EQ(1, machine.Read());
        machine.Choose(0);
        if (c.source) {
            ASSERT_TRUE(CopyFileA(kMediumInf, machine.Medium().Dir().File("r3pciset.inf").c_str(), FALSE));
        }

        EXPECT_EQ(c.result, CopyInfFile());
        const std::string log = machine.Log();
        // An empty text means no check. Searching for it would find it at position 0 in any log,
        // which would make the check on notLogged fail.
        if (*c.logged) {
            EXPECT_NE(std::string::npos, log.find(c.logged)) << log;
        }
        if (*c.notLogged) {
            EXPECT_EQ(std::string::npos, log.find(c.notLogged));
        }
        // Whether the call failed or had nothing to do, no name may be recorded for a copy that
        // does not exist.
        EXPECT_EQ("(missing)", TextValue(Join(Win9xSoftRoot(), "0000"), Msg(2092)));
        EXPECT_STREQ("", machine.Info().InfFileName);
        if (inf) {
            EXPECT_FALSE(zevtest::PathExists(inf->Other("r3pciset.inf")));
        }
    }
}

// Windows NT 4.0 with an ISA Plug and Play card: the INF directory is the Windows directory's
// "inf", the record lies in the device class of the control set.
const char kPnpInf[] =
    "[Version]\r\nSignature=\"$CHICAGO$\"\r\nClass=ZEVISDN\r\n\r\n[KORVOpnp.InstallPath]\r\nAddReg=Old\r\n\r\n"
    "[KORVOpnp.KeepFiles]\r\nzevcfg.dll\r\n\r\n[ZEV.Files]\r\nkpnpbase.sys\r\nzevcfg.dll\r\n\r\n[Strings]\r\nZEV=\"ZEV\"\r\n";

// The class key of an ISA Plug and Play card is numbered from 0000 like those of the Windows 95
// family, although the system is Windows NT.
std::string PnpClassKey(int index)
{
    return Join(Join(Join(Msg(2079), Msg(2135)), Msg(2133)), ClassKeyName(index));
}

TEST(CopyInfFile, WindowsNt4IsaPnpCopiesIntoTheWindowsInfFolder)
{
    ASSERT_TRUE(CreateStoppedService("pnpisa"));
    const std::string windowsInf = "C:\\windows\\inf";
    Machine machine(WinNT40, NtIni("KORVOpnp"), {0}, 26, [&] {
        ClearControllerKeys();
        // The key is created without values: there is a place to record the copy, but no earlier
        // copy is named.
        ASSERT_TRUE(CreateRegistryKey(HKEY_LOCAL_MACHINE, PnpClassKey(0)));
    });
    ASSERT_EQ(1, machine.Read());
    machine.Choose(0);
    machine.Medium().Dir().Write("kpnpset.inf", kPnpInf);
    strcpy(machine.Info().szInstallPath, "C:\\ZEV PnP");
    ScriptedUser user;

    EXPECT_TRUE(CopyInfFile());

    // As nothing was recorded before, the copy belongs in "other", the same rule as in the first
    // row of the Windows 98 cases.
    const std::string copy = windowsInf + "\\other\\kpnpset.inf";
    ASSERT_TRUE(zevtest::PathExists(copy));
    EXPECT_EQ("kpnpset.inf", TextValue(PnpClassKey(0), Msg(2092)));
    // The INF text above starts with AddReg=Old, so this shows that an existing entry is replaced.
    EXPECT_EQ("KORVOpnp.AddReg,KORVOpnp.ParamReg", Profile(copy, "KORVOpnp.InstallPath", Msg(2102)));
    EXPECT_EQ("KORVOpnp.KeepFiles", Profile(copy, "KORVOpnp.InstallPath", Msg(2103)));
    EXPECT_EQ("C:\\ZEV PnP", Profile(copy, Msg(2108), "KORVOpnp." + Msg(2107)));
    EXPECT_FALSE(HasSection(copy, "ZEV.Files"));

    // Removing the controller takes the copy and the device key of the system's device tree.
    const std::string devices = Join(Msg(2134), Msg(2094));
    // The two devices differ only in the number of their driver value. The controller has class
    // key 0000, so just the first may go.
    ASSERT_TRUE(SetTextValue(Join(devices, "ISAPNP\\ZEV0001\\0"), Msg(2078), Msg(2133) + "\\0000"));
    ASSERT_TRUE(SetTextValue(Join(devices, "ISAPNP\\ZEV0001\\1"), Msg(2078), Msg(2133) + "\\0001"));
    // Must follow the copy in the same run, since the file to delete is the one that CopyInfFile
    // has just recorded.
    EXPECT_TRUE(DeleteController(nullptr));
    EXPECT_FALSE(zevtest::PathExists(copy));
    EXPECT_FALSE(KeyPresent(Join(devices, "ISAPNP\\ZEV0001\\0")));
    EXPECT_TRUE(KeyPresent(Join(devices, "ISAPNP\\ZEV0001\\1"))) << "another controller's device stays";
    EXPECT_TRUE(KeyPresent(devices));
}

// The type is handed to PatchInfFile directly; keyName is the prefix of the sections that it must
// write for that type.
struct PatchCase {
    const char* what;
    const char* driver;   // setup.ini's driver model
    int type;
    const char* keyName;
    const char* copyFiles;
};

TEST(PatchInfFile, WritesTheInstallSectionsAndRemovesTheFileList)
{
    const PatchCase cases[] = {
        {"a vxd driver", "vxd", 36, "R3pci", "R3pci.KeepFiles"},
        {"a wdm driver also copies its WDM files", "wdm", 36, "R3pci", "R3pci.KeepFiles, R3pci.WdmFiles"},
        {"type 32 patches its own sections", "vxd", 32, "R3at", "R3at.KeepFiles"},
        {"type 37 has no key name: the sections of type 32", "vxd", 37, "R3at", "R3at.KeepFiles"},
    };
    for (const PatchCase& c : cases) {
        SCOPED_TRACE(c.what);
        Machine machine(Win98, Win9xIni("R3pci", c.driver), {0}, kR3pci, [] { ClearControllerKeys(); });
        ASSERT_EQ(1, machine.Read());
        strcpy(machine.Info().szInstallPath, "D:\\ZEV Test\\ISDN");
        // The patch is applied to a copy, because other cases need the source file unchanged.
        const std::string file = machine.Medium().Dir().File("patched.inf");
        ASSERT_TRUE(CopyFileA(kMediumInf, file.c_str(), FALSE));

        // The machine has a PCI card in every case, so the sections written for types 32 and 37
        // can only come from the argument.
        PatchInfFile(file.c_str(), c.type);

        const std::string install = std::string(c.keyName) + ".InstallPath";
        // The entry is built from the key name: for R3at it is "R3at.AddReg,R3at.ParamReg".
        EXPECT_EQ(std::string(c.keyName) + ".AddReg," + c.keyName + ".ParamReg", Profile(file, install, Msg(2102)));
        EXPECT_EQ(c.copyFiles, Profile(file, install, Msg(2103)));
        EXPECT_EQ("D:\\ZEV Test\\ISDN", Profile(file, Msg(2108), std::string(c.keyName) + "." + Msg(2107)));
        EXPECT_FALSE(HasSection(file, Msg(2115))) << "the file list goes";
        // Type 37 has no key name of its own. Using an empty one would create a section that
        // begins with the dot.
        EXPECT_FALSE(HasSection(file, ".InstallPath")) << "no section without a key name";
        EXPECT_EQ("$CHICAGO$", Profile(file, "Version", "Signature")) << "the rest stays";
        EXPECT_EQ("%ZEV%", Profile(file, "Version", "Provider"));
        // The sections of the PCI card stay even when those of another card were patched.
        EXPECT_TRUE(HasSection(file, "R3pci.KeepFiles"));
    }
}

TEST(PatchInfFile, LeavesTheFileAloneWhereNoInfIsKept)
{
    Machine machine(WinNT40, NtIni("R3pci"), {0}, kR3pci, [] { ClearControllerKeys(); });
    ASSERT_EQ(1, machine.Read());
    const std::string file = machine.Medium().Dir().File("patched.inf");
    ASSERT_TRUE(CopyFileA(kMediumInf, file.c_str(), FALSE));
    // The whole text is compared, so even a rewrite that only moved lines would be noticed.
    const std::string before = zevtest::ReadFile(file);
    PatchInfFile(file.c_str(), kR3pci);
    EXPECT_EQ(before, zevtest::ReadFile(file));
}

// The INF copy of a removed controller goes unless another present controller uses it; the
// walk over the present controllers stops at the first free index.
struct SharedCase {
    const char* what;
    std::vector<int> present;
    std::vector<std::string> infNames;   // by index
    int removed;
    bool inOther;                        // where the copy lies
    bool kept;
    const char* logged;
};

TEST(DeleteController, KeepsAnInfCopyThatAnotherControllerUses)
{
    // The first row differs only in upper and lower case, which must not count. In the third,
    // index 2 uses the same file, but index 1 is free, so the walk never gets there and the copy
    // is deleted.
    const SharedCase cases[] = {
        {"two controllers share it", {0, 1}, {"r3pciset.inf", "R3PCISET.INF"}, 1, true, true, "isSame=TRUE"},
        {"the other controller has its own", {0, 1}, {"other.inf", "r3pciset.inf"}, 1, true, false, "isSame=FALSE"},
        {"the walk stops at the free index 1", {0, 2}, {"r3pciset.inf", "", "r3pciset.inf"}, 0, true, false,
         "isSame=FALSE"},
        {"the copy in the INF directory itself", {0}, {"r3pciset.inf"}, 0, false, false, "isSame=FALSE"},
    };
    for (const SharedCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<InfDirectory> inf;
        Machine machine(Win98, Win9xIni("R3pci"), c.present, kR3pci, [&] {
            ClearControllerKeys();
            inf.reset(new InfDirectory);
            // The position in the list is the controller's index and thus its class key: entry 2
            // goes into 0002. An empty name writes nothing, so key 0001 does not exist in the
            // third row.
            for (size_t i = 0; i < c.infNames.size(); ++i) {
                if (!c.infNames[i].empty()) {
                    ASSERT_TRUE(SetTextValue(Join(Win9xSoftRoot(), ClassKeyName(int(i))), Msg(2092), c.infNames[i]));
                }
            }
        });
        ASSERT_EQ(1, machine.Read());
        const std::string copy = c.inOther ? inf->Other("r3pciset.inf") : inf->File("r3pciset.inf");
        inf->Put(copy);
        // A second INF file that must survive in every case, even where the shared copy goes.
        inf->Put(inf->Other("other.inf"));
        machine.Choose(c.removed);
        ScriptedUser user;

        EXPECT_TRUE(DeleteController(nullptr));
        EXPECT_EQ(c.kept, zevtest::PathExists(copy));
        EXPECT_TRUE(zevtest::PathExists(inf->Other("other.inf")));
        const std::string log = machine.Log();
        // The log text is in a one-byte code page, so the umlaut is given as its byte. The escape
        // ends by itself at the s, which is no hex digit.
        EXPECT_NE(std::string::npos, log.find("L\xf6sche INF-Files...\n")) << log;
        EXPECT_NE(std::string::npos, log.find(std::string(c.logged) + "\n"));
    }
}

// ---------------------------------------------------------------------------------------------
// Services

std::string StandinFile(const char* name) { return std::string(ZEV_BINARY_DIR "\\standins\\") + name; }

// The services as the setup leaves them: the driver stand-in as a kernel driver service, the load
// service's program in the system directory as an own-process service with its keys and its
// event log entry. Both running when started.
class InstalledServices {
public:
    InstalledServices()
    {
        // One manager handle serves all calls of the object; it needs the right to create services
        // besides the right to connect.
        m_Manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT | SC_MANAGER_CREATE_SERVICE);
        EXPECT_NE(nullptr, m_Manager);
    }
    ~InstalledServices()
    {
        if (m_Manager) CloseServiceHandle(m_Manager);
    }
    void InstallDriver(bool start)
    {
        // The file has to be in place before the service is started, because the system loads it
        // from there.
        ASSERT_TRUE(CopyFileA(StandinFile("r3cbase.sys").c_str(), "C:\\windows\\system32\\drivers\\r3cbase.sys", FALSE));
        ASSERT_TRUE(SetDwordValue(Join(NtParameters(), "1"), Msg(2052), 5));
        ASSERT_TRUE(SetDwordValue(Join(NtParameters(), "1"), Msg(2053), 0x300));
        Create("r3cbase", SERVICE_KERNEL_DRIVER, (Msg(2008) + "\\" + Msg(2083) + "\\r3cbase.sys").c_str(), start);
    }
    void InstallLoadService(bool start)
    {
        ASSERT_TRUE(CopyFileA(StandinFile("zevlsvc.exe").c_str(), "C:\\windows\\system32\\zevlsvc.exe", FALSE));
        const std::string key = Join(Msg(2000), Msg(2005));
        // The stored text really has doubled backslashes: four in the source are two in the value.
        ASSERT_TRUE(SetTextValue(Join(key, Msg(2015)), "0", "C:\\\\windows\\\\system32\\\\zevload.exe -load"));
        ASSERT_TRUE(SetDwordValue(Join(key, Msg(2015)), Msg(2012), 0));
        ASSERT_TRUE(SetTextValue(Join(Join(Join(Msg(2000), Msg(2006)), Msg(2007)), Msg(2005)), Msg(2009), "zevlsvc.exe"));
        ASSERT_TRUE(CopyFileA(StandinFile("zevload.exe").c_str(), "C:\\windows\\system32\\zevload.exe", FALSE));
        Create(Msg(2005).c_str(), SERVICE_WIN32_OWN_PROCESS, "%SystemRoot%\\System32\\zevlsvc.exe", start);
    }
    // Returns 0 if the service cannot be opened or asked. No service state has that value,
    // SERVICE_STOPPED being 1, so absent and stopped stay distinguishable.
    DWORD State(const char* name)
    {
        SC_HANDLE service = OpenServiceA(m_Manager, name, SERVICE_QUERY_STATUS);
        SERVICE_STATUS status = {};
        DWORD state = service && QueryServiceStatus(service, &status) ? status.dwCurrentState : 0;
        if (service) CloseServiceHandle(service);
        return state;
    }

private:
    void Create(const char* name, DWORD type, const char* path, bool start)
    {
        // Msg(2003) is passed as the load order group, the same name that the group order list
        // holds in the test of the last controller.
        SC_HANDLE service = CreateServiceA(m_Manager, name, name, SERVICE_ALL_ACCESS, type, SERVICE_DEMAND_START,
                                           SERVICE_ERROR_NORMAL, path, Msg(2003).c_str(), nullptr, nullptr, nullptr,
                                           nullptr);
        ASSERT_NE(nullptr, service) << name << " " << GetLastError();
        if (start) {
            EXPECT_TRUE(StartServiceA(service, 0, nullptr)) << name << " " << GetLastError();
            SERVICE_STATUS status = {};
            // StartService returns before the service is up. The state is polled every 50 ms, at
            // most 100 times, so for about five seconds.
            for (int i = 0; i < 100 && QueryServiceStatus(service, &status) && status.dwCurrentState != SERVICE_RUNNING; ++i)
                Sleep(50);
            EXPECT_EQ(DWORD(SERVICE_RUNNING), status.dwCurrentState) << name;
        }
        // The system drops a deleted service only after its last handle is closed. Left open, this
        // one would keep the service alive after the removal under test.
        CloseServiceHandle(service);
    }
    SC_HANDLE m_Manager = nullptr;
};

// Moves on by one character after a match, so overlapping matches count too: "aa" occurs twice in
// "aaa".
size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(DeleteServices, RemovesTheLoadServiceWithItsKeysAndTheDriverService)
{
    // Running services have to be stopped before they can disappear. The second pass creates the
    // same names again, which works only if the first one really removed them.
    for (bool running : {true, false}) {
        SCOPED_TRACE(running ? "both running" : "both stopped");
        Machine machine(WinNT40, NtIni("R3pci"), {0}, kR3pci, [] { ClearControllerKeys(); });
        ASSERT_EQ(1, machine.Read());
        InstalledServices services;
        // A fatal failure inside a helper ends only the helper. The macro passes it on, so the
        // removal is not tried on a half-installed state.
        ASSERT_NO_FATAL_FAILURE(services.InstallDriver(running));
        ASSERT_NO_FATAL_FAILURE(services.InstallLoadService(running));
        ASSERT_EQ(running ? DWORD(SERVICE_RUNNING) : DWORD(SERVICE_STOPPED), services.State("r3cbase"));

        EXPECT_TRUE(DeleteServices());

        EXPECT_FALSE(ServiceExists(Msg(2005).c_str()));
        EXPECT_FALSE(ServiceExists("r3cbase"));
        EXPECT_FALSE(KeyPresent(Join(Msg(2000), Msg(2005))));
        EXPECT_FALSE(KeyPresent(Join(Join(Join(Msg(2000), Msg(2006)), Msg(2007)), Msg(2005)))) << "its event log entry";
        EXPECT_TRUE(KeyPresent(Join(Join(Msg(2000), Msg(2006)), Msg(2007)))) << "the event log itself stays";
        const std::string log = machine.Log();
        // One line for the load service and one for the driver.
        EXPECT_EQ(2u, CountOf(log, "Service deleted\n")) << log;
        EXPECT_EQ(std::string::npos, log.find("DeleteAutoLoadService : "));
        EXPECT_EQ(std::string::npos, log.find("DeleteServices : "));
    }
}

// Services that are not there: true, nothing tried, no error of its own in the log; what a
// removed load service left in the registry goes too.
TEST(DeleteServices, ServicesThatDoNotExistAreNoError)
{
    Machine machine(WinNT40, NtIni("R3pci"), {0}, kR3pci, [] { ClearControllerKeys(); });
    ASSERT_EQ(1, machine.Read());
    const std::string eventEntry = Join(Join(Join(Msg(2000), Msg(2006)), Msg(2007)), Msg(2005));
    // Only the event log entry is laid, without its service, as an incomplete removal would leave
    // it.
    ASSERT_TRUE(SetTextValue(eventEntry, Msg(2009), "zevlsvc.exe"));
    ASSERT_FALSE(ServiceExists(Msg(2005).c_str()));

    EXPECT_TRUE(DeleteServices());
    // Called once more by itself, after the entry is gone: a repeated removal must succeed as
    // well.
    EXPECT_TRUE(DeleteAutoLoadService());

    EXPECT_FALSE(KeyPresent(eventEntry));
    const std::string log = machine.Log();
    EXPECT_EQ(std::string::npos, log.find("ServiceDelete()")) << log;
    EXPECT_EQ(std::string::npos, log.find("DeleteAutoLoadService : "));
    EXPECT_EQ(std::string::npos, log.find("DeleteServices : "));
    EXPECT_NE(std::string::npos, log.find("GetServiceLastError 2"));
}

// The services are Windows NT's: on the Windows 95 family nothing is asked or removed.
TEST(DeleteServices, NothingOnTheWindows95Family)
{
    Machine machine(Win98, Win9xIni("R3pci"), {0}, kR3pci, [] { ClearControllerKeys(); });
    ASSERT_EQ(1, machine.Read());
    // The machine running the test does have a service manager, so the services can exist here.
    // That they survive shows that the configured system decides, not the real one.
    ASSERT_TRUE(CreateStoppedService(Msg(2005).c_str()));
    ASSERT_TRUE(CreateStoppedService("r3cbase"));
    EXPECT_TRUE(DeleteServices());
    EXPECT_TRUE(ServiceExists(Msg(2005).c_str()));
    EXPECT_TRUE(ServiceExists("r3cbase"));
    EXPECT_EQ(std::string::npos, machine.Log().find("ServiceGetState()"));
}

// ---------------------------------------------------------------------------------------------
// The program entry and the markers

TEST(DeleteSetupKey, RemovesTheProgramEntryWhenNoControllerIsLeft)
{
    const struct {
        const char* what;
        int osId;
        bool controllerInstalled;
        bool removed;
    } cases[] = {
        {"NT 4.0, none installed", WinNT40, false, true},
        {"NT 5.0, none installed", WinNT50, false, true},
        {"98, none installed", Win98, false, true},
        {"95, none installed", Win95, false, true},
        {"NT 3.51 too: the installation writes it there as well", WinNT351, false, true},
        {"NT 4.0, a controller installed", WinNT40, true, false},
        {"98, a controller installed", Win98, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool nt = c.osId >= WinNT351;
        Machine machine(c.osId, nt ? NtIni("R3pci") : Win9xIni("R3pci"), {0}, kR3pci, [&] {
            ClearControllerKeys();
            if (nt) {
                LayNtSoftware(NtSoftRoot(), {c.controllerInstalled ? 0 : -1}, 1);
            } else {
                LayWin9xSoftware(Win9xSoftRoot(), {c.controllerInstalled ? 0 : -1});
            }
        });
        ASSERT_EQ(1, machine.Read());
        const std::string entry = Join(Join(Msg(2085), Msg(2095)), Msg(2073));
        ASSERT_TRUE(SetTextValue(entry, Msg(2097), "ZEV ISDN-Controller R3 PCI"));
        ASSERT_TRUE(SetTextValue(Join(Msg(2085), Msg(2095)) + "\\Other product", Msg(2097), "stays"));

        DeleteSetupKey();

        EXPECT_EQ(!c.removed, KeyPresent(entry));
        EXPECT_TRUE(KeyPresent(Join(Msg(2085), Msg(2095)) + "\\Other product"));
        DeleteRegistryTree(HKEY_LOCAL_MACHINE, entry);
    }
}

// With the last controller gone on Windows NT, what the installation wrote beside the program
// entry goes too: the software key (and its parents when nothing else is left in them), the
// driver's event source and the load order group in the group order list. Another product's
// keys and list entries stay.
TEST(DeleteSetupKey, LastControllerGoneTakesTheSoftwareKeyEventSourceAndGroupOnNT)
{
    // Windows NT 3.51 is treated as the others here, although the test above shows that it keeps
    // its program entry.
    const struct {
        const char* what;
        int osId;
        bool controllerInstalled;
        bool siblingBelowMaker;   // another key below SOFTWARE\ZEV
        bool removed;
    } cases[] = {
        {"NT 4.0, none installed", WinNT40, false, false, true},
        {"NT 3.51, none installed", WinNT351, false, false, true},
        {"NT 4.0, another key of the maker", WinNT40, false, true, true},
        {"NT 4.0, a controller installed", WinNT40, true, false, false},
    };
    // The message table is there once a machine is.
    auto makerKey = [] { return Msg(2004).substr(0, Msg(2004).rfind('\\')); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Machine machine(c.osId, NtIni("R3pci"), {0}, kR3pci, [&] {
            ClearControllerKeys();
            // ClearControllerKeys removes only the program's own key. The maker's key above it
            // must also start absent, or it could hold another subkey and would rightly stay.
            DeleteRegistryTree(HKEY_LOCAL_MACHINE, makerKey());
            LayNtSoftware(NtSoftRoot(), {c.controllerInstalled ? 0 : -1}, 1);
        });
        ASSERT_EQ(1, machine.Read());
        const std::string maker = makerKey();
        const std::string eventSource = Join(Join(Join(Msg(2000), Msg(2006)), Msg(2084)), "r3cbase");
        const std::string groupOrder = Join(Msg(2079), Msg(2081));
        if (c.siblingBelowMaker) {
            ASSERT_TRUE(SetTextValue(Join(maker, "Other"), "Kept", "yes"));
        }
        ASSERT_TRUE(SetTextValue(eventSource, Msg(2009), "zevevent.dll"));
        // The group stands between two others, so taking it out has to join the rest and keep its
        // order.
        ASSERT_TRUE(SetRawValue(groupOrder, Msg(2080), REG_MULTI_SZ, MakeMultiSz({"Base", Msg(2003), "TDI"})));

        DeleteSetupKey();

        EXPECT_EQ(!c.removed, KeyPresent(NtSoftRoot()));
        EXPECT_EQ(!c.removed, KeyPresent(Msg(2004)));
        // The maker's key may go only when it is empty; with a sibling in it, it stays even though
        // the program's key below it is removed.
        EXPECT_EQ(!c.removed || c.siblingBelowMaker, KeyPresent(maker));
        EXPECT_EQ(!c.removed, KeyPresent(eventSource));
        std::vector<std::string> groups = zevtest::SplitMultiSz(QueryRawValue(groupOrder, Msg(2080)).bytes);
        if (c.removed) {
            EXPECT_EQ((std::vector<std::string>{"Base", "TDI"}), groups);
        } else {
            EXPECT_EQ((std::vector<std::string>{"Base", Msg(2003), "TDI"}), groups);
        }
        DeleteRegistryTree(HKEY_LOCAL_MACHINE, maker);
        DeleteRegistryTree(HKEY_LOCAL_MACHINE, eventSource);
    }
}

// With the last controller gone, the setup's values leave the registry on every system: the
// loader's start and the run marker in the Run key, the CAPI mapping service and the class
// installer's entry in the 16-bit library list (the media that ask for them), and on the Windows
// 95 family the values that the setup wrote into the device class key, which stays with what
// the system's device installation put there.
TEST(DeleteSetupKey, LastControllerGoneTakesTheSetupsValuesOnEverySystem)
{
    for (int osId : {WinNT40, Win98}) {
        SCOPED_TRACE(osId);
        const bool nt = osId == WinNT40;
        std::string ini = nt ? NtIni("R3pci", "wdm") : Win9xIni("R3pci", "wdm");
        ini.replace(ini.find("[Setup]\r\n"), 9, "[Setup]\r\nAddInfo0=256\r\nClassInstaller=zevci.dll,ClassInstall\r\n");
        Machine machine(osId, ini, {0}, kR3pci, [&] {
            ClearControllerKeys();
            if (!nt) LayWin9xSoftware(Win9xSoftRoot(), {-1});
        });
        ASSERT_EQ(1, machine.Read());
        ASSERT_TRUE(machine.Info().IsAddInfo0Bit8());
        const std::string run = Join(Msg(2085), Msg(2110)), known = Join(Msg(2079), Msg(2140)),
                          capiMap = Join(Msg(2000), Msg(2141));
        ASSERT_TRUE(SetTextValue(run, Msg(2117), "C:\\ZEV\\ISDN\\zevload.exe -autostart"));
        ASSERT_TRUE(SetTextValue(run, Msg(2073), "marker"));
        ASSERT_TRUE(SetTextValue(run, "OtherProgram", "stays"));
        ASSERT_TRUE(SetTextValue(known, "zevci.dll", "zevci.dll"));
        ASSERT_TRUE(SetTextValue(known, "other.dll", "stays"));
        ASSERT_TRUE(SetTextValue(capiMap, "ImagePath", "\\SystemRoot\\System32\\Drivers\\capimap.sys"));
        const std::string classKey = Win9xSoftRoot();
        if (!nt) {
            ASSERT_TRUE(SetTextValue(classKey, "", "ZEV ISDN-Controller"));
            ASSERT_TRUE(SetTextValue(classKey, "Icon", "-5"));
            for (unsigned id : {2121u, 2027u, 2024u, 2138u, 2026u, 2093u, 2107u, 2109u, 2139u})
                ASSERT_TRUE(SetTextValue(classKey, Msg(id), "the setup's"));
            ASSERT_TRUE(SetTextValue(classKey, "Driver", "kpcibase.sys"));
            ASSERT_TRUE(SetTextValue(Join(classKey, Msg(2111)), Msg(2113), "zevload.exe -autostart"));
        }

        DeleteSetupKey();

        EXPECT_EQ("(missing)", TextValue(run, Msg(2117)));
        EXPECT_EQ("(missing)", TextValue(run, Msg(2073)));
        EXPECT_EQ("stays", TextValue(run, "OtherProgram"));
        EXPECT_EQ("(missing)", TextValue(known, "zevci.dll"));
        EXPECT_EQ("stays", TextValue(known, "other.dll"));
        EXPECT_FALSE(KeyPresent(capiMap));
        if (!nt) {
            for (unsigned id : {2121u, 2027u, 2024u, 2138u, 2026u, 2093u, 2107u, 2109u, 2139u})
                EXPECT_EQ("(missing)", TextValue(classKey, Msg(id))) << Msg(id);
            EXPECT_EQ("(missing)", TextValue(classKey, "Driver"));
            EXPECT_FALSE(KeyPresent(Join(classKey, Msg(2111))));
            EXPECT_EQ("ZEV ISDN-Controller", TextValue(classKey, "")) << "the system's own values stay";
            EXPECT_EQ("-5", TextValue(classKey, "Icon"));
        }
        DeleteRawValue(run, "OtherProgram");
        DeleteRawValue(known, "other.dll");
    }
}

TEST(UpdateSetupMarkers, ClearsTheMarkersUnlessControllersArePending)
{
    // The two states differ after a removal: a new controller no longer counts, a disabled one
    // still does. A pending error cancels the disabled one as well, so the markers are cleared.
    const struct {
        const char* what;
        BOOL afterDelete;
        int newIndex;        // record set New (-1 none)
        int disabledIndex;   // record set Disabled (-1 none)
        int errorId;
        bool cleared;
    } cases[] = {
        {"nothing pending", FALSE, -1, -1, 0, true},
        {"a new controller waits", FALSE, 1, -1, 0, false},
        {"a new controller after a removal does not count", TRUE, 1, -1, 0, true},
        {"a disabled controller", FALSE, -1, 1, 0, false},
        {"a disabled controller with an error pending", FALSE, -1, 1, 1040, true},
        {"a disabled controller after a removal", TRUE, -1, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Machine machine(Win98, Win9xIni("R3pci"), {0, 1}, kR3pci, [] { ClearControllerKeys(); });
        ASSERT_EQ(1, machine.Read());
        CControllerInfo& info = machine.Info();
        const std::string soft = info.RegSoft;
        const std::string run = Join(Msg(2085), Msg(2110));
        ASSERT_TRUE(SetTextValue(soft, Msg(2107), kInstallPath));
        ASSERT_TRUE(SetTextValue(soft, Msg(2109), "1"));
        ASSERT_TRUE(SetTextValue(run, Msg(2073), "C:\\ZEV\\ISDN\\setup.exe"));
        ASSERT_TRUE(SetTextValue(run, "Other", "stays"));
        // Reading may have left an error number, and a number that is not the case's own would
        // change the outcome for a disabled controller.
        info.ClearErrorID();
        // The states are set in the records after reading, because UpdateSetupMarkers is to judge
        // them and not the registry.
        if (c.newIndex >= 0) info.CurrentCards[c.newIndex].State = StateNew;
        if (c.disabledIndex >= 0) info.CurrentCards[c.disabledIndex].State = StateDisabled;
        if (c.errorId) info.SetErrorID(c.errorId);

        UpdateSetupMarkers(c.afterDelete);

        // This value is emptied while the next two are deleted, hence "" here and "(missing)"
        // there.
        EXPECT_EQ(c.cleared ? "" : kInstallPath, TextValue(soft, Msg(2107)));
        EXPECT_EQ(c.cleared ? "(missing)" : "1", TextValue(soft, Msg(2109)));
        EXPECT_EQ(c.cleared ? "(missing)" : "C:\\ZEV\\ISDN\\setup.exe", TextValue(run, Msg(2073)));
        EXPECT_EQ("stays", TextValue(run, "Other"));
        DeleteRawValue(run, "Other");
    }
}

}  // namespace
