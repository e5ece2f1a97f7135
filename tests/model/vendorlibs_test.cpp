// The controller info object against the stand-ins of the maker's libraries, each test with its
// own simulation file of the machine.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "infra/environment.h"
#include "infra/msglookup.h"
#include "model/controllerinfo.h"
#include "model/ctrltypes.h"
#include "standins/include/zevvendor.h"
#include "support/regscratch.h"
#include "support/testmedium.h"

using zevtest::Simulation;
using zevtest::TestMedium;
using zevtest::VendorLibraries;

namespace {

// The text ends inside the open [Config] section. What a test appends next either starts a section
// of its own, as Slot() does, or adds further [Config] keys, as "Result=-27" does in the test of
// the trace. A key without a section must therefore follow this text directly.
const std::string kNoRegistry = "[Config]\r\nRegistry=0\r\n";

// The section stays open at the end, so more can add keys to the slot (ProtocolValue, SPID1) or
// begin another section. IoBase and Irq are fixed at 0x300 and 5; a test that needs a second slot
// with other values writes that section by hand.
std::string Slot(int index, int type, const std::string& more = "")
{
    return "[Slot" + std::to_string(index) + "]\r\nType=" + std::to_string(type) + "\r\nIoBase=0x300\r\nIrq=5\r\n" + more;
}

// extra lands between the Sections line and [Programs], so its keys still belong to [Setup]:
// "AddInfo0=16\r\n" becomes a setup key. Each line of extra has to end with its own line break, or
// [Programs] would be glued to it.
std::string SetupIni(const std::string& cardType, const std::string& extra = "")
{
    return "[Setup]\r\nOS=winnt\r\nDriver=sys\r\nCardType=" + cardType + "\r\nSections=Programs\r\n" + extra +
           "[Programs]\r\nreadme.wri=,1,0,0,0,0,0,10\r\n";
}

// readResult and errorId are expected separately, because Read() can return 1 and still leave an
// error ID: the active and passive mix gives 1 with 1017, while two passive controllers give 0
// with 1019.
struct MixCase {
    const char* what;
    std::string simulation;
    std::string cardType;
    int errorId;
    int readResult;
};

TEST(ControllerDetection, MixOfControllers)
{
    VendorLibraries libraries;
    const MixCase cases[] = {
        {"one active", kNoRegistry + Slot(0, 36), "R3pci", 0, 1},
        {"active and passive", kNoRegistry + Slot(0, 32) + Slot(1, 24), "R3pci", 1017, 1},
        {"two passive", kNoRegistry + Slot(0, 27) + Slot(1, 27), "KORVOpci", 1019, 0},
        {"passive of another type", kNoRegistry + Slot(0, 27), "KORVOE5", 1053, 0},
        {"present without type", kNoRegistry + Slot(0, 0), "R3pci", 1002, 1},
    };
    for (const MixCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The simulation has to be in place before the medium reads anything through the
        // libraries. Both are made anew for each case, so neither records nor an error ID carry
        // over to the next one.
        Simulation simulation(c.simulation);
        TestMedium medium(WinNT40, SetupIni(c.cardType));
        EXPECT_EQ(c.readResult, medium.Read());
        EXPECT_EQ(c.errorId, medium.Info().GetErrorID());
    }
}

// result, errorId and recordsRead vary independently. Code -1 on NT gives TRUE with error 1018 and
// the records read, whereas -19 on NT gives TRUE without an error and without records. A change
// that derives one of them from another breaks some row.
struct StatusCase {
    int code;
    int osId;
    bool debug;
    BOOL result;
    int errorId;
    bool recordsRead;
};

TEST(ControllerDetection, ResultOfTheConfigurationLibrary)
{
    VendorLibraries libraries;
    const StatusCase cases[] = {
        {0, WinNT40, false, TRUE, 0, true},
        {-30, Win95, false, TRUE, 0, true},
        {-27, WinNT40, false, FALSE, 1051, false},
        {-27, WinNT40, true, TRUE, 1051, true},       // debug mode goes on
        {-19, WinNT40, false, TRUE, 0, false},        // nothing configured yet on NT
        {-20, WinNT40, false, TRUE, 0, false},
        {-19, Win95, false, FALSE, 1040, false},      // any other code outside NT
        {-1, WinNT40, false, TRUE, 1018, true},
        {-1, Win95, false, FALSE, 1018, false},
        {42, WinNT40, false, TRUE, 1040, true},
        {42, Win95, false, FALSE, 1040, false},
        {42, Win95, true, TRUE, 1040, true},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + (c.osId == Win95 ? " on Windows 95" : " on NT") + (c.debug ? " debug" : ""));
        // The slot type goes with the card type of the setup file below: 27 with KORVOpci on
        // Windows 95, 36 with R3pci on NT. Both error texts are present in every case, so the rows
        // differ only in code, system and debug mode.
        Simulation simulation("[Config]\r\nRegistry=0\r\nResult=" + std::to_string(c.code) +
                              "\r\nErrorText1=first\r\nErrorText2=second\r\n" + Slot(0, c.osId == Win95 ? 27 : 36));
        std::string ini = c.osId == Win95 ? zevtest::Win95SetupIni("KORVOpci") : SetupIni("R3pci");
        // The key goes in front of the first "Sections" so that it falls into [Setup]. Both setup
        // texts must contain that word: without it find() returns npos and insert() throws.
        if (c.debug) ini.insert(ini.find("Sections"), "Debug=1\r\n");
        TestMedium medium(c.osId, ini);
        // The qualified call runs the CIniInfo step alone. The test then does the remaining steps
        // itself, in this order, so that it can check the return value of InitCurrentCards
        // directly instead of the result of Read().
        ASSERT_TRUE(medium.Info().CIniInfo::GetInformation(medium.IniPath().c_str()));
        // An error ID left by reading the setup file would otherwise be counted against the
        // library's result code, and the rows that expect 0 could fail for the wrong reason.
        medium.Info().ClearErrorID();
        medium.Info().InitRegistryInfo();
        EXPECT_EQ(c.result, medium.Info().InitCurrentCards(nullptr));
        EXPECT_EQ(c.errorId, medium.Info().GetErrorID());
        // Present of the first record shows whether the records were read at all; the slot is
        // configured in every case, so a 0 here means that the detection ended before it took them
        // over.
        EXPECT_EQ(c.recordsRead, medium.Info().CurrentCards[0].Present != 0);
        if (c.errorId == 1040) {
            ASSERT_NE(nullptr, medium.Info().m_ErrorText);
            EXPECT_STREQ("first\nsecond", medium.Info().m_ErrorText);
        }
    }
}

