#pragma once
// A small installation medium in a scratch folder, with the program directory pointed at it and
// the one controller info object made from it, as start-up makes it. The message table is the
// demo medium's own source (the plain form is a valid ZEVstr.bin), so registry names and texts
// are the real ones.

#include <map>
#include <string>
#include <vector>

#include "support/testutil.h"

class CControllerInfo;

namespace zevtest {

// setup.ini of the demo medium: an active PCI controller (R3pci, sys drivers) for Windows NT.
std::string DemoSetupIni();
// The same medium built for the Windows 95 family with vxd drivers and the given card type.
std::string Win95SetupIni(const std::string& cardType = "KORVOpci");

class TestMedium {
public:
    // Writes setup.ini and ZEVstr.bin into a scratch folder, sets the OS id and the program
    // directory, opens a captured log and creates g_ControllerList.
    explicit TestMedium(int osId, const std::string& setupIni = DemoSetupIni());
    // The same with some texts of the message table replaced: each ID's entry in [indy] becomes
    // the given text (plain, as GetStringByID returns it; escaped here, without insert codes).
    // An ID that [indy] does not hold, or a text the table cannot carry, fails the test.
    TestMedium(int osId, const std::string& setupIni, const std::map<unsigned, std::string>& textOverrides);
    ~TestMedium();
    TestMedium(const TestMedium&) = delete;
    TestMedium& operator=(const TestMedium&) = delete;

    CControllerInfo& Info();
    const ScratchDir& Dir() const { return m_Dir; }
    std::string IniPath() const { return m_Dir.File("setup.ini"); }
    const CapturedLog& Log() const { return m_Log; }
    // Runs the controller info object's GetInformation on setup.ini (no progress window).
    int Read();

private:
    void Prepare(int osId, const std::string& setupIni, const std::string& messageTable);

    CapturedLog m_Log;
    ScratchDir m_Dir;
    std::string m_OldProgramDir;
};

// The message table source with the entries of the given IDs in [indy] replaced by the texts
// (escaped; a text too long for one line goes on in continuation lines). The IDs that [indy]
// does not hold, and those whose text holds a character the table cannot carry (a zero, a
// control character other than line feed, tab and carriage return, or a code from 128 to 158),
// are put in *failed (those are left unchanged).
std::string ReplaceIndyTexts(const std::string& source, const std::map<unsigned, std::string>& textOverrides,
                             std::vector<unsigned>* failed);

// Points the library search at a folder of the stand-in libraries (build/standins, or one of
// its variant folders such as "none" or "noexport\\GetIsdnCfg") for the life of the object.
class VendorLibraries {
public:
    explicit VendorLibraries(const std::string& variant = "");
    ~VendorLibraries();
};

// The simulation file of the stand-in libraries in the Windows directory (removed at the end).
class Simulation {
public:
    explicit Simulation(const std::string& content);
    ~Simulation();
    static std::string Path();
};

}  // namespace zevtest
