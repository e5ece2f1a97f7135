// The stage: the main window behind the pages (bands, texts, default picture, its messages),
// the painting of bitmap files, the logo area of the pages and the logo windows. Pixels are read
// back from a memory DC that the window paints into (WM_PRINTCLIENT) or from the window itself.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "app/dialogs.h"
#include "app/realpages.h"
#include "app/res/resource.h"
#include "app/stage/mainwnd.h"
#include "app/stage/picture.h"
#include "infra/environment.h"
#include "infra/msglookup.h"
#include "infra/textutil.h"
#include "model/controllerinfo.h"
#include "model/ctrltypes.h"
#include "support/gdicount.h"
#include "support/testmedium.h"
#include "support/testutil.h"

using zevtest::GdiObjectCount;
using zevtest::RealPages;
using zevtest::ScratchDir;
using zevtest::TestMedium;

namespace {

const COLORREF kGrey = RGB(128, 128, 128);
const COLORREF kMagenta = RGB(255, 0, 255);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);
// Fill colours of the default picture's shapes (the arrows and the flash).
const COLORREF kPictureYellow = RGB(255, 200, 0);
const COLORREF kPictureBlue = RGB(72, 152, 255);

// A memory DC over a true-colour bitmap of the given size, filled with one colour.
class Canvas {
public:
    Canvas(int width, int height, COLORREF fill = kGrey) : m_Width(width), m_Height(height)
    {
        HDC screen = GetDC(nullptr);
        m_Dc = CreateCompatibleDC(screen);
        m_Bitmap = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(nullptr, screen);
        m_Previous = SelectObject(m_Dc, m_Bitmap);
        RECT all = {0, 0, width, height};
        HBRUSH brush = CreateSolidBrush(fill);
        FillRect(m_Dc, &all, brush);
        DeleteObject(brush);
    }
    ~Canvas()
    {
        SelectObject(m_Dc, m_Previous);
        DeleteObject(m_Bitmap);
        DeleteDC(m_Dc);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    HDC Dc() const { return m_Dc; }
    RECT Rect() const { return {0, 0, m_Width, m_Height}; }
    COLORREF At(int x, int y) const { return GetPixel(m_Dc, x, y); }
    // Whether some pixel of the rectangle has the colour.
    bool Holds(const RECT& r, COLORREF colour) const
    {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (At(x, y) == colour) return true;
        return false;
    }
private:
    int m_Width, m_Height;
    HDC m_Dc;
    HBITMAP m_Bitmap;
    HGDIOBJ m_Previous;
};

// A 24-bit bitmap file of the given size, each pixel's colour from pixel(x, y).
void WriteBitmapFile(const std::string& path, int width, int height, const std::function<COLORREF(int, int)>& pixel)
{
    int rowBytes = (width * 3 + 3) & ~3;
    std::string data(static_cast<size_t>(54 + rowBytes * height), '\0');
    auto put32 = [&](size_t at, int v) { for (int i = 0; i < 4; ++i) data[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF); };
    data[0] = 'B';
    data[1] = 'M';
    put32(2, static_cast<int>(data.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    data[26] = 1;
    data[28] = 24;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            COLORREF c = pixel(x, height - 1 - y);
            size_t at = static_cast<size_t>(54 + y * rowBytes + x * 3);
            data[at] = static_cast<char>(GetBValue(c));
            data[at + 1] = static_cast<char>(GetGValue(c));
            data[at + 2] = static_cast<char>(GetRValue(c));
        }
    zevtest::WriteFile(path, data);
}

// 20 x 20: a magenta border of 5 pixels (the top-left colour) around a blue square.
COLORREF FramedBlue(int x, int y) { return x >= 5 && x < 15 && y >= 5 && y < 15 ? kBlue : kMagenta; }

// The stage window of one test, destroyed at the end.
class Stage {
public:
    // The texts of an earlier stage are forgotten; the title fixes the font at the first paint.
    explicit Stage(const char* title, const char* subText = "")
    {
        ForgetStageFonts();
        m_Window = CreateMainWindow(title, subText, GetModuleHandleA(nullptr));
        if (!m_Window) {
            ADD_FAILURE() << "no main window";
            return;
        }
        Send(kMsgSetSubText, subText);
        Send(kMsgSetCopyRight, "");
    }
    ~Stage()
    {
        if (m_Window) DestroyWindow(m_Window);
        MSG message;  // the quit message of the destruction is not for the test program
        while (PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {}
    }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;
    HWND Get() const { return m_Window; }
    RECT Client() const
    {
        RECT client;
        GetClientRect(m_Window, &client);
        return client;
    }
    void Send(UINT message, const char* text) const { SendMessageA(m_Window, message, 0, reinterpret_cast<LPARAM>(text)); }
    void Repaint() const { RedrawWindow(m_Window, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE); }
    // The stage as the window paints it, into a canvas of its client size.
    void PrintInto(const Canvas& canvas) const
    {
        SendMessageA(m_Window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.Dc()), PRF_CLIENT);
    }
private:
    HWND m_Window = nullptr;
};

std::string Repeat(char c, size_t n) { return std::string(n, c); }

// A medium whose setup.ini was read as far as the stage and the logo area look: the setup card
// type (by key name; null: none) and the Logo, Stretch and Transparent settings.
class StageMedium {
public:
    explicit StageMedium(const char* cardType, const char* logo = "", int stretch = 1, int transparent = 1)
        : m_Medium(WinNT40)
    {
        CControllerInfo& info = m_Medium.Info();
        info.m_SetupCardType = cardType ? info.m_pTypeTable->FindTypeByKeyName(cardType) : 0;
        if (cardType) {
            EXPECT_NE(0, info.m_SetupCardType) << cardType;
        }
        CopyText(info.m_Logo, sizeof info.m_Logo, logo);
        info.m_Stretch = stretch;
        info.m_Transparent = transparent;
        WriteBitmapFile(m_Medium.Dir().File("logo.bmp"), 20, 20, FramedBlue);
        m_Medium.Dir().Write("broken.bmp", "no bitmap");
    }
    CControllerInfo& Info() { return m_Medium.Info(); }
private:
    TestMedium m_Medium;
};

// The rectangle where the CopyRight text and the default picture go, from the client area.
RECT CopyRightArea(const RECT& client) { return {client.right - 185, client.bottom - 52, client.right, client.bottom}; }
RECT PictureArea(const RECT& client)
{
    return {client.right - 185, client.bottom - 155, client.right - 30, client.bottom - 52};
}

// ---- The title

TEST(StageTitle, TheFontHeightFollowsTheTitleLength)
{
    const struct { size_t length; int height; } cases[] = {{1, 50}, {20, 50}, {33, 50}, {34, 45}, {35, 40}, {40, 40}, {255, 40}};
    for (const auto& c : cases) EXPECT_EQ(c.height, TitleHeightForLength(c.length)) << c.length;
}

TEST(StageTitle, TheFirstPaintedTitleFixesTheHeightForLaterTitles)
{
    const struct { size_t first, later; int height; } cases[] = {{20, 40, 50}, {34, 20, 45}, {40, 20, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        Stage stage(Repeat('T', c.first).c_str());
        EXPECT_EQ(c.height, StageTitleHeight());  // painted when the window was shown
        std::string later = Repeat('L', c.later);
        SetWindowTextA(stage.Get(), later.c_str());
        stage.Repaint();
        EXPECT_EQ(later, StageTitle());
        EXPECT_EQ(c.height, StageTitleHeight());
    }
}

TEST(StageTitle, ABlankTitleTakesTheMainTextOfSetupIni)
{
    StageMedium medium("R3pci");
    CopyText(medium.Info().m_MainText, sizeof medium.Info().m_MainText, "ZEV ISDN Controller");
    Stage stage(" \t");
    EXPECT_EQ(std::string("ZEV ISDN Controller"), StageTitle());
    char caption[256] = "";
    GetWindowTextA(stage.Get(), caption, sizeof caption);
    EXPECT_EQ(std::string("ZEV ISDN Controller"), caption);
}

// ---- The background

TEST(StageBackground, SixtyFourBandsFromBlackAtTheBottomToBlue252AtTheTop)
{
    Stage stage("Title");
    RECT client = stage.Client();
    Canvas canvas(client.right, client.bottom);
    stage.PrintInto(canvas);
    int x = client.right - 5;  // clear of the title, the texts and the picture
    EXPECT_EQ(RGB(0, 0, 0), canvas.At(x, client.bottom - 1));
    EXPECT_EQ(RGB(0, 0, 252), canvas.At(x, 0));
    // Upwards the blue never falls, grows in steps of 4 and takes all 64 values, no red, no green.
    std::set<int> blues;
    int previous = 0;
    for (int y = client.bottom - 1; y >= 0; --y) {
        COLORREF c = canvas.At(x, y);
        ASSERT_EQ(0, GetRValue(c) + GetGValue(c)) << y;
        ASSERT_GE(GetBValue(c), previous) << y;
        ASSERT_EQ(0, GetBValue(c) % 4) << y;
        previous = GetBValue(c);
        blues.insert(previous);
    }
    EXPECT_EQ(64u, blues.size());
}

TEST(StageBackground, OnlyAPaletteDisplayWithMoreThan128FreeEntriesGetsThePalette)
{
    const struct { int caps, size, reserved; bool wanted; } cases[] = {
        {RC_PALETTE, 256, 20, true},  {RC_PALETTE, 256, 127, true}, {RC_PALETTE, 256, 128, false},
        {RC_PALETTE, 16, 0, false},   {0, 256, 20, false},          {RC_PALETTE | RC_BITBLT, 256, 20, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.wanted, PaletteIsWanted(c.caps, c.size, c.reserved)) << c.caps << " " << c.size << " " << c.reserved;
    // This display has no palette: the bands are plain colours (the test above reads them).
    HDC screen = GetDC(nullptr);
    EXPECT_FALSE(GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE);
    ReleaseDC(nullptr, screen);
}

// ---- The texts and the messages

TEST(StageMessages, SubTextCopyRightAndCaptionBecomeTheTextsThatArePainted)
{
    Stage stage("Title");
    RECT client = stage.Client();
    RECT subArea = {20, 60, 300, 110};
    {
        Canvas before(client.right, client.bottom);
        stage.PrintInto(before);
        EXPECT_FALSE(before.Holds(subArea, RGB(255, 255, 255)));
        EXPECT_FALSE(before.Holds(CopyRightArea(client), RGB(255, 255, 255)));
    }
    stage.Send(kMsgSetSubText, "Additional text");
    stage.Send(kMsgSetCopyRight, "(c) ZEV");
    SetWindowTextA(stage.Get(), "Another title");
    EXPECT_EQ(std::string("Additional text"), StageSubText());
    EXPECT_EQ(std::string("(c) ZEV"), StageCopyRight());
    EXPECT_EQ(std::string("Another title"), StageTitle());
    char caption[256] = "";
    GetWindowTextA(stage.Get(), caption, sizeof caption);
    EXPECT_EQ(std::string("Another title"), caption);  // the default handling ran too
    Canvas after(client.right, client.bottom);
    stage.PrintInto(after);
    // White letters with their black shadows where the two texts go.
    EXPECT_TRUE(after.Holds(subArea, RGB(255, 255, 255)));
    EXPECT_TRUE(after.Holds(subArea, RGB(0, 0, 0)));
    EXPECT_TRUE(after.Holds(CopyRightArea(client), RGB(255, 255, 255)));
}

// The demo medium's CopyRight line fits between its place (185 pixels left of the right edge)
// and the right edge, its shadow (5 pixels further right) included: no letter of it is cut.
TEST(StageMessages, TheDemoMediumsCopyRightFitsWhereTheStageDrawsIt)
{
    char copyRight[256] = "";
    GetPrivateProfileStringA("Setup", "CopyRight", "", copyRight, sizeof copyRight, ZEV_DEMO_DIR "\\setup.ini");
    ASSERT_NE('\0', copyRight[0]);
    Stage stage("Title");
    stage.Send(kMsgSetCopyRight, copyRight);
    RECT client = stage.Client();
    Canvas canvas(client.right, client.bottom);
    stage.PrintInto(canvas);
    RECT area = CopyRightArea(client);
    int rightmostWhite = -1;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (canvas.At(x, y) == RGB(255, 255, 255) && x > rightmostWhite) rightmostWhite = x;
    ASSERT_GE(rightmostWhite, area.left) << "no CopyRight painted";
    EXPECT_LT(rightmostWhite + 5, client.right - 1) << "'" << copyRight << "' runs to the screen's edge";
}

TEST(StageMessages, ATextLongerThan255CharactersIsCutAt255)
{
    Stage stage("Title");
    std::string longText = Repeat('s', 400);
    stage.Send(kMsgSetSubText, longText.c_str());
    stage.Send(kMsgSetCopyRight, longText.c_str());
    SetWindowTextA(stage.Get(), longText.c_str());
    EXPECT_EQ(Repeat('s', 255), StageSubText());
    EXPECT_EQ(Repeat('s', 255), StageCopyRight());
    EXPECT_EQ(Repeat('s', 255), StageTitle());
}

// A window that counts the messages 1030 it receives.
int g_BringToFrontCount;
LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kMsgBringToFront) ++g_BringToFrontCount;
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST(StageMessages, Message1030GoesOnToTheCurrentDialogIfThereIsOne)
{
    Stage stage("Title");
    WNDCLASSA wc = {};
    wc.lpfnWndProc = CountingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "ZevStageCounting";
    RegisterClassA(&wc);
    HWND dialog = CreateWindowA("ZevStageCounting", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(nullptr, dialog);
    g_BringToFrontCount = 0;
    SetCurrentDialog(nullptr);
    SendMessageA(stage.Get(), kMsgBringToFront, 0, 0);
    EXPECT_EQ(0, g_BringToFrontCount);
    SetCurrentDialog(dialog);
    SendMessageA(stage.Get(), kMsgBringToFront, 0, 0);
    EXPECT_EQ(1, g_BringToFrontCount);
    DestroyWindow(dialog);
    SendMessageA(stage.Get(), kMsgBringToFront, 0, 0);  // a dialog that is gone gets nothing
    EXPECT_EQ(1, g_BringToFrontCount);
    SetCurrentDialog(nullptr);
}

// Between two pages the current dialog is the main window itself (the pages' parent): the
// message of a second start is handled there once and not sent round again.
int g_MainWindowBringToFront;
HWND g_CountedWindow;
LRESULT CALLBACK CountBringToFront(int code, WPARAM wParam, LPARAM lParam)
{
    const CWPSTRUCT* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && sent->message == kMsgBringToFront && sent->hwnd == g_CountedWindow)
        ++g_MainWindowBringToFront;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST(StageMessages, Message1030WhileTheMainWindowIsTheCurrentDialogIsHandledOnce)
{
    Stage stage("Title");
    g_CountedWindow = stage.Get();
    g_MainWindowBringToFront = 0;
    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, CountBringToFront, nullptr, GetCurrentThreadId());
    SetCurrentDialog(stage.Get());
    SendMessageA(stage.Get(), kMsgBringToFront, 0, 0);
    UnhookWindowsHookEx(hook);
    SetCurrentDialog(nullptr);
    EXPECT_EQ(1, g_MainWindowBringToFront);
}

TEST(StageMessages, F1OpensTheHelpWithMessage600)
{
    StageMedium medium("R3pci");
    Stage stage("Title");
    std::string helpText = "(no help dialog)";
    RealPages pages;
    pages.Then([&helpText](HWND help) {
        char text[1024] = "";
        GetDlgItemTextA(help, IDC_EDIT_PATH, text, sizeof text);
        helpText = text;
        PostMessageA(help, WM_COMMAND, IDC_NEXT, 0);
    });
    pages.Run([&stage] { return static_cast<int>(SendMessageA(stage.Get(), WM_HELP, 0, 0)); });
    EXPECT_EQ(std::string(GetStringByID(600)), helpText);
    SetCurrentDialog(nullptr);
}

// ---- The default picture

TEST(StagePicture, PaintedForACardTypeExceptTheSerialLinkAndWithoutSubText)
{
    const struct { const char* cardType; bool picture; } cases[] = {{"R3pci", true}, {"GSMserial", false}, {nullptr, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cardType ? c.cardType : "no controller info object");
        std::unique_ptr<StageMedium> medium(c.cardType ? new StageMedium(c.cardType) : nullptr);
        Stage stage("Title", "");
        stage.Send(kMsgSetCopyRight, "(c) ZEV");
        RECT client = stage.Client();
        Canvas canvas(client.right, client.bottom);
        stage.PrintInto(canvas);
        EXPECT_EQ(c.picture, canvas.Holds(PictureArea(client), kPictureYellow));
        EXPECT_EQ(c.picture, canvas.Holds(PictureArea(client), kPictureBlue));
        // With edges: white and grey borders of 2 pixels.
        EXPECT_EQ(c.picture, canvas.Holds(PictureArea(client), RGB(120, 120, 120)));
        EXPECT_TRUE(canvas.Holds(CopyRightArea(client), RGB(255, 255, 255)));  // the copyright in any case
    }
}

TEST(StagePicture, TheRegionsAreKeptBetweenPaintsAndReleasedWithTheWindow)
{
    StageMedium medium("R3pci");
    {
        Stage stage("Title");
        stage.Repaint();
        EXPECT_TRUE(DefaultPictureIsKept());
    }
    EXPECT_FALSE(DefaultPictureIsKept());
}

// The picture at (0, 0) is scaled to 0.64 of the width per 116 units: at 300 pixels 1.655 per
// unit, so the left arrow (53..151 x 81..128 units) lies within 88..250 x 134..212.
TEST(StagePicture, AtTheOriginTheScaleFollowsTheClientWidth)
{
    HWND window = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 300, 250, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, window);
    Canvas canvas(300, 250);
    PaintDefaultPicture(window, canvas.Dc(), {0, 0}, 5.0, false);
    EXPECT_TRUE(canvas.Holds({200, 0, 300, 250}, kPictureYellow));  // the left arrow's tail
    EXPECT_FALSE(canvas.Holds({0, 0, 300, 130}, kPictureYellow));    // starts below 81 units
    EXPECT_FALSE(canvas.Holds({0, 216, 300, 250}, kPictureYellow));  // ends above 128 units
    EXPECT_FALSE(canvas.Holds({255, 0, 300, 250}, kPictureYellow));  // and left of 151 units
    EXPECT_EQ(kGrey, canvas.At(2, 2));  // the outside stays as it was
    DestroyWindow(window);
    ReleaseDefaultPicture();
}

// ---- Bitmap files

TEST(BitmapFile, PaintedCentredStretchedAndTransparentAsAsked)
{
    ScratchDir dir;
    std::string framed = dir.File("framed.bmp");
    WriteBitmapFile(framed, 20, 20, FramedBlue);
    const int w = 100, h = 60;
    const struct { bool transparent, stretch; COLORREF corner, centre, frameOfArea; RECT picture; } cases[] = {
        // At its own size the picture stands centred: 40..59 x 20..39.
        {false, false, kMagenta, kBlue, kGrey, {40, 20, 60, 40}},
        {true, false, kGrey, kBlue, kGrey, {40, 20, 60, 40}},
        // Stretched to the area less 2 pixels: 1..98 x 1..58, the outermost pixels untouched.
        {false, true, kMagenta, kBlue, kGrey, {1, 1, 99, 59}},
        {true, true, kGrey, kBlue, kGrey, {1, 1, 99, 59}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.transparent) + " " + std::to_string(c.stretch));
        Canvas canvas(w, h);
        EXPECT_TRUE(PaintBitmapFileOn(canvas.Dc(), canvas.Rect(), framed.c_str(), c.transparent, c.stretch));
        EXPECT_EQ(c.corner, canvas.At(c.picture.left, c.picture.top));
        EXPECT_EQ(c.corner, canvas.At(c.picture.right - 1, c.picture.bottom - 1));
        EXPECT_EQ(c.centre, canvas.At(w / 2, h / 2));
        EXPECT_EQ(c.frameOfArea, canvas.At(c.picture.left - 1, c.picture.top - 1));
        EXPECT_EQ(c.frameOfArea, canvas.At(c.picture.right, c.picture.bottom));
        EXPECT_EQ(kGrey, canvas.At(0, 0));
        EXPECT_EQ(kGrey, canvas.At(w - 1, h - 1));
    }
}

// What bitmap 142 looks like when painted opaque at its own size into an area of w x h.
void PaintMissingPicture(const Canvas& canvas, int w, int h)
{
    HBITMAP missing = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_LOGO_MISSING));
    ASSERT_NE(nullptr, missing);
    BITMAP size;
    GetObjectA(missing, sizeof size, &size);
    HDC source = CreateCompatibleDC(canvas.Dc());
    HGDIOBJ previous = SelectObject(source, missing);
    BitBlt(canvas.Dc(), (w - size.bmWidth) / 2, (h - size.bmHeight) / 2, size.bmWidth, size.bmHeight, source, 0, 0, SRCCOPY);
    SelectObject(source, previous);
    DeleteDC(source);
    DeleteObject(missing);
}

