#include "app/dialogs.h"

#include <shellapi.h>

#include <cstring>
#include <initializer_list>
#include <new>

#include "app/chooser/chooser.h"
#include "app/dialogparts.h"
#include "app/listfill.h"
#include "app/pagedata.h"
#include "app/pages.h"
#include "app/res/resource.h"
#include "app/services/firstpage.h"
#include "app/services/msgbox.h"
#include "app/services/waitwindow.h"
#include "app/stage/mainwnd.h"
#include "app/stage/picture.h"
#include "infra/debugfile.h"
#include "infra/environment.h"
#include "infra/fileutil.h"
#include "infra/msglookup.h"
#include "infra/textutil.h"
#include "model/controllerinfo.h"
#include "model/ctrltypes.h"

namespace {

// Posted by a page to itself when it first becomes active: the focus goes where the user starts
// (FocusFirstUsableControl).
const UINT kMsgPlaceFirstFocus = WM_APP + 1;

// ---- Seams and state of the run

void SystemBeep() { MessageBeep(MB_OK); }

PageResponder g_PageResponder;
PageObserver g_PageObserver;
InfoObserver g_InfoObserver;
bool g_WindowsHidden;
Beeper g_Beep = SystemBeep;
ControllerReportShower g_ShowReport = ShowControllerReport;

// Shared by the list boxes and the links of the pages: deleted when a page closes, made again
// by the next page that asks for it (a list asks on every paint, so none keeps a deleted one).
HBRUSH g_ListBrush;
// The links start blue; a link whose target was started keeps a brown for the rest of the run.
const COLORREF kLinkFresh = RGB(0, 0, 150);
const COLORREF kLinkUsed = RGB(100, 50, 50);
COLORREF g_LinkColour[2] = {kLinkFresh, kLinkFresh};  // 1047, 1048

bool IsEditControl(HWND control)
{
    char name[16] = "";
    GetClassNameA(control, name, sizeof name);
    return CompareNoCase(name, "Edit") == 0;
}


bool IsChecked(HWND dialog, int control) { return IsDlgButtonChecked(dialog, control) == BST_CHECKED; }

HBRUSH ListBrush()
{
    if (!g_ListBrush) g_ListBrush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    return g_ListBrush;
}

void DeleteListBrush()
{
    if (g_ListBrush) DeleteObject(g_ListBrush);
    g_ListBrush = nullptr;
}

// ---- Opening a page: from the page data into the controls

// The product title: the display name of the setup card type.
void SetProductCaption(HWND dialog)
{
    if (!g_ControllerList) return;
    // Before setup.ini is read (the help of the command line) the title has no product name yet:
    // it would end in the blank that stands before the name.
    char caption[256];
    CopyText(caption, sizeof caption, GetCtrlDisplayName(g_ControllerList->GetSetupCardType()));
    for (size_t length = strlen(caption); length > 0 && caption[length - 1] == ' '; --length) caption[length - 1] = '\0';
    SetWindowTextA(dialog, caption);
}

void SetButtonTexts(HWND dialog)
{
    static const struct { int control, message; } kButtons[] = {
        {IDC_NEXT, 5530}, {IDC_CANCEL_PAGE, 5531}, {IDC_BROWSE, 5532}, {IDC_HELP_PAGE, 5529}, {IDC_BACK, 5528},
    };
    for (const auto& button : kButtons)
        if (GetDlgItem(dialog, button.control)) SetControlText(dialog, button.control, GetStringByID(button.message));
}

void ShowFreeTexts(HWND dialog)
{
    for (const PageText& entry : g_PageData.freeTexts)
        if (entry.control) SetControlText(dialog, entry.control, entry.text);
}

// The fields take no more than their entry of the page data holds, so reading them back never
// cuts what the user typed.
void ShowEditFields(HWND dialog)
{
    for (const PageText& entry : g_PageData.edits) {
        HWND field = GetDlgItem(dialog, entry.control);
        if (!field) continue;
        SendMessageA(field, EM_LIMITTEXT, kPageText - 1, 0);
        SetWindowTextA(field, entry.text);
    }
}

void CheckStoredRadios(HWND dialog)
{
    for (int group = 0; group < kRadioGroups; ++group) {
        int first = 0, last = 0;
        if (GetRadioGroupRange(group, &first, &last)) CheckRadioButton(dialog, first, last, g_PageData.radios[group]);
    }
}

void ShowGroupCaptions(HWND dialog)
{
    for (const PageText& entry : g_PageData.groupCaptions) SetControlText(dialog, entry.control, entry.text);
}

void ShowStaticTexts(HWND dialog)
{
    for (const PageText& entry : g_PageData.statics) SetControlText(dialog, entry.control, entry.text);
}

void ShowControllerNumber(HWND dialog)
{
    if (!g_ControllerList || !GetDlgItem(dialog, IDC_CONTROLLER_NUMBER)) return;
    char number[16];
    FormatText(number, sizeof number, "%d", g_ControllerList->AktController + 1);
    SetControlText(dialog, IDC_CONTROLLER_NUMBER, number);
}

// Read-only applies to edit fields; a read-only field shows no selection.
void ApplyControlStates(HWND dialog)
{
    for (const PageControlState& state : g_PageData.states) {
        HWND control = state.control ? GetDlgItem(dialog, state.control) : nullptr;
        if (!control) continue;
        EnableWindow(control, state.enabled);
        if (!state.visible) ShowWindow(control, SW_HIDE);
        if (state.readOnly && IsEditControl(control)) {
            SendMessageA(control, EM_SETREADONLY, TRUE, 0);
            SendMessageA(control, EM_SETSEL, static_cast<WPARAM>(-1), 0);
        }
    }
}


// The description list 1027 shows the text of the checked option 4001 to 4005 (5001 to 5005).
void ShowOptionDescription(HWND dialog, int option)
{
    HWND list = GetDlgItem(dialog, IDC_DESCRIPTION_LIST);
    if (!list || option < 4001 || option > 4005) return;
    FillWrappedList(list, GetPageStaticText(IDC_TEXT_FIRST + option - 4001));
}

void FillLists(HWND dialog)
{
    if (HWND list = GetDlgItem(dialog, IDC_TEXT_LIST)) FillWrappedList(list, GetPageStaticText(IDC_TEXT_FIFTH));
    if (HWND list = GetDlgItem(dialog, IDC_REPORT_LIST)) FillSeparatorList(list, g_PageData.report);
    if (GetDlgItem(dialog, IDC_CHECKBOX))
        CheckDlgButton(dialog, IDC_CHECKBOX, g_PageData.checkBox ? BST_CHECKED : BST_UNCHECKED);
    ShowOptionDescription(dialog, GetPageRadio(RadioOption));
}

// The file a link opens, joined into path (size bytes); false when it does not fit.
bool LinkTarget(int link, char* path, size_t size)
{
    if (link == IDC_LINK_PROGRAM)
        return g_ControllerList && JoinPath(g_ControllerList->szInstallPath, GetMessageText(5003), path, size);
    return JoinPath(GetProgramDir(), GetMessageText(5006), path, size) != nullptr;
}

bool LinkTargetExists(int link)
{
    char path[520];
    return LinkTarget(link, path, sizeof path) && FileExists(path, nullptr);
}

// The links are enabled only when their file is there, and are underlined in a font of the
// page's own (so that a page closing over another never takes the other's font away).
void PrepareLinks(HWND dialog, WindowState* state)
{
    HWND program = GetDlgItem(dialog, IDC_LINK_PROGRAM);
    HWND readme = GetDlgItem(dialog, IDC_LINK_README);
    if (program) EnableWindow(program, LinkTargetExists(IDC_LINK_PROGRAM));
    if (readme) {
        if (GetOsId() == WinNT351) {
            ShowWindow(readme, SW_HIDE);
        } else {
            SetWindowTextA(readme, GetStringByID(88));
            EnableWindow(readme, LinkTargetExists(IDC_LINK_README));
        }
    }
    if ((!program && !readme) || !state) return;
    LOGFONTA description;
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    if (!font || !GetObjectA(font, sizeof description, &description)) return;
    description.lfUnderline = TRUE;
    state->linkFont = CreateFontIndirectA(&description);
    if (!state->linkFont) return;
    for (HWND link : {program, readme})
        if (link) SendMessageA(link, WM_SETFONT, reinterpret_cast<WPARAM>(state->linkFont), FALSE);
}

// A control that can take the focus: enabled and not hidden (its own style bit: while the page
// opens the dialog itself is not visible yet).
bool IsUsable(HWND control)
{
    return control && IsWindowEnabled(control) && (GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE);
}

bool IsRadioButton(HWND control)
{
    LONG type = GetWindowLongA(control, GWL_STYLE) & BS_TYPEMASK;
    return type == BS_AUTORADIOBUTTON || type == BS_RADIOBUTTON;
}

// The first control of the page, in its order, that the test accepts and that can take the
// focus; null when there is none.
template <typename Accept>
HWND FirstUsableChild(HWND dialog, Accept accept)
{
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (IsUsable(child) && accept(child)) return child;
    return nullptr;
}

// The dialog manager gives the focus to the first tab stop before the page has disabled or
// hidden its controls, and a focus on a disabled control takes no key at all. The focus goes to
// what the user acts on: the checked radio button, else a field to type in, else Next, else the
// first control that takes the Tab key.
void FocusFirstUsableControl(HWND dialog)
{
    char name[16];
    HWND focus = FirstUsableChild(dialog, [&](HWND child) {
        GetClassNameA(child, name, sizeof name);
        return CompareNoCase(name, "Button") == 0 && IsRadioButton(child) &&
               SendMessageA(child, BM_GETCHECK, 0, 0) == BST_CHECKED;
    });
    if (!focus)
        focus = FirstUsableChild(dialog, [](HWND child) {
            return IsEditControl(child) && !(GetWindowLongA(child, GWL_STYLE) & ES_READONLY) &&
                   (GetWindowLongA(child, GWL_STYLE) & WS_TABSTOP);
        });
    if (!focus && IsUsable(GetDlgItem(dialog, IDC_NEXT))) focus = GetDlgItem(dialog, IDC_NEXT);
    if (!focus) focus = GetNextDlgTabItem(dialog, nullptr, FALSE);
    if (IsUsable(focus)) SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(focus), TRUE);
}

