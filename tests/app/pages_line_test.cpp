// The line-side pages: protocol, line type and leased line, I/O address and interrupt, SPID and
// directory number, COM port. The user is played through ScriptedPages and ScriptedUser; each
// test looks at what the page put into the page data and what it kept in the controller.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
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
#include "infra/msglookup.h"
#include "infra/safeformat.h"
#include "model/controllerinfo.h"
#include "model/ctrltypes.h"
#include "model/resmap.h"
#include "model/resourcelist.h"
#include "model/scratchresmap.h"
#include "support/scratchcomports.h"
#include "support/scriptedpages.h"
#include "support/testmedium.h"

using zevtest::ResourceListBuilder;
using zevtest::ScratchComPorts;
using zevtest::ScratchDir;
using zevtest::ScratchResourceMap;
using zevtest::ScriptedPages;
using zevtest::ScriptedUser;
using zevtest::ShownPage;
using zevtest::TestMedium;

namespace {

// Expected texts are looked up by number in the message table instead of being written out here,
// so the tests check which message a page uses, not how it is worded.
std::string Message(int id) { return GetStringByID(static_cast<unsigned>(id)); }

// ---- Reading the page data as a page left it for its dialog

const char* FindText(const PageText* entries, size_t count, int control)
{
    for (size_t i = 0; i < count; ++i)
        if (entries[i].control == control) return entries[i].text;
    return nullptr;
}

std::string Static(const PageData& data, int control)
{
    const char* text = FindText(data.statics, 13, control);
    return text ? text : "<none>";
}

std::string FreeText(const PageData& data, int control)
{
    const char* text = FindText(data.freeTexts, 15, control);
    return text ? text : "<none>";
}

std::string GroupCaption(const PageData& data, int control)
{
    const char* text = FindText(data.groupCaptions, 2, control);
    return text ? text : "<none>";
}

// One letter per control: E enabled, D disabled but shown, H hidden, - no state entry.
std::string States(const PageData& data, int first, int last)
{
    std::string letters;
    for (int control = first; control <= last; ++control) {
        // The dash stays when no entry names the control, meaning the page left that control as
        // the dialog template has it. Tests rely on the difference between this and an explicit
        // 'E'.
        char letter = '-';
        for (const PageControlState& state : data.states) {
            if (state.control != control) continue;
            // Visibility is tested first, so a hidden control gives 'H' even if its entry also
            // says enabled. Each control yields one letter, so letter k stands for control first +
            // k: "DDDED" for 4001 to 4005 means that 4004 alone can be clicked.
            letter = !state.visible ? 'H' : state.enabled ? 'E' : 'D';
        }
        letters += letter;
    }
    return letters;
}
std::string StateOf(const PageData& data, int control) { return States(data, control, control); }

std::vector<std::string> FreeTexts(const PageData& data, int first, int last)
{
    std::vector<std::string> texts;
    for (int control = first; control <= last; ++control) texts.push_back(FreeText(data, control));
    return texts;
}

std::vector<std::string> Descriptions(const PageData& data, int count)
{
    std::vector<std::string> texts;
    // Row k of the options has its description in static IDC_TEXT_FIRST + k, so the result can be
    // compared with a list of messages in radio order.
    for (int k = 0; k < count; ++k) texts.push_back(Static(data, IDC_TEXT_FIRST + k));
    return texts;
}

// Keeps the order of the numbers given, so a whole row of captions or descriptions can be compared
// in one expectation and a swapped pair shows up as a failure.
std::vector<std::string> Messages(std::initializer_list<int> ids)
{
    std::vector<std::string> texts;
    for (int id : ids) texts.push_back(Message(id));
    return texts;
}

// True when the page data holds nothing a page filled in (texts, states, help, icon).
::testing::AssertionResult IsCleared(const PageData& data)
{
    // Statics are judged by their text, because their entries keep a control number after
    // clearing; free texts and states are judged by the number, where 0 means an unused entry. The
    // first leftover found ends the check and is named in the failure. Radio selections, edits,
    // group captions and the check box are not looked at, so success says nothing about them.
    for (const PageText& entry : data.statics)
        if (entry.text[0]) return ::testing::AssertionFailure() << "static " << entry.control << ": " << entry.text;
    for (const PageText& entry : data.freeTexts)
        if (entry.control) return ::testing::AssertionFailure() << "free text of " << entry.control;
    for (const PageControlState& state : data.states)
        if (state.control) return ::testing::AssertionFailure() << "state of " << state.control;
    if (data.helpMessage) return ::testing::AssertionFailure() << "help " << data.helpMessage;
    if (data.pageIcon) return ::testing::AssertionFailure() << "page icon";
    return ::testing::AssertionSuccess();
}

// Builds the user action for ScriptedPages: it stores the radio as the selection of the group that
// RadioGroupOf finds for it. The radio is captured by value, so the action can run long after this
// call. The tests read the page data as recorded before the action ran: with 4005 chosen, the
// recorded selection is still 4001.
std::function<void(PageData&)> Choose(int radio)
{
    return [radio](PageData& data) { data.radios[RadioGroupOf(radio)] = radio; };
}

// ---- The controller the pages edit

std::string SetupIni(int osId, const std::string& cardType, int addInfo0)
{
    // The range test depends on the order of the system constants, with the Windows 95 family
    // lying between Win95 and Win98. Whatever is outside that range gets the NT lines with the sys
    // driver.
    bool win9x = osId >= Win95 && osId <= Win98;
    std::string os = win9x ? "OS=win95\r\nDriver=vxd\r\n" : "OS=winnt\r\nDriver=sys\r\n";
    // The option bits reach the program as decimal text: kServerEdition | 2 is 18 and is written
    // as "AddInfo0=18". The rest is a [Programs] section with a single entry.
    return "[Setup]\r\n" + os + "CardType=" + cardType + "\r\nAddInfo0=" + std::to_string(addInfo0) +
           "\r\nSections=Programs\r\n\r\n[Programs]\r\nreadme.wri=readme.wri,1,0,0,0,0,0,100\r\n";
}

// A medium of the card type with the option bits addInfo0 (protocol list, server edition), and
// as the current controller the controller of record 0, installed (Enabled) with the type's
// default address and interrupt, DSS1 on a point-to-multipoint line; the user may change it.
class Controller {
public:
    Controller(int osId, const std::string& cardType, int addInfo0 = 0) : m_Medium(osId, SetupIni(osId, cardType, addInfo0))
    {
        // The program mode is global, and constructing a Controller puts it back to InstallMode. A
        // test that needs another mode has to set it after the construction, as the tests below
        // do; set before, it would be lost.
        SetCurrentProgramMode(InstallMode);
        CControllerInfo& info = Info();
        // The qualified call picks the CIniInfo version of GetInformation whatever CControllerInfo
        // declares under that name. EXPECT is used because the ASSERT macros return from the
        // function and so do not compile in a constructor.
        EXPECT_TRUE(info.CIniInfo::GetInformation(m_Medium.IniPath().c_str()));
        int type = info.GetSetupCardType();
        // From here on the order matters. The card type read from the setup file decides the
        // number of slots, 1 for a passive card and 4 otherwise, and it has to be in CardType
        // before InitBaseValuesAndIRQs works out the default address and interrupt, which the
        // record then copies.
        info.NumOfCtrlSlots = IsPassiveType(type) ? 1 : 4;
        info.CardType = type;
        info.InitBaseValuesAndIRQs();
        CurrentCard& record = info.CurrentCards[0];
        record.Present = 1;
        record.typ = type;
        record.IOAddress = info.BaseAddress;
        record.IRQ = info.Interrupt;
        record.Protocol = ProtoDSS1;
        record.ServerProtocol = ProtoP2M;
        record.State = StateEnabled;
        // Takes the filled record over as the current controller, so that Info() and Record()
        // begin with the same protocol, line type, address and interrupt. Tests that set a value
        // in only one of them make the two differ on purpose.
        EXPECT_TRUE(info.SetCurCtrlToCtrl(0));
        info.HasRegRight = 1;
        // The flags are cleared last, so that whatever the steps above did to them is gone and a 1
        // seen by a test comes from the page.
        info.Changed = info.ChangedProtocol = info.ChangedIOandIRQ = 0;
    }
    // Info() and Record() return references into the medium this object owns, so they hold only as
    // long as the Controller lives. Loops that construct one per case must fetch the reference
    // anew in each round.
    CControllerInfo& Info() { return m_Medium.Info(); }
    CurrentCard& Record() { return Info().CurrentCards[0]; }
    std::string Log() const { return m_Medium.Log().Text(); }
    // The log from the page's first line on.
    std::string LogFrom(const std::string& first) const
    {
        // A first line that isn't in the log gives an empty string, in which a later search finds
        // nothing, so a missing header fails an expectation instead of passing unnoticed.
        std::string log = Log();
        size_t at = log.find(first);
        return at == std::string::npos ? "" : log.substr(at);
    }

private:
    TestMedium m_Medium;
};

// One bit of AddInfo0, combined by | with a protocol list variant from 0 to 3. With it set,
// GetProtocol shows the line type page before the protocol page.
const int kServerEdition = 0x10;

// =====================================================================================
// The protocol page

struct ProtocolListCase {
    // The protocol list variant, passed as AddInfo0 without the server edition bit.
    int variant;
    std::vector<std::string> captions;
    // Message numbers. This vector runs parallel to captions and protocols: element k of each
    // belongs to radio 4001 + k, so the three must have the same length.
    std::vector<int> descriptions;
    std::vector<int> protocols;   // of the offered rows, in radio order
    int chosen;                   // the radio the user takes
    int templateNumber;           // three options fit the smaller page, five need the larger
};

TEST(ProtocolPage, OffersTheProtocolListOfTheMedium)
{
    // In each row the user takes a protocol other than DSS1, the one the controller starts with;
    // otherwise the two change flags expected at the end of the loop would stay 0.
    const ProtocolListCase cases[] = {
        {0, {"DSS1 (EURO-ISDN)", "1TR6"}, {21, 22}, {ProtoDSS1, Proto1TR6}, 4002, IDD_PROTOCOL3},
        {1, {"DSS1 (EURO-ISDN)", "1TR6", "CT1", "VN3", "AUSTEL"}, {21, 22, 23, 24, 25},
         {ProtoDSS1, Proto1TR6, ProtoCT1, ProtoVN3, ProtoAUSTEL}, 4005, IDD_PROTOCOL5},
        {2, {"NI1", "5ESS", "DSS1 (EURO-ISDN)"}, {26, 27, 21}, {ProtoNI1, Proto5ESS, ProtoDSS1}, 4002, IDD_PROTOCOL3},
        {3, {"DSS1 (EURO-ISDN)", "1TR6", "GSM"}, {21, 22, 28}, {ProtoDSS1, Proto1TR6, ProtoGSM}, 4003, IDD_PROTOCOL3},
    };
    for (const ProtocolListCase& c : cases) {
        SCOPED_TRACE(c.variant);
        Controller controller(WinNT40, "R3pci", c.variant);
        CControllerInfo& info = controller.Info();
        int count = static_cast<int>(c.captions.size());
        int last = IDC_RADIO_OPTION_FIRST + count - 1;
        ScriptedPages pages;
        // Queues one page: the template that must be shown, the result the dialog returns and what
        // the user does first. The template is part of the expectation, so a list of three or
        // fewer options on the larger page would fail.
        pages.Expect(c.templateNumber, NavNext, Choose(c.chosen));
        EXPECT_EQ(NavNext, GetProtocol(nullptr, NavNext, 0));
        // ASSERT and not EXPECT, because the next lines index Pages()[0], which must not be done
        // on an empty vector. The same guard stands before the other reads of recorded pages.
        ASSERT_EQ(1u, pages.Pages().size());
        const PageData& shown = pages.Pages()[0].data;
        EXPECT_EQ("Protocol", pages.Pages()[0].name);
        EXPECT_EQ(Message(20), Static(shown, IDC_TEXT_TITLE));
        EXPECT_EQ(c.captions, FreeTexts(shown, IDC_RADIO_OPTION_FIRST, last));
        std::vector<std::string> descriptions;
        for (int id : c.descriptions) descriptions.push_back(Message(id));
        EXPECT_EQ(descriptions, Descriptions(shown, count));
        // The page accounts for all 15 option radios: those without a row must be hidden
        // explicitly, giving 'H' and not '-'. With three options the string is "EEE" followed by
        // twelve 'H'.
        EXPECT_EQ(std::string(count, 'E') + std::string(15 - count, 'H'),
                  States(shown, IDC_RADIO_OPTION_FIRST, IDC_RADIO_OPTION_LAST));
        // DSS1, the controller's protocol, is the selection wherever the list holds it
        int dss1 = 0;
        while (c.protocols[dss1] != ProtoDSS1) ++dss1;
        // The search above ends because each list in the table holds DSS1. For variant 2 it stops
        // at index 2, so 4003 has to be selected although the first row is NI1.
        EXPECT_EQ(IDC_RADIO_OPTION_FIRST + dss1, shown.radios[RadioOption]);
        EXPECT_EQ(608, shown.helpMessage);
        EXPECT_EQ(Message(80), FreeText(shown, IDC_CHECKBOX));
        // the row chosen is taken, kept in the record, and marks the protocol changed
        int protocol = c.protocols[c.chosen - IDC_RADIO_OPTION_FIRST];
        // The chosen radio is turned back into a row by its distance from the first: 4002 in
        // variant 2 is row 1, Proto5ESS. Both the current controller and its record must hold it,
        // since the page writes the choice through to the record.
        EXPECT_EQ(protocol, info.Protocol);
        EXPECT_EQ(protocol, controller.Record().Protocol);
        EXPECT_EQ(1, info.Changed);
        EXPECT_EQ(1, info.ChangedProtocol);
    }
}

// Variant 1 offers five protocols, and the current one is the fourth, so "DDDED" shows that the
// page disables by comparing with the controller's protocol and not by position.
TEST(ProtocolPage, WithoutRegistryRightsOnlyTheCurrentProtocolCanBeKept)
{
    Controller controller(WinNT40, "R3pci", 1);
    CControllerInfo& info = controller.Info();
    info.Protocol = ProtoVN3;   // the fourth row of the full list
    info.HasRegRight = 0;
    ScriptedPages pages;
    // The script can set a radio that a real dialog would not let the user click. The page itself
    // must therefore pass over the selection of a disabled row: 4001 would stand for DSS1, but
    // ProtoVN3 stays and no flag is raised.
    pages.Expect(IDD_PROTOCOL5, NavNext, Choose(4001));   // a disabled radio: not the user's choice
    EXPECT_EQ(NavNext, GetProtocol(nullptr, NavNext, 0));
    ASSERT_EQ(1u, pages.Pages().size());
    const PageData& shown = pages.Pages()[0].data;
    EXPECT_EQ("DDDED", States(shown, 4001, 4005));
    EXPECT_EQ(4004, shown.radios[RadioOption]);
    EXPECT_EQ(ProtoVN3, info.Protocol);
    EXPECT_EQ(0, info.Changed);
    EXPECT_EQ(0, info.ChangedProtocol);
}

TEST(ProtocolPage, ASelectionLeftByAnotherPageIsNoChoice)
{
    // NI1 is not in the default list: no radio is the controller's, the stored selection
    // stays. A stored radio beyond the offered rows is no row at all.
    const struct { int stored; int protocolAfter; } cases[] = {
        {4001, ProtoDSS1},   // an offered row: taken like a click
        {4003, ProtoNI1},    // hidden on this page
        {4008, ProtoNI1},
    };
    // No action is scripted, so the stored radio comes back from the dialog as it went in. 4001 is
    // row 0 of the two offered and turns NI1 into DSS1; 4003 and 4008 have no row behind them, so
    // the protocol and its change flag stay as they were.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Controller controller(WinNT40, "R3pci", 0);
        CControllerInfo& info = controller.Info();
        info.Protocol = ProtoNI1;
        g_PageData.radios[RadioOption] = c.stored;
        ScriptedPages pages;
        pages.Expect(IDD_PROTOCOL3, NavNext);
        EXPECT_EQ(NavNext, GetProtocol(nullptr, NavNext, 0));
        ASSERT_EQ(1u, pages.Pages().size());
        EXPECT_EQ(c.stored, pages.Pages()[0].data.radios[RadioOption]);
        EXPECT_EQ(c.protocolAfter, info.Protocol);
        EXPECT_EQ(c.protocolAfter != ProtoNI1, info.ChangedProtocol == 1);
    }
}

