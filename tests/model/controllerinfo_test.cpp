/*
 * Checks how CControllerInfo moves data between setup.ini, the registry, four controller records
 * and the fields of the current controller. Most tests build a simulated medium for one system,
 * read its setup.ini, change records or fields directly and then look at the results, the error
 * number and the log. The records are counted from 0, while the names and registry subkeys shown
 * to the user or the system count from 1 on Windows NT. Error numbers and the software keys
 * outlast a single call, so tests reset them where an old value could pass for a new one.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "infra/environment.h"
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

// The table covers the four outcomes: no box and success, no box and failure, a box whose answer
// stops the setup, and a box that only informs (3007). The same error can differ by system, as
// 1018 does, or by mode, as 1002 does.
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
        // Queued before the call, because ReportError asks for the answer while it runs.
        if (c.caption) user.Answer(c.answer);  // one answer for each box the case expects
        SetCurrentProgramMode(c.mode);
        medium.Info().SetErrorID(c.errorId);
        // The comparison with FALSE turns the BOOL into a bool, so any value other than 0 counts
        // as true.
        EXPECT_EQ(c.result, medium.Info().ReportError(nullptr, FALSE, FALSE) != FALSE);
        if (!c.caption) {
            EXPECT_TRUE(user.Boxes().empty());
            continue;
        }
        ASSERT_EQ(1u, user.Boxes().size());
        EXPECT_EQ(std::string(GetStringByID(504)), user.Boxes()[0].caption);
        EXPECT_EQ(c.style, user.Boxes()[0].style);
        // Searched for anywhere in the text, since a box may show more than the message of the
        // error alone.
        EXPECT_NE(std::string::npos, user.Boxes()[0].text.find(GetStringByID(c.errorId)));
        EXPECT_EQ(medium.Info().GetErrorID(), c.errorId);  // the report keeps the error
    }
}

TEST(ControllerInfo, ReportErrorFormatsTheMixMessage)
{
    TestMedium medium(WinNT40, zevtest::DemoSetupIni());
    ASSERT_TRUE(medium.Read());
    // Type 27 in the record differs from type 36, which the demo setup.ini gives. The message for
    // error 1053 has to name both products, the one from the record and the one from the medium.
    medium.Info().CurrentCards[0].typ = 27;
    medium.Info().SetErrorID(1053);
    ScriptedUser user;
    user.Answer(IDOK);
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

}  // namespace
