// The pages that choose what and where: the mode page (install or remove), the autostart page,
// the controller page, the install path page, and the closing pages of a removal and of an
// installation. Each page fills the page data, shows its dialog through ShowPage, keeps the
// user's choice in the controller info object and returns a navigation code.
#include "app/pages.h"

#include "app/dialogs.h"
#include "app/pagedata.h"
#include "app/pathcheck.h"
#include "app/res/resource.h"
#include "app/services/msgbox.h"
#include "app/services/outcome.h"
#include "app/services/pump.h"
#include "app/services/waitwindow.h"
#include "infra/debugfile.h"
#include "infra/environment.h"
#include "infra/msglookup.h"
#include "infra/safeformat.h"
#include "infra/textutil.h"
#include "model/controllerinfo.h"
#include "model/ctrltypes.h"
#include "registry/regaccess.h"
#include "sysconfig/regwrite.h"
#include "sysconfig/services.h"

namespace {

const int kNext = 1;
const int kCancel = 2;
const int kBack = 1002;
const int kControllers = 4;

const char* Message(int id) { return GetStringByID(static_cast<unsigned>(id)); }

CControllerInfo& Info() { return *g_ControllerList; }

bool IsRemovalMode(int mode) { return mode == DeleteMode || mode == DeinstallMode; }
bool IsSetupMode(int mode) { return mode == InstallMode || mode == KonfigMode; }

// Page texts are display texts: one that does not fit its entry is shown cut, and the log
// says so.
void SetStatic(int control, const char* text)
{
    if (!SetPageStaticText(control, text)) DebugLog().PrintLine("Seitentext %d gek\xfcrzt", control);
}

void SetStaticMessage(int control, int id) { SetStatic(control, Message(id)); }

// A blank followed by a name: the texts beside the controller choices.
void SetStaticName(int control, const char* name)
{
    char text[kPageText];
    if (!FormatText(text, sizeof text, " %s", name)) DebugLog().PrintLine("Seitentext %d gek\xfcrzt", control);
    SetStatic(control, text);
}

void SetCaptionMessage(int control, int id)
{
    if (!SetPageFreeText(control, Message(id))) DebugLog().PrintLine("Beschriftung %d gek\xfcrzt", control);
}

void SetGroupMessage(int control, int id)
{
    if (!SetPageGroupCaption(control, Message(id))) DebugLog().PrintLine("Gruppentext %d gek\xfcrzt", control);
}

void ShowDisabled(int control) { SetPageControlState(control, false, true); }
void HideAndDisable(int control) { SetPageControlState(control, false, false); }

int ShowPageAndLog(const char* name, int templateNumber, HWND parent)
{
    return LogPageResult(ShowPage(name, templateNumber, parent));
}

bool IsRecordPresentAndNotDisabled(const CControllerInfo& info, int index)
{
    if (index < 0 || index >= kControllers) return false;
    const CurrentCard& record = info.CurrentCards[index];
    return record.Present && record.State != StateDisabled;
}

// ---- Controller page

// A passive card occupies the only controller slot, so there is nothing to choose. On Windows
// NT with nothing installed yet the slot is prepared for the new controller.
int PassOverControllerPage(HWND parent, int entry, CControllerInfo& info)
{
    if (!IsWinNT() || info.GetNumOfInstalledCtrl() != 0) return entry;
    if (info.SetCurCtrlToDefault(TRUE)) return entry;
    ShowWarning(parent, info.GetErrorID());
    return kCancel;
}

// The four controller choices: the type beside each, enabled when the controller is installed;
// the first installed one that is not disabled is proposed unless a choice is stored.
void FillInstalledControllers(CControllerInfo& info)
{
    CCtrlTypeTable* table = GetTypeTable();
    int proposal = 0;
    for (int i = 0; i < kControllers; ++i) {
        int type = info.CurrentCards[i].typ;
        if (type != 0) SetStaticName(IDC_TEXT_FIRST + i, table ? table->GetDisplayName(type) : "");
        bool installed = info.IsControllerInstalled(i) != FALSE;
        SetPageControlState(IDC_RADIO_CONTROLLER1 + i, installed, true);
        if (installed && proposal == 0 && info.CurrentCards[i].State != StateDisabled)
            proposal = IDC_RADIO_CONTROLLER1 + i;
    }
    if (proposal != 0 && GetPageRadio(RadioController) == 0) SetPageRadio(proposal);
}

// Windows 95 installs new controllers itself, and a removal has none to offer: the current
// controller is the choice.
void OfferNoNewController(const CControllerInfo& info)
{
    HideAndDisable(IDC_RADIO_NEW_CONTROLLER);
    HideAndDisable(IDC_GROUP_SECOND);
    HideAndDisable(5005);
    SetPageRadio(IDC_RADIO_CONTROLLER1 + info.AktController);
}

// Windows NT installs and configures: a new controller of the setup's card type is offered
// beside the installed ones. The current controller is the choice, unless it is the new one or
// none is present; then the new controller is, and there is nothing to inform about.
void OfferNewController(CControllerInfo& info)
{
    SetCaptionMessage(IDC_RADIO_NEW_CONTROLLER, 87);
    if (info.State != StateNew && info.GetNumOfActivatedCtrl() > 0) {
        SetPageRadio(IDC_RADIO_CONTROLLER1 + info.AktController);
    } else {
        SetPageRadio(IDC_RADIO_NEW_CONTROLLER);
        SetPageControlState(IDC_INFO, false, true, true);
    }
    CCtrlTypeTable* table = GetTypeTable();
    SetStaticName(5005, table ? table->GetDisplayName(info.GetSetupCardType()) : "");
    SetGroupMessage(IDC_GROUP_SECOND, 35);
}

int ControllerPageHelp(int mode)
{
    bool removal = IsRemovalMode(mode);
    if (IsWinNT()) return removal ? 616 : 609;
    return removal ? 617 : 610;
}

// The record of a new controller that this run has begun and not yet installed (the user went
// Back to the controller page after the pages that keep it in its record), or -1.
int NewControllerBegun(CControllerInfo& info)
{
    int slot = -1;
    if (!info.FindFirstNewCtrl(&slot) || !info.CurrentCards[slot].Present || info.IsControllerInstalled(slot))
        return -1;
    return slot;
}

// An installed controller was chosen after a new one had been begun: the new one's record
// (only in memory, nothing of it is installed) is free again, so that no controller in State New
// is left behind for the closing actions.
void ForgetNewControllerBegun(CControllerInfo& info, int chosen)
{
    int slot = NewControllerBegun(info);
    if (slot >= 0 && slot != chosen) info.SetCurrentCardToDefault(slot);
}

// The user chose a new controller: it takes the first free slot with the setup's card type, or
// the record of the new controller begun before, so that choosing it again after going Back
// leaves no second record behind. Returns 1, or 2 when no slot is free or the user may not
// write the registry keys (both reported to the user).
int TakeNewController(HWND parent, CControllerInfo& info)
{
    int slot = NewControllerBegun(info);
    if (slot < 0) slot = info.GetFirstNewCtrl();
    // With every slot taken the user learns that, not that a controller number is invalid.
    if (slot < 0) info.SetErrorID(1200);
    if (slot < 0 || !info.SetCurCtrlToCtrl(slot)) {
        ShowWarning(parent, info.GetErrorID());
        NoteRefusal();
        return kCancel;
    }
    info.State = StateNew;
    info.CardType = info.GetSetupCardType();
    info.HasRegRight = CheckRights(parent, TRUE);
    if (!info.HasRegRight) NoteRefusal();
    return info.HasRegRight ? kNext : kCancel;
}

// ---- Install path page

bool IsPathPageSkipped(int mode, const CControllerInfo& info)
{
    if (mode == DeinstallMode && !IsBlank(info.szUninstDir)) return true;
    return mode == KonfigMode && IsPassiveType(info.CardType);
}

// A disabled controller, or a new one while an error is pending, is looked for again before
// its path is asked for.
bool NeedsRedetection(int mode, CControllerInfo& info)
{
    if (!IsSetupMode(mode)) return false;
    return info.State == StateDisabled || (info.State == StateNew && info.GetErrorID() != 0);
}

// Detects the controllers again behind the wait window and comes back to the current one.
void RedetectControllers(HWND parent, CControllerInfo& info)
{
    int index = info.AktController;
    char text[1024];
    FormatMessageArgs(text, sizeof text, Message(67), {index + 1});
    HWND wait = OpenWaitWindow(parent, text);
    KeepWindowsDrawn(100);
    info.InitCurrentCards(parent);
    CloseWaitWindow(wait);
    info.SetCurCtrlToCtrl(index);
}

const int kShowPathPage = 0;

// What becomes of a controller that is still disabled after the new detection: kShowPathPage,
// or the code the page returns without being shown.
int ActOnDisabledController(HWND parent, CControllerInfo& info)
{
    if (info.State != StateDisabled) return kShowPathPage;
    int index = info.AktController;
    bool active = IsActiveType(info.CardType);
    if (info.CurrentCards[index].Present) {
        if (active) ShowControllerReport(parent, index, false);
        return IsWin9x() ? kBack : kShowPathPage;
    }
    if (info.IsDebugMode() || !IsWin9x()) return kShowPathPage;
    info.SetErrorID(2118);
    info.ReportError(parent, !active, FALSE);
    info.ClearErrorID();
    return active ? kBack : kCancel;
}

// The path is fixed when the controller's software is installed there already.
bool IsSoftwareInstalledAtPath(const CControllerInfo& info)
{
    if (IsBlank(info.szInstallPath)) return false;
    char installed[256] = "";
    RegGetValue(info.RegSoft, Message(2026), installed);
    return !IsBlank(installed);
}

void FillPathPage(int mode, CControllerInfo& info)
{
    ClearPageData();
    bool passive = IsPassiveType(info.CardType);
    bool removal = IsRemovalMode(mode);
    if (IsSetupMode(mode)) {
        SetStaticMessage(5000, 10);
        SetStaticMessage(5001, 11);
        SetStaticMessage(5002, 12);
        if (IsSoftwareInstalledAtPath(info)) {
            SetPageControlState(IDC_EDIT_PATH, true, true, true);
            ShowDisabled(IDC_BROWSE);
        }
        if (mode == KonfigMode && passive) ShowDisabled(IDC_BACK);
    } else if (removal) {
        SetPageControlState(IDC_EDIT_PATH, true, true, true);
        ShowDisabled(IDC_BROWSE);
        if (passive && mode != DeinstallMode) ShowDisabled(IDC_BACK);
        if (info.GetNumOfActivatedCtrl() > 1) {
            SetStaticMessage(5000, 13);
            SetStaticMessage(5001, 15);
        } else {
            SetStaticMessage(5000, 14);
            SetStaticMessage(5001, 15);
            SetStaticMessage(5002, 16);
        }
    }
    SetHelpMessage(removal ? 605 : 604);
    const char* path = IsBlank(info.szInstallPath) ? info.GetIDriverPath() : info.szInstallPath;
    if (!SetPageEditText(IDC_EDIT_PATH, path)) DebugLog().PrintLine("Pfad gek\xfcrzt: '%s'", path);
    SetStaticMessage(5005, removal ? 16 : 12);
    if (removal) SetPageIconFlag(true);
}

// The install path as it is stored and created: the entered path without blanks.
void PathWithoutBlanks(const char* entered, char* path, size_t size)
{
    CopyText(path, size, entered);
    RemoveBlanks(path);
}

// The path is checked as it will be created, not as it was typed: "C:\my dir" becomes
// "C:\mydir", which may be a file, or lie where the typed one does not.
bool IsEnteredPathValid(HWND parent, const char* entered)
{
    char path[kPageText];
    PathWithoutBlanks(entered, path, sizeof path);
    return IsPathValid(parent, path);
}

// The entered path without blanks becomes the install path when it differs other than in
// letter case.
void StoreInstallPath(CControllerInfo& info, const char* entered)
{
    char path[kPageText];
    PathWithoutBlanks(entered, path, sizeof path);
    if (CompareNoCase(path, info.szInstallPath) == 0) return;
    CopyText(info.szInstallPath, sizeof info.szInstallPath, path);
    info.Changed = 1;
}

}  // namespace

