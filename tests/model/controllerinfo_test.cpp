#include <gtest/gtest.h>

#include <windows.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "infra/environment.h"
#include "infra/msgboxseam.h"
#include "infra/msglookup.h"
#include "infra/textutil.h"
#include "model/controllerinfo.h"
#include "model/ctrltypes.h"
#include "support/regscratch.h"
#include "support/testmedium.h"

using zevtest::ScriptedUser;
using zevtest::TestMedium;

namespace {

// Removes the software keys of the controllers before and after a test.
class SoftwareKeys {
public:
    // The number of a new software key depends on the keys already present, so remains of another
    // run would change the expected paths. An object of this class has to be declared before the
    // medium, so that the keys are deleted again after the medium is gone.
    SoftwareKeys() { zevtest::DeleteRegistryTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZEV"); }
    ~SoftwareKeys() { zevtest::DeleteRegistryTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZEV"); }
};

// Copies a plain array into a vector, which can be compared and printed as a whole. The count must
// not exceed the size of the array.
std::vector<int> Values(const int* values, int count) { return std::vector<int>(values, values + count); }

// The default address need not be the first choice: type 24 offers 0x200 first but starts with
// 0x300. Unused places hold 0, and the interrupt starts at 5 even for types that have no choice of
// address.
TEST(ControllerInfo, ChoicesOfIoBaseAndInterrupt)
{
    const struct { int type; std::vector<int> bases; int base; } cases[] = {
        {27, {0, 0, 0, 0}, 0},                       // PCI: the system assigns them
        {26, {0, 0, 0, 0}, 0},                       // ISA PnP: no choice
        {17, {0x140, 0x300, 0, 0}, 0x140},           // passive PC Card
        {32, {0x150, 0x250, 0x300, 0x340}, 0x150},   // active ISA
        {24, {0x200, 0x240, 0x300, 0x340}, 0x300},   // passive ISA
        {35, {0x150, 0x250, 0x300, 0x340}, 0x150},   // active PC Card
        {21, {0, 0, 0, 0}, 0},                       // USB: no I/O and IRQ
    };
    TestMedium medium(WinNT40);
    CControllerInfo& info = medium.Info();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Set before the call, which derives both lists from it. The same object serves all rows,
        // so type 21 after type 35 also shows that the earlier four addresses are cleared.
        info.CardType = c.type;
        EXPECT_TRUE(info.InitBaseValuesAndIRQs());
        EXPECT_EQ(c.bases, Values(info.basevalues, 4));
        EXPECT_EQ(c.base, info.BaseAddress);
        EXPECT_EQ(5, info.Interrupt);
        EXPECT_EQ(std::vector<int>({3, 4, 5, 6, 7, 10, 11, 12, 15}), Values(info.irqvalues, 9));
    }
    info.CardType = 80;
    info.InitBaseValuesAndIRQs();
    // Type 80 does without interrupts 4 and 6. Their places hold 0 and the others do not move up,
    // so an index means the same interrupt for each type tested.
    EXPECT_EQ(std::vector<int>({3, 0, 5, 0, 7, 10, 11, 12, 15}), Values(info.irqvalues, 9));
}

// The INF file's lists are joined to the install and uninstall directories: a name that leads
// out of them refuses the medium at start-up with the message of a line that is not valid,
// as setup.ini's lists do. Other failures of the INF file leave the start-up going.
TEST(ControllerInfo, InfFileNameThatLeadsOutRefusesTheMedium)
{
    const struct {
        const char* what;
        std::string inf;
        int read;
        int errorId;
    } cases[] = {
        {"name that leads out", "[ZEV.Files]\r\nr3.t4\r\n..\\..\\windows\\system32\\kernel32.dll\r\n[R3pci.KeepFiles]\r\n", 0,
         1006},
        {"entry longer than a line", "[ZEV.Files]\r\nr3.t4" + std::string(200, ' ') + "x\r\n[R3pci.KeepFiles]\r\n", 0, 1006},
        {"no keep section: read as far as it goes", "[ZEV.Files]\r\nr3.t4\r\n", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestMedium medium(WinNT40, zevtest::DemoSetupIni());
        medium.Dir().Write("r3pciset.inf", c.inf);
        EXPECT_EQ(c.read, medium.Read());
        if (c.errorId == 0) continue;
        EXPECT_EQ(c.errorId, medium.Info().GetErrorID());
        ScriptedUser user;
        user.Answer(kIdOk);
        SetCurrentProgramMode(InstallMode);
        EXPECT_FALSE(medium.Info().ReportError(nullptr, TRUE, FALSE));
        ASSERT_EQ(1u, user.Boxes().size());
        EXPECT_EQ(std::string(GetStringByID(1006)), user.Boxes()[0].text);
    }
}

// SetCurCtrlToCtrl copies a record into the fields of the current controller, and
// SetCurrentCardToCurCtrl copies them back. Valid indexes are 0 to 3; outside of them the calls
// fail.
TEST(ControllerInfo, RecordsAndTheCurrentController)
{
    TestMedium medium(WinNT40, zevtest::DemoSetupIni());
    CControllerInfo& info = medium.Info();
    ASSERT_TRUE(medium.Read());
    info.CurrentCards[2].typ = 0;
    info.CurrentCards[2].IOAddress = 0x340;
    info.CurrentCards[2].IRQ = 11;
    info.CurrentCards[2].Protocol = ProtoNI1;
    strcpy(info.CurrentCards[2].SPID, "0123");
    ASSERT_TRUE(info.SetCurCtrlToCtrl(2));
    EXPECT_EQ(36, info.CardType);  // the setup card type for a record without type
    EXPECT_EQ(0x340, info.BaseAddress);
    EXPECT_EQ(11, info.Interrupt);
    EXPECT_EQ(ProtoNI1, info.Protocol);
    EXPECT_STREQ("0123", info.SPID);
    // Index 2 becomes the name "3", as controllers are named from 1 on this system.
    EXPECT_STREQ("3", info.CtrlName);

    // Cleared first, so that 1201 can only come from the failing call below.
    info.SetErrorID(0);
    EXPECT_FALSE(info.SetCurCtrlToCtrl(4));
    EXPECT_EQ(1201, info.GetErrorID());
    EXPECT_EQ(2, info.AktController);  // unchanged

    info.Revision[0] = 'R';
    info.Revision[1] = '\0';
    EXPECT_TRUE(info.SetCurrentCardToCurCtrl(2));
    EXPECT_TRUE(info.CurrentCards[2].Present);
    // The record was stored with type 0 above; copying back writes the type that was filled in
    // from setup.ini.
    EXPECT_EQ(36, info.CurrentCards[2].typ);
    EXPECT_STREQ("R", info.CurrentCards[2].Revision);
    EXPECT_FALSE(info.SetCurrentCardToCurCtrl(4));
    EXPECT_FALSE(info.SetCurrentCardToDefault(-1));
    EXPECT_TRUE(info.SetCurrentCardToDefault(2));
    EXPECT_FALSE(info.CurrentCards[2].Present);
    EXPECT_EQ(StateDefault, info.CurrentCards[2].State);
    EXPECT_EQ(ProtoNone, info.CurrentCards[2].Protocol);
}

// A free slot is a record whose Present is 0. The new controller only becomes the current one,
// with its default protocols and the state StateNew; if no slot is free, the call fails with error
// 1200.
TEST(ControllerInfo, NewControllersTakeTheFirstFreeSlot)
{
    TestMedium medium(WinNT40);
    CControllerInfo& info = medium.Info();
    ASSERT_TRUE(medium.Read());
    info.CurrentCards[0].Present = 1;
    ASSERT_TRUE(info.SetCurCtrlToDefault(TRUE));
    // Record 0 is taken, so the first free one is index 1.
    EXPECT_EQ(1, info.AktController);
    EXPECT_EQ(StateNew, info.State);
    EXPECT_EQ(1, info.Changed);
    EXPECT_EQ(ProtoDSS1, info.Protocol);
    EXPECT_EQ(ProtoP2M, info.ServerProtocol);
    for (CurrentCard& record : info.CurrentCards) record.Present = 1;
    info.SetErrorID(0);
    EXPECT_FALSE(info.SetCurCtrlToDefault(TRUE));
    EXPECT_EQ(1200, info.GetErrorID());
    EXPECT_TRUE(medium.Log().Contains("kein neuer Ctrl"));
}

TEST(ControllerInfo, APassiveTypeHasOneSlot)
{
    TestMedium medium(Win98, zevtest::Win95SetupIni("KORVOpci"));
    CControllerInfo& info = medium.Info();
    ASSERT_TRUE(medium.Read());
    EXPECT_EQ(1, info.GetNumOfCtrlSlots());
    info.CurrentCards[0].Present = 1;
    EXPECT_EQ(-1, info.GetFirstNewCtrl());  // records 1 to 3 are free, but do not count
    EXPECT_TRUE(medium.Log().Contains("CCI GetFirstNewCtrl -1\n"));
}

// The searches go by State alone: they find records 3 and 1 before Present is set for either. The
// count of activated controllers goes by Present.
TEST(ControllerInfo, FindByStateAndCounts)
{
    TestMedium medium(WinNT40);
    CControllerInfo& info = medium.Info();
    ASSERT_TRUE(medium.Read());
    int index = -1;
    EXPECT_FALSE(info.FindFirstNewCtrl(&index));
    info.CurrentCards[3].State = StateNew;
    info.CurrentCards[1].State = StateDisabled;
    EXPECT_TRUE(info.FindFirstNewCtrl(&index));
    EXPECT_EQ(3, index);
    EXPECT_TRUE(info.FindFirstDisabledCtrl(&index));
    EXPECT_EQ(1, index);
    // Two of the four records are now present, which gives the count of 2. The indexes 4 and -1
    // below lie outside the records and are answered with false.
    info.CurrentCards[1].Present = info.CurrentCards[3].Present = 1;
    EXPECT_EQ(2, info.GetNumOfActivatedCtrl());
    EXPECT_TRUE(info.IsControllerPresent(3));
    EXPECT_FALSE(info.IsControllerPresent(4));
    EXPECT_FALSE(info.IsControllerPresent(-1));
}

// The search for the software key first looks for a number whose key names the manufacturer and
// only then takes a free one. The chosen number also ends the CAPI identifier.
TEST(ControllerInfo, RegistryPathsOnWindowsNT)
{
    SoftwareKeys keys;
    // Both keys exist without a manufacturer value, so they count as belonging to others and are
    // passed over: 1 and 2 are taken and 3 is free.
    zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZEV\\ISDN\\1");
    zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZEV\\ISDN\\2");
    TestMedium medium(WinNT40);
    CControllerInfo& info = medium.Info();
    ASSERT_TRUE(medium.Read());
    // No software key names our manufacturer: the first free number.
    EXPECT_STREQ("SOFTWARE\\ZEV\\ISDN\\3", info.RegSoft);
    EXPECT_STREQ("ZEV CAPI3", info.CAPI_Identifier);
    EXPECT_STREQ("SYSTEM\\CurrentControlSet\\Services\\r3cbase", info.RegHard);
    EXPECT_TRUE(medium.Log().Contains("RegSoft:'SOFTWARE\\ZEV\\ISDN\\3'"));

    // A software key that names our manufacturer is found again.
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZEV\\ISDN\\2", 0, KEY_ALL_ACCESS, &key));
    std::string manufacturer = GetStringByID(2019);
    RegSetValueExA(key, GetStringByID(2017), 0, REG_SZ, reinterpret_cast<const BYTE*>(manufacturer.c_str()),
                   static_cast<DWORD>(manufacturer.size() + 1));
    RegCloseKey(key);
    // Emptied so that the path checked below must come from the second search and not from the
    // reading above.
    info.RegSoft[0] = '\0';
    info.InitRegistryInfo();
    EXPECT_STREQ("SOFTWARE\\ZEV\\ISDN\\2", info.RegSoft);
    EXPECT_STREQ("ZEV CAPI2", info.CAPI_Identifier);
}

// Every way the current controller is set leaves its key paths right, whichever page comes next:
// a new controller of a passive type (the serial link has no protocol page, which used to be the
// only place that computed them again after the controller page emptied them).
// The demo medium's setup.ini with another card type.
std::string NtSetupIniFor(const std::string& cardType)
{
    std::string ini = zevtest::DemoSetupIni();
    size_t at = ini.find("CardType=R3pci");
    return ini.replace(at, std::string("CardType=R3pci").size(), "CardType=" + cardType);
}

TEST(ControllerInfo, TheKeyPathsAreComputedWhereverTheCurrentControllerIsSet)
{
    SoftwareKeys keys;
    struct Case {
        int osId;
        std::string setupIni;
        const char* soft;
        const char* hard;
    };
    const Case cases[] = {
        {WinNT40, zevtest::DemoSetupIni(), "SOFTWARE\\ZEV\\ISDN\\1", "SYSTEM\\CurrentControlSet\\Services\\r3cbase"},
        {WinNT351, NtSetupIniFor("GSMserial"),
         "SOFTWARE\\ZEV\\ISDN\\1", "SYSTEM\\CurrentControlSet\\Services\\ndlgsm"},
        {WinNT50, NtSetupIniFor("KORVOpci"),
         "SOFTWARE\\ZEV\\ISDN\\1", "SYSTEM\\CurrentControlSet\\Services\\kpcibase"},
        {Win98, zevtest::Win95SetupIni("GSMserial"), "SYSTEM\\CurrentControlSet\\Services\\Class\\ZEVISDN",
         "Enum\\root\\zevisdn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hard);
        TestMedium medium(c.osId, c.setupIni);
        CControllerInfo& info = medium.Info();
        ASSERT_TRUE(medium.Read());
        for (BOOL newCtrl : {TRUE, FALSE}) {
            ASSERT_TRUE(info.SetCurCtrlToDefault(newCtrl));
            EXPECT_STREQ(c.soft, info.RegSoft);
            EXPECT_STREQ(c.hard, info.RegHard);
            if (c.osId != Win98) {
                EXPECT_STREQ("ZEV CAPI1", info.CAPI_Identifier);
            }
            ASSERT_TRUE(info.SetCurCtrlToCtrl(0));
            EXPECT_STREQ(c.soft, info.RegSoft);
            EXPECT_STREQ(c.hard, info.RegHard);
        }
    }
}

// Here both paths are the same whatever keys exist for other controllers, and the controller name
// has four digits from "0000", unlike the plain number on Windows NT.
TEST(ControllerInfo, RegistryPathsOnWindows95)
{
    TestMedium medium(Win95, zevtest::Win95SetupIni("KORVOpci"));
    CControllerInfo& info = medium.Info();
    ASSERT_TRUE(medium.Read());
    EXPECT_STREQ("SYSTEM\\CurrentControlSet\\Services\\Class\\ZEVISDN", info.RegSoft);
    EXPECT_STREQ("Enum\\pci", info.RegHard);
    EXPECT_STREQ("0000", info.CtrlName);
}

// The key is the one chosen when the medium was read. It is created here because RegOpenKeyExA
// opens only a key that exists.
TEST(ControllerInfo, InstallPathFromTheSoftwareKey)
{
    SoftwareKeys keys;
    TestMedium medium(WinNT40);
    CControllerInfo& info = medium.Info();
    ASSERT_TRUE(medium.Read());
    std::string regSoft = info.RegSoft;
    zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, regSoft);
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, regSoft.c_str(), 0, KEY_ALL_ACCESS, &key));
    const char path[] = "C:\\ZEV\\ISDN\\";
    RegSetValueExA(key, GetStringByID(2026), 0, REG_SZ, reinterpret_cast<const BYTE*>(path), sizeof path);
    RegCloseKey(key);
    info.InitInstallPaths();
    EXPECT_STREQ("C:\\ZEV\\ISDN", info.szInstallPath);  // without the final backslash
    // The subkeys count from 1 and the index from 0, so subkey "2" is controller 1. Controller 0
    // would need a subkey "1", and the count of installed controllers is 1.
    zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, regSoft + "\\2");
    EXPECT_TRUE(info.IsControllerInstalled(1));
    EXPECT_FALSE(info.IsControllerInstalled(0));
    EXPECT_EQ(1, info.GetNumOfInstalledCtrl());
}