// One row per combination of system, card, mode and rights, with the letters States() should give
// for the check box and the Back button.
struct CompressionCase {
    const char* what;
    int osId;
    const char* cardType;
    int mode;
    int hasRegRight;
    std::string checkBox;   // its state letter
    std::string back;       // the Back button's state letter
};

TEST(ProtocolPage, AutomaticCompressionAndBackByModeAndCard)
{
    // The rows differ in few conditions at a time, so a failing one points at the rule that broke.
    // The box is hidden during installation, enabled in configuration and disabled there without
    // registry rights. Back is disabled only where three things meet: a passive card, Windows 95
    // and configuration; otherwise the page leaves the button without a state entry.
    const CompressionCase cases[] = {
        {"installation", WinNT40, "R3pci", InstallMode, 1, "H", "-"},
        {"configuration", WinNT40, "R3pci", KonfigMode, 1, "E", "-"},
        {"configuration without rights", WinNT40, "R3pci", KonfigMode, 0, "D", "-"},
        {"passive card on Windows 95", Win95, "KORVOpci", KonfigMode, 1, "E", "D"},
        {"passive card on Windows NT", WinNT40, "KORVOpci", KonfigMode, 1, "E", "-"},
        {"active card on Windows 95", Win95, "R3pci", KonfigMode, 1, "E", "-"},
        {"passive card on Windows 95, installation", Win95, "KORVOpci", InstallMode, 1, "H", "-"},
    };
    for (const CompressionCase& c : cases) {
        SCOPED_TRACE(c.what);
        Controller controller(c.osId, c.cardType);
        CControllerInfo& info = controller.Info();
        SetCurrentProgramMode(c.mode);
        info.HasRegRight = c.hasRegRight;
        // Compression is switched on first so that a page which reads a hidden or disabled box as
        // unchecked would be noticed: the value must still be 1 afterwards, and Changed must stay
        // 0.
        info.isAutoCompress = 1;
        ScriptedPages pages;
        pages.Expect(IDD_PROTOCOL3, NavNext);
        EXPECT_EQ(NavNext, GetProtocol(nullptr, NavNext, 0));
        ASSERT_EQ(1u, pages.Pages().size());
        const PageData& shown = pages.Pages()[0].data;
        EXPECT_EQ(c.checkBox, StateOf(shown, IDC_CHECKBOX));
        EXPECT_EQ(c.back, StateOf(shown, IDC_BACK));
        EXPECT_TRUE(shown.checkBox);
        EXPECT_EQ(1, info.isAutoCompress);
        EXPECT_EQ(0, info.Changed) << "nothing changed";
    }
}

