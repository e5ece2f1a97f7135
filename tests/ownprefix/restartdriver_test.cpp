// The driver restart after an installation on Windows NT, with the stand-ins of the maker's
// driver, loader and load service as real services of the prefix: stop, start, the loader run
// and its state, the read-back of interrupt and I/O address, and what the user is told when a
// step fails. Each test runs in a prefix of its own (services are machine-wide).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/services/outcome.h"
#include "infra/environment.h"
#include "infra/msgboxseam.h"
#include "infra/msglookup.h"
#include "infra/safeformat.h"
#include "infra/systemerror.h"
#include "model/controllerinfo.h"
#include "support/scratchkey.h"
#include "support/standinservices.h"
#include "support/testmedium.h"
#include "support/waitwindowtexts.h"
#include "sysconfig/services.h"

using zevtest::QueryRawValue;
using zevtest::ScriptedUser;
using zevtest::SetDwordValue;
using zevtest::SetTextValue;

namespace {

const int kActiveType = 36;    // R3 PCI
const int kPassiveType = 16;   // E5
const char kActiveDriver[] = "r3cbase";
const char kPassiveDriver[] = "e5base";

std::string Msg(int id) { return GetStringByID(static_cast<unsigned>(id)); }
std::string Join(const std::string& a, const std::string& b) { return a + "\\" + b; }
std::string ServiceKey(const std::string& service) { return Join(Msg(2000), service); }
std::string LoadServiceKey() { return ServiceKey(Msg(2005)); }
std::string ControllerKey(const std::string& driver) { return Join(Join(ServiceKey(driver), Msg(2048)), "1"); }

DWORD Number(const std::string& path, const std::string& name)
{
    zevtest::RawValue v = QueryRawValue(path, name);
    DWORD n = 0;
    if (v.exists && v.type == REG_DWORD && v.bytes.size() == sizeof n) memcpy(&n, v.bytes.data(), sizeof n);
    return n;
}

std::string Text(const std::string& path, const std::string& name)
{
    zevtest::RawValue v = QueryRawValue(path, name);
    if (!v.exists) return "<missing>";
    return std::string(v.bytes.c_str());
}

// Message 1062 as the user reads it: the loader's path and the system's reason.
std::string LoaderNotStarted(const std::string& program, DWORD error)
{
    char reason[256], text[1024];
    SystemErrorLine(error, reason, sizeof reason);
    FormatMessageArgs(text, sizeof text, GetStringByID(1062), {program.c_str(), reason});
    return text;
}

std::string Doubled(const std::string& text)
{
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '\\') out += c;
    }
    return out;
}

// A controller configured by the installation just before: its driver installed as a service
// with the parameters the setup wrote (interrupt 11, I/O address 0x320, where the driver takes
// them from), the loader in the installation directory, and the wizard's values in CurCtrl
// (interrupt 5, I/O address 0x300: the read-back must replace them).
class RestartDriverTest : public ::testing::Test {
protected:
    void Prepare(int type, const char* driver)
    {
        CControllerInfo& info = medium.Info();
        info.CardType = type;
        info.AktController = 0;
        strcpy(info.CtrlName, "1");
        strcpy(info.RegHard, ServiceKey(driver).c_str());
        std::string install = medium.Dir().Path();
        install.pop_back();
        strcpy(info.szInstallPath, install.c_str());
        info.State = StateEnabled;   // as the configuration writer leaves it
        info.Changed = info.ChangedIOandIRQ = 1;
        info.Interrupt = 5;
        info.BaseAddress = 0x300;
        strcpy(info.SerialNumber, "old serial");

        std::string file = std::string(driver) + ".sys";
        ASSERT_TRUE(zevtest::CopyStandin(file, zevtest::SystemDirectory() + "\\drivers"));
        ASSERT_TRUE(zevtest::CreateDriverService(driver, file));
        ASSERT_TRUE(SetDwordValue(ControllerKey(driver), Msg(2052), 11));
        ASSERT_TRUE(SetDwordValue(ControllerKey(driver), Msg(2053), 0x320));
        ASSERT_TRUE(zevtest::CopyStandin("zevload.exe", medium.Dir().Path()));
    }

