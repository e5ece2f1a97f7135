// The rules for names and paths from outside: names that stay inside the directory they are
// joined to, absolute paths, the entries of a search list, drive roots and parents.
// Free of Win32: runs under Wine and natively under the sanitizers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "infra/pathrules.h"

namespace {

struct NameCase {
    const char* name;
    bool plain;
};

TEST(PathRules, PlainRelativeNamesStayInsideTheirDirectory)
{
    const NameCase cases[] = {
        {"readme.wri", true},
        {"ZEVCAPI.DLL", true},
        {"r3cbase.sys", true},
        {"sub\\file.dll", true},          // a folder inside the directory
        {"sub/file.dll", true},
        {"a..b", true},                   // dots inside a name are no parent
        {"..a", true},
        {"icon.dll", true},               // a device only by the whole part before the first dot
        {"console.sys", true},
        {"com0", true},
        {"com10", true},
        {"lpt", true},
        {"\x95\x5c.txt", true},           // a two-byte character whose trail byte is a backslash
        {"", false},
        {"   ", false},
        {nullptr, false},
        {"..", false},
        {".", false},
        {"...", false},                   // the grandparent on the Windows 95 family
        {".. ", false},                   // the system drops final dots and blanks of a part
        {". .", false},
        {"..\\..\\windows\\win.ini", false},
        {"..\\..\\..\\..\\..\\..\\..\\windows\\evil8.txt", false},
        {"a\\..\\..\\b", false},
        {"a/../b", false},
        {"a\\...\\b", false},
        {"sub\\..", false},
        {"\\windows\\win.ini", false},    // the root of the drive
        {"/windows/win.ini", false},
        {"\\\\server\\share\\x", false},  // a share
        {"C:\\windows\\win.ini", false},  // a drive
        {"C:win.ini", false},             // the current directory of another drive
        {"readme.wri:stream", false},     // a stream of the file
        {"readme.wri::$DATA", false},
        {"a\\\\b", false},                // an empty part
        {"a\\", false},                   // a directory, not a file
        {"\x83\x5c", false},               // the stricter reading of a trail byte: a final backslash
        {"a*.dll", false},
        {"a?.dll", false},
        {"a\"b", false},
        {"a<b", false},
        {"a>b", false},
        {"a|b", false},
        {"a\tb", false},
        {"a\x01" "b", false},
        {"CON", false},                   // devices, in any directory and with any extension
        {"con.txt", false},
        {"con.dll.txt", false},
        {"nul", false},
        {"NUL.dll", false},
        {"aux", false},
        {"prn", false},
        {"COM1", false},
        {"com9.sys", false},
        {"LPT1", false},
        {"sub\\lpt3.txt", false},
        {"clock$", false},
        {"con .txt", false},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        EXPECT_EQ(c.plain, IsPlainRelativeName(c.name));
    }
}

TEST(PathRules, AbsolutePathsHaveADriveAndRootOrAreShares)
{
    EXPECT_TRUE(IsAbsolutePath("C:\\"));
    EXPECT_TRUE(IsAbsolutePath("c:\\windows"));
    EXPECT_TRUE(IsAbsolutePath("D:/zev"));
    EXPECT_TRUE(IsAbsolutePath("\\\\server\\share"));
    EXPECT_FALSE(IsAbsolutePath(nullptr));
    EXPECT_FALSE(IsAbsolutePath(""));
    EXPECT_FALSE(IsAbsolutePath("."));
    EXPECT_FALSE(IsAbsolutePath(".\\bin"));
    EXPECT_FALSE(IsAbsolutePath("bin"));
    EXPECT_FALSE(IsAbsolutePath("C:"));
    EXPECT_FALSE(IsAbsolutePath("C:bin"));
    EXPECT_FALSE(IsAbsolutePath("\\bin"));
    EXPECT_FALSE(IsAbsolutePath("\\\\"));
    EXPECT_FALSE(IsAbsolutePath("\\\\\\x"));
    EXPECT_FALSE(IsAbsolutePath("1:\\x"));
}

std::vector<std::string> Entries(const char* list, size_t size = 261)
{
    std::vector<std::string> entries;
    std::vector<char> entry(size + 1, 'x');  // what is not written stays "x...", ended by a zero
    entry[size] = '\0';
    for (const char* next = NextSearchListEntry(list, entry.data(), size); next;
         next = NextSearchListEntry(next, entry.data(), size))
        entries.push_back(entry.data());
    return entries;
}

TEST(PathRules, SearchListEntriesComeOneByOneWithoutQuotesAndBlanks)
{
    using V = std::vector<std::string>;
    EXPECT_EQ((V{"C:\\windows\\system32", "C:\\windows", "."}), Entries("C:\\windows\\system32;C:\\windows;."));
    EXPECT_EQ((V{"C:\\Program Files\\x", "D:\\y"}), Entries(" \"C:\\Program Files\\x\" ;;  ; D:\\y ;"));
    EXPECT_EQ(V{}, Entries(""));
    EXPECT_EQ(V{}, Entries(nullptr));
    EXPECT_EQ(V{}, Entries(";;\"\"; ;"));
    // Blanks inside the quotes at the ends (the fuzz target's first finding).
    EXPECT_EQ((V{"C:\\x y", "D:\\"}), Entries("\" C:\\x y \";\"  \"D:\\\"\t\""));
    // An entry that does not fit comes back empty, and the next one follows.
    EXPECT_EQ((V{"", "C:\\a"}), Entries("C:\\toolong;C:\\a", 5));
    EXPECT_EQ((V{""}), Entries("abc", 0));
}

TEST(PathRules, RootsOfDrivesAndShares)
{
    EXPECT_TRUE(IsRootPath("C:"));
    EXPECT_TRUE(IsRootPath("C:\\"));
    EXPECT_TRUE(IsRootPath("c:\\\\"));
    EXPECT_TRUE(IsRootPath("\\\\server\\share"));
    EXPECT_TRUE(IsRootPath("\\\\server\\share\\"));
    EXPECT_FALSE(IsRootPath("C:\\ZEV"));
    EXPECT_FALSE(IsRootPath("\\\\server\\share\\zev"));
    EXPECT_FALSE(IsRootPath(""));
    EXPECT_FALSE(IsRootPath(nullptr));
    EXPECT_FALSE(IsRootPath("ZEV"));
}

struct AboveCase {
    const char* path;
    const char* directory;
    bool atOrAbove;
};

TEST(PathRules, APathIsAtOrAboveADirectoryItNamesOrHolds)
{
    const AboveCase cases[] = {
        {"C:\\WINDOWS", "C:\\windows", true},
        {"C:\\windows\\", "C:\\windows", true},
        {"C:\\", "C:\\windows\\system32", true},
        {"C:", "C:\\windows\\system32", true},
        {"c:\\Windows", "C:\\windows\\system32\\drivers", true},
        {"C:\\windows.", "C:\\windows", true},     // final dots and blanks do not count
        {"C:\\windows \\system32", "C:\\windows\\system32", true},
        {"C:/windows/system32", "C:\\windows\\system32", true},
        {"C:\\windows\\system32\\zev", "C:\\windows\\system32", false},  // below: no parent
        {"C:\\win", "C:\\windows", false},
        {"C:\\windowsx", "C:\\windows", false},
        {"D:\\windows", "C:\\windows", false},
        {"C:\\ZEV", "C:\\windows", false},
        {"", "C:\\windows", false},
        {"C:\\windows", "", false},
        {nullptr, "C:\\windows", false},
    };
    for (const AboveCase& c : cases) {
        SCOPED_TRACE(std::string(c.path ? c.path : "(null)") + " / " + c.directory);
        EXPECT_EQ(c.atOrAbove, IsPathAtOrAbove(c.path, c.directory));
    }
}

TEST(PathRules, TheProgramOfACommandLineIsItsFirstWordOrItsQuotedStart)
{
    const struct { const char* line; const char* program; } cases[] = {
        {"C:\\ZEV\\ISDN\\clear.dex  -list", "C:\\ZEV\\ISDN\\clear.dex"},
        {"\"C:\\Program Files\\x.exe\" -a", "C:\\Program Files\\x.exe"},
        {"  control.exe\tsysdm.cpl", "control.exe"},
        {"\"C:\\no end", "C:\\no end"},
        {"x", "x"},
        {"", ""},
        {"   ", ""},
        {"\"\" x", ""},
        {nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line ? c.line : "(null)");
        char program[261] = "junk";
        EXPECT_EQ(*c.program != '\0', ProgramOfCommandLine(c.line, program, sizeof program));
        EXPECT_STREQ(c.program, program);
    }
    char small[4] = "abc";
    EXPECT_FALSE(ProgramOfCommandLine("abcd e", small, sizeof small));  // does not fit: never cut
    EXPECT_STREQ("", small);
}

TEST(PathRules, ACommandOfTheMessageTableRunsItsProgramFromTheDirectoryInQuotes)
{
    const struct { const char* directory; const char* command; const char* line; } cases[] = {
        {"C:\\WINNT\\system32", "control.exe sysdm.cpl", "\"C:\\WINNT\\system32\\control.exe\" sysdm.cpl"},
        {"C:\\WINDOWS\\", "rundll32.exe shell32.dll,Control_RunDLL sysdm.cpl @1",
         "\"C:\\WINDOWS\\rundll32.exe\" shell32.dll,Control_RunDLL sysdm.cpl @1"},
        {"C:\\My Windows", "eventvwr.exe", "\"C:\\My Windows\\eventvwr.exe\""},
        {"C:\\WINNT", "  control.exe  x", "\"C:\\WINNT\\control.exe\"  x"},
        // The program's name stays inside the directory, and the directory is a full one.
        {"C:\\WINNT", "..\\evil.exe x", ""},
        {"C:\\WINNT", "C:\\evil.exe x", ""},
        {"C:\\WINNT", "\"control.exe\" x", ""},
        {"C:\\WINNT", "", ""},
        {"", "control.exe sysdm.cpl", ""},
        {"WINNT", "control.exe sysdm.cpl", ""},
        {"C:\\WIN\"NT", "control.exe", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.directory) + " | " + c.command);
        char line[300] = "junk";
        EXPECT_EQ(*c.line != '\0', CommandLineInDirectory(c.directory, c.command, line, sizeof line));
        EXPECT_STREQ(c.line, line);
    }
    char small[20] = "junk";
    EXPECT_FALSE(CommandLineInDirectory("C:\\WINNT\\system32", "control.exe", small, sizeof small));
    EXPECT_STREQ("", small);
}

}  // namespace