// Bringing a page to the front: every page but the first of the run.
void ComeForward(HWND dialog)
{
    if (TakeFirstPageMarker() == LaterPage) SetForegroundWindow(dialog);
    SetFocus(dialog);
}

void OpenPage(HWND dialog)
{
    WindowState* state = AttachState(dialog);
    // 1. The current dialog, to the front.
    SetCurrentDialog(dialog);
    ComeForward(dialog);
    // 2. Caption and place.
    SetProductCaption(dialog);
    CentreWindow(dialog, kPageOffset, 0);
    // 3. The page data into the controls.
    SetButtonTexts(dialog);
    ShowFreeTexts(dialog);
    ShowEditFields(dialog);
    CheckStoredRadios(dialog);
    ShowGroupCaptions(dialog);
    ShowStaticTexts(dialog);
    ShowControllerNumber(dialog);
    ApplyControlStates(dialog);
    // 4. Class icon and cursor.
    ReleaseDefaultPicture();
    TakeClassIcon(dialog, state);
    TakeWaitCursor(dialog, state);
    // 5. Lists, check box, description.
    FillLists(dialog);
    // 6. Links.
    PrepareLinks(dialog, state);
    // 7. Logo area.
    if (HWND area = GetDlgItem(dialog, IDC_LOGO_AREA)) {
        DebugLog().PrintLine("SubClassing!!!");
        SubclassLogoArea(area);
    }
    // 8. The keyboard's place.
    FocusFirstUsableControl(dialog);
}