TEST(ProtocolPage, TheCheckBoxSwitchesAutomaticCompression)
{
    // All four combinations of the old setting and the box. Changed is raised only when the two
    // differ, so ticking a box that already stood for 1 is no change.
    const struct { int before; bool checked; int after; int changed; } cases[] = {
        {0, true, 1, 1}, {1, false, 0, 1}, {1, true, 1, 0}, {0, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before * 10 + c.checked);
        Controller controller(WinNT40, "R3pci");
        CControllerInfo& info = controller.Info();
        SetCurrentProgramMode(KonfigMode);
        info.isAutoCompress = c.before;
        ScriptedPages pages;
        pages.Expect(IDD_PROTOCOL3, NavNext, [&](PageData& data) { data.checkBox = c.checked; });
        EXPECT_EQ(NavNext, GetProtocol(nullptr, NavNext, 0));
        EXPECT_EQ(c.after, info.isAutoCompress);
        EXPECT_EQ(c.after, controller.Record().isAutoCompress);
        EXPECT_EQ(c.changed, info.Changed);
        // Compression is no part of the protocol, so switching it may raise Changed but not
        // ChangedProtocol.
        EXPECT_EQ(0, info.ChangedProtocol);
    }
}

TEST(ProtocolPage, BackAndCancelKeepNothing)
{
    // The third row is a dialog result that is neither Next, Back nor Cancel. It has to come back
    // to the caller unaltered, with none of the three result lines logged and nothing kept.
    const struct { int result; const char* logLine; } cases[] = {
        {NavBack, "back\n"}, {NavCancel, "cancel\n"}, {-1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        Controller controller(WinNT40, "R3pci", 1);
        CControllerInfo& info = controller.Info();
        // In configuration mode the check box is enabled, so the action below changes two settings
        // that Next would keep; in installation mode the box would be hidden and its half of the
        // test would prove nothing.
        SetCurrentProgramMode(KonfigMode);
        ScriptedPages pages;
        pages.Expect(IDD_PROTOCOL5, c.result, [](PageData& data) {
            data.radios[RadioOption] = 4002;
            data.checkBox = true;
        });
        EXPECT_EQ(c.result, GetProtocol(nullptr, NavNext, 0));
        EXPECT_EQ(ProtoDSS1, info.Protocol);
        EXPECT_EQ(0, info.isAutoCompress);
        EXPECT_EQ(0, info.Changed);
        // The log is cut at the page's header, so that an "ok" written earlier does not count. Of
        // the three result lines only the one in the table may follow, and for -1 none.
        std::string log = controller.LogFrom("* GetProtocol() *\n");
        for (const char* line : {"ok\n", "back\n", "cancel\n"}) {
            bool expected = c.logLine && std::string(line) == c.logLine;
            EXPECT_EQ(expected, log.find(line) != std::string::npos) << line << log;
        }
    }
}

TEST(ProtocolPage, NotShownForARemovalNorForTheSerialLink)
{
    const struct { const char* cardType; int mode; } cases[] = {
        {"R3pci", DeleteMode}, {"R3pci", DeinstallMode}, {"GSMserial", InstallMode}, {"GSMserial", KonfigMode},
    };
    for (const auto& c : cases) {
        for (int entry : {NavNext, NavBack}) {
            SCOPED_TRACE(std::string(c.cardType) + " " + std::to_string(c.mode) + " " + std::to_string(entry));
            // The server edition bit is set so that the test covers both pages: neither the line
            // type page nor the protocol page may appear.
            Controller controller(WinNT40, c.cardType, kServerEdition);
            SetCurrentProgramMode(c.mode);
            // A script with no expected pages. GetProtocol must return the direction it was
            // entered with, NavNext or NavBack, so that the page sequence carries on past the
            // skipped page the way it was going.
            ScriptedPages none;
            EXPECT_EQ(entry, GetProtocol(nullptr, entry, 0));
            EXPECT_NE(std::string::npos, controller.Log().find("* GetProtocol() *\n"));
        }
    }
}

// =====================================================================================
// The server edition: the line type page and the leased lines

TEST(LineTypePage, OffersTheThreeLineTypesWithTheCurrentOneSelected)
{
    // The three radios stand for point-to-multipoint, point-to-point and leased lines.
    // ProtoLeasedLine and the particular kinds of leased line all select 4003; which kind it is
    // appears only on the page that follows.
    const struct { int serverProtocol; int selected; } cases[] = {
        {ProtoP2M, 4001}, {ProtoP2P, 4002}, {ProtoLeasedLine, 4003}, {ProtoDIG64S2, 4003}, {ProtoDIGS02, 4003},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serverProtocol);
        Controller controller(WinNT40, "R3pci", kServerEdition);
        CControllerInfo& info = controller.Info();
        info.ServerProtocol = c.serverProtocol;
        info.HasRegRight = 0;
        ScriptedPages pages;
        pages.Expect(IDD_PROTOCOL5, NavCancel);
        EXPECT_EQ(NavCancel, GetProtocol(nullptr, NavNext, 0));
        ASSERT_EQ(1u, pages.Pages().size());
        const PageData& shown = pages.Pages()[0].data;
        EXPECT_EQ(Message(57), Static(shown, IDC_TEXT_TITLE));
        EXPECT_EQ(Messages({55, 54, 56}), FreeTexts(shown, 4001, 4003));
        EXPECT_EQ(Messages({59, 58, 60}), Descriptions(shown, 3));
        // without rights only the current line type can be kept
        std::string states = "DDD" + std::string(12, 'H');
        // Starts from three disabled and twelve hidden radios and enables the current one by its
        // distance from 4001: for point-to-point, 4002, index 1 gives "DED".
        states[c.selected - 4001] = 'E';
        EXPECT_EQ(states, States(shown, IDC_RADIO_OPTION_FIRST, IDC_RADIO_OPTION_LAST));
        EXPECT_EQ("H", StateOf(shown, IDC_CHECKBOX));
        EXPECT_EQ(c.selected, shown.radios[RadioOption]);
        EXPECT_EQ(c.serverProtocol, info.ServerProtocol);
        // GetProtocol writes its own header and then hands over to GetServerProtocol, so the two
        // lines must be adjacent; the line type comes first in the server edition.
        EXPECT_TRUE(controller.Log().find("* GetProtocol() *\n* GetServerProtocol() *\n") != std::string::npos);
    }
}

// The line type choice alone moves the protocol: nothing is chosen on the second page. Going from
// point-to-multipoint to point-to-point sets DSS1 in place of NI1, and DSS1 is the third row of
// variant 2, which is why 4003 is selected there.
TEST(LineTypePage, PointToPointAfterPointToMultipointIsDSS1OnTheProtocolPage)
{
    Controller controller(WinNT40, "R3pci", kServerEdition | 2);   // protocol list for the United States
    CControllerInfo& info = controller.Info();
    info.Protocol = ProtoNI1;
    ScriptedPages pages;
    pages.Expect(IDD_PROTOCOL5, NavNext, Choose(4002)).Expect(IDD_PROTOCOL3, NavNext);
    EXPECT_EQ(NavNext, GetProtocol(nullptr, NavNext, 0));
    ASSERT_EQ(2u, pages.Pages().size());
    const PageData& protocolPage = pages.Pages()[1].data;
    EXPECT_EQ(Message(54), Static(protocolPage, IDC_TEXT_TITLE));   // the line type chosen
    EXPECT_EQ(4003, protocolPage.radios[RadioOption]);              // NI1, 5ESS, DSS1
    EXPECT_EQ("EEE", States(protocolPage, 4001, 4003));
    EXPECT_EQ(ProtoP2P, info.ServerProtocol);
    EXPECT_EQ(ProtoDSS1, info.Protocol);
    EXPECT_EQ(1, info.Changed);
    EXPECT_EQ(1, info.ChangedProtocol) << "the protocol went from NI1 to DSS1";
    EXPECT_EQ(ProtoP2P, controller.Record().ServerProtocol);
    // The header appears again after the line type has been evaluated: GetServerProtocol goes on
    // to GetProtocol, which this time shows the protocol page.
    EXPECT_NE(std::string::npos, controller.Log().find("ok\nauswerten\n* GetProtocol() *\n"));
}

