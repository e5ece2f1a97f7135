#pragma once
// The machine as an installation and its removal change it, taken whole: every file and folder
// of drive C: (path, size, a check sum of the content, the attributes) and every key and value of
// HKLM\SOFTWARE, HKLM\SYSTEM\CurrentControlSet and HKCU\Software, one line each. Two states
// are compared line by line, leaving out what Windows itself changes (a rule list of line
// beginnings that each test names).

#include <string>
#include <vector>

namespace zevtest {

struct MachineState {
    std::vector<std::string> files;     // "C:\path" for a folder, "C:\path = <size> bytes <crc32>" for a file,
                                        // followed by " read-only", " hidden", " system" as it has them
    std::vector<std::string> registry;  // "HKLM\path" for a key, "HKLM\path\\name = <type> <data>" for a value
};

// A rule of what a comparison leaves out: every line that begins with its text (without regard
// to case) and holds part (when given), and why it may differ.
struct IgnoredLines {
    std::string begin;
    std::string why;
    std::string part;
};

// Takes the state. Folders below C:\zevtest (the tests' own scratch and medium copies) are
// left out.
MachineState CaptureMachine();

// The lines that are in one state and not in the other ("- " only before, "+ " only after),
// except those that a rule leaves out; "" when the states are equal.
std::string MachineDifference(const MachineState& before, const MachineState& after,
                              const std::vector<IgnoredLines>& ignored);

// What Wine itself changes while programs with windows run, installed or not: the date stamp of
// the display driver that it writes again whenever its desktop starts, and the service manager's
// counter of its starts.
const std::vector<IgnoredLines>& WindowsOwnChanges();

}  // namespace zevtest
