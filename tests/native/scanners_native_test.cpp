// The line scanners of the section lists, the resource list decoder and the safe message
// formatter, natively under the sanitizers, on hostile input: over-long lines, binary junk,
// lying counts, conversions that printf would read arguments for.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "infra/listscan.h"
#include "infra/safeformat.h"
#include "model/resdecode.h"

namespace {

// Consumes one draw for each character, after the caller has drawn the length, so a fixed seed
// gives the same texts in the same order on every run.
std::string RandomBytes(std::mt19937& random, size_t length)
{
    std::string text(length, '\0');
    for (char& c : text) c = static_cast<char>(1 + random() % 255);  // no zero: a C string
    return text;
}

TEST(NativeScanners, HostileLinesStayInTheirBuffers)
{
    std::mt19937 random(4711);
    // The fixed lines cover what random bytes seldom hit: one endless word, separators with
    // nothing between them, and numbers beyond the 32-bit range. The loop below adds 2000 random
    // lines of 0 to 699 bytes.
    std::vector<std::string> lines = {
        std::string(2000, 'x'),
        std::string(600, '=') + std::string(600, ','),
        "a=" + std::string(1000, 'b') + "," + std::string(1000, 'c') + ",9999999999999,1,1,1,1,1,-99999999999999",
        "=,,,,,,,,,,,,,,,,,,,,",
        ",,,,=",
    };
    for (int i = 0; i < 2000; ++i) lines.push_back(RandomBytes(random, random() % 700));
    for (const std::string& line : lines) {
        // The buffers are much smaller than most lines, so the scanners have to cut or refuse.
        char name[16];
        ScanFileNameLine(line.c_str(), name, sizeof name);
        ASSERT_LT(strlen(name), sizeof name);
        char key[8], value[8];
        ScanKeyValueLine(line.c_str(), key, sizeof key, value, sizeof value);
        ObjLineFields fields;
        ScanObjLine(line.c_str(), &fields);
        ASSERT_LT(strlen(fields.sourceName), sizeof fields.sourceName);
        ASSERT_LT(strlen(fields.targetName), sizeof fields.targetName);
        char pattern[32];
        MakeSectionPattern(line.c_str(), pattern, sizeof pattern);
        ASSERT_LT(strlen(pattern), sizeof pattern);
        // The results are dropped: here only the reads matter, which the sanitizers watch.
        IsSectionHeader(line.c_str(), pattern);
        IsSkippedLine(line.c_str());
    }
}

TEST(NativeScanners, ResourceListsThatLieAboutTheirSize)
{
    // The valid list has a head of 20 bytes and two descriptors of 16, so 52 bytes. The port
    // starts with the bytes F8 02, low byte first, which gives 0x2F8.
    std::mt19937 random(815);
    // A valid list: one full descriptor with a port and an interrupt.
    std::vector<unsigned char> valid = {1, 0, 0, 0,  1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 2, 0, 0, 0,
                                        1, 1, 0, 0, 0xF8, 2, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0,
                                        2, 3, 0, 0, 5, 0, 0, 0, 0x30, 0, 0, 0, 1, 0, 0, 0};
    DecodedResources out;
    ASSERT_TRUE(DecodeResourceList(valid.data(), valid.size(), &out));
    ASSERT_EQ(1u, out.ports.size());
    EXPECT_EQ(0x2F8u, out.ports[0].start);
    ASSERT_EQ(1u, out.interrupts.size());
    for (int i = 0; i < 5000; ++i) {
        std::vector<unsigned char> bytes = valid;
        int changes = 1 + random() % 6;
        for (int k = 0; k < changes; ++k) bytes[random() % bytes.size()] = static_cast<unsigned char>(random());
        // The new length is 0 to 52 bytes, so the uncut list occurs as well as the empty one,
        // which is passed as a null pointer.
        bytes.resize(random() % (bytes.size() + 1));
        // Copied into a buffer of exactly that size, so that reading past it is caught.
        std::vector<unsigned char> exact(bytes);
        DecodedResources decoded;
        DecodeResourceList(exact.empty() ? nullptr : exact.data(), exact.size(), &decoded);
        // A descriptor takes 16 bytes, so a count that lies must not yield more entries than the
        // bytes could hold: 52 bytes allow at most 4, an empty list at most 1.
        ASSERT_LE(decoded.ports.size() + decoded.interrupts.size(), exact.size() / 16 + 1);
    }
}

TEST(NativeScanners, SafeFormatTakesOnlyTheGivenArguments)
{
    char out[64];
    // Two arguments serve the first two conversions; %n, %p and the %s left without an argument
    // must come out as they stand.
    FormatMessageArgs(out, sizeof out, "%s and %d and %n %p %s %s", {"a", 7});
    EXPECT_STREQ("a and 7 and %n %p %s %s", out);
    // %% uses up no argument, so the four arguments still meet the four conversions in order.
    FormatMessageArgs(out, sizeof out, "%04u|%x|%%|%5s|%c", {7, 255, "ab", 'z'});
    EXPECT_STREQ("0007|ff|%|   ab|z", out);
    // A size of 8 leaves room for 7 characters and the terminator.
    FormatMessageArgs(out, 8, "%s", {"a long text that does not fit"});
    EXPECT_STREQ("a long ", out);
    // The width is far beyond the buffer and the text ends in a lone percent sign; only the bound
    // of the output is checked.
    FormatMessageArgs(out, sizeof out, "%999999999s%", {"x"});
    EXPECT_LT(strlen(out), sizeof out);
    std::mt19937 random(99);
    for (int i = 0; i < 2000; ++i) {
        std::string format = RandomBytes(random, random() % 200);
        char small[17];
        FormatMessageArgs(small, sizeof small, format.c_str(), {"text", 42, -1});
        ASSERT_LT(strlen(small), sizeof small);
    }
}

}  // namespace