TEST(LineTypePage, KeepingTheLineTypeChangesNothing)
{
    const struct { int serverProtocol; int radio; } cases[] = {
        {ProtoP2M, 4001}, {ProtoP2P, 4002}, {ProtoDIGS01, 4003},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serverProtocol);
        Controller controller(WinNT40, "R3pci", kServerEdition | 1);
        CControllerInfo& info = controller.Info();
        info.ServerProtocol = c.serverProtocol;
        // 1TR6 is used for the two dialled line types so that a page which set DSS1 without a
        // change of line type would be caught. For the leased line, S01 must survive as well and
        // not fall back to 64S, the kind given when leased lines are newly chosen.
        info.Protocol = IsLeasedLineProtocol(c.serverProtocol) ? ProtoDSS1 : Proto1TR6;
        ScriptedPages pages;   // the full list: five options, like the leased lines
        pages.Expect(IDD_PROTOCOL5, NavNext, Choose(c.radio)).Expect(IDD_PROTOCOL5, NavNext);
        EXPECT_EQ(NavNext, GetProtocol(nullptr, NavNext, 0));
        EXPECT_EQ(c.serverProtocol, info.ServerProtocol);
        EXPECT_EQ(IsLeasedLineProtocol(c.serverProtocol) ? ProtoDSS1 : Proto1TR6, info.Protocol);
        EXPECT_EQ(0, info.Changed);
        EXPECT_EQ(0, info.ChangedProtocol);
    }
}

// Back on the protocol page does not leave GetProtocol but returns to the line type page, as often
// as the user likes. Only Back on the line type page ends the call with NavBack, while Cancel on
// the second page ends it at once without showing the line type again.
TEST(LineTypePage, BackOnTheProtocolPageShowsTheLineTypeAgain)
{
    Controller controller(WinNT40, "R3pci", kServerEdition);
    ScriptedPages pages;
    pages.Expect(IDD_PROTOCOL5, NavNext)
        .Expect(IDD_PROTOCOL3, NavBack)
        .Expect(IDD_PROTOCOL5, NavNext)
        .Expect(IDD_PROTOCOL3, NavBack)
        .Expect(IDD_PROTOCOL5, NavBack);
    EXPECT_EQ(NavBack, GetProtocol(nullptr, NavNext, 0));
    ScriptedPages cancelled;
    cancelled.Expect(IDD_PROTOCOL5, NavNext).Expect(IDD_PROTOCOL3, NavCancel);
    EXPECT_EQ(NavCancel, GetProtocol(nullptr, NavNext, 0));
}

// One medium variant with the leased line set before and the one chosen. The expected captions and
// descriptions cover five radios even where fewer can be seen.
struct LeasedLineCase {
    int variant;
    int serverProtocolBefore;
    std::vector<int> captions;      // messages of radios 4001 to 4005
    std::vector<int> descriptions;
    std::string states;             // radios 4001 to 4006
    int selected;                   // by the controller's leased line
    int chosen;                     // the radio the user takes
    int serverProtocolAfter;
};

TEST(LeasedLinePage, OffersTheKindsOfLeasedLineOfTheMedium)
{
    // The same radio means different kinds in the two lists: 4003 is the double 64S line in the
    // default list but S01 in the full one. In the full list radio 4005 still receives the double
    // line's caption and description, yet its state is 'H', so texts and states have to be checked
    // separately.
    const LeasedLineCase cases[] = {
        // default list: all five, in the order 64S, 64S2, double 64S, S01, S02
        {0, ProtoDIG64S, {71, 72, 73, 70, 69}, {63, 64, 65, 62, 61}, "EEEEEH", 4001, 4003, ProtoDoubleDIG64S},
        {0, ProtoDIGS02, {71, 72, 73, 70, 69}, {63, 64, 65, 62, 61}, "EEEEEH", 4005, 4004, ProtoDIGS01},
        // full list: table order, the double line not shown
        {1, ProtoDIG64S2, {71, 72, 70, 69, 73}, {63, 64, 62, 61, 65}, "EEEEHH", 4002, 4003, ProtoDIGS01},
        {1, ProtoDIGS02, {71, 72, 70, 69, 73}, {63, 64, 62, 61, 65}, "EEEEHH", 4004, 4001, ProtoDIG64S},
    };
    for (const LeasedLineCase& c : cases) {
        SCOPED_TRACE(c.variant * 100 + c.serverProtocolBefore);
        Controller controller(WinNT40, "R3pci", kServerEdition | c.variant);
        CControllerInfo& info = controller.Info();
        info.ServerProtocol = c.serverProtocolBefore;
        ScriptedPages pages;
        // The first page is left without a choice. The controller already has a leased line, so
        // 4003 is selected there and Next leads on to the page of kinds, with the current kind
        // still in place.
        pages.Expect(IDD_PROTOCOL5, NavNext).Expect(IDD_PROTOCOL5, NavNext, Choose(c.chosen));
        EXPECT_EQ(NavNext, GetProtocol(nullptr, NavNext, 0));
        ASSERT_EQ(2u, pages.Pages().size());
        const PageData& shown = pages.Pages()[1].data;
        EXPECT_EQ(Message(56), Static(shown, IDC_TEXT_TITLE));
        std::vector<std::string> captions;
        for (int id : c.captions) captions.push_back(Message(id));
        EXPECT_EQ(captions, FreeTexts(shown, 4001, 4005));
        std::vector<std::string> descriptions;
        for (int id : c.descriptions) descriptions.push_back(Message(id));
        EXPECT_EQ(descriptions, Descriptions(shown, 5));
        // One radio more than there are rows is read, so the last letter shows that the radio
        // after the list is hidden too.
        EXPECT_EQ(c.states, States(shown, 4001, 4006));
        EXPECT_EQ(c.selected, shown.radios[RadioOption]);
        EXPECT_EQ(608, shown.helpMessage);
        EXPECT_EQ(c.serverProtocolAfter, info.ServerProtocol);
        EXPECT_EQ(ProtoDSS1, info.Protocol);
        // The protocol is DSS1 before and after; the flag is raised because the kind of leased
        // line differs, which counts as a change of protocol as well.
        EXPECT_EQ(1, info.ChangedProtocol);
        EXPECT_EQ(c.serverProtocolAfter, controller.Record().ServerProtocol);
    }
}

// The first page stores the new line type when the user leaves it with Next, using 64S as the
// starting kind. Cancel on the second page comes after that and does not take it back, so
// ProtoDIG64S and Changed remain.
TEST(LeasedLinePage, ChoosingLeasedLinesFromAnotherLineTypeBeginsWith64S)
{
    Controller controller(WinNT40, "R3pci", kServerEdition);
    CControllerInfo& info = controller.Info();
    info.ServerProtocol = ProtoP2P;
    ScriptedPages pages;
    pages.Expect(IDD_PROTOCOL5, NavNext, Choose(4003)).Expect(IDD_PROTOCOL5, NavCancel);
    EXPECT_EQ(NavCancel, GetProtocol(nullptr, NavNext, 0));
    ASSERT_EQ(2u, pages.Pages().size());
    EXPECT_EQ(4001, pages.Pages()[1].data.radios[RadioOption]);
    EXPECT_EQ(ProtoDIG64S, info.ServerProtocol);
    EXPECT_EQ(1, info.Changed);
}