    std::string Loader() const { return medium.Dir().File("zevload.exe"); }

    // The load service as the setup makes it, running: its "Activate" line has run.
    void StartLoadService()
    {
        ASSERT_TRUE(zevtest::CopyStandin("zevlsvc.exe", zevtest::SystemDirectory()));
        ASSERT_TRUE(zevtest::CreateProgramService(Msg(2005), "%SystemRoot%\\System32\\zevlsvc.exe"));
        ASSERT_TRUE(SetTextValue(Join(LoadServiceKey(), "Activate"), "0", Doubled(Loader()) + " -load"));
        ASSERT_TRUE(SetTextValue(Join(LoadServiceKey(), "Deactivate"), "0", Doubled(Loader()) + " -unload"));
        ASSERT_TRUE(zevtest::StartNamedService(Msg(2005)));
    }

    std::string ActivateKey() const { return Join(LoadServiceKey(), Msg(2015)); }

    zevtest::VendorLibraries libraries;
    zevtest::Simulation simulation{"[Card320]\r\nSerial=SN 777\r\n"};
    zevtest::TestMedium medium{WinNT40};
};

TEST_F(RestartDriverTest, RestartsTheDriverRunsTheLoaderAndReadsBackWhatTheDriverTook)
{
    Prepare(kActiveType, kActiveDriver);
    ScriptedUser user;   // no box expected
    zevtest::WaitWindowTexts waits;
    RestartDriver(nullptr);
    // The wait window names the controller being checked.
    char checking[256];
    FormatMessageArgs(checking, sizeof checking, GetStringByID(67), {1});
    EXPECT_EQ(std::vector<std::string>{checking}, waits.Texts());

    CControllerInfo& info = medium.Info();
    EXPECT_EQ(static_cast<DWORD>(SERVICE_RUNNING), zevtest::ServiceStateOf(kActiveDriver));
    EXPECT_TRUE(info.DriverStartedAgain);
    EXPECT_EQ(0, info.Changed);
    EXPECT_EQ(0, info.ChangedIOandIRQ);
    EXPECT_EQ(11, info.Interrupt);
    EXPECT_EQ(0x320, info.BaseAddress);
    EXPECT_STREQ("SN 777", info.SerialNumber);
    EXPECT_STREQ("SN 777", info.CurrentCards[0].SerialNumber);
    // The loader ran silently with the load option, its program path quoted, and left state 0.
    EXPECT_EQ("\"" + Loader() + "\" -silent -load", Text(ActivateKey(), "CommandLine"));
    EXPECT_EQ(0u, Number(ActivateKey(), Msg(2012)));
    // The driver's start report.
    EXPECT_EQ("NoError", Text(ServiceKey(kActiveDriver), Msg(2013)));
    EXPECT_TRUE(medium.Log().Contains("RestartDriver()\n"));
}

TEST_F(RestartDriverTest, StopsTheRunningLoadServiceFirst)
{
    Prepare(kActiveType, kActiveDriver);
    StartLoadService();
    ScriptedUser user;
    RestartDriver(nullptr);

    EXPECT_EQ(static_cast<DWORD>(SERVICE_STOPPED), zevtest::ServiceStateOf(Msg(2005)));
    // Its "Deactivate" line ran when it stopped (the service runs the stored line as it stands).
    EXPECT_EQ(Loader() + " -unload", Text(Join(LoadServiceKey(), "Deactivate"), "CommandLine"));
    EXPECT_EQ(static_cast<DWORD>(SERVICE_RUNNING), zevtest::ServiceStateOf(kActiveDriver));
    EXPECT_EQ(0, medium.Info().Changed);
}

