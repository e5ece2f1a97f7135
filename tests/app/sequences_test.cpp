// The wizard's page sequences: which pages a machine shows, in which order, where Back leads,
// how a sequence ends, and the closing actions after the last page. Each case is a machine (the
// system, the medium's card type, the controllers the maker's libraries report and those that
// are installed, the program mode) and a script of the user: the pages in order with the button
// that ends each (ScriptedPages), the boxes with the message each must show (ScriptedUser).
// The pages themselves have their own tests; here only their order and their results count.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/pagedata.h"
#include "app/pages.h"
#include "app/res/resource.h"
#include "app/sequences.h"
#include "infra/environment.h"
#include "infra/msgboxseam.h"
#include "model/controllerinfo.h"
#include "model/ctrltypes.h"
#include "pagefixture.h"
#include "sequencefixture.h"
#include "support/scriptedpages.h"
#include "support/testutil.h"
#include "sysconfig/regwrite.h"
#include "sysconfig/services.h"

using zevtest::ControllerMachine;
using zevtest::Message;
using zevtest::NtIni;
using zevtest::ScriptedPages;
using zevtest::ScriptedUser;
using zevtest::Slot;
using zevtest::Win9xIni;
using namespace zevtest::sequences;

namespace {

CControllerInfo& Info() { return *g_ControllerList; }

void ChooseDeinstallation(PageData&) { SetPageRadio(IDC_RADIO_DEINSTALL); }
// The first offered protocol of the USA list (setup.ini AddInfo0=2) is NI1, which needs SPIDs.
void ChooseNI1(PageData&) { SetPageRadio(IDC_RADIO_OPTION_FIRST); }
// The serial link has no protocol page; its controller is given NI1 another way.
void GiveTheControllerNI1(PageData&) { Info().Protocol = ProtoNI1; }

int RunInstallSequence() { return InstallDlgSequence(nullptr, nullptr, nullptr); }
int RunDeleteSequence() { return DeleteDlgSequence(nullptr, nullptr, nullptr); }

// The machines of the cases.
const std::string kOneR3pci = Slot(0, 36);
const std::string kTwoR3pci = Slot(0, 36) + Slot(1, 36);
Machine NtInstallNothingInstalled() { return {WinNT50, NtIni("R3pci"), "", 0, InstallMode}; }
Machine NtConfigureOne() { return {WinNT40, NtIni("R3pci"), kOneR3pci, 1, KonfigMode}; }

// The closing actions of an installation after the last page, in the order they run (marked
// steps today, all of them but the copy dialog, which the script answers like a page, CopyDriver,
// which has nothing to copy for an active card, and the report).
const std::vector<std::string> kInstallActions = {
    "ShowCopyDialog 'InstallFiles' 113", "AddProgramGroups()", "CopyDriver",
    "WriteBackCtrlInfo()", "* ShowControllerInfo() *",
};

// ---- InstallDlgSequence

TEST(InstallSequence, AnInstallationOnWindowsNtWalksEveryPageAndEndsWithTheClosingActions)
{
    SequenceCase c = {
        "NT 5.0, demo card, nothing installed",
        NtInstallNothingInstalled(),
        {{IDD_WELCOME, 1, kNoAct},
         {IDD_MODE, 1, kNoAct},
         {IDD_CONTROLLER, 1, kNoAct},   // the new controller is proposed
         {IDD_INSTALL_PATH, 1, EnterScratchInstallDir},
         {IDD_PROTOCOL3, 1, kNoAct},
         {IDD_COPY, 1, kNoAct},
         {IDD_CONTROLLER_INFO, 1, kNoAct}},
        {},
        1,
        {">> InstallDlgSequence <<", "* Welcome() *", "ok", "* SelectInstallDeinstall() *", "ok",
         "* SelectAutostart() *", "* SelectController() *", "ok", "* InstallPath() *", "ok", "* GetIoAndIrq() *",
         "* GetProtocol() *", "ok", "* GetSpidAndDn() *", "ServiceGetState() 'ZEVLoad'",
         "Create : " + ScratchInstallDir(), "* InstallFiles() *",
         "ShowCopyDialog 'InstallFiles' 113", "AddProgramGroups()", "CopyDriver",
         "WriteBackCtrlInfo()", "* ShowControllerInfo() *", "RestartDriver()",
         "* ShowControllerReport() *"},
        {},
    };
    RunCase(c, RunInstallSequence, nullptr, [](ControllerMachine& machine) {
        CControllerInfo& info = machine.Info();
        EXPECT_EQ(InstallMode, CurrentProgramMode());
        EXPECT_EQ(0, info.AktController);
        EXPECT_EQ(36, info.CardType);
        EXPECT_STREQ(ScratchInstallDir().c_str(), info.szInstallPath);
        EXPECT_EQ(1, info.Changed);
        EXPECT_EQ(FILE_ATTRIBUTE_DIRECTORY,
                  GetFileAttributesA(ScratchInstallDir().c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    });
}

// When the program group was not made and the user chose to stop there, the sequence ends with
// the failed closing action: nothing is configured, and the load service that a first
// installation does not have yet is no error (start-up would read it as a service that could not
// be set up, message 1055).
TEST(InstallSequence, AProgramGroupTheUserStoppedAtEndsTheSequenceBeforeTheConfiguration)
{
    SequenceCase c = {
        "NT 5.0, demo card, nothing installed, program group refused",
        NtInstallNothingInstalled(),
        {{IDD_WELCOME, 1, kNoAct},
         {IDD_MODE, 1, kNoAct},
         {IDD_CONTROLLER, 1, kNoAct},
         {IDD_INSTALL_PATH, 1, EnterScratchInstallDir},
         {IDD_PROTOCOL3, 1, kNoAct},
         {IDD_COPY, 1, kNoAct}},
        {},
        2,
        {"ServiceGetState() 'ZEVLoad'", "* InstallFiles() *", "ShowCopyDialog 'InstallFiles' 113", "AddProgramGroups()"},
        {"CopyDriver", "WriteBackCtrlInfo", "* ShowControllerInfo() *"},
    };
    RunCase(
        c, RunInstallSequence, [](ControllerMachine&) { FailProgramGroupInThisCase(); },
        [](ControllerMachine&) { EXPECT_NE(SvcMissing, GetServiceLastError()); });
}

// The driver of the new protocol cannot be installed (a passive card): the user is told
// (message 1027) and the configuration is not written, so the controller keeps the protocol its
// driver speaks.
TEST(InstallSequence, ADriverThatCannotBeCopiedEndsTheSequenceBeforeTheConfiguration)
{
    SequenceCase c = {
        "NT 4.0, passive card configured, its new driver not copied",
        {WinNT40, NtIni("KORVOpci"), Slot(0, 27), 1, KonfigMode},
        {{IDD_PROTOCOL3, 1, [](PageData&) { SetPageRadio(IDC_RADIO_OPTION_FIRST + 1); }}},
        {{{1027}, false, kIdOk}},
        2,
        {"CopyDriver", "A file could not be copied."},
        {"WriteBackCtrlInfo", "* ShowControllerInfo() *"},
    };
    RunCase(c, RunInstallSequence, [](ControllerMachine&) { FailDriverCopyInThisCase(); });
}

TEST(InstallSequence, WhichPagesAMachineShows)
{
    const std::string usa = "AddInfo0=2\r\n";  // the protocol list NI1, 5ESS, DSS1
    const SequenceCase cases[] = {
        {"configuration: no welcome and no mode page; the autostart page of an active card",
         NtConfigureOne(),
         {{IDD_AUTOSTART, 1, kNoAct},
          {IDD_CONTROLLER, 1, kNoAct},
          {IDD_INSTALL_PATH, 1, kNoAct},
          {IDD_PROTOCOL3, 1, kNoAct},
          {IDD_CONTROLLER_INFO, 1, kNoAct}},
         {},
         1,
         {">> InstallDlgSequence <<", "* Welcome() *", "* SelectInstallDeinstall() *", "* SelectAutostart() *",
          "CopyDriver", "WriteBackCtrlInfo()", "RestartDriver()", "* ShowControllerReport() *"},
         // A configuration copies no files (the load service is asked only by the driver restart).
         {"* InstallFiles() *", "ShowCopyDialog", "AddProgramGroups", "Create : "}},
        {"configuration of a passive card: only the protocol page and the report",
         {WinNT40, NtIni("KORVOpci"), Slot(0, 27), 1, KonfigMode},
         {{IDD_PROTOCOL3, 1, kNoAct}, {IDD_CONTROLLER_INFO, 1, kNoAct}},
         {},
         1,
         // The passive card's driver variant is installed (by the stand-in of the copy: this
         // machine's install directory holds no variant), then the configuration written.
         {"CopyDriver", "WriteBackCtrlInfo()", "* ShowControllerReport() *"},
         {"ShowCopyDialog"}},
        {"NT 4.0 with no controller: no mode page; an ISA card asks for its I/O address and interrupt",
         {WinNT40, NtIni("R3at"), "", 0, InstallMode},
         {{IDD_WELCOME, 1, kNoAct},
          {IDD_CONTROLLER, 1, kNoAct},
          {IDD_INSTALL_PATH, 1, EnterScratchInstallDir},
          {IDD_IO_IRQ, 1, kNoAct},
          {IDD_PROTOCOL3, 1, kNoAct},
          {IDD_COPY, 1, kNoAct},
          {IDD_CONTROLLER_INFO, 1, kNoAct}},
         {},
         1,
         kInstallActions,
         {}},
        {"NI1 asks for the SPIDs in two steps before the closing actions",
         {WinNT50, NtIni("R3pci", usa), "", 0, InstallMode},
         {{IDD_WELCOME, 1, kNoAct},
          {IDD_MODE, 1, kNoAct},
          {IDD_CONTROLLER, 1, kNoAct},
          {IDD_INSTALL_PATH, 1, EnterScratchInstallDir},
          {IDD_PROTOCOL3, 1, ChooseNI1},
          {IDD_SPID_DN, 1, kNoAct},
          {IDD_SPID_DN, 1, kNoAct},
          {IDD_COPY, 1, kNoAct},
          {IDD_CONTROLLER_INFO, 1, kNoAct}},
         {},
         1,
         kInstallActions,
         {}},
        {"Windows 98 with a controller installed: no new controller, no I/O page",
         {Win98, Win9xIni("R3pci"), kOneR3pci, 1, InstallMode},
         {{IDD_WELCOME, 1, kNoAct},
          {IDD_MODE, 1, kNoAct},
          {IDD_CONTROLLER, 1, kNoAct},
          {IDD_INSTALL_PATH, 1, EnterScratchInstallDir},
          {IDD_PROTOCOL3, 1, kNoAct},
          {IDD_COPY, 1, kNoAct},
          {IDD_CONTROLLER_INFO, 1, kNoAct}},
         {},
         1,
         // No load service and no driver restart outside Windows NT.
         {"* InstallFiles() *", "ShowCopyDialog 'InstallFiles' 113", "* ShowControllerReport() *"},
         {"ServiceGetState", "RestartDriver"}},
    };
    for (const SequenceCase& c : cases) RunCase(c, RunInstallSequence);
}

// The key paths the configuration writer was given (a stand-in: the sequences' tests write no
// machine-wide keys).
std::string g_SoftAtWrite, g_HardAtWrite;
BOOL RecordKeyPathsAtWrite(HWND)
{
    g_SoftAtWrite = Info().RegSoft;
    g_HardAtWrite = Info().RegHard;
    Info().State = StateEnabled;
    return TRUE;
}

// The serial link on Windows NT: no controller page (a passive card takes the only slot), the
// COM port page in place of the I/O page, no protocol page. The configuration is written with
// the key paths of the new controller: the pages it skips do not leave them empty (the rights
// check then refused the path "" as "NULL", and the serial link could be neither installed nor
// removed on Windows NT).
TEST(InstallSequence, TheSerialLinkOnWindowsNtIsWrittenWithItsKeyPaths)
{
    for (int os : {WinNT351, WinNT40, WinNT50}) {
        SequenceCase c = {
            "the serial link", {os, NtIni("GSMserial"), "", 0, InstallMode},
            {{IDD_WELCOME, 1, kNoAct},
             {IDD_INSTALL_PATH, 1, EnterScratchInstallDir},
             {IDD_CONTROLLER, 1, kNoAct},
             {IDD_COPY, 1, kNoAct},
             {IDD_CONTROLLER_INFO, 1, kNoAct}},
            {}, 1,
            {"* SelectController() *", "* GetSIO() *", "* GetProtocol() *", "ShowCopyDialog 'InstallFiles' 113",
             "WriteBackCtrlInfo()", "* ShowControllerInfo() *"},
            {}};
        if (os == WinNT50) c.pages.insert(c.pages.begin() + 1, {IDD_MODE, 1, kNoAct});
        SCOPED_TRACE(os);
        g_SoftAtWrite = g_HardAtWrite = "not written";
        RunCase(c, RunInstallSequence, [](ControllerMachine&) { SetConfigurationWriter(RecordKeyPathsAtWrite); });
        EXPECT_EQ("SOFTWARE\\ZEV\\ISDN\\1", g_SoftAtWrite);
        EXPECT_EQ("SYSTEM\\CurrentControlSet\\Services\\ndlgsm", g_HardAtWrite);
    }
}

TEST(InstallSequence, TheFirstControllerOfAPlugAndPlaySystemComesFromTheSystem)
{
    StoppedPnpEnabler pnpEnabler;
    const std::string debug = "Debug=1\r\n";
    const SequenceCase cases[] = {
        {"95, Plug and Play card", {Win95, Win9xIni("R3pci"), "", 0, InstallMode},
         {{IDD_WELCOME, 1, kNoAct}, {IDD_MODE, 1, kNoAct}}, {{{2131}, true, kIdOk}}, 2, {}, {"* SelectController() *"}},
        {"98, hot-plug card", {Win98, Win9xIni("R3usb"), "", 0, InstallMode},
         {{IDD_WELCOME, 1, kNoAct}, {IDD_MODE, 1, kNoAct}}, {{{2132}, true, kIdOk}}, 2, {}, {"* SelectController() *"}},
        // The hardware wizard is offered; No leaves it.
        {"95 OSR2, other card", {Win95b20, Win9xIni("R3at"), "", 0, InstallMode},
         {{IDD_WELCOME, 1, kNoAct}, {IDD_MODE, 1, kNoAct}}, {{{1018}, true, kIdNo}}, 2, {}, {"* SelectController() *"}},
        {"NT 4.0, ISA Plug and Play card", {WinNT40, NtIni("KORVOpnp"), "", 0, InstallMode},
         {{IDD_WELCOME, 1, kNoAct}}, {{{2131}, true, kIdOk}}, 2, {}, {"* SelectController() *"}},
        {"95 with the debug setting: the sequence goes on", {Win95, Win9xIni("R3pci", debug), "", 0, InstallMode},
         {{IDD_WELCOME, 1, kNoAct}, {IDD_MODE, 1, kNoAct}, {IDD_CONTROLLER, 2, kNoAct}}, {}, 2, {}, {}},
        {"NT 4.0, ISA Plug and Play card, debug setting", {WinNT40, NtIni("KORVOpnp", debug), "", 0, InstallMode},
         {{IDD_WELCOME, 1, kNoAct}, {IDD_INSTALL_PATH, 2, kNoAct}}, {}, 2, {}, {}},
        {"NT 4.0, PCI card: nothing to refuse", {WinNT40, NtIni("R3pci"), "", 0, InstallMode},
         {{IDD_WELCOME, 1, kNoAct}, {IDD_CONTROLLER, 2, kNoAct}}, {}, 2, {}, {}},
        {"95 with one controller and nothing pending", {Win95, Win9xIni("R3pci"), kOneR3pci, 1, InstallMode},
         {{IDD_WELCOME, 1, kNoAct}, {IDD_MODE, 1, kNoAct}, {IDD_CONTROLLER, 2, kNoAct}}, {}, 2, {}, {}},
    };
    for (const SequenceCase& c : cases) RunCase(c, RunInstallSequence);
}

TEST(InstallSequence, AnErrorPendingFromStartUpIsReportedOnWindows95BeforeTheControllerPages)
{
    SequenceCase c = {"95, one controller, the driver check's question pending",
                      {Win95, Win9xIni("R3pci"), kOneR3pci, 1, InstallMode},
                      {{IDD_WELCOME, 1, kNoAct}, {IDD_MODE, 1, kNoAct}},
                      {{{1017}, true, kIdNo}},
                      2,
                      {},
                      {"* SelectController() *"}};
    RunCase(c, RunInstallSequence, [](ControllerMachine& machine) { machine.Info().SetErrorID(1017); });
}

TEST(InstallSequence, DeinstallationWithNoControllerEndsAtOnce)
{
    const SequenceCase cases[] = {
        {"NT 5.0", {WinNT50, NtIni("R3pci"), "", 0, InstallMode},
         {{IDD_WELCOME, 1, kNoAct}, {IDD_MODE, 1, ChooseDeinstallation}}, {}, 1, {"L\xF6sche alles..."},
         {"* SelectController() *", "DeleteController"}},
        {"98 (the Plug and Play refusal does not come first)", {Win98, Win9xIni("R3pci"), "", 0, InstallMode},
         {{IDD_WELCOME, 1, kNoAct}, {IDD_MODE, 1, ChooseDeinstallation}}, {}, 1, {"L\xF6sche alles..."},
         {"* SelectController() *", "DeleteController"}},
    };
    for (const SequenceCase& c : cases)
        RunCase(c, RunInstallSequence, nullptr, [](ControllerMachine&) { EXPECT_EQ(DeinstallMode, CurrentProgramMode()); });
}

TEST(InstallSequence, DeinstallationOfAnInstalledControllerEndsOnTheDeleteSuccessPage)
{
    SequenceCase c = {"confirmed", {Win98, Win9xIni("R3pci"), kTwoR3pci, 3, InstallMode},
                      {{IDD_WELCOME, 1, kNoAct},
                       {IDD_MODE, 1, ChooseDeinstallation},
                       {IDD_CONTROLLER, 1, kNoAct},
                       {IDD_INSTALL_PATH, 1, kNoAct},
                       {IDD_DELETE_SUCCESS, 1, kNoAct}},
                      {}, 1, {"DeleteController", "* ShowDeleteSuccess() *"},
                      {"ShowCopyDialog", "WriteBackCtrlInfo", "* ShowControllerInfo() *"}};
    RunCase(c, RunInstallSequence);
}

// Back on the closing page of a removal returns to the controller page, as in the delete
// sequence. Walking back page by page instead would pass the install path page forwards where it
// does not apply (a removal while an installation is under way) and remove the controller a
// second time without showing a page.
TEST(InstallSequence, BackFromTheDeleteSuccessPageChoosesAgainAndNeverRemovesTwice)
{
    const Machine twoInstalled = {Win98, Win9xIni("R3pci"), kTwoR3pci, 3, InstallMode};
    const SequenceCase cases[] = {
        {"the install path page is shown", twoInstalled,
         {{IDD_WELCOME, 1, kNoAct},
          {IDD_MODE, 1, ChooseDeinstallation},
          {IDD_CONTROLLER, 1, kNoAct},
          {IDD_INSTALL_PATH, 1, kNoAct},
          {IDD_DELETE_SUCCESS, 1002, kNoAct},
          {IDD_CONTROLLER, 2, kNoAct}},
         {}, 2, {"DeleteController", "* ShowDeleteSuccess() *", "back", "* SelectController() *", "cancel"},
         {}},
        {"an installation under way: the install path page does not apply", twoInstalled,
         {{IDD_WELCOME, 1, kNoAct},
          {IDD_MODE, 1, ChooseDeinstallation},
          {IDD_CONTROLLER, 1, kNoAct},
          {IDD_DELETE_SUCCESS, 1002, kNoAct},
          {IDD_CONTROLLER, 1002, kNoAct},
          {IDD_MODE, 2, kNoAct}},
         {}, 2, {"DeleteController", "* ShowDeleteSuccess() *", "back", "* SelectController() *", "back"},
         {}},
    };
    bool underWay = false;
    for (const SequenceCase& c : cases) {
        RunCase(c, RunInstallSequence, [&](ControllerMachine& machine) {
            // The mode page is offered for an unfinished installation of a disabled controller.
            if (!underWay) return;
            CControllerInfo& info = machine.Info();
            strcpy(info.szUninstDir, "C:\\ZEVTMP");
            info.CurrentCards[0].State = StateDisabled;
            info.State = StateDisabled;
        }, [](ControllerMachine& machine) {
            std::string log = machine.Log().Text();
            size_t first = log.find("\nDeleteController\n");
            EXPECT_NE(std::string::npos, first);
            EXPECT_EQ(std::string::npos, log.find("\nDeleteController\n", first + 1)) << "removed twice";
        });
        underWay = true;
    }
}

TEST(InstallSequence, BackTakesTheUserToThePreviousPageThatApplies)
{
    const std::string usa = "AddInfo0=2\r\n";
    const SequenceCase cases[] = {
        {"Back on the mode page shows the welcome page again", NtInstallNothingInstalled(),
         {{IDD_WELCOME, 1, kNoAct}, {IDD_MODE, 1002, kNoAct}, {IDD_WELCOME, 2, kNoAct}}, {}, 2,
         {"* Welcome() *", "* SelectInstallDeinstall() *", "back", "* Welcome() *", "cancel"}, {}},
        {"Back on the SPID page returns to the protocol page; Back there passes the I/O page of a PCI card",
         {WinNT50, NtIni("R3pci", usa), "", 0, InstallMode},
         {{IDD_WELCOME, 1, kNoAct},
          {IDD_MODE, 1, kNoAct},
          {IDD_CONTROLLER, 1, kNoAct},
          {IDD_INSTALL_PATH, 1, EnterScratchInstallDir},
          {IDD_PROTOCOL3, 1, ChooseNI1},
          {IDD_SPID_DN, 1002, kNoAct},
          {IDD_PROTOCOL3, 1002, kNoAct},
          {IDD_INSTALL_PATH, 2, kNoAct}},
         {}, 2, {}, {"ShowCopyDialog"}},
        {"the serial link has no protocol page: Back on the SPID page leads to the COM port page",
         {WinNT40, NtIni("GSMserial"), "", 0, InstallMode},
         {{IDD_WELCOME, 1, kNoAct},
          {IDD_INSTALL_PATH, 1, EnterScratchInstallDir},
          {IDD_CONTROLLER, 1, GiveTheControllerNI1},   // the COM port page
          {IDD_SPID_DN, 1002, kNoAct},
          {IDD_CONTROLLER, 2, kNoAct}},
         {}, 2, {"* GetSpidAndDn() *", "back", "* GetProtocol() *", "* GetIoAndIrq() *", "* GetSIO() *", "cancel"},
         {}},
        {"Back on the second SPID step shows the first again", {WinNT50, NtIni("R3pci", usa), "", 0, InstallMode},
         {{IDD_WELCOME, 1, kNoAct},
          {IDD_MODE, 1, kNoAct},
          {IDD_CONTROLLER, 1, kNoAct},
          {IDD_INSTALL_PATH, 1, EnterScratchInstallDir},
          {IDD_PROTOCOL3, 1, ChooseNI1},
          {IDD_SPID_DN, 1, kNoAct},
          {IDD_SPID_DN, 1002, kNoAct},
          {IDD_SPID_DN, 2, kNoAct}},
         {}, 2, {}, {}},
    };
    for (const SequenceCase& c : cases) RunCase(c, RunInstallSequence);
}

TEST(InstallSequence, BackFromTheControllerInformationGoesToTheControllerPage)
{
    // An active card: the controller page is shown again; the first visit's question to the
    // CAPI about the first controller is not asked twice (the flag stays as the first visit
    // left it).
    SequenceCase active = {
        "active card", NtConfigureOne(),
        {{IDD_AUTOSTART, 1, kNoAct},
         {IDD_CONTROLLER, 1, kNoAct},
         {IDD_INSTALL_PATH, 1, kNoAct},
         {IDD_PROTOCOL3, 1, kNoAct},
         {IDD_CONTROLLER_INFO, 1002, kNoAct},
         {IDD_CONTROLLER, 2, kNoAct}},
        {}, 2, {"* ShowControllerReport() *", "* SelectController() *", "cancel"}, {}};
    RunCase(active, RunInstallSequence, nullptr, [](ControllerMachine& machine) {
        std::string log = machine.Log().Text();
        size_t firstPage = log.find("* SelectController() *");
        size_t secondPage = log.find("* SelectController() *", firstPage + 1);
        ASSERT_NE(std::string::npos, secondPage);
        std::string afterFirst = log.substr(firstPage, log.find("* InstallPath() *") - firstPage);
        EXPECT_NE(std::string::npos, afterFirst.find("CCI IsCtrlLoaded 0")) << afterFirst;
        EXPECT_EQ(std::string::npos, log.find("CCI IsCtrlLoaded 0", secondPage)) << log.substr(secondPage);
    });
    // A passive card has no controller page: it is passed with the code the sequence holds (1,
    // forward), so the next page that applies follows, not the previous one.
    SequenceCase passive = {
        "passive card", {WinNT40, NtIni("KORVOpci"), Slot(0, 27), 1, InstallMode},
        {{IDD_WELCOME, 1, kNoAct},
         {IDD_MODE, 1, kNoAct},
         {IDD_INSTALL_PATH, 1, EnterScratchInstallDir},
         {IDD_PROTOCOL3, 1, kNoAct},
         {IDD_COPY, 1, kNoAct},
         {IDD_CONTROLLER_INFO, 1002, kNoAct},
         {IDD_INSTALL_PATH, 2, kNoAct}},
        {}, 2, {"* ShowControllerReport() *", "* SelectController() *", "* InstallPath() *", "cancel"},
        {}};
    RunCase(passive, RunInstallSequence);
}

TEST(InstallSequence, TheControllerInformationEndsTheSequenceWithTheCodeItHolds)
{
    // The report page has only OK; whatever it returns, the installation is done.
    for (int pageResult : {1, 2, -1}) {
        SequenceCase c = {"", NtConfigureOne(),
                          {{IDD_AUTOSTART, 1, kNoAct},
                           {IDD_CONTROLLER, 1, kNoAct},
                           {IDD_INSTALL_PATH, 1, kNoAct},
                           {IDD_PROTOCOL3, 1, kNoAct},
                           {IDD_CONTROLLER_INFO, pageResult, kNoAct}},
                          {}, 1, {}, {}};
        SCOPED_TRACE(pageResult);
        RunCase(c, RunInstallSequence);
    }
}

// The script of a walk through the pages of a machine, ended on the page at index last with
// result (every page before it answered Next).
std::vector<Page> EndedOn(std::vector<Page> walk, size_t last, int result)
{
    walk.resize(last + 1);
    walk[last].result = result;
    walk[last].act = kNoAct;
    return walk;
}

// Ends the walk of each machine on each of its pages in turn with ending: the sequence ends with
// it, no later page is shown and no closing action runs.
void EndOnEveryPage(int ending)
{
    const std::string usa = "AddInfo0=2\r\n";
    const Machine isaNi1 = {WinNT50, NtIni("R3at", usa), "", 0, InstallMode};
    const std::vector<Page> isaWalk = {
        {IDD_WELCOME, 1, kNoAct},          {IDD_MODE, 1, kNoAct},     {IDD_CONTROLLER, 1, kNoAct},
        {IDD_INSTALL_PATH, 1, EnterScratchInstallDir}, {IDD_IO_IRQ, 1, kNoAct}, {IDD_PROTOCOL3, 1, ChooseNI1},
        {IDD_SPID_DN, 1, kNoAct},          {IDD_SPID_DN, 1, kNoAct},
    };
    const std::vector<Page> configureWalk = {{IDD_AUTOSTART, 1, kNoAct}};
    const std::vector<Page> removalWalk = {
        {IDD_WELCOME, 1, kNoAct}, {IDD_MODE, 1, ChooseDeinstallation}, {IDD_CONTROLLER, 1, kNoAct},
        {IDD_INSTALL_PATH, 1, kNoAct}, {IDD_DELETE_SUCCESS, 1, kNoAct},
    };
    const Machine removal = {Win98, Win9xIni("R3pci"), kTwoR3pci, 3, InstallMode};
    std::vector<SequenceCase> cases;
    for (size_t last = 0; last < isaWalk.size(); ++last)
        cases.push_back({"", isaNi1, EndedOn(isaWalk, last, ending), {}, ending, {}, {"ShowCopyDialog", "Create : "}});
    cases.push_back({"autostart", NtConfigureOne(), EndedOn(configureWalk, 0, ending), {}, ending, {}, {"CopyDriver"}});
    // The closing page of a removal has no Cancel: the removal is done, and Escape there (the
    // dialog's 2) confirms it.
    cases.push_back({"delete success", removal, EndedOn(removalWalk, 4, ending), {}, ending == 2 ? 1 : ending, {}, {}});
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE("page " + std::to_string(c.pages.back().templateNumber) + " (" + std::to_string(c.pages.size()) +
                     " shown)");
        RunCase(c, RunInstallSequence);
    }
}

TEST(InstallSequence, CancelOnAnyPageEndsTheSequenceWith2) { EndOnEveryPage(2); }

TEST(InstallSequence, APageWhoseDialogCannotBeCreatedEndsTheSequenceWithMinus1) { EndOnEveryPage(-1); }

TEST(InstallSequence, AFailedClosingActionEndsTheSequenceAndNoLaterActionRuns)
{
    // The install directory cannot be created: a file of that name came in the way after the
    // path was accepted. The user is told (message 1031).
    Act putAFileInTheWay = [](PageData&) { zevtest::WriteFile(ScratchInstallDir(), "in the way"); };
    SequenceCase c = {"a file in the way of the install directory",
                      NtInstallNothingInstalled(),
                      {{IDD_WELCOME, 1, kNoAct},
                       {IDD_MODE, 1, kNoAct},
                       {IDD_CONTROLLER, 1, kNoAct},
                       {IDD_INSTALL_PATH, 1, EnterScratchInstallDir},
                       {IDD_PROTOCOL3, 1, putAFileInTheWay}},
                      {{{1031}, false, kIdOk}},
                      2,
                      {"Create : " + ScratchInstallDir(), "Verzeichnis '" + ScratchInstallDir() + "' nicht angelegt"},
                      {"* InstallFiles() *", "ShowCopyDialog", "AddProgramGroups", "CopyDriver", "WriteBackCtrlInfo",
                       "* ShowControllerInfo() *"}};
    RunCase(c, RunInstallSequence);
}

// The copy dialog ends with 1 only when every file was copied. A cancel or a copy error (2,
// already reported) and a dialog that could not be created (-1, nothing copied) end the
// sequence with 2: nothing is set up over files that are not there.
TEST(InstallSequence, ACopyStepThatDidNotCopyEverythingEndsTheSequenceWith2)
{
    for (int copyResult : {2, -1}) {
        SCOPED_TRACE(copyResult);
        SequenceCase c = {"the copy dialog did not copy everything",
                          NtInstallNothingInstalled(),
                          {{IDD_WELCOME, 1, kNoAct},
                           {IDD_MODE, 1, kNoAct},
                           {IDD_CONTROLLER, 1, kNoAct},
                           {IDD_INSTALL_PATH, 1, EnterScratchInstallDir},
                           {IDD_PROTOCOL3, 1, kNoAct},
                           {IDD_COPY, copyResult, kNoAct}},
                          {},
                          2,
                          {"* InstallFiles() *", "ShowCopyDialog 'InstallFiles' 113"},
                          {"AddProgramGroups", "CopyDriver", "WriteBackCtrlInfo", "* ShowControllerInfo() *"}};
        RunCase(c, RunInstallSequence);
    }
}

TEST(InstallSequence, AnExistingInstallDirectoryIsNotCreatedAgain)
{
    SequenceCase c = {"the install directory exists",
                      NtInstallNothingInstalled(),
                      {{IDD_WELCOME, 1, kNoAct},
                       {IDD_MODE, 1, kNoAct},
                       {IDD_CONTROLLER, 1, kNoAct},
                       {IDD_INSTALL_PATH, 1, EnterScratchInstallDir},
                       {IDD_PROTOCOL3, 1, kNoAct},
                       {IDD_COPY, 1, kNoAct},
                       {IDD_CONTROLLER_INFO, 1, kNoAct}},
                      {},
                      1,
                      kInstallActions,
                      {"Create : "}};
    RunCase(c, RunInstallSequence, [](ControllerMachine&) { CreateDirectoryA(ScratchInstallDir().c_str(), nullptr); });
}

// ---- The welcome page

TEST(WelcomePage, GreetsWithTheProductAndTheCopyrightOfTheMedium)
{
    const struct { int result; const char* logged; } cases[] = {{1, "ok"}, {2, "cancel"}, {1002, "back"}};
    for (const auto& w : cases) {
        SCOPED_TRACE(w.result);
        ControllerMachine machine(WinNT40, NtIni("R3pci", "CopyRight=(C) 1998 the test medium\r\n"));
        SetCurrentProgramMode(InstallMode);
        ResetPageData();
        SetPageStaticText(5009, "left by another page");
        size_t logStart = machine.Log().Text().size();
        ScriptedPages pages;
        pages.Expect(IDD_WELCOME, w.result);
        EXPECT_EQ(w.result, Welcome(nullptr));
        ASSERT_EQ(1u, pages.Pages().size());
        const PageData& page = pages.Pages()[0].data;
        EXPECT_EQ(Message(1), zevtest::StaticText(page, 5000));
        EXPECT_EQ("(C) 1998 the test medium", zevtest::StaticText(page, 5001));
        EXPECT_EQ("", zevtest::StaticText(page, 5009));
        EXPECT_EQ(611, page.helpMessage);
        EXPECT_EQ("", zevtest::StaticText(g_PageData, 5000));  // cleared for the next page
        EXPECT_TRUE(LoggedInOrder(machine.Log().Text().substr(logStart), {"* Welcome() *", w.logged}));
    }
}

TEST(WelcomePage, NotShownInAConfigurationOrARemoval)
{
    for (int mode : {KonfigMode, DeleteMode}) {
        SCOPED_TRACE(mode);
        ControllerMachine machine(WinNT40, NtIni("R3pci"));
        SetCurrentProgramMode(mode);
        ScriptedPages pages;  // none
        EXPECT_EQ(1, Welcome(nullptr));
    }
}

// ---- DeleteDlgSequence

TEST(DeleteSequence, WalksTheControllerAndPathPagesAndRemoves)
{
    const Machine nt = {WinNT40, NtIni("R3pci"), kTwoR3pci, 3, DeleteMode};
    const SequenceCase cases[] = {
        {"removal confirmed", nt,
         {{IDD_CONTROLLER, 1, kNoAct}, {IDD_INSTALL_PATH, 1, kNoAct}, {IDD_DELETE_SUCCESS, 1, kNoAct}}, {}, 1,
         {">> Delete <<", "* SelectController() *", "* InstallPath() *", "DeleteController",
          "RestartDriver()", "* ShowDeleteSuccess() *", "ok"},
         {}},
        {"Windows 98: no driver restart", {Win98, Win9xIni("R3pci"), kTwoR3pci, 3, DeleteMode},
         {{IDD_CONTROLLER, 1, kNoAct}, {IDD_INSTALL_PATH, 1, kNoAct}, {IDD_DELETE_SUCCESS, 1, kNoAct}}, {}, 1,
         {"DeleteController", "* ShowDeleteSuccess() *"}, {"RestartDriver"}},
        {"Back on the controller page", nt, {{IDD_CONTROLLER, 1002, kNoAct}}, {}, 1002, {}, {"* InstallPath() *"}},
        {"Cancel on the controller page", nt, {{IDD_CONTROLLER, 2, kNoAct}}, {}, 2, {}, {"* InstallPath() *"}},
        {"Back on the path page repeats from the controller page", nt,
         {{IDD_CONTROLLER, 1, kNoAct}, {IDD_INSTALL_PATH, 1002, kNoAct}, {IDD_CONTROLLER, 1002, kNoAct}}, {}, 1002,
         {}, {"DeleteController"}},
        {"Cancel on the path page", nt, {{IDD_CONTROLLER, 1, kNoAct}, {IDD_INSTALL_PATH, 2, kNoAct}}, {}, 2, {},
         {"DeleteController"}},
        // Three installed: one is left after both removals, so the closing page comes twice.
        {"Back from the delete success page repeats from the controller page",
         {WinNT40, NtIni("R3pci"), kTwoR3pci + Slot(2, 36), 7, DeleteMode},
         {{IDD_CONTROLLER, 1, kNoAct},
          {IDD_INSTALL_PATH, 1, kNoAct},
          {IDD_DELETE_SUCCESS, 1002, kNoAct},
          {IDD_CONTROLLER, 1, kNoAct},
          {IDD_INSTALL_PATH, 1, kNoAct},
          {IDD_DELETE_SUCCESS, 1, kNoAct}},
         {}, 1, {"* ShowDeleteSuccess() *", "back", "* SelectController() *", "* ShowDeleteSuccess() *", "ok"}, {}},
        // The removal is done: leaving its closing page with Escape or the close box confirms it.
        {"Escape on the delete success page", nt,
         {{IDD_CONTROLLER, 1, kNoAct}, {IDD_INSTALL_PATH, 1, kNoAct}, {IDD_DELETE_SUCCESS, 2, kNoAct}}, {}, 1,
         {"DeleteController", "* ShowDeleteSuccess() *", "cancel"}, {}},
        {"a dialog that cannot be created", nt, {{IDD_CONTROLLER, 1, kNoAct}, {IDD_INSTALL_PATH, -1, kNoAct}}, {},
         -1, {}, {"DeleteController"}},
    };
    for (const SequenceCase& c : cases) RunCase(c, RunDeleteSequence);
}

// A removal with nothing installed: the user is told so before any page, and nothing is removed
// (the rights check used to refuse a path "" as "NULL" for a passive card, and an active card's
// controller page offered nothing to choose).
TEST(DeleteSequence, WithNothingInstalledTheUserIsToldSoAndNothingIsRemoved)
{
    const Machine machines[] = {
        {WinNT40, NtIni("KORVOpci"), "", 0, DeleteMode},
        {WinNT351, NtIni("GSMserial"), "", 0, DeleteMode},
        {WinNT50, NtIni("R3pci"), "", 0, DeleteMode},
        {Win98, Win9xIni("R3pci"), "", 0, DeleteMode},
    };
    for (const Machine& m : machines) {
        SequenceCase c = {"nothing installed", m, {}, {{{1022}, false, kIdOk}}, 2, {">> Delete <<"},
                          {"* SelectController() *", "* InstallPath() *", "DeleteController", "NULL"}};
        RunCase(c, RunDeleteSequence);
    }
}

// A removal that the rights check refuses ends the sequence with 2 after its message: the
// closing page, which would report a success, is not shown.
TEST(DeleteSequence, ARefusedRemovalShowsNoSuccess)
{
    for (int mode : {DeleteMode, InstallMode}) {
        SCOPED_TRACE(mode);
        ControllerMachine machine(WinNT40, NtIni("R3pci"), kTwoR3pci);
        machine.Install(0);
        machine.Install(1);
        CControllerInfo& info = machine.Info();
        // A software key that cannot be opened (the system refuses a path that begins with a
        // backslash): the check meets it like a key the user may not write.
        // It is made so on the controller page, after the installed controllers were counted.
        const std::string unusable = "\\" + std::string(info.RegSoft);
        SetCurrentProgramMode(mode);
        ResetPageData();
        ScriptedPages pages;
        if (mode == InstallMode) {
            pages.Expect(IDD_WELCOME, 1, nullptr);
            pages.Expect(IDD_MODE, 1, ChooseDeinstallation);
        }
        pages.Expect(IDD_CONTROLLER, 1, [&info, unusable](PageData&) { strcpy(info.RegSoft, unusable.c_str()); });
        pages.Expect(IDD_INSTALL_PATH, 1, nullptr);
        ScriptedUser user;
        user.Answer(kIdOk);
        zevtest::CapturedLog log;

        EXPECT_EQ(2, mode == DeleteMode ? RunDeleteSequence() : RunInstallSequence());

        ASSERT_EQ(1u, user.Boxes().size());
        std::string expected = Message(1021);
        expected.replace(expected.find("%s"), 2, unusable);
        EXPECT_EQ(expected, user.Boxes()[0].text);
        EXPECT_FALSE(log.Contains("* ShowDeleteSuccess() *"));
        EXPECT_FALSE(log.Contains("RestartDriver"));
    }
}

TEST(DeleteSequence, BackFromTheDeleteSuccessPageEntersTheControllerPageBackwards)
{
    // A passive card's controller page is passed in the direction it is entered: going back from
    // the last page, the sequence ends with 1002. (A second software key, which no controller of
    // the library fills, keeps a controller counted after the removal, so that the closing page
    // comes at all.)
    SequenceCase c = {"passive card", {WinNT40, NtIni("KORVOpci"), Slot(0, 27), 3, DeleteMode},
                      {{IDD_INSTALL_PATH, 1, kNoAct}, {IDD_DELETE_SUCCESS, 1002, kNoAct}}, {}, 1002,
                      {"* ShowDeleteSuccess() *", "back", "* SelectController() *"}, {}};
    RunCase(c, RunDeleteSequence);
}

// ---- ChangeSPIDandDNDlgSequence

TEST(SpidSequence, ShowsNoPageForEitherVariant)
{
    for (int variant : {1, 2}) {
        SCOPED_TRACE(variant);
        zevtest::CapturedLog log;
        ScriptedPages pages;  // none
        EXPECT_EQ(1, ChangeSPIDandDNDlgSequence(variant));
        EXPECT_TRUE(pages.Pages().empty());
        EXPECT_TRUE(log.Contains("* ChangeSPIDandDNDlgSequence() *")) << log.Text();
    }
}

}  // namespace
