// A run that is killed leaves the machine as it was once setup has started again: the demo
// installation, a configuration change and a removal, each ended without any clean-up right
// after its n-th change (the journal's test seam, ZEV_KILL_AFTER_CHANGE), for the changes from
// the first to the last, on Windows NT 4.0 and on Windows 98. After each killed run setup is
// started again (it finds the journal, undoes it and says so), and a registry export and a file
// list of drive C: must equal those taken before the run.
//
// The test command takes every fifth change (and the last); ZEV_KILL_POINTS_STEP=1 takes every
// one (scripts/kill-points.sh). Each test prints how many changes its run makes and how long the
// points took.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/unattended/exitcodes.h"
#include "infra/journal.h"
#include "machine.h"
#include "scenario.h"
#include "support/scratchkey.h"
#include "support/testmedium.h"
#include "support/testutil.h"

using zevtest::Scenario;
using zevtest::SetupRun;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const char kAnswers[] = "C:\\zevtest\\journal-answers";

std::string AnswerFile(const char* name, const std::string& text)
{
    CreateDirectoryA(kAnswers, nullptr);
    std::string path = std::string(kAnswers) + "\\" + name + ".ini";
    zevtest::WriteFile(path, text);
    return path;
}

unsigned PointStep()
{
    const char* given = getenv("ZEV_KILL_POINTS_STEP");
    int step = given ? atoi(given) : 5;
    return step > 0 ? static_cast<unsigned>(step) : 5;
}

// The change after which the killed run ended, from its log (0 when it was not killed so).
unsigned KilledAfter(const std::string& log)
{
    const std::string mark = "Journal: Testabbruch nach der ";
    size_t at = log.rfind(mark);
    return at == std::string::npos || Has(log.substr(at), "verlangt") ? 0 : static_cast<unsigned>(atoi(log.c_str() + at + mark.size()));
}

class KillPoints {
public:
    KillPoints(Scenario& scenario, std::string arguments) : m_Scenario(scenario), m_Arguments(std::move(arguments))
    {
        m_Recover = AnswerFile("recover", "[Page 101]\nName=Welcome\nButton=Cancel\n");
    }

    // The start after a killed run: it undoes the journal (one message tells so), then goes on as
    // a fresh start, which the answer file leaves on the welcome page.
    void ExpectRecoveryStart(unsigned point)
    {
        SetupRun run = m_Scenario.Run("-Answer " + m_Recover);
        EXPECT_EQ(static_cast<DWORD>(kExitCancelled), run.exitCode) << "point " << point << "\n" << run.log;
        EXPECT_TRUE(Has(run.log, "Journal eines unterbrochenen Laufs gefunden")) << "point " << point << "\n" << run.log;
        EXPECT_TRUE(Has(run.log, "Antwort Meldung 1082: OK '" + m_Scenario.Message(1082).substr(0, 30)))
            << "point " << point << "\n" << run.log;
        EXPECT_FALSE(Has(run.log, "Nicht r\xfc" "ckg\xe4ngig")) << "point " << point << "\n" << run.log;
        EXPECT_FALSE(zevtest::PathExists(Scenario::WindowsDir() + "\\" + kJournalFileName));
    }

    // The run, ended after change point (or at its end); the change it ended after.
    unsigned KilledRun(unsigned point)
    {
        SetEnvironmentVariableA("ZEV_KILL_AFTER_CHANGE", std::to_string(point).c_str());
        SetupRun run = m_Scenario.Run(m_Arguments);
        SetEnvironmentVariableA("ZEV_KILL_AFTER_CHANGE", nullptr);
        EXPECT_EQ(kJournalKilledExitCode, run.exitCode) << "point " << point << ": the run was not ended by the seam\n"
                                                        << run.log;
        return KilledAfter(run.log);
    }

    void ExpectMachineAsBefore(const zevtest::MachineSnapshot& before, unsigned point)
    {
        std::string difference = zevtest::MachineDifference(before, zevtest::TakeMachineSnapshot());
        EXPECT_TRUE(difference.empty()) << "after the kill at change " << point << " and the next start:\n" << difference;
    }

    void Run(const char* what)
    {
        // A first start: what Wine writes at the first start of a program is not the run's.
        SetupRun warm = m_Scenario.Run("-Answer " + m_Recover);
        ASSERT_EQ(static_cast<DWORD>(kExitCancelled), warm.exitCode) << warm.log;
        zevtest::MachineSnapshot before = zevtest::TakeMachineSnapshot();
        DWORD start = GetTickCount();
        // The whole run, ended at its end: the number of its changes, and the last point.
        unsigned total = KilledRun(1000000);
        ASSERT_GT(total, 0u);
        ExpectRecoveryStart(total);
        ExpectMachineAsBefore(before, total);
        unsigned points = 1;
        for (unsigned point = 1; point < total && !::testing::Test::HasFailure(); point += PointStep()) {
            EXPECT_EQ(point, KilledRun(point));
            ExpectRecoveryStart(point);
            ExpectMachineAsBefore(before, point);
            ++points;
        }
        printf("kill points of the %s: %u changes, %u points in %lu s\n", what, total, points,
               static_cast<unsigned long>((GetTickCount() - start) / 1000));
        fflush(stdout);
    }

private:
    Scenario& m_Scenario;
    std::string m_Arguments;
    std::string m_Recover;
};