int SelectInstallDeinstall(HWND parent, int entry)
{
    DebugLog().PrintLine("* SelectInstallDeinstall() *");
    CControllerInfo& info = Info();
    int mode = CurrentProgramMode();
    // 1. A configuration and a removal have been chosen on the command line.
    if (mode == KonfigMode || mode == DeleteMode) return kNext;
    // 2. Windows NT 3.51 and 4.0 with no controller installed: only an installation is possible.
    int os = GetOsId();
    if ((os == WinNT351 || os == WinNT40) && info.GetNumOfInstalledCtrl() == 0) return entry;
    // 3. An installation under way (its uninstall directory is set) for a working controller.
    if (mode == InstallMode && !IsBlank(info.szUninstDir) && IsRecordPresentAndNotDisabled(info, info.AktController))
        return entry;
    // 4.
    ClearPageData();
    SetStaticMessage(5000, 48);
    SetStaticMessage(5001, 49);
    SetStaticMessage(5002, 50);
    SetHelpMessage(613);
    int result = ShowPageAndLog("Select Mode", IDD_MODE, parent);
    // 5. The stored choice decides the mode, whichever way the page was left.
    SetCurrentProgramMode(GetPageRadio(RadioMode) == IDC_RADIO_INSTALL ? InstallMode : DeinstallMode);
    ClearPageData();
    return result;
}

