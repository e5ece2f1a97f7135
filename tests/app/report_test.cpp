// The controller information report (dialog 130): its lines for a present and for a missing
// controller, the status line below it, the new detection on the Windows 95 family, and what it
// gives back to the page that asked for it. Each machine is a TestMedium with the stand-in
// libraries; the records the report reads are set directly.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "app/pagedata.h"
#include "app/pages.h"
#include "app/res/resource.h"
#include "infra/environment.h"
#include "infra/msgboxseam.h"
#include "model/controllerinfo.h"
#include "model/ctrltypes.h"
#include "pagefixture.h"
#include "support/regscratch.h"
#include "support/scriptedpages.h"
#include "support/testutil.h"

using zevtest::ControllerMachine;
using zevtest::Message;
using zevtest::ScriptedPages;
using zevtest::ScriptedUser;
using zevtest::StaticText;

namespace {

// The report marks each break between its sections with this word on a line of its own, so the
// expected texts must contain it, newline included.
const std::string kRule = "SEPARATOR\n";

// An expected text, made when the test's message table is loaded.
using Text = std::function<std::string()>;

// Builds one label and value line from the message table, so call it only from inside a Text.
// Row(40, "340") gives message 40, a tab, ": 340" and a newline.
std::string Row(int label, const std::string& value) { return Message(label) + "\t: " + value + "\n"; }
// Takes the number shown to the user, which counts from one: the record at index 1 is expected as
// ControllerLine(2).
std::string ControllerLine(int number) { return "Controller\t: " + std::to_string(number) + "\n"; }

// Shows the report of controller index, answered with result; the page as the report filled it.
PageData ShowReport(int index, bool refresh = false, int result = 1)
{
    // The scripted page must be in place before the report is asked for. It answers with result,
    // which ShowControllerReport has to hand through unchanged.
    ScriptedPages pages;
    pages.Expect(IDD_CONTROLLER_INFO, result);
    EXPECT_EQ(result, ShowControllerReport(nullptr, index, refresh));
    // If no page was shown, an empty page is returned, so the caller's comparisons fail instead of
    // reading past the end of the list.
    return pages.Pages().empty() ? PageData() : pages.Pages()[0].data;
}

// Sets only the three fields that make a record count as present. A test that needs an address,
// interrupt, protocol or serial number fills those in afterwards.
void SetRecord(CControllerInfo& info, int index, int type, int state)
{
    CurrentCard& record = info.CurrentCards[index];
    record.Present = 1;
    record.typ = type;
    record.State = state;
}

// One present controller and its expected text. The report is a function because the table is
// built before the row's machine exists.
struct PresentCase {
    const char* what;
    std::string setupIni;
    int index, type, io, irq, protocol, serverProtocol, comPort;
    const char* serial;
    Text report;
};

// Each row gets a fresh machine, has its record filled by hand and is compared with the whole
// report text, so an extra, absent or misplaced line fails as well.
TEST(ControllerReport, LinesOfAPresentController)
{
    // With this line added to the setup file the report gains rows 52 and 53; the rows without it
    // expect neither.
    const std::string server = "AddInfo0=16\r\n";
    const PresentCase cases[] = {
        {"active ISA card", zevtest::NtIni("R3at"), 1, 32, 0x340, 11, ProtoNI1, ProtoNone, 0, "SN 0042",
         [] { return ControllerLine(2) + Row(39, "SN 0042") + kRule + Row(40, "340") + Row(2068, "11") + kRule + Row(41, "NI1"); }},
        {"passive PCI card, no serial number", zevtest::NtIni("KORVOpci"), 0, 27, 0xd800, 10, Proto1TR6, ProtoNone, 0, "",
         [] { return ControllerLine(1) + kRule + Row(40, "d800") + Row(2068, "10") + kRule + Row(41, "1TR6"); }},
        {"USB card, no I/O address", zevtest::NtIni("R3usb"), 0, 38, 0, 0, ProtoDSS1, ProtoNone, 0, "U 7",
         [] { return ControllerLine(1) + Row(39, "U 7") + kRule + Row(41, "DSS1"); }},
        {"serial link", zevtest::NtIni("GSMserial"), 0, 90, 0, 0, ProtoGSM, ProtoNone, 2, "",
         [] { return ControllerLine(1) + kRule + Message(81) + "COM2\n"; }},
        {"server edition, point-to-multipoint", zevtest::NtIni("R3pci", server), 0, 36, 0xe000, 9, ProtoDSS1, ProtoP2M,
         0, "S1",
         [] {
             // ProtoP2M leaves the protocol row at DSS1 and selects messages 55 and 61 for the two
             // server rows.
             return ControllerLine(1) + Row(39, "S1") + kRule + Row(40, "e000") + Row(2068, "9") + kRule + Row(41, "DSS1") +
                    Row(52, Message(55)) + Row(53, Message(61));
         }},
        {"server edition, leased line", zevtest::NtIni("R3pci", server), 0, 36, 0xe000, 9, ProtoDSS1, ProtoDIG64S, 0,
         "S1",
         [] {
             // The record still holds ProtoDSS1, but ProtoDIG64S as server protocol replaces the
             // name in row 41 with message 71.
             return ControllerLine(1) + Row(39, "S1") + kRule + Row(40, "e000") + Row(2068, "9") + kRule +
                    Row(41, Message(71)) + Row(52, Message(56)) + Row(53, Message(63));
         }},
    };
    for (const PresentCase& c : cases) {
        SCOPED_TRACE(c.what);
        ControllerMachine machine(WinNT40, c.setupIni);
        CControllerInfo& info = machine.Info();
        SetRecord(info, c.index, c.type, StateEnabled);
        CurrentCard& record = info.CurrentCards[c.index];
        // The address is expected in lower-case hexadecimal without a prefix (0xd800 as "d800"),
        // the interrupt in decimal (11 as "11"). The USB row has 0 for both and expects neither
        // line nor their section.
        record.IOAddress = c.io;
        record.IRQ = c.irq;
        record.Protocol = c.protocol;
        record.ServerProtocol = c.serverProtocol;
        strcpy(record.SerialNumber, c.serial);
        // The port belongs to the controller info and not to the record; 2 is shown as "COM2".
        info.ComPort = c.comPort;
        // Starting from no error lets the last check of the loop prove that reporting a present
        // controller raises none.
        info.SetErrorID(0);
        PageData page = ShowReport(c.index);
        EXPECT_EQ(c.report(), page.report);
        EXPECT_EQ(Message(38), StaticText(page, 5000));
        EXPECT_EQ(Message(51), StaticText(page, 5005));
        EXPECT_EQ(606, page.helpMessage);
        EXPECT_EQ(c.index, info.AktController);  // the report is of the current controller
        EXPECT_EQ(0, info.GetErrorID());
    }
}

// One missing controller, with the expected report and the expected status line kept apart because
// they depend on different things: the type decides the rows, the state decides the status.
struct MissingCase {
    const char* what;
    std::string setupIni;
    int type, state;
    Text report;
    Text status;
};

// The statement of message 2118 without its closing question.
const char kNotFoundStatement[] = "The controller was not found. It is disabled or not built in.";

TEST(ControllerReport, EveryRowOfAMissingControllerSaysNotPresent)
{
    // The report lambdas below capture this one by reference, so the table must not outlive the
    // test body.
    auto missing = [] { return Message(2120); };
    auto noError = [] { return Message(51); };
    auto notFound = [] { return std::string(kNotFoundStatement); };
    const MissingCase cases[] = {
        {"active ISA card, disabled", zevtest::NtIni("R3at"), 32, StateDisabled,
         [&] {
             return ControllerLine(1) + Row(39, missing()) + kRule + Row(40, missing()) + Row(2068, missing()) + kRule +
                    Row(41, missing());
         },
         notFound},
        {"serial link", zevtest::NtIni("GSMserial"), 90, StateDefault,
         [&] { return ControllerLine(1) + kRule + Message(81) + missing() + "\n"; }, noError},
        {"server edition", zevtest::NtIni("R3pci", "AddInfo0=16\r\n"), 36, StateDefault,
         [&] {
             return ControllerLine(1) + Row(39, missing()) + kRule + Row(40, missing()) + Row(2068, missing()) + kRule +
                    Row(41, missing()) + Row(52, missing()) + Row(53, missing());
         },
         noError},
        {"record without type", zevtest::NtIni("R3pci"), 0, StateDisabled,
         [&] { return ControllerLine(1) + kRule + Row(41, missing()); }, notFound},
    };
    for (const MissingCase& c : cases) {
        SCOPED_TRACE(c.what);
        ControllerMachine machine(WinNT40, c.setupIni);
        CControllerInfo& info = machine.Info();
        info.CurrentCards[0].Present = 0;
        info.CurrentCards[0].typ = c.type;
        info.CurrentCards[0].State = c.state;
        // Cleared first, so the 2118 found after the report can only have been set while it was
        // made.
        info.SetErrorID(0);
        PageData page = ShowReport(0);
        EXPECT_EQ(c.report(), page.report);
        EXPECT_EQ(c.status(), StaticText(page, 5005));
        // The error is set in the StateDefault rows too, although their status line shows message
        // 51; only StateDisabled brings the statement of 2118 onto the page.
        EXPECT_EQ(2118, info.GetErrorID());
    }
}

// The driver's report of its last start, kept in the controller's hardware key, for one test.
class DriverReport {
public:
    // Writes the text under the value name held in message 2013, so the message table must be
    // loaded before one of these is made.
    DriverReport(const std::string& key, const std::string& text) : m_Key(key)
    {
        // Must be asked before the key is created on the next line, otherwise the destructor would
        // take every key for an old one and leave it behind.
        m_Created = !KeyExists();
        zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, key);
        HKEY handle;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_SET_VALUE, &handle) != ERROR_SUCCESS) {
            // A fatal assertion cannot be used in a constructor, so the failure is recorded and
            // the test runs on without the value.
            ADD_FAILURE() << "cannot open " << key;
            return;
        }
        // The size counts the terminating null, as a REG_SZ value requires.
        RegSetValueExA(handle, Message(2013).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1));
        RegCloseKey(handle);
    }
    // Removes the whole key if it was made here; from a key that existed before, only the one
    // value is taken, so its other contents survive.
    ~DriverReport()
    {
        if (m_Created) {
            zevtest::DeleteRegistryTree(HKEY_LOCAL_MACHINE, m_Key);
            return;
        }
        HKEY handle;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, m_Key.c_str(), 0, KEY_SET_VALUE, &handle) != ERROR_SUCCESS) return;
        RegDeleteValueA(handle, Message(2013).c_str());
        RegCloseKey(handle);
    }
    // A copy would run the same clean-up a second time.
    DriverReport(const DriverReport&) = delete;
    DriverReport& operator=(const DriverReport&) = delete;