// ---- Leaving a page: the user's input back into the page data

void ReadRadios(HWND dialog)
{
    for (int group = 0; group < kRadioGroups; ++group) {
        int first = 0, last = 0;
        if (!GetRadioGroupRange(group, &first, &last)) continue;
        bool onPage = false;
        int checked = 0;
        for (int control = first; control <= last && !checked; ++control) {
            if (!GetDlgItem(dialog, control)) continue;
            onPage = true;
            if (IsChecked(dialog, control)) checked = control;
        }
        // A group that the page does not show keeps its selection for the pages that do.
        if (!onPage) continue;
        if (checked)
            SetPageRadio(checked);
        else
            ClearPageRadio(static_cast<RadioGroup>(group));
    }
}

void ReadInput(HWND dialog)
{
    for (PageText& entry : g_PageData.edits) {
        HWND field = GetDlgItem(dialog, entry.control);
        if (field) GetWindowTextA(field, entry.text, sizeof entry.text);
    }
    ReadRadios(dialog);
    if (GetDlgItem(dialog, IDC_CHECKBOX)) g_PageData.checkBox = IsChecked(dialog, IDC_CHECKBOX);
}

void LeavePage(HWND dialog, int result)
{
    if (result == IDC_NEXT || result == IDC_BACK) ReadInput(dialog);
    MakeReadOnlyWritable(dialog);
    EndDialog(dialog, result);
}

