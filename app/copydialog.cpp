#include "app/copydialog.h"

#include <commctrl.h>

#include "app/dialogs.h"
#include "app/pagedata.h"
#include "app/res/resource.h"
#include "app/services/msgbox.h"
#include "app/services/pump.h"
#include "app/services/waitwindow.h"
#include "app/stage/mainwnd.h"
#include "infra/debugfile.h"
#include "infra/lists.h"
#include "infra/msglookup.h"
#include "infra/safeformat.h"
#include "model/controllerinfo.h"

namespace {

// Running: copying; asking: the Cancel question is open; cancelled: the user said Yes.
enum class CopyState { Running, Asking, Cancelled };

// One run of the dialog (there is never more than one copy dialog).
struct CopyRun {
    CopyState state = CopyState::Running;
    bool totalTaken = false;
    long long totalSize = 0;   // of the whole copy list, taken at the first entry
    long long bytesDone = 0;   // sizes of the entries handled so far, passed-over ones included
    int shownPercentage = 0;   // the bar never goes back
    int nextIndex = 0;         // the first entry not handled yet
    int copied = 0;            // entries the engine copied
    bool errorPending = false; // a copy error is posted and will end the dialog
    bool ended = false;        // EndDialog was called: no further step, no question
    HICON classIcon = nullptr;
    bool iconTaken = false;
    HCURSOR classCursor = nullptr;
    bool cursorTaken = false;
};

CopyRun g_Run;
EntryCopier g_CopyEntry = CopyFileEx;

const int kCopyOffset = -145;  // beside the logos, as the pages stand
const int kNoProtocol = 16;    // an entry not tied to a D-channel protocol
const DWORD kPumpBeforeNextFile = 50;
const DWORD kPumpBeforeQuestion = 100;
const DWORD kPumpAfterCancel = 200;

HINSTANCE Instance() { return GetModuleHandleA(nullptr); }

CObjList* CopyList() { return g_ControllerList ? &g_ControllerList->m_FileList : nullptr; }

int EntryCount()
{
    CObjList* list = CopyList();
    return list ? static_cast<int>(list->GetCount()) : 0;
}

const CObjEntry* EntryAt(int index)
{
    CObjList* list = CopyList();
    if (!list || index < 0 || index >= EntryCount()) return nullptr;
    return static_cast<const CObjEntry*>(list->GetAt(static_cast<unsigned>(index)));
}

// The percentage once the entry at index is handled: by bytes in 64 bits (a size near 2 GB
// times 100 does not fit an int); by entries when the list has no size at all (so the bar still
// moves and ends full). Never below what is shown (a malformed negative size), never above 100,
// and exactly 100 after the last entry.
int PercentageAfter(int index)
{
    int count = EntryCount();
    if (index + 1 >= count) return g_Run.shownPercentage = 100;
    long long percent = g_Run.totalSize > 0 ? g_Run.bytesDone * 100 / g_Run.totalSize
                                            : static_cast<long long>(index + 1) * 100 / count;
    if (percent > 100) percent = 100;
    if (percent > g_Run.shownPercentage) g_Run.shownPercentage = static_cast<int>(percent);
    return g_Run.shownPercentage;
}

// Copied are the entries of no protocol and, when files are in use (the driver files of the
// running controller), the variant of the current protocol; the other protocol variants are
// installed by CopyDriver after the copy step.
bool IsCopied(const CObjEntry& entry)
{
    if (entry.protocolCode == kNoProtocol) return true;
    return GetFilesInUse() && g_ControllerList && entry.protocolCode == g_ControllerList->Protocol;
}

// The message that tells the user why an entry could not be copied.
int MessageForResult(int result)
{
    switch (result) {
    case CopySizeMismatch:  return 1023;
    case CopySourceMissing: return 1024;
    case CopyExpandFailed:  return 1026;
    case CopyDiskFull:      return 5554;
    default:                return 1027;  // CopyFailed, and any other failure of the engine
    }
}

void PostStep(HWND dialog, UINT message, int index) { PostMessageA(dialog, message, static_cast<WPARAM>(index), 0); }

// The entry at index is handled: the bar moves, and the next step follows.
void PostHandled(HWND dialog, int index, int percentage)
{
    g_Run.nextIndex = index + 1;
    PostMessageA(dialog, kMsgCopyProgress, static_cast<WPARAM>(percentage), 0);
    PostStep(dialog, kMsgCopyDone, index);
}

// ---- Opening and closing

// The class icon becomes the program's; while the wait cursor is on it is also the class
// cursor. Both come back when the dialog is destroyed.
void TakeClassIconAndCursor(HWND dialog)
{
    HICON icon = LoadIconA(Instance(), MAKEINTRESOURCEA(IDI_SETUP));
    g_Run.classIcon = reinterpret_cast<HICON>(SetClassLongPtrA(dialog, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon)));
    g_Run.iconTaken = true;
    if (!IsWaitCursorOn()) return;
    g_Run.classCursor = reinterpret_cast<HCURSOR>(
        SetClassLongPtrA(dialog, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(GetWaitCursor())));
    g_Run.cursorTaken = true;
}