private:
    bool KeyExists() const
    {
        HKEY handle;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, m_Key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
        RegCloseKey(handle);
        return true;
    }
    std::string m_Key;
    bool m_Created;
};

// A disabled controller with the error pending before the report and, if not null, the driver's
// own report of its start.
struct StatusCase {
    const char* what;
    int osId;
    int errorId;
    const char* driverReport;  // null: none
    Text status;
};

// The rows settle which source wins: a start report that names an error comes before the pending
// error, and one without an error falls back to it. A closing question is cut off, and a message
// that is nothing but a question counts as no error.
TEST(ControllerReport, StatusLineOfADisabledController)
{
    const StatusCase cases[] = {
        {"no error", WinNT40, 0, nullptr, [] { return Message(51); }},
        {"error with a closing question", WinNT40, 1017, nullptr,
         [] {
             return std::string("Drivers of another controller type are installed. Active and passive controllers "
                                "cannot be used together.");
         }},
        {"error without question", WinNT40, 1201, nullptr, [] { return Message(1201); }},
        {"a question without statement", WinNT40, 500, nullptr, [] { return Message(51); }},
        {"the driver's start report wins", WinNT40, 1017, "Error=1, Code 7", [] { return Message(1036); }},
        {"a start report that names no error", WinNT40, 1201, "NoError", [] { return Message(1201); }},
        {"Windows 95 reads no start report", Win98, 2118, nullptr, [] { return std::string(kNotFoundStatement); }},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.what);
        ControllerMachine machine(c.osId, c.osId == Win98 ? zevtest::Win9xIni("R3pci") : zevtest::NtIni("R3pci"));
        CControllerInfo& info = machine.Info();
        SetRecord(info, 0, 36, StateDisabled);
        // Declared after the machine, so it is destroyed first and cleans the registry while the
        // machine still exists.
        std::unique_ptr<DriverReport> report;
        // The key name comes from the controller info, so it can be read only once the machine is
        // set up.
        if (c.driverReport) report.reset(new DriverReport(info.RegHard, c.driverReport));
        info.SetErrorID(c.errorId);
        PageData page = ShowReport(0);
        EXPECT_EQ(c.status(), StaticText(page, 5005));
        EXPECT_EQ(c.errorId, info.GetErrorID());  // the report does not clear it
    }
}