TEST(ControllerDetection, ParametersOfAController)
{
    VendorLibraries libraries;
    // The number counts only as a word of its own at the end: "DSS1 6" gives protocol 6 although
    // the name holds a digit too, and "5" alone is enough. "DSS1" has no such word, and the 9 of
    // "x 9" belongs to no known protocol.
    const struct { const char* protocolValue; int protocol; } cases[] = {
        {"DSS1 6", Proto1TR6}, {"DSS1", ProtoNone}, {"NI1 3", ProtoNI1}, {"x 9", ProtoNone}, {"5", Proto5ESS},
        {"1TR6", ProtoNone},  // a digit that ends the name is no protocol number
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.protocolValue);
        // All four numbers differ, so a value read into the wrong field shows up at once. SPID1
        // and SPID2 must arrive in SPID and SPID2, DN1 and DN2 in DN and DN2.
        Simulation simulation(kNoRegistry + Slot(0, 36, std::string("ProtocolValue=") + c.protocolValue +
                                                            "\r\nSPID1=111\r\nSPID2=222\r\nDN1=333\r\nDN2=444\r\n"));
        TestMedium medium(WinNT40, SetupIni("R3pci"));
        ASSERT_EQ(1, medium.Read());
        const CurrentCard& record = medium.Info().CurrentCards[0];
        EXPECT_EQ(c.protocol, record.Protocol);
        EXPECT_STREQ("111", record.SPID);    // ":SPID" never takes the value of ":SPID2"
        EXPECT_STREQ("222", record.SPID2);
        EXPECT_STREQ("333", record.DN);
        EXPECT_STREQ("444", record.DN2);
        EXPECT_EQ(StateEnabled, record.State);
        EXPECT_EQ(ProtoNone, record.ServerProtocol);
        EXPECT_EQ(0x300, record.IOAddress);
        EXPECT_STREQ("1", record.CtrlName);
    }
}

TEST(ControllerDetection, DisabledControllerAndCurrentController)
{
    VendorLibraries libraries;
    // The second slot has its own address, 0x320, so that the check of BaseAddress below can tell
    // record 0 from record 1. There is no third slot, which is why record 2 must keep
    // StateDefault.
    Simulation simulation(kNoRegistry + Slot(0, 36) + "[Slot1]\r\nType=36\r\nIoBase=0x320\r\nIrq=10\r\nDisabled=1\r\n");
    TestMedium medium(WinNT40, SetupIni("R3pci"));
    ASSERT_EQ(1, medium.Read());
    CControllerInfo& info = medium.Info();
    EXPECT_EQ(StateDisabled, info.CurrentCards[1].State);
    EXPECT_EQ(StateDefault, info.CurrentCards[2].State);
    // No record is New: the current controller is record 0.
    EXPECT_EQ(0, info.AktController);
    EXPECT_EQ(0x300, info.BaseAddress);
    // The disabled controller is counted as well: two slots are configured, one of them disabled,
    // and the expected number is 2.
    EXPECT_EQ(2, info.GetNumOfActivatedCtrl());
}