TEST(BitmapFile, AFileThatCannotBeLoadedIsReplacedByBitmap142)
{
    ScratchDir dir;
    dir.Write("broken.bmp", "BM this is no bitmap");
    const int w = 140, h = 100;
    Canvas expected(w, h);
    PaintMissingPicture(expected, w, h);
    for (std::string path : {dir.File("absent.bmp"), dir.File("broken.bmp"), std::string()}) {
        SCOPED_TRACE(path);
        Canvas canvas(w, h);
        EXPECT_TRUE(PaintBitmapFileOn(canvas.Dc(), canvas.Rect(), path.c_str(), false, false));
        for (int y = 0; y < h; y += 3)
            for (int x = 0; x < w; x += 3) ASSERT_EQ(expected.At(x, y), canvas.At(x, y)) << x << "," << y;
    }
}

TEST(BitmapFile, AnAreaTooSmallToStretchIntoPaintsNothing)
{
    ScratchDir dir;
    WriteBitmapFile(dir.File("red.bmp"), 4, 4, [](int, int) { return kRed; });
    Canvas canvas(2, 2);
    EXPECT_FALSE(PaintBitmapFileOn(canvas.Dc(), canvas.Rect(), dir.File("red.bmp").c_str(), false, true));
    EXPECT_EQ(kGrey, canvas.At(0, 0));
}