// For variants 2 and 3 the page still appears but without rows: no captions and no state entries,
// hence fifteen dashes. Choosing 4001 therefore selects nothing and S01 stays, while the protocol,
// set to NI1 beforehand, has to come out as DSS1.
TEST(LeasedLinePage, TheListsForTheUnitedStatesAndTheSpecialVariantHaveNone)
{
    const struct { int variant; const char* logLine; } cases[] = {
        {2, "_USA in Server-Edition nicht erlaubt\n"}, {3, "_SPEZ_P6 in Server-Edition nicht erlaubt\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant);
        Controller controller(WinNT40, "R3pci", kServerEdition | c.variant);
        CControllerInfo& info = controller.Info();
        info.ServerProtocol = ProtoDIGS01;
        info.Protocol = ProtoNI1;
        ScriptedPages pages;
        pages.Expect(IDD_PROTOCOL5, NavNext).Expect(IDD_PROTOCOL5, NavNext, Choose(4001));
        EXPECT_EQ(NavNext, GetProtocol(nullptr, NavNext, 0));
        ASSERT_EQ(2u, pages.Pages().size());
        const PageData& shown = pages.Pages()[1].data;
        EXPECT_EQ("<none>", FreeText(shown, 4001));
        EXPECT_EQ(std::string(15, '-'), States(shown, IDC_RADIO_OPTION_FIRST, IDC_RADIO_OPTION_LAST));
        EXPECT_NE(std::string::npos, controller.Log().find(c.logLine));
        EXPECT_EQ(ProtoDIGS01, info.ServerProtocol);
        EXPECT_EQ(ProtoDSS1, info.Protocol);
    }
}

// =====================================================================================
// The I/O address and interrupt page

class IoPage : public ::testing::Test {
protected:
    // Runs after each test of the fixture, also after one that an ASSERT has ended, so no test
    // sees the resource map of the one before. The fixture's members are still alive at this
    // point; they are destroyed after TearDown.
    void TearDown() override { QResClose(); }
    // Claims the ports and interrupts in the resource map and reads it as start-up does.
    void Claim(const ResourceListBuilder& resources)
    {
        // The list is written first because QResOpen reads the map at the time of the call; later
        // writes would not be noticed. The entries belong to a device name that isn't the
        // controller's, so they count as taken by someone else. A failed ASSERT in here leaves
        // only this function, not the calling test.
        ASSERT_TRUE(map.Write("Other\\Device", ".Raw", resources.Bytes()));
        ASSERT_EQ(0, QResOpen());
    }
    ScratchResourceMap map;
};

TEST_F(IoPage, AppliesToIsaAndPcCardsOnWindowsNT)
{
    // Page 0 means that no page is shown. The serial link leads to a page all the same, the COM
    // port page, because GetIoAndIrq passes control to it.
    const struct { const char* what; int osId; const char* cardType; int mode; int page; } cases[] = {
        {"ISA", WinNT40, "R3at", InstallMode, IDD_IO_IRQ},
        {"passive ISA", WinNT351, "KORVOE5", KonfigMode, IDD_IO_IRQ},
        {"PC Card", WinNT50, "R3pcmcia", InstallMode, IDD_IO_IRQ},
        {"PCI", WinNT40, "R3pci", InstallMode, 0},
        {"ISA Plug and Play", WinNT40, "KORVOpnp", InstallMode, 0},
        {"USB: no address, no interrupt", WinNT40, "R3usb", InstallMode, 0},
        {"ISA on Windows 95", Win95, "R3at", InstallMode, 0},
        {"removal", WinNT40, "R3at", DeleteMode, 0},
        {"removal chosen on the mode page", WinNT40, "R3at", DeinstallMode, 0},
        {"serial link: the COM port instead", WinNT40, "GSMserial", InstallMode, IDD_CONTROLLER},
    };
    // Needed for the serial row alone: COM1 is made to open so that the COM port page behaves the
    // same on every machine, whatever ports that machine has.
    ScratchComPorts ports;
    ASSERT_TRUE(ports.Point(1, ScratchComPorts::kOpens));
    for (const auto& c : cases) {
        for (int entry : {NavNext, NavBack}) {
            SCOPED_TRACE(std::string(c.what) + (entry == NavBack ? ", backwards" : ""));
            Controller controller(c.osId, c.cardType);
            SetCurrentProgramMode(c.mode);
            ScriptedPages pages;
            // Shown pages are answered with Cancel. A skipped page returns the entry direction,
            // which is NavNext or NavBack here, so the return value alone tells the two outcomes
            // apart.
            if (c.page) pages.Expect(c.page, NavCancel);
            EXPECT_EQ(c.page ? NavCancel : entry, GetIoAndIrq(nullptr, entry));
            EXPECT_NE(std::string::npos, controller.Log().find("* GetIoAndIrq() *\n----------------------\nShowAllCtrl()...\n"));
        }
    }
}

TEST_F(IoPage, TextsAndValues)
{
    Controller controller(WinNT40, "R3at");
    ScriptedPages pages;
    pages.Expect(IDD_IO_IRQ, NavCancel);
    EXPECT_EQ(NavCancel, GetIoAndIrq(nullptr, NavNext));
    ASSERT_EQ(1u, pages.Pages().size());
    const PageData& shown = pages.Pages()[0].data;
    EXPECT_EQ("Select IO and IRQ", pages.Pages()[0].name);
    EXPECT_EQ(Message(45), Static(shown, IDC_TEXT_TITLE));
    EXPECT_EQ(Message(2068), GroupCaption(shown, IDC_GROUP_FIRST));
    EXPECT_EQ(Message(40), GroupCaption(shown, IDC_GROUP_SECOND));
    // The radios number through both groups: 460 + k is address k and 464 + k is interrupt k. The
    // defaults 0x150 and 5 are therefore radio 460, the first address, and 466, the third
    // interrupt. Addresses are shown in hexadecimal without a prefix, interrupts in decimal.
    EXPECT_EQ(std::vector<std::string>({"150", "250", "300", "340"}), FreeTexts(shown, 460, 463));
    EXPECT_EQ(std::vector<std::string>({"3", "4", "5", "6", "7", "10", "11", "12", "15"}), FreeTexts(shown, 464, 472));
    EXPECT_EQ(607, shown.helpMessage);
    EXPECT_EQ("-", StateOf(shown, IDC_BACK));
    // the installed controller's own values (0x150, 5) are taken by its record and stay enabled
    EXPECT_EQ("EEEE", States(shown, 460, 463));
    EXPECT_EQ(std::string(9, 'E'), States(shown, 464, 472));
    EXPECT_EQ(460, shown.radios[RadioIoAddress]);
    EXPECT_EQ(466, shown.radios[RadioInterrupt]);
}

// Expected state letters for a controller with and without registry rights, one string for each of
// the two radio groups.
struct TakenCase {
    const char* what;
    int hasRegRight;
    std::string io;          // radios 460 to 463
    std::string irq;         // radios 464 to 472
};

TEST_F(IoPage, ValuesTakenByOtherDevicesAndControllersAreDisabled)
{
    // 0x250 and interrupt 7 are another device's; 0x340 and 11 another controller's. The
    // controller edited has 0x300 and 10, also in its record.
    const TakenCase cases[] = {
        {"with registry rights", 1, "EDED", "EEEEDEDEE"},
        {"without: only its own values", 0, "DDED", "DDDDDEDDD"},
    };
    // The count given to Full matches the entries that follow: two here, a port range of 8 from
    // 0x250 and interrupt 7. Taken values turn the letter at their place into 'D': 0x250 is the
    // second address and interrupt 7 the fifth interrupt, which with the other controller's 0x340
    // and 11 gives "EDED" and "EEEEDEDEE".
    Claim(ResourceListBuilder().Count(1).Full(2).Port(1, 0x250, 8).Interrupt(1, 7));
    for (const TakenCase& c : cases) {
        SCOPED_TRACE(c.what);
        Controller controller(WinNT40, "R3at");
        CControllerInfo& info = controller.Info();
        // Copying the record makes slot 1 a present and enabled controller of the same type; only
        // address and interrupt are then altered, so those two values are what the page has to
        // find in use.
        info.CurrentCards[1] = controller.Record();
        info.CurrentCards[1].IOAddress = 0x340;
        info.CurrentCards[1].IRQ = 11;
        // The own values go into both the current controller and its record. They remain enabled
        // in either case, and leaving the page with Next and no choice must not count as a change.
        info.BaseAddress = controller.Record().IOAddress = 0x300;
        info.Interrupt = controller.Record().IRQ = 10;
        info.HasRegRight = c.hasRegRight;
        ScriptedPages pages;
        pages.Expect(IDD_IO_IRQ, NavNext);
        EXPECT_EQ(NavNext, GetIoAndIrq(nullptr, NavNext));
        ASSERT_EQ(1u, pages.Pages().size());
        const PageData& shown = pages.Pages()[0].data;
        EXPECT_EQ(c.io, States(shown, 460, 463));
        EXPECT_EQ(c.irq, States(shown, 464, 472));
        EXPECT_EQ(462, shown.radios[RadioIoAddress]);
        EXPECT_EQ(469, shown.radios[RadioInterrupt]);
        EXPECT_EQ(0x300, info.BaseAddress);
        EXPECT_EQ(10, info.Interrupt);
        EXPECT_EQ(0, info.ChangedIOandIRQ);
        EXPECT_EQ(0, info.Changed);
    }
}

TEST_F(IoPage, ANewControllerGetsTheFirstUsableValues)
{
    // With both defaults claimed, the page goes through each list from the start: 0x150 is taken,
    // so 0x250 at radio 461 is next, and interrupt 3 at radio 464 is already free. If the values
    // were chosen earlier, 0x150 stays selected and enabled although another device claims it.
    const struct { int changedBefore; int base; int irq; int ioRadio; int irqRadio; } cases[] = {
        {0, 0x250, 3, 461, 464},   // its defaults 0x150 and 5 are taken: the first free ones
        {1, 0x150, 5, 460, 466},   // values chosen before stay, taken or not
    };
    Claim(ResourceListBuilder().Count(1).Full(2).Port(1, 0x150, 8).Interrupt(1, 5));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.changedBefore);
        Controller controller(WinNT40, "R3at");
        CControllerInfo& info = controller.Info();
        // The record is reset before the current controller, turning the installed controller into
        // a new one that has no claim of its own on any value. Rights and flags are set
        // afterwards, so that the resets cannot override them.
        ASSERT_TRUE(info.SetCurrentCardToDefault(0));   // the slot of the new controller
        ASSERT_TRUE(info.SetCurCtrlToDefault(TRUE));
        info.HasRegRight = 1;
        info.ChangedIOandIRQ = c.changedBefore;
        info.Changed = 0;
        ScriptedPages pages;
        pages.Expect(IDD_IO_IRQ, NavNext);
        EXPECT_EQ(NavNext, GetIoAndIrq(nullptr, NavNext));
        ASSERT_EQ(1u, pages.Pages().size());
        const PageData& shown = pages.Pages()[0].data;
        EXPECT_EQ(c.ioRadio, shown.radios[RadioIoAddress]);
        EXPECT_EQ(c.irqRadio, shown.radios[RadioInterrupt]);
        EXPECT_EQ(c.changedBefore ? "EEEE" : "DEEE", States(shown, 460, 463));
        EXPECT_EQ(c.base, info.BaseAddress);
        EXPECT_EQ(c.irq, info.Interrupt);
        // The user changes nothing, yet both flags must be 1 even when the flag was 0 on entry:
        // for a new controller, accepting the proposed values is itself a change that has to be
        // kept.
        EXPECT_EQ(1, info.ChangedIOandIRQ) << "a new controller's values are new";
        EXPECT_EQ(1, info.Changed);
    }
}

