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

const char kInstallDir[] = "C:\\zevtest\\e2e-journal";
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
        EXPECT_TRUE(Has(run.log, "Antwort Meldung 1072: OK '" + m_Scenario.Message(1072).substr(0, 30)))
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

// The answered installation of the demo controller.
std::string NtInstallation()
{
    return AnswerFile("install", std::string("[Page 117]\nController=459\n[Page 103]\nEdit2000=") + kInstallDir +
                                     "\n[Box 37]\nAnswer=No\n");
}

// The change of protocol (to the second of the page), and no restart.
std::string ProtocolChange() { return AnswerFile("setprot", "[Page 111]\nOption=4002\n[Box 37]\nAnswer=No\n"); }

std::string Removal() { return AnswerFile("delete", "[Page 117]\nButton=Next\n[Page 103]\nButton=Next\n"); }

void InstallFirst(Scenario& scenario, const std::string& answers)
{
    SetupRun install = scenario.Run("-Answer " + answers);
    ASSERT_TRUE(install.exitCode == kExitDone || install.exitCode == kExitRestartNeeded) << install.log;
    ASSERT_FALSE(zevtest::PathExists(Scenario::WindowsDir() + "\\" + kJournalFileName));
}

// Windows 98 installs the controller itself (its hardware installation is simulated: the
// maker's library reports it, its device class key names the install directory); the medium is
// built for Windows 98 with vxd drivers.
class Win98Machine {
public:
    explicit Win98Machine(Scenario& scenario)
        : m_Controller("[Slot0]\r\nType=32\r\nIoBase=0x150\r\nIrq=10\r\nProtocol=DSS1\r\n")
    {
        scenario.SetIniValue("Setup", "OS", "win98");
        scenario.SetIniValue("Setup", "Driver", "vxd");
        scenario.SetIniValue("Setup", "CardType", "R3at");
        scenario.SetIniValue("Setup", "Sections", "WinSys,WinSys32,Win,Firmware,Programs");
        scenario.SetIniValue("WinSys", "r3cbase.sys", "r3cbase.vxd,1,0,0,0,0,0,");
        const std::string classKey = "SYSTEM\\CurrentControlSet\\Services\\Class\\ZEVISDN";
        EXPECT_TRUE(zevtest::SetTextValue(classKey, "InstallPath", kInstallDir));
        EXPECT_TRUE(zevtest::SetTextValue(classKey + "\\0000", "DriverDesc", "R3"));
    }
    static std::string Installation()
    {
        return AnswerFile("install98", "[Page 123]\nMode=451\n[Page 117]\nController=455\n[Box 37]\nAnswer=No\n");
    }

private:
    zevtest::Simulation m_Controller;
};

TEST(KillPoints, Nt40Installation)
{
    Scenario scenario("nt40");
    KillPoints points(scenario, "-Answer " + NtInstallation());
    points.Run("NT 4.0 installation");
}

TEST(KillPoints, Nt40ConfigurationChange)
{
    Scenario scenario("nt40");
    InstallFirst(scenario, NtInstallation());
    KillPoints points(scenario, "-SetProt -Answer " + ProtocolChange());
    points.Run("NT 4.0 configuration change");
}

TEST(KillPoints, Nt40Removal)
{
    Scenario scenario("nt40");
    InstallFirst(scenario, NtInstallation());
    KillPoints points(scenario, "-Delete -Answer " + Removal());
    points.Run("NT 4.0 removal");
}

TEST(KillPoints, Win98Installation)
{
    Scenario scenario("win98");
    Win98Machine machine(scenario);
    KillPoints points(scenario, "-Answer " + Win98Machine::Installation());
    points.Run("Windows 98 installation");
}

TEST(KillPoints, Win98ConfigurationChange)
{
    Scenario scenario("win98");
    Win98Machine machine(scenario);
    InstallFirst(scenario, Win98Machine::Installation());
    KillPoints points(scenario, "-SetProt -Answer " + ProtocolChange());
    points.Run("Windows 98 configuration change");
}

TEST(KillPoints, Win98Removal)
{
    Scenario scenario("win98");
    Win98Machine machine(scenario);
    InstallFirst(scenario, Win98Machine::Installation());
    KillPoints points(scenario, "-Delete -Answer " + Removal());
    points.Run("Windows 98 removal");
}

}  // namespace