// ---- The logo area of the pages

// What the logo area of the welcome page shows, read back from the window while the page is up.
struct LogoAreaPixels {
    COLORREF centre = CLR_INVALID;
    COLORREF insideCorner = CLR_INVALID;
    bool pictureYellow = false;
    RECT client = {};
};

LogoAreaPixels ShowWelcomePageAndReadTheLogoArea()
{
    LogoAreaPixels seen;
    RealPages pages;
    pages.Then([&seen](HWND page) {
        HWND area = GetDlgItem(page, IDC_LOGO_AREA);
        RedrawWindow(area, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
        GetClientRect(area, &seen.client);
        HDC dc = GetDC(area);
        seen.centre = GetPixel(dc, seen.client.right / 2, seen.client.bottom / 2);
        seen.insideCorner = GetPixel(dc, 1, 1);
        for (int y = 0; y < seen.client.bottom && !seen.pictureYellow; ++y)
            for (int x = 0; x < seen.client.right; ++x)
                if (GetPixel(dc, x, y) == kPictureYellow) {
                    seen.pictureYellow = true;
                    break;
                }
        ReleaseDC(area, dc);
        PostMessageA(page, WM_COMMAND, IDC_NEXT, 0);
    });
    EXPECT_EQ(1, pages.Show(IDD_WELCOME));
    return seen;
}

TEST(LogoArea, PaintsTheLogoFileWithItsSettingsOrElseTheDefaultPicture)
{
    const struct { const char* cardType; const char* logo; int stretch, transparent; COLORREF centre, corner; bool picture; } cases[] = {
        // Stretched over the area less 2 pixels: its magenta border reaches (1, 1).
        {"R3pci", "logo.bmp", 1, 0, kBlue, kMagenta, false},
        // Stretched and transparent: the border is left out, the blue stays.
        {"R3pci", "logo.bmp", 1, 1, kBlue, CLR_INVALID, false},
        // No logo file (none named, or named but absent): the default picture.
        {"R3pci", "", 1, 1, CLR_INVALID, CLR_INVALID, true},
        {"R3pci", "absent.bmp", 1, 1, CLR_INVALID, CLR_INVALID, true},
        // The serial link has a logo file painted, but no default picture.
        {"GSMserial", "logo.bmp", 1, 0, kBlue, kMagenta, false},
        {"GSMserial", "", 1, 1, CLR_INVALID, CLR_INVALID, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cardType) + " '" + c.logo + "' stretch " + std::to_string(c.stretch) +
                     " transparent " + std::to_string(c.transparent));
        StageMedium medium(c.cardType, c.logo, c.stretch, c.transparent);
        SetCurrentProgramMode(InstallMode);
        LogoAreaPixels seen = ShowWelcomePageAndReadTheLogoArea();
        if (c.centre != CLR_INVALID) {
            EXPECT_EQ(c.centre, seen.centre);
        }
        if (c.corner != CLR_INVALID) {
            EXPECT_EQ(c.corner, seen.insideCorner);
        }
        if (c.transparent && *c.logo && c.centre != CLR_INVALID) {
            EXPECT_NE(kMagenta, seen.insideCorner);
        }
        EXPECT_EQ(c.picture, seen.pictureYellow);
    }
}

