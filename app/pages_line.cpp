// The line-side pages: the D-channel protocol (in the server edition first the line type and,
// for leased lines, the kind of leased line), the I/O address and interrupt, the SPIDs and
// directory numbers, and the COM port of the serial link. Each page fills the page data, shows
// its dialog through ShowPage and keeps the user's choice in the current controller.
#include "app/pages.h"

#include <cstring>

#include "app/dialogs.h"
#include "app/pagedata.h"
#include "app/res/resource.h"
#include "app/sequences.h"
#include "app/services/msgbox.h"
#include "infra/debugfile.h"
#include "infra/environment.h"
#include "infra/msglookup.h"
#include "infra/safeformat.h"
#include "infra/textutil.h"
#include "model/comports.h"
#include "model/controllerinfo.h"
#include "model/ctrltypes.h"
#include "model/resmap.h"

namespace {

// ---- Shared by the pages

bool IsRemovalMode()
{
    int mode = CurrentProgramMode();
    return mode == DeleteMode || mode == DeinstallMode;
}

// The type of the current controller; the medium's type while none is set.
int CardTypeOf(const CControllerInfo& info) { return info.CardType ? info.CardType : info.GetSetupCardType(); }

void HideControl(int control) { SetPageControlState(control, false, false); }
void ShowBackDisabled() { SetPageControlState(IDC_BACK, false, true); }

// ---- The option pages (protocol, line type, leased line)

// One choice of an option page: the caption of its radio (a name as it is, or the text of a
// message), the message that describes it, and the protocol number it stands for.
struct Option {
    const char* name;
    int captionMessage;
    int descriptionMessage;
    int value;
};

const Option kProtocolRows[] = {
    {"DSS1 (EURO-ISDN)", 0, 21, ProtoDSS1}, {"1TR6", 0, 22, Proto1TR6}, {"CT1", 0, 23, ProtoCT1},
    {"VN3", 0, 24, ProtoVN3},         {"AUSTEL", 0, 25, ProtoAUSTEL}, {"NI1", 0, 26, ProtoNI1},
    {"5ESS", 0, 27, Proto5ESS},       {"GSM", 0, 28, ProtoGSM},
};

const Option kLeasedLineRows[] = {
    {nullptr, 71, 63, ProtoDIG64S}, {nullptr, 72, 64, ProtoDIG64S2}, {nullptr, 70, 62, ProtoDIGS01},
    {nullptr, 69, 61, ProtoDIGS02}, {nullptr, 73, 65, ProtoDoubleDIG64S},
};

// The line type page stands for all leased lines with one choice.
const Option kLineTypes[] = {
    {nullptr, 55, 59, ProtoP2M}, {nullptr, 54, 58, ProtoP2P}, {nullptr, 56, 60, ProtoLeasedLine},
};

const int kMaxOptions = 5;

// Which rows of a table a page offers, on the radios from 4001 in this order; only the first
// `visible` of them are shown.
struct RowSelection {
    int count;
    int visible;
    int rows[kMaxOptions];
};

// By the protocol list of the medium (0 default, 1 full, 2 United States, 3 special list).
const RowSelection kProtocolRowsOfVariant[] = {
    {2, 2, {0, 1}}, {5, 5, {0, 1, 2, 3, 4}}, {3, 3, {5, 6, 0}}, {3, 3, {0, 1, 7}},
};
// The full list names four leased lines only; the lists for the United States and the special
// list have none (the server edition does not allow them).
const RowSelection kLeasedLineRowsOfVariant[] = {
    {5, 5, {0, 1, 4, 2, 3}}, {5, 4, {0, 1, 2, 3, 4}}, {0, 0, {}}, {0, 0, {}},
};
const char* LeasedLinesRefusal(int variant)
{
    return variant == 2 ? "_USA in Server-Edition nicht erlaubt" : "_SPEZ_P6 in Server-Edition nicht erlaubt";
}

struct OfferedOptions {
    Option options[kMaxOptions];
    int count;
    int visible;
};

OfferedOptions Offer(const Option* table, const RowSelection& selection)
{
    OfferedOptions offered = {};
    offered.count = selection.count;
    offered.visible = selection.visible;
    for (int k = 0; k < selection.count; ++k) offered.options[k] = table[selection.rows[k]];
    return offered;
}

OfferedOptions OfferAll(const Option* table, int count)
{
    RowSelection all = {count, count, {0, 1, 2, 3, 4}};
    return Offer(table, all);
}

const RowSelection& RowsOfVariant(const RowSelection (&byVariant)[4], int variant)
{
    return byVariant[variant >= 0 && variant < 4 ? variant : 0];
}

// Puts the options on the radios from 4001 (captions) and their descriptions into the texts
// from 5001. The visible ones are enabled when they hold the current value (which becomes the
// selection) or when the user may change the configuration; without an option of the current
// value the stored selection stays. The radios after the visible ones, up to 4015, are hidden.
void PutOptionsOnPage(const OfferedOptions& offered, int current, bool mayChange)
{
    for (int k = 0; k < offered.count; ++k) {
        const Option& option = offered.options[k];
        int radio = IDC_RADIO_OPTION_FIRST + k;
        SetPageFreeText(radio, option.name ? option.name : GetStringByID(option.captionMessage));
        SetPageStaticText(IDC_TEXT_FIRST + k, GetStringByID(option.descriptionMessage));
        if (k >= offered.visible) continue;
        bool isCurrent = option.value == current;
        SetPageControlState(radio, isCurrent || mayChange, true);
        if (isCurrent) SetPageRadio(radio);
    }
    for (int radio = IDC_RADIO_OPTION_FIRST + offered.visible; radio <= IDC_RADIO_OPTION_LAST; ++radio)
        HideControl(radio);
}

// The value of the option the page was left with, when the user could have chosen it (shown
// and enabled). A selection stored by another page (or a hidden or disabled radio) is no choice
// of this page: false, value untouched.
bool ChosenOption(const OfferedOptions& offered, int current, bool mayChange, int* value)
{
    int k = GetPageRadio(RadioOption) - IDC_RADIO_OPTION_FIRST;
    if (k < 0 || k >= offered.visible) return false;
    const Option& option = offered.options[k];
    if (option.value != current && !mayChange) return false;
    *value = option.value;
    return true;
}

// The check box of automatic compression, and the Back button, of the protocol page.
void PutProtocolPageControls(const CControllerInfo& info)
{
    SetPageFreeText(IDC_CHECKBOX, GetStringByID(80));
    bool konfig = CurrentProgramMode() == KonfigMode;
    if (konfig)
        SetPageControlState(IDC_CHECKBOX, info.HasRegRight != 0, true);
    else
        HideControl(IDC_CHECKBOX);
    // A passive card on Windows 95 is configured alone: there is no controller page to go back to.
    if (konfig && IsPassiveType(CardTypeOf(info)) && !IsWinNT()) ShowBackDisabled();
    g_PageData.checkBox = info.isAutoCompress != 0;
}

void KeepProtocol(CControllerInfo& info, const OfferedOptions& offered, bool leasedLine, int current)
{
    int protocolBefore = info.Protocol;
    int serverProtocolBefore = info.ServerProtocol;
    bool mayChange = info.HasRegRight != 0;
    int chosen;
    if (leasedLine) {
        info.Protocol = ProtoDSS1;
        if (ChosenOption(offered, current, mayChange, &chosen)) info.ServerProtocol = chosen;
    } else if (ChosenOption(offered, current, mayChange, &chosen)) {
        info.Protocol = chosen;
    }
    if (info.Protocol != protocolBefore || info.ServerProtocol != serverProtocolBefore) {
        info.Changed = 1;
        info.ChangedProtocol = 1;
    }
    int autoCompress = g_PageData.checkBox ? 1 : 0;
    if (autoCompress != (info.isAutoCompress != 0 ? 1 : 0)) info.Changed = 1;
    info.isAutoCompress = autoCompress;
    info.SetCurrentCardToCurCtrl(info.AktController);
}

// The current line type as the line type page names it: all leased lines are one.
int LineTypeOf(int serverProtocol) { return IsLeasedLineProtocol(serverProtocol) ? ProtoLeasedLine : serverProtocol; }

// A new line type changes the protocols: the protocol page compares with what it finds, which
// is already the new line type, so the change is marked here.
void KeepLineType(CControllerInfo& info, int chosen)
{
    if (chosen == ProtoLeasedLine) {
        // The kind of leased line is chosen on the next page; a leased line kept stays as it is.
        if (IsLeasedLineProtocol(info.ServerProtocol)) return;
        info.ServerProtocol = ProtoDIG64S;
        info.Protocol = ProtoDIG64S;
    } else if (chosen != info.ServerProtocol) {
        info.ServerProtocol = chosen;
        info.Protocol = ProtoDSS1;
    } else {
        return;
    }
    info.Changed = 1;
    info.ChangedProtocol = 1;
}

// The line type page once; the dialog's result.
int ShowLineTypePage(HWND parent, CControllerInfo& info)
{
    ClearPageData();
    SetPageStaticText(IDC_TEXT_TITLE, GetStringByID(57));
    OfferedOptions lineTypes = OfferAll(kLineTypes, 3);
    int current = LineTypeOf(info.ServerProtocol);
    bool mayChange = info.HasRegRight != 0;
    PutOptionsOnPage(lineTypes, current, mayChange);
    HideControl(IDC_CHECKBOX);
    int result = LogPageResult(ShowPage("ServerProtocol", IDD_PROTOCOL5, parent));
    int chosen;
    if (result == NavNext && ChosenOption(lineTypes, current, mayChange, &chosen)) KeepLineType(info, chosen);
    ClearPageData();
    return result;
}

// ---- The I/O address and interrupt page

// One of the two value groups of the page: the I/O address or the interrupt.
struct ValueGroup {
    ResourceKind kind;
    int* value;            // BaseAddress or Interrupt
    const int* list;       // basevalues or irqvalues
    int count;
    int recordValue;       // the value in the controller's record
    int firstRadio;
    RadioGroup radioGroup;
    bool hexadecimal;
    int noneUsableMessage;
};

void FormatValue(char* text, size_t size, int value, bool hexadecimal)
{
    FormatText(text, size, hexadecimal ? "%x" : "%d", value);
}

// Message 4000 or 4001 with every non-zero value of the group, each followed by ", ".
void ReportNoUsableValue(HWND parent, const ValueGroup& group)
{
    char values[128] = "";   // at most nine values of up to eight digits with their ", "
    for (int k = 0; k < group.count; ++k) {
        if (group.list[k] == 0) continue;
        char value[16];
        FormatValue(value, sizeof value, group.list[k], group.hexadecimal);
        AppendText(values, sizeof values, value);
        AppendText(values, sizeof values, ", ");
    }
    char text[1024];
    FormatMessageArgs(text, sizeof text, GetStringByID(static_cast<unsigned>(group.noneUsableMessage)), {values});
    ShowWarning(parent, group.noneUsableMessage, text);
}

// Fills the group's radios: a value that is free may be chosen by a user who may change the
// configuration; one that is this controller's own (its current value or the one in its record)
// stays enabled; any other is disabled, and an empty entry hidden. A new controller whose value
// is taken gets the first usable one. False, after the message, when the group has none.
bool PutValueGroupOnPage(HWND parent, const CControllerInfo& info, const ValueGroup& group, int cardType)
{
    bool isNew = info.State == StateNew;
    if (isNew && !info.ChangedIOandIRQ && !IsResourceFree(group.kind, *group.value, cardType)) *group.value = 0;
    int firstUsable = 0;
    for (int k = 0; k < group.count; ++k) {
        int value = group.list[k];
        int radio = group.firstRadio + k;
        bool usable = true;
        if (IsResourceFree(group.kind, value, cardType))
            SetPageControlState(radio, info.HasRegRight != 0, true);
        else if (value != 0 && (value == *group.value || value == group.recordValue))
            SetPageControlState(radio, true, true);
        else {
            SetPageControlState(radio, false, value != 0);
            usable = false;
        }
        if (usable && firstUsable == 0) firstUsable = value;
        char caption[16];
        FormatValue(caption, sizeof caption, value, group.hexadecimal);
        SetPageFreeText(radio, caption);
    }
    if (firstUsable == 0) {
        ReportNoUsableValue(parent, group);
        return false;
    }
    if (isNew && *group.value == 0) *group.value = firstUsable;
    ClearPageRadio(group.radioGroup);   // a value outside the list leaves the group unselected
    for (int k = 0; k < group.count; ++k)
        if (group.list[k] != 0 && group.list[k] == *group.value) SetPageRadio(group.firstRadio + k);
    return true;
}

// Takes the group's selected value; a group left without a selection keeps its value. True
// when the value changed.
bool KeepValueGroup(const ValueGroup& group)
{
    int k = GetPageRadio(group.radioGroup) - group.firstRadio;
    if (k < 0 || k >= group.count) return false;
    int chosen = group.list[k];
    bool changed = chosen != *group.value;
    *group.value = chosen;
    return changed;
}

const CurrentCard* RecordOf(const CControllerInfo& info)
{
    return info.AktController >= 0 && info.AktController < 4 ? &info.CurrentCards[info.AktController] : nullptr;
}

ValueGroup IoAddressGroup(CControllerInfo& info)
{
    const CurrentCard* record = RecordOf(info);
    return {ResourceIoBase, &info.BaseAddress, info.basevalues, 4, record ? record->IOAddress : 0,
            IDC_RADIO_IO_FIRST, RadioIoAddress, true, 4000};
}

ValueGroup InterruptGroup(CControllerInfo& info)
{
    const CurrentCard* record = RecordOf(info);
    return {ResourceInterrupt, &info.Interrupt, info.irqvalues, 9, record ? record->IRQ : 0,
            IDC_RADIO_IRQ_FIRST, RadioInterrupt, false, 4001};
}

// Whether the I/O page has anything to ask: only on Windows NT, and not for the cards whose
// resources the system assigns (PCI, ISA Plug and Play) nor for those that have none (USB).
bool AsksForIoAndIrq(int cardType)
{
    int bus = GetTypeBusClass(cardType);
    if (!IsWinNT() || bus == BusPci || bus == BusIsaPnP) return false;
    const CCtrlTypeTable* table = GetTypeTable();
    return table && table->HasIoAndIrq(cardType);
}

// ---- The SPID and directory number page

struct SpidStep {
    int titleMessage;
    int promptMessage;   // 0: no prompt
};
const SpidStep kFirstLine = {43, 42};
const SpidStep kSecondLine = {44, 0};
const int kTooLongMessage = 4002;

// One step of the page on the SPID and the directory number of one line. On Next both are
// kept; an entry longer than the field that keeps it is refused with a message and the step
// is shown again with what the user typed.
int ShowSpidStep(HWND parent, const SpidStep& step, char* spid, size_t spidSize, char* dn, size_t dnSize)
{
    SetPageEditText(IDC_EDIT_PATH, spid);
    SetPageEditText(IDC_EDIT_SECOND, dn);
    for (;;) {
        ClearPageData();
        SetPageStaticText(IDC_TEXT_TITLE, GetStringByID(static_cast<unsigned>(step.titleMessage)));
        SetPageStaticText(IDC_TEXT_FIRST, step.promptMessage ? GetStringByID(static_cast<unsigned>(step.promptMessage)) : "");
        SetHelpMessage(612);
        int result = LogPageResult(ShowPage("Change SPID or DN", IDD_SPID_DN, parent));
        if (result == NavNext) {
            const char* enteredSpid = GetPageEditText(IDC_EDIT_PATH);
            const char* enteredDn = GetPageEditText(IDC_EDIT_SECOND);
            if (strlen(enteredSpid) >= spidSize || strlen(enteredDn) >= dnSize) {
                ShowWarning(parent, kTooLongMessage);
                continue;
            }
            CopyText(spid, spidSize, enteredSpid);
            CopyText(dn, dnSize, enteredDn);
        }
        ClearPageData();
        return result;
    }
}

// ---- The COM port page

const int kFirstPortRadio = IDC_RADIO_CONTROLLER1;   // COM1 to COM4 on radios 455 to 458
const int kPortStateMessage[] = {83, 90, 84};          // by ComPortState

void PutComPortsOnPage(ComPortState (&states)[4])
{
    for (int port = kFirstComPort; port <= kLastComPort; ++port) {
        int radio = kFirstPortRadio + port - 1;
        char name[8];
        FormatText(name, sizeof name, "COM%d", port);
        SetPageFreeText(radio, name);
        ComPortState state = ProbeComPort(port);
        states[port - 1] = state;
        SetPageControlState(radio, state == ComPortAvailable, true);
        SetPageStaticText(IDC_TEXT_TITLE + port, GetStringByID(static_cast<unsigned>(kPortStateMessage[state])));
    }
}

// The controller page's controls that the COM port page has no use for.
void HideControllerControls()
{
    for (int control : {IDC_RADIO_NEW_CONTROLLER, IDC_GROUP_SECOND, 5005, IDC_INFO}) HideControl(control);
    for (int marker = IDC_STATE_MARKER1; marker <= IDC_STATE_MARKER4; ++marker) HideControl(marker);
}

// The stored port when it opens, else the first that opens; with none the selection stays.
void SelectComPort(int storedPort, const ComPortState (&states)[4])
{
    if (storedPort >= kFirstComPort && storedPort <= kLastComPort && states[storedPort - 1] == ComPortAvailable) {
        SetPageRadio(kFirstPortRadio + storedPort - 1);
        return;
    }
    for (int port = kFirstComPort; port <= kLastComPort; ++port) {
        if (states[port - 1] != ComPortAvailable) continue;
        SetPageRadio(kFirstPortRadio + port - 1);
        return;
    }
}

// The radios are shared with the controller page: a selection that is no port which opened
// (the controller page's, while no port opens) is no choice of this page.
void KeepComPort(CControllerInfo& info, const ComPortState (&states)[4])
{
    int port = GetPageRadio(RadioController) - kFirstPortRadio + 1;
    if (port < kFirstComPort || port > kLastComPort || states[port - 1] != ComPortAvailable) return;
    if (port != info.ComPort) info.Changed = 1;
    info.ComPort = port;
}

}  // namespace

