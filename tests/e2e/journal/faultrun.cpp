/*
 * Drives the two runs a fault test is built on and checks what the second leaves behind. The first
 * is unattended and reads its choices from an answer file; the second is scripted, so its pages
 * and answers are queued in the scenario before Run starts setup. The snapshot belongs between the
 * two, after the test has prepared its fault, because the final comparison counts every other
 * difference as a failure.
 */
#include "faultrun.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/res/resource.h"
#include "app/unattended/exitcodes.h"
#include "infra/journal.h"
#include "support/testutil.h"
#include "windowdriver.h"

namespace zevtest {

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

void InstallTheDemoController(Scenario& scenario, const std::string& installDir)
{
    CreateDirectoryA("C:\\zevtest\\journal-answers", nullptr);
    const std::string answers = "C:\\zevtest\\journal-answers\\install.ini";
    WriteFile(answers, "[Page 117]\nController=459\n[Page 103]\nEdit2000=" + installDir + "\n[Box 37]\nAnswer=No\n");
    SetupRun install = scenario.Run("-Answer " + answers);
    // A failed ASSERT only leaves this function, so the caller has to check HasFailure itself
    // before going on.
    ASSERT_TRUE(install.exitCode == kExitDone || install.exitCode == kExitRestartNeeded) << install.log;
}

void ScriptSecondController(Scenario& scenario)
{
    scenario.ExpectPage(IDD_WELCOME, [](HWND page) { ClickControl(page, IDC_NEXT); });
    scenario.ExpectPage(IDD_MODE, [](HWND page) { ClickControl(page, IDC_NEXT); });
    scenario.ExpectPage(IDD_CONTROLLER, [](HWND page) {
        ClickControl(page, IDC_RADIO_NEW_CONTROLLER);
        ClickControl(page, IDC_NEXT);
    });
    scenario.ExpectPage(IDD_INSTALL_PATH, [](HWND page) { ClickControl(page, IDC_NEXT); });
    scenario.ExpectPage(IDD_PROTOCOL3, [](HWND page) { ClickControl(page, IDC_NEXT); });
}

void ExpectUndoneMessage(const Scenario& scenario, const SetupRun& run, const std::string& shown)
{
    const std::string mark = "Journal: ";
    // The literal is split because the c after \xfc would otherwise be read as another hex digit.
    size_t at = run.log.find(" \xc4nderungen werden r\xfc" "ckg\xe4ngig gemacht");
    ASSERT_NE(std::string::npos, at) << run.log;
    // Searches backwards for the nearest mark, skipping earlier journal lines: "Journal: 12
    // \xc4nderungen werden ..." gives "12".
    size_t start = run.log.rfind(mark, at) + mark.size();
    std::string number = run.log.substr(start, at - start);
    std::string text = scenario.Message(1080);
    size_t placeholder = text.find("%d");
    ASSERT_NE(std::string::npos, placeholder);
    EXPECT_EQ(text.substr(0, placeholder) + number + text.substr(placeholder + 2), shown);
    // atoi gives 0 for text that is no number, so this rejects that as well as an empty undo.
    EXPECT_GT(atoi(number.c_str()), 0);
}

SetupRun RunIntoTheFault(Scenario& scenario, const MachineSnapshot& before, const std::string& faultText,
                         const std::vector<std::string>& extraDrives, int faultAnswer)
{
    ScriptSecondController(scenario);
    scenario.Answer(faultAnswer);  // the fault's message
    scenario.Answer(IDOK);  // the changes undone
    SetupRun run = scenario.Run("-Log");
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(0u, run.exitCode) << run.log;
    EXPECT_TRUE(Has(run.log, "InstallDlgSequence=2")) << run.log;
    // Guards the indexing below; the machine is compared either way.
    if (run.boxes.size() == 2) {
        EXPECT_EQ(faultText, run.boxes[0]);
        ExpectUndoneMessage(scenario, run, run.boxes[1]);
    } else {
        ADD_FAILURE() << run.boxes.size() << " boxes\n" << run.log;
    }
    EXPECT_FALSE(Has(run.log, "Nicht r\xfc" "ckg\xe4ngig")) << run.log;
    EXPECT_FALSE(PathExists(Scenario::WindowsDir() + "\\" + kJournalFileName));
    // The drives must be those of the before snapshot, or their files show up as added.
    std::string difference = MachineDifference(before, TakeMachineSnapshot(extraDrives));
    EXPECT_TRUE(difference.empty()) << "the machine after the run:\n" << difference << run.log;
    return run;
}

}  // namespace zevtest
