#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "infra/environment.h"
#include "infra/msglookup.h"
#include "model/controllerinfo.h"
#include "model/oldinst.h"
#include "scratchresmap.h"
#include "support/regscratch.h"
#include "support/testmedium.h"
#include "support/testutil.h"

using zevtest::ScratchDir;
using zevtest::TestMedium;

namespace {

bool KeyExists(const std::string& path)
{
    // Opens the key without creating it, so asking leaves the registry unchanged. Any error counts
    // as absent, a refused access as well as a missing key.
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// A driver key below the services key, present for the life of the object.
class DriverKey {
public:
    explicit DriverKey(const std::string& name) : m_Path("SYSTEM\\CurrentControlSet\\Services\\" + name)
    {
        zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, m_Path);
    }
    // Removes the key with all below it, so the driver of one case is gone before the next case
    // creates another.
    ~DriverKey() { zevtest::DeleteRegistryTree(HKEY_LOCAL_MACHINE, m_Path); }

private:
    std::string m_Path;
};

// The Windows and system directories pointed at scratch folders.
class ScratchWindows {
public:
    ScratchWindows() : m_Dir("windows")
    {
        CreateDirectoryA(m_Dir.File("system").c_str(), nullptr);
        OverrideSystemDirectories(m_Dir.File("").c_str(), m_Dir.File("system").c_str());
    }
    const ScratchDir& Dir() const { return m_Dir; }

private:
    ScratchDir m_Dir;
};

TEST(OldVersions, WindowsNTMediumAlwaysPassesAndRemovesTheOldGeneration)
{
    // Declared before the medium and so destroyed after it: the scratch folders last as long as
    // the medium does.
    ScratchWindows windows;
    windows.Dir().Write("CAPI20.DLL", "old library");
    CreateDirectoryA(windows.Dir().File("system\\DRIVERS").c_str(), nullptr);
    windows.Dir().Write("system\\DRIVERS\\ZEVCAPI.SYS", "old driver");
    // The service key gets a subkey, so its removal has to take a whole tree: RegDeleteKey on
    // Windows NT refuses a key that still has subkeys.
    zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\ZEVCAPI\\Parameters");
    TestMedium medium(WinNT40);
    ASSERT_TRUE(medium.Read());
    EXPECT_TRUE(CheckForOldVersions());
    EXPECT_FALSE(zevtest::PathExists(windows.Dir().File("CAPI20.DLL")));
    EXPECT_FALSE(zevtest::PathExists(windows.Dir().File("system\\DRIVERS\\ZEVCAPI.SYS")));
    EXPECT_FALSE(KeyExists("SYSTEM\\CurrentControlSet\\Services\\ZEVCAPI"));
}

TEST(OldVersions, OldVirtualDriverLineInSystemIni)
{
    const struct { const char* line; bool passes; } cases[] = {
        {"device=kpcibase.386", false},
        {"  DEVICE = KPCIBASE.386 ", false},          // blanks and letter case do not matter
        {";device=kpcibase.386", true},               // a comment
        {"device=other.386", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ScratchWindows windows;
        windows.Dir().Write("system.ini", std::string("[386Enh]\r\n") + c.line + "\r\n");
        // The file is there in all four cases, so the differing answers come from the line in
        // system.ini.
        windows.Dir().Write("system\\kpcibase.386", "old driver file");
        TestMedium medium(Win95, zevtest::Win95SetupIni("KORVOpci"));
        ASSERT_TRUE(medium.Read());
        EXPECT_EQ(c.passes, CheckForOldVersions());
        EXPECT_FALSE(zevtest::PathExists(windows.Dir().File("system\\kpcibase.386")));  // deleted either way
        EXPECT_TRUE(medium.Log().Contains("Alter Treiber 'kpcibase.386'"));
        if (!c.passes) {
            EXPECT_TRUE(medium.Log().Contains(" gefunden.\nClearreg aufrufen!"));
        }
    }
}

TEST(OldVersions, OldPcCardInstallationOnWindows95)
{
    ScratchWindows windows;
    TestMedium medium(Win95, zevtest::Win95SetupIni("KORVOpcmcia"));
    ASSERT_TRUE(medium.Read());
    // Without the key the same medium passes, which ties the refusal below to the key.
    EXPECT_TRUE(CheckForOldVersions());
    std::string oldKey = std::string(GetStringByID(2000)) + "\\" + GetStringByID(2135) + "\\" + GetStringByID(5533);
    zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, oldKey);
    EXPECT_FALSE(CheckForOldVersions());
    EXPECT_TRUE(medium.Log().Contains("Alte PCMCIA-Installation"));
    // The key lies in the registry and does not vanish with the scratch folder. The checks above
    // are EXPECTs, so a failed one still reaches this line.
    zevtest::DeleteRegistryTree(HKEY_LOCAL_MACHINE, oldKey);
}

// Yes to removing the older software: the lines that load its driver become comments, in place
// and with the file's line ends (the lines IniKeyEdit finds: letter case and blanks do not count,
// a comment stays as it is), its driver file and its PC Card key go. Nothing is handed to the
// clean-up program, which deletes nothing in the system directory.
TEST(OldVersions, RemovingTheOldInstallationLeavesNothingThatTheCheckFinds)
{
    ScratchWindows windows;
    const std::string systemIni = "[boot]\r\nshell=Explorer.exe\r\n[386Enh]\r\ndevice=kpcibase.386\r\n"
                                  "  DEVICE = KPCIBASE.386 \r\n;device=kpcibase.386\r\ndevice=other.386\r\n"
                                  "device=kpcibase.386";
    windows.Dir().Write("system.ini", systemIni);
    windows.Dir().Write("system\\kpcibase.386", "old driver file");
    TestMedium medium(Win95, zevtest::Win95SetupIni("KORVOpci"));
    ASSERT_TRUE(medium.Read());
    ASSERT_FALSE(CheckForOldVersions());
    windows.Dir().Write("system\\kpcibase.386", "old driver file, back again");

    RemoveOldInstallation();
    EXPECT_EQ("[boot]\r\nshell=Explorer.exe\r\n[386Enh]\r\n;device=kpcibase.386\r\n"
              ";  DEVICE = KPCIBASE.386 \r\n;device=kpcibase.386\r\ndevice=other.386\r\n;device=kpcibase.386",
              zevtest::ReadFile(windows.Dir().File("system.ini")));
    EXPECT_FALSE(zevtest::PathExists(windows.Dir().File("system\\kpcibase.386")));
    EXPECT_TRUE(CheckForOldVersions());
    // No file of the old generation's is left behind, and no list or program of the clean-up.
    EXPECT_EQ((std::vector<std::string>{"system.ini"}), zevtest::FilesIn(windows.Dir().Path()));
}

// An old driver that is in use now cannot be deleted: Windows deletes it at its next start (the
// line NUL=<driver> in the restart rename file of the Windows 95 family).
TEST(OldVersions, AnOldDriverInUseGoesAtTheRestart)
{
    ScratchWindows windows;
    windows.Dir().Write("system.ini", "[386Enh]\r\ndevice=kpcibase.386\r\n");
    windows.Dir().Write("system\\kpcibase.386", "old driver file");
    TestMedium medium(Win95, zevtest::Win95SetupIni("KORVOpci"));
    ASSERT_TRUE(medium.Read());
    const std::string driver = windows.Dir().File("system\\kpcibase.386");
    HANDLE held = CreateFileA(driver.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    RemoveOldInstallation();
    CloseHandle(held);
    char value[MAX_PATH] = "";
    GetPrivateProfileStringA("Rename", "NUL", "", value, sizeof value, windows.Dir().File("wininit.ini").c_str());
    EXPECT_EQ(driver, value);
    EXPECT_FALSE(zevtest::PathExists(windows.Dir().File("_ZEVDEL.TXT")));
}

TEST(OldVersions, RemovingTheOldPcCardInstallationTakesItsKey)
{
    ScratchWindows windows;
    TestMedium medium(Win95, zevtest::Win95SetupIni("KORVOpcmcia"));
    ASSERT_TRUE(medium.Read());
    std::string oldKey = std::string(GetStringByID(2000)) + "\\" + GetStringByID(2135) + "\\" + GetStringByID(5533);
    zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, oldKey + "\\0000");
    ASSERT_FALSE(CheckForOldVersions());
    RemoveOldInstallation();
    EXPECT_FALSE(KeyExists(oldKey));
    EXPECT_TRUE(CheckForOldVersions());
    zevtest::DeleteRegistryTree(HKEY_LOCAL_MACHINE, oldKey);
}

TEST(DriverCheck, DriversOfTheOtherControllerClass)
{
    struct Case {
        const char* what;
        int osId;
        const char* cardType;
        const char* installedDriver;
        bool passes;
        int installedType;   // the controller the configuration library reports (0: none)
    } cases[] = {
        {"active beside a passive driver", WinNT40, "R3pci", "kbase", false, 0},
        {"active beside the active driver", WinNT40, "R3pci", "r3cbase", true, 0},
        {"passive beside the active driver", WinNT40, "KORVOpci", "r3cbase", false, 0},
        {"passive beside the R3 USB's driver", WinNT40, "KORVOpci", "r3usb", false, 0},
        {"passive beside another passive driver", WinNT40, "KORVOpci", "kbase", true, 0},
        {"Windows 98 does not look", Win98, "R3pci", "kbase", true, 0},
        // An installed controller is the current one: the medium's type counts all the same.
        {"passive medium over an installed active controller", WinNT40, "KORVOpci", "r3cbase", false, 36},
        {"passive medium over an installed R3 USB", WinNT50, "GSMserial", "r3usb", false, 38},
        {"active medium over an installed active controller", WinNT40, "R3at", "r3cbase", true, 36},
    };
    zevtest::VendorLibraries libraries;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DriverKey driver(c.installedDriver);
        zevtest::Simulation simulation(c.installedType ? "[Config]\r\nRegistry=0\r\n[Slot0]\r\nType=" +
                                                             std::to_string(c.installedType) + "\r\n"
                                                       : "[Config]\r\nRegistry=0\r\n");
        std::string ini = c.osId == Win98 ? zevtest::Win95SetupIni(c.cardType)
                                          : "[Setup]\r\nOS=winnt\r\nDriver=sys\r\nCardType=" + std::string(c.cardType) +
                                                "\r\nSections=P\r\n[P]\r\nreadme.wri=,1,0,0,0,0,0,1\r\n";
        TestMedium medium(c.osId, ini);
        ASSERT_TRUE(medium.Read());
        if (c.installedType) {
            ASSERT_EQ(c.installedType, medium.Info().CardType);
        }
        EXPECT_EQ(c.passes, CheckDriver());
    }
}

TEST(ControllerSwitch, DigitBehindTheSwitch)
{
    const struct { const char* text; int index; const char* rest; } cases[] = {
        {"-Ctrl2 -x", 2, " -x"},
        {"a -Ctrl3", 3, "a "},
        {"-Ctrl", 0, ""},          // at the very end: 0, the switch is removed
        {"-Ctrlq rest", 0, " rest"},
        {"no switch", -1, "no switch"},
        {"-Ctrl9  ", 9, ""},       // a blank remainder is dropped
    };
    TestMedium medium(WinNT40);
    for (const auto& c : cases) {
        // GetCtrlName cuts the switch out of the text in place, so it needs a writable copy. A new
        // case must fit into 64 characters with its ending zero.
        char text[64];
        strcpy(text, c.text);
        // One character behind the switch goes with it, digit or not: "-Ctrlq rest" gives 0 and
        // leaves " rest". A missing switch gives -1, which keeps it apart from 0.
        EXPECT_EQ(c.index, GetCtrlName(text, "-Ctrl")) << c.text;
        EXPECT_STREQ(c.rest, text) << c.text;
    }
}

}  // namespace