// Cancel asks first on a page that offers it; a page without a Cancel button (Escape, the
// close box) is left at once.
void CancelPage(HWND dialog)
{
    if (GetDlgItem(dialog, IDC_CANCEL_PAGE) && AskCancelSetup(dialog) != IDYES) return;
    LeavePage(dialog, IDC_CANCEL_PAGE);
}

// The chooser clears the page data for its own texts: the page's data (its read-only states,
// its help message) comes back afterwards, so that leaving the page and F1 still work on it.
void BrowseForPath(HWND dialog)
{
    char start[kPageText] = "";
    GetDlgItemTextA(dialog, IDC_EDIT_PATH, start, sizeof start);
    PageData pageData = g_PageData;
    SetPageEditText(IDC_EDIT_THIRD, start);
    int result = ChooseDirectory(dialog);
    char chosen[kPageText] = "";
    CopyText(chosen, sizeof chosen, GetPageEditText(IDC_EDIT_THIRD));
    g_PageData = pageData;
    SetCurrentDialog(dialog);
    if (result == IDOK) SetControlText(dialog, IDC_EDIT_PATH, chosen);
}

int CheckedController(HWND dialog)
{
    for (int control = IDC_RADIO_CONTROLLER1; control <= IDC_RADIO_CONTROLLER4; ++control)
        if (IsChecked(dialog, control)) return control - IDC_RADIO_CONTROLLER1;
    return -1;
}

// The report of the checked controller; the new-controller choice has none.
void ShowInfo(HWND dialog)
{
    int index = IsChecked(dialog, IDC_RADIO_NEW_CONTROLLER) ? -1 : CheckedController(dialog);
    if (index < 0) {
        g_Beep();
        return;
    }
    int helpMessage = g_PageData.helpMessage;
    if (g_InfoObserver) g_InfoObserver(index);
    g_ShowReport(dialog, index, false);
    SetCurrentDialog(dialog);
    SetHelpMessage(helpMessage);
}

void ControllerChosen(HWND dialog, int control)
{
    HWND info = GetDlgItem(dialog, IDC_INFO);
    if (!info) return;
    if (control == IDC_RADIO_NEW_CONTROLLER) {
        if (IsChecked(dialog, control)) EnableWindow(info, FALSE);
    } else if (CheckedController(dialog) >= 0) {
        EnableWindow(info, TRUE);
    }
}

void FollowLink(HWND dialog, int link)
{
    char path[520];
    if (!LinkTarget(link, path, sizeof path) || !FileExists(path, nullptr)) {
        g_Beep();
        return;
    }
    if (!RunProgram(dialog, path)) return;
    g_LinkColour[link - IDC_LINK_PROGRAM] = kLinkUsed;
    InvalidateRect(GetDlgItem(dialog, link), nullptr, TRUE);
}