int GetProtocol(HWND parent, int entry, int lineTypeChosen)
{
    DebugLog().PrintLine("* GetProtocol() *");
    CControllerInfo& info = *g_ControllerList;
    // 1. Not for a removal, nor for the serial link (it has no D channel).
    if (IsRemovalMode() || GetTypeBusClass(CardTypeOf(info)) == BusSerial) return entry;
    // 2. The server edition asks for the line type first.
    if (info.IsServerEdition() && !lineTypeChosen) return GetServerProtocol(parent, entry);
    // 3. The title: the line type chosen, or the question for the protocol.
    ClearPageData();
    SetPageStaticText(IDC_TEXT_TITLE, lineTypeChosen ? GetLineTypeText(info.ServerProtocol) : GetStringByID(20));
    // 4. and 5. The protocols of the medium's list, or the kinds of leased line.
    bool leasedLine = lineTypeChosen && IsLeasedLineProtocol(info.ServerProtocol);
    int variant = info.GetProtocolVariant();
    OfferedOptions offered = leasedLine ? Offer(kLeasedLineRows, RowsOfVariant(kLeasedLineRowsOfVariant, variant))
                                        : Offer(kProtocolRows, RowsOfVariant(kProtocolRowsOfVariant, variant));
    int current = leasedLine ? info.ServerProtocol : info.Protocol;
    if (leasedLine && offered.count == 0)
        DebugLog().PrintLine("%s", LeasedLinesRefusal(variant));
    else
        PutOptionsOnPage(offered, current, info.HasRegRight != 0);
    SetHelpMessage(608);
    // 6. Automatic compression and the Back button.
    PutProtocolPageControls(info);
    // 7. The dialog: the page with three options holds no more (the full list has five).
    int page = leasedLine || offered.count > 3 ? IDD_PROTOCOL5 : IDD_PROTOCOL3;
    int result = LogPageResult(ShowPage("Protocol", page, parent));
    // 8. Keep the choice.
    if (result == NavNext) KeepProtocol(info, offered, leasedLine, current);
    ClearPageData();
    return result;
}

