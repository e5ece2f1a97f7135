// The controller information report (dialog 130): the lines that describe one controller (its
// serial number, I/O address and interrupt, protocol and, in the server edition, line type and
// channels), and below them the status line that says why a disabled controller is disabled.
#include "app/pages.h"

#include "app/dialogs.h"
#include "app/msgbox.h"
#include "app/pagedata.h"
#include "app/reporttext.h"
#include "app/res/resource.h"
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

// One row: label, separator, value, line end.
void AppendRow(const char* label, const char* value)
{
    char row[1024];
    if (!FormatText(row, sizeof row, "%s%s%s\n", label, kSeparator, value)) {
        DebugLog().PrintLine("Berichtszeile zu lang: '%s'", label);
        return;
    }
    AppendToReport(row);
}

void AppendRow(const char* label, int value, const char* format)
{
    char number[32];
    FormatText(number, sizeof number, format, value);
    AppendRow(label, number);
}

// The serial port row: its label (message 81) carries the separator itself.
void AppendComPortRow(const char* value)
{
    char row[1024];
    if (!FormatText(row, sizeof row, "%s%s\n", Message(81), value)) {
        DebugLog().PrintLine("Berichtszeile zu lang: '%s'", Message(81));
        return;
    }
    AppendToReport(row);
}

// The server edition's line type and channel rows; the channel row may be broken after a "*".
void AppendServerRows(const char* lineType, const char* channels)
{
    AppendRow(Message(52), lineType);
    char row[1024];
    FormatText(row, sizeof row, "%s%s%s", Message(53), kSeparator, channels);
    AppendToReport(row);
    if (BreakLongValueAfterStar(g_PageData.report, sizeof g_PageData.report))
        DebugLog().PrintLine("Kanalzeile umbrochen");
    AppendToReport("\n");
}

bool IsServerEdition() { return g_ControllerList->IsServerEdition(); }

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
        AppendRow(Message(40), record.IOAddress, "%x");
        AppendRow(Message(2068), record.IRQ, "%d");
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
    if (g_ControllerList && g_ControllerList->IsServerEdition()) {
        AppendRow(Message(52), missing);
        AppendRow(Message(53), missing);
    }
}

int ShowControllerReport(HWND parent, int index, bool refresh)
{
    DebugLog().PrintLine("* ShowControllerReport() *");
    CControllerInfo* info = g_ControllerList;
    if (!info) return 2;
    // The help message belongs to the page that asked for the report (the controller page's
    // Info button): it is taken before the page data is cleared and given back afterwards.
    int callersHelp = g_PageData.helpMessage;
    ClearPageData();
    SetHelpMessage(606);
    if (!info->SetCurCtrlToCtrl(index)) {
        ShowWarning(parent, info->GetErrorID());
        SetHelpMessage(callersHelp);
        return 2;
    }
    SetPageStaticText(5000, Message(38));

    ClearReportText();
    char line[64];
    FormatText(line, sizeof line, "Controller\t: %d\n", index + 1);
    AppendToReport(line);
    if (info->State == StateDisabled && refresh && !IsWinNT()) {
        info->InitCurrentCards(parent);
        info->SetCurCtrlToCtrl(index);
    }
    const CurrentCard& record = info->CurrentCards[index];
    if (record.Present) {
        AppendPresentControllerReport(record);
    } else {
        info->SetErrorID(2118);
        AppendMissingControllerReport(record.typ);
    }
    SetStatusLine(record);

    int result = ShowPage("Controller Information", IDD_CONTROLLER_INFO, parent);
    ClearPageData();
    SetHelpMessage(callersHelp);
    int mode = CurrentProgramMode();
    if (mode == DeleteMode || mode == DeinstallMode) SetPageIconFlag(true);
    return result;
}
