// The controller information report (dialog 130): the lines that describe one controller (its
// serial number, I/O address and interrupt, protocol and, in the server edition, line type and
// channels), and below them the status line that says why a disabled controller is disabled.
#include "app/pages.h"

#include "app/dialogs.h"
#include "app/pagedata.h"
#include "app/reporttext.h"
#include "app/res/resource.h"
#include "app/services/msgbox.h"
#include "infra/debugfile.h"
#include "infra/environment.h"
#include "infra/msglookup.h"
#include "infra/textutil.h"
#include "model/controllerinfo.h"
#include "model/ctrlregistry.h"
#include "model/ctrltypes.h"

namespace {

const char kSeparator[] = "\t: ";        // between a row's label and its value
const char kRule[] = "SEPARATOR\n";      // drawn as a full-width rule by the report list
const int kNotPresent = 2120;            // the value of every row of a missing controller
const int kNoError = 51;                 // the status line of a controller without error

const char* Message(int id) { return GetStringByID(static_cast<unsigned>(id)); }

// Appends to the report; a part that does not fit is left out, and the log says so.
void AppendToReport(const char* text)
{
    if (!AppendReportText(text)) DebugLog().PrintLine("Bericht voll: '%s' fehlt", text);
}

// One row of the report: label, separator and value, and the line end when asked. A row too long
// for the working buffer is left out, and the log says so.
void AppendRowText(const char* label, const char* separator, const char* value, bool endLine)
{
    char row[1024];
    if (!FormatText(row, sizeof row, "%s%s%s%s", label, separator, value, endLine ? "\n" : "")) {
        DebugLog().PrintLine("Berichtszeile zu lang: '%s'", label);
        return;
    }
    AppendToReport(row);
}

void AppendRow(const char* label, const char* value) { AppendRowText(label, kSeparator, value, true); }

// The I/O address is shown in hexadecimal, as on the I/O address page; the interrupt in decimal.
void AppendNumberRow(const char* label, int value, bool hexadecimal)
{
    char number[32];
    FormatText(number, sizeof number, hexadecimal ? "%x" : "%d", value);
    AppendRow(label, number);
}

// The serial port row: its label (message 81) carries the separator itself.
void AppendComPortRow(const char* value) { AppendRowText(Message(81), "", value, true); }

// The server edition's line type and channel rows; a long channel value may be broken after
// its "*".
void AppendServerRows(const char* lineType, const char* channels)
{
    AppendRow(Message(52), lineType);
    AppendRowText(Message(53), kSeparator, channels, false);
    if (BreakLongValueAfterStar(g_PageData.report, sizeof g_PageData.report))
        DebugLog().PrintLine("Kanalzeile umbrochen");
    AppendToReport("\n");
}

bool IsServerEdition() { return g_ControllerList && g_ControllerList->IsServerEdition(); }

// The protocol shown for a controller: a leased line of the server edition is its server
// protocol, everything else its D-channel protocol.
int ShownProtocol(const CurrentCard& record)
{
    if (IsServerEdition() && IsLeasedLineProtocol(record.ServerProtocol)) return record.ServerProtocol;
    return record.Protocol;
}

void AppendPresentControllerReport(const CurrentCard& record)
{
    CCtrlTypeTable* table = GetTypeTable();
    int type = record.typ;
    if (table && table->HasSerialNumber(type)) AppendRow(Message(39), record.SerialNumber);
    if (table && table->HasIoAndIrq(type)) {
        AppendToReport(kRule);
        AppendNumberRow(Message(40), record.IOAddress, true);
        AppendNumberRow(Message(2068), record.IRQ, false);
    }
    AppendToReport(kRule);
    if (GetTypeBusClass(type) == BusSerial) {
        char port[16];
        FormatText(port, sizeof port, "COM%d", g_ControllerList->ComPort);
        AppendComPortRow(port);
    } else {
        char protocol[256];
        CopyText(protocol, sizeof protocol, GetProtocolDisplayName(ShownProtocol(record)));
        AppendRow(Message(41), protocol);
    }
    if (IsServerEdition()) {
        char lineType[256], channels[256];
        CopyText(lineType, sizeof lineType, GetLineTypeText(record.ServerProtocol));
        CopyText(channels, sizeof channels, GetChannelText(record.ServerProtocol));
        AppendServerRows(lineType, channels);
    }
}

// The status line of a disabled controller: the driver's own report of its last start, else
// the statement of the pending error message, else "no error".
void FillDisabledStatus(char* status, size_t size)
{
    char driverReport[256] = "";
    if (RegGetErrorMsg(driverReport) && !IsBlank(driverReport)) {
        CopyText(status, size, driverReport);
        return;
    }
    int error = g_ControllerList->GetErrorID();
    if (error != 0 && StatementBeforeQuestion(Message(error), status, size)) return;
    CopyText(status, size, Message(kNoError));
}

void SetStatusLine(const CurrentCard& record)
{
    char status[1024];
    if (record.State == StateDisabled)
        FillDisabledStatus(status, sizeof status);
    else
        CopyText(status, sizeof status, Message(kNoError));
    if (!SetPageStaticText(5005, status)) DebugLog().PrintLine("Statuszeile gek\xfcrzt: '%s'", status);
}

// The report of controller index (the current controller): its rows, or the rows of a missing
// controller with the error ID 2118. A disabled controller of the Windows 95 family is
// detected again first when refresh is set. Returns the record the report describes.
const CurrentCard& FillReport(HWND parent, CControllerInfo& info, int index, bool refresh)
{
    ClearReportText();
    char line[64];
    FormatText(line, sizeof line, "Controller\t: %d\n", index + 1);
    AppendToReport(line);
    if (info.State == StateDisabled && refresh && !IsWinNT()) {
        info.InitCurrentCards(parent);
        info.SetCurCtrlToCtrl(index);
    }
    const CurrentCard& record = info.CurrentCards[index];
    if (record.Present) {
        AppendPresentControllerReport(record);
    } else {
        info.SetErrorID(2118);
        AppendMissingControllerReport(record.typ);
    }
    return record;
}

// The page data after the report: empty again, with the asking page's help message and, in a
// removal, its page icon.
void GiveBackToAskingPage(int help)
{
    ClearPageData();
    SetHelpMessage(help);
    int mode = CurrentProgramMode();
    if (mode == DeleteMode || mode == DeinstallMode) SetPageIconFlag(true);
}

}  // namespace

