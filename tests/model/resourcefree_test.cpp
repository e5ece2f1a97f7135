/*
 * Tests IsResourceFree(), which decides whether a port base or an interrupt can be given to a
 * controller of a certain type. Two sources count: the lists that QResOpen() builds from the
 * registry's resource map, and the values held by other controller records in CControllerInfo. The
 * type number, the last argument, sets how many ports are checked and whether a shared interrupt
 * is acceptable. A test therefore writes the map, sets up the medium and opens the lists before it
 * asks.
 */
#include <gtest/gtest.h>

#include "infra/environment.h"
#include "model/controllerinfo.h"
#include "model/resmap.h"
#include "resourcelist.h"
#include "scratchresmap.h"
#include "support/testmedium.h"

using zevtest::ResourceListBuilder;
using zevtest::ScratchResourceMap;
using zevtest::TestMedium;

namespace {

class ResourceFree : public ::testing::Test {
protected:
    void TearDown() override { QResClose(); }
    ScratchResourceMap map;
};

TEST_F(ResourceFree, PortRangesOfTheResourceMap)
{
    ASSERT_TRUE(map.Write("Serial\\Port", ".Raw", ResourceListBuilder().Count(1).Full(1).Port(1, 0x2F8, 8).Bytes()));
    ASSERT_TRUE(map.Write("Other\\Card", ".Raw", ResourceListBuilder().Count(1).Full(1).Port(1, 0x3A0, 8).Bytes()));
    TestMedium medium(WinNT40);
    ASSERT_EQ(0, QResOpen());
    EXPECT_TRUE(IsResourceFree(ResourceIoBase, 0x300, 36));   // 0x300..0x31F does not touch 0x2F8..0x2FF
    EXPECT_FALSE(IsResourceFree(ResourceIoBase, 0x2E0, 36));  // 0x2E0..0x2FF does
    // Type 27 reaches the entry at 0x3A0, while type 17 stops right before it: 0x390 + 16
    // addresses end at 0x39F.
    EXPECT_FALSE(IsResourceFree(ResourceIoBase, 0x390, 27));
    EXPECT_TRUE(IsResourceFree(ResourceIoBase, 0x390, 17));   // passive PC Cards decode 16 addresses
}

TEST_F(ResourceFree, SharedInterruptsForTheTypesThatShare)
{
    ASSERT_TRUE(map.Write("Pci\\Card", ".Raw", ResourceListBuilder().Count(1).Full(1).Interrupt(3, 5).Bytes()));
    TestMedium medium(WinNT40);
    ASSERT_EQ(0, QResOpen());
    // The entry is marked as shared (3). Type 27 refuses it all the same, and type 36 accepts it.
    EXPECT_FALSE(IsResourceFree(ResourceInterrupt, 5, 27));
    EXPECT_TRUE(IsResourceFree(ResourceInterrupt, 5, 36));
    EXPECT_TRUE(IsResourceFree(ResourceInterrupt, 7, 27));
}

TEST_F(ResourceFree, TheSevenRangesOfTheE5Cards)
{
    TestMedium medium(WinNT40);
    ASSERT_EQ(0, QResOpen());
    EXPECT_TRUE(IsResourceFree(ResourceIoBase, 0x200, 24));
    // The lists do not follow the registry, so they are closed here and built anew once the card
    // is written.
    QResClose();
    // 0x200 + 0xC00 = 0xE00, 28 addresses long: one of the seven ranges
    ASSERT_TRUE(map.Write("Isa\\Card", ".Raw", ResourceListBuilder().Count(1).Full(1).Port(1, 0xE10, 2).Bytes()));
    ASSERT_EQ(0, QResOpen());
    EXPECT_FALSE(IsResourceFree(ResourceIoBase, 0x200, 24));
    EXPECT_TRUE(IsResourceFree(ResourceIoBase, 0x200, 32));   // other types decode 32 addresses only
    EXPECT_TRUE(medium.Log().Contains("QResIsIoSpaceAvailE5"));
}

TEST_F(ResourceFree, ValuesOfOtherControllerRecords)
{
    TestMedium medium(Win95, zevtest::Win95SetupIni("R3at"));
    CControllerInfo& info = medium.Info();
    // The record used is number 2, so the slot count has to be above 2 for it to be among the
    // slots.
    info.NumOfCtrlSlots = 4;
    info.CurrentCards[2].Present = 1;
    info.CurrentCards[2].IRQ = 5;
    info.CurrentCards[2].IOAddress = 0x340;
    // The lists are empty on Windows 95: only the records decide.
    EXPECT_FALSE(IsResourceFree(ResourceInterrupt, 5, 32));
    EXPECT_FALSE(IsResourceFree(ResourceIoBase, 0x340, 32));
    EXPECT_TRUE(IsResourceFree(ResourceIoBase, 0x300, 32));
    // The values stay in the record, but without Present they no longer block anything.
    info.CurrentCards[2].Present = 0;
    EXPECT_TRUE(IsResourceFree(ResourceInterrupt, 5, 32));
    EXPECT_FALSE(IsResourceFree(ResourceInterrupt, 0, 32));   // 0 is never free
    EXPECT_FALSE(IsResourceFree(2, 5, 32));                   // nor another kind
}

}  // namespace
