#include "app/sequences.h"

#include "app/copydialog.h"
#include "app/dialogs.h"
#include "app/pagedata.h"
#include "app/pages.h"
#include "app/res/resource.h"
#include "app/services/msgbox.h"
#include "app/services/outcome.h"
#include "app/services/pump.h"
#include "app/services/waitwindow.h"
#include "infra/debugfile.h"
#include "infra/environment.h"
#include "infra/filecopy.h"
#include "infra/fileutil.h"
#include "infra/msglookup.h"
#include "infra/systemerror.h"
#include "infra/textutil.h"
#include "model/controllerinfo.h"
#include "model/ctrltypes.h"
#include "sysconfig/deinstall.h"
#include "sysconfig/groups.h"
#include "sysconfig/regwrite.h"
#include "sysconfig/removal.h"
#include "sysconfig/services.h"

namespace {

const int kNothingInstalledMessage = 1022;

// The levels of the install sequence, in the order the user walks them.
enum InstallLevel {
    LevelWelcome = 1, LevelMode, LevelAutostart, LevelController, LevelInstallPath, LevelIoAndIrq,
    LevelProtocol, LevelSpidAndDn, LevelFinished
};

// The card type that decides for the sequence: the current controller's, or the setup card
// type while there is none.
int DecidingCardType(const CControllerInfo& info)
{
    return info.CardType != 0 ? info.CardType : info.GetSetupCardType();
}

// The error ID that explains why the first controller of this system must come from the system's
// own hardware installation.
int FirstControllerFromTheSystemError(const CControllerInfo& info)
{
    int setupType = info.GetSetupCardType();
    const CCtrlTypeTable* table = GetTypeTable();
    if (table && table->IsHotPlug(setupType)) return 2132;
    if (table && table->IsPnP(setupType)) return 2131;
    return 1018;
}

// After the mode page: may end the sequence before the controller pages (returns the code to
// end with, or 0 to go on).
int CheckBeforeTheControllerPages(HWND parent, CControllerInfo& info, int* firstVisit)
{
    *firstVisit = 1;
    int installed = info.GetNumOfInstalledCtrl();
    if (info.IsDebugMode() || installed > 1) return 0;
    if (installed == 0 && CurrentProgramMode() == DeinstallMode) {
        DebugLog().PrintLine("L\xF6sche alles...");
        return NavNext;
    }
    bool systemInstallsTheFirst =
        IsWin9x() || (IsWinNT() && GetTypeBusClass(DecidingCardType(info)) == BusIsaPnP);
    if (installed == 0 && systemInstallsTheFirst) {
        info.SetErrorID(FirstControllerFromTheSystemError(info));
        info.ReportError(parent, TRUE, FALSE);
        NoteRefusal();
        return NavCancel;
    }
    if (IsWin9x() && !info.ReportError(parent, TRUE, FALSE)) {
        NoteRefusal();
        return NavCancel;
    }
    return 0;
}

// The controller is written by this run: it is new, or a page changed it.
bool IsNewOrChanged(const CControllerInfo& info) { return info.State == StateNew || info.Changed != 0; }

// Windows NT: the load service must not hold the driver while its files are replaced.
void StopLoadService(HWND parent)
{
    if (!IsWinNT()) return;
    const char* service = GetStringByID(2005);
    DWORD state = ServiceGetState(service);
    // A first installation has no load service yet: nothing to stop, and no error to remember
    // (start-up reads a missing service after a cancelled installation as a service that could
    // not be set up).
    if (state == 0 && GetServiceLastError() == SvcMissing) ForgetServiceLastError();
    if (state != SERVICE_RUNNING) return;
    if (ServiceStartStop(0, service)) return;
    LogServiceFailure("LoadService", service);
    if (GetServiceLastError() == SvcTimeout) {
        SetWaitCursor(false);
        ShowWarning(parent, 1032);
    }
}

// The install directory, with its missing parents; a directory that cannot be made is told
// (message 1031), its path and the system's reason logged.
bool MakeInstallDirectory(HWND parent, const char* path)
{
    if (DirectoryExists(path)) return true;
    DebugLog().PrintLine("Create : %s", path);
    // The parents made here go again with the last controller: they are noted now and recorded
    // with the configuration.
    NoteCreatedParents(path);
    if (CreateDirectoryPath(path)) return true;
    DWORD error = GetLastError();
    char reason[256];
    DebugLog().PrintLine("Verzeichnis '%s' nicht angelegt (%lu): %s", path, error,
                         SystemErrorLine(error, reason, sizeof reason));
    ShowWarning(parent, 1031);
    return false;
}

// The installation's own actions: the install directory, the files, the program group. The
// sequence's code to go on with, or 2 when an action failed (it has reported why).
int InstallTheFiles(HWND parent, CControllerInfo& info)
{
    StopLoadService(parent);
    if (!MakeInstallDirectory(parent, info.szInstallPath)) return NavCancel;
    // The backups keep the files as they were before the first installation.
    SetBackupsMade(!IsSoftwareInstalled());
    // Anything but "all copied" ends the sequence: a cancel, a copy error (both reported), and
    // a copy dialog that could not be created (-1), which copied nothing.
    int copied = InstallFiles(parent);
    if (copied != NavNext) return NavCancel;
    KeepWindowsDrawn(50);
    if (!AddProgramGroups(parent)) return NavCancel;
    return copied;
}

}  // namespace