void AppendMissingControllerReport(int typeId)
{
    CCtrlTypeTable* table = GetTypeTable();
    char missing[256];
    CopyText(missing, sizeof missing, Message(kNotPresent));
    if (table && table->HasSerialNumber(typeId)) AppendRow(Message(39), missing);
    if (table && table->HasIoAndIrq(typeId)) {
        AppendToReport(kRule);
        AppendRow(Message(40), missing);
        AppendRow(Message(2068), missing);
    }
    AppendToReport(kRule);
    if (GetTypeBusClass(typeId) == BusSerial)
        AppendComPortRow(missing);
    else
        AppendRow(Message(41), missing);
    if (IsServerEdition()) {
        AppendRow(Message(52), missing);
        AppendRow(Message(53), missing);
    }
}

int ShowControllerReport(HWND parent, int index, bool refresh)
{
    DebugLog().PrintLine("* ShowControllerReport() *");
    CControllerInfo* info = g_ControllerList;
    if (!info) return 2;
    // 1. The help message belongs to the page that asked for the report (the controller page's
    // Info button): it is taken before the page data is cleared and given back afterwards.
    int askingPageHelp = g_PageData.helpMessage;
    ClearPageData();
    SetHelpMessage(606);
    if (!info->SetCurCtrlToCtrl(index)) {
        ShowWarning(parent, info->GetErrorID());
        GiveBackToAskingPage(askingPageHelp);
        return 2;
    }
    SetPageStaticText(5000, Message(38));
    // 2. to 5.
    const CurrentCard& record = FillReport(parent, *info, index, refresh);
    // 6.
    SetStatusLine(record);
    // 7.
    int result = ShowPage("Controller Information", IDD_CONTROLLER_INFO, parent);
    GiveBackToAskingPage(askingPageHelp);
    return result;
}