// Both sources of an error are filled at once, the start report and the pending 1201, and
// StateEnabled must still outweigh them.
TEST(ControllerReport, AnEnabledControllerShowsNoErrorWhateverIsPending)
{
    ControllerMachine machine(WinNT40, zevtest::NtIni("R3pci"));
    CControllerInfo& info = machine.Info();
    SetRecord(info, 0, 36, StateEnabled);
    DriverReport report(info.RegHard, "Error=1,");
    info.SetErrorID(1201);
    EXPECT_EQ(Message(51), StaticText(ShowReport(0), 5005));
}

// The record starts out disabled while the simulated controller is already working again, so the
// state afterwards tells whether a new detection took place.
TEST(ControllerReport, ADisabledControllerIsDetectedAgainOnlyOnWindows95WhenAsked)
{
    const struct { int osId; bool refresh; int state; int status; } cases[] = {
        {Win98, true, StateEnabled, 51},
        {Win98, false, StateDisabled, 1201},
        {WinNT40, true, StateDisabled, 1201},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.osId) + (c.refresh ? " refresh" : ""));
        std::string ini = c.osId == Win98 ? zevtest::Win9xIni("R3pci") : zevtest::NtIni("R3pci");
        ControllerMachine machine(c.osId, ini, zevtest::Slot(0, 36, "Disabled=1\r\n"));
        CControllerInfo& info = machine.Info();
        // Without this starting state the rows that expect StateDisabled would prove nothing, so
        // the test stops here if it is not met.
        ASSERT_EQ(StateDisabled, info.CurrentCards[0].State);
        // Changes what a detection would find but not the record already read; only the Windows 98
        // row with refresh picks it up.
        machine.Simulate(zevtest::Slot(0, 36));  // the controller works again
        info.SetErrorID(1201);
        PageData page = ShowReport(0, c.refresh);
        EXPECT_EQ(c.state, info.CurrentCards[0].State);
        // The state of the controller info has to follow that of the record, whether or not it was
        // detected again.
        EXPECT_EQ(c.state, info.State);
        EXPECT_EQ(Message(c.status), StaticText(page, 5005));
    }
}

