// The controller info object against the stand-ins of the maker's libraries, each test with its
// own simulation file of the machine.
#include <gtest/gtest.h>

#include <string>

#include "infra/environment.h"
#include "infra/msglookup.h"
#include "model/controllerinfo.h"
#include "model/ctrltypes.h"
#include "support/testmedium.h"

using zevtest::Simulation;
using zevtest::TestMedium;
using zevtest::VendorLibraries;

namespace {

const std::string kNoRegistry = "[Config]\r\nRegistry=0\r\n";

std::string Slot(int index, int type, const std::string& more = "")
{
    return "[Slot" + std::to_string(index) + "]\r\nType=" + std::to_string(type) + "\r\nIoBase=0x300\r\nIrq=5\r\n" + more;
}

std::string SetupIni(const std::string& cardType, const std::string& extra = "")
{
    return "[Setup]\r\nOS=winnt\r\nDriver=sys\r\nCardType=" + cardType + "\r\nSections=Programs\r\n" + extra +
           "[Programs]\r\nreadme.wri=,1,0,0,0,0,0,10\r\n";
}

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
        Simulation simulation(c.simulation);
        TestMedium medium(WinNT40, SetupIni(c.cardType));
        EXPECT_EQ(c.readResult, medium.Read());
        EXPECT_EQ(c.errorId, medium.Info().GetErrorID());
    }
}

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
        Simulation simulation("[Config]\r\nRegistry=0\r\nResult=" + std::to_string(c.code) +
                              "\r\nErrorText1=first\r\nErrorText2=second\r\n" + Slot(0, c.osId == Win95 ? 27 : 36));
        std::string ini = c.osId == Win95 ? zevtest::Win95SetupIni("KORVOpci") : SetupIni("R3pci");
        if (c.debug) ini.insert(ini.find("Sections"), "Debug=1\r\n");
        TestMedium medium(c.osId, ini);
        ASSERT_TRUE(medium.Info().CIniInfo::GetInformation(medium.IniPath().c_str()));
        medium.Info().ClearErrorID();
        medium.Info().InitRegistryInfo();
        EXPECT_EQ(c.result, medium.Info().InitCurrentCards(nullptr));
        EXPECT_EQ(c.errorId, medium.Info().GetErrorID());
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
    const struct { const char* protocolValue; int protocol; } cases[] = {
        {"DSS1 6", Proto1TR6}, {"DSS1", ProtoNone}, {"NI1 3", ProtoNI1}, {"x 9", ProtoNone}, {"5", Proto5ESS},
        {"1TR6", ProtoNone},  // a digit that ends the name is no protocol number
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.protocolValue);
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
    Simulation simulation(kNoRegistry + Slot(0, 36) + "[Slot1]\r\nType=36\r\nIoBase=0x320\r\nIrq=10\r\nDisabled=1\r\n");
    TestMedium medium(WinNT40, SetupIni("R3pci"));
    ASSERT_EQ(1, medium.Read());
    CControllerInfo& info = medium.Info();
    EXPECT_EQ(StateDisabled, info.CurrentCards[1].State);
    EXPECT_EQ(StateDefault, info.CurrentCards[2].State);
    // No record is New: the current controller is record 0.
    EXPECT_EQ(0, info.AktController);
    EXPECT_EQ(0x300, info.BaseAddress);
    EXPECT_EQ(2, info.GetNumOfActivatedCtrl());
}

TEST(ControllerDetection, LibraryMissingOrIncomplete)
{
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
    std::string key = std::string(info.RegSoft) + "\\1";
    HKEY handle;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                             &handle, nullptr));
    const char line[] = "DSS1 P2P";
    RegSetValueExA(handle, GetStringByID(2032), 0, REG_SZ, reinterpret_cast<const BYTE*>(line), sizeof line);
    RegCloseKey(handle);
    EXPECT_TRUE(info.InitCurrentCards(nullptr));
    EXPECT_EQ(ProtoP2P, info.CurrentCards[0].ServerProtocol);
    // A missing protocol value reads as an empty text, which names no protocol.
    EXPECT_EQ(ProtoNone, info.CurrentCards[0].Protocol);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, info.RegSoft);
}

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
        char text[256] = "old";
        EXPECT_EQ(c.result, medium.Info().GetHardInfo(2, &record, text));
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
    ASSERT_TRUE(medium.Info().GetHardInfo(1, &record, text));
    EXPECT_STREQ("3.1b", record.Revision);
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
        EXPECT_FALSE(medium.Info().GetHardInfo(0, &record, text));
        EXPECT_EQ(c.errorId, medium.Info().GetErrorID());
        EXPECT_EQ(std::string(GetStringByID(c.errorId)), text);
    }
}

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
        medium.Info().SetErrorID(77);
        char text[256] = "old";
        EXPECT_EQ(c.loaded, medium.Info().IsCtrlLoaded(1, text));
        EXPECT_EQ(c.textId ? std::string(GetStringByID(c.textId)) : std::string(), text);
        EXPECT_EQ(77, medium.Info().GetErrorID());  // the error ID is not touched
    }
}

}  // namespace