int SelectAutostart(HWND parent, int entry)
{
    DebugLog().PrintLine("* SelectAutostart() *");
    CControllerInfo& info = Info();
    // 1. Only a configuration of an active controller (one that loads firmware) asks.
    if (CurrentProgramMode() != KonfigMode || IsPassiveType(info.CardType)) return entry;
    // 2.
    ClearPageData();
    SetStaticMessage(5000, info.GetNumOfInstalledCtrl() == 1 ? 46 : 47);
    SetStaticMessage(5005, 602);
    SetHelpMessage(602);
    // 3.
    ShowDisabled(IDC_BACK);
    // 4.
    SetCaptionMessage(IDC_RADIO_AUTOSTART_ON, 86);
    SetCaptionMessage(IDC_RADIO_AUTOSTART_OFF, 85);
    SetPageRadio(info.Autostart ? IDC_RADIO_AUTOSTART_ON : IDC_RADIO_AUTOSTART_OFF);
    // 5.
    int result = ShowPageAndLog("Autostart", IDD_AUTOSTART, parent);
    if (result == kNext) {
        int autostart = GetPageRadio(RadioAutostart) == IDC_RADIO_AUTOSTART_ON ? 1 : 0;
        if (autostart != (info.Autostart ? 1 : 0)) info.Changed = 1;
        info.Autostart = autostart;
    }
    ClearPageData();
    return result;
}