void GiveBackClassIconAndCursor(HWND dialog)
{
    if (g_Run.iconTaken) SetClassLongPtrA(dialog, GCLP_HICON, reinterpret_cast<LONG_PTR>(g_Run.classIcon));
    if (g_Run.cursorTaken) SetClassLongPtrA(dialog, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(g_Run.classCursor));
    g_Run.iconTaken = g_Run.cursorTaken = false;
}

void OpenCopyDialog(HWND dialog)
{
    SetCurrentDialog(dialog);
    SetForegroundWindow(dialog);
    CentreWindow(dialog, kCopyOffset, 0);
    ShowCaptionAndTexts(dialog);
    g_Run.state = CopyState::Running;
    TakeClassIconAndCursor(dialog);
    HWND bar = GetDlgItem(dialog, IDC_COPY_PROGRESS);
    SendMessageA(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    SendMessageA(bar, PBM_SETSTEP, 1, 0);
    SetFocus(GetDlgItem(dialog, IDCANCEL));
    PostStep(dialog, kMsgCopyNext, 0);
}

void CloseCopyDialog(HWND dialog)
{
    GiveBackClassIconAndCursor(dialog);
    g_Run.state = CopyState::Running;
    SetCurrentDialog(GetParent(dialog));
}

// ---- The steps

void EndCopy(HWND dialog, int result)
{
    g_Run.ended = true;
    MakeControlsWritable(dialog);
    EndDialog(dialog, result);
}

void FinishCopy(HWND dialog)
{
    DebugLog().PrintLine("copied %d files of %d files", g_Run.copied, EntryCount());
    EndCopy(dialog, IDOK);
}

bool IsCopying() { return g_Run.state == CopyState::Running && !g_Run.ended; }

// The one next step: the first entry not handled, or the end. Steps still queued (a stray one,
// or one posted by a question answered No inside the pause) are taken back first, so that
// exactly one is ever on its way.
void ContinueCopy(HWND dialog)
{
    FlushMessages(dialog, kMsgCopyNext);
    FlushMessages(dialog, kMsgCopyDone);
    if (g_Run.nextIndex < EntryCount())
        PostStep(dialog, kMsgCopyNext, g_Run.nextIndex);
    else
        FinishCopy(dialog);
}

// 1038: a short breath between two files, in which the dialog is painted and the user's clicks
// and keys are handled (a Cancel asks its question inside it); then the next entry, or the end.
// The index the message carries is not needed: the next entry is the first one not handled.
void EntryDone(HWND dialog)
{
    if (!IsCopying()) return;
    PumpDialogMessages(dialog, kPumpBeforeNextFile);
    if (!IsCopying()) return;
    ContinueCopy(dialog);
}

void ShowCopyError(HWND dialog, int number, const CObjEntry* entry)
{
    g_Run.ended = true;
    if (number == 1023 && entry) {
        char text[1020];
        FormatMessageArgs(text, sizeof text, GetStringByID(1023), {entry->targetName, entry->size});
        ShowWarning(dialog, number, text);
    } else if (number == 5554) {
        ShowWarningPrefixed(dialog, number);
    } else {
        ShowWarning(dialog, number);
    }
    EndCopy(dialog, IDCANCEL);
}

// Cancel asks first. The copy goes on with the next entry on No; on Yes it ends after the entry
// being copied (entries are copied whole, between two messages). The state is taken before the
// short pause ahead of the question, so that a second click or Escape in that pause, or while
// the question is open, only beeps.
void CancelCopy(HWND dialog)
{
    if (g_Run.ended) return;
    if (g_Run.state != CopyState::Running) {  // the question is open, or was answered Yes
        DialogBeep();
        return;
    }
    g_Run.state = CopyState::Asking;
    PumpDialogMessages(dialog, kPumpBeforeQuestion);
    // A copy error that was already on its way has been shown in the pause, or is about to be:
    // it ends the dialog, and there is nothing left to cancel.
    if (g_Run.errorPending || g_Run.ended) return;
    if (AskCancelSetup(dialog) != IDYES) {
        g_Run.state = CopyState::Running;
        // Steps that came while the question was open were ignored: the copy goes on once, from
        // the first entry not handled.
        if (!g_Run.errorPending && !g_Run.ended) ContinueCopy(dialog);
        return;
    }
    g_Run.state = CopyState::Cancelled;
    PumpDialogMessages(dialog, kPumpAfterCancel);
    EndCopy(dialog, IDCANCEL);
}

bool OnCommand(HWND dialog, int control)
{
    switch (control) {
    case IDCANCEL:
        CancelCopy(dialog);
        return true;
    case IDOK:
        // The dialog ends as with OK only when every entry is handled; the Enter key (which
        // sends OK) must not report a copy as complete that is not.
        if (IsCopying() && g_Run.nextIndex >= EntryCount() && !g_Run.errorPending) FinishCopy(dialog);
        return true;
    default:
        return false;
    }
}

}  // namespace

