// The texts of the program group: the Program Manager's commands as built from the table's
// formats, its answer about a group's items, and the group's folder name from setup.ini.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sysconfig/grouptext.h"

namespace {

const char kAddItem[] = "[AddItem(\"%s\",\"%s\",\"%s\",%d)]";

TEST(ProgmanCommand, FormatsTheArgumentsIntoTheCommand)
{
    char command[kProgmanCommandSize];
    ASSERT_TRUE(BuildProgmanCommand(command, kAddItem, {"C:\\ZEV\\zevmon.exe -all", "R3 ISDN-Monitor", "C:\\ZEV\\zevmon.exe", 2}));
    EXPECT_STREQ("[AddItem(\"C:\\ZEV\\zevmon.exe -all\",\"R3 ISDN-Monitor\",\"C:\\ZEV\\zevmon.exe\",2)]", command);
    ASSERT_TRUE(BuildProgmanCommand(command, "[ShowGroup(\"%s\",%d)]", {"ZEV ISDN", 7}));
    EXPECT_STREQ("[ShowGroup(\"ZEV ISDN\",7)]", command);
}

TEST(ProgmanCommand, AQuoteInAnArgumentSendsNothing)
{
    // The quote would end the item name and run the rest as a command of its own.
    char command[kProgmanCommandSize] = "old";
    EXPECT_FALSE(BuildProgmanCommand(command, "[DeleteItem(\"%s\")]", {"x\")][DeleteGroup(\"Accessories"}));
    EXPECT_STREQ("", command);
}

TEST(ProgmanCommand, ACommandOf255CharactersIsSentALongerOneIsNot)
{
    const char format[] = "[DeleteItem(\"%s\")]";   // 16 characters around the name
    char command[kProgmanCommandSize];
    std::string name(255 - 16, 'n');
    ASSERT_TRUE(BuildProgmanCommand(command, format, {name.c_str()}));
    EXPECT_EQ(255u, strlen(command));
    name += "n";
    EXPECT_FALSE(BuildProgmanCommand(command, format, {name.c_str()}));
    EXPECT_STREQ("", command);
}

TEST(ProgmanItemCount, NumberAfterTheSecondComma)
{
    struct Case { const char* answer; int count; } cases[] = {
        {"ZEV ISDN,C:\\WINNT\\ZEVISDN.GRP,3,0,0,640,480,1", 3},
        {"ZEV ISDN,ZEVISDN.GRP,0\r\n", 0},
        {"ZEV ISDN,ZEVISDN.GRP,12x", 12},
        {"a,b,2147483647", 2147483647},
        {",,5", 5},
        {"", -1},
        {"ZEV ISDN", -1},
        {"ZEV ISDN,ZEVISDN.GRP", -1},          // a single comma
        {"ZEV ISDN,ZEVISDN.GRP,", -1},         // nothing after the second comma
        {"ZEV ISDN,ZEVISDN.GRP,x3", -1},       // no digit right after it: unreadable, not 0
        {"ZEV ISDN,ZEVISDN.GRP, 3", -1},
        {"ZEV ISDN,ZEVISDN.GRP,-3", -1},
        {"a,b,2147483648", -1},                // beyond int
        {"a,b,99999999999999999999", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(c.count, ParseProgmanItemCount(c.answer, strlen(c.answer) + 1));
    }
    EXPECT_EQ(-1, ParseProgmanItemCount(nullptr, 0));
}

TEST(ProgmanItemCount, ReadsNoFurtherThanTheAnswersLength)
{
    // An answer without its terminating zero: the bytes behind it are not part of it.
    const char bytes[] = "g,f,34567";
    EXPECT_EQ(345, ParseProgmanItemCount(bytes, 7));
    EXPECT_EQ(-1, ParseProgmanItemCount(bytes, 4));   // "g,f," ends at the second comma
    EXPECT_EQ(-1, ParseProgmanItemCount(bytes, 3));   // "g,f": one comma
}

TEST(ProgramGroupName, OnlyFoldersBelowTheProgramsFolder)
{
    struct Case { const char* name; bool ok; } cases[] = {
        {"ZEV ISDN", true}, {"ZEV\\ISDN-Controller", true}, {"ZEV ISDN 2.0", true},
        {"", false}, {"   ", false}, {"..", false}, {".", false}, {"..\\Startup", false},
        {"ZEV\\..\\..\\Windows", false}, {"ZEV\\.", false}, {"\\ZEV", false}, {"ZEV\\", false},
        {"ZEV\\\\ISDN", false}, {"C:\\ZEV", false}, {"C:ZEV", false}, {"ZEV/ISDN", false},
        {"ZEV\"ISDN", false}, {"ZEV*", false}, {"ZEV?", false}, {"ZEV<>", false}, {"ZEV|", false},
        {"ZEV\tISDN", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.ok, IsProgramGroupName(c.name));
    }
    EXPECT_FALSE(IsProgramGroupName(nullptr));
}

}  // namespace
