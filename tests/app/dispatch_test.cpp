// The mode dispatch of start-up with the real page sequences: which sequence a program mode
// runs, and the closing actions after it (the question to restart Windows, the clean-up start,
// the removal of everything), each by what the sequence returned. The machines are those of the
// sequence tests (TestMedium through ControllerMachine); the steps that are not built yet are
// seen in the log by their "not built yet" lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/pagedata.h"
#include "app/res/resource.h"
#include "app/startup.h"
#include "infra/environment.h"
#include "infra/msgboxseam.h"
#include "model/controllerinfo.h"
#include "pagefixture.h"
#include "sequencefixture.h"

using zevtest::ControllerMachine;
using zevtest::NtIni;
using zevtest::Slot;
using zevtest::Win9xIni;
using namespace zevtest::sequences;

namespace {

const char kInstallPath[] = "C:\\ZEV\\ISDN";
const char kUninstallDir[] = "C:\\ZEVTMP";

// The dispatch returns nothing: the cases expect 0.
int RunDispatch()
{
    RunModeDispatch(nullptr, nullptr, nullptr);
    return 0;
}

const Box kRestartDeclined = {{37, 1028}, true, kIdNo};
// The cases' clean-up program cannot be copied into the install directory, which is not there:
// its start there fails and the user is told, with the directory that keeps its files.
const Box kClearDexNotInTheInstallDir = ClearDexNotStarted(ERROR_PATH_NOT_FOUND, "", kUninstallDir);

TEST(ModeDispatch, LeavingAtTheWelcomePageEndsTheRun)
{
    const struct {
        const char* what;
        int osId;
        bool serviceMissing;
        int pageResult;
        std::vector<Box> boxes;
    } cases[] = {
        // The load service could not be had: the user learns why the installation cannot work.
        {"NT, the service is missing", WinNT40, true, 2, {{{1055}, true, kIdOk}}},
        {"NT, no service error", WinNT40, false, 2, {}},
        {"98, the service error is no matter", Win98, true, 2, {}},
        {"NT, the welcome page could not be created", WinNT40, true, -1, {}},
    };
    for (const auto& w : cases) {
        SequenceCase c = {w.what,
                          {w.osId, w.osId == Win98 ? Win9xIni("R3pci") : NtIni("R3pci"), "", 0, InstallMode},
                          {{IDD_WELCOME, w.pageResult, kNoAct}},
                          w.boxes,
                          0,
                          {">> InstallDlgSequence <<", "InstallDlgSequence=" + std::to_string(w.pageResult)},
                          {"UpdateSetupMarkers", "CopyInfFile", "StartClearDex", ">> Delete <<", "kein Controller mehr"}};
        RunCase(c, RunDispatch, [&](ControllerMachine&) {
            if (w.serviceMissing)
                MakeServiceErrorMissing();
            else
                MakeServiceErrorNone();
        });
    }
}

TEST(ModeDispatch, EachModeRunsItsSequence)
{
    const std::string twoR3pci = Slot(0, 36) + Slot(1, 36);
    const SequenceCase cases[] = {
        {"configuration: neither welcome nor mode page", {WinNT40, NtIni("R3pci"), twoR3pci, 3, KonfigMode},
         {{IDD_AUTOSTART, 2, kNoAct}}, {}, 0, {">> InstallDlgSequence <<", "InstallDlgSequence=2"}, {">> Delete <<"}},
        {"removal: the delete sequence; Back on its first page ends the run",
         {WinNT40, NtIni("R3pci"), twoR3pci, 3, DeleteMode}, {{IDD_CONTROLLER, 1002, kNoAct}}, {}, 0, {">> Delete <<"},
         {">> InstallDlgSequence <<", "kein Controller mehr", "StartClearDex", "UpdateSetupMarkers"}},
        {"SPID mode", {WinNT40, NtIni("R3pci"), twoR3pci, 3, SetSPIDMode}, {}, {}, 0,
         {"* ChangeSPIDandDNDlgSequence() *"}, {">> InstallDlgSequence <<", ">> Delete <<", "StartClearDex"}},
        {"SPID mode 1", {WinNT40, NtIni("R3pci"), twoR3pci, 3, SetSPIDMode1}, {}, {}, 0,
         {"* ChangeSPIDandDNDlgSequence() *"}, {">> InstallDlgSequence <<", ">> Delete <<", "StartClearDex"}},
        {"SPID mode 2", {WinNT40, NtIni("R3pci"), twoR3pci, 3, SetSPIDMode2}, {}, {}, 0,
         {"* ChangeSPIDandDNDlgSequence() *"}, {">> InstallDlgSequence <<", ">> Delete <<", "StartClearDex"}},
        {"SPID test: nothing at all", {WinNT40, NtIni("R3pci"), twoR3pci, 3, TestSPIDMode}, {}, {}, 0, {},
         {"ChangeSPIDandDNDlgSequence", ">> InstallDlgSequence <<", ">> Delete <<", "StartClearDex"}},
    };
    for (const SequenceCase& c : cases) RunCase(c, RunDispatch, [](ControllerMachine&) { MakeServiceErrorNone(); });
}

TEST(ModeDispatch, AnInstallationStartedFromTheInstallDirectoryConfigures)
{
    SequenceCase c = {"the program directory is the install path", {WinNT40, NtIni("R3pci"), Slot(0, 36), 1, InstallMode},
                      {{IDD_AUTOSTART, 2, kNoAct}}, {}, 0, {"InstallDlgSequence=2"}, {}};
    RunCase(c, RunDispatch, [](ControllerMachine& machine) {
        MakeServiceErrorNone();
        std::string programDir = GetProgramDir();
        strcpy(machine.Info().szInstallPath, programDir.substr(0, programDir.size() - 1).c_str());
    }, [](ControllerMachine&) { EXPECT_EQ(KonfigMode, CurrentProgramMode()); });
}

// Start-up marks the controller of an installation as changed (InstallMode, before the dispatch
// finds that the program runs from the install directory): a configuration in which the user
// passes every page as it stands writes nothing, copies no driver, asks no restart and starts no
// clean-up.
TEST(ModeDispatch, AConfigurationFromTheInstallDirectoryThatChangesNothingWritesNothing)
{
    const std::string dss1 = "Protocol=DSS1\r\n";
    const SequenceCase cases[] = {
        {"an active card: every page passed as it stands", {WinNT40, NtIni("R3pci"), Slot(0, 36, dss1), 1, InstallMode},
         {{IDD_AUTOSTART, 1, kNoAct},
          {IDD_CONTROLLER, 1, kNoAct},
          {IDD_INSTALL_PATH, 1, kNoAct},
          {IDD_PROTOCOL3, 1, kNoAct},
          {IDD_CONTROLLER_INFO, 1, kNoAct}},
         {}, 0,
         {"InstallDlgSequence=1", "UpdateSetupMarkers"},
         {"CopyDriver", "CopyInfFile", "create _ZEVDEL.TXT", "StartClearDex", "OfferRestart"}},
        // The passive card's driver of its protocol is not copied again: with the driver in use
        // the copy would wait for a restart nobody is asked for.
        {"a passive card: its protocol kept", {WinNT40, NtIni("KORVOpci"), Slot(0, 27, dss1), 1, InstallMode},
         {{IDD_PROTOCOL3, 1, kNoAct}, {IDD_CONTROLLER_INFO, 1, kNoAct}},
         {}, 0,
         {"InstallDlgSequence=1", "UpdateSetupMarkers"},
         {"CopyDriver", "CopyInfFile", "create _ZEVDEL.TXT", "StartClearDex", "OfferRestart"}},
    };
    for (const SequenceCase& c : cases) {
        RunCase(c, RunDispatch, [](ControllerMachine& machine) {
            MakeServiceErrorNone();
            std::string programDir = GetProgramDir();
            strcpy(machine.Info().szInstallPath, programDir.substr(0, programDir.size() - 1).c_str());
            machine.Info().Changed = 1;  // as start-up leaves an installation
        }, [](ControllerMachine& machine) {
            EXPECT_EQ(KonfigMode, CurrentProgramMode());
            EXPECT_EQ(0, machine.Info().Changed);
        });
    }
}

// A configuration of a passive PCI card shows only the protocol page and the report; the cases
// differ in what the run changed and whether an installation is under way.
TEST(ModeDispatch, AfterAFinishedInstallationOrConfiguration)
{
    StoppedPnpEnabler pnpEnabler;
    // The controllers are configured for DSS1, the first protocol the page offers: Next on the
    // protocol page changes nothing.
    const std::string dss1 = "Protocol=DSS1\r\n";
    const Machine passivePci = {WinNT40, NtIni("KORVOpci"), Slot(0, 27, dss1), 1, KonfigMode};
    const Machine isaPnp = {WinNT40, NtIni("KORVOpnp"), Slot(0, 26, dss1), 1, KonfigMode};
    const Act chooseAnotherProtocol = [](PageData&) { SetPageRadio(IDC_RADIO_OPTION_FIRST + 1); };  // 1TR6
    // The INF copy is made for the ISA Plug and Play card only: for the PCI card it has nothing to
    // do and leaves no line (the cases of the ISA PnP card see it).
    const std::vector<Page> keep = {{IDD_PROTOCOL3, 1, kNoAct}, {IDD_CONTROLLER_INFO, 1, kNoAct}};
    const std::vector<Page> changeProtocol = {{IDD_PROTOCOL3, 1, chooseAnotherProtocol}, {IDD_CONTROLLER_INFO, 1, kNoAct}};
    const std::string inInstallDir = kInstallPath;
    struct ClosingCase {
        SequenceCase c;
        bool changed, underWay, newRecord;
    };
    const ClosingCase cases[] = {
        {{"changed, nothing under way: the restart is offered", passivePci, keep, {kRestartDeclined}, 0,
          {"InstallDlgSequence=1", "UpdateSetupMarkers"}, {"create _ZEVDEL.TXT", "StartClearDex"}},
         true, false, false},
        {{"changed, under way: the clean-up finishes it", passivePci, keep, {kClearDexNotInTheInstallDir}, 0,
          {"InstallDlgSequence=1", "UpdateSetupMarkers", "create _ZEVDEL.TXT", "WbCorrectSomeEntries",
           ClearDexStart(0, inInstallDir)},
          {}},
         true, true, false},
        {{"the protocol of a passive card changed: the clean-up of a change", passivePci, changeProtocol,
          {kClearDexNotInTheInstallDir}, 0,
          {"create _ZEVDEL.TXT", "WbCorrectSomeEntries", ClearDexStart(1, inInstallDir)}, {}},
         false, true, false},
        {{"changed, under way, a controller still new: the restart is offered", passivePci, keep, {kRestartDeclined},
          0, {"InstallDlgSequence=1"}, {"create _ZEVDEL.TXT", "StartClearDex"}},
         true, true, true},
        {{"nothing changed, PCI card: nothing more", passivePci, keep, {}, 0, {"UpdateSetupMarkers"},
          {"CopyInfFile", "create _ZEVDEL.TXT", "StartClearDex"}},
         false, true, false},
        {{"nothing changed, ISA PnP card on NT, under way: INF copy and clean-up", isaPnp, keep,
          {kClearDexNotInTheInstallDir}, 0,
          {"CopyInfFile", "create _ZEVDEL.TXT", "WbCorrectSomeEntries", ClearDexStart(0, inInstallDir)}, {}},
         false, true, false},
        {{"nothing changed, ISA PnP card on NT: the INF copy only", isaPnp, keep, {}, 0, {"CopyInfFile"},
          {"create _ZEVDEL.TXT", "StartClearDex"}},
         false, false, false},
    };
    for (const ClosingCase& k : cases) {
        RunCase(k.c, RunDispatch, [&](ControllerMachine& machine) {
            CControllerInfo& info = machine.Info();
            strcpy(info.szInstallPath, kInstallPath);
            if (k.underWay) strcpy(info.szUninstDir, kUninstallDir);
            info.Changed = k.changed;
            if (k.newRecord) info.CurrentCards[1].State = StateNew;
        });
    }
}

TEST(ModeDispatch, AfterARemoval)
{
    const std::string twoR3pci = Slot(0, 36) + Slot(1, 36);
    const std::vector<Page> removeOne = {
        {IDD_CONTROLLER, 1, kNoAct}, {IDD_INSTALL_PATH, 1, kNoAct}, {IDD_DELETE_SUCCESS, 1, kNoAct}};
    struct RemovalCase {
        SequenceCase c;
        bool underWay;
    };
    const RemovalCase cases[] = {
        {{"controllers remain, nothing under way: the restart is offered",
          {WinNT40, NtIni("R3pci"), twoR3pci, 3, DeleteMode}, removeOne, {kRestartDeclined}, 0,
          {">> Delete <<", "DeleteController"},
          {"create _ZEVDEL.TXT", "StartClearDex", "kein Controller mehr"}},
         false},
        {{"controllers remain, under way: the clean-up of a change",
          {WinNT40, NtIni("R3pci"), twoR3pci, 3, DeleteMode}, removeOne, {kClearDexNotInTheInstallDir}, 0,
          {"DeleteController", "create _ZEVDEL.TXT", "UpdateSetupMarkers", ClearDexStart(1, kInstallPath)},
          {"kein Controller mehr"}},
         true},
        // The removal is done when its closing page is shown: Escape or the close box there
        // must not skip what follows it.
        {{"controllers remain, under way, the closing page left with Escape: the clean-up still follows",
          {WinNT40, NtIni("R3pci"), twoR3pci, 3, DeleteMode},
          {{IDD_CONTROLLER, 1, kNoAct}, {IDD_INSTALL_PATH, 1, kNoAct}, {IDD_DELETE_SUCCESS, 2, kNoAct}},
          {kClearDexNotInTheInstallDir}, 0,
          {"DeleteController", "create _ZEVDEL.TXT", "UpdateSetupMarkers", ClearDexStart(1, kInstallPath)},
          {"kein Controller mehr"}},
         true},
        {{"-Delete with nothing installed: the user is told so, nothing is removed",
          {WinNT40, NtIni("KORVOpci"), "", 0, DeleteMode}, {}, {{{1022}, false, kIdOk}}, 0, {">> Delete <<"},
          {"kein Controller mehr", "DeleteServices", "DeleteSetupKey", "create _ZEVDEL.TXT", "StartClearDex",
           "UpdateSetupMarkers"}},
         false},
        {{"removal chosen on the mode page with nothing installed: everything goes",
          {WinNT50, NtIni("R3pci"), "", 0, InstallMode},
          {{IDD_WELCOME, 1, kNoAct}, {IDD_MODE, 1, [](PageData&) { SetPageRadio(IDC_RADIO_DEINSTALL); }}},
          // Copied into the Windows directory, the stand-in does not start.
          {ClearDexNotStarted(ERROR_BAD_EXE_FORMAT, "C:\\windows\\clear.dex", kInstallPath)}, 0,
          {"L\xF6sche alles...", "InstallDlgSequence=1", "kein Controller mehr", "DeleteServices",
           "DeleteSetupKey", "create _ZEVDEL.TXT", ClearDexStart(5, GetWindowsDir())},
          {">> Delete <<", "UpdateSetupMarkers", "CopyInfFile"}},
         false},
    };
    for (const RemovalCase& r : cases) {
        RunCase(r.c, RunDispatch, [&](ControllerMachine& machine) {
            MakeServiceErrorNone();
            strcpy(machine.Info().szInstallPath, kInstallPath);
            if (r.underWay) strcpy(machine.Info().szUninstDir, kUninstallDir);
        });
    }
}

}  // namespace
