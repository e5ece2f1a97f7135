#include "app/stage/picture.h"

#include <cmath>

#include "app/res/resource.h"
#include "app/stage/gdiguards.h"
#include "infra/debugfile.h"
#include "infra/environment.h"
#include "infra/fileutil.h"
#include "infra/textutil.h"
#include "model/controllerinfo.h"
#include "model/ctrltypes.h"

namespace {

const char kPreviousProc[] = "ZevLogoAreaPrevious";

// ---- Guards of the GDI objects of one drawing (the others in app/gdiguards.h)

class MemoryDc {
public:
    explicit MemoryDc(HDC like) : m_Dc(CreateCompatibleDC(like)) {}
    ~MemoryDc()
    {
        if (!m_Dc) return;
        if (m_Previous) SelectObject(m_Dc, m_Previous);
        DeleteDC(m_Dc);
    }
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
    HDC Get() const { return m_Dc; }
    // Selects bitmap; the DC gives the one before back when it ends.
    bool Select(HBITMAP bitmap)
    {
        HGDIOBJ previous = SelectObject(m_Dc, bitmap);
        if (!previous || previous == HGDI_ERROR) return false;
        if (!m_Previous) m_Previous = previous;
        return true;
    }
private:
    HDC m_Dc;
    HGDIOBJ m_Previous = nullptr;
};

using Bitmap = GdiObject<HBITMAP>;

// ---- Transparent drawing

// Draws picture (width x height) at x, y of target, leaving out the pixels of its top-left
// colour: a monochrome mask marks them, they are turned black in the picture, and the mask
// (AND) and then the picture (XOR) go onto the target. picture is changed.
bool DrawTransparent(HDC target, int x, int y, HBITMAP picture, int width, int height)
{
    Bitmap maskBitmap(CreateBitmap(width, height, 1, 1, nullptr));  // outlives the DCs it is selected into
    MemoryDc image(target), mask(target);
    if (!image.Get() || !mask.Get() || !maskBitmap.Get()) return false;
    if (!image.Select(picture) || !mask.Select(maskBitmap.Get())) return false;

    // Colour to monochrome: pixels of the background colour become 1, all others 0.
    COLORREF key = GetPixel(image.Get(), 0, 0);
    SetBkColor(image.Get(), key);
    BitBlt(mask.Get(), 0, 0, width, height, image.Get(), 0, 0, SRCCOPY);
    // Monochrome to colour: 1 becomes the background colour, 0 the text colour.
    SetBkColor(image.Get(), RGB(0, 0, 0));
    SetTextColor(image.Get(), RGB(255, 255, 255));
    BitBlt(image.Get(), 0, 0, width, height, mask.Get(), 0, 0, SRCAND);

    COLORREF oldBack = SetBkColor(target, RGB(255, 255, 255));
    COLORREF oldText = SetTextColor(target, RGB(0, 0, 0));
    bool drawn = BitBlt(target, x, y, width, height, mask.Get(), 0, 0, SRCAND) &&
                 BitBlt(target, x, y, width, height, image.Get(), 0, 0, SRCINVERT);
    SetBkColor(target, oldBack);
    SetTextColor(target, oldText);
    return drawn;
}

bool DrawOpaque(HDC target, int x, int y, HBITMAP picture, int width, int height)
{
    MemoryDc image(target);
    if (!image.Get() || !image.Select(picture)) return false;
    return BitBlt(target, x, y, width, height, image.Get(), 0, 0, SRCCOPY) != FALSE;
}

SIZE SizeOf(HBITMAP bitmap)
{
    BITMAP info;
    if (!GetObjectA(bitmap, sizeof info, &info)) return {0, 0};
    return {info.bmWidth, info.bmHeight};
}

// A copy of picture at the given size, for the target's colour format.
HBITMAP Stretched(HDC target, HBITMAP picture, SIZE from, SIZE to)
{
    Bitmap result(CreateCompatibleBitmap(target, to.cx, to.cy));
    MemoryDc source(target), copy(target);
    if (!result.Get() || !source.Get() || !copy.Get()) return nullptr;
    if (!source.Select(picture) || !copy.Select(result.Get())) return nullptr;
    SetStretchBltMode(copy.Get(), COLORONCOLOR);  // whole pixels: the key colour stays exact
    if (!StretchBlt(copy.Get(), 0, 0, to.cx, to.cy, source.Get(), 0, 0, from.cx, from.cy, SRCCOPY)) return nullptr;
    return result.Release();
}

// ---- The default picture

// Three shapes: an arrow to the right, one to the left below it (the two ways of the line) and
// a flash at the top right (the call). They lie within 29..151 x 40..128 units: at the origin's
// scale (about 181 units to the client width) that is the middle of the logo area's width, and
// on the stage (scale 0.8 from 185 pixels left of the right edge) it ends above the CopyRight.
struct Shape {
    const POINT* points;
    int count;
    COLORREF fill;
};
const POINT kArrowRight[7] = {{29, 50}, {100, 50}, {100, 40}, {128, 64}, {100, 88}, {100, 77}, {29, 77}};
const POINT kArrowLeft[7] = {{151, 91}, {80, 91}, {80, 81}, {53, 105}, {80, 128}, {80, 118}, {151, 118}};
const POINT kFlash[11] = {{131, 40}, {150, 40}, {142, 55}, {150, 55}, {138, 71}, {145, 71},
                          {128, 89}, {133, 74}, {126, 74}, {132, 58}, {126, 58}};
const Shape kShapes[3] = {
    {kArrowLeft, 7, RGB(255, 200, 0)},
    {kArrowRight, 7, RGB(72, 152, 255)},
    {kFlash, 11, RGB(232, 48, 32)},
};
const COLORREF kLitEdge = RGB(255, 255, 255), kShadedEdge = RGB(120, 120, 120);
// At position (0, 0) the picture takes 0.64 of the client width per 116 units.
const double kWidthScale = 0.00862069 * 0.64;

// The regions of the shapes as last built, with the position and scale they were built for.
struct DefaultPicture {
    HRGN regions[3];
    POINT position;
    double scale;
} g_Picture;

void PlacePoints(const Shape& shape, POINT position, double scale, POINT* out)
{
    for (int i = 0; i < shape.count; ++i) {
        out[i].x = position.x + static_cast<LONG>(std::lround(shape.points[i].x * scale));
        out[i].y = position.y + static_cast<LONG>(std::lround(shape.points[i].y * scale));
    }
}

// Builds the regions unless they are kept for this position and scale already (the main
// window and the logo area paint the picture at different places).
bool KeepRegionsFor(POINT position, double scale)
{
    if (g_Picture.regions[0] && g_Picture.position.x == position.x && g_Picture.position.y == position.y &&
        g_Picture.scale == scale)
        return true;
    ReleaseDefaultPicture();
    for (int i = 0; i < 3; ++i) {
        POINT points[11];
        PlacePoints(kShapes[i], position, scale, points);
        g_Picture.regions[i] = CreatePolygonRgn(points, kShapes[i].count, WINDING);
        if (!g_Picture.regions[i]) {
            ReleaseDefaultPicture();
            return false;
        }
    }
    g_Picture.position = position;
    g_Picture.scale = scale;
    return true;
}

// An edge facing up or left catches the light; the others lie in shade: a raised look.
bool FacesTheLight(const POINT& from, const POINT& to, bool clockwise)
{
    long dx = to.x - from.x, dy = to.y - from.y;
    long normalX = clockwise ? dy : -dy, normalY = clockwise ? -dx : dx;
    return normalX + normalY < 0;
}

bool IsClockwise(const Shape& shape)
{
    long twiceArea = 0;
    for (int i = 0; i < shape.count; ++i) {
        const POINT& a = shape.points[i];
        const POINT& b = shape.points[(i + 1) % shape.count];
        twiceArea += a.x * b.y - b.x * a.y;
    }
    return twiceArea > 0;  // screen coordinates: y grows downwards
}

void DrawEdges(HDC dc, const Shape& shape, POINT position, double scale)
{
    GdiObject<HPEN> lit(CreatePen(PS_SOLID, 2, kLitEdge)), shaded(CreatePen(PS_SOLID, 2, kShadedEdge));
    if (!lit.Get() || !shaded.Get()) return;
    POINT points[11];
    PlacePoints(shape, position, scale, points);
    bool clockwise = IsClockwise(shape);
    HGDIOBJ before = SelectObject(dc, lit.Get());
    for (int i = 0; i < shape.count; ++i) {
        const POINT& from = shape.points[i];
        const POINT& to = shape.points[(i + 1) % shape.count];
        SelectObject(dc, FacesTheLight(from, to, clockwise) ? lit.Get() : shaded.Get());
        MoveToEx(dc, points[i].x, points[i].y, nullptr);
        LineTo(dc, points[(i + 1) % shape.count].x, points[(i + 1) % shape.count].y);
    }
    SelectObject(dc, before);
}

// ---- The logo area

// The logo file of setup.ini when one is to be painted: named, fitting, found in the program
// directory. False otherwise (path empty).
bool FindLogoFile(char* path, size_t size)
{
    path[0] = '\0';
    const char* logo = g_ControllerList->m_Logo;
    if (IsBlank(logo)) return false;
    if (!JoinPath(GetProgramDir(), logo, path, size)) {
        DebugLog().PrintLine("LogoAreaProc: the logo path is too long for %s", logo);
        return false;
    }
    if (FileExists(path, nullptr)) return true;
    path[0] = '\0';
    return false;
}

void PaintLogoArea(HWND area)
{
    if (!g_ControllerList) return;
    int type = g_ControllerList->GetSetupCardType();
    if (type == 0) return;
    char logo[MAX_PATH];
    if (FindLogoFile(logo, sizeof logo)) {
        PaintBitmapFile(logo, area, g_ControllerList->m_Transparent != 0, g_ControllerList->m_Stretch != 0);
        return;
    }
    CCtrlTypeTable* table = GetTypeTable();
    if (table && table->IsSerialLink(type)) return;
    WindowDc dc(area);
    if (dc.Get()) PaintDefaultPicture(area, dc.Get(), {0, 0}, 0, true);
}

}  // namespace

