// Faults that end a run after it has changed the machine: each starts from an installed
// machine, where the user installs a second controller through the real windows; the fault
// shows its message, and then one message says that the changes were undone. Afterwards a
// registry export and a file list of drive C: equal those taken before the run.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/res/resource.h"
#include "app/unattended/exitcodes.h"
#include "faultrun.h"
#include "infra/journal.h"
#include "machine.h"
#include "programgroup.h"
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

class Fault : public ::testing::Test {
protected:
    Fault() : scenario("nt40") {}
    void SetUp() override
    {
        zevtest::InstallTheDemoController(scenario, kInstallDir);
        ASSERT_FALSE(HasFailure());
    }
    SetupRun RunIntoTheFault(const zevtest::MachineSnapshot& before, int faultMessage)
    {
        return zevtest::RunIntoTheFault(scenario, before, scenario.Message(faultMessage));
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

// Stops the service (when it runs) through the service manager, and waits for it.
void StopService(const char* name)
{
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    SC_HANDLE service = manager ? OpenServiceA(manager, name, SERVICE_STOP | SERVICE_QUERY_STATUS) : nullptr;
    SERVICE_STATUS status = {};
    if (service) ControlService(service, SERVICE_CONTROL_STOP, &status);
    for (int waited = 0; service && waited < 100 && QueryServiceStatus(service, &status) &&
                         status.dwCurrentState != SERVICE_STOPPED;
         ++waited)
        Sleep(100);
    if (service) CloseServiceHandle(service);
    if (manager) CloseServiceHandle(manager);
}

// With the controller's driver stopped no installed file is in use: the copy replaces each
// at once (the old one kept aside) instead of at the restart, until the damaged file.
TEST_F(Fault, ADamagedCompressedFileAfterFilesWereReplacedPutsThemBack)
{
    StopService("ZEVLoad");
    StopService("r3cbase");
    ASSERT_EQ(static_cast<DWORD>(SERVICE_STOPPED), zevtest::ServiceStateOf("r3cbase"));
    const std::string installed = zevtest::ReadFile(InstalledFile("zevmon.exe"));
    const std::string packed = zevtest::ReadFile(scenario.MediumDir() + "zevmon.ex_");
    zevtest::WriteFile(scenario.MediumDir() + "zevmon.ex_", packed.substr(0, packed.size() / 2));
    // The medium's files are other ones than the installed: the replaced ones can be told.
    zevtest::WriteFile(scenario.MediumDir() + "readme.wri", "the readme of the newer medium, replacing the old");
    zevtest::MachineSnapshot before = zevtest::TakeMachineSnapshot();
    SetupRun run = RunIntoTheFault(before, 1026);
    EXPECT_EQ(installed, zevtest::ReadFile(InstalledFile("zevmon.exe")));
    EXPECT_TRUE(Has(run.log, "R\xfc" "ckg\xe4ngig: Datei '" + zevtest::SystemDirectory() + "\\capi2032.dll' wiederhergestellt"))
        << run.log;
    EXPECT_TRUE(Has(run.log, "R\xfc" "ckg\xe4ngig: Datei '" + InstalledFile("setup.exe") + "' wiederhergestellt")) << run.log;
}

// Cancel clicked in the middle of the copy (the real mouse on the copy dialog) and the question
// answered Yes: the copy ends after the file being copied, and the run undoes what it had
// copied and replaced. With the driver stopped the files are replaced at once, not at the
// restart; many small files at the head of the copy list give the click its moment.
TEST_F(Fault, CancelAnsweredYesInTheMiddleOfTheCopyUndoesTheCopy)
{
    StopService("ZEVLoad");
    StopService("r3cbase");
    const int files = 60;
    for (int i = 0; i < files; ++i) {
        std::string name = "small" + std::to_string(i) + ".dat";
        zevtest::WriteFile(scenario.MediumDir() + name, std::string(4096 + i, static_cast<char>('a' + i % 26)));
        scenario.SetIniValue("Small", name.c_str(), (name + ",1,0,0,0,0,0,").c_str());
    }
    // The small files after the system's: the CAPI library is replaced before the click.
    scenario.SetIniValue("Setup", "Sections", "Drv,WinSys32,Win,Small,Firmware,Programs");
    zevtest::MachineSnapshot before = zevtest::TakeMachineSnapshot();
    zevtest::ScriptSecondController(scenario);
    scenario.Answer(IDYES);  // cancel the installation
    scenario.Answer(IDOK);   // the changes undone
    bool clicked = false;
    scenario.WhileRunning([&](DWORD processId) {
        HWND copy = zevtest::FindProgramDialog(processId, IDD_COPY);
        int copied = 0;
        for (const std::string& name : zevtest::FilesIn(kInstallDir)) copied += name.compare(0, 5, "small") == 0;
        if (clicked || !copy || copied < 10) return;
        clicked = true;
        zevtest::MouseClick(copy, IDCANCEL);
    });
    SetupRun run = scenario.Run("-Log");
    scenario.WhileRunning(nullptr);
    ASSERT_TRUE(clicked) << "the copy was over before the click";
    ASSERT_EQ(2u, run.boxes.size()) << run.log;
    EXPECT_EQ(scenario.Message(500), run.boxes[0]);
    zevtest::ExpectUndoneMessage(scenario, run, run.boxes[1]);
    EXPECT_TRUE(Has(run.log, "InstallDlgSequence=2")) << run.log;
    EXPECT_TRUE(Has(run.log, "R\xfc" "ckg\xe4ngig: Datei '" + zevtest::SystemDirectory() + "\\capi2032.dll' wiederhergestellt"))
        << run.log;
    std::string difference = zevtest::MachineDifference(before, zevtest::TakeMachineSnapshot());
    EXPECT_TRUE(difference.empty()) << "the machine after the run:\n" << difference << run.log;
}

// One shortcut of the installed group cannot be written again (a folder stands under its link
// file's name): setup asks whether to go on without it (message 1057), and the user says No. The
// run ends after its copy and after the group's other links were written anew: the copied files,
// the replaced CAPI library and the links all come back as they were.
TEST_F(Fault, NoToGoingOnWithoutAShortcutUndoesTheCopyAndTheGroup)
{
    const std::string group = zevtest::ProgramsFolder(true) + "\\ZEV ISDN";
    std::vector<std::string> links = zevtest::FilesIn(group);
    ASSERT_GE(links.size(), 2u);
    // One link blocked; the others are written anew all the same before the question.
    const std::string blocked = links.back();
    ASSERT_EQ(".lnk", blocked.substr(blocked.size() - 4));
    ASSERT_TRUE(DeleteFileA((group + "\\" + blocked).c_str()));
    ASSERT_TRUE(CreateDirectoryA((group + "\\" + blocked).c_str(), nullptr));
    std::string question = scenario.Message(1057);
    question.replace(question.find("%s"), 2, "ZEV ISDN");
    question.replace(question.find("%s"), 2, blocked.substr(0, blocked.size() - 4));
    zevtest::MachineSnapshot before = zevtest::TakeMachineSnapshot();
    SetupRun run = zevtest::RunIntoTheFault(scenario, before, question, {}, IDNO);
    EXPECT_TRUE(Has(run.log, "AddProgramGroups: abgebrochen")) << run.log;
    EXPECT_TRUE(Has(run.log, "R\xfc" "ckg\xe4ngig: Datei '" + group + "\\" + links.front() + "' wiederhergestellt"))
        << run.log;
    RemoveDirectoryA((group + "\\" + blocked).c_str());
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
    std::string refused = scenario.Message(1021);
    zevtest::RunIntoTheFault(scenario, before,
                             refused.substr(0, refused.find("%s")) + key + refused.substr(refused.find("%s") + 2));
}

}  // namespace