TEST_F(RestartDriverTest, PassiveControllerNeedsNoLoader)
{
    Prepare(kPassiveType, kPassiveDriver);
    ScriptedUser user;
    RestartDriver(nullptr);

    CControllerInfo& info = medium.Info();
    EXPECT_EQ(static_cast<DWORD>(SERVICE_RUNNING), zevtest::ServiceStateOf(kPassiveDriver));
    EXPECT_EQ(0, info.Changed);
    EXPECT_EQ(11, info.Interrupt);
    EXPECT_EQ(0x320, info.BaseAddress);
    EXPECT_FALSE(zevtest::RegKeyPresent(ActivateKey()));
}

TEST_F(RestartDriverTest, DriverThatFailsToStartIsReportedWithTheEventViewer)
{
    Prepare(kActiveType, kActiveDriver);
    ASSERT_TRUE(SetDwordValue(ServiceKey(kActiveDriver), "StandInFailStart", 1));
    ScriptedUser user;
    user.Answer(kIdOk);
    RestartDriver(nullptr);

    CControllerInfo& info = medium.Info();
    ASSERT_EQ(1u, user.Boxes().size());
    char expected[1024];
    FormatMessageArgs(expected, sizeof expected, GetStringByID(1033), {kActiveDriver});
    EXPECT_EQ(expected, user.Boxes()[0].text);
    EXPECT_EQ(3005, info.GetErrorID());
    EXPECT_FALSE(info.DriverStartedAgain);
    EXPECT_EQ(1, info.Changed);
    // No loader run, and with the driver not running no serial number either.
    EXPECT_FALSE(zevtest::RegKeyPresent(ActivateKey()));
    EXPECT_STREQ("", info.SerialNumber);
    // This prefix has no event viewer: that is logged, and the restart goes on to its end.
    EXPECT_TRUE(medium.Log().Contains("eventvwr.exe: not started"));
}

TEST_F(RestartDriverTest, LoaderThatFailsShowsTheReportItLeft)
{
    Prepare(kActiveType, kActiveDriver);
    ASSERT_TRUE(SetDwordValue(ActivateKey(), "SimulateError", 9));
    ScriptedUser user;
    user.Answer(kIdOk);
    RestartDriver(nullptr);

    CControllerInfo& info = medium.Info();
    ASSERT_EQ(1u, user.Boxes().size());
    EXPECT_EQ("Error=9,load failed", user.Boxes()[0].text);
    EXPECT_TRUE(medium.Log().Contains("Fehler isdnload: 9,State: 9"));
    EXPECT_EQ(1, info.Changed);
    EXPECT_EQ(1, info.ChangedIOandIRQ);
    // The driver runs: its read-back and the serial number are taken all the same.
    EXPECT_EQ(11, info.Interrupt);
    EXPECT_STREQ("SN 777", info.SerialNumber);
}

TEST_F(RestartDriverTest, LoadServiceThatStaysStopPendingTimesOut)
{
    Prepare(kActiveType, kActiveDriver);
    StartLoadService();
    // The "Deactivate" run takes longer than the 50 waits of half a second.
    ASSERT_TRUE(SetDwordValue(Join(LoadServiceKey(), "Deactivate"), "SimulateDelay", 40000));
    ScriptedUser user;
    user.Answer(kIdOk);
    DWORD start = GetTickCount();
    RestartDriver(nullptr);
    DWORD elapsed = GetTickCount() - start;

    ASSERT_EQ(1u, user.Boxes().size());
    EXPECT_EQ(Msg(1032), user.Boxes()[0].text);
    // The service was given the 25 seconds of 50 queries half a second apart.
    EXPECT_GE(elapsed, 25000u);
    EXPECT_TRUE(medium.Log().Contains("\nTimeout"));
    EXPECT_TRUE(medium.Log().Contains("LoadService ZEVLoad : 7"));
    // The driver was neither stopped nor started: it never ran, and nothing is read from it.
    EXPECT_EQ(static_cast<DWORD>(SERVICE_STOPPED), zevtest::ServiceStateOf(kActiveDriver));
    EXPECT_FALSE(medium.Info().DriverStartedAgain);
    EXPECT_EQ(1, medium.Info().Changed);
    EXPECT_STREQ("", medium.Info().SerialNumber);
}