int GetServerProtocol(HWND parent, int entry)
{
    DebugLog().PrintLine("* GetServerProtocol() *");
    CControllerInfo& info = *g_ControllerList;
    // The line type page and the protocol page after it: Back there shows the line type again.
    for (;;) {
        int result = ShowLineTypePage(parent, info);
        if (result != NavNext) return result;
        DebugLog().PrintLine("auswerten");
        result = GetProtocol(parent, entry, 1);
        if (result != NavBack) return result;
    }
}

int GetIoAndIrq(HWND parent, int entry)
{
    DebugLog().PrintLine("* GetIoAndIrq() *");
    CControllerInfo& info = *g_ControllerList;
    // 1. The controller as the page finds it.
    info.ShowAllCtrl(TRUE);
    // 2. Which page applies: none for a removal, the COM port for the serial link.
    if (IsRemovalMode()) return entry;
    int cardType = CardTypeOf(info);
    if (GetTypeBusClass(cardType) == BusSerial) return GetSIO(parent);
    if (!AsksForIoAndIrq(cardType)) return entry;
    // 3. Title and group captions.
    ClearPageData();
    SetPageStaticText(IDC_TEXT_TITLE, GetStringByID(45));
    SetPageGroupCaption(IDC_GROUP_FIRST, GetStringByID(2068));
    SetPageGroupCaption(IDC_GROUP_SECOND, GetStringByID(40));
    // 4. The I/O addresses, then the interrupts.
    ValueGroup ioAddress = IoAddressGroup(info);
    ValueGroup interrupt = InterruptGroup(info);
    if (!PutValueGroupOnPage(parent, info, ioAddress, cardType) || !PutValueGroupOnPage(parent, info, interrupt, cardType)) {
        ClearPageData();
        return NavCancel;
    }
    // 5. The dialog.
    if (CurrentProgramMode() == KonfigMode && IsPassiveType(cardType)) ShowBackDisabled();
    SetHelpMessage(607);
    int result = LogPageResult(ShowPage("Select IO and IRQ", IDD_IO_IRQ, parent));
    // 6. Keep the choice.
    if (result == NavNext) {
        if (info.State == StateNew) info.ChangedIOandIRQ = 1;
        if (KeepValueGroup(ioAddress)) info.ChangedIOandIRQ = 1;
        if (KeepValueGroup(interrupt)) info.ChangedIOandIRQ = 1;
        if (info.ChangedIOandIRQ) info.Changed = 1;
    }
    ClearPageData();
    return result;
}