TEST(LogoArea, WithoutASetupCardTypeNothingIsPainted)
{
    StageMedium medium(nullptr, "logo.bmp", 1, 0);
    SetCurrentProgramMode(InstallMode);
    LogoAreaPixels seen = ShowWelcomePageAndReadTheLogoArea();
    EXPECT_NE(kBlue, seen.centre);
    EXPECT_FALSE(seen.pictureYellow);
}

// ---- The logo windows

TEST(LogoWindows, EachShowsItsLogoBitmapAtItsOwnSize)
{
    const struct { int dialog, bitmap; } cases[] = {
        {IDD_LOGO_CAPI, IDB_LOGO_CAPI}, {IDD_LOGO_PCI, IDB_LOGO_PCI}, {IDD_LOGO_USB, IDB_LOGO_USB}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        HWND window = CreateModelessWindow("Logo", c.dialog, nullptr);
        ASSERT_NE(nullptr, window);
        HWND picture = GetDlgItem(window, IDC_LOGO_BITMAP);
        HBITMAP shown = reinterpret_cast<HBITMAP>(SendMessageA(picture, STM_GETIMAGE, IMAGE_BITMAP, 0));
        ASSERT_NE(nullptr, shown);
        HBITMAP own = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(c.bitmap));
        ASSERT_NE(nullptr, own);
        BITMAP shownSize, ownSize;
        GetObjectA(shown, sizeof shownSize, &shownSize);
        GetObjectA(own, sizeof ownSize, &ownSize);
        EXPECT_EQ(ownSize.bmWidth, shownSize.bmWidth);
        EXPECT_EQ(ownSize.bmHeight, shownSize.bmHeight);
        RECT pictureRect;
        GetClientRect(picture, &pictureRect);
        EXPECT_EQ(ownSize.bmWidth, pictureRect.right);
        EXPECT_EQ(ownSize.bmHeight, pictureRect.bottom);
        DeleteObject(own);
        DestroyWindow(window);
        SetCurrentDialog(nullptr);
    }
}

