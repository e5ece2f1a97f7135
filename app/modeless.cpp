// The modeless windows of the wizard: the logos beside the pages and the wait window.
#include "app/dialogs.h"

#include "app/dialogparts.h"
#include "app/res/resource.h"
#include "app/services/waitwindow.h"
#include "app/stage/mainwnd.h"
#include "infra/debugfile.h"

namespace {

// The first text sent to a modeless window after the last one was destroyed is its caption.
bool g_ModelessCaptionPending = true;

// Offsets from the screen's centre by requested template: the logos right of the pages.
POINT ModelessOffset(int templateNumber)
{
    switch (templateNumber) {
    case IDD_LOGO_CAPI: return {175, 0};
    case IDD_LOGO_PCI: return {175, -135};
    case IDD_WAIT: return {kPageOffset, 0};
    case IDD_LOGO_USB: return {175, -116};
    default: return {0, 0};
    }
}

// A logo window takes the size of its picture control and a small margin.
void FitToPicture(HWND window)
{
    HWND picture = GetDlgItem(window, IDC_LOGO_BITMAP);
    RECT pictureRect, windowRect;
    // A window without the picture control keeps the size of its template.
    if (!picture || !GetWindowRect(picture, &pictureRect) || !GetWindowRect(window, &windowRect)) return;
    // Both rectangles are in screen coordinates, so the window's left and top edges are
    // subtracted: a picture ending at x = 300 in a window starting at x = 100 gives a width of
    // 203.
    SetWindowPos(window, nullptr, 0, 0, pictureRect.right + 3 - windowRect.left, pictureRect.bottom + 3 - windowRect.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void CentreWindow(HWND window, int dx, int dy)
{
    RECT r;
    if (!GetWindowRect(window, &r)) return;
    // The last term is minus half the window's width: on a screen 1024 wide, a window 200 wide
    // with dx 175 starts at 175 + 512 - 100 = 587.
    int left = dx + GetSystemMetrics(SM_CXSCREEN) / 2 + (r.left - r.right) / 2;
    int top = dy + GetSystemMetrics(SM_CYSCREEN) / 2 + (r.top - r.bottom) / 2;
    SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND CreateModelessWindow(const char* name, int templateNumber, HWND parent)
{
    DebugLog().PrintLine("CreateModelessWindow '%s' %d", name ? name : "", templateNumber);
    int shown = templateNumber == IDD_WAIT_REQUEST ? IDD_WAIT : templateNumber;
    // Null is returned here as well as on failure, so a caller must be ready to go on without a
    // window.
    if (AreWindowsHidden()) {
        DebugLog().PrintLine("CreateModelessWindow %d: ohne Fenster nicht gezeigt", shown);
        return nullptr;
    }
    HWND window = CreateDialogParamA(Instance(), MAKEINTRESOURCEA(shown), parent, ModelessDlgProc, 0);
    if (!window) {
        DebugLog().PrintLine("CreateModelessWindow %d: dialog cannot be created (error %lu)", shown, GetLastError());
        return nullptr;
    }
    // The offset goes by the requested number, not the shown one: IDD_WAIT_REQUEST has no case of
    // its own and gets no offset, though it shows the IDD_WAIT template. WM_INITDIALOG has already
    // run inside CreateDialogParamA, so the centring uses the size fitted to the picture.
    POINT offset = ModelessOffset(templateNumber);
    CentreWindow(window, offset.x, offset.y);
    ShowWindow(window, SW_SHOW);
    // Paints at once, without waiting for the caller to pump messages.
    UpdateWindow(window);
    return window;
}

INT_PTR CALLBACK ModelessDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        SetCurrentDialog(dialog);
        SetForegroundWindow(dialog);
        TakeWaitCursor(dialog, AttachState(dialog));
        FitToPicture(dialog);
        return TRUE;
    case kMsgSetWindowText: {
        const char* text = reinterpret_cast<const char*>(lParam);
        SetControlText(dialog, static_cast<int>(wParam), text);
        // The flag is shared by all modeless windows: the first text goes to its control and also
        // becomes the caption, later ones go to their control alone.
        if (g_ModelessCaptionPending) {
            SetWindowTextA(dialog, text ? text : "");
            g_ModelessCaptionPending = false;
        }
        return TRUE;
    }
    case WM_MOUSEMOVE:
        // Windows can put the class cursor back as the mouse moves, so the wait cursor is set
        // again.
        if (IsWaitCursorOn()) SetCursor(GetWaitCursor());
        return TRUE;
    case WM_DESTROY:
        // Undoes the work of WM_INITDIALOG. The state is still read here, so this must come before
        // DetachState.
        GiveBackClassIconAndCursor(dialog, StateOf(dialog));
        DetachState(dialog);
        MakeReadOnlyWritable(dialog);
        // Hands the bring-to-front role back to the parent, so that the stored handle does not
        // stay on a destroyed window.
        SetCurrentDialog(GetParent(dialog));
        g_ModelessCaptionPending = true;
        return TRUE;
    default:
        return FALSE;
    }
}