// A radio button that the user clicked (or chose with its access key or the arrow keys) is the
// only one checked in its group. The automatic radio button clears only the buttons of its group
// that it can reach, which leaves out the disabled and hidden ones: a disabled button that the
// page checked (the current controller that is not installed) would stay checked beside the
// click, and be read back instead of it.
void CheckClickedRadioAlone(HWND dialog, int control)
{
    int group = RadioGroupOf(control);
    int first = 0, last = 0;
    if (group < 0 || !GetRadioGroupRange(group, &first, &last) || !IsChecked(dialog, control)) return;
    for (int other = first; other <= last; ++other)
        if (other != control && GetDlgItem(dialog, other)) CheckDlgButton(dialog, other, BST_UNCHECKED);
}

bool OnCommand(HWND dialog, int control, int notification)
{
    if (notification != BN_CLICKED) return false;  // STN_CLICKED of the links is the same code
    CheckClickedRadioAlone(dialog, control);
    switch (control) {
    case IDC_NEXT:
    case IDC_BACK: LeavePage(dialog, control); return true;
    case IDC_CANCEL_PAGE: CancelPage(dialog); return true;
    case IDC_BROWSE: BrowseForPath(dialog); return true;
    case IDC_INFO: ShowInfo(dialog); return true;
    case IDC_HELP_PAGE: ShowHelp(dialog, 600); return true;
    case IDC_LINK_PROGRAM:
    case IDC_LINK_README: FollowLink(dialog, control); return true;
    default: break;
    }
    if (control >= IDC_RADIO_CONTROLLER1 && control <= IDC_RADIO_NEW_CONTROLLER) {
        ControllerChosen(dialog, control);
        return true;
    }
    if (control >= 4001 && control <= 4005) {
        ShowOptionDescription(dialog, control);
        return true;
    }
    return false;
}

// ---- Painting

// Drawn over a control after the control has painted itself, so that it stays on top.
void PaintPageIcon(HWND dialog)
{
    HWND control = GetDlgItem(dialog, IDC_PAGE_ICON);
    if (!g_PageData.pageIcon || !control) return;
    UpdateWindow(control);
    if (HDC dc = GetDC(control)) {
        DrawIcon(dc, 0, 0, LoadIconA(Instance(), MAKEINTRESOURCEA(IDI_PAGE)));
        ReleaseDC(control, dc);
    }
}

void RemoveEditSelections(HWND dialog)
{
    for (int control : {IDC_EDIT_PATH, IDC_EDIT_SECOND})
        if (HWND field = GetDlgItem(dialog, control)) SendMessageA(field, EM_SETSEL, static_cast<WPARAM>(-1), 0);
}

// A marker shows the State of its controller record: Disabled or New. A hidden marker (the COM
// port page hides them) shows nothing.
void PaintStateMarkers(HWND dialog)
{
    if (!g_ControllerList) return;
    int slots = g_ControllerList->GetNumOfCtrlSlots();
    for (int slot = 0; slot < slots && slot < 4; ++slot) {
        HWND marker = GetDlgItem(dialog, IDC_STATE_MARKER1 + slot);
        if (!marker || !IsWindowVisible(marker)) continue;
        int state = g_ControllerList->CurrentCards[slot].State;
        int bitmap = state == StateDisabled ? IDB_STATE_DISABLED : state == StateNew ? IDB_STATE_NEW : 0;
        if (!bitmap) continue;
        UpdateWindow(marker);
        DrawResourceBitmapCentred(marker, bitmap);
    }
}

void PaintPage(HWND dialog)
{
    PAINTSTRUCT paint;
    BeginPaint(dialog, &paint);
    EndPaint(dialog, &paint);
    PaintPageIcon(dialog);
    RemoveEditSelections(dialog);
    PaintStateMarkers(dialog);
}

