// Where the clean-up program is copied to before it is started.
#include <gtest/gtest.h>

#include <string>

#include "infra/environment.h"
#include "infra/textutil.h"
#include "infra/uninstall.h"
#include "model/controllerinfo.h"
#include "support/testmedium.h"

using zevtest::TestMedium;

namespace {

// The destination is the chosen directory, one backslash, the name and a closing blank, to which
// the switches are appended later. An empty or blank install directory falls back to the Windows
// directory; if that is unknown too, the call fails rather than return a bare name that would
// depend on the current directory.
TEST(ClearDexDestination, InstallDirectoryOrWindowsDirectoryNeverRelative)
{
    // 3 characters for the drive and 246 for the name make 249. "\clear.dex " adds 11, which gives
    // 260, and the terminating zero fills the 261 bytes of the buffer. One more character in the
    // directory needs 262.
    const std::string longDir = "C:\\" + std::string(246, 'd');  // 249 characters: the path just fits
    // An empty expected string stands for failure: the function must then return false and leave
    // an empty destination.
    const struct { const char* what; bool inInstallDir; std::string installPath; bool known; std::string expected; } cases[] = {
        {"install directory", true, "C:\\ZEV\\ISDN", true, "C:\\ZEV\\ISDN\\clear.dex "},
        {"install directory with backslash", true, "C:\\ZEV\\ISDN\\", true, "C:\\ZEV\\ISDN\\clear.dex "},
        {"no install directory", true, "  ", true, "C:\\WINNT\\clear.dex "},
        {"Windows directory", false, "C:\\ZEV\\ISDN", true, "C:\\WINNT\\clear.dex "},
        {"Windows directory not known", false, "", false, ""},
        {"not known either way", true, "", false, ""},
        {"249 characters", true, longDir, true, longDir + "\\clear.dex "},
        {"250 characters", true, longDir + "e", true, ""},  // 261 with the name: no room
    };
    TestMedium medium(WinNT40);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Empty strings make both system directories unknown, which takes the fallback away.
        OverrideSystemDirectories(c.known ? "C:\\WINNT" : "", c.known ? "C:\\WINNT\\system32" : "");
        CopyText(medium.Info().szInstallPath, sizeof medium.Info().szInstallPath, c.installPath.c_str());
        // Filled beforehand, so that a failing call which merely leaves the buffer alone is
        // noticed: the comparison below wants it emptied.
        char destination[261] = "old";
        EXPECT_EQ(!c.expected.empty(), GetClearDexDestination(c.inInstallDir, destination, sizeof destination));
        EXPECT_EQ(c.expected, destination);
    }
}

TEST(ClearDexDestination, StartWithoutATargetStartsNothing)
{
    TestMedium medium(WinNT40);
    // With the Windows directory unknown and the install directory not asked for, no destination
    // can be formed. The start must stop at that message, before it goes on to look for a program.
    OverrideSystemDirectories("", "");
    StartClearDex(ClearRestore, false);
    std::string log = medium.Log().Text();
    EXPECT_NE(std::string::npos, log.find("StartClearDex\nStartClearDex: Zielpfad unbekannt oder zu lang!\n")) << log;
    EXPECT_EQ(std::string::npos, log.find("not built")) << log;
}

}  // namespace