// A claim that leaves nothing to choose, the message expected for it and the list of values that
// message names. The list has ", " after each value, the last one included.
struct NoneUsableCase {
    const char* what;
    const char* cardType;
    ResourceListBuilder claimed;
    int message;
    const char* values;
};

TEST_F(IoPage, NoUsableValueEndsThePageWithItsMessage)
{
    ResourceListBuilder allInterrupts;
    allInterrupts.Count(1).Full(9);
    for (int irq : {3, 4, 5, 6, 7, 10, 11, 12, 15}) allInterrupts.Interrupt(1, static_cast<uint32_t>(irq));
    // A range of 0x300 ports from 0x100 reaches up to 0x3FF and so covers 0x150 to 0x340 as well
    // as the PC Card's 0x140 and 0x300. Interrupts are left free in those rows, so message 4000
    // can only come from the addresses.
    const NoneUsableCase cases[] = {
        {"all four addresses", "R3at", ResourceListBuilder().Count(1).Full(1).Port(1, 0x100, 0x300), 4000,
         "150, 250, 300, 340, "},
        {"a PC Card's two addresses", "E5pcmcia", ResourceListBuilder().Count(1).Full(1).Port(1, 0x100, 0x300), 4000,
         "140, 300, "},
        {"all interrupts", "R3at", allInterrupts, 4001, "3, 4, 5, 6, 7, 10, 11, 12, 15, "},
    };
    for (const NoneUsableCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The map of the previous case is still open here. It must be closed before the new claim
        // is written and read, or the test might look at the old one.
        QResClose();
        Claim(c.claimed);
        Controller controller(WinNT40, c.cardType);
        CControllerInfo& info = controller.Info();
        // The controller must be a new one: an installed controller's own address and interrupt
        // stay usable to it, and the page would then have something to offer.
        ASSERT_TRUE(info.SetCurrentCardToDefault(0));
        ASSERT_TRUE(info.SetCurCtrlToDefault(TRUE));
        // No page may be shown; the user meets only the message box, answers it with OK, and the
        // call returns NavCancel. The page data has to be cleared on this way out too.
        ScriptedPages none;
        ScriptedUser user;
        user.Answer(kIdOk);
        EXPECT_EQ(NavCancel, GetIoAndIrq(nullptr, NavNext));
        ASSERT_EQ(1u, user.Boxes().size());
        char expected[1024];
        // The expected text is built from the message and the list of values with
        // FormatMessageArgs, so the comparison holds for any wording of the message.
        FormatMessageArgs(expected, sizeof expected, Message(c.message).c_str(), {c.values});
        EXPECT_EQ(expected, user.Boxes()[0].text);
        EXPECT_EQ(Message(504), user.Boxes()[0].caption);
        EXPECT_TRUE(IsCleared(g_PageData));
    }
}

