#include <gtest/gtest.h>

#include <string>

#include "infra/environment.h"
#include "infra/msglookup.h"
#include "infra/textutil.h"
#include "model/controllerinfo.h"
#include "model/ctrltypes.h"
#include "support/testmedium.h"

using zevtest::TestMedium;

namespace {

// Key names are matched without regard to case, and 0 is the answer for an unknown or null name.
// Type 99 is in no row: its texts are empty, its bus class is 0, and it counts as passive.
TEST(TypeTable, LookupsByTypeId)
{
    CCtrlTypeTableNT table;
    ASSERT_TRUE(table.IsValid());
    EXPECT_EQ(36, table.FindTypeByKeyName("r3PCI"));
    EXPECT_EQ(0, table.FindTypeByKeyName("R3"));          // a display name, not a key name
    EXPECT_EQ(27, table.FindTypeByKeyName("korvopci"));
    EXPECT_EQ(0, table.FindTypeByKeyName(nullptr));
    EXPECT_STREQ("R3", table.GetBaseDisplayName(36));
    EXPECT_STREQ("", table.GetBaseDisplayName(99));
    EXPECT_STREQ("r3pciset.inf", table.GetInfFile(36));
    EXPECT_STREQ("kusbtst.exe", table.GetTestProgram(21));
    EXPECT_EQ(32, table.GetBaseTypeId(36));
    EXPECT_EQ(BusPcCard, table.GetBusClass(17));
    EXPECT_TRUE(table.IsPassive(99));
    EXPECT_FALSE(table.IsActive(99));
    EXPECT_EQ(0, table.GetBusClass(99));
    EXPECT_STREQ("r3cbase", table.GetBaseName(35));
    EXPECT_STREQ("", table.GetBaseName(99));
}

TEST(TypeTable, PropertiesOfEveryRow)
{
    // type: active, mobile, serial number, I/O and IRQ, serial link, PnP, hot-plug, NT parameter flag
    const struct { int type; bool p[7]; bool ntParam; } rows[] = {
        {16, {0, 0, 0, 1, 0, 0, 0}, 1}, {18, {0, 0, 1, 1, 0, 0, 0}, 1}, {17, {0, 0, 0, 1, 0, 0, 1}, 0},
        {21, {0, 0, 0, 0, 0, 0, 1}, 0}, {24, {0, 0, 0, 1, 0, 0, 0}, 1}, {26, {0, 0, 0, 1, 0, 1, 0}, 0},
        {27, {0, 0, 0, 1, 0, 1, 0}, 0}, {25, {0, 0, 0, 1, 0, 0, 1}, 0}, {32, {1, 0, 1, 1, 0, 0, 0}, 1},
        {36, {1, 0, 1, 1, 0, 1, 0}, 0}, {35, {1, 0, 1, 1, 0, 1, 0}, 0}, {38, {1, 0, 1, 0, 0, 0, 1}, 0},
        {90, {0, 0, 0, 0, 1, 0, 0}, 1},
    };
    CCtrlTypeTableNT nt;
    CCtrlTypeTable95 w95;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(row.p[0], nt.IsActive(row.type));
        EXPECT_EQ(row.p[1], nt.IsMobile(row.type));
        EXPECT_EQ(row.p[2], nt.HasSerialNumber(row.type));
        EXPECT_EQ(row.p[3], nt.HasIoAndIrq(row.type));
        EXPECT_EQ(row.p[4], nt.IsSerialLink(row.type));
        EXPECT_EQ(row.p[5], nt.IsPnP(row.type));
        EXPECT_EQ(row.p[6], nt.IsHotPlug(row.type));
        EXPECT_EQ(row.ntParam, nt.GetNtParamFlag(row.type));
        EXPECT_FALSE(nt.HasNtCardId(row.type));
        // The Windows 95 table answers false even for the rows whose NT flag is 1, such as type
        // 16; the base names of both tables agree.
        EXPECT_FALSE(w95.GetNtParamFlag(row.type));
        EXPECT_STREQ(nt.GetBaseName(row.type), w95.GetBaseName(row.type));
    }
}