int SelectController(HWND parent, int entry, int* firstVisit)
{
    DebugLog().PrintLine("* SelectController() *");
    CControllerInfo& info = Info();
    int mode = CurrentProgramMode();
    bool removal = IsRemovalMode(mode);
    // 1. The first visit asks the CAPI about the first controller (its answer is not needed).
    if (firstVisit && *firstVisit && !removal) {
        *firstVisit = 0;
        info.IsFirstCtrlLoaded(0);
    }
    // 2.
    if (IsPassiveType(info.GetSetupCardType())) return PassOverControllerPage(parent, entry, info);
    // 3.
    ClearPageData();
    SetStaticMessage(5000, 33);
    SetGroupMessage(IDC_GROUP_FIRST, 34);
    // 4.
    FillInstalledControllers(info);
    // 5. and 6.
    if (IsWin9x() || removal)
        OfferNoNewController(info);
    else
        OfferNewController(info);
    // 7. A controller whose setup is not finished is proposed first.
    int newIndex = 0;
    if (!removal && info.FindFirstNewCtrl(&newIndex)) SetPageRadio(IDC_RADIO_CONTROLLER1 + newIndex);
    // 8.
    if (mode == DeleteMode) ShowDisabled(IDC_BACK);
    // 9.
    SetHelpMessage(ControllerPageHelp(mode));
    if (removal) SetPageIconFlag(true);
    // 10.
    int result = ShowPageAndLog("Select Controller", IDD_CONTROLLER, parent);
    ClearPageData();
    if (result != kNext) return result;
    int choice = GetPageRadio(RadioController);
    // 11.
    if (choice == IDC_RADIO_NEW_CONTROLLER) return TakeNewController(parent, info);
    // 12.
    if (choice >= IDC_RADIO_CONTROLLER1 && choice <= IDC_RADIO_CONTROLLER4) {
        int index = choice - IDC_RADIO_CONTROLLER1;
        ForgetNewControllerBegun(info, index);
        if (!info.SetCurCtrlToCtrl(index)) DebugLog().PrintLine("Informationen konnten nicht kopiert werden!");
    }
    // 13.
    return result;
}

