// The target disk full in the middle of the copy: the demo controller installed on drive S:, a
// small volume of this test's own (12 MB, scripts/small-drive.sh) that holds the installed
// files, but not a second copy of the largest of them beside it. A second installation fails
// when it comes to that file, after it has replaced others; it says so, undoes, and says that.
// Afterwards the files of C: and S: and the registry are as before.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "journal/faultrun.h"
#include "journal/machine.h"
#include "scenario.h"
#include "support/testutil.h"

using zevtest::Scenario;
using zevtest::SetupRun;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const char kInstallDir[] = "S:\\ZEV\\ISDN";

TEST(Fault, TheTargetDiskFullInTheMiddleOfTheCopyUndoesTheCopy)
{
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("S:\\")) << "drive S: is made by scripts/small-drive.sh";
    Scenario scenario("nt40");
    zevtest::InstallTheDemoController(scenario, kInstallDir);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(zevtest::PathExists(std::string(kInstallDir) + "\\setup.exe"));
    zevtest::MachineSnapshot before = zevtest::TakeMachineSnapshot({"S:"});
    // The message of a full disk carries the product title before it.
    SetupRun run = zevtest::RunIntoTheFault(scenario, before, scenario.ShownMessage(2119) + scenario.Message(5554), {"S:"});
    // Files had been copied onto the drive before it was full: they went again.
    EXPECT_TRUE(Has(run.log, "Kopier-Ergebnis: -5")) << run.log;
    EXPECT_TRUE(Has(run.log, "R\xfc" "ckg\xe4ngig: Datei 'S:\\ZEV\\ISDN\\ZEV")) << run.log;
}

}  // namespace
