// The start of the clean-up program by its own file: a directory with a blank in its name never
// lets another program (the part of the path before the blank, with ".exe") run in its place.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "infra/environment.h"
#include "infra/textutil.h"
#include "model/controllerinfo.h"
#include "support/cleardexrun.h"
#include "support/testmedium.h"
#include "support/testutil.h"
#include "sysconfig/uninstall.h"

using zevtest::TestMedium;

namespace {

TEST(ClearDexStartByItsFile, ABlankInTheDirectoryRunsNoOtherProgram)
{
    TestMedium medium(WinNT40);
    const std::string scratch = medium.Dir().Path();
    const std::string windows = scratch + "My Windows";  // "...\My" with ".exe" would be tried first
    CreateDirectoryA(windows.c_str(), nullptr);
    const std::string planted = scratch + "My.exe";
    ASSERT_TRUE(CopyFileA(ZEV_BINARY_DIR "\\tests\\planted_program.exe", planted.c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(zevtest::ClearDexProgram().c_str(), (scratch + "clear.dex").c_str(), FALSE));
    OverrideSystemDirectories(windows.c_str(), windows.c_str());
    CopyText(medium.Info().szInstallPath, sizeof medium.Info().szInstallPath, (scratch + "install").c_str());

    StartClearDex(ClearRestore, false);

    const std::string cleanUpLog = windows + "\\_ZEVDEL.LOG";
    ASSERT_TRUE(zevtest::WaitForClearDexDone(cleanUpLog)) << medium.Log().Text();
    std::vector<std::string> lines = zevtest::SplitLines(zevtest::ReadText(cleanUpLog));
    ASSERT_GE(lines.size(), 2u);
    // The command line as it always was: the program's path, its blank, the switches.
    EXPECT_EQ(0u, lines[1].find("command line: '" + windows + "\\clear.dex ")) << lines[1];
    Sleep(1000);
    EXPECT_FALSE(zevtest::PathExists(planted + ".ran")) << zevtest::ReadFile(planted + ".ran");
}

}  // namespace
