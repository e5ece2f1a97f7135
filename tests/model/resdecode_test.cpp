/*
 * Tests DecodeResourceList(), which turns the bytes of a resource list into port ranges and
 * interrupts and reports whether the list was whole. ResourceListBuilder lays out the bytes: a
 * 4-byte count, then full descriptors with a 16-byte header and 16 bytes for each partial
 * descriptor. Most tests go through DecodeWithTrap(), which decodes the same bytes in two memory
 * settings and compares the outcomes. Cut lists and false counts must yield the entries before the
 * break and nothing from behind it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "model/resdecode.h"
#include "model/resourcelist.h"

using zevtest::ResourceListBuilder;

// Comparison and printing of decoded entries, found by argument-dependent lookup (global namespace).
bool operator==(const ResPortRange& a, const ResPortRange& b)
{
    return a.shareDisposition == b.shareDisposition && a.start == b.start && a.length == b.length;
}
bool operator==(const ResInterrupt& a, const ResInterrupt& b)
{
    return a.shareDisposition == b.shareDisposition && a.level == b.level;
}
// The cast makes the share value print as a number; a one-byte type would come out as a character.
void PrintTo(const ResPortRange& p, std::ostream* os)
{
    *os << "port{share " << int(p.shareDisposition) << ", 0x" << std::hex << p.start << ", 0x" << p.length << "}";
}
void PrintTo(const ResInterrupt& i, std::ostream* os)
{
    *os << "irq{share " << int(i.shareDisposition) << ", " << i.level << "}";
}

namespace {

// Decodes bytes that are followed in memory by a valid-looking port descriptor at 0xBAD: a
// decoder that reads past the end finds it. The bytes are decoded once more from a heap block of
// exactly their size, where the native build's address sanitizer stops any read past them, even
// one that changes no result.
struct Decoded {
    // False when the bytes end before all announced descriptors were read; found may still hold
    // entries then.
    bool whole;
    DecodedResources found;
};
Decoded DecodeWithTrap(const std::vector<unsigned char>& bytes)
{
    ResourceListBuilder trap;
    // Two bare descriptors serve both kinds of overrun. A decoder expecting a partial descriptor
    // meets the port at once. One expecting a full header takes the first 16 bytes for it, reads
    // the length 0xBAD as the partial count, and then meets the second port.
    trap.Port(1, 0xBAD, 0xBAD).Port(1, 0xBAD, 0xBAD);
    std::vector<unsigned char> memory(bytes);
    memory.insert(memory.end(), trap.Bytes().begin(), trap.Bytes().end());
    Decoded d;
    // The size passed is that of the bytes alone, so the trap lies outside what the decoder may
    // read.
    d.whole = DecodeResourceList(memory.data(), bytes.size(), &d.found);

    // An empty vector may return a null data pointer, which must not go to memcpy.
    if (!bytes.empty()) {
        std::unique_ptr<unsigned char[]> exact(new unsigned char[bytes.size()]);
        std::memcpy(exact.get(), bytes.data(), bytes.size());
        DecodedResources again;
        EXPECT_EQ(d.whole, DecodeResourceList(exact.get(), bytes.size(), &again));
        EXPECT_EQ(d.found.ports.size(), again.ports.size());
        EXPECT_EQ(d.found.interrupts.size(), again.interrupts.size());
    }
    return d;
}

TEST(ResDecode, PortInterruptAndSkippedMemoryDescriptor)
{
    ResourceListBuilder list;
    // The memory descriptor counts among the three and has to be stepped over by its 16 bytes, or
    // the interrupt behind it is lost. Vector 0x35 and affinity 1 do not appear in the result.
    list.Count(1).Full(3).Port(1, 0x2F8, 8).Memory(1, 0xD0000, 0x1000).Interrupt(3, 5, 0x35, 1);
    Decoded d = DecodeWithTrap(list.Bytes());
    EXPECT_TRUE(d.whole);
    EXPECT_EQ((std::vector<ResPortRange>{{1, 0x2F8, 8}}), d.found.ports);
    EXPECT_EQ((std::vector<ResInterrupt>{{3, 5}}), d.found.interrupts);
}

TEST(ResDecode, TwoFullDescriptorsFollowEachOtherDirectly)
{
    ResourceListBuilder list;
    // The second header starts at byte 4 + 16 + 2 * 16 = 52, without padding. Its interface type 5
    // and bus 1 change nothing in the result.
    list.Count(2)
        .Full(2).Port(1, 0x3F8, 8).Interrupt(1, 4)
        .Full(3, 5, 1).Memory(2, 0xC8000, 0x4000).Port(3, 0x1000, 0x20).Interrupt(3, 11);
    Decoded d = DecodeWithTrap(list.Bytes());
    EXPECT_TRUE(d.whole);
    EXPECT_EQ((std::vector<ResPortRange>{{1, 0x3F8, 8}, {3, 0x1000, 0x20}}), d.found.ports);
    EXPECT_EQ((std::vector<ResInterrupt>{{1, 4}, {3, 11}}), d.found.interrupts);
}

TEST(ResDecode, StartKeepsTheLowHalfAndEmptyListsAreWhole)
{
    ResourceListBuilder list;
    // The start needs 33 bits; its upper half, 1, is dropped and 0x300 remains. The second
    // descriptor announces no entries and still counts as read.
    list.Count(2).Full(1).Port(1, 0x100000300ull, 0x10).Full(0);
    Decoded d = DecodeWithTrap(list.Bytes());
    EXPECT_TRUE(d.whole);
    EXPECT_EQ((std::vector<ResPortRange>{{1, 0x300, 0x10}}), d.found.ports);

    ResourceListBuilder none;
    none.Count(0);
    d = DecodeWithTrap(none.Bytes());
    EXPECT_TRUE(d.whole);
    EXPECT_TRUE(d.found.ports.empty());
}

TEST(ResDecode, ReadsUnalignedData)
{
    ResourceListBuilder list;
    // All bytes of start and length differ, so a swapped or shifted byte shows up in the result.
    list.Count(1).Full(1).Port(1, 0x12345678, 0x9ABCDEF0);
    for (size_t offset = 1; offset < 4; ++offset) {
        SCOPED_TRACE(offset);
        std::vector<unsigned char> memory(offset, 0xEE);
        memory.insert(memory.end(), list.Bytes().begin(), list.Bytes().end());
        DecodedResources found;
        EXPECT_TRUE(DecodeResourceList(memory.data() + offset, list.Bytes().size(), &found));
        EXPECT_EQ((std::vector<ResPortRange>{{1, 0x12345678, 0x9ABCDEF0}}), found.ports);
    }
}

TEST(ResDecode, CutAndLyingListsStopAtTheEndOfTheBytes)
{
    ResourceListBuilder valid;  // 4 + 16 + 2 * 16 = 52 bytes
    valid.Count(1).Full(2).Port(1, 0x220, 0x10).Interrupt(1, 7);

    ResourceListBuilder tooManyFull;  // claims 3 full descriptors, holds 1
    tooManyFull.Count(3).Full(1).Port(1, 0x220, 0x10);
    ResourceListBuilder hugeFull;
    hugeFull.Count(0xFFFFFFFF).Full(1).Port(1, 0x220, 0x10);
    ResourceListBuilder tooManyPartial;  // claims 5 partial descriptors, holds 1
    tooManyPartial.Count(1).Full(5).Port(1, 0x220, 0x10);
    ResourceListBuilder hugePartial;
    // Counts like this must not be multiplied in 32 bits: 20 + 16 * 0xFFFFFFFF wraps to 4, which
    // would seem to fit into the 36 bytes there are.
    hugePartial.Count(1).Full(0xFFFFFFFF).Interrupt(1, 7);

    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        size_t ports, interrupts;
    } cases[] = {
        {"zero length", {}, 0, 0},
        {"count cut", valid.Cut(3), 0, 0},
        {"inside the full header", valid.Cut(4 + 10), 0, 0},
        {"header without partials", valid.Cut(4 + 16), 0, 0},
        {"inside the first partial", valid.Cut(4 + 16 + 15), 0, 0},
        {"inside the second partial", valid.Cut(4 + 16 + 16 + 8), 1, 0},
        {"full count too big", tooManyFull.Bytes(), 1, 0},
        {"full count 0xFFFFFFFF", hugeFull.Bytes(), 1, 0},
        {"partial count too big", tooManyPartial.Bytes(), 1, 0},
        {"partial count 0xFFFFFFFF", hugePartial.Bytes(), 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Decoded d = DecodeWithTrap(c.bytes);
        // A false result does not empty the output. Cut to 44 bytes, the valid list still gives
        // its port, which ends at byte 36, but not the interrupt, which has 8 of its 16 bytes.
        EXPECT_FALSE(d.whole);
        EXPECT_EQ(c.ports, d.found.ports.size());
        EXPECT_EQ(c.interrupts, d.found.interrupts.size());
        for (const ResPortRange& p : d.found.ports) EXPECT_NE(0xBADu, p.start);
    }
}

TEST(ResDecode, NoDataOrNoOutput)
{
    DecodedResources found;
    EXPECT_FALSE(DecodeResourceList(nullptr, 100, &found));
    EXPECT_TRUE(found.ports.empty());
    // Four zero bytes are a whole list with count 0, so the refusal comes from the missing output.
    unsigned char zero[4] = {};
    EXPECT_FALSE(DecodeResourceList(zero, sizeof zero, nullptr));
}

TEST(ResDecode, AppendsToWhatTheOutputHolds)
{
    ResourceListBuilder list;
    list.Count(1).Full(1).Port(1, 0x300, 8);
    DecodedResources found;
    DecodeResourceList(list.Bytes().data(), list.Bytes().size(), &found);
    DecodeResourceList(list.Bytes().data(), list.Bytes().size(), &found);
    EXPECT_EQ(2u, found.ports.size());
}

}  // namespace