int GetSpidAndDn(HWND parent, int entry)
{
    DebugLog().PrintLine("* GetSpidAndDn() *");
    CControllerInfo& info = *g_ControllerList;
    // 1. Only the North American protocols have SPIDs.
    if (IsRemovalMode() || (info.Protocol != ProtoNI1 && info.Protocol != Proto5ESS)) return entry;
    // 2. to 4. The first line, then the second; coming back, the second first.
    bool secondLine = entry == NavBack;
    for (;;) {
        if (!secondLine) {
            int result = ShowSpidStep(parent, kFirstLine, info.SPID, sizeof info.SPID, info.DN, sizeof info.DN);
            if (result != NavNext) return result;
            secondLine = true;
        } else {
            int result = ShowSpidStep(parent, kSecondLine, info.SPID2, sizeof info.SPID2, info.DN2, sizeof info.DN2);
            if (result != NavBack) return result;
            secondLine = false;
        }
    }
}

int GetSIO(HWND parent)
{
    DebugLog().PrintLine("* GetSIO() *");
    CControllerInfo& info = *g_ControllerList;
    // 1. Title, group, help.
    ClearPageData();
    SetPageStaticText(IDC_TEXT_TITLE, GetStringByID(82));
    SetPageGroupCaption(IDC_GROUP_FIRST, "COM-Ports");
    SetHelpMessage(618);
    if (IsRemovalMode()) SetPageIconFlag(true);
    // 2. Each port as opening it answers.
    ComPortState states[4];
    PutComPortsOnPage(states);
    // 3. Only the port radios of the controller page.
    HideControllerControls();
    // 4. The selection.
    SelectComPort(info.ComPort, states);
    // 5. The dialog, and the port chosen.
    int result = LogPageResult(ShowPage("Select SIO", IDD_CONTROLLER, parent));
    if (result == NavNext) KeepComPort(info, states);
    ClearPageData();
    return result;
}
