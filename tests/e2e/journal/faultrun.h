#pragma once
// The runs of the fault tests: a machine with the demo controller installed, and the second
// installation through the real windows that a fault ends. The fault shows its message; then
// one message says that the changes were undone, and the machine is as it was before the run.

#include <string>
#include <vector>

#include "machine.h"
#include "scenario.h"

namespace zevtest {

// Installs the demo controller into installDir (unattended).
void InstallTheDemoController(Scenario& scenario, const std::string& installDir);
// The pages of a second controller, up to the copy (the install directory stays the first's).
void ScriptSecondController(Scenario& scenario);
// Checks that shown is message 1080 with the number of changes that the log counted.
void ExpectUndoneMessage(const Scenario& scenario, const SetupRun& run, const std::string& shown);
// The second installation, which the fault ends with the first box's text faultText (answered
// with faultAnswer: OK, or No to a question); the machine (and the extra drives' files)
// afterwards as before.
SetupRun RunIntoTheFault(Scenario& scenario, const MachineSnapshot& before, const std::string& faultText,
                         const std::vector<std::string>& extraDrives = {}, int faultAnswer = 1 /* IDOK */);

}  // namespace zevtest
