// Faults that end a run after it has changed the machine: each starts from an installed
// machine, where the user installs a second controller through the real windows; the fault
// shows its message, and then one message says that the changes were undone. Afterwards a
// registry export and a file list of drive C: equal those taken before the run.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/res/resource.h"
#include "app/unattended/exitcodes.h"
#include "infra/journal.h"
#include "machine.h"
#include "scenario.h"
#include "support/standinservices.h"
#include "support/testmedium.h"
#include "support/testutil.h"
#include "windowdriver.h"

using zevtest::Scenario;
using zevtest::SetupRun;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const char kInstallDir[] = "C:\\zevtest\\e2e-faults";

std::string InstalledFile(const char* name) { return std::string(kInstallDir) + "\\" + name; }

// The machine with the demo controller installed, as the fault tests start from it.
void InstallTheDemoController(Scenario& scenario)
{
    CreateDirectoryA("C:\\zevtest\\journal-answers", nullptr);
    const std::string answers = "C:\\zevtest\\journal-answers\\install.ini";
    zevtest::WriteFile(answers, std::string("[Page 117]\nController=459\n[Page 103]\nEdit2000=") + kInstallDir +
                                    "\n[Box 37]\nAnswer=No\n");
    SetupRun install = scenario.Run("-Answer " + answers);
    ASSERT_TRUE(install.exitCode == kExitDone || install.exitCode == kExitRestartNeeded) << install.log;
}

