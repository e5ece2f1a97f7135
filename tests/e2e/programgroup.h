#pragma once
// The program group that an installation of the demo medium leaves on the systems with shell
// links: the group folder below the Programs folder of the system (the common one on Windows NT,
// the user's on the Windows 95 family) and every link in it, read back with lnkinfo.

#include <string>

namespace zevtest {

class Scenario;

// The Programs folder of the system kind, as the shell's registry values name it.
std::string ProgramsFolder(bool common);

// Expects the group folder to hold exactly the links of an active controller with its help file
// (monitor, readme, test program, loader start and stop, help), each with the program, arguments,
// working directory and icon of its kind in installDir. readme is the readme's file name on the
// system (readme.wri on NT, readme.doc on the 95 family), testProgram the card type's test program.
void ExpectProgramGroupLinks(const Scenario& scenario, bool commonFolder, const std::string& installDir,
                             const std::string& readme, const std::string& testProgram);

// Removes the demo medium's group folder from both Programs folders.
void RemoveProgramGroup();

}  // namespace zevtest