int InstallPath(HWND parent, int entry)
{
    (void)entry;  // the page decides by the mode alone
    DebugLog().PrintLine("* InstallPath() *");
    CControllerInfo& info = Info();
    int mode = CurrentProgramMode();
    // 1.
    if (IsPathPageSkipped(mode, info)) return kNext;
    // 2.
    if (NeedsRedetection(mode, info)) {
        RedetectControllers(parent, info);
        int code = ActOnDisabledController(parent, info);
        if (code != kShowPathPage) return code;
    }
    // 3. Asked again until the path is accepted or the page is left otherwise.
    int result;
    do {
        FillPathPage(mode, info);
        result = ShowPageAndLog("InstallPath", IDD_INSTALL_PATH, parent);
    } while (result == kNext && !IsEnteredPathValid(parent, GetPageEditText(IDC_EDIT_PATH)));
    // 4.
    if (result == kNext) StoreInstallPath(info, GetPageEditText(IDC_EDIT_PATH));
    ClearPageData();
    // 5.
    return result;
}

int ShowDeleteSuccess(HWND parent)
{
    DebugLog().PrintLine("* ShowDeleteSuccess() *");
    ClearPageData();
    char title[kPageText];
    FormatText(title, sizeof title, "Controller : %d", Info().AktController + 1);
    SetStatic(5000, title);
    SetStaticMessage(5001, 79);
    SetHelpMessage(615);
    int result = ShowPageAndLog("DeleteSuccess", IDD_DELETE_SUCCESS, parent);
    ClearPageData();
    // The removal is done: the page has no Cancel, and leaving it with Escape or its close box
    // confirms it as Next does, so that the end of the removal still follows.
    return result == kCancel ? kNext : result;
}

int ShowControllerInfo(HWND parent)
{
    DebugLog().PrintLine("* ShowControllerInfo() *");
    CControllerInfo& info = Info();
    // 1. On Windows NT the driver takes the new settings now, unless files wait for the restart.
    if (IsWinNT() && IsSetupMode(CurrentProgramMode()) && !info.DriverStartedAgain) {
        if (info.IsAnyFileInUse()) return kNext;
        char text[256] = "";
        if (info.IsCtrlLoaded(info.AktController, text, sizeof text) && !IsBlank(text))
            DebugLog().PrintLine("%s", text);
        else
            RestartDriver(parent);
    }
    // 2.
    return LogPageResult(ShowControllerReport(parent, info.AktController, true));
}
