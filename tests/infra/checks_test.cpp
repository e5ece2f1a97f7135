/*
 * Checks how an install path is accepted or refused and how the current card type is looked up. A
 * TestMedium supplies the controller info and the log that the checked functions use, and a
 * ScriptedUser answers their message boxes and records them. Program mode and controller info are
 * shared state, so each test sets what it needs before the call. Refusals are compared with the
 * message table's text for the expected number.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "infra/checks.h"
#include "infra/environment.h"
#include "infra/msglookup.h"
#include "infra/textutil.h"
#include "model/controllerinfo.h"
#include "support/testmedium.h"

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
    // The last two InstallMode cases are measured against this directory: "c:\zev" is refused as a
    // parent of "C:\ZEV\UNINST" although its case differs.
    CopyText(medium.Info().szUninstDir, sizeof medium.Info().szUninstDir, "C:\\ZEV\\UNINST");
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.path);
        SetCurrentProgramMode(c.mode);
        // A new user for each case, so that Boxes() holds this case's boxes alone. The answer has
        // to be queued before the call that opens the box.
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

TEST(InstallPath, AccessDeniedOfTheWritabilityTestShowsMessage1009)
{
    // The test needs an existing directory in which nothing can be created, and is skipped where
    // there is none.
    if (GetFileAttributesA("Z:\\sys") == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no Z:\\sys";
    TestMedium medium(WinNT40);
    SetCurrentProgramMode(InstallMode);
    char previous[MAX_PATH];
    GetCurrentDirectoryA(sizeof previous, previous);
    SetCurrentDirectoryA("Z:\\sys");  // the test directory is made in the drive's current directory
    ScriptedUser user;
    user.Answer(kIdOk);
    EXPECT_FALSE(IsPathValid(nullptr, "Z:\\sys\\class"));
    // Restored before the ASSERT below, which leaves the function when it fails and would keep the
    // later tests in Z:\sys.
    SetCurrentDirectoryA(previous);
    ASSERT_EQ(1u, user.Boxes().size());
    EXPECT_EQ(std::string(GetStringByID(1009)), user.Boxes()[0].text);
}

TEST(CardType, SafelyFromTheCurrentController)
{
    // Has to come before the TestMedium, while there is no info object to read; the answer is then
    // 0 and not the setup card type.
    EXPECT_EQ(0, UtGetCardTypeSafely());  // no controller info object yet
    TestMedium medium(WinNT40);
    ASSERT_TRUE(medium.Read());
    // A card type of 0 counts as not set and is replaced by 36, while a set one such as 32 is
    // returned as it is.
    medium.Info().CardType = 0;
    EXPECT_EQ(36, UtGetCardTypeSafely());  // the setup card type
    medium.Info().CardType = 32;
    EXPECT_EQ(32, UtGetCardTypeSafely());
    EXPECT_TRUE(medium.Log().Contains("UtGetCardTypeSafely(), ktOurCard=32"));
}

}  // namespace