TEST(ControllerDetection, LibraryMissingOrIncomplete)
{
    // The folder picks the set of libraries: "none" has no library, "noexport\\X" has one that
    // lacks export X, and "" is the complete set. A missing release export counts like a missing
    // get export (3009), and an export that answers null has an ID of its own (3010).
    const struct { const char* folder; const char* simulation; int errorId; } cases[] = {
        {"none", "", 3008},
        {"noexport\\GetIsdnCfg", "", 3009},
        {"noexport\\ReleaseIsdnCfg", "", 3009},
        {"", "[Config]\r\nNull=1\r\n", 3010},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        VendorLibraries libraries(c.folder);
        Simulation simulation(c.simulation);
        TestMedium medium(WinNT40, SetupIni("R3pci"));
        EXPECT_EQ(1, medium.Read());  // the error stays for the pages to report
        EXPECT_EQ(c.errorId, medium.Info().GetErrorID());
    }
}

TEST(ControllerDetection, ServerEditionReadsTheLineKindFromTheRegistry)
{
    VendorLibraries libraries;
    Simulation simulation(kNoRegistry + Slot(0, 36));
    TestMedium medium(WinNT40, SetupIni("R3pci", "AddInfo0=16\r\n"));
    CControllerInfo& info = medium.Info();
    ASSERT_TRUE(info.CIniInfo::GetInformation(medium.IniPath().c_str()));
    info.InitRegistryInfo();
    // RegSoft is used only after InitRegistryInfo, and the value is written before
    // InitCurrentCards, which reads it. The subkey "1" is the name of the controller in record 0,
    // so names count from 1 while records count from 0.
    std::string key = std::string(info.RegSoft) + "\\1";
    HKEY handle;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                             &handle, nullptr));
    const char line[] = "DSS1 P2P";
    // sizeof line includes the terminating null, which belongs to the data of a REG_SZ value.
    RegSetValueExA(handle, GetStringByID(2032), 0, REG_SZ, reinterpret_cast<const BYTE*>(line), sizeof line);
    RegCloseKey(handle);
    EXPECT_TRUE(info.InitCurrentCards(nullptr));
    EXPECT_EQ(ProtoP2P, info.CurrentCards[0].ServerProtocol);
    // A missing protocol value reads as an empty text, which names no protocol.
    EXPECT_EQ(ProtoNone, info.CurrentCards[0].Protocol);
    // The subkey goes first, because RegDeleteKey on Windows NT refuses a key that still has
    // subkeys.
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, info.RegSoft);
}

// serial has three meanings: a text is the expected number, "" means that the field stays empty,
// and nullptr stands for the text of message 1202, which is expected when the card answers with
// one of the failure codes 3, 4, 6 or 9.
struct HardCase {
    const char* what;
    std::string simulation;
    int type;
    BOOL result;
    int errorId;       // 0: not set
    const char* serial;
};

TEST(CardInformation, SerialNumberAndRevision)
{
    VendorLibraries libraries;
    // Code 5 is no failure in itself but sends the query on to the CAPI, so its outcome depends on
    // the [Capi] sections: with a CAPI object the serial number comes from there, without one the
    // call fails with 3002. Type 24 succeeds with an empty number.
    const HardCase cases[] = {
        {"read directly", "[Card300]\r\nSerial=SN-7\r\n", 36, TRUE, 0, "SN-7"},
        {"through the CAPI (code 5)", "[Card300]\r\nResult=5\r\n[Capi2]\r\nRevision=3.1b\r\nSerial=SN 0042\r\n", 36,
         TRUE, 0, "SN 0042"},
        {"code 3", "[Card300]\r\nResult=3\r\n", 36, FALSE, 3005, nullptr},
        {"code 4", "[Card300]\r\nResult=4\r\n", 36, FALSE, 3006, nullptr},
        {"code 6", "[Card300]\r\nResult=6\r\n", 36, FALSE, 3003, nullptr},
        {"another code", "[Card300]\r\nResult=9\r\n", 36, FALSE, 3007, nullptr},
        {"card not ready", "[Hardware]\r\nState=1\r\nFlag=1\r\n", 36, FALSE, 3011, ""},
        {"no hardware object", "[Hardware]\r\nNullTypes=36\r\n", 36, FALSE, 1002, ""},
        {"no CAPI object", "[Card300]\r\nResult=5\r\n[Capi]\r\nNull=1\r\n", 36, FALSE, 3002, ""},
        {"type without serial number", "", 24, TRUE, 0, ""},
    };
    for (const HardCase& c : cases) {
        SCOPED_TRACE(c.what);
        Simulation simulation(c.simulation);
        TestMedium medium(WinNT40, SetupIni("R3pci"));
        CurrentCard record = {};
        record.typ = c.type;
        record.IOAddress = 0x300;
        // The buffer starts with a text so that the success cases prove something: GetHardInfo has
        // to empty it, not merely leave it alone.
        char text[256] = "old";
        // The sections of the simulation match the arguments: [Card300] belongs to the I/O address
        // 0x300 of the record and [Capi2] to the first argument, 2. Changing one side alone makes
        // the CAPI case miss its serial number.
        EXPECT_EQ(c.result, medium.Info().GetHardInfo(2, &record, text, sizeof text));
        EXPECT_EQ(c.errorId, medium.Info().GetErrorID());
        std::string expectedSerial = c.serial ? c.serial : GetStringByID(1202);
        EXPECT_EQ(expectedSerial, record.SerialNumber);
        if (c.result) {
            EXPECT_STREQ("", text);
        } else {
            EXPECT_STRNE("", text);
        }
    }
}