// ---- No leaks

TEST(GdiObjects, TheCountSeesObjectsComeAndGo)
{
    int before = GdiObjectCount();
    ASSERT_GT(before, 0);
    HBRUSH brushes[5];
    for (HBRUSH& brush : brushes) brush = CreateSolidBrush(RGB(1, 2, 3));
    EXPECT_EQ(before + 5, GdiObjectCount());
    for (HBRUSH brush : brushes) DeleteObject(brush);
    EXPECT_EQ(before, GdiObjectCount());
}

TEST(GdiObjects, TheSameCountAfterTheFirstAndAfter100RepaintsOfTheStage)
{
    StageMedium medium("R3pci");  // with the default picture
    Stage stage(Repeat('T', 20).c_str(), "Additional text");
    stage.Send(kMsgSetCopyRight, "(c) ZEV");
    stage.Repaint();
    int afterFirst = GdiObjectCount();
    for (int i = 0; i < 100; ++i) stage.Repaint();
    EXPECT_EQ(afterFirst, GdiObjectCount());
}

TEST(GdiObjects, TheSameCountAfterTheFirstAndAfter100RepaintsOfTheLogoArea)
{
    const char* logos[] = {"logo.bmp", "", "broken.bmp"};  // file, default picture, bitmap 142
    for (const char* logo : logos) {
        SCOPED_TRACE(logo);
        StageMedium medium("R3pci", logo, 1, 1);
        SetCurrentProgramMode(InstallMode);
        int afterFirst = -1, afterMany = -2;
        RealPages pages;
        pages.Then([&](HWND page) {
            HWND area = GetDlgItem(page, IDC_LOGO_AREA);
            RedrawWindow(area, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
            afterFirst = GdiObjectCount();
            for (int i = 0; i < 100; ++i) RedrawWindow(area, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
            afterMany = GdiObjectCount();
            PostMessageA(page, WM_COMMAND, IDC_NEXT, 0);
        });
        EXPECT_EQ(1, pages.Show(IDD_WELCOME));
        EXPECT_EQ(afterFirst, afterMany);
    }
}

}  // namespace
