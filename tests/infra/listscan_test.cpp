// The line scanners of the section lists: headers, comment lines and the three line formats.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "infra/listscan.h"

namespace {

// Runs the scanner functions of infra/listscan.h on literal strings, with no files and no fixture.
// A section name first becomes a bracketed lower-case pattern, and header lines are then matched
// against that pattern. The name, key/value and object scanners split a line into buffers supplied
// by the caller, so the cases also pin down what a buffer holds after a cut, a blank field or a
// failed scan. Return values matter as much as the texts: some blank results still count as
// success.
TEST(ListScan, SectionPatternIsLowerCaseWithoutBlanks)
{
    struct Case { const char* section; const char* pattern; } cases[] = {
        {"Files", "[files]"},
        {"Fi les", "[files]"},
        {" Extra\t\r\n", "[extra]"},
        {"WinSys32", "[winsys32]"},
        {"", "[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        char pattern[260];
        MakeSectionPattern(c.section, pattern, sizeof pattern);
        EXPECT_STREQ(c.pattern, pattern);
    }
}

TEST(ListScan, SectionPatternIsCutToItsBuffer)
{
    // The size passed is 6 although the array has 8 bytes. Five characters and the terminator fit,
    // so the closing bracket is lost, and the 'z' at index 6 shows that nothing is written past
    // the given size.
    char pattern[8];
    memset(pattern, 'z', sizeof pattern);
    MakeSectionPattern("LongSectionName", pattern, 6);
    EXPECT_STREQ("[long", pattern);
    EXPECT_EQ('z', pattern[6]);
}

TEST(ListScan, HeaderStandsAnywhereBeforeAComment)
{
    // The lines are lower case already, like the pattern. Since the brackets belong to the
    // pattern, "[files2]" and a bare "files" do not match.
    struct Case { const char* lowerLine; bool header; } cases[] = {
        {"[files]\n", true},
        {"  [files]\n", true},          // indented: still the header
        {"[files] ; the copy list\n", true},
        {"x=[files]\n", true},          // anywhere on the line
        {";[files]\n", false},          // commented out
        {"a.dll ; [files]\n", false},   // after a ';'
        {"[fi les]\n", false},          // blank inside the brackets
        {"[files2]\n", false},
        {"files\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lowerLine);
        EXPECT_EQ(c.header, IsSectionHeader(c.lowerLine, "[files]"));
    }
}

TEST(ListScan, BlankAndCommentLinesAreSkipped)
{
    // A header such as " [x]" is not skipped, so a reader has to test for headers separately.
    struct Case { const char* line; bool skipped; } cases[] = {
        {"\n", true}, {" \t\r\n", true}, {"", true}, {"; note\n", true}, {" \t;x\n", true},
        {"a.dll\n", false}, {"a.dll ; note\n", false}, {" [x]\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(c.skipped, IsSkippedLine(c.line));
    }
}

TEST(ListScan, FileNameLineGivesTheNameBeforeTheFirstComma)
{
    // Blanks go from inside the name too. A line that starts with a comma still succeeds and gives
    // an empty name, which callers must be ready for.
    struct Case { const char* line; const char* name; } cases[] = {
        {"ABC.DLL , 1\n", "ABC.DLL"},
        {"  my file.dll\r\n", "myfile.dll"},
        {"x.sys,,a,b", "x.sys"},
        {",1\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Filled beforehand so that the empty name expected for ",1" must really be written.
        char name[255] = "old";
        ASSERT_TRUE(ScanFileNameLine(c.line, name, sizeof name));
        EXPECT_STREQ(c.name, name);
    }
    // A failed scan, whether of a blank line or of null, leaves the caller's old text in place.
    char name[255] = "old";
    EXPECT_FALSE(ScanFileNameLine(" \t\r\n", name, sizeof name));
    EXPECT_FALSE(ScanFileNameLine(nullptr, name, sizeof name));
    EXPECT_STREQ("old", name);
}

TEST(ListScan, KeyValueLine)
{
    // The value ends at the first comma. An empty key is accepted, an empty value is not, and when
    // the value is blank the key is not handed out either.
    struct Case { const char* line; KeyValueScan result; const char* key; const char* value; } cases[] = {
        {"Key = Value , rest\n", KeyValueOk, "Key", "Value"},
        {"Bus Type=P C I\n", KeyValueOk, "BusType", "PCI"},
        {"A=B=C\n", KeyValueOk, "A", "B=C"},       // only the first "=" splits
        {"=v\n", KeyValueOk, "", "v"},
        {"Key=\n", KeyValueBlankValue, "", ""},
        {"Key= ,x\n", KeyValueBlankValue, "", ""},
        {"Key\n", KeyValueNoEquals, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        char key[255] = "";
        char value[255] = "";
        ASSERT_EQ(c.result, ScanKeyValueLine(c.line, key, sizeof key, value, sizeof value));
        EXPECT_STREQ(c.key, key);
        EXPECT_STREQ(c.value, value);
    }
}

TEST(ListScan, ObjLineWithSourceOnlyTakesTheDefaults)
{
    ObjLineFields f;
    // The empty target takes the source name after its blanks are removed, hence "setup.exe"
    // twice.
    ASSERT_TRUE(ScanObjLine(" setup .exe =\n", &f));
    EXPECT_STREQ("setup.exe", f.sourceName);
    EXPECT_STREQ("setup.exe", f.targetName);
    EXPECT_EQ(1, f.number);
    EXPECT_FALSE(f.packed || f.expand || f.readOnly || f.backup || f.verify);
    EXPECT_FALSE(f.hasSize);
    EXPECT_EQ(0, f.size);
}

TEST(ListScan, ObjLineFieldsInOrder)
{
    ObjLineFields f;
    // After the "=" come target, number, packed, expand, read-only, backup, verify and size,
    // parted by commas.
    ASSERT_TRUE(ScanObjLine("a.dl_ = b .dll, 3, 1, 0, 2, 0, 1, 1234\n", &f));
    EXPECT_STREQ("a.dl_", f.sourceName);
    EXPECT_STREQ("b.dll", f.targetName);
    EXPECT_EQ(3, f.number);
    EXPECT_TRUE(f.packed);
    EXPECT_FALSE(f.expand);
    EXPECT_TRUE(f.readOnly);  // any value but 0 is true
    EXPECT_FALSE(f.backup);
    EXPECT_TRUE(f.verify);
    EXPECT_TRUE(f.hasSize);
    EXPECT_EQ(1234, f.size);
}

TEST(ListScan, ObjLineBlankFieldsKeepTheirDefaults)
{
    // hasSize tells a given size of 0 from a missing one, as size is 0 in both cases. A ninth
    // field, like "extra", is ignored.
    struct Case {
        const char* line;
        const char* target;
        int number;
        bool readOnly, verify, hasSize;
        int size;
    } cases[] = {
        {"s=,,,,0\n", "s", 1, false, false, false, 0},          // read-only 0: false
        {"s=,,,,2\n", "s", 1, true, false, false, 0},           // read-only 2: true
        {"s=t,7\n", "t", 7, false, false, false, 0},            // fields missing at the end
        {"s=, ,,, ,,1,\n", "s", 1, false, true, false, 0},      // only verify given
        {"s=,,,,,,,0\n", "s", 1, false, false, true, 0},        // a size of 0 is a size
        {"s=,-2,,,,,,-5\n", "s", -2, false, false, true, -5},
        {"s=t,1,0,0,0,0,0,10,extra\n", "t", 1, false, false, true, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ObjLineFields f;
        ASSERT_TRUE(ScanObjLine(c.line, &f));
        EXPECT_STREQ(c.target, f.targetName);
        EXPECT_EQ(c.number, f.number);
        EXPECT_EQ(c.readOnly, f.readOnly);
        EXPECT_EQ(c.verify, f.verify);
        EXPECT_EQ(c.hasSize, f.hasSize);
        EXPECT_EQ(c.size, f.size);
    }
}

TEST(ListScan, ObjLineWithoutEqualsFails)
{
    ObjLineFields f;
    EXPECT_FALSE(ScanObjLine("a.dll, 1, 2\n", &f));
    EXPECT_FALSE(ScanObjLine(nullptr, &f));
}

TEST(ListScan, OverlongFieldsAreCutToTheirBuffers)
{
    std::string source(400, 's');
    std::string target(400, 't');
    // Both names exceed their buffers, which differ by one: 254 and 255 characters survive. The
    // number is still read as 2, so the cut-off rest of a name does not spill into the next field.
    std::string line = source + "=" + target + ",2\n";
    ObjLineFields f;
    ASSERT_TRUE(ScanObjLine(line.c_str(), &f));
    EXPECT_EQ(std::string(254, 's'), f.sourceName);
    EXPECT_EQ(std::string(255, 't'), f.targetName);
    EXPECT_EQ(2, f.number);

    char key[16];
    char value[16];
    std::string kv = std::string(40, 'k') + "=" + std::string(40, 'v');
    // Sixteen bytes hold 15 characters and the terminator. The result is still KeyValueOk, so a
    // cut is not reported to the caller.
    ASSERT_EQ(KeyValueOk, ScanKeyValueLine(kv.c_str(), key, sizeof key, value, sizeof value));
    EXPECT_EQ(std::string(15, 'k'), key);
    EXPECT_EQ(std::string(15, 'v'), value);
}

}  // namespace