EntryCopier SetEntryCopier(EntryCopier copier)
{
    EntryCopier previous = g_CopyEntry;
    g_CopyEntry = copier ? copier : CopyFileEx;
    return previous;
}

int ShowCopyDialog(const char* name, int templateNumber, HWND parent)
{
    DebugLog().PrintLine("ShowCopyDialog '%s' %d", name ? name : "", templateNumber);
    if (PageResponder responder = CurrentPageResponder()) return responder(name, templateNumber, parent);
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    g_Run = CopyRun();
    INT_PTR result = DialogBoxParamA(Instance(), MAKEINTRESOURCEA(templateNumber), parent, CopyDlgProc, 0);
    g_Run.state = CopyState::Running;
    // An unusable parent makes the system answer 0, which the dialog never gives.
    if (result <= 0) {
        DebugLog().PrintLine("ShowCopyDialog '%s' %d: dialog cannot be created (error %lu)", name ? name : "",
                             templateNumber, GetLastError());
        return -1;
    }
    NotifyPageObserver(name, templateNumber, static_cast<int>(result));
    return static_cast<int>(result);
}

int CopyListWithoutDialog()
{
    DebugLog().PrintLine("CopyListWithoutDialog");
    g_Run = CopyRun();
    g_Run.totalSize = g_ControllerList ? g_ControllerList->GetSizeOfAllFiles() : 0;
    g_Run.totalTaken = true;
    int count = EntryCount();
    for (int index = 0; index < count; ++index) {
        const CObjEntry* entry = EntryAt(index);
        if (!entry) continue;
        g_Run.bytesDone += entry->size;
        int percentage = PercentageAfter(index);
        if (IsCopied(*entry)) {
            // The engine's status texts go to a dialog that is not there: the log says instead.
            DebugLog().PrintLine("Kopieren: %s", entry->targetName);
            int result = g_CopyEntry(nullptr, entry, GetFilesInUse());
            DebugLog().PrintLine("Kopier-Ergebnis: %d", result);
            if (result <= 0) {
                int number = MessageForResult(result);
                if (number == 1023) {
                    char text[1020];
                    FormatMessageArgs(text, sizeof text, GetStringByID(1023), {entry->targetName, entry->size});
                    ShowWarning(nullptr, number, text);
                } else if (number == 5554) {
                    ShowWarningPrefixed(nullptr, number);
                } else {
                    ShowWarning(nullptr, number);
                }
                return IDCANCEL;
            }
            ++g_Run.copied;
        }
        DebugLog().PrintLine("Fortschritt: %d%%", percentage);
    }
    DebugLog().PrintLine("copied %d files of %d files", g_Run.copied, count);
    return IDOK;
}