TEST(TypeTable, TypesWithAProperty)
{
    CCtrlTypeTableNT table;
    // The list belongs to the caller and is released with DeleteTypeList. Its types come in the
    // order of the rows above: 32, 36, 35, 38.
    CTypeList* active = table.GetTypesWithFlag(PropActive, 1);
    ASSERT_NE(nullptr, active);
    EXPECT_EQ(std::vector<int>({32, 36, 35, 38}), std::vector<int>(active->types, active->types + active->count));
    DeleteTypeList(active);
    // No type is mobile, and an empty result is a null pointer and not a list with count 0, so
    // callers must test for null before they read it.
    EXPECT_EQ(nullptr, table.GetTypesWithFlag(PropMobile, 1));
    CTypeList* passive = table.GetPassiveTypes();
    ASSERT_NE(nullptr, passive);
    // Four of the 13 types are active, which leaves nine.
    EXPECT_EQ(9, passive->count);
    EXPECT_EQ(16, passive->types[0]);
    DeleteTypeList(passive);
}

// Types without a bus enumerator of their own, such as 24 and 90, share the root entry, while an
// unknown type gives an empty string and not null.
TEST(TypeTable, EnumeratorsOfTheWindows95Variant)
{
    CCtrlTypeTable95 table;
    EXPECT_STREQ("pci", table.GetHardwareRoot(27));
    EXPECT_STREQ("root\\zevisdn", table.GetHardwareRoot(24));
    EXPECT_STREQ("root\\zevisdn", table.GetHardwareRoot(90));
    EXPECT_STREQ("pcmcia", table.GetHardwareRoot(35));
    EXPECT_STREQ("", table.GetHardwareRoot(99));
}

TEST(Protocols, ParseNamesInTheirOrder)
{
    // The names are searched inside the text with regard to case, so "x 5ESS y" matches and "dss1"
    // does not. Where several names fit, the order decides: "1TR6 P2M" gives the line type, and
    // "DIG64S2" and "DoubleDIG64S" must be tried before the "DIG64S" they contain.
    const struct { const char* text; int protocol; } cases[] = {
        {"1TR6 P2M", ProtoP2M}, {"DSS1 P2P", ProtoP2P}, {"DIG64S2", ProtoDIG64S2}, {"DoubleDIG64S", ProtoDoubleDIG64S},
        {"DIG64S", ProtoDIG64S}, {"dss1", ProtoNone}, {"", ProtoNone}, {"DSS1", ProtoDSS1}, {"NI1", ProtoNI1},
        {"x 5ESS y", Proto5ESS}, {"DIGS02/TS02", ProtoDIGS02}, {"LEASEDLINE", ProtoLeasedLine}, {"GSM", ProtoGSM},
    };
    for (const auto& c : cases) EXPECT_EQ(c.protocol, ParseProtocolName(c.text)) << c.text;
    EXPECT_EQ(ProtoNone, ParseProtocolName(nullptr));
}

TEST(Protocols, NamesAndPairs)
{
    // The second protocol is appended when it is a line type such as P2M; a leased line as the
    // second protocol replaces the first name altogether.
    EXPECT_STREQ("DSS1 P2M", GetProtocolPairName(ProtoDSS1, ProtoP2M));
    EXPECT_STREQ("LEASEDLINE", GetProtocolPairName(ProtoDSS1, ProtoLeasedLine));
    EXPECT_STREQ("DIGS01/TS01", GetProtocolPairName(ProtoNI1, ProtoDIGS01));
    EXPECT_STREQ("unbekannt", GetProtocolName(ProtoNone));
    EXPECT_STREQ("unbekannt", GetProtocolName(-1));
    EXPECT_STREQ("DIGS02/TS02", GetProtocolName(15));
    // The plain numbers pin the range: 10 and 15 are leased lines, 9 is not. Renumbering the
    // protocols would break this.
    EXPECT_TRUE(IsLeasedLineProtocol(10));
    EXPECT_TRUE(IsLeasedLineProtocol(15));
    EXPECT_FALSE(IsLeasedLineProtocol(9));
}