// The state that a wait of the wrappers is waiting for, watched from a timer that the wait's own
// pump runs (the pump keeps the windows alive, so it hands out the timer's messages too).
struct StateWatch {
    std::string service;
    DWORD state = 0;
    bool seen = false;
    DWORD seenAt = 0;
} g_Watch;

VOID CALLBACK WatchState(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_Watch.seen || zevtest::ServiceStateOf(g_Watch.service) != g_Watch.state) return;
    g_Watch.seen = true;
    g_Watch.seenAt = GetTickCount();
}

// How long call went on after the service was first seen in state: 0 when it returned with
// the service in that state before its pump ran at all, -1 when the service did not get there.
long TimeAfterStateReached(const std::string& service, DWORD state, const std::function<void()>& call)
{
    g_Watch = StateWatch();
    g_Watch.service = service;
    g_Watch.state = state;
    UINT_PTR timer = SetTimer(nullptr, 0, 1, WatchState);
    call();
    DWORD returnedAt = GetTickCount();
    KillTimer(nullptr, timer);
    if (g_Watch.seen) return static_cast<long>(returnedAt - g_Watch.seenAt);
    return zevtest::ServiceStateOf(service) == state ? 0 : -1;
}

// A start or stop is over as soon as the service is: the state is asked at short intervals, not
// every half second (which left even a service that was done at once waiting half a second).
TEST_F(RestartDriverTest, AStopAndAStartAreOverSoonAfterTheServiceIs)
{
    Prepare(kActiveType, kActiveDriver);
    StartLoadService();
    // The "Deactivate" run keeps the load service stop pending for a second.
    ASSERT_TRUE(SetDwordValue(Join(LoadServiceKey(), "Deactivate"), "SimulateDelay", 1000));
    for (int i = 0; i < 1000 && zevtest::ServiceStateOf(Msg(2005)) != SERVICE_RUNNING; ++i) Sleep(10);
    ASSERT_EQ(static_cast<DWORD>(SERVICE_RUNNING), zevtest::ServiceStateOf(Msg(2005)));
    ScriptedUser user;   // no box expected
    BOOL stopped = FALSE;
    DWORD start = GetTickCount();
    long afterStop = TimeAfterStateReached(Msg(2005), SERVICE_STOPPED,
                                           [&] { stopped = ServiceStartStop(0, Msg(2005).c_str()); });
    EXPECT_TRUE(stopped);
    EXPECT_GE(GetTickCount() - start, 1000u) << "the stop was not waited for";
    ASSERT_GE(afterStop, 0) << "the service never stopped";
    EXPECT_LT(afterStop, 250);

    // The driver (made by Prepare, not running yet) starts at once.
    BOOL started = FALSE;
    long afterStart = TimeAfterStateReached(kActiveDriver, SERVICE_RUNNING,
                                            [&] { started = ServiceStartStop(1, kActiveDriver); });
    EXPECT_TRUE(started);
    ASSERT_GE(afterStart, 0) << "the driver never ran";
    EXPECT_LT(afterStart, 250);
    EXPECT_TRUE(medium.Log().Contains("Start ? TRUE\nTRUE\n")) << medium.Log().Text();
}

TEST_F(RestartDriverTest, PcCardWhoseResourcesChangedIsNotStartedHere)
{
    const int kPcCardType = 35;   // R3 PCMCIA, same driver
    Prepare(kPcCardType, kActiveDriver);
    ASSERT_TRUE(zevtest::StartNamedService(kActiveDriver));
    ScriptedUser user;
    RestartDriver(nullptr);

    // Stopped, and left for the card's next insertion to take the new resources.
    EXPECT_EQ(static_cast<DWORD>(SERVICE_STOPPED), zevtest::ServiceStateOf(kActiveDriver));
    EXPECT_FALSE(zevtest::RegKeyPresent(ActivateKey()));
    EXPECT_EQ(1, medium.Info().ChangedIOandIRQ);
    EXPECT_EQ(5, medium.Info().Interrupt);
    EXPECT_STREQ("", medium.Info().SerialNumber);
}