struct ReportCase {
    int errorId;
    int osId;
    int mode;
    int answer;           // the button the user presses
    bool result;
    const char* caption;  // message number of the caption, or null for no box
    unsigned style;
};

TEST(ControllerInfo, ReportErrorActsOnTheErrorId)
{
    const ReportCase cases[] = {
        {0, WinNT40, InstallMode, IDOK, true, nullptr, 0},
        {1002, WinNT40, InstallMode, IDOK, false, "504", MB_OK | MB_ICONWARNING},
        {2131, WinNT40, InstallMode, IDOK, false, "504", MB_OK | MB_ICONWARNING},
        {1017, WinNT40, InstallMode, IDNO, false, "504", MB_YESNO | MB_ICONQUESTION},
        {3006, WinNT40, InstallMode, IDNO, false, "504", MB_YESNO | MB_ICONQUESTION},
        {1018, WinNT40, InstallMode, IDOK, true, nullptr, 0},          // nothing on Windows NT
        {1018, Win95, InstallMode, IDNO, false, "504", MB_YESNO | MB_ICONQUESTION},
        {1019, WinNT40, InstallMode, IDCANCEL, false, "504", MB_OKCANCEL | MB_ICONERROR},
        {1021, WinNT40, InstallMode, IDOK, false, nullptr, 0},
        {3007, WinNT40, InstallMode, IDOK, true, "504", MB_OK | MB_ICONWARNING},
        {1045, WinNT40, InstallMode, IDOK, false, "504", MB_OK | MB_ICONWARNING},
        {1002, WinNT40, DeleteMode, IDOK, true, nullptr, 0},          // removal modes show nothing
        {3007, WinNT40, DeinstallMode, IDOK, true, nullptr, 0},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.errorId);
        TestMedium medium(c.osId, c.osId == Win95 ? zevtest::Win95SetupIni("KORVOpci") : zevtest::DemoSetupIni());
        ScriptedUser user;
        if (c.caption) user.Answer(c.answer);
        SetCurrentProgramMode(c.mode);
        medium.Info().SetErrorID(c.errorId);
        EXPECT_EQ(c.result, medium.Info().ReportError(nullptr, FALSE, FALSE) != FALSE);
        if (!c.caption) {
            EXPECT_TRUE(user.Boxes().empty());
            continue;
        }
        ASSERT_EQ(1u, user.Boxes().size());
        EXPECT_EQ(std::string(GetStringByID(504)), user.Boxes()[0].caption);
        EXPECT_EQ(c.style, user.Boxes()[0].style);
        EXPECT_NE(std::string::npos, user.Boxes()[0].text.find(GetStringByID(c.errorId)));
        EXPECT_EQ(medium.Info().GetErrorID(), c.errorId);  // the report keeps the error
    }
}