// The demo media's own answer files: the installation, the change of protocol, the removal.
const char kInstallation[] = "-Answer unattended.ini";
const char kProtocolChange[] = "-SetProt -Answer unattended-setprot.ini";
const char kRemoval[] = "-Delete -Answer unattended-delete.ini";

void InstallFirst(Scenario& scenario)
{
    SetupRun install = scenario.Run(kInstallation);
    ASSERT_TRUE(install.exitCode == kExitDone || install.exitCode == kExitRestartNeeded) << install.log;
    ASSERT_FALSE(zevtest::PathExists(Scenario::WindowsDir() + "\\" + kJournalFileName));
}

// Windows 98 with the demo medium for the Windows 95 family: its hardware installation has set up
// the demo card (the R3 PCI, a Plug and Play card) before the setup runs, as scripts/run.sh does
// it (scripts/win9x-hardware.sh): the card's device key, controller 0000 of the device class
// key, the INF file in the INF directory, and the card in the stand-in libraries' simulation.
class Win98Machine {
public:
    Win98Machine() : m_Card("[Slot0]\r\nType=36\r\nIoBase=0xE800\r\nIrq=11\r\n")
    {
        const std::string device = "Enum\\PCI\\ZEV_R3PCI\\BUS_00&DEV_0A&FUNC_00";
        EXPECT_TRUE(zevtest::SetTextValue(device, "Class", "ZEVISDN"));
        EXPECT_TRUE(zevtest::SetTextValue(device, "Driver", "ZEVISDN\\0000"));
        EXPECT_TRUE(zevtest::SetTextValue(device, "DeviceDesc", "ZEV ISDN-Controller R3 PCI"));
        EXPECT_TRUE(zevtest::SetTextValue(device, "HardwareID", "PCI\\ZEV_R3PCI"));
        const std::string classKey = "System\\CurrentControlSet\\Services\\Class\\ZEVISDN";
        EXPECT_TRUE(zevtest::SetTextValue(classKey, "", "ZEV ISDN-Controller"));
        const std::string controller = classKey + "\\0000";
        for (const auto& value : {std::make_pair("DriverDesc", "ZEV ISDN-Controller R3 PCI"),
                                  std::make_pair("ProviderName", "ZEV"), std::make_pair("MatchingDeviceId", "PCI\\ZEV_R3PCI"),
                                  std::make_pair("InfPath", "r3pciset.inf"), std::make_pair("InfSection", "R3pci.InstallPath"),
                                  std::make_pair("DevLoader", "*CONFIGMG"), std::make_pair("DeviceDriver", "r3cbase.vxd"),
                                  std::make_pair("SetupDir", "C:\\ZEV\\ISDN")})
            EXPECT_TRUE(zevtest::SetTextValue(controller, value.first, value.second));
        EXPECT_TRUE(zevtest::SetDwordValue(controller, "ConfigPending", 1));
        EXPECT_TRUE(zevtest::SetTextValue(controller + "\\Firmware", "File", "r3.t4"));
        EXPECT_TRUE(zevtest::SetTextValue("Software\\Microsoft\\Windows\\CurrentVersion", "DevicePath", "C:\\WINDOWS\\INF"));
        CreateDirectoryA((Scenario::WindowsDir() + "\\inf\\other").c_str(), nullptr);
        EXPECT_TRUE(CopyFileA(ZEV_DEMO_WIN9X_DIR "\\r3pciset.inf", (Scenario::WindowsDir() + "\\inf\\other\\r3pciset.inf").c_str(),
                              FALSE));
    }

private:
    zevtest::Simulation m_Card;
};

TEST(KillPoints, Nt40Installation)
{
    Scenario scenario("nt40");
    KillPoints points(scenario, kInstallation);
    points.Run("NT 4.0 installation");
}

TEST(KillPoints, Nt40ConfigurationChange)
{
    Scenario scenario("nt40");
    InstallFirst(scenario);
    KillPoints points(scenario, kProtocolChange);
    points.Run("NT 4.0 configuration change");
}

TEST(KillPoints, Nt40Removal)
{
    Scenario scenario("nt40");
    InstallFirst(scenario);
    KillPoints points(scenario, kRemoval);
    points.Run("NT 4.0 removal");
}

TEST(KillPoints, Win98Installation)
{
    Win98Machine machine;
    Scenario scenario("win98", ZEV_DEMO_WIN9X_DIR);
    KillPoints points(scenario, kInstallation);
    points.Run("Windows 98 installation");
}

TEST(KillPoints, Win98ConfigurationChange)
{
    Win98Machine machine;
    Scenario scenario("win98", ZEV_DEMO_WIN9X_DIR);
    InstallFirst(scenario);
    KillPoints points(scenario, kProtocolChange);
    points.Run("Windows 98 configuration change");
}

TEST(KillPoints, Win98Removal)
{
    Win98Machine machine;
    Scenario scenario("win98", ZEV_DEMO_WIN9X_DIR);
    InstallFirst(scenario);
    KillPoints points(scenario, kRemoval);
    points.Run("Windows 98 removal");
}

}  // namespace