// In the delete sequence the driver restarts after a removal: the removed controller's data must
// not come back into the record that the controller behind it moved into.
TEST_F(RestartDriverTest, RemovedControllerIsNotWrittenBackIntoTheRecords)
{
    Prepare(kActiveType, kActiveDriver);
    CControllerInfo& info = medium.Info();
    info.State = StateDefault;   // what the removal leaves
    info.CurrentCards[0].IRQ = 9;
    strcpy(info.CurrentCards[0].SerialNumber, "moved down");
    ScriptedUser user;
    RestartDriver(nullptr);

    EXPECT_EQ(static_cast<DWORD>(SERVICE_RUNNING), zevtest::ServiceStateOf(kActiveDriver));
    EXPECT_EQ(9, info.CurrentCards[0].IRQ);
    EXPECT_STREQ("moved down", info.CurrentCards[0].SerialNumber);
}

// Without an installation directory the loader's bare name would be searched for in the
// current directory: nothing is started, and the run counts as a failed loader run.
TEST_F(RestartDriverTest, NoInstallationDirectoryStartsNoLoader)
{
    Prepare(kActiveType, kActiveDriver);
    CControllerInfo& info = medium.Info();
    info.szInstallPath[0] = '\0';
    char current[MAX_PATH];
    ASSERT_TRUE(GetCurrentDirectoryA(sizeof current, current));
    ASSERT_TRUE(SetCurrentDirectoryA(medium.Dir().Path().c_str()));   // where a zevload.exe lies
    ScriptedUser user;
    user.Answer(kIdOk);
    RestartDriver(nullptr);
    SetCurrentDirectoryA(current);

    EXPECT_TRUE(medium.Log().Contains("Loader command line not built"));
    EXPECT_FALSE(zevtest::RegKeyPresent(ActivateKey())) << "a loader ran";
    // The state key holds no report to show: the user learns that the loader was not started.
    ASSERT_EQ(1u, user.Boxes().size());
    EXPECT_EQ(LoaderNotStarted("zevload.exe", ERROR_PATH_NOT_FOUND), user.Boxes()[0].text);
    EXPECT_EQ(1, info.Changed);
    EXPECT_TRUE(HadFailedStep());
}

// The loader missing from the installation directory (a removal of one of two controllers that
// took it, a user who deleted it): the report the state key holds is an old one ("NoError"), so
// the user is told which program could not be started, and why.
TEST_F(RestartDriverTest, AMissingLoaderIsToldWithItsPathNotWithAnOldReport)
{
    Prepare(kActiveType, kActiveDriver);
    ASSERT_TRUE(SetTextValue(ActivateKey(), Msg(2013), "NoError"));
    ASSERT_TRUE(DeleteFileA(Loader().c_str()));
    ScriptedUser user;
    user.Answer(kIdOk);
    RestartDriver(nullptr);

    ASSERT_EQ(1u, user.Boxes().size());
    EXPECT_EQ(LoaderNotStarted(Loader(), ERROR_FILE_NOT_FOUND), user.Boxes()[0].text);
    EXPECT_TRUE(medium.Log().Contains("Ladeprogramm '" + Loader() + "' nicht gestartet (2)")) << medium.Log().Text();
    EXPECT_TRUE(HadFailedStep());
    // The driver runs: what it took is read back, and the change waits for a loader run.
    EXPECT_EQ(static_cast<DWORD>(SERVICE_RUNNING), zevtest::ServiceStateOf(kActiveDriver));
    EXPECT_EQ(1, medium.Info().Changed);
}

}  // namespace