TEST(CardInformation, RevisionThroughTheCapi)
{
    VendorLibraries libraries;
    Simulation simulation("[Card300]\r\nResult=5\r\n[Capi1]\r\nRevision=3.1b\r\nSerial=X\r\nIoBase=0x340\r\nIrq=9\r\n");
    TestMedium medium(WinNT40, SetupIni("R3pci"));
    CurrentCard record = {};
    record.typ = 36;
    record.IOAddress = 0x300;
    char text[256];
    ASSERT_TRUE(medium.Info().GetHardInfo(1, &record, text, sizeof text));
    EXPECT_STREQ("3.1b", record.Revision);
    // The address in the record was 0x300 before the call and the IRQ was 0. On the way through
    // the CAPI both are overwritten with the values of [Capi1], so a caller must not expect its
    // own address to survive.
    EXPECT_EQ(0x340, record.IOAddress);
    EXPECT_EQ(9, record.IRQ);
}

TEST(CardInformation, HardwareLibraryMissingOrIncomplete)
{
    const struct { const char* folder; int errorId; } cases[] = {
        {"none", 3000}, {"noexport\\GetIsdnHardware", 3001}, {"noexport\\ReleaseIsdnHardware", 3001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        VendorLibraries libraries(c.folder);
        TestMedium medium(WinNT40, SetupIni("R3pci"));
        CurrentCard record = {};
        record.typ = 36;
        char text[256];
        EXPECT_FALSE(medium.Info().GetHardInfo(0, &record, text, sizeof text));
        EXPECT_EQ(c.errorId, medium.Info().GetErrorID());
        EXPECT_EQ(std::string(GetStringByID(c.errorId)), text);
    }
}

TEST(CardInformation, AnErrorTextStaysInsideTheCallersBuffer)
{
    VendorLibraries libraries("none");  // both operations hand message 3000 to the caller
    TestMedium medium(WinNT40, SetupIni("R3pci"));
    const std::string message = GetStringByID(3000);
    const size_t size = 8;
    // The message must be longer than the buffer, or nothing would be cut and the checks below
    // would say nothing about the limit.
    ASSERT_GT(message.size(), size);
    const struct { const char* what; std::function<BOOL(char*)> run; } operations[] = {
        {"GetHardInfo", [&](char* text) {
             CurrentCard record = {};
             record.typ = 36;
             return medium.Info().GetHardInfo(0, &record, text, size);
         }},
        {"IsCtrlLoaded", [&](char* text) { return medium.Info().IsCtrlLoaded(0, text, size); }},
    };
    for (const auto& operation : operations) {
        SCOPED_TRACE(operation.what);
        char buffer[64];
        // The real buffer has 64 bytes but the calls are told 8. Afterwards bytes 0 to 7 hold
        // seven characters and the terminating null, and the other 56 must still be '#'; a single
        // byte written too far changes one of them.
        memset(buffer, '#', sizeof buffer);
        EXPECT_FALSE(operation.run(buffer));
        EXPECT_EQ(message.substr(0, size - 1), std::string(buffer));
        EXPECT_EQ(std::string(sizeof buffer - size, '#'), std::string(buffer + size, sizeof buffer - size));
    }
    // \xfc is the single-byte code of the umlaut in the log text. The escape ends by itself before
    // "rzt", since r is no hexadecimal digit.
    EXPECT_TRUE(medium.Log().Contains("CCI Fehlertext gek\xfcrzt\n"));
}

// loaded and the text are independent: when the CAPI cannot answer, the controller is taken as
// loaded and the text is message 1034, while a CAPI that reports no B channels gives FALSE with an
// empty text.
struct LoadedCase {
    const char* what;
    const char* folder;
    std::string simulation;
    BOOL loaded;
    int textId;  // 0: empty text
};

TEST(ControllerLoaded, AnswersOfTheCapi)
{
    const LoadedCase cases[] = {
        {"loaded", "", kNoRegistry + Slot(1, 36), TRUE, 0},
        {"no CAPI (0x1109)", "", kNoRegistry + Slot(1, 36) + "[Capi]\r\nProfileResult=0x1109\r\n", FALSE, 0},
        {"no B channels", "", kNoRegistry + Slot(1, 36) + "[Capi1]\r\nBChannels=0\r\n", FALSE, 0},
        {"CAPI cannot answer", "", kNoRegistry + "[Capi]\r\nUnavailable=1\r\n", TRUE, 1034},
        {"library missing", "none", "", FALSE, 3000},
        {"export missing", "noexport\\ReleaseZEV_Capi", "", FALSE, 3001},
        {"no CAPI object", "", "[Capi]\r\nNull=1\r\n", FALSE, 3002},
    };
    for (const LoadedCase& c : cases) {
        SCOPED_TRACE(c.what);
        VendorLibraries libraries(c.folder);
        Simulation simulation(c.simulation);
        TestMedium medium(WinNT40, SetupIni("R3pci"));
        // 77 is only a mark that none of the cases produces. IsCtrlLoaded reports through the
        // caller's text alone, so the mark must survive the failures too, where GetHardInfo would
        // set an ID such as 3000.
        medium.Info().SetErrorID(77);
        char text[256] = "old";
        EXPECT_EQ(c.loaded, medium.Info().IsCtrlLoaded(1, text, sizeof text));
        EXPECT_EQ(c.textId ? std::string(GetStringByID(c.textId)) : std::string(), text);
        EXPECT_EQ(77, medium.Info().GetErrorID());  // the error ID is not touched
    }
}

// ------------------------------------------------------------------ objects of the libraries

// The objects the stand-in libraries made and took back, from their trace file.
class LibraryTrace {
public:
    // A trace left by an earlier run would be added to the counts, so the file is removed before
    // the libraries can write to it. The object must therefore be made before the operation under
    // test starts.
    LibraryTrace() { DeleteFileA(kPath); }
    ~LibraryTrace() { DeleteFileA(kPath); }
    static std::string Section() { return std::string("[Trace]\r\nFile=") + kPath + "\r\n"; }
    std::vector<std::string> Lines() const { return zevtest::SplitLines(zevtest::ReadText(kPath)); }
    // Objects made by the Get export (null answers do not count), and those given back.
    int Made(const std::string& getExport) const
    {
        int n = 0;
        // A get line is matched by its beginning, because it can carry more after the export's
        // name, such as " null" for an answer without an object.
        for (const std::string& line : Lines())
            if (line.compare(0, getExport.size(), getExport) == 0 && line.find(" null") == std::string::npos) ++n;
        return n;
    }
    int GivenBack(const std::string& releaseExport) const
    {
        int n = 0;
        // The whole line has to be equal here, unlike in Made(): a release line with anything
        // after the name is not counted.
        for (const std::string& line : Lines())
            if (line == releaseExport) ++n;
        return n;
    }
    std::string Text() const { return zevtest::ReadText(kPath); }

private:
    static constexpr const char* kPath = "C:\\zevtest\\zevsim-trace.txt";
};

struct ObjectCase {
    const char* what;
    const char* folder;
    std::string simulation;
    std::function<void(CControllerInfo&)> run;
    int configs, hardware, capis;  // objects the operation obtains (each must be given back)
};

std::function<void(CControllerInfo&)> HardInfoOfType(int type)
{
    // type is captured by value, since the parameter is gone when the table runs the function. The
    // result of GetHardInfo is dropped on purpose: these cases look only at the objects in the
    // trace, whether the query succeeds or fails.
    return [type](CControllerInfo& info) {
        CurrentCard record = {};
        record.typ = type;
        record.IOAddress = 0x300;
        char text[256];
        info.GetHardInfo(0, &record, text, sizeof text);
    };
}

void CtrlLoaded(CControllerInfo& info)
{
    char text[256];
    info.IsCtrlLoaded(0, text, sizeof text);
}

TEST(LibraryObjects, EveryObjectObtainedIsGivenBackAndNoneThatCannotBe)
{
    const std::string capiAnswers = "[Card300]\r\nResult=5\r\n";
    // No case runs the detection, so the count of configuration objects is 0 throughout. Code 5
    // needs the CAPI on top of the hardware object, hence 1 and 1; if a CAPI export is missing,
    // the hardware object is still obtained and given back, but no CAPI object is made.
    const ObjectCase cases[] = {
        {"serial number read directly", "", "", HardInfoOfType(36), 0, 1, 0},
        {"card fails (code 3)", "", "[Card300]\r\nResult=3\r\n", HardInfoOfType(36), 0, 1, 0},
        {"card not ready", "", "[Hardware]\r\nState=1\r\nFlag=1\r\n", HardInfoOfType(36), 0, 1, 0},
        {"serial number through the CAPI", "", capiAnswers, HardInfoOfType(36), 0, 1, 1},
        {"no CAPI object", "", capiAnswers + "[Capi]\r\nNull=1\r\n", HardInfoOfType(36), 0, 1, 0},
        {"no hardware object", "", "[Hardware]\r\nNullTypes=36\r\n", HardInfoOfType(36), 0, 0, 0},
        {"type without serial number", "", "", HardInfoOfType(24), 0, 0, 0},
        // Without its release export a hardware object could never be given back: none is made.
        {"ReleaseIsdnHardware missing", "noexport\\ReleaseIsdnHardware", "", HardInfoOfType(36), 0, 0, 0},
        {"ReleaseZEV_Capi missing (code 5)", "noexport\\ReleaseZEV_Capi", capiAnswers, HardInfoOfType(36), 0, 1, 0},
        {"GetZEV_Capi missing (code 5)", "noexport\\GetZEV_Capi", capiAnswers, HardInfoOfType(36), 0, 1, 0},
        {"controller loaded", "", "", CtrlLoaded, 0, 0, 1},
        {"CAPI cannot answer", "", "[Capi]\r\nUnavailable=1\r\n", CtrlLoaded, 0, 0, 1},
        {"ReleaseZEV_Capi missing", "noexport\\ReleaseZEV_Capi", "", CtrlLoaded, 0, 0, 0},
    };
    for (const ObjectCase& c : cases) {
        SCOPED_TRACE(c.what);
        VendorLibraries libraries(c.folder);
        LibraryTrace trace;
        Simulation simulation(LibraryTrace::Section() + c.simulation);
        TestMedium medium(WinNT40, SetupIni("R3pci"));
        c.run(medium.Info());
        // The counts are taken while medium is still alive. An object given back only when the
        // controller info is destroyed would show up as missing.
        EXPECT_EQ(c.configs, trace.Made("GetIsdnCfg")) << trace.Text();
        EXPECT_EQ(c.hardware, trace.Made("GetIsdnHardware")) << trace.Text();
        EXPECT_EQ(c.capis, trace.Made("GetZEV_Capi")) << trace.Text();
        EXPECT_EQ(c.configs, trace.GivenBack("ReleaseIsdnCfg")) << trace.Text();
        EXPECT_EQ(c.hardware, trace.GivenBack("ReleaseIsdnHardware")) << trace.Text();
        EXPECT_EQ(c.capis, trace.GivenBack("ReleaseZEV_Capi")) << trace.Text();
    }
}

TEST(LibraryObjects, DetectionGivesBackEveryObjectOnEveryWay)
{
    VendorLibraries libraries;
    const struct { const char* what; std::string simulation; } cases[] = {
        {"records read, serial numbers asked", Slot(0, 36) + Slot(1, 36)},
        {"stops at -27", "Result=-27\r\n" + Slot(0, 36)},
        {"nothing configured yet (-19)", "Result=-19\r\n"},
        {"mix of controllers refused", Slot(0, 32) + Slot(1, 24)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LibraryTrace trace;
        // The [Config] keys of a case follow "Registry=0".
        Simulation simulation(LibraryTrace::Section() + kNoRegistry + c.simulation);
        TestMedium medium(WinNT40, SetupIni("R3pci"));
        medium.Read();
        EXPECT_EQ(1, trace.Made("GetIsdnCfg")) << trace.Text();
        EXPECT_EQ(1, trace.GivenBack("ReleaseIsdnCfg")) << trace.Text();
        // How many hardware and CAPI objects are obtained depends on the records of the case, so
        // only the balance is checked. The configuration object is obtained exactly once on each
        // way, including those that stop early.
        EXPECT_EQ(trace.Made("GetIsdnHardware"), trace.GivenBack("ReleaseIsdnHardware")) << trace.Text();
        EXPECT_EQ(trace.Made("GetZEV_Capi"), trace.GivenBack("ReleaseZEV_Capi")) << trace.Text();
    }
}

// ------------------------------------------------------------------ what the registry keeps

// Removes the software keys of the controllers (NT) before and after a test.
class SoftwareKeys {
public:
    SoftwareKeys() { zevtest::DeleteRegistryTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZEV"); }
    ~SoftwareKeys() { zevtest::DeleteRegistryTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZEV"); }
};

// bytes are stored exactly as given, so for REG_SZ the caller supplies the terminating null
// itself. An ASSERT in here leaves only this function; the calling test goes on after it.
void SetRegistryValue(const std::string& path, const char* name, DWORD type, const std::string& bytes)
{
    ASSERT_TRUE(zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, path)) << path;
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_SET_VALUE, &key));
    RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
    RegCloseKey(key);
}

TEST(ControllerDetection, AutoCompressIsKeptAsTheTextBackslashX01)
{
    VendorLibraries libraries;
    Simulation simulation(kNoRegistry + Slot(0, 36));
    // "\\x01" is four characters, a backslash, x, 0 and 1, and length 5 takes in the terminating
    // null. "\x01" with length 2 is the single byte 1 and its null, which must not count as
    // switched on. The comparison ignores letter case but not a trailing blank.
    const struct { const char* what; bool stored; DWORD type; std::string bytes; int expected; } cases[] = {
        {"the text \\x01", true, REG_SZ, std::string("\\x01", 5), 1},
        {"in other letter case", true, REG_SZ, std::string("\\X01", 5), 1},
        {"the text \\x00", true, REG_SZ, std::string("\\x00", 5), 0},
        {"the byte 1 as a text", true, REG_SZ, std::string("\x01", 2), 0},
        {"the text \\x01 with more", true, REG_SZ, std::string("\\x01 ", 6), 0},
        {"not stored", false, REG_SZ, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made inside the loop, so that the value of one case is gone before the next; otherwise
        // "not stored" would find the text of the case before it.
        SoftwareKeys keys;
        TestMedium medium(WinNT40, SetupIni("R3pci"));
        CControllerInfo& info = medium.Info();
        ASSERT_TRUE(info.CIniInfo::GetInformation(medium.IniPath().c_str()));
        info.InitRegistryInfo();
        std::string parameters = std::string(info.RegSoft) + "\\1\\" + GetStringByID(2035) + "\\" + GetStringByID(2037);
        if (c.stored) SetRegistryValue(parameters, GetStringByID(2099), c.type, c.bytes);
        ASSERT_TRUE(info.InitCurrentCards(nullptr));
        EXPECT_EQ(c.expected, info.CurrentCards[0].isAutoCompress);
    }
}

TEST(ControllerDetection, AnInfFileNameTooLongForItsFieldIsNotTaken)
{
    VendorLibraries libraries;
    Simulation simulation(kNoRegistry + Slot(0, 27));
    const std::string classKey = "SYSTEM\\CurrentControlSet\\Services\\Class\\ZEVISDN";
    // The two lengths lie on either side of the limit: 254 characters are taken whole, and one
    // more leaves the field empty instead of cutting the name.
    const struct { size_t length; bool taken; } cases[] = {{254, true}, {255, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        // Also cleared at the start, because a failed ASSERT leaves the test before the removal at
        // the end of the loop.
        zevtest::DeleteRegistryTree(HKEY_LOCAL_MACHINE, classKey);
        TestMedium medium(Win95, zevtest::Win95SetupIni("KORVOpci"));
        CControllerInfo& info = medium.Info();
        ASSERT_TRUE(info.CIniInfo::GetInformation(medium.IniPath().c_str()));
        info.InitRegistryInfo();
        // The value is written below classKey but read below RegSoft, so the two must be the same
        // key or the case would test nothing.
        ASSERT_EQ(classKey, info.RegSoft);
        // The four characters of ".inf" are part of the length: for 254 there are 250 times n in
        // front of them.
        std::string name = std::string(c.length - 4, 'n') + ".inf";
        SetRegistryValue(classKey + "\\0000", GetStringByID(2092), REG_SZ, name + '\0');
        ASSERT_TRUE(info.InitCurrentCards(nullptr));
        EXPECT_EQ(c.taken ? name : "", info.CurrentCards[0].InfFileName);
        EXPECT_EQ(!c.taken, medium.Log().Contains("CCI Wert zu lang: '" + classKey + "\\0000','InfPath'"));
        zevtest::DeleteRegistryTree(HKEY_LOCAL_MACHINE, classKey);
    }
}

// ------------------------------------------------------------------ the library's error texts

// A configuration object of our own that answers operation 3 with two given texts.
class FakeConfig : public ZevConfig {
public:
    FakeConfig(const char* first, const char* second) : m_First(first), m_Second(second)
    {
        // The first three operations are null, so this object may only be handed to code that
        // calls operation 3, as StoreErrStr does here; a call of one of the others would go
        // through a null pointer. The table is static because each object keeps only a pointer to
        // it.
        static const ZevConfigOps kOps = {nullptr, nullptr, nullptr, &FakeConfig::GetErrorTexts};
        ops = &kOps;
    }

private:
    // The table holds plain function pointers, so the function is static and gets its object as
    // self. The cast down is valid because only FakeConfig objects carry this table.
    static void ZEV_OPCALL GetErrorTexts(ZevConfig* self, const char** first, const char** second)
    {
        *first = static_cast<FakeConfig*>(self)->m_First;
        *second = static_cast<FakeConfig*>(self)->m_Second;
    }
    // Only the pointers are kept, so the texts must outlive the object; the tests pass string
    // literals or null.
    const char* m_First;
    const char* m_Second;
};

TEST(ErrorTexts, BothTextsAreKeptOrNone)
{
    // The two texts are not treated alike when blank: a blank first text disappears together with
    // the line break, while an empty second one leaves the break at the end ("Karte fehlt\n").
    // Null is different from blank and drops both.
    const struct { const char* first; const char* second; const char* kept; } cases[] = {
        {"Karte fehlt", "Code 42", "Karte fehlt\nCode 42"},
        {"", "Code 42", "Code 42"},       // a blank first text is left out
        {" \t", "Code 42", "Code 42"},
        {"Karte fehlt", "", "Karte fehlt\n"},
        {nullptr, "Code 42", nullptr},   // either text missing: nothing is kept
        {"Karte fehlt", nullptr, nullptr},
        {nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        // The null texts are replaced for the trace, since a std::string must not be built from a
        // null pointer.
        SCOPED_TRACE(std::string(c.first ? c.first : "(null)") + " / " + (c.second ? c.second : "(null)"));
        // A new medium for each case gives an object without a kept error, so a null m_ErrorText
        // means that this call stored nothing.
        TestMedium medium(WinNT40);
        CControllerInfo& info = medium.Info();
        FakeConfig config(c.first, c.second);
        info.StoreErrStr(&config);
        if (c.kept) {
            ASSERT_NE(nullptr, info.m_ErrorText);
            EXPECT_STREQ(c.kept, info.m_ErrorText);
            EXPECT_EQ(1040, info.GetErrorID());
        } else {
            EXPECT_EQ(nullptr, info.m_ErrorText);
            EXPECT_EQ(0, info.GetErrorID());
        }
        EXPECT_TRUE(medium.Log().Contains("StoreErrStr\n"));
    }
}

TEST(ErrorTexts, ANewErrorReplacesTheOldOne)
{
    TestMedium medium(WinNT40);
    CControllerInfo& info = medium.Info();
    FakeConfig old("Karte fehlt", "Code 42");
    info.StoreErrStr(&old);
    FakeConfig incomplete("Treiber fehlt", nullptr);
    info.StoreErrStr(&incomplete);
    EXPECT_STREQ("Karte fehlt\nCode 42", info.m_ErrorText);  // an incomplete error leaves the old one
    FakeConfig newer("Treiber fehlt", "Code 7");
    info.StoreErrStr(&newer);
    EXPECT_STREQ("Treiber fehlt\nCode 7", info.m_ErrorText);
    // The old text is logged in its joined form, line break included, before the new one takes its
    // place.
    EXPECT_TRUE(medium.Log().Contains("L\xf6sche alten Fehler:'Karte fehlt\nCode 42'\n"));
}

TEST(ErrorTexts, AnErrorWithOneTextMissingIsNotReported)
{
    VendorLibraries libraries;
    const struct { const char* what; int osId; BOOL result; } cases[] = {
        {"Windows NT reads the records", WinNT40, TRUE},
        {"Windows 95 stops", Win95, FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // ErrorText2 is left out, so the library supplies only one text. The result is the same as
        // for code 42 with both texts, TRUE on NT and FALSE on Windows 95, but neither 1040 nor a
        // text is set: on Windows 95 the caller sees a failure without an error ID.
        Simulation simulation("[Config]\r\nRegistry=0\r\nResult=42\r\nErrorText1=nur einer\r\n" +
                              Slot(0, c.osId == Win95 ? 27 : 36));
        TestMedium medium(c.osId, c.osId == Win95 ? zevtest::Win95SetupIni("KORVOpci") : SetupIni("R3pci"));
        CControllerInfo& info = medium.Info();
        ASSERT_TRUE(info.CIniInfo::GetInformation(medium.IniPath().c_str()));
        info.ClearErrorID();
        info.InitRegistryInfo();
        EXPECT_EQ(c.result, info.InitCurrentCards(nullptr));
        EXPECT_EQ(0, info.GetErrorID());
        EXPECT_EQ(nullptr, info.m_ErrorText);
        EXPECT_EQ(c.result != FALSE, info.CurrentCards[0].Present != 0);
    }
}

}  // namespace
