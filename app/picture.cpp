#include "app/picture.h"

#include "infra/notbuilt.h"

namespace {

const char kPreviousProc[] = "ZevLogoAreaPrevious";

// The seams below are reached on every paint and every page: they say once per run that they
// are not built, so that the log stays readable.
void NoteOnce(bool* noted, const char* step)
{
    if (*noted) return;
    *noted = true;
    LogNotBuilt(step);
}
bool g_LogoAreaNoted;
bool g_DefaultPictureNoted;

// Guards of the GDI objects of one drawing.
class WindowDc {
public:
    explicit WindowDc(HWND window) : m_Window(window), m_Dc(GetDC(window)) {}
    ~WindowDc() { if (m_Dc) ReleaseDC(m_Window, m_Dc); }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    HDC Get() const { return m_Dc; }
private:
    HWND m_Window;
    HDC m_Dc;
};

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

class Bitmap {
public:
    explicit Bitmap(HBITMAP bitmap) : m_Bitmap(bitmap) {}
    ~Bitmap() { if (m_Bitmap) DeleteObject(m_Bitmap); }
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    HBITMAP Get() const { return m_Bitmap; }
private:
    HBITMAP m_Bitmap;
};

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

}  // namespace

bool DrawResourceBitmapCentred(HWND window, int bitmapNumber)
{
    Bitmap picture(LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(bitmapNumber)));
    if (!picture.Get()) return false;
    BITMAP size;
    if (!GetObjectA(picture.Get(), sizeof size, &size)) return false;
    RECT client;
    if (!GetClientRect(window, &client)) return false;
    WindowDc dc(window);
    if (!dc.Get()) return false;
    int x = (client.right - client.left - size.bmWidth) / 2;
    int y = (client.bottom - client.top - size.bmHeight) / 2;
    return DrawTransparent(dc.Get(), x, y, picture.Get(), size.bmWidth, size.bmHeight);
}

void SubclassLogoArea(HWND area)
{
    if (!area || GetPropA(area, kPreviousProc)) return;
    LONG_PTR previous = SetWindowLongPtrA(area, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(LogoAreaProc));
    if (previous) SetPropA(area, kPreviousProc, reinterpret_cast<HANDLE>(previous));
}

// Until the logo area paints the medium's logo or the default picture, it paints nothing of its
// own: every message goes on to the control's own procedure.
LRESULT CALLBACK LogoAreaProc(HWND area, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC previous = reinterpret_cast<WNDPROC>(GetPropA(area, kPreviousProc));
    if (message == WM_PAINT) NoteOnce(&g_LogoAreaNoted, "LogoAreaProc (the logo and the default picture)");
    if (message == WM_NCDESTROY && previous) {
        SetWindowLongPtrA(area, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        RemovePropA(area, kPreviousProc);
    }
    return previous ? CallWindowProcA(previous, area, message, wParam, lParam)
                    : DefWindowProcA(area, message, wParam, lParam);
}

void ReleaseDefaultPicture() { NoteOnce(&g_DefaultPictureNoted, "ReleaseDefaultPicture"); }

void ForgetNotBuiltNotes() { g_LogoAreaNoted = g_DefaultPictureNoted = false; }
