/*
 * Tests the resource map reader: QResOpen() walks the registry's resource map and fills two linked
 * lists, port ranges and interrupts, and the QResIs...Avail functions answer from these lists. A
 * test writes keys through ScratchResourceMap first and opens afterwards, because an entry written
 * later is not seen until the next open. The lists are shared by all tests, so the fixture closes
 * them after each one. Owners are compared as full key paths, and the log lines are checked word
 * for word because they show which ranges were asked and in what order.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/resmap.h"
#include "model/resourcelist.h"
#include "model/scratchresmap.h"
#include "support/testutil.h"

using zevtest::CapturedLog;
using zevtest::ResourceListBuilder;
using zevtest::ScratchResourceMap;
using zevtest::SplitLines;

namespace {

// A complete registry value with one full descriptor and a single port range. Share 1 stands for
// exclusive use and 3 for shared use, as in the Windows resource descriptors.
std::vector<unsigned char> PortList(uint8_t share, uint32_t start, uint32_t length)
{
    ResourceListBuilder list;
    list.Count(1).Full(1).Port(share, start, length);
    return list.Bytes();
}

std::vector<unsigned char> InterruptList(uint8_t share, uint32_t level)
{
    ResourceListBuilder list;
    list.Count(1).Full(1).Interrupt(share, level);
    return list.Bytes();
}

size_t CountIoRanges()
{
    size_t n = 0;
    for (const QResIoRange* e = QResFirstIoRange(); e; e = e->next) ++n;
    return n;
}

size_t CountInterrupts()
{
    size_t n = 0;
    for (const QResInterrupt* e = QResFirstInterrupt(); e; e = e->next) ++n;
    return n;
}

// The log's lines after the opening line.
std::vector<std::string> LogLines(const CapturedLog& log)
{
    std::vector<std::string> lines = SplitLines(log.Text());
    // An empty log has no opening line to drop, and erasing from an empty vector is undefined.
    if (!lines.empty()) lines.erase(lines.begin());
    return lines;
}

class ResMapTest : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, so entries of a broken test do not reach the next one.
    void TearDown() override { QResClose(); }
    ScratchResourceMap map;
};

TEST_F(ResMapTest, IoRangeOverlapAndOwner)
{
    ASSERT_TRUE(map.Write("Serial", "\\Device\\Serial1.Raw", PortList(1, 0x2F8, 8)));
    ASSERT_TRUE(map.Write("Card", "\\Device\\Card0.Raw", PortList(1, 0x310, 8)));
    // Start plus length is exactly 4 GB, which is 0 in 32 bits. A comparison of end addresses in
    // 32 bits would miss this entry.
    ASSERT_TRUE(map.Write("Top", "\\Device\\Top.Raw", PortList(1, 0xFFFFFFF8, 8)));
    ASSERT_EQ(0, QResOpen());
    const std::string serial = map.Path("Serial"), card = map.Path("Card"), top = map.Path("Top");

    // Two ranges collide when each starts no later than the other's last address. 0x2F0 with
    // length 8 ends at 0x2F7 and is free; with length 9 it reaches 0x2F8 and meets the Serial
    // entry.
    struct Case { uint32_t base, length; bool free; std::string owner; } cases[] = {
        {0x300, 0x20, false, card},     // 0x310 lies inside 0x300..0x31F
        {0x2F0, 8, true, ""},           // ends right before 0x2F8
        {0x2F0, 9, false, serial},      // its last address is 0x2F8
        {0x2FF, 1, false, serial},
        {0x300, 0x10, true, ""},        // between the two ranges
        {0x318, 8, true, ""},           // right after 0x310..0x317
        {0x317, 1, false, card},
        {0xFFFFFFF0, 0x10, false, top}, // the top entry ends at 4 GB: sums must not wrap to 0
        {0xFFFFFFF0, 8, true, ""},
        {0xFFFFFFF0, 0x20, false, top},
        {0x0, 0x10, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.base << "/" << c.length);
        // The preset text shows that a free range leaves the owner buffer alone.
        char owner[kQResOwnerSize] = "untouched";
        EXPECT_EQ(c.free, QResIsIoSpaceAvail(c.base, c.length, false, owner, sizeof owner));
        EXPECT_EQ(c.free ? std::string("untouched") : c.owner, owner);
    }
}

TEST_F(ResMapTest, IoRangeLogLines)
{
    ASSERT_TRUE(map.Write("Card", "\\Device\\Card0.Raw", PortList(1, 0x310, 8)));
    ASSERT_EQ(0, QResOpen());
    // Capturing starts after QResOpen(), so the open's own line is not among those compared.
    CapturedLog log;
    // The caller may do without the owner by passing null and 0; the log line names it all the
    // same.
    EXPECT_FALSE(QResIsIoSpaceAvail(0x300, 0x20, false, nullptr, 0));
    EXPECT_TRUE(QResIsIoSpaceAvail(0x2F8, 8, false, nullptr, 0));
    // Base and length are logged in lower-case hex without a prefix: 0x20 appears as 20, not as
    // 32.
    std::vector<std::string> expected = {"QResIsIoSpaceAvail: 300, 20 belegt: " + map.Path("Card"),
                                         "QResIsIoSpaceAvail: 2f8, 8 frei"};
    EXPECT_EQ(expected, LogLines(log));
}

TEST_F(ResMapTest, SharedEntriesBlockOnlyWithoutAllowShared)
{
    ASSERT_TRUE(map.Write("Shared", "\\Device\\A.Raw", InterruptList(3, 5)));
    ASSERT_TRUE(map.Write("Exclusive", "\\Device\\B.Raw", InterruptList(1, 7)));
    ASSERT_TRUE(map.Write("SharedPorts", "\\Device\\C.Raw", PortList(3, 0x2A0, 0x10)));
    ASSERT_EQ(0, QResOpen());
    CapturedLog log;
    char owner[kQResOwnerSize] = "";
    EXPECT_FALSE(QResIsInterruptAvail(5, false, owner, sizeof owner));
    EXPECT_EQ(map.Path("Shared"), owner);
    // The same interrupt 5 that was refused above is granted once sharing is allowed. Interrupt 7
    // below stays refused, because its entry is exclusive.
    EXPECT_TRUE(QResIsInterruptAvail(5, true, owner, sizeof owner));
    EXPECT_FALSE(QResIsInterruptAvail(7, true, nullptr, 0));
    EXPECT_TRUE(QResIsInterruptAvail(9, false, nullptr, 0));
    EXPECT_FALSE(QResIsIoSpaceAvail(0x2A0, 0x20, false, nullptr, 0));
    EXPECT_TRUE(QResIsIoSpaceAvail(0x2A0, 0x20, true, nullptr, 0));
    std::vector<std::string> lines = LogLines(log);
    // Guards the four indexed reads below. The port queries made after the interrupt queries add
    // further lines, so the count is not compared exactly.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ("QResIsInterruptAvail: 5 belegt: " + map.Path("Shared"), lines[0]);
    EXPECT_EQ("QResIsInterruptAvail: 5 frei", lines[1]);
    EXPECT_EQ("QResIsInterruptAvail: 7 belegt: " + map.Path("Exclusive"), lines[2]);
    EXPECT_EQ("QResIsInterruptAvail: 9 frei", lines[3]);
}

TEST_F(ResMapTest, E5ChecksTheSevenRangesInOrder)
{
    // 0x610 lies in the fourth range, 0x600 (28 addresses), when the base is 0x200.
    ASSERT_TRUE(map.Write("Taken", "\\Device\\T.Raw", PortList(1, 0x610, 4)));
    ASSERT_EQ(0, QResOpen());
    {
        // The block ends this capture before the second one starts, so the two logs stay apart.
        CapturedLog log;
        char owner[kQResOwnerSize] = "";
        EXPECT_FALSE(QResIsIoSpaceAvailE5(0x200, owner, sizeof owner));
        EXPECT_EQ(map.Path("Taken"), owner);
        // The search stops at the first taken range. The base 0x200 gets the offsets 0x1800,
        // 0x1000, 0x1400 and 0x400 in this order, and the last three ranges are not asked.
        std::vector<std::string> expected = {
            "QResIsIoSpaceAvailE5",
            "QResIsIoSpaceAvail: 1a00, 4 frei",
            "QResIsIoSpaceAvail: 1200, 1f frei",
            "QResIsIoSpaceAvail: 1600, 1c frei",
            "QResIsIoSpaceAvail: 600, 1c belegt: " + map.Path("Taken"),
        };
        EXPECT_EQ(expected, LogLines(log));
    }
    // Moved to 0x61C, right behind the fourth range, it blocks nothing.
    map.Remove();
    // The fourth range covers 0x600 to 0x600 + 0x1C - 1 = 0x61B, so an entry at 0x61C just misses
    // it and the search runs through all seven.
    ASSERT_TRUE(map.Write("Taken", "\\Device\\T.Raw", PortList(1, 0x61C, 4)));
    // The lists still hold the removed entry until this open rebuilds them.
    ASSERT_EQ(0, QResOpen());
    CapturedLog log;
    EXPECT_TRUE(QResIsIoSpaceAvailE5(0x200, nullptr, 0));
    std::vector<std::string> expected = {
        "QResIsIoSpaceAvailE5",
        "QResIsIoSpaceAvail: 1a00, 4 frei",
        "QResIsIoSpaceAvail: 1200, 1f frei",
        "QResIsIoSpaceAvail: 1600, 1c frei",
        "QResIsIoSpaceAvail: 600, 1c frei",
        "QResIsIoSpaceAvail: a00, 1f frei",
        "QResIsIoSpaceAvail: e00, 1c frei",
        "QResIsIoSpaceAvail: 200, 1f frei",
    };
    EXPECT_EQ(expected, LogLines(log));
    // A shared entry blocks the E5 ranges as well: they never allow sharing.
    map.Remove();
    // One shared address at the base itself, which is checked last, is enough to refuse the card.
    ASSERT_TRUE(map.Write("Shared", "\\Device\\S.Raw", PortList(3, 0x200, 1)));
    ASSERT_EQ(0, QResOpen());
    EXPECT_FALSE(QResIsIoSpaceAvailE5(0x200, nullptr, 0));
}

TEST_F(ResMapTest, OnlyRawResourceListsOfKeysWithoutSubkeysAreRead)
{
    ASSERT_TRUE(map.Write("Parent", "\\Device\\P.Raw", PortList(1, 0x5000, 8)));   // has a subkey: not read
    ASSERT_TRUE(map.Write("Parent\\Child", "\\Device\\C.Raw", PortList(1, 0x6000, 8)));
    ASSERT_TRUE(map.Write("Leaf", "\\Device\\L.Translated", PortList(1, 0x7000, 8)));  // no ".Raw"
    ASSERT_TRUE(map.Write("Leaf", "\\Device\\L.Raw", PortList(1, 0x7100, 8), REG_BINARY));  // wrong type
    ASSERT_TRUE(map.Write("Leaf", "\\Device\\L.Raw.Extra", PortList(1, 0x7200, 8)));  // contains ".Raw"
    ASSERT_EQ(0, QResOpen());
    char owner[kQResOwnerSize] = "";
    // A free answer here means that the value was not read into the lists, as nothing else
    // occupies these addresses.
    EXPECT_TRUE(QResIsIoSpaceAvail(0x5000, 8, false, nullptr, 0));
    EXPECT_FALSE(QResIsIoSpaceAvail(0x6000, 8, false, owner, sizeof owner));
    EXPECT_EQ(map.Path("Parent\\Child"), owner);
    EXPECT_TRUE(QResIsIoSpaceAvail(0x7000, 8, false, nullptr, 0));
    EXPECT_TRUE(QResIsIoSpaceAvail(0x7100, 8, false, nullptr, 0));
    EXPECT_FALSE(QResIsIoSpaceAvail(0x7200, 8, false, nullptr, 0));
    // Just 0x6000 and 0x7200 were taken in. The count also catches an entry that the queries above
    // do not ask for.
    EXPECT_EQ(2u, CountIoRanges());
}

TEST_F(ResMapTest, AllDescriptorsOfAValueAndSeveralValuesOfAKey)
{
    ResourceListBuilder list;
    // Ports and interrupts alternate across two full descriptors, so the decoder has to sort them
    // into the two lists and go on past the first descriptor.
    list.Count(2).Full(2).Port(1, 0x3F8, 8).Interrupt(1, 4).Full(2).Port(1, 0x2E8, 8).Interrupt(1, 3);
    ASSERT_TRUE(map.Write("Serial", "\\Device\\Serial0.Raw", list.Bytes()));
    ASSERT_TRUE(map.Write("Serial", "\\Device\\Serial1.Raw", PortList(1, 0x2F8, 8)));
    ASSERT_EQ(0, QResOpen());
    std::vector<uint32_t> starts;
    for (const QResIoRange* e = QResFirstIoRange(); e; e = e->next) {
        starts.push_back(e->start);
        // The owner is the path of the key, not the value's name, so entries from both values
        // carry the same text.
        EXPECT_EQ(map.Path("Serial"), e->owner);
    }
    // Entries keep the order of reading: first the descriptors within Serial0.Raw, then the range
    // of Serial1.Raw. Adding at the head of the list would reverse this.
    EXPECT_EQ((std::vector<uint32_t>{0x3F8, 0x2E8, 0x2F8}), starts);
    std::vector<uint32_t> levels;
    for (const QResInterrupt* e = QResFirstInterrupt(); e; e = e->next) levels.push_back(e->level);
    EXPECT_EQ((std::vector<uint32_t>{4, 3}), levels);
}

TEST_F(ResMapTest, AValueLargerThanTheDataBufferEndsTheKeysValues)
{
    ResourceListBuilder big;
    big.Count(1).Full(64);
    // The ranges start 0x10 apart, from 0x8000 to 0x83F0. With the headers the value takes 1044
    // bytes.
    for (int i = 0; i < 64; ++i) big.Port(1, 0x8000 + 0x10 * i, 8);  // 4 + 16 + 1024 bytes
    ASSERT_TRUE(map.Write("Big", "\\Device\\A.Raw", big.Bytes()));
    ASSERT_TRUE(map.Write("Big", "\\Device\\B.Raw", PortList(1, 0x9000, 8)));
    ASSERT_TRUE(map.Write("Other", "\\Device\\C.Raw", PortList(1, 0x9100, 8)));
    ASSERT_EQ(0, QResOpen());
    // The oversized value is left out as a whole; not even its first range gets into the list.
    EXPECT_TRUE(QResIsIoSpaceAvail(0x8000, 8, false, nullptr, 0));
    // B.Raw would fit, but it comes after the oversized value in the same key and is lost with it.
    EXPECT_TRUE(QResIsIoSpaceAvail(0x9000, 8, false, nullptr, 0));
    EXPECT_FALSE(QResIsIoSpaceAvail(0x9100, 8, false, nullptr, 0));  // other keys are still read
}

TEST_F(ResMapTest, PathsBeyond255CharactersAndLongNamesAreNotWalked)
{
    // HARDWARE\RESOURCEMAP\ZevTest has 28 characters. With three levels of 70 it is 241 long,
    // and a fourth level of 70 (312) is not walked; its parent has a subkey, so it is not read.
    std::string level(70, 'k');
    std::string three = level + "\\" + level + "\\" + level;
    // The lengths are checked because the cases below rest on exact path lengths: 28 + 3 * 71 =
    // 241.
    ASSERT_EQ(241u, map.Path(three).size());
    ASSERT_TRUE(map.Write(three + "\\" + level, "\\Device\\D.Raw", PortList(1, 0xA000, 8)));
    // 255 characters exactly are walked, 257 are not.
    std::string at255 = "Near\\" + level + "\\" + level + "\\" + std::string(79, 'm');
    std::string at257 = "Nearer\\" + level + "\\" + level + "\\" + std::string(79, 'm');
    ASSERT_EQ(255u, map.Path(at255).size());
    ASSERT_EQ(257u, map.Path(at257).size());
    ASSERT_TRUE(map.Write(at255, "\\Device\\N.Raw", PortList(1, 0xA100, 8)));
    ASSERT_TRUE(map.Write(at257, "\\Device\\N.Raw", PortList(1, 0xA200, 8)));
    // A subkey name of 80 characters is skipped, the walk goes on with the next subkey, and the
    // parent counts as having subkeys even when that is its only one.
    const std::string longName(80, 'n');
    ASSERT_TRUE(map.Write("LongName", "\\Device\\P.Raw", PortList(1, 0xB000, 8)));
    ASSERT_TRUE(map.Write("LongName\\" + longName, "\\Device\\L.Raw", PortList(1, 0xB100, 8)));
    ASSERT_TRUE(map.Write("LongName\\zz", "\\Device\\L.Raw", PortList(1, 0xB200, 8)));  // after the long one
    ASSERT_TRUE(map.Write("OnlyLong", "\\Device\\P.Raw", PortList(1, 0xB300, 8)));
    ASSERT_TRUE(map.Write("OnlyLong\\" + longName, "\\Device\\L.Raw", PortList(1, 0xB400, 8)));
    ASSERT_EQ(0, QResOpen());
    // The deepest key is beyond the limit, and its parent has no entry to give, so the whole
    // branch adds nothing.
    EXPECT_TRUE(QResIsIoSpaceAvail(0xA000, 8, false, nullptr, 0));
    char owner[kQResOwnerSize] = "";
    // Four path parts of 4, 70, 70 and 79 characters with four backslashes make 227, and 28 more
    // give the 255 that are still walked.
    EXPECT_FALSE(QResIsIoSpaceAvail(0xA100, 8, false, owner, sizeof owner));
    EXPECT_EQ(map.Path(at255), owner);
    EXPECT_TRUE(QResIsIoSpaceAvail(0xA200, 8, false, nullptr, 0));
    EXPECT_TRUE(QResIsIoSpaceAvail(0xB000, 8, false, nullptr, 0));
    EXPECT_TRUE(QResIsIoSpaceAvail(0xB100, 8, false, nullptr, 0));
    // This one is found although the long name came before it, so a skipped name must not end the
    // walk over the subkeys.
    EXPECT_FALSE(QResIsIoSpaceAvail(0xB200, 8, false, nullptr, 0));
    // Its only subkey is skipped, yet the key is not treated as a leaf, and its own value stays
    // unread.
    EXPECT_TRUE(QResIsIoSpaceAvail(0xB300, 8, false, nullptr, 0));
    EXPECT_TRUE(QResIsIoSpaceAvail(0xB400, 8, false, nullptr, 0));
}

TEST_F(ResMapTest, OwnerIsCutToItsBuffer)
{
    ASSERT_TRUE(map.Write("Card", "\\Device\\Card0.Raw", PortList(1, 0x310, 8)));
    ASSERT_EQ(0, QResOpen());
    char owner[12];
    memset(owner, '#', sizeof owner);
    // The size passed is 8, less than the real 12, so the four bytes behind it can reveal an
    // overrun. Seven characters and the ending zero fit.
    EXPECT_FALSE(QResIsIoSpaceAvail(0x310, 1, false, owner, 8));
    EXPECT_STREQ("HARDWAR", owner);
    EXPECT_EQ('#', owner[8]);
}

TEST_F(ResMapTest, OpenAndCloseLogAndCloseEmptiesTheLists)
{
    ASSERT_TRUE(map.Write("Serial", "\\Device\\Serial1.Raw", PortList(1, 0x2F8, 8)));
    ASSERT_TRUE(map.Write("Irq", "\\Device\\I.Raw", InterruptList(1, 5)));
    CapturedLog log;
    ASSERT_EQ(0, QResOpen());
    // One entry of each kind is expected below; two would mean that the second open kept the
    // entries of the first.
    ASSERT_EQ(0, QResOpen());  // a second open starts over instead of adding
    EXPECT_EQ(1u, CountIoRanges());
    EXPECT_EQ(1u, CountInterrupts());
    QResClose();
    EXPECT_EQ(nullptr, QResFirstIoRange());
    EXPECT_EQ(nullptr, QResFirstInterrupt());
    // Once closed, queries answer from empty lists, so a range that was taken counts as free.
    // Callers have to ask before they close.
    EXPECT_TRUE(QResIsIoSpaceAvail(0x2F8, 8, false, nullptr, 0));
    EXPECT_TRUE(QResIsInterruptAvail(5, false, nullptr, 0));
    std::vector<std::string> lines = LogLines(log);
    ASSERT_GE(lines.size(), 3u);
    // The first three lines are compared, because the two queries after the close have logged
    // lines of their own.
    EXPECT_EQ((std::vector<std::string>{"QResOpen", "QResOpen", "QResClose"}),
              std::vector<std::string>(lines.begin(), lines.begin() + 3));
}

TEST_F(ResMapTest, MissingTreeGivesEmptyLists)
{
    map.Remove();
    // Entries from outside the test's own tree could fill the lists, and the checks for empty
    // lists would then say nothing.
    if (map.RootExisted()) GTEST_SKIP() << "the prefix has a resource map of its own";
    // A missing map is no error: the open returns 0, the same as when it finds entries.
    EXPECT_EQ(0, QResOpen());
    EXPECT_EQ(nullptr, QResFirstIoRange());
    EXPECT_EQ(nullptr, QResFirstInterrupt());
    EXPECT_TRUE(QResIsInterruptAvail(5, false, nullptr, 0));
}

}  // namespace