// One machine serves all four modes, so each pass sets the mode and rebuilds the asking page's
// data before the report overwrites them.
TEST(ControllerReport, GivesTheAskingPageItsHelpAndIconBack)
{
    const struct { int mode; bool icon; } cases[] = {
        {InstallMode, false}, {KonfigMode, false}, {DeleteMode, true}, {DeinstallMode, true},
    };
    ControllerMachine machine(WinNT40, zevtest::NtIni("R3pci"));
    SetRecord(machine.Info(), 0, 36, StateEnabled);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        SetCurrentProgramMode(c.mode);
        ClearPageData();
        SetPageStaticText(5000, "the asking page");
        SetHelpMessage(609);
        PageData page = ShowReport(0, false, 2);  // left with Escape
        // The returned page is the one shown during the report, hence 606; g_PageData below is
        // what remains after it, with 609 put back.
        EXPECT_EQ(606, page.helpMessage);
        // The static text is not given back: it is empty afterwards, so the asking page has to set
        // its own again.
        EXPECT_EQ("", std::string(GetPageStaticText(5000)));
        EXPECT_EQ(609, g_PageData.helpMessage);
        // The icon follows the program mode: on for DeleteMode and DeinstallMode, off for the
        // other two.
        EXPECT_EQ(c.icon, g_PageData.pageIcon);
    }
}

// Valid indexes are 0 to 3, so 4 is the first one outside. The refusal shows message 1201 in one
// box, opens no page and returns 2, the same result as leaving the report with Escape.
TEST(ControllerReport, AnIndexOutsideTheFourControllersIsRefused)
{
    ControllerMachine machine(WinNT40, zevtest::NtIni("R3pci"));
    ScriptedUser user;
    user.Answer(kIdOk);
    ScriptedPages pages;  // no page
    EXPECT_EQ(2, ShowControllerReport(nullptr, 4, false));
    ASSERT_EQ(1u, user.Boxes().size());
    EXPECT_EQ(Message(1201), user.Boxes()[0].text);
}

}  // namespace
