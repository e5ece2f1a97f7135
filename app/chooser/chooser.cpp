// The directory chooser: the dialog around the moves of choosermove.h. One chooser is open at
// a time (it is modal), so its pictures, brushes and hook live in one state of this file, which
// exists from the first item measurement (before the dialog's initialisation) to its end.
#include "app/chooser/chooser.h"

#include <commctrl.h>

#include <string>
#include <vector>

#include "app/chooser/choosermove.h"
#include "app/chooser/choosertree.h"
#include "app/dialogs.h"
#include "app/pagedata.h"
#include "app/res/resource.h"
#include "app/services/msgbox.h"
#include "app/stage/gdiguards.h"
#include "app/stage/mainwnd.h"
#include "infra/debugfile.h"
#include "infra/msglookup.h"

namespace {

const int kChooserOffset = -145;     // beside the logos, like the pages
const int kPictureSize = 16;
const int kPictureLeft = 2;          // the picture's place in an item
const int kPictureTop = 1;
const int kTextGap = 5;              // between picture and text
const int kIndentPerBlank = 5;       // a tree entry moves right by this per blank
const int kHelpButtonMessage = 600;
const int kChooserHelpMessage = 614;

// ---- Guards for what the chooser creates

class ImageList {
public:
    ImageList() = default;
    ~ImageList() { Reset(); }
    ImageList(const ImageList&) = delete;
    ImageList& operator=(const ImageList&) = delete;
    void Reset(HIMAGELIST list = nullptr)
    {
        if (m_List) ImageList_Destroy(m_List);
        m_List = list;
    }
    HIMAGELIST Get() const { return m_List; }
private:
    HIMAGELIST m_List = nullptr;
};

class MessageFilterHook {
public:
    MessageFilterHook() = default;
    ~MessageFilterHook() { Remove(); }
    MessageFilterHook(const MessageFilterHook&) = delete;
    MessageFilterHook& operator=(const MessageFilterHook&) = delete;
    bool Install(HOOKPROC procedure)
    {
        Remove();
        m_Hook = SetWindowsHookExA(WH_MSGFILTER, procedure, nullptr, GetCurrentThreadId());
        return m_Hook != nullptr;
    }
    void Remove()
    {
        if (m_Hook) UnhookWindowsHookEx(m_Hook);
        m_Hook = nullptr;
    }
    HHOOK Get() const { return m_Hook; }
private:
    HHOOK m_Hook = nullptr;
};

// ---- The state of the open chooser

struct ChooserState {
    HWND dialog = nullptr;
    HWND parent = nullptr;
    ImageList drivePictures;
    ImageList treePictures;
    GdiObject<HBRUSH> highlightBrush;
    GdiObject<HBRUSH> windowBrush;
    bool picturesTried = false;
    bool picturesFailed = false;
    int itemHeight = kPictureSize + 2;
    MessageFilterHook hook;
    bool lastDriveFailed = false;  // the failure flag of a move to a drive
};

ChooserState* g_Chooser = nullptr;

HINSTANCE Instance() { return GetModuleHandleA(nullptr); }

// ---- Pictures and brushes, made at the first item measurement

bool AddPicture(HIMAGELIST list, int bitmapNumber)
{
    GdiObject<HBITMAP> bitmap(static_cast<HBITMAP>(
        LoadImageA(Instance(), MAKEINTRESOURCEA(bitmapNumber), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR)));
    if (!bitmap.Get()) {
        DebugLog().PrintLine("ChooseDirectory: Bild %d fehlt", bitmapNumber);
        return false;
    }
    return ImageList_AddMasked(list, bitmap.Get(), RGB(255, 255, 255)) >= 0;
}

// The pictures in the order of their indexes: drives by DrivePicture, tree levels 0, 1, 2.
bool MakePictureList(ImageList& list, const int* bitmaps, int count)
{
    list.Reset(ImageList_Create(kPictureSize, kPictureSize, ILC_COLOR24 | ILC_MASK, count, 0));
    if (!list.Get()) return false;
    for (int i = 0; i < count; ++i)
        if (!AddPicture(list.Get(), bitmaps[i])) return false;
    return true;
}

int BoldHelvTextHeight(HWND window)
{
    WindowDc dc(window);
    if (!dc.Get()) return 0;
    GdiObject<HFONT> font(CreateFontA(-MulDiv(12, GetDeviceCaps(dc.Get(), LOGPIXELSY), 72), 0, 0, 0, FW_BOLD, FALSE,
                                      FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                      DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Helv"));
    Selected selected(dc.Get(), font.Get());
    TEXTMETRICA metrics;
    return GetTextMetricsA(dc.Get(), &metrics) ? metrics.tmHeight : 0;
}

bool MakePictures(ChooserState& state, HWND window)
{
    static const int kDriveBitmaps[] = {IDB_DRIVE_FIXED, IDB_DRIVE_CDROM, IDB_DRIVE_REMOVABLE, IDB_DRIVE_NETWORK};
    static const int kTreeBitmaps[] = {IDB_TREE_CURRENT, IDB_TREE_OPEN, IDB_TREE_SUB};
    if (!MakePictureList(state.drivePictures, kDriveBitmaps, 4)) return false;
    if (!MakePictureList(state.treePictures, kTreeBitmaps, 3)) return false;
    state.highlightBrush.Reset(CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT)));
    state.windowBrush.Reset(CreateSolidBrush(GetSysColor(COLOR_WINDOW)));
    if (!state.highlightBrush.Get() || !state.windowBrush.Get()) return false;
    int textHeight = BoldHelvTextHeight(window);
    state.itemHeight = textHeight > kPictureSize + 2 ? textHeight : kPictureSize + 2;
    return true;
}

void MeasureItem(HWND dialog, MEASUREITEMSTRUCT* item)
{
    ChooserState* state = g_Chooser;
    if (!state) return;
    if (!state->picturesTried) {
        state->picturesTried = true;
        state->picturesFailed = !MakePictures(*state, dialog);
        if (state->picturesFailed) DebugLog().PrintLine("ChooseDirectory: Bilder nicht erzeugt");
    }
    item->itemHeight = static_cast<UINT>(state->itemHeight);
}

// ---- Drawing an item: background, picture, text, focus frame

void DrawItem(const DRAWITEMSTRUCT* item, HIMAGELIST pictures, int picture, int indent, const std::string& text)
{
    ChooserState* state = g_Chooser;
    if (!state || item->itemID == static_cast<UINT>(-1)) return;
    bool selected = (item->itemState & ODS_SELECTED) != 0;
    HDC dc = item->hDC;
    RECT area = item->rcItem;
    FillRect(dc, &area, selected ? state->highlightBrush.Get() : state->windowBrush.Get());
    int x = area.left + kPictureLeft + indent;
    if (pictures && picture >= 0) ImageList_Draw(pictures, picture, dc, x, area.top + kPictureTop, ILD_TRANSPARENT);
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldColour = SetTextColor(dc, selected ? RGB(255, 255, 255) : RGB(0, 0, 0));
    RECT textArea = area;
    textArea.left = x + kPictureSize + kTextGap;
    DrawTextA(dc, text.c_str(), -1, &textArea, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    if (item->itemState & ODS_FOCUS) DrawFocusRect(dc, &area);
}

std::string ItemText(HWND control, bool isComboBox, UINT index)
{
    UINT getLength = isComboBox ? CB_GETLBTEXTLEN : LB_GETTEXTLEN;
    UINT getText = isComboBox ? CB_GETLBTEXT : LB_GETTEXT;
    LRESULT length = SendMessageA(control, getLength, index, 0);
    if (length <= 0) return std::string();
    std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
    SendMessageA(control, getText, index, reinterpret_cast<LPARAM>(text.data()));
    return text.data();
}

void DrawTreeItem(const DRAWITEMSTRUCT* item)
{
    std::string entry = ItemText(item->hwndItem, false, item->itemID);
    char level = TreeEntryLevel(entry);
    int picture = level >= kTreeLevelCurrent && level <= kTreeLevelBelow ? level - kTreeLevelCurrent : -1;
    DrawItem(item, g_Chooser->treePictures.Get(), picture, kIndentPerBlank * TreeEntryDepth(entry), TreeEntryName(entry));
}

void DrawDriveItem(const DRAWITEMSTRUCT* item)
{
    std::string text = ItemText(item->hwndItem, true, item->itemID);
    DrawItem(item, g_Chooser->drivePictures.Get(), static_cast<int>(item->itemData), 0, text);
}

// ---- The tree and the drive list

std::vector<std::string> TreeOf(HWND dialog)
{
    std::vector<std::string> tree;
    HWND list = GetDlgItem(dialog, IDC_CHOOSER_TREE);
    LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) tree.push_back(ItemText(list, false, static_cast<UINT>(i)));
    return tree;
}

// The subdirectory names as "[name]" in the scratch list, as the system's directory listing
// gives them; the tree takes them from there.
std::vector<std::string> FillScratchList(HWND dialog)
{
    HWND scratch = GetDlgItem(dialog, IDC_CHOOSER_SCRATCH);
    SendMessageA(scratch, LB_RESETCONTENT, 0, 0);
    std::vector<std::string> names = ReadSubdirectories();
    for (const std::string& name : names) {
        std::string bracketed = "[" + name + "]";
        SendMessageA(scratch, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(bracketed.c_str()));
    }
    return names;
}

// RefreshTree: the tree of the current directory; with setField the path field shows it.
void RefreshTree(HWND dialog, bool setField)
{
    std::vector<std::string> names = FillScratchList(dialog);
    std::string current = CurrentDirectoryText();
    if (setField) SetDlgItemTextA(dialog, IDC_EDIT_THIRD, current.c_str());
    HWND list = GetDlgItem(dialog, IDC_CHOOSER_TREE);
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (const std::string& entry : BuildTreeEntries(current, names))
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

void SelectCurrentTreeEntry(HWND dialog)
{
    int index = FirstSubdirectoryEntry(TreeOf(dialog));
    SendDlgItemMessageA(dialog, IDC_CHOOSER_TREE, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

int DriveIndexOf(HWND dialog, const std::string& drive)
{
    HWND list = GetDlgItem(dialog, IDC_CHOOSER_DRIVES);
    LRESULT count = SendMessageA(list, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
        if (DriveOfPath(ItemText(list, true, static_cast<UINT>(i)).c_str()) == drive) return static_cast<int>(i);
    return -1;
}

void SetDriveEntry(HWND list, int index, const std::string& root)
{
    std::string text = DriveEntryText(root.c_str());
    int picture = DrivePictureOf(GetDriveTypeA(root.c_str()));
    if (index >= 0) SendMessageA(list, CB_DELETESTRING, static_cast<WPARAM>(index), 0);
    LRESULT at = SendMessageA(list, CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.c_str()));
    if (at >= 0) SendMessageA(list, CB_SETITEMDATA, static_cast<WPARAM>(at), picture);
}

void FillDriveList(HWND dialog)
{
    HWND list = GetDlgItem(dialog, IDC_CHOOSER_DRIVES);
    SendMessageA(list, CB_RESETCONTENT, 0, 0);
    for (const std::string& root : ListDriveRoots()) SetDriveEntry(list, -1, root);
}

void SelectCurrentDrive(HWND dialog)
{
    int index = DriveIndexOf(dialog, DriveOfPath(CurrentDirectoryText().c_str()));
    SendDlgItemMessageA(dialog, IDC_CHOOSER_DRIVES, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// After a move: the tree of where the chooser stands, its entry and its drive selected.
void ShowWhereWeStand(HWND dialog)
{
    RefreshTree(dialog, true);
    SelectCurrentTreeEntry(dialog);
    SelectCurrentDrive(dialog);
}

// ---- The moves

void GoToSelectedTreeEntry(HWND dialog)
{
    LRESULT selected = SendDlgItemMessageA(dialog, IDC_CHOOSER_TREE, LB_GETCURSEL, 0, 0);
    if (selected == LB_ERR) return;
    std::vector<std::string> tree = TreeOf(dialog);
    std::string name = TreeEntryName(tree[static_cast<size_t>(selected)]);
    if (name.find(':') != std::string::npos) {
        // The root entry names its drive.
        GoToDrive(dialog, name.c_str(), &g_Chooser->lastDriveFailed, nullptr);
    } else {
        GoToTreeName(tree, static_cast<int>(selected));
    }
    ShowWhereWeStand(dialog);
}

void GoToSelectedDrive(HWND dialog)
{
    HWND list = GetDlgItem(dialog, IDC_CHOOSER_DRIVES);
    LRESULT selected = SendMessageA(list, CB_GETCURSEL, 0, 0);
    if (selected == CB_ERR) return;
    std::string drive = DriveOfPath(ItemText(list, true, static_cast<UINT>(selected)).c_str());
    GoToDrive(dialog, drive.c_str(), &g_Chooser->lastDriveFailed, [&] {
        SetDriveEntry(list, static_cast<int>(selected), drive + "\\");
    });
    ShowWhereWeStand(dialog);
}

std::string FieldText(HWND dialog)
{
    HWND field = GetDlgItem(dialog, IDC_EDIT_THIRD);
    std::vector<char> text(static_cast<size_t>(GetWindowTextLengthA(field)) + 1, '\0');
    GetWindowTextA(field, text.data(), static_cast<int>(text.size()));
    return text.data();
}

void EnterFieldPath(HWND dialog)
{
    TypedPathOutcome outcome = EnterTypedPath(dialog, FieldText(dialog).c_str());
    // A refused path stays in the field for the user to mend; otherwise the field shows where
    // the chooser stands.
    RefreshTree(dialog, outcome != TypedPathOutcome::Refused);
    SelectCurrentTreeEntry(dialog);
    SelectCurrentDrive(dialog);
}

void TakeChosenPath(HWND dialog)
{
    std::string path = FieldText(dialog);
    if (path.size() >= kPageText) {
        // More than the page's path field can hold: taking it would cut it.
        DebugLog().PrintLine("ChooseDirectory: Pfad zu lang");
        DialogBeep();
        return;
    }
    if (!AcceptChosenPath(dialog, path.c_str())) return;
    SetPageEditText(IDC_EDIT_THIRD, path.c_str());
    EndDialog(dialog, IDOK);
}

// ---- The message filter: Enter in the path field or in the tree

LRESULT CALLBACK FilterEnterKey(int code, WPARAM wParam, LPARAM lParam)
{
    ChooserState* state = g_Chooser;
    const MSG* message = reinterpret_cast<const MSG*>(lParam);
    if (state && state->dialog && code == MSGF_DIALOGBOX && message->message == WM_KEYDOWN &&
        message->wParam == VK_RETURN) {
        if (message->hwnd == GetDlgItem(state->dialog, IDC_EDIT_THIRD)) {
            PostMessageA(state->dialog, kMsgPathEntered, 0, 0);
            return TRUE;
        }
        if (message->hwnd == GetDlgItem(state->dialog, IDC_CHOOSER_TREE)) {
            PostMessageA(state->dialog, kMsgTreeEntered, 0, 0);
            return TRUE;
        }
    }
    return CallNextHookEx(state ? state->hook.Get() : nullptr, code, wParam, lParam);
}

// ---- Opening and closing

void ShowTexts(HWND dialog)
{
    ShowCaptionAndTexts(dialog);
    for (int control = IDC_TEXT_TITLE; control <= IDC_TEXT_THIRD; ++control)
        SetDlgItemTextA(dialog, control, GetPageStaticText(control));
    SendDlgItemMessageA(dialog, IDC_EDIT_THIRD, EM_LIMITTEXT, kPageText - 1, 0);
    SetDlgItemTextA(dialog, IDC_EDIT_THIRD, GetPageEditText(IDC_EDIT_THIRD));
}

// False when the chooser cannot be shown (its pictures could not be made).
bool OpenChooser(HWND dialog)
{
    ChooserState& state = *g_Chooser;
    state.dialog = dialog;
    SetCurrentDialog(dialog);
    if (state.picturesFailed) return false;
    // 1. To the front, caption, place, texts.
    SetForegroundWindow(dialog);
    SetFocus(dialog);
    CentreWindow(dialog, kChooserOffset, 0);
    ShowTexts(dialog);
    // 2. Where to start.
    if (!EnterStartPath(GetPageEditText(IDC_EDIT_THIRD)))
        DebugLog().PrintLine("ChooseDirectory: Startpfad '%s' nicht betretbar", GetPageEditText(IDC_EDIT_THIRD));
    // 3. The tree (the field keeps the start text), the drives.
    RefreshTree(dialog, false);
    SelectCurrentTreeEntry(dialog);
    FillDriveList(dialog);
    SelectCurrentDrive(dialog);
    // 4. Enter in the path field and in the tree.
    if (!state.hook.Install(FilterEnterKey)) DebugLog().PrintLine("ChooseDirectory: kein Nachrichtenfilter");
    return true;
}

void CloseChooser()
{
    ChooserState* state = g_Chooser;
    if (!state) return;
    state->hook.Remove();
    SetCurrentDialog(state->parent);
}

bool OnCommand(HWND dialog, int control, int notification)
{
    switch (control) {
    case IDOK:
        TakeChosenPath(dialog);
        return true;
    case IDCANCEL:
        EndDialog(dialog, IDCANCEL);
        return true;
    case IDC_HELP_PAGE:
        ShowHelp(dialog, kHelpButtonMessage);
        SetCurrentDialog(dialog);
        return true;
    case IDC_CHOOSER_DRIVES:
        if (notification == CBN_SELCHANGE) GoToSelectedDrive(dialog);
        return true;
    case IDC_CHOOSER_TREE:
        if (notification == LBN_DBLCLK) GoToSelectedTreeEntry(dialog);
        return true;
    default:
        return false;
    }
}

}  // namespace

INT_PTR CALLBACK ChooserDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MEASUREITEM:
        MeasureItem(dialog, reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_INITDIALOG:
        if (!OpenChooser(dialog)) {
            DebugLog().PrintLine("ChooseDirectory: ohne Bilder geschlossen");
            EndDialog(dialog, IDCANCEL);
        }
        return FALSE;  // the focus is set
    case WM_DRAWITEM: {
        const DRAWITEMSTRUCT* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!g_Chooser || g_Chooser->picturesFailed) return FALSE;
        if (item->CtlID == IDC_CHOOSER_TREE) DrawTreeItem(item);
        else if (item->CtlID == IDC_CHOOSER_DRIVES) DrawDriveItem(item);
        else return FALSE;
        return TRUE;
    }
    case WM_COMMAND:
        return OnCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case kMsgPathEntered:
        EnterFieldPath(dialog);
        return TRUE;
    case kMsgTreeEntered:
        GoToSelectedTreeEntry(dialog);
        return TRUE;
    case WM_HELP:
        ShowHelp(dialog, 0);
        SetCurrentDialog(dialog);
        return TRUE;
    case kMsgBringToFront:
        SetForegroundWindow(dialog);
        SetFocus(dialog);
        return TRUE;
    case WM_DESTROY:
        CloseChooser();
        return TRUE;
    default:
        return FALSE;
    }
}

int ChooseDirectory(HWND owner)
{
    DebugLog().PrintLine("ChooseDirectory '%s'", GetPageEditText(IDC_EDIT_THIRD));
    ClearPageData();
    SetPageStaticText(IDC_TEXT_TITLE, GetStringByID(74));
    SetPageStaticText(IDC_TEXT_FIRST, GetStringByID(11));
    SetPageStaticText(IDC_TEXT_SECOND, GetStringByID(75));
    SetPageStaticText(IDC_TEXT_THIRD, GetStringByID(76));
    SetHelpMessage(kChooserHelpMessage);
    ChooserState state;
    state.parent = owner ? owner : GetCurrentDialog();
    ChooserState* outer = g_Chooser;
    g_Chooser = &state;
    INT_PTR result = DialogBoxParamA(Instance(), MAKEINTRESOURCEA(IDD_DIRECTORY_CHOOSER), owner, ChooserDlgProc, 0);
    g_Chooser = outer;
    ClearPageData();
    if (result != IDOK && result != IDCANCEL) {
        DebugLog().PrintLine("ChooseDirectory: Dialog nicht angezeigt (%ld, Fehler %lu)", static_cast<long>(result),
                             GetLastError());
        return IDCANCEL;
    }
    return LogPageResult(static_cast<int>(result));
}