void CopyNextFile(HWND dialog, int index)
{
    // 1. The total size, once per run.
    if (!g_Run.totalTaken) {
        g_Run.totalSize = g_ControllerList ? g_ControllerList->GetSizeOfAllFiles() : 0;
        g_Run.totalTaken = true;
    }
    // 2. The entry; past the end the step is done.
    const CObjEntry* entry = EntryAt(index);
    if (!entry) {
        PostStep(dialog, kMsgCopyDone, index);
        return;
    }
    // 3. Its bytes count whether it is copied or passed over.
    g_Run.bytesDone += entry->size;
    int percentage = PercentageAfter(index);
    // 4. A protocol variant that is not copied here.
    if (!IsCopied(*entry)) {
        PostHandled(dialog, index, percentage);
        return;
    }
    // 5. The copy.
    int result = g_CopyEntry(dialog, entry, GetFilesInUse());
    DebugLog().PrintLine("Kopier-Ergebnis: %d", result);
    // 6. and 7. The next step, or the error that ends the dialog.
    if (result > 0) {
        ++g_Run.copied;
        PostHandled(dialog, index, percentage);
        return;
    }
    g_Run.errorPending = true;
    PostMessageA(dialog, kMsgCopyError, static_cast<WPARAM>(MessageForResult(result)), reinterpret_cast<LPARAM>(entry));
}

INT_PTR CALLBACK CopyDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        OpenCopyDialog(dialog);
        return FALSE;  // the focus is on Cancel
    case kMsgCopyNext:
        // A step for an entry already handled (a stray one) never copies it a second time.
        if (IsCopying() && static_cast<int>(wParam) == g_Run.nextIndex)
            CopyNextFile(dialog, static_cast<int>(wParam));
        return TRUE;
    case kMsgCopyProgress:
        SendDlgItemMessageA(dialog, IDC_COPY_PROGRESS, PBM_SETPOS, wParam, 0);
        return TRUE;
    case kMsgCopyProgressReset:
        SendDlgItemMessageA(dialog, IDC_COPY_PROGRESS, PBM_SETPOS, 0, 0);
        return TRUE;
    case kMsgCopyStatus:
        SetDlgItemTextA(dialog, IDC_COPY_TEXT, lParam ? reinterpret_cast<const char*>(lParam) : "");
        return TRUE;
    case kMsgCopyDone:
        EntryDone(dialog);
        return TRUE;
    case kMsgCopyError:
        ShowCopyError(dialog, static_cast<int>(wParam), reinterpret_cast<const CObjEntry*>(lParam));
        return TRUE;
    case WM_COMMAND:
        return OnCommand(dialog, LOWORD(wParam));
    case WM_WINDOWPOSCHANGED:
        // Brought to the foreground as it was shown: the logo windows back above the stage.
        if (reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_SHOWWINDOW) KeepOwnedWindowsAboveOwner(dialog);
        return FALSE;
    case WM_DESTROY:
        CloseCopyDialog(dialog);
        return TRUE;
    default:
        return FALSE;
    }
}