INT_PTR ListColours(HDC dc, HWND list)
{
    int control = GetDlgCtrlID(list);
    if (control != IDC_TEXT_LIST && control != IDC_DESCRIPTION_LIST && control != IDC_REPORT_LIST) return FALSE;
    SetBkMode(dc, TRANSPARENT);
    return reinterpret_cast<INT_PTR>(ListBrush());
}

INT_PTR LinkColours(HDC dc, HWND link)
{
    int control = GetDlgCtrlID(link);
    if (control != IDC_LINK_PROGRAM && control != IDC_LINK_README) return FALSE;
    SetTextColor(dc, g_LinkColour[control - IDC_LINK_PROGRAM]);
    SetBkMode(dc, TRANSPARENT);
    return reinterpret_cast<INT_PTR>(ListBrush());
}

// The hand over a link that can be clicked.
bool ShowLinkCursor(HWND dialog, HWND under)
{
    int control = under && under != dialog ? GetDlgCtrlID(under) : 0;
    if (control != IDC_LINK_PROGRAM && control != IDC_LINK_README) return false;
    if (!IsWindowEnabled(under) || !IsWindowVisible(under)) return false;
    static HCURSOR hand = LoadCursorA(Instance(), MAKEINTRESOURCEA(IDCUR_HAND));
    if (!hand) return false;
    SetCursor(hand);
    SetWindowLongPtrA(dialog, DWLP_MSGRESULT, TRUE);
    return true;
}

void ClosePage(HWND dialog)
{
    WindowState* state = StateOf(dialog);
    GiveBackClassIconAndCursor(dialog, state);
    if (state && state->linkFont) DeleteObject(state->linkFont);
    DetachState(dialog);
    DeleteListBrush();
    HWND parent = GetParent(dialog);
    SetCurrentDialog(parent);
    if (parent) PostMessageA(parent, WM_QUERYNEWPALETTE, 0, 0);
    ReleaseDefaultPicture();
}

}  // namespace

// ---- The parts that the wizard's dialogs share (app/dialogparts.h)

HINSTANCE Instance() { return GetModuleHandleA(nullptr); }

WindowState* StateOf(HWND dialog) { return reinterpret_cast<WindowState*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

WindowState* AttachState(HWND dialog)
{
    WindowState* state = new (std::nothrow) WindowState;
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
    return state;
}

void DetachState(HWND dialog)
{
    delete StateOf(dialog);
    SetWindowLongPtrA(dialog, DWLP_USER, 0);
}

void SetControlText(HWND dialog, int control, const char* text)
{
    if (HWND window = GetDlgItem(dialog, control)) SetWindowTextA(window, text ? text : "");
}

void MakeReadOnlyWritable(HWND dialog)
{
    for (const PageControlState& state : g_PageData.states) {
        HWND control = state.control && state.readOnly ? GetDlgItem(dialog, state.control) : nullptr;
        if (control && IsEditControl(control)) SendMessageA(control, EM_SETREADONLY, FALSE, 0);
    }
}

void TakeClassIcon(HWND dialog, WindowState* state)
{
    HICON icon = LoadIconA(Instance(), MAKEINTRESOURCEA(IDI_SETUP));
    HICON previous = reinterpret_cast<HICON>(SetClassLongPtrA(dialog, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon)));
    if (state) {
        state->classIcon = previous;
        state->iconTaken = true;
    }
}

void TakeWaitCursor(HWND dialog, WindowState* state)
{
    if (!IsWaitCursorOn()) return;
    HCURSOR previous =
        reinterpret_cast<HCURSOR>(SetClassLongPtrA(dialog, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(GetWaitCursor())));
    if (state) {
        state->classCursor = previous;
        state->cursorTaken = true;
    }
}

void GiveBackClassIconAndCursor(HWND dialog, const WindowState* state)
{
    if (!state) return;
    if (state->iconTaken) SetClassLongPtrA(dialog, GCLP_HICON, reinterpret_cast<LONG_PTR>(state->classIcon));
    if (state->cursorTaken) SetClassLongPtrA(dialog, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(state->classCursor));
}

// ---- Pages

PageResponder SetPageResponder(PageResponder responder)
{
    PageResponder previous = g_PageResponder;
    g_PageResponder = responder;
    return previous;
}