bool DrawResourceBitmapCentred(HWND window, int bitmapNumber)
{
    Bitmap picture(LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(bitmapNumber)));
    if (!picture.Get()) return false;
    SIZE size = SizeOf(picture.Get());
    RECT client;
    if (!size.cx || !GetClientRect(window, &client)) return false;
    WindowDc dc(window);
    if (!dc.Get()) return false;
    int x = (client.right - client.left - size.cx) / 2;
    int y = (client.bottom - client.top - size.cy) / 2;
    return DrawTransparent(dc.Get(), x, y, picture.Get(), size.cx, size.cy);
}

bool PaintBitmapFile(const char* path, HWND window, bool transparent, bool stretch)
{
    RECT client;
    if (!GetClientRect(window, &client)) return false;
    WindowDc dc(window);
    return dc.Get() && PaintBitmapFileOn(dc.Get(), client, path, transparent, stretch);
}

bool PaintBitmapFileOn(HDC dc, const RECT& client, const char* path, bool transparent, bool stretch)
{
    Bitmap picture(path && *path ? static_cast<HBITMAP>(LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE))
                                 : nullptr);
    if (!picture.Get()) picture.Reset(LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_LOGO_MISSING)));
    if (!picture.Get()) return false;
    SIZE size = SizeOf(picture.Get());
    if (!size.cx || !size.cy) return false;
    SIZE area = {client.right - client.left, client.bottom - client.top};
    if (stretch) {
        SIZE to = {area.cx - 2, area.cy - 2};
        if (to.cx <= 0 || to.cy <= 0) return false;
        picture.Reset(Stretched(dc, picture.Get(), size, to));
        if (!picture.Get()) return false;
        size = to;
    }
    int x = client.left + (area.cx - size.cx) / 2;
    int y = client.top + (area.cy - size.cy) / 2;
    return transparent ? DrawTransparent(dc, x, y, picture.Get(), size.cx, size.cy)
                       : DrawOpaque(dc, x, y, picture.Get(), size.cx, size.cy);
}

