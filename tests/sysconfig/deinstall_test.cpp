#include <gtest/gtest.h>

#include "infra/environment.h"
#include "support/testutil.h"
#include "sysconfig/deinstall.h"

using zevtest::ScratchDir;

namespace {

TEST(IniKeyEdit, FindsAnActiveKeyValueLine)
{
    const struct { const char* line; BOOL found; } cases[] = {
        {"device=kpcibase.386", TRUE},
        {"  Device = KPCIBASE.386  ", TRUE},
        {"device=*vmm,kpcibase.386", FALSE},  // the pattern is key=value as a whole
        {"x=1 device=kpcibase.386", TRUE},
        {";device=kpcibase.386", FALSE},
        {"rem ; device=kpcibase.386", FALSE},
        {"device=kpcibase.38", FALSE},
    };
    ScratchDir dir;
    zevtest::CapturedLog log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The tested line stands between a section header and another key, so the search has to
        // get past the first line.
        dir.Write("system.ini", std::string("[386Enh]\r\n") + c.line + "\r\nother=1\r\n");
        EXPECT_EQ(c.found, IniKeyEdit(dir.File("system.ini").c_str(), "device", "kpcibase.386", 1));
    }
    EXPECT_TRUE(log.Contains("IniKeyEdit '" + dir.File("system.ini") + "','device','kpcibase.386',1"));
}

TEST(IniKeyEdit, OnlyFindingIsDone)
{
    ScratchDir dir;
    dir.Write("system.ini", "device=a\r\n");
    // The pair is in the file, so it is the last argument, 2 in place of 1, that makes the result
    // false.
    EXPECT_FALSE(IniKeyEdit(dir.File("system.ini").c_str(), "device", "a", 2));
    EXPECT_FALSE(IniKeyEdit(dir.File("missing.ini").c_str(), "device", "a", 1));
    EXPECT_FALSE(IniKeyEdit("", "device", "a", 1));
}

TEST(IniKeyEdit, LongLinesAreReadInPieces)
{
    ScratchDir dir;
    // The key sits behind 200 characters: it is found in the second piece of the line.
    dir.Write("long.ini", std::string(200, 'x') + "device=a\r\n");
    EXPECT_TRUE(IniKeyEdit(dir.File("long.ini").c_str(), "device", "a", 1));
}

// A line is one line however long it is: a long comment stays a comment to its end, and a key
// across the place where a 129-character piece would end is found whole.
TEST(IniKeyEdit, ALongLineIsOneLine)
{
    const struct { std::string line; BOOL found; } cases[] = {
        {";" + std::string(140, '-') + "device=kpcibase.386", FALSE},
        {"  ; " + std::string(300, ' ') + "device=kpcibase.386", FALSE},
        {std::string(125, 'x') + " device=kpcibase.386", TRUE},   // across the end of the first piece
        {std::string(140, ' ') + "device=kpcibase.386", TRUE},
        {std::string(120, 'x') + ";" + std::string(40, 'y') + "device=kpcibase.386", FALSE},
    };
    ScratchDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        dir.Write("system.ini", "[386Enh]\r\n" + c.line + "\r\nother=1\r\n");
        EXPECT_EQ(c.found, IniKeyEdit(dir.File("system.ini").c_str(), "device", "kpcibase.386", 1));
    }
}

TEST(OldCapiLibraries, AreDeletedAlsoWhenReadOnly)
{
    ScratchDir dir;
    for (const char* name : {"CAPI.DLL", "CAPI20.DLL", "CAPI2032.DLL", "KEEP.DLL"}) dir.Write(name, "library");
    // Windows does not delete a file with this attribute, so the attribute has to be cleared
    // before the deletion can work.
    SetFileAttributesA(dir.File("CAPI20.DLL").c_str(), FILE_ATTRIBUTE_READONLY);
    DeleteOldCapiDLLs(dir.Path().c_str());
    EXPECT_FALSE(zevtest::PathExists(dir.File("CAPI.DLL")));
    EXPECT_FALSE(zevtest::PathExists(dir.File("CAPI20.DLL")));
    EXPECT_FALSE(zevtest::PathExists(dir.File("CAPI2032.DLL")));
    // The fourth library shows that files go by their names and not by the extension.
    EXPECT_TRUE(zevtest::PathExists(dir.File("KEEP.DLL")));
}

}  // namespace
