#include "app/stage/mainwnd.h"

#include <cstring>
#include <vector>

#include "app/dialogs.h"
#include "app/res/resource.h"
#include "app/services/msgbox.h"
#include "app/stage/gdiguards.h"
#include "app/stage/picture.h"
#include "infra/textutil.h"
#include "model/controllerinfo.h"
#include "model/ctrltypes.h"

const char kMainWindowClass[] = "ZEVSetupMain";

namespace {

const int kBands = 64;
const int kHelpMessage = 600;
const int kSmallFontHeight = 15;

struct MainTexts {
    char title[256];
    char subText[256];
    char copyRight[256];
} g_Texts;

HWND g_CurrentDialog;

// The logical palette of the bands, when the display has room for it; changedByOthers tells
// that another window has realised its own since.
struct StagePalette {
    HPALETTE palette;
    bool changedByOthers;
} g_Palette;

// The fonts' descriptions, fixed at their first use for the whole run.
struct StageFonts {
    bool titleFixed;
    LOGFONTA title;
    bool smallFixed;
    LOGFONTA small;
} g_Fonts;

// Guards of the objects of one paint.
class SelectedPalette {
public:
    SelectedPalette(HDC dc, HPALETTE palette) : m_Dc(dc), m_Previous(SelectPalette(dc, palette, FALSE)) {}
    ~SelectedPalette() { if (m_Previous) SelectPalette(m_Dc, m_Previous, FALSE); }
    SelectedPalette(const SelectedPalette&) = delete;
    SelectedPalette& operator=(const SelectedPalette&) = delete;
private:
    HDC m_Dc;
    HPALETTE m_Previous;
};

LOGFONTA DescribeFont(int height)
{
    LOGFONTA font = {};
    font.lfHeight = height;
    font.lfWeight = FW_BOLD;
    font.lfItalic = TRUE;
    font.lfCharSet = ANSI_CHARSET;
    font.lfQuality = PROOF_QUALITY;
    font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    CopyText(font.lfFaceName, sizeof font.lfFaceName, "Arial");
    return font;
}

const LOGFONTA& TitleFont()
{
    if (!g_Fonts.titleFixed) {
        g_Fonts.title = DescribeFont(TitleHeightForLength(std::strlen(g_Texts.title)));
        g_Fonts.titleFixed = true;
    }
    return g_Fonts.title;
}

const LOGFONTA& SmallFont()
{
    if (!g_Fonts.smallFixed) {
        g_Fonts.small = DescribeFont(kSmallFontHeight);
        g_Fonts.smallFixed = true;
    }
    return g_Fonts.small;
}

// ---- The palette

void SetUpPalette()
{
    HDC screen = GetDC(nullptr);
    if (!screen) return;
    bool wanted = PaletteIsWanted(GetDeviceCaps(screen, RASTERCAPS), GetDeviceCaps(screen, SIZEPALETTE),
                                  GetDeviceCaps(screen, NUMRESERVED));
    ReleaseDC(nullptr, screen);
    if (!wanted || g_Palette.palette) return;
    struct {
        WORD version;
        WORD count;
        PALETTEENTRY entries[kBands];
    } description = {0x300, kBands, {}};
    for (int i = 0; i < kBands; ++i) description.entries[i] = {0, 0, static_cast<BYTE>(4 * i), 0};
    g_Palette.palette = CreatePalette(reinterpret_cast<LOGPALETTE*>(&description));
    g_Palette.changedByOthers = false;
}

void ReleasePalette()
{
    if (g_Palette.palette) DeleteObject(g_Palette.palette);
    g_Palette = {};
}

bool UsesPalette() { return g_Palette.palette && !g_Palette.changedByOthers; }

// The window realises its palette when it comes to the front; true when entries changed.
bool RealiseOwnPalette(HWND window)
{
    if (!g_Palette.palette) return false;
    g_Palette.changedByOthers = false;
    HDC dc = GetDC(window);
    if (!dc) return false;
    UINT changed;
    {
        SelectedPalette selected(dc, g_Palette.palette);
        changed = RealizePalette(dc);
    }
    ReleaseDC(window, dc);
    InvalidateRect(window, nullptr, TRUE);
    return changed != 0;
}

// ---- Painting

// 64 bands from the bottom up, band i of blue 4 x i, each (height / 64 + 1) pixels high; each
// brush lives for its band only. Band i starts at i / 64 of the height: laid end to end, bands
// of that height would run past the top of the window (at 768 pixels the last five, the
// brightest blues, would never be seen); starting each at its share keeps all 64 inside, the
// extra pixel only overlapping the next band.
void PaintBands(HDC dc, const RECT& client)
{
    int height = client.bottom - client.top;
    int bandHeight = height / kBands + 1;
    for (int i = 0; i < kBands; ++i) {
        int bandBottom = client.bottom - i * height / kBands;
        RECT band = {client.left, bandBottom - bandHeight, client.right, bandBottom};
        COLORREF colour = UsesPalette() ? PALETTEINDEX(i) : RGB(0, 0, 4 * i);
        HBRUSH brush = CreateSolidBrush(colour);
        if (!brush) continue;
        FillRect(dc, &band, brush);
        DeleteObject(brush);
    }
}

// Black at the shadow's place, then white at the text's own: shadowed letters.
void ShadowedText(HDC dc, int x, int y, int shadowOffset, const char* text)
{
    int length = static_cast<int>(std::strlen(text));
    SetTextColor(dc, RGB(0, 0, 0));
    TextOutA(dc, x + shadowOffset, y + shadowOffset, text, length);
    SetTextColor(dc, RGB(255, 255, 255));
    TextOutA(dc, x, y, text, length);
}

// A small text with its shadow 5 pixels right and below; the text itself 20 pixels down.
void SmallShadowedText(HDC dc, int x, int y, const char* text)
{
    GdiObject<HFONT> font(CreateFontIndirectA(&SmallFont()));
    Selected selected(dc, font.Get());
    int length = static_cast<int>(std::strlen(text));
    SetTextColor(dc, RGB(0, 0, 0));
    TextOutA(dc, x + 5, y + 25, text, length);
    SetTextColor(dc, RGB(255, 255, 255));
    TextOutA(dc, x, y + 20, text, length);
}

// The y at which the sub text starts: below the title by the title font's height.
int PaintTitle(HDC dc)
{
    if (IsBlank(g_Texts.title)) return 20;
    const LOGFONTA& description = TitleFont();
    GdiObject<HFONT> font(CreateFontIndirectA(&description));
    Selected selected(dc, font.Get());
    ShadowedText(dc, 20, 15, 5, g_Texts.title);
    int height = description.lfHeight;
    int perInch = GetDeviceCaps(dc, LOGPIXELSY);
    return 20 + (perInch > 0 ? height * height / perInch : 0);
}

bool ShowsDefaultPicture()
{
    if (!g_ControllerList) return false;
    int type = g_ControllerList->GetSetupCardType();
    if (type == 0) return false;
    CCtrlTypeTable* table = GetTypeTable();
    return !(table && table->IsSerialLink(type));
}

void PaintStage(HWND window, HDC dc)
{
    RECT client;
    if (!GetClientRect(window, &client)) return;
    if (UsesPalette()) {
        SelectedPalette selected(dc, g_Palette.palette);
        RealizePalette(dc);
        PaintBands(dc, client);
    } else {
        PaintBands(dc, client);
    }
    int oldMode = SetBkMode(dc, TRANSPARENT);
    int subY = PaintTitle(dc);
    if (!IsBlank(g_Texts.subText)) SmallShadowedText(dc, 20, subY, g_Texts.subText);
    if (ShowsDefaultPicture())
        PaintDefaultPicture(window, dc, {client.right - 185, client.bottom - 155}, 0.8, true);
    SmallShadowedText(dc, client.right - 185, client.bottom - 70, g_Texts.copyRight);
    SetBkMode(dc, oldMode);
}

// The windows that a window owns (the main window: the logo windows, the pages, the wait
// window) that lie below it in the z-order.
struct OwnedSearch {
    HWND owner;
    HWND except;
    bool ownerPassed;          // EnumWindows goes from the top down: what follows lies below
    std::vector<HWND> below;   // owned, visible, lower than the owner, from the top down
};

BOOL CALLBACK CollectOwnedBelow(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<OwnedSearch*>(param);
    if (window == search->owner)
        search->ownerPassed = true;
    else if (search->ownerPassed && window != search->except && GetWindow(window, GW_OWNER) == search->owner &&
             IsWindowVisible(window))
        search->below.push_back(window);
    return TRUE;
}

void OnCreate(HWND window)
{
    SetUpPalette();
    CentreWindow(window, 0, 0);
    SetForegroundWindow(window);
    ReleaseDefaultPicture();
}

void OnDestroy()
{
    ReleaseDefaultPicture();
    ReleasePalette();
    PostQuitMessage(0);
}

// Message 1030 (a second start hands over to this one) goes on to the current dialog. Between
// two pages the current dialog is this window itself, the pages' parent: sending the message
// on would bring it back here without end. A 1030 that comes back while one is being passed on
// is not passed on again.
void BringCurrentDialogForward(HWND window)
{
    static bool passingOn = false;
    HWND dialog = g_CurrentDialog;
    if (passingOn || !dialog || dialog == window || !IsWindow(dialog)) return;
    passingOn = true;
    SendMessageA(dialog, kMsgBringToFront, 0, 0);
    passingOn = false;
}

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        OnCreate(window);
        return 0;
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_SETTEXT:
        CopyText(g_Texts.title, sizeof g_Texts.title, reinterpret_cast<const char*>(lParam));
        break;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        if (dc) PaintStage(window, dc);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        PaintStage(window, reinterpret_cast<HDC>(wParam));
        return 1;
    case WM_PRINTCLIENT:  // a picture of the stage into a DC of the caller (PrintWindow)
        PaintStage(window, reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_HELP:
        ShowHelp(window, kHelpMessage);
        return TRUE;
    case WM_QUERYNEWPALETTE:
        return RealiseOwnPalette(window);
    case WM_PALETTECHANGED:
        if (reinterpret_cast<HWND>(wParam) != window && g_Palette.palette) {
            g_Palette.changedByOthers = true;
            InvalidateRect(window, nullptr, TRUE);
        }
        return 0;
    case kMsgBringToFront:
        BringCurrentDialogForward(window);
        return 0;
    case kMsgSetSubText:
        CopyText(g_Texts.subText, sizeof g_Texts.subText, reinterpret_cast<const char*>(lParam));
        return 0;
    case kMsgSetCopyRight:
        CopyText(g_Texts.copyRight, sizeof g_Texts.copyRight, reinterpret_cast<const char*>(lParam));
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

void KeepOwnedWindowsAboveOwner(HWND shown)
{
    HWND owner = GetWindow(shown, GW_OWNER);
    if (!owner) return;
    OwnedSearch search = {owner, shown, false, {}};
    EnumWindows(CollectOwnedBelow, reinterpret_cast<LPARAM>(&search));
    if (search.below.empty()) return;
    // To the top, the lowest first, so that their order among themselves stays; then the window
    // just shown above them again. (Placed directly above the owner instead, they would be in
    // the right place of the window list but stay hidden under the owner on the screen: Wine
    // draws a restacked window over the others only when it goes to the top.)
    const UINT kOrderOnly = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
    for (auto owned = search.below.rbegin(); owned != search.below.rend(); ++owned)
        SetWindowPos(*owned, HWND_TOP, 0, 0, 0, 0, kOrderOnly);
    SetWindowPos(shown, HWND_TOP, 0, 0, 0, 0, kOrderOnly);
}

void SetCurrentDialog(HWND dialog) { g_CurrentDialog = dialog; }
HWND GetCurrentDialog() { return g_CurrentDialog; }

int TitleHeightForLength(size_t length)
{
    if (length < 34) return 50;
    return length == 34 ? 45 : 40;
}

int StageTitleHeight() { return g_Fonts.titleFixed ? g_Fonts.title.lfHeight : 0; }

bool PaletteIsWanted(int rasterCaps, int paletteSize, int reservedEntries)
{
    return (rasterCaps & RC_PALETTE) && paletteSize - reservedEntries > 128;
}

const char* StageTitle() { return g_Texts.title; }
const char* StageSubText() { return g_Texts.subText; }
const char* StageCopyRight() { return g_Texts.copyRight; }
void ForgetStageFonts() { g_Fonts = {}; }

HWND CreateMainWindow(const char* title, const char* subText, HINSTANCE instance)
{
    WNDCLASSA wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = MainWndProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(instance, MAKEINTRESOURCE(IDI_SETUP));
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kMainWindowClass;
    RegisterClassA(&wc);

    if (!IsBlank(subText)) CopyText(g_Texts.subText, sizeof g_Texts.subText, subText);
    if (!IsBlank(title))
        CopyText(g_Texts.title, sizeof g_Texts.title, title);
    else if (g_ControllerList && !IsBlank(g_ControllerList->GetMainText()))
        CopyText(g_Texts.title, sizeof g_Texts.title, g_ControllerList->GetMainText());

    HWND window = CreateWindowA(kMainWindowClass, g_Texts.title, WS_POPUP | WS_VISIBLE | WS_MAXIMIZE | WS_CLIPSIBLINGS,
                                0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr,
                                nullptr, instance, nullptr);
    if (window) {
        ShowWindow(window, SW_SHOWMAXIMIZED);
        UpdateWindow(window);
    }
    return window;
}