TEST(ControllerInfo, ReportErrorFormatsTheMixMessage)
{
    TestMedium medium(WinNT40, zevtest::DemoSetupIni());
    ASSERT_TRUE(medium.Read());
    medium.Info().CurrentCards[0].typ = 27;
    medium.Info().SetErrorID(1053);
    ScriptedUser user;
    user.Answer(kIdOk);
    SetCurrentProgramMode(InstallMode);
    EXPECT_FALSE(medium.Info().ReportError(nullptr, TRUE, FALSE));
    ASSERT_EQ(1u, user.Boxes().size());
    const std::string& text = user.Boxes()[0].text;
    EXPECT_EQ(0u, text.find(GetStringByID(2119)));       // prefixed
    EXPECT_NE(std::string::npos, text.find("KORVO!Card PCI"));
    EXPECT_NE(std::string::npos, text.find("R3 PCI"));
}

// Numbers are turned into readable text: addresses appear in lower-case hexadecimal without a
// prefix, types by their setup name and states as words. The records are numbered from 1 in the
// log, so index 1 appears as "Controller 2".
TEST(ControllerInfo, ShowAllCtrlDumpsEveryField)
{
    TestMedium medium(WinNT40);
    CControllerInfo& info = medium.Info();
    ASSERT_TRUE(medium.Read());
    // A value without a name of its own, which the log must show as "keine Angabe".
    info.State = 7;
    info.BaseAddress = 0x2F0;
    info.CurrentCards[1].Present = 1;
    info.CurrentCards[1].typ = 36;
    info.CurrentCards[1].IOAddress = 0x300;
    info.CurrentCards[1].isAutoCompress = 1;
    info.CurrentCards[1].State = StateDisabled;
    EXPECT_TRUE(info.ShowAllCtrl(FALSE));
    std::string log = medium.Log().Text();
    // Several of these strings run over more than one line, which also checks the order: the last
    // interrupt is followed directly by the records, and an absent record by the next one.
    for (const char* line : {"----------------------\nShowAllCtrl()...\nCurCtrl:\n", "\tBaseAddress     :2f0\n",
                             "\tState           :keine Angabe\n", "\tHasRegRight      :1\n",
                             "\tbasevalues[3]   :0\n", "\tirqvalues[8]    :15\nall...\n",
                             "Controller 1 nicht gefunden.\nController 2 gefunden.\n\ttyp            :'R3pci'\n",
                             "\tIOAddress      :300\n", "\tisAutoCompress :'TRUE'\n", "\tState           :Disabled\n",
                             "Controller 4 nicht gefunden.\n"}) {
        EXPECT_NE(std::string::npos, log.find(line)) << line;
    }
    EXPECT_TRUE(info.ShowAllCtrl(TRUE));
    EXPECT_EQ(log.find("CurrentCards..."), log.rfind("CurrentCards..."));  // not again for the current one only
}