Beeper SetBeeper(Beeper beeper)
{
    Beeper previous = g_Beep;
    g_Beep = beeper ? beeper : SystemBeep;
    return previous;
}

ControllerReportShower SetControllerReportShower(ControllerReportShower shower)
{
    ControllerReportShower previous = g_ShowReport;
    g_ShowReport = shower ? shower : ShowControllerReport;
    return previous;
}

ControllerReportShower CurrentControllerReportShower() { return g_ShowReport; }

PageResponder CurrentPageResponder() { return g_PageResponder; }

PageObserver SetPageObserver(PageObserver observer)
{
    PageObserver previous = g_PageObserver;
    g_PageObserver = observer;
    return previous;
}

void NotifyPageObserver(const char* name, int templateNumber, int result)
{
    if (g_PageObserver) g_PageObserver(name, templateNumber, result);
}

InfoObserver SetInfoObserver(InfoObserver observer)
{
    InfoObserver previous = g_InfoObserver;
    g_InfoObserver = observer;
    return previous;
}

void SetWindowsHidden(bool hidden) { g_WindowsHidden = hidden; }
bool AreWindowsHidden() { return g_WindowsHidden; }

void ShowCaptionAndTexts(HWND dialog)
{
    SetProductCaption(dialog);
    SetButtonTexts(dialog);
    ShowFreeTexts(dialog);
}

void MakeControlsWritable(HWND dialog) { MakeReadOnlyWritable(dialog); }

void DialogBeep() { g_Beep(); }

int LogPageResult(int result)
{
    switch (result) {
    case IDOK:     DebugLog().PrintLine("ok"); break;
    case IDCANCEL: DebugLog().PrintLine("cancel"); break;
    case IDC_BACK: DebugLog().PrintLine("back"); break;
    default:       break;
    }
    return result;
}

// A page that cannot be shown ends the sequence with -1 (also for an unusable parent, where the
// system answers 0, which no page gives).
int ShowPage(const char* name, int templateNumber, HWND parent)
{
    if (g_PageResponder) return g_PageResponder(name, templateNumber, parent);
    INT_PTR result = DialogBoxParamA(Instance(), MAKEINTRESOURCEA(templateNumber), parent, WizardDlgProc, 0);
    if (result <= 0) {
        DebugLog().PrintLine("ShowPage '%s' %d: dialog cannot be created (error %lu)", name ? name : "", templateNumber,
                             GetLastError());
        return -1;
    }
    NotifyPageObserver(name, templateNumber, static_cast<int>(result));
    return static_cast<int>(result);
}

INT_PTR CALLBACK WizardDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        OpenPage(dialog);
        return FALSE;  // the focus is set
    case WM_COMMAND:
        return OnCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_PAINT:
        PaintPage(dialog);
        return TRUE;
    case WM_HELP:
        ShowHelp(dialog, 0);
        return TRUE;
    case WM_CTLCOLORLISTBOX:
        return ListColours(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_CTLCOLORSTATIC:
        return LinkColours(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_SETCURSOR:
        return ShowLinkCursor(dialog, reinterpret_cast<HWND>(wParam));
    case WM_MOUSEMOVE:
        if (IsWaitCursorOn()) SetCursor(GetWaitCursor());
        return TRUE;
    case kMsgBringToFront:
        SetForegroundWindow(dialog);
        KeepOwnedWindowsAboveOwner(dialog);
        SetFocus(dialog);
        return TRUE;
    case WM_WINDOWPOSCHANGED:
        // Brought to the foreground as it was shown: the logo windows back above the stage.
        if (reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_SHOWWINDOW) KeepOwnedWindowsAboveOwner(dialog);
        return FALSE;
    case WM_ACTIVATE:
        // The first time the page becomes active the system gives the focus to its first control
        // (after this procedure has seen the message): the focus goes where the user starts
        // right after that.
        if (LOWORD(wParam) != WA_INACTIVE) {
            WindowState* state = StateOf(dialog);
            if (state && !state->firstFocusPlaced) {
                state->firstFocusPlaced = true;
                PostMessageA(dialog, kMsgPlaceFirstFocus, 0, 0);
            }
        }
        return FALSE;
    case kMsgPlaceFirstFocus:
        FocusFirstUsableControl(dialog);
        return TRUE;
    case WM_DESTROY:
        ClosePage(dialog);
        return TRUE;
    default:
        return FALSE;
    }
}