// A radio of 0 in the table means that the user leaves that group alone. 462 and 470 are 0x300 and
// interrupt 11. In the last row only an address is chosen, so 0x3E0 becomes 0x340 while interrupt
// 9, which has no radio, must stay.
TEST_F(IoPage, TheChosenValuesAreKept)
{
    const struct { const char* what; int base; int irq; int ioRadio; int irqRadio; int result;
                   int baseAfter; int irqAfter; int changed; } cases[] = {
        {"other values", 0x150, 5, 462, 470, NavNext, 0x300, 11, 1},
        {"the same values", 0x150, 5, 460, 466, NavNext, 0x150, 5, 0},
        {"back", 0x150, 5, 462, 470, NavBack, 0x150, 5, 0},
        {"a value outside the list, nothing chosen", 0x3E0, 9, 0, 0, NavNext, 0x3E0, 9, 0},
        {"a value outside the list, another chosen", 0x3E0, 9, 463, 0, NavNext, 0x340, 9, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Controller controller(WinNT40, "R3at");
        CControllerInfo& info = controller.Info();
        info.BaseAddress = controller.Record().IOAddress = c.base;
        info.Interrupt = controller.Record().IRQ = c.irq;
        int selectedIo = 0, selectedIrq = 0;
        ScriptedPages pages;
        // The selection is saved before the action overwrites it, since the test needs both: what
        // the page proposed and what it makes of the user's choice. The captured variables outlive
        // the call, which runs the action before it returns.
        pages.Expect(IDD_IO_IRQ, c.result, [&](PageData& data) {
            selectedIo = data.radios[RadioIoAddress];
            selectedIrq = data.radios[RadioInterrupt];
            if (c.ioRadio) data.radios[RadioIoAddress] = c.ioRadio;
            if (c.irqRadio) data.radios[RadioInterrupt] = c.irqRadio;
        });
        EXPECT_EQ(c.result, GetIoAndIrq(nullptr, NavNext));
        // Neither 0x3E0 nor interrupt 9 is in the lists. The page must show no selection instead
        // of a neighbouring value, and a selection of 0 on return must leave the old value in
        // place.
        if (c.base == 0x3E0) {
            EXPECT_EQ(0, selectedIo) << "no radio stands for the controller's address";
            EXPECT_EQ(0, selectedIrq);
        }
        EXPECT_EQ(c.baseAfter, info.BaseAddress);
        EXPECT_EQ(c.irqAfter, info.Interrupt);
        EXPECT_EQ(c.changed, info.ChangedIOandIRQ);
        EXPECT_EQ(c.changed, info.Changed);
        EXPECT_TRUE(IsCleared(g_PageData));
    }
}

// Back is disabled for a passive card in configuration mode here on Windows NT, whereas the
// protocol page disables it for such a card only on Windows 95. In the other cases the button has
// no state entry.
TEST_F(IoPage, BackIsDisabledWhenConfiguringAPassiveCard)
{
    const struct { const char* cardType; int mode; std::string back; } cases[] = {
        {"KORVOE5", KonfigMode, "D"}, {"KORVOE5", InstallMode, "-"}, {"R3at", KonfigMode, "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cardType) + " " + std::to_string(c.mode));
        Controller controller(WinNT40, c.cardType);
        SetCurrentProgramMode(c.mode);
        ScriptedPages pages;
        pages.Expect(IDD_IO_IRQ, NavCancel);
        EXPECT_EQ(NavCancel, GetIoAndIrq(nullptr, NavNext));
        ASSERT_EQ(1u, pages.Pages().size());
        EXPECT_EQ(c.back, StateOf(pages.Pages()[0].data, IDC_BACK));
    }
}

// =====================================================================================
// The SPID and directory number page

class SpidPage : public ::testing::Test {
protected:
    // Variant 2 is the list with NI1 and 5ESS. The four strings all differ, so a value stored in
    // the wrong field, or a second pair written over the first, shows up.
    SpidPage() : controller(WinNT40, "R3pci", 2)
    {
        CControllerInfo& info = controller.Info();
        info.Protocol = ProtoNI1;
        strcpy(info.SPID, "0101");
        strcpy(info.DN, "5551000");
        strcpy(info.SPID2, "0202");
        strcpy(info.DN2, "5552000");
    }
    // Builds an action that writes both edit texts straight into the page data, which lets a test
    // enter more than the controller's field can hold. Slot 0 belongs to IDC_EDIT_PATH and slot 1
    // to IDC_EDIT_SECOND. The strings are captured as copies because the arguments are often
    // temporaries.
    static auto Type(const std::string& spid, const std::string& dn)
    {
        return [spid, dn](PageData& data) {
            strcpy(data.edits[0].text, spid.c_str());
            strcpy(data.edits[1].text, dn.c_str());
        };
    }
    static std::string Edit(const ShownPage& page, int control)
    {
        const char* text = FindText(page.data.edits, 3, control);
        return text ? text : "<none>";
    }
    Controller controller;
};

TEST_F(SpidPage, OnlyForTheNorthAmericanProtocols)
{
    const struct { int protocol; int mode; bool shown; } cases[] = {
        {ProtoNI1, InstallMode, true},    {Proto5ESS, KonfigMode, true},     {ProtoDSS1, InstallMode, false},
        {Proto1TR6, InstallMode, false},  {ProtoCT1, KonfigMode, false},     {ProtoNone, InstallMode, false},
        {ProtoNI1, DeleteMode, false},    {Proto5ESS, DeinstallMode, false},
    };
    for (const auto& c : cases) {
        for (int entry : {NavNext, NavBack}) {
            SCOPED_TRACE(std::to_string(c.protocol) + " " + std::to_string(c.mode) + " " + std::to_string(entry));
            // One controller serves all the rounds, so protocol and mode are set anew in each.
            // Shown pages are cancelled and leave the rest of it unchanged.
            controller.Info().Protocol = c.protocol;
            SetCurrentProgramMode(c.mode);
            ScriptedPages pages;
            if (c.shown) pages.Expect(IDD_SPID_DN, NavCancel);
            EXPECT_EQ(c.shown ? NavCancel : entry, GetSpidAndDn(nullptr, entry));
        }
    }
}

// Each step is kept when it is left with Next and dropped on Back. The first page stores "1111";
// the second is left with Back, so "ignored" goes nowhere; the third shows the stored "1111", and
// the fourth again begins with "0202".
TEST_F(SpidPage, TwoStepsAndBackOnTheSecondShowsTheFirst)
{
    CControllerInfo& info = controller.Info();
    ScriptedPages pages;
    pages.Expect(IDD_SPID_DN, NavNext, Type("1111", "5553000"))
        .Expect(IDD_SPID_DN, NavBack, Type("ignored", "ignored"))
        .Expect(IDD_SPID_DN, NavNext)
        .Expect(IDD_SPID_DN, NavNext, Type("2222", "5554000"));
    EXPECT_EQ(NavNext, GetSpidAndDn(nullptr, NavNext));
    ASSERT_EQ(4u, pages.Pages().size());
    const struct { int title; std::string prompt; std::string spid; std::string dn; } shown[] = {
        {43, Message(42), "0101", "5551000"},
        {44, "", "0202", "5552000"},
        {43, Message(42), "1111", "5553000"},   // what the first step kept
        {44, "", "0202", "5552000"},
    };
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const ShownPage& page = pages.Pages()[i];
        EXPECT_EQ("Change SPID or DN", page.name);
        EXPECT_EQ(Message(shown[i].title), Static(page.data, IDC_TEXT_TITLE));
        EXPECT_EQ(shown[i].prompt, Static(page.data, IDC_TEXT_FIRST));
        EXPECT_EQ(shown[i].spid, Edit(page, IDC_EDIT_PATH));
        EXPECT_EQ(shown[i].dn, Edit(page, IDC_EDIT_SECOND));
        EXPECT_EQ(612, page.data.helpMessage);
    }
    EXPECT_STREQ("1111", info.SPID);
    EXPECT_STREQ("5553000", info.DN);
    EXPECT_STREQ("2222", info.SPID2);
    EXPECT_STREQ("5554000", info.DN2);
    // The header is expected once for four pages, followed directly by their results: the page
    // moves between its steps within a single call.
    EXPECT_NE(std::string::npos,
              controller.LogFrom("* GetSpidAndDn() *").find("* GetSpidAndDn() *\nok\nback\nok\nok\n"));
}

TEST_F(SpidPage, EntryAndEndOfEachStep)
{
    // Entering with NavBack starts at the second step. Cancel does not undo a step already left
    // with Next: in the fifth row the first pair is "typed" although the call ends with NavCancel.
    // The first title, checked below, shows which step the page began with.
    const struct { int entry; std::vector<int> results; int returned; std::vector<std::string> kept; } cases[] = {
        {NavBack, {NavNext}, NavNext, {"0101", "5551000", "typed", "typed"}},            // the second step first
        {NavBack, {NavBack, NavCancel}, NavCancel, {"0101", "5551000", "0202", "5552000"}},
        {NavNext, {NavBack}, NavBack, {"0101", "5551000", "0202", "5552000"}},           // leaves the page
        {NavNext, {NavCancel}, NavCancel, {"0101", "5551000", "0202", "5552000"}},
        {NavNext, {NavNext, NavCancel}, NavCancel, {"typed", "typed", "0202", "5552000"}},
        {NavNext, {-1}, -1, {"0101", "5551000", "0202", "5552000"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry * 10 + static_cast<int>(c.results.size()));
        CControllerInfo& info = controller.Info();
        // The controller is shared by all rows and some of them keep what was typed, so the four
        // fields are put back before each one.
        strcpy(info.SPID, "0101");
        strcpy(info.DN, "5551000");
        strcpy(info.SPID2, "0202");
        strcpy(info.DN2, "5552000");
        ScriptedPages pages;
        for (int result : c.results) pages.Expect(IDD_SPID_DN, result, Type("typed", "typed"));
        EXPECT_EQ(c.returned, GetSpidAndDn(nullptr, c.entry));
        EXPECT_EQ(c.kept, std::vector<std::string>({info.SPID, info.DN, info.SPID2, info.DN2}));
        EXPECT_EQ(c.entry == NavBack ? Message(44) : Message(43), Static(pages.Pages()[0].data, IDC_TEXT_TITLE));
        EXPECT_TRUE(IsCleared(g_PageData));
    }
}

TEST_F(SpidPage, AnEntryLongerThanItsFieldIsRefused)
{
    CControllerInfo& info = controller.Info();
    // The longest entry that fits leaves one byte for the terminating zero; one character more
    // fills the whole field and must be refused. Both lengths come from sizeof, so the test
    // follows the field's size.
    const std::string longest(sizeof info.SPID - 1, '7');
    const std::string tooLong(sizeof info.SPID, '8');
    ScriptedPages pages;
    ScriptedUser user;
    user.Answer(kIdOk);
    user.Answer(kIdOk);
    // Each step is first answered with a text that is too long, once in each edit field, and then
    // with one that fits. A refusal shows a message box and the same step again, so two boxes and
    // four pages are expected, and nothing of a refused pair may be kept.
    pages.Expect(IDD_SPID_DN, NavNext, Type(tooLong, "5553000"))
        .Expect(IDD_SPID_DN, NavNext, Type(longest, "5553000"))
        .Expect(IDD_SPID_DN, NavNext, Type("0303", tooLong))
        .Expect(IDD_SPID_DN, NavNext, Type("0303", "5554000"));
    EXPECT_EQ(NavNext, GetSpidAndDn(nullptr, NavNext));
    ASSERT_EQ(2u, user.Boxes().size());
    for (const auto& box : user.Boxes()) EXPECT_EQ(Message(4002), box.text);
    ASSERT_EQ(4u, pages.Pages().size());
    // The second page must show the refused text and not the stored "0101", so that the user can
    // shorten the entry instead of typing it again.
    EXPECT_EQ(tooLong, Edit(pages.Pages()[1], IDC_EDIT_PATH)) << "shown again as typed";
    EXPECT_EQ(Message(43), Static(pages.Pages()[1].data, IDC_TEXT_TITLE));
    EXPECT_EQ(Message(44), Static(pages.Pages()[3].data, IDC_TEXT_TITLE));
    EXPECT_EQ(longest, info.SPID);
    EXPECT_STREQ("5553000", info.DN);
    EXPECT_STREQ("0303", info.SPID2);
    EXPECT_STREQ("5554000", info.DN2);
}

// =====================================================================================
// The COM port page

class ComPortPage : public ::testing::Test {
protected:
    ComPortPage() : controller(WinNT40, "GSMserial") {}
    Controller controller;
    ScratchComPorts ports;
    ScratchDir dir{"ComPortPageFiles"};   // beside the medium's folder, which has the test's name
};

TEST_F(ComPortPage, EachPortAsOpeningItAnswers)
{
    // COM1: the system refuses access; COM2: no such port; COM3 opens; COM4: a file another
    // handle holds without sharing (Wine opens a held device again, so a held file stands in).
    dir.Write("port4", "held");
    ASSERT_TRUE(ports.Point(1, ScratchComPorts::kAccessDenied));
    ASSERT_TRUE(ports.Point(2, ScratchComPorts::kNoDevice));
    ASSERT_TRUE(ports.Point(3, ScratchComPorts::kOpens));
    ASSERT_TRUE(ports.PointAtFile(4, dir.File("port4")));
    // Share mode 0 makes a further attempt to open the file fail for as long as this handle is
    // open. It is therefore closed only after GetSIO has returned; closing it earlier would make
    // COM4 an open port.
    HANDLE held = CreateFileA(dir.File("port4").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    CControllerInfo& info = controller.Info();
    info.ComPort = 1;
    ScriptedPages pages;
    pages.Expect(IDD_CONTROLLER, NavNext);
    EXPECT_EQ(NavNext, GetSIO(nullptr));
    CloseHandle(held);
    ASSERT_EQ(1u, pages.Pages().size());
    const PageData& shown = pages.Pages()[0].data;
    EXPECT_EQ("Select SIO", pages.Pages()[0].name);
    EXPECT_EQ(Message(82), Static(shown, IDC_TEXT_TITLE));
    EXPECT_EQ("COM-Ports", GroupCaption(shown, IDC_GROUP_FIRST));
    EXPECT_EQ(618, shown.helpMessage);
    EXPECT_FALSE(shown.pageIcon);
    EXPECT_EQ(std::vector<std::string>({"COM1", "COM2", "COM3", "COM4"}), FreeTexts(shown, 455, 458));
    EXPECT_EQ("DDED", States(shown, 455, 458));
    // COM1, refused by the system, and COM4, held by someone else, get the same text 90. Only the
    // missing port, COM2, has its own text 84, and 83 is for the port that opens.
    EXPECT_EQ(Messages({90, 84, 83, 90}), std::vector<std::string>({Static(shown, 5001), Static(shown, 5002),
                                                                     Static(shown, 5003), Static(shown, 5004)}));
    // The page borrows the controller page's template, so what it doesn't use there, such as the
    // fifth radio 459, has to be hidden explicitly.
    for (int control : {459, 3001, 5005, 407, 1041, 1042, 1043, 1044}) EXPECT_EQ("H", StateOf(shown, control)) << control;
    // Port n has radio 454 + n, so 457 is COM3. The user chooses nothing: accepting the port the
    // page proposed in place of the stored one is enough to store 3 and raise Changed.
    EXPECT_EQ(457, shown.radios[RadioController]) << "the stored COM1 does not open: the first that does";
    EXPECT_EQ(3, info.ComPort);
    EXPECT_EQ(1, info.Changed);
    EXPECT_NE(std::string::npos, controller.Log().find("* GetSIO() *\nok\n"));
}

// One row per way of arriving at a selection. Since the radio group is shared with the controller
// page, the selection left there has to be given next to the stored port.
struct PortChoiceCase {
    const char* what;
    std::vector<int> opening;   // the ports that open
    int stored;                 // the controller's COM port
    int storedRadio;            // the radio selection left by the controller page
    int chosen;                 // 0: the user changes nothing
    int selected;               // as the page shows it
    int portAfter;
    int changed;
};

TEST_F(ComPortPage, TheSelectionAndThePortKept)
{
    // With COM2 and COM4 opening and COM3 stored, the first that opens is proposed: radio 456,
    // port 2, changed. In the last row no port opens, so 455 is still the controller page's
    // selection; read as a port it would be COM1, but the stored 2 must stay.
    const PortChoiceCase cases[] = {
        {"the stored port opens", {2, 4}, 4, 455, 0, 458, 4, 0},
        {"another port chosen", {2, 4}, 4, 455, 456, 458, 2, 1},
        {"the stored port is gone", {2, 4}, 3, 455, 0, 456, 2, 1},
        {"no port stored", {3}, 0, 0, 0, 457, 3, 1},
        {"no port opens: the controller page's selection is no port", {}, 2, 455, 0, 455, 2, 0},
    };
    for (const PortChoiceCase& c : cases) {
        SCOPED_TRACE(c.what);
        // All four ports are set up for each row, so a port made to open by an earlier row cannot
        // influence this one.
        for (int port = 1; port <= 4; ++port) {
            bool opens = std::find(c.opening.begin(), c.opening.end(), port) != c.opening.end();
            ASSERT_TRUE(ports.Point(port, opens ? ScratchComPorts::kOpens : ScratchComPorts::kNoDevice));
        }
        CControllerInfo& info = controller.Info();
        info.ComPort = c.stored;
        info.Changed = 0;
        g_PageData.radios[RadioController] = c.storedRadio;
        ScriptedPages pages;
        // Without a choice the null pointer becomes an empty action, and the dialog returns the
        // selection the page made.
        pages.Expect(IDD_CONTROLLER, NavNext, c.chosen ? Choose(c.chosen) : nullptr);
        EXPECT_EQ(NavNext, GetSIO(nullptr));
        ASSERT_EQ(1u, pages.Pages().size());
        EXPECT_EQ(c.selected, pages.Pages()[0].data.radios[RadioController]);
        EXPECT_EQ(c.portAfter, info.ComPort);
        EXPECT_EQ(c.changed, info.Changed);
    }
}

// COM2 opens and is chosen, so Next would store it; that the port stays 1 is due to the result
// alone. Changed is not reset between the rounds because neither of them may raise it.
TEST_F(ComPortPage, BackAndCancelKeepThePort)
{
    ASSERT_TRUE(ports.Point(1, ScratchComPorts::kOpens));
    ASSERT_TRUE(ports.Point(2, ScratchComPorts::kOpens));
    for (int result : {NavBack, NavCancel}) {
        SCOPED_TRACE(result);
        CControllerInfo& info = controller.Info();
        info.ComPort = 1;
        ScriptedPages pages;
        pages.Expect(IDD_CONTROLLER, result, Choose(456));
        EXPECT_EQ(result, GetSIO(nullptr));
        EXPECT_EQ(1, info.ComPort);
        EXPECT_EQ(0, info.Changed);
        EXPECT_TRUE(IsCleared(g_PageData));
    }
}

// The COM port page is shown in all four modes, unlike the protocol and the I/O pages, which a
// removal skips. Only the icon flag tells the two removal modes from the others.
TEST_F(ComPortPage, ThePageIconForARemoval)
{
    ASSERT_TRUE(ports.Point(1, ScratchComPorts::kOpens));
    for (int mode : {DeleteMode, DeinstallMode, InstallMode, KonfigMode}) {
        SCOPED_TRACE(mode);
        SetCurrentProgramMode(mode);
        ScriptedPages pages;
        pages.Expect(IDD_CONTROLLER, NavCancel);
        EXPECT_EQ(NavCancel, GetSIO(nullptr));
        ASSERT_EQ(1u, pages.Pages().size());
        EXPECT_EQ(mode == DeleteMode || mode == DeinstallMode, pages.Pages()[0].data.pageIcon);
    }
}

// =====================================================================================
// What all pages share: the page data cleared before and after, the log lines

struct SharedCase {
    const char* what;
    const char* cardType;
    int addInfo0;
    int protocol;
    // Hides the different parameter lists of the pages behind one signature, so the loop below can
    // treat them alike.
    std::function<int()> page;
    int templateNumber;
    const char* logLine;
};

TEST(LinePages, EachClearsThePageDataBeforeAndAfterAndLogsItsName)
{
    // The line type row calls GetServerProtocol directly, without GetProtocol before it. The SPID
    // row enters with NavBack, which begins at the second step, so a single Next ends it. The I/O
    // row expects only the header, because further log lines come between it and the result.
    const SharedCase cases[] = {
        {"protocol", "R3pci", 0, ProtoDSS1, [] { return GetProtocol(nullptr, NavNext, 0); }, IDD_PROTOCOL3,
         "* GetProtocol() *\nok\n"},
        {"line type", "R3pci", kServerEdition, ProtoDSS1, [] { return GetServerProtocol(nullptr, NavNext); },
         IDD_PROTOCOL5, "* GetServerProtocol() *\nok\nauswerten\n"},
        {"I/O and interrupt", "R3at", 0, ProtoDSS1, [] { return GetIoAndIrq(nullptr, NavNext); }, IDD_IO_IRQ,
         "* GetIoAndIrq() *\n"},
        {"SPID", "R3pci", 2, Proto5ESS, [] { return GetSpidAndDn(nullptr, NavBack); }, IDD_SPID_DN,
         "* GetSpidAndDn() *\nok\n"},
        {"COM port", "GSMserial", 0, ProtoDSS1, [] { return GetSIO(nullptr); }, IDD_CONTROLLER, "* GetSIO() *\nok\n"},
    };
    ScratchComPorts ports;
    ASSERT_TRUE(ports.Point(1, ScratchComPorts::kOpens));
    for (const SharedCase& c : cases) {
        SCOPED_TRACE(c.what);
        Controller controller(WinNT40, c.cardType, c.addInfo0);
        controller.Info().Protocol = c.protocol;
        // what an earlier page left behind
        ClearPageData();
        // One leftover of each kind is planted after a clean start. Controls are used that the
        // pages don't fill themselves, so anything still found there when the page is shown can
        // only be the old content.
        SetPageStaticText(5013, "left over");
        SetPageFreeText(4015, "left over");
        SetPageControlState(1030, false, false);
        SetHelpMessage(600);
        SetPageIconFlag(true);
        ScriptedPages pages;
        pages.Expect(c.templateNumber, NavNext);
        // The line type page leads on to the protocol page, which needs an answer of its own. The
        // template number is enough to recognise that row, since no other row uses the larger
        // page.
        if (c.templateNumber == IDD_PROTOCOL5) pages.Expect(IDD_PROTOCOL3, NavNext);
        EXPECT_EQ(NavNext, c.page());
        ASSERT_FALSE(pages.Pages().empty());
        const PageData& shown = pages.Pages()[0].data;
        // The static reads as empty and the free text as missing because clearing treats them
        // differently: the static's entry keeps its control number, the free text's entry is given
        // up.
        EXPECT_EQ("", Static(shown, 5013));
        EXPECT_EQ("<none>", FreeText(shown, 4015));
        EXPECT_FALSE(shown.pageIcon);
        EXPECT_TRUE(IsCleared(g_PageData));
        EXPECT_NE(std::string::npos, controller.Log().find(c.logLine)) << controller.Log();
    }
}

}  // namespace
