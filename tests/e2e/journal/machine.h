#pragma once
// The whole machine as the journal's end-to-end tests compare it before and after a run: a
// registry export of HKLM\SOFTWARE, HKLM\SYSTEM\CurrentControlSet and HKCU\Software (every key
// and value, sorted) and a file list of drive C: (every file with its size and time of last
// writing, every directory). Left out is only what Wine itself writes as it goes (named in
// machine.cpp) and the program's debug log.

#include <string>
#include <vector>

namespace zevtest {

struct MachineSnapshot {
    std::vector<std::string> lines;
};

// extraDrives ("S:"): other drives whose files belong to the machine too.
MachineSnapshot TakeMachineSnapshot(const std::vector<std::string>& extraDrives = {});

// Empty when equal; otherwise the lines only before ("-") and only after ("+"), at most limit.
std::string MachineDifference(const MachineSnapshot& before, const MachineSnapshot& after, size_t limit = 40);

}  // namespace zevtest