// ---- Help

// A help text whose lines hold a tab (the switches of the command line, each with its text) gets
// one tab stop, right of the widest part before a tab: the texts stand aligned whatever the
// font and the language.
static void AlignTabStops(HWND dialog, int control, const char* text)
{
    HWND edit = GetDlgItem(dialog, control);
    HDC dc = edit ? GetDC(edit) : nullptr;
    if (!dc) return;
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(edit, WM_GETFONT, 0, 0)));
    int widest = 0;
    for (const char* line = text; line && *line;) {
        const char* end = strchr(line, '\n');
        size_t length = end ? static_cast<size_t>(end - line) : strlen(line);
        const char* tab = static_cast<const char*>(memchr(line, '\t', length));
        SIZE size;
        if (tab && GetTextExtentPoint32A(dc, line, static_cast<int>(tab - line), &size) && size.cx > widest) widest = size.cx;
        line = end ? end + 1 : nullptr;
    }
    SelectObject(dc, old);
    ReleaseDC(edit, dc);
    if (widest == 0) return;
    // Tab stops are given in dialog template units: four to the average character width.
    RECT units = {0, 0, 4, 8};
    MapDialogRect(dialog, &units);
    int stop = units.right > 0 ? (widest + 8) * 4 / units.right + 1 : 0;
    if (stop > 0) SendMessageA(edit, EM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
}

int ShowHelp(HWND parent, int number)
{
    DebugLog().PrintLine("ShowHelp %d", number);
    int shown = number ? number : g_PageData.helpMessage ? g_PageData.helpMessage : 600;
    if (g_WindowsHidden) {
        DebugLog().PrintLine("ShowHelp %d: ohne Fenster nicht gezeigt", shown);
        return IDOK;
    }
    INT_PTR result = DialogBoxParamA(Instance(), MAKEINTRESOURCEA(IDD_HELP), parent, HelpDlgProc, shown);
    if (result <= 0) {
        DebugLog().PrintLine("ShowHelp %d: dialog cannot be created (error %lu)", shown, GetLastError());
        return -1;
    }
    return static_cast<int>(result);
}

INT_PTR CALLBACK HelpDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        SetCurrentDialog(dialog);
        TakeClassIcon(dialog, nullptr);
        SetForegroundWindow(dialog);
        SetFocus(dialog);
        SetProductCaption(dialog);
        CentreWindow(dialog, kPageOffset, 0);
        SetButtonTexts(dialog);
        AlignTabStops(dialog, IDC_EDIT_PATH, GetStringByID(static_cast<unsigned>(lParam)));
        SetControlText(dialog, IDC_EDIT_PATH, GetStringByID(static_cast<unsigned>(lParam)));
        ShowStaticTexts(dialog);  // the header of the page the help is for
        ApplyControlStates(dialog);
        return FALSE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    case WM_HELP:
        g_Beep();  // no help on the help
        return TRUE;
    case WM_PAINT:
        RemoveEditSelections(dialog);
        return FALSE;  // and the dialog paints itself
    case WM_DESTROY:
        SetCurrentDialog(GetParent(dialog));
        return TRUE;
    default:
        return FALSE;
    }
}

// ---- The launcher of the links

bool RunProgram(HWND owner, const char* file)
{
    DebugLog().PrintLine("RunProgram '%s'", file ? file : "");
    HINSTANCE result = ShellExecuteA(owner, "open", file, nullptr, nullptr, SW_SHOWNORMAL);
    if (reinterpret_cast<INT_PTR>(result) > 32) return true;
    for (int beep = 0; beep < 3; ++beep) g_Beep();
    return false;
}
