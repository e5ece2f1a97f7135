// The chooser's text logic: tree entries, same-named components, shortening, drive texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/chooser/choosertree.h"

namespace {

typedef std::vector<std::string> Entries;

TEST(ChooserTree, EntriesFromAPath)
{
    const struct { const char* current; Entries subdirectories; Entries expected; } cases[] = {
        {"C:\\zev\\drv", {"a", "B"}, {"1c:\\", "1 zev", "0  drv", "2   a", "2   B"}},
        {"C:\\", {"x"}, {"0c:\\", "2 x"}},
        {"D:\\A\\A", {}, {"1d:\\", "1 A", "0  A"}},
        // "." and ".." are no subdirectories; a name that merely contains two dots is one.
        {"c:\\isdn", {".", "..", "x..y"}, {"1c:\\", "0 isdn", "2  x..y"}},
        {"C:\\Mixed\\Case\\", {}, {"1c:\\", "1 Mixed", "0  Case"}},
        {"", {"x"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        EXPECT_EQ(c.expected, BuildTreeEntries(c.current, c.subdirectories));
    }
}

TEST(ChooserTree, EntryParts)
{
    const struct { const char* entry; char level; int depth; const char* name; } cases[] = {
        {"1c:\\", '1', 0, "c:\\"}, {"0  drv", '0', 2, "drv"}, {"2   with blank", '2', 3, "with blank"}, {"", '\0', 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(c.level, TreeEntryLevel(c.entry));
        EXPECT_EQ(c.depth, TreeEntryDepth(c.entry));
        EXPECT_EQ(c.name, TreeEntryName(c.entry));
    }
}

TEST(ChooserTree, SameNamesAboveAndTheCurrentEntry)
{
    Entries tree = BuildTreeEntries("C:\\same\\mid\\SAME", {"same", "other"});
    // 0 "1c:\", 1 "1 same", 2 "1  mid", 3 "0   SAME", 4 "2    same", 5 "2    other"
    EXPECT_EQ(0, CountSameNamesAbove(tree, "same", 1));
    EXPECT_EQ(1, CountSameNamesAbove(tree, "SAME", 3));
    EXPECT_EQ(2, CountSameNamesAbove(tree, "same", 4));
    EXPECT_EQ(0, CountSameNamesAbove(tree, "mid", 2));
    EXPECT_EQ(3, FirstSubdirectoryEntry(tree));
    EXPECT_EQ(2, FirstSubdirectoryEntry(BuildTreeEntries("C:\\a\\b", {})));
    EXPECT_EQ(-1, FirstSubdirectoryEntry(Entries{}));
}

TEST(ChooserTree, ATreeNameLeadsUpToItsComponentOrDown)
{
    const struct { const char* current; const char* name; int above; const char* target; } cases[] = {
        {"C:\\same\\mid\\same", "same", 0, "C:\\same"},              // the upper of two
        {"C:\\same\\mid\\same", "same", 1, "C:\\same\\mid\\same"},   // the lower: stays
        {"C:\\same\\mid\\same", "same", 2, "C:\\same\\mid\\same\\same"},  // a subdirectory of that name
        {"C:\\Same\\mid", "SAME", 0, "C:\\Same"},                     // without regard to case
        {"C:\\a\\b", "c", 0, "C:\\a\\b\\c"},
        {"C:\\", "x", 0, "C:\\x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.current) + " / " + c.name);
        char target[260] = "junk";
        EXPECT_TRUE(ResolveTreeTarget(c.current, c.name, c.above, target, sizeof target));
        EXPECT_STREQ(c.target, target);
    }
    char small[8] = "junk";
    EXPECT_FALSE(ResolveTreeTarget("C:\\a\\b", "long", 0, small, sizeof small));
    EXPECT_STREQ("", small);
}

TEST(ChooserTree, ShorteningPaths)
{
    const struct { const char* path; bool dropped; const char* afterDrop; bool shortened; const char* afterShorten; } cases[] = {
        {"C:\\a\\b\\c", true, "C:\\a\\b", true, "C:\\a\\b\\"},
        {"C:\\a\\b\\", true, "C:\\a", true, "C:\\a\\"},
        {"C:\\a", true, "C:\\", true, "C:\\"},
        {"C:\\", false, "C:\\", false, "C:\\"},
        {"C:", false, "C:", false, "C:"},
        {"name", false, "name", false, "name"},
        {"rel\\name", true, "rel", true, "rel\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        char path[64];
        snprintf(path, sizeof path, "%s", c.path);
        EXPECT_EQ(c.dropped, DropLastComponent(path));
        EXPECT_STREQ(c.afterDrop, path);
        snprintf(path, sizeof path, "%s", c.path);
        EXPECT_EQ(c.shortened, ShortenToParent(path));
        EXPECT_STREQ(c.afterShorten, path);
    }
}

TEST(ChooserTree, DriveTexts)
{
    char text[64] = "junk";
    EXPECT_TRUE(FormatDriveEntry("Z:\\", "LABEL", "\\\\server\\isdn", text, sizeof text));
    EXPECT_STREQ("z: \\\\server\\isdn", text);  // a network drive: its connection, not its label
    EXPECT_TRUE(FormatDriveEntry("c:", "SYSTEM", nullptr, text, sizeof text));
    EXPECT_STREQ("c: SYSTEM", text);
    char small[6];
    EXPECT_FALSE(FormatDriveEntry("c:", "SYSTEM", "", small, sizeof small));
    EXPECT_STREQ("", small);
    EXPECT_EQ("q:", DriveOfPath("Q:\\isdn"));
    EXPECT_EQ("", DriveOfPath("\\\\server\\share"));
    EXPECT_TRUE(IsOnDrive("C:\\isdn", "c:"));
    EXPECT_FALSE(IsOnDrive("D:\\isdn", "c:"));
}

}  // namespace