// The identifier is "ZEV CAPI" followed by whatever stands after the last backslash of the key;
// without a backslash nothing is added.
TEST(ControllerInfo, CapiIdentifierFromTheLastKeyName)
{
    TestMedium medium(WinNT40);
    medium.Info().GetCAPI_Identifier("SOFTWARE\\ZEV\\ISDN\\12");
    EXPECT_STREQ("ZEV CAPI12", medium.Info().CAPI_Identifier);
    medium.Info().GetCAPI_Identifier("NoBackslash");
    EXPECT_STREQ("ZEV CAPI", medium.Info().CAPI_Identifier);
    medium.Info().GetCAPI_Identifier("X\\ThisNameIsFarTooLongForTheIdentifier");
    // The 19 characters are the 8 of "ZEV CAPI" and the first 11 of the name, "ThisNameIsF"; the
    // terminating zero comes after them.
    EXPECT_EQ(19u, strlen(medium.Info().CAPI_Identifier));  // cut to its buffer
}

TEST(ControllerInfo, ASoftwareKeyPathTooLongForItsFieldIsNotTaken)
{
    const std::string root = "SOFTWARE\\ZEV\\ISDN\\";
    const struct { size_t length; bool taken; } cases[] = {{254, true}, {255, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        SoftwareKeys keys;
        TestMedium medium(WinNT40);
        CControllerInfo& info = medium.Info();
        std::string path = root + std::string(c.length - root.size(), 'k');
        ASSERT_TRUE(zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, path));
        HKEY key;
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_SET_VALUE, &key));
        std::string manufacturer = GetStringByID(2125);
        RegSetValueExA(key, GetStringByID(2017), 0, REG_SZ, reinterpret_cast<const BYTE*>(manufacturer.c_str()),
                       static_cast<DWORD>(manufacturer.size() + 1));
        RegCloseKey(key);
        info.RegSoft[0] = '\0';
        info.InitRegistryInfo();
        // A path that does not fit names no key of ours: the first free number is taken instead.
        EXPECT_EQ(c.taken ? path : root + "1", info.RegSoft);
        // (Log lines end after 255 characters.)
        EXPECT_EQ(!c.taken, medium.Log().Contains("CCI Pfad zu lang: '" + path.substr(0, 200)));
    }
}