int Welcome(HWND parent)
{
    DebugLog().PrintLine("* Welcome() *");
    int mode = CurrentProgramMode();
    if (mode == KonfigMode || mode == DeleteMode) return NavNext;
    ClearPageData();
    SetPageStaticText(IDC_TEXT_TITLE, GetStringByID(1));
    SetPageStaticText(IDC_TEXT_FIRST, g_ControllerList ? g_ControllerList->GetCopyRight() : "");
    SetHelpMessage(611);
    int result = LogPageResult(ShowPage("Welcome", IDD_WELCOME, parent));
    ClearPageData();
    return result;
}

int InstallFiles(HWND parent)
{
    DebugLog().PrintLine("* InstallFiles() *");
    ClearPageData();
    if (g_ControllerList && g_ControllerList->IsAnyFileInUse()) SetFilesInUse(true);
    int result = ShowCopyDialog("InstallFiles", IDD_COPY, parent);
    ClearPageData();
    return result;
}

// The logo windows are passed through and not used.
int InstallDlgSequence(HWND parent, HWND /*capiLogo*/, HWND /*busLogo*/)
{
    DebugLog().PrintLine(">> InstallDlgSequence <<");
    CControllerInfo& info = *g_ControllerList;
    int firstVisit = 0;
    int level = LevelWelcome;
    int code = NavNext;
    while (level != LevelFinished) {
        switch (level) {
        case LevelWelcome:
            code = Welcome(parent);
            if (code != NavNext) return code;
            break;
        case LevelMode:
            code = SelectInstallDeinstall(parent, code);
            if (code == NavNext) {
                int end = CheckBeforeTheControllerPages(parent, info, &firstVisit);
                if (end != 0) return end;
            }
            break;
        case LevelAutostart:   code = SelectAutostart(parent, code); break;
        case LevelController:  code = SelectController(parent, code, &firstVisit); break;
        case LevelInstallPath: code = InstallPath(parent, code); break;
        case LevelIoAndIrq:    code = GetIoAndIrq(parent, code); break;
        case LevelProtocol:    code = GetProtocol(parent, code, 0); break;
        case LevelSpidAndDn:
            code = GetSpidAndDn(parent, code);
            if (code != NavNext) break;
            if (CurrentProgramMode() == DeleteMode || CurrentProgramMode() == DeinstallMode) {
                // A removal that was refused (the rights check showed why) is no success.
                if (!DeleteController(parent)) return NavCancel;
                if (info.GetNumOfInstalledCtrl() != 0) code = ShowDeleteSuccess(parent);
                // Back from the closing page of a removal chooses again on the controller page,
                // as the delete sequence does. Going back page by page would pass the install
                // path page forwards where it does not apply (a removal while an installation
                // is under way) and remove the controller again without showing a page.
                if (code == NavBack) {
                    level = LevelController;
                    continue;
                }
                break;
            }
            if (CurrentProgramMode() == InstallMode) {
                code = InstallTheFiles(parent, info);
                if (code == NavCancel) return NavCancel;
            }
            if (DebugLog().IsOpen()) info.ShowAllCtrl(FALSE);
            // Without the driver of its protocol a passive controller must not get the protocol
            // written: it would start with the old driver. A configuration that changed nothing
            // copies nothing either (with the driver's file in use the copy would wait for a
            // restart that nobody is asked for, and take place after whatever came between).
            if (IsNewOrChanged(info) && !CopyDriver()) {
                ShowWarning(parent, 1027);
                return NavCancel;
            }
            if (!WriteBackCtrlInfo(parent)) return NavCancel;
            if (CurrentProgramMode() == InstallMode) RecordCreatedParents();
            if (ShowControllerInfo(parent) != NavBack) return code;
            level = LevelController;  // entered with the code held here
            continue;
        default:
            return code;
        }
        if (code == NavNext) {
            ++level;
        } else if (code == NavBack) {
            --level;
        } else {
            return code;
        }
    }
    return code;
}

int DeleteDlgSequence(HWND parent, HWND /*capiLogo*/, HWND /*busLogo*/)
{
    DebugLog().PrintLine(">> Delete <<");
    CControllerInfo& info = *g_ControllerList;
    // Nothing to remove: the user is told so, rather than shown a controller page with nothing to
    // choose, and nothing is touched (a removal of everything would take away what no
    // installation put on this machine).
    if (info.GetNumOfInstalledCtrl() == 0) {
        ShowWarning(parent, kNothingInstalledMessage);
        NoteRefusal();
        return NavCancel;
    }
    int code = NavNext;
    for (;;) {
        int firstVisit = 1;
        code = SelectController(parent, code, &firstVisit);
        if (code != NavNext) return code;
        code = InstallPath(parent, code);
        if (code == NavNext) {
            if (!DeleteController(parent)) return NavCancel;
            if (info.GetNumOfInstalledCtrl() != 0) {
                if (IsWinNT()) RestartDriver(parent);
                code = ShowDeleteSuccess(parent);
            }
        }
        if (code != NavBack) return code;
    }
}

// The SPID modes show no page.
int ChangeSPIDandDNDlgSequence(int /*variant*/)
{
    DebugLog().PrintLine("* ChangeSPIDandDNDlgSequence() *");
    return 1;
}