// A second controller through the pages, up to the copy.
void ScriptSecondController(Scenario& scenario)
{
    scenario.ExpectPage(IDD_WELCOME, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    scenario.ExpectPage(IDD_MODE, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    scenario.ExpectPage(IDD_CONTROLLER, [](HWND page) {
        zevtest::ClickControl(page, IDC_RADIO_NEW_CONTROLLER);
        zevtest::ClickControl(page, IDC_NEXT);
    });
    scenario.ExpectPage(IDD_INSTALL_PATH, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    scenario.ExpectPage(IDD_PROTOCOL3, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
}

// The message that tells the user the run's changes were undone: message 1070 with the number
// of changes the log counted.
void ExpectUndoneMessage(const Scenario& scenario, const SetupRun& run, const std::string& shown)
{
    const std::string mark = "Journal: ";
    size_t at = run.log.find(" \xc4nderungen werden r\xfc" "ckg\xe4ngig gemacht");
    ASSERT_NE(std::string::npos, at) << run.log;
    size_t start = run.log.rfind(mark, at) + mark.size();
    std::string number = run.log.substr(start, at - start);
    std::string text = scenario.Message(1070);
    size_t placeholder = text.find("%d");
    ASSERT_NE(std::string::npos, placeholder);
    EXPECT_EQ(text.substr(0, placeholder) + number + text.substr(placeholder + 2), shown);
    EXPECT_GT(atoi(number.c_str()), 0);
}

class Fault : public ::testing::Test {
protected:
    Fault() : scenario("nt40") {}
    void SetUp() override
    {
        InstallTheDemoController(scenario);
        ASSERT_FALSE(HasFailure());
    }
    // The second installation, which the fault ends: its boxes, the machine as before.
    SetupRun RunIntoTheFault(const zevtest::MachineSnapshot& before, int faultMessage)
    {
        ScriptSecondController(scenario);
        scenario.Answer(IDOK);  // the fault's message
        scenario.Answer(IDOK);  // the changes undone
        SetupRun run = scenario.Run("-Log");
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(0u, run.exitCode) << run.log;
        EXPECT_TRUE(Has(run.log, "InstallDlgSequence=2")) << run.log;
        if (run.boxes.size() == 2) {
            EXPECT_EQ(scenario.Message(faultMessage), run.boxes[0]);
            ExpectUndoneMessage(scenario, run, run.boxes[1]);
        } else {
            ADD_FAILURE() << run.boxes.size() << " boxes\n" << run.log;
        }
        EXPECT_FALSE(Has(run.log, "Nicht r\xfc" "ckg\xe4ngig")) << run.log;
        EXPECT_FALSE(zevtest::PathExists(Scenario::WindowsDir() + "\\" + kJournalFileName));
        std::string difference = zevtest::MachineDifference(before, zevtest::TakeMachineSnapshot());
        EXPECT_TRUE(difference.empty()) << "the machine after the run:\n" << difference << run.log;
        return run;
    }

    Scenario scenario;
};

TEST_F(Fault, AFileMissingFromTheMediumUndoesWhatWasCopied)
{
    ASSERT_TRUE(DeleteFileA((scenario.MediumDir() + "zevmon.ex_").c_str()));
    zevtest::MachineSnapshot before = zevtest::TakeMachineSnapshot();
    SetupRun run = RunIntoTheFault(before, 1024);
    // The files of the running controller had been put aside for the restart before the fault:
    // those replacements are gone again.
    EXPECT_TRUE(Has(run.log, "R\xfc" "ckg\xe4ngig: Wert 'HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager',"
                             "'PendingFileRenameOperations' "))
        << run.log;
}

TEST_F(Fault, ADamagedCompressedFileLeavesTheInstalledFileAsItWas)
{
    const std::string installed = zevtest::ReadFile(InstalledFile("zevmon.exe"));
    ASSERT_FALSE(installed.empty());
    // The medium's compressed file cut in the middle.
    const std::string packed = zevtest::ReadFile(scenario.MediumDir() + "zevmon.ex_");
    zevtest::WriteFile(scenario.MediumDir() + "zevmon.ex_", packed.substr(0, packed.size() / 2));
    zevtest::MachineSnapshot before = zevtest::TakeMachineSnapshot();
    RunIntoTheFault(before, 1026);
    EXPECT_EQ(installed, zevtest::ReadFile(InstalledFile("zevmon.exe")));
}

// The load service's key refused to everybody (an owner outside this process's token and an
// empty access list; honoured while the wineserver runs): the configuration writer's rights
// check names it after the files were copied.
TEST_F(Fault, AKeyTheWriterNeedsRefusedUndoesTheCopy)
{
    const std::string key = "SYSTEM\\CurrentControlSet\\Services\\ZEVLoad";
    HKEY handle = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, WRITE_DAC | WRITE_OWNER, &handle));
    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    PSID system = nullptr;
    ACL acl;
    SECURITY_DESCRIPTOR descriptor;
    ASSERT_TRUE(AllocateAndInitializeSid(&ntAuthority, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &system));
    ASSERT_TRUE(InitializeAcl(&acl, sizeof acl, ACL_REVISION) &&
                InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
                SetSecurityDescriptorDacl(&descriptor, TRUE, &acl, FALSE) &&
                SetSecurityDescriptorOwner(&descriptor, system, FALSE));
    ASSERT_EQ(ERROR_SUCCESS,
              RegSetKeySecurity(handle, DACL_SECURITY_INFORMATION | OWNER_SECURITY_INFORMATION, &descriptor));
    RegCloseKey(handle);
    FreeSid(system);

    zevtest::MachineSnapshot before = zevtest::TakeMachineSnapshot();
    ScriptSecondController(scenario);
    scenario.Answer(IDOK);
    scenario.Answer(IDOK);
    SetupRun run = scenario.Run("-Log");
    ASSERT_EQ(2u, run.boxes.size()) << run.log;
    std::string refused = scenario.Message(1021);
    EXPECT_EQ(refused.substr(0, refused.find("%s")) + key + refused.substr(refused.find("%s") + 2), run.boxes[0]);
    ExpectUndoneMessage(scenario, run, run.boxes[1]);
    std::string difference = zevtest::MachineDifference(before, zevtest::TakeMachineSnapshot());
    EXPECT_TRUE(difference.empty()) << "the machine after the run:\n" << difference << run.log;
}

}  // namespace
