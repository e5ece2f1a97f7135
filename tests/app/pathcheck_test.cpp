#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "app/pathcheck.h"
#include "infra/environment.h"
#include "infra/msgboxseam.h"
#include "infra/msglookup.h"
#include "infra/textutil.h"
#include "model/controllerinfo.h"
#include "support/testmedium.h"
#include "support/testutil.h"

using zevtest::ScratchDir;
using zevtest::ScriptedUser;
using zevtest::TestMedium;

namespace {

struct PathCase {
    const char* path;
    int mode;
    int message;  // 0: valid
};

TEST(InstallPath, RefusalsAndTheirMessages)
{
    const PathCase cases[] = {
        {"C:\\ZEVTEST\\NEWDIR", InstallMode, 0},
        {"", InstallMode, 1000},
        {"ISDN\\DRV", InstallMode, 1010},           // relative
        {"C:ISDN", InstallMode, 1010},              // drive without a root
        {"C:\\ZEV\\UNINST", InstallMode, 2142},     // the uninstall directory itself
        {"c:\\zev", InstallMode, 2142},             // one of its parents
        {"ISDN\\DRV", KonfigMode, 0},               // only InstallMode checks
    };
    TestMedium medium(WinNT40);
    CopyText(medium.Info().szUninstDir, sizeof medium.Info().szUninstDir, "C:\\ZEV\\UNINST");
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.path);
        SetCurrentProgramMode(c.mode);
        ScriptedUser user;
        if (c.message != 0) user.Answer(kIdOk);
        EXPECT_EQ(c.message == 0, IsPathValid(nullptr, c.path));
        if (c.message == 0) {
            EXPECT_TRUE(user.Boxes().empty());
            continue;
        }
        ASSERT_EQ(1u, user.Boxes().size());
        EXPECT_EQ(std::string(GetStringByID(c.message)), user.Boxes()[0].text);
    }
    EXPECT_TRUE(medium.Log().Contains("IsPathValid(), ErrVal=2142"));
}

// The removal deletes the installation's files by name in the install directory, and the
// registry values that carry the path become expandable with a percent sign in it: the places
// of the system and such paths are refused, however they are written.
TEST(InstallPath, APlaceOfTheSystemOrAPercentSignIsRefused)
{
    TestMedium medium(WinNT40);
    const std::string windows = medium.Dir().File("WindowsDirectory");  // a long name: it has a short one
    const std::string system = windows + "\\system32";
    for (const std::string& dir : {windows, system, system + "\\drivers", system + "\\drivers\\etc"})
        CreateDirectoryA(dir.c_str(), nullptr);
    OverrideSystemDirectories(windows.c_str(), system.c_str());
    char shortWindows[MAX_PATH] = "";
    ASSERT_NE(0u, GetShortPathNameA(windows.c_str(), shortWindows, sizeof shortWindows));
    ASSERT_NE(windows, std::string(shortWindows));
    const std::string medium_ = medium.Dir().Path();
    const struct { std::string path; int mode; int message; } cases[] = {
        {"C:\\", InstallMode, 1059},
        {"D:\\", InstallMode, 1059},
        {"c:\\\\", InstallMode, 1059},
        {windows, InstallMode, 1059},
        {windows + "\\", InstallMode, 1059},
        {system, InstallMode, 1059},
        {system + "\\drivers", InstallMode, 1059},
        {medium_, InstallMode, 1059},                                    // a parent of the Windows directory
        {"C:\\zevtest", InstallMode, 1059},
        {system + "\\..\\system32", InstallMode, 1059},
        {system + ".", InstallMode, 1059},
        {std::string(shortWindows), InstallMode, 1059},                  // its short name
        {medium_ + "Windows Dir ectory\\system32", InstallMode, 1059},  // the same once the blanks are gone
        {"C:\\ZEV%TEMP%", InstallMode, 1058},
        {"C:\\ZEV\\%SystemRoot%", InstallMode, 1058},
        {"C:\\ZEV\\100%", InstallMode, 1058},
        {"C:\\ZEVTEST\\NEWDIR", InstallMode, 0},
        {system + "\\drivers\\etc\\ZEV", InstallMode, 0},         // below them is no place of theirs
        {windows + "\\ZEV", InstallMode, 0},
        // A configuration checks a path other than the installed one.
        {"C:\\ZEV%TEMP%", KonfigMode, 1058},
        {system, KonfigMode, 1059},
        {"C:\\ZEV\\ISDN", KonfigMode, 0},
        {"C:\\ZEV\\IS DN", KonfigMode, 0},                             // the installed one, blanks aside
        // Nothing to enter in a removal.
        {system, DeleteMode, 0},
    };
    CopyText(medium.Info().szInstallPath, sizeof medium.Info().szInstallPath, "C:\\ZEV\\ISDN");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " in mode " + std::to_string(c.mode));
        SetCurrentProgramMode(c.mode);
        ScriptedUser user;
        if (c.message != 0) user.Answer(kIdOk);
        EXPECT_EQ(c.message == 0, IsPathValid(nullptr, c.path.c_str()));
        if (c.message == 0) {
            EXPECT_TRUE(user.Boxes().empty());
            continue;
        }
        ASSERT_EQ(1u, user.Boxes().size());
        EXPECT_EQ(std::string(GetStringByID(c.message)), user.Boxes()[0].text);
    }
    EXPECT_TRUE(medium.Log().Contains("IsPathValid(), ErrVal=1059"));
    EXPECT_TRUE(medium.Log().Contains("IsPathValid(), ErrVal=1058"));
}