void PaintDefaultPicture(HWND window, HDC dc, POINT position, double scale, bool withEdges)
{
    if (position.x == 0 && position.y == 0) {
        RECT client;
        if (!GetClientRect(window, &client)) return;
        scale = (client.right - client.left) * kWidthScale;
    }
    if (!KeepRegionsFor(position, scale)) return;
    for (int i = 0; i < 3; ++i) {
        GdiObject<HBRUSH> fill(CreateSolidBrush(kShapes[i].fill));
        if (fill.Get()) FillRgn(dc, g_Picture.regions[i], fill.Get());
        if (withEdges) DrawEdges(dc, kShapes[i], position, scale);
    }
}

void ReleaseDefaultPicture()
{
    for (HRGN& region : g_Picture.regions) {
        if (region) DeleteObject(region);
        region = nullptr;
    }
}

bool DefaultPictureIsKept() { return g_Picture.regions[0] != nullptr; }

void SubclassLogoArea(HWND area)
{
    if (!area || GetPropA(area, kPreviousProc)) return;
    LONG_PTR previous = SetWindowLongPtrA(area, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(LogoAreaProc));
    if (previous) SetPropA(area, kPreviousProc, reinterpret_cast<HANDLE>(previous));
}

// The control paints first (its frame; it erases nothing of ours afterwards), then the picture
// goes on top of it.
LRESULT CALLBACK LogoAreaProc(HWND area, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC previous = reinterpret_cast<WNDPROC>(GetPropA(area, kPreviousProc));
    if (message == WM_NCDESTROY && previous) {
        SetWindowLongPtrA(area, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        RemovePropA(area, kPreviousProc);
    }
    LRESULT result = previous ? CallWindowProcA(previous, area, message, wParam, lParam)
                              : DefWindowProcA(area, message, wParam, lParam);
    if (message == WM_PAINT) PaintLogoArea(area);
    return result;
}