TEST(Protocols, DisplayNamesComeFromTheMessageTable)
{
    TestMedium medium(WinNT40);
    // P2P is a line type and has no display name as a protocol, yet GetLineTypeText below has a
    // text for it.
    EXPECT_STREQ("unbekannt", GetProtocolDisplayName(ProtoP2P));
    EXPECT_STREQ("unbekannt", GetProtocolDisplayName(-3));
    EXPECT_STREQ("1TR6", GetProtocolDisplayName(Proto1TR6));
    EXPECT_EQ(std::string(GetStringByID(71)), GetProtocolDisplayName(ProtoDIG64S));
    EXPECT_EQ(std::string(GetStringByID(69)), GetProtocolDisplayName(ProtoDIGS02));
    EXPECT_EQ(std::string(GetStringByID(55)), GetLineTypeText(ProtoP2M));
    EXPECT_EQ(std::string(GetStringByID(54)), GetLineTypeText(ProtoP2P));
    EXPECT_EQ(std::string(GetStringByID(56)), GetLineTypeText(ProtoDIG64S));
    EXPECT_EQ(std::string(GetStringByID(61)), GetChannelText(ProtoNone));
    EXPECT_EQ(std::string(GetStringByID(62)), GetChannelText(ProtoDIGS01));
    // A protocol without a channel text gives an empty string here, not "unbekannt".
    EXPECT_STREQ("", GetChannelText(ProtoCT1));
}

TEST(FileNames, FirmwareAndDriverFiles)
{
    TestMedium medium(WinNT40);
    ASSERT_TRUE(medium.Read());
    // For the active cards the protocol changes the file name and the extension stays t4. For the
    // passive cards it changes the extension, as in kbase.usa, and DSS1 falls back to the driver
    // file itself.
    EXPECT_STREQ("r3usa.t4", GetFirmwareFileName(36, ProtoNI1));
    EXPECT_STREQ("r3tr6.t4", GetFirmwareFileName(32, Proto1TR6));
    EXPECT_STREQ("r3.t4", GetFirmwareFileName(36, ProtoDSS1));
    EXPECT_STREQ("kbase.usa", GetFirmwareFileName(24, Proto5ESS));
    EXPECT_STREQ("kpcibase.tr6", GetFirmwareFileName(27, Proto1TR6));
    EXPECT_STREQ("kpcibase.sys", GetFirmwareFileName(27, ProtoDSS1));  // the driver extension of sys drivers
    EXPECT_STREQ("kpcibase.sys", GetDriverFileName(27, 2));
    EXPECT_STREQ("r3cbase.sys", GetDriverFileName(36, 0));   // 0: the kind of setup.ini
    // Windows NT names a controller by its index plus one, so index 2 becomes "3"; the Windows 95
    // test below gets the index itself, padded to four digits.
    EXPECT_STREQ("3", MakeCtrlName(0, 2));
    EXPECT_STREQ("readme.wri", GetMessageText(5006));
    EXPECT_STREQ("r3test.exe", GetMessageText(5005));        // the test program of the current type
}

TEST(FileNames, Windows95Variants)
{
    TestMedium medium(Win98, zevtest::Win95SetupIni("KORVOpci"));
    ASSERT_TRUE(medium.Read());
    // Kind 2 has no extension on Windows 95, although the same call gives kpcibase.sys on Windows
    // NT.
    EXPECT_STREQ("kpcibase", GetDriverFileName(27, 2));
    EXPECT_STREQ("kpcibase.vxd", GetDriverFileName(27, 1));
    EXPECT_STREQ("kpcibase.sys", GetDriverFileName(27, 3));
    EXPECT_STREQ("kpcibase.vxd", GetFirmwareFileName(27, ProtoDSS1));
    EXPECT_STREQ("0002", MakeCtrlName(0, 2));
    EXPECT_STREQ("readme.doc", GetMessageText(5006));
}

TEST(DisplayName, TitleOfAController)
{
    TestMedium medium(WinNT40);
    ASSERT_TRUE(medium.Read());
    std::string maker = GetStringByID(2020);
    EXPECT_EQ(maker + " ISDN-Controller KORVO!Card PCI", GetCtrlDisplayName(27));
    EXPECT_EQ("Nordel DataLink", std::string(GetCtrlDisplayName(90)));  // the serial link: its name alone
    // A title in m_MainText takes the place of the one composed from maker and card name, even for
    // the type checked just above.
    CopyText(medium.Info().m_MainText, sizeof medium.Info().m_MainText, "My Title");
    EXPECT_STREQ("My Title", GetCtrlDisplayName(27));
}

}  // namespace