TEST(InstallPath, AccessDeniedOfTheWritabilityTestShowsMessage1009)
{
    if (GetFileAttributesA("Z:\\sys") == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no Z:\\sys";
    TestMedium medium(WinNT40);
    SetCurrentProgramMode(InstallMode);
    char previous[MAX_PATH];
    GetCurrentDirectoryA(sizeof previous, previous);
    SetCurrentDirectoryA("Z:\\sys");  // the test directory is made in the drive's current directory
    ScriptedUser user;
    user.Answer(kIdOk);
    EXPECT_FALSE(IsPathValid(nullptr, "Z:\\sys\\class"));
    SetCurrentDirectoryA(previous);
    ASSERT_EQ(1u, user.Boxes().size());
    EXPECT_EQ(std::string(GetStringByID(1009)), user.Boxes()[0].text);
}

// An existing directory is tested itself, not the current directory of its drive: Z:\sys\class
// cannot be written while Z:\tmp, the drive's current directory here, can.
TEST(InstallPath, AnExistingDirectoryThatCannotBeWrittenIsRefusedWhereverItsDrivesCurrentDirectoryIs)
{
    if (GetFileAttributesA("Z:\\sys\\class") == INVALID_FILE_ATTRIBUTES ||
        GetFileAttributesA("Z:\\tmp") == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "no Z:\\sys\\class or Z:\\tmp";
    TestMedium medium(WinNT40);
    SetCurrentProgramMode(InstallMode);
    char previous[MAX_PATH];
    GetCurrentDirectoryA(sizeof previous, previous);
    SetCurrentDirectoryA("Z:\\tmp");
    ScriptedUser user;
    user.Answer(kIdOk);
    bool valid = IsPathValid(nullptr, "Z:\\sys\\class");
    // A directory that can be written passes, and keeps nothing of the test.
    ScratchDir writable;
    bool writableValid = IsPathValid(nullptr, writable.Path().c_str());
    SetCurrentDirectoryA(previous);
    EXPECT_FALSE(valid);
    ASSERT_EQ(1u, user.Boxes().size());
    EXPECT_EQ(std::string(GetStringByID(1009)), user.Boxes()[0].text);
    EXPECT_TRUE(writableValid);
    EXPECT_TRUE(zevtest::FilesIn(writable.Path()).empty());
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((writable.Path() + "*").c_str(), &found);
    int entries = 0;
    if (search != INVALID_HANDLE_VALUE) {
        do ++entries; while (FindNextFileA(search, &found));
        FindClose(search);
    }
    EXPECT_EQ(2, entries) << "the test directory was left";  // "." and ".."
}

TEST(InstallPath, APathLongerThan260CharactersIsRefusedNotCut)
{
    // Cut to 260 characters the path would name a directory that can be created: the
    // writability test would create and remove it and accept the path.
    ScratchDir dir;
    std::string cut = dir.Path() + std::string(260 - dir.Path().size(), 'n');
    TestMedium medium(WinNT40);
    SetCurrentProgramMode(InstallMode);
    for (const std::string& path : {cut + "x", cut + "\\sub"}) {
        SCOPED_TRACE(path.size());
        ScriptedUser user;
        user.Answer(kIdOk);
        EXPECT_FALSE(IsPathValid(nullptr, path.c_str()));
        ASSERT_EQ(1u, user.Boxes().size());
        EXPECT_EQ(std::string(GetStringByID(1010)), user.Boxes()[0].text);
    }
    EXPECT_FALSE(medium.Log().Contains("UTisRO()"));
    EXPECT_TRUE(medium.Log().Contains("IsPathValid(), ErrVal=1010"));
}

TEST(InstallPath, APathWhoseDirectoryPartPasses255CharactersIsRefused)
{
    // 260 characters in all, but the directory part between drive and name has 257.
    TestMedium medium(WinNT40);
    SetCurrentProgramMode(InstallMode);
    std::string path = "C:\\" + std::string(255, 'd') + "\\x";
    ASSERT_EQ(260u, path.size());
    ScriptedUser user;
    user.Answer(kIdOk);
    EXPECT_FALSE(IsPathValid(nullptr, path.c_str()));
    ASSERT_EQ(1u, user.Boxes().size());
    EXPECT_EQ(std::string(GetStringByID(1010)), user.Boxes()[0].text);
    EXPECT_FALSE(medium.Log().Contains("UTisRO()"));
}

}  // namespace