// A file opened without sharing, as a running driver or program holds it.
class HeldOpen {
public:
    explicit HeldOpen(const std::string& path)
        : m_File(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr))
    {
        EXPECT_NE(INVALID_HANDLE_VALUE, m_File) << path;
    }
    ~HeldOpen() { Release(); }
    void Release()
    {
        if (m_File != INVALID_HANDLE_VALUE) CloseHandle(m_File);
        m_File = INVALID_HANDLE_VALUE;
    }
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;

private:
    HANDLE m_File;
};

std::string UpperCase(std::string text)
{
    for (char& c : text) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return text;
}

TEST(ControllerInfo, AnyFileInUseAmongTheCopyTargets)
{
    // One target in the install directory, one in the Windows directory, one that does not exist.
    const std::string ini = "[Setup]\r\nOS=winnt\r\nDriver=sys\r\nCardType=R3pci\r\nSections=Programs,Win\r\n"
                            "[Programs]\r\nprog.dll=prog.dll,1,0,0,0,0,0,16\r\nmissing.dll=missing.dll,1,0,0,0,0,0,16\r\n"
                            "[Win]\r\nwin.dll=win.dll,1,0,0,0,0,0,16\r\n";
    const struct {
        const char* what;
        int mode;
        const char* held;    // the target held open, or null
        bool readOnly;       // prog.dll is read-only
        bool inUse;
    } cases[] = {
        {"nothing held", InstallMode, nullptr, false, false},
        {"a read-only target is not in use", InstallMode, nullptr, true, false},
        {"held in the install directory", InstallMode, "inst\\prog.dll", false, true},
        {"a configuration change leaves the install directory alone", KonfigMode, "inst\\prog.dll", false, false},
        {"held in the Windows directory", KonfigMode, "win\\win.dll", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestMedium medium(WinNT40, ini);
        CControllerInfo& info = medium.Info();
        const zevtest::ScratchDir& dir = medium.Dir();
        CreateDirectoryA(dir.File("inst").c_str(), nullptr);
        CreateDirectoryA(dir.File("win").c_str(), nullptr);
        dir.Write("inst\\prog.dll", "sixteen bytes...");
        dir.Write("win\\win.dll", "sixteen bytes...");
        OverrideSystemDirectories(dir.File("win").c_str(), dir.File("sys").c_str());
        ASSERT_TRUE(info.CIniInfo::GetInformation(medium.IniPath().c_str()));
        // The install path is compared without regard to case.
        CopyText(info.szInstallPath, sizeof info.szInstallPath, UpperCase(dir.File("inst")).c_str());
        SetCurrentProgramMode(c.mode);
        const std::string prog = dir.File("inst\\prog.dll");
        if (c.readOnly) SetFileAttributesA(prog.c_str(), FILE_ATTRIBUTE_READONLY);
        DWORD attributes = GetFileAttributesA(prog.c_str());

        std::unique_ptr<HeldOpen> held;
        if (c.held) held.reset(new HeldOpen(dir.File(c.held)));
        EXPECT_EQ(c.inUse, info.IsAnyFileInUse() != FALSE);
        held.reset();
        EXPECT_EQ(attributes, GetFileAttributesA(prog.c_str()));  // given back as they were
        // A file found in use stays in use for the run: the copy must not be tried.
        EXPECT_EQ(c.inUse, info.IsAnyFileInUse() != FALSE);
        SetFileAttributesA(prog.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

TEST(ControllerInfo, ReportErrorShowsTheConfigurationLibrarysText)
{
    const struct { const char* stored; bool ownText; } cases[] = {
        {"Karte fehlt\nCode 42", true},
        {nullptr, false},  // nothing stored: the message itself, never an empty box
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        TestMedium medium(WinNT40);
        CControllerInfo& info = medium.Info();
        if (c.stored) {
            info.m_ErrorText = new char[strlen(c.stored) + 1];
            strcpy(info.m_ErrorText, c.stored);
        }
        info.SetErrorID(1040);
        SetCurrentProgramMode(InstallMode);
        ScriptedUser user;
        user.Answer(kIdOk);
        EXPECT_FALSE(info.ReportError(nullptr, TRUE, FALSE));
        ASSERT_EQ(1u, user.Boxes().size());
        EXPECT_EQ(c.ownText ? std::string(c.stored) : std::string(GetStringByID(1040)), user.Boxes()[0].text);
        EXPECT_EQ(std::string(GetStringByID(504)), user.Boxes()[0].caption);
        EXPECT_EQ(static_cast<unsigned>(MB_OK | MB_ICONWARNING), user.Boxes()[0].style);
    }
}

// Gives message id the text in the medium's message table (a plain table file, one entry per
// line) and makes the controller info object anew from it.
void ReplaceMessage(const TestMedium& medium, unsigned id, const std::string& text)
{
    std::string path = medium.Dir().File("ZEVstr.bin");
    std::istringstream in(zevtest::ReadFile(path));
    std::string table, line, number = std::to_string(id);
    int replaced = 0;
    while (std::getline(in, line)) {
        if (line.compare(0, number.size(), number) == 0 && line.size() > number.size() &&
            (line[number.size()] == ' ' || line[number.size()] == '\t')) {
            line = number + "  \"" + text + "\"";
            ++replaced;
        }
        table += line + "\n";
    }
    ASSERT_EQ(1, replaced) << "message " << id;
    zevtest::WriteFile(path, table);
    delete g_ControllerList;
    g_ControllerList = new CControllerInfo;
}

// Waits up to half a minute (a loaded machine starts programs slowly) for the word that a started
// program writes into the file.
bool AppearsInTime(const std::string& path)
{
    for (int waited = 0; waited < 30000; waited += 100) {
        if (zevtest::ReadFile(path).find("ran") != std::string::npos) return true;
        Sleep(100);
    }
    return false;
}

// Waits up to half a minute for a file with something in it.
bool WrittenInTime(const std::string& path)
{
    for (int waited = 0; waited < 30000; waited += 100) {
        if (!zevtest::ReadFile(path).empty()) return true;
        Sleep(100);
    }
    return false;
}

// A copy of the test program that leaves "<its path>.ran" with its command line behind, under
// name in dir.
std::string Plant(const std::string& dir, const std::string& name)
{
    std::string path = dir + (dir.back() == '\\' ? "" : "\\") + name;
    EXPECT_TRUE(CopyFileA(ZEV_BINARY_DIR "\\tests\\planted_program.exe", path.c_str(), FALSE)) << path;
    return path;
}

// The current directory of the process for the life of the object.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const std::string& dir)
    {
        GetCurrentDirectoryA(sizeof m_Previous, m_Previous);
        SetCurrentDirectoryA(dir.c_str());
    }
    ~CurrentDirectory() { SetCurrentDirectoryA(m_Previous); }
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;

private:
    char m_Previous[MAX_PATH] = "";
};

// The system's own programs that a question starts (the system properties, the hardware
// wizard) come from the directory where the system keeps them, by their full path in quotes:
// never a program of their name in the current directory or on the medium.
TEST(ControllerInfo, ReportErrorStartsTheSystemsProgramFromItsDirectory)
{
    const struct { int errorId; int osId; const char* program; const char* arguments; } cases[] = {
        {1051, WinNT40, "control.exe", " sysdm.cpl"},
        {1017, WinNT50, "control.exe", " sysdm.cpl"},
        {1051, Win98, "control.exe", " sysdm.cpl"},
        {1018, Win95, "rundll32.exe", " shell32.dll,Control_RunDLL sysdm.cpl @1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.errorId) + " on " + GetOsName(c.osId));
        TestMedium medium(c.osId, c.osId == Win95 || c.osId == Win98 ? zevtest::Win95SetupIni("KORVOpci")
                                                                     : zevtest::DemoSetupIni());
        // Beside the medium (the program's directory): a Windows, a system and a current directory.
        const std::string windows = medium.Dir().File("windows"), system = windows + "\\system32";
        const std::string current = medium.Dir().File("current");
        for (const std::string& dir : {windows, system, current}) CreateDirectoryA(dir.c_str(), nullptr);
        OverrideSystemDirectories(windows.c_str(), system.c_str());
        std::string expected = Plant(IsWin9x() ? windows : system, c.program);
        std::vector<std::string> planted = {Plant(current, c.program), Plant(medium.Dir().Path(), c.program),
                                            Plant(IsWin9x() ? system : windows, c.program)};
        CurrentDirectory inCurrent(current);
        medium.Info().SetErrorID(c.errorId);
        SetCurrentProgramMode(InstallMode);
        ScriptedUser user;
        user.Answer(kIdYes);
        EXPECT_FALSE(medium.Info().ReportError(nullptr, FALSE, FALSE));
        ASSERT_EQ(1u, user.Boxes().size());
        EXPECT_EQ(std::string(GetStringByID(c.errorId)), user.Boxes()[0].text);
        ASSERT_TRUE(WrittenInTime(expected + ".ran"));
        EXPECT_EQ("\"" + expected + "\"" + c.arguments, zevtest::ReadFile(expected + ".ran"));
        for (const std::string& other : planted) EXPECT_FALSE(zevtest::PathExists(other + ".ran")) << other;
    }
}

TEST(ControllerInfo, ReportErrorYesStartsTheHelperProgram)
{
    const struct { int errorId; int osId; int helper; BOOL questionStyle; int answer; bool started; } cases[] = {
        {1017, WinNT40, 5511, FALSE, kIdYes, true},
        {1051, WinNT40, 5511, TRUE, kIdYes, true},
        {2118, WinNT40, 5511, FALSE, kIdYes, true},
        {3006, WinNT40, 5511, FALSE, kIdYes, true},
        {1018, Win95, 5514, FALSE, kIdYes, true},
        {1017, WinNT40, 5511, FALSE, kIdNo, false},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.errorId) + (c.answer == kIdYes ? " Yes" : " No"));
        TestMedium medium(c.osId, c.osId == Win95 ? zevtest::Win95SetupIni("KORVOpci") : zevtest::DemoSetupIni());
        // The helper program leaves a file behind (backslashes doubled for the table's escapes);
        // one name per case, so that a file still held by an earlier case cannot count.
        std::string marker = medium.Dir().File("helper-ran-" + std::to_string(++run) + ".txt");
        std::string escaped;
        for (char ch : marker) escaped += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
        ReplaceMessage(medium, static_cast<unsigned>(c.helper), "cmd.exe /c echo ran>" + escaped);
        // The helper programs are the system's own: on the Windows 95 family they are kept in
        // the Windows directory, here a scratch one with the command interpreter in it.
        if (IsWin9x()) {
            const std::string windows = medium.Dir().File("windows");
            CreateDirectoryA(windows.c_str(), nullptr);
            ASSERT_TRUE(CopyFileA("C:\\windows\\system32\\cmd.exe", (windows + "\\cmd.exe").c_str(), FALSE));
            OverrideSystemDirectories(windows.c_str(), "C:\\windows\\system32");
        }
        medium.Info().SetErrorID(c.errorId);
        SetCurrentProgramMode(InstallMode);
        ScriptedUser user;
        user.Answer(c.answer);
        EXPECT_FALSE(medium.Info().ReportError(nullptr, c.questionStyle, FALSE));
        ASSERT_EQ(1u, user.Boxes().size());
        std::string question = std::string(c.questionStyle ? GetStringByID(2119) : "") + GetStringByID(c.errorId);
        EXPECT_EQ(question, user.Boxes()[0].text);
        EXPECT_EQ(static_cast<unsigned>(MB_YESNO | MB_ICONQUESTION), user.Boxes()[0].style & 0xFF);
        if (c.started) {
            EXPECT_TRUE(AppearsInTime(marker));
        } else {
            Sleep(2000);  // time enough for a program wrongly started to show itself
            EXPECT_FALSE(zevtest::PathExists(marker));
        }
    }
}

}  // namespace
