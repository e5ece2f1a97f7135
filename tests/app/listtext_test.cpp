// How the list boxes of the pages split their texts: the word wrapper and the report lines.
// Free of Win32 (widths come from a function): also built natively under the sanitizers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/listtext.h"

namespace {

// One unit per byte: the width of a piece is its length.
int ByteWidth(const char*, size_t length) { return static_cast<int>(length); }

bool LeadByte81(unsigned char byte) { return byte == 0x81; }

TEST(WrapText, CutsAtLineFeedsThenBlanksThenCharacters)
{
    const struct { const char* text; int width; std::vector<std::string> lines; } cases[] = {
        {"aaa bbb ccc", 7, {"aaa bbb", "ccc"}},
        {"aaa bbb ccc", 11, {"aaa bbb ccc"}},
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"one\ntwo three", 20, {"one", "two three"}},
        {"one two\nthree", 5, {"one", "two", "three"}},
        {"a\nb\nc", 20, {"a", "b", "c"}},          // every line feed ends a line
        {"para\r\n\r\nnext", 20, {"para", "", "next"}},
        {"end\n", 20, {"end", ""}},
        {"ab", 0, {"a", "b"}},                     // too narrow: a character a line
        {"", 10, {}},
        {" \t\r\n ", 10, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.width));
        WrappedText wrapped = WrapText(c.text, c.width, ByteWidth);
        EXPECT_EQ(c.lines, wrapped.lines);
        EXPECT_FALSE(wrapped.cut);
    }
    EXPECT_TRUE(WrapText(nullptr, 10, ByteWidth).lines.empty());
}

TEST(WrapText, WorksOnAtMost255CharactersOfTheText)
{
    std::string text(300, 'x');
    WrappedText wrapped = WrapText(text.c_str(), 100, ByteWidth);
    EXPECT_TRUE(wrapped.cut);
    size_t total = 0;
    for (const std::string& line : wrapped.lines) total += line.size();
    EXPECT_EQ(255u, total);
    EXPECT_FALSE(WrapText(std::string(255, 'x').c_str(), 100, ByteWidth).cut);
}

TEST(WrapText, NeverSplitsATwoByteCharacter)
{
    // Pairs 0x81 x: a cut one character before the end takes the whole pair.
    WrappedText wrapped = WrapText("\x81" "A" "\x81" "B" "\x81" "C", 3, ByteWidth, LeadByte81);
    EXPECT_EQ((std::vector<std::string>{"\x81" "A", "\x81" "B", "\x81" "C"}), wrapped.lines);
    // The working copy ends before a pair that would reach past 255 bytes.
    std::string text = std::string(254, 'x') + "\x81" "Y" + "zz";
    wrapped = WrapText(text.c_str(), 1000, ByteWidth, LeadByte81);
    EXPECT_TRUE(wrapped.cut);
    ASSERT_EQ(1u, wrapped.lines.size());
    EXPECT_EQ(std::string(254, 'x'), wrapped.lines[0]);
}

TEST(ReportListEntries, IndentsLinesAndDrawsSeparators)
{
    const std::string rule = "-----";
    const struct { const char* text; std::vector<std::string> entries; } cases[] = {
        {"Controller\t: 1\nSEPARATOR\nSerial\t: 7\n", {"    Controller\t: 1", rule, "    Serial\t: 7"}},
        {"A\n\nB", {"    A", "    ", "    B"}},
        {"before SEPARATOR after", {rule}},
        {"Last line without feed", {"    Last line without feed"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.entries, ReportListEntries(c.text, rule));
    }
    EXPECT_TRUE(ReportListEntries(nullptr, rule).empty());
}

}  // namespace
