#include "app/unattended/pagepictures.h"

#include <string>

#include "app/dialogs.h"
#include "app/pagedata.h"
#include "app/services/pump.h"
#include "infra/debugfile.h"
#include "infra/handle.h"

namespace {

// The bitmap in a BMP file: the file header, the information header and the rows as they come.
bool WriteBitmapFile(const char* path, HDC dc, HBITMAP bitmap, int width, int height)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    DWORD rowSize = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    std::string pixels(static_cast<size_t>(rowSize) * static_cast<size_t>(height), '\0');
    if (!GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), &pixels[0], &info, DIB_RGB_COLORS)) return false;
    BITMAPFILEHEADER header = {};
    header.bfType = 0x4D42;  // "BM"
    header.bfOffBits = sizeof header + sizeof info.bmiHeader;
    header.bfSize = header.bfOffBits + static_cast<DWORD>(pixels.size());
    FileHandle file(CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    return WriteFile(file.Get(), &header, sizeof header, &written, nullptr) && written == sizeof header &&
           WriteFile(file.Get(), &info.bmiHeader, sizeof info.bmiHeader, &written, nullptr) &&
           written == sizeof info.bmiHeader &&
           WriteFile(file.Get(), pixels.data(), static_cast<DWORD>(pixels.size()), &written, nullptr) &&
           written == pixels.size();
}

// The screen's pixels under the window into a BMP file. Read from the screen because the page
// draws parts of itself outside WM_PAINT's own DC (the page icon, the state markers), which a
// window asked to print itself would leave out; so the screen must be the run's own (a window of
// another program lying over the page would be in the picture): scripts/run.sh starts a
// private one.
bool CopyWindowToFile(HWND window, const char* path)
{
    RECT r;
    if (!GetWindowRect(window, &r)) return false;
    int width = r.right - r.left, height = r.bottom - r.top;
    if (width <= 0 || height <= 0) return false;
    HDC screen = GetDC(nullptr);
    if (!screen) return false;
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = memory ? CreateCompatibleBitmap(screen, width, height) : nullptr;
    bool ok = false;
    if (bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        ok = BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY) != FALSE;
        SelectObject(memory, old);
        ok = ok && WriteBitmapFile(path, memory, bitmap, width, height);
        DeleteObject(bitmap);
    }
    if (memory) DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return ok;
}

}  // namespace

bool SavePagePicture(int templateNumber, const char* path)
{
    DebugLog().PrintLine("SavePagePicture %d '%s'", templateNumber, path ? path : "");
    PageData kept = g_PageData;
    HWND page = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(templateNumber), nullptr, WizardDlgProc, 0);
    if (!page) {
        DebugLog().PrintLine("SavePagePicture %d: dialog cannot be created (error %lu)", templateNumber, GetLastError());
        return false;
    }
    ShowWindow(page, SW_SHOW);
    UpdateWindow(page);
    PumpMessages(200, true);  // the page paints itself, its lists and icon included
    bool saved = CopyWindowToFile(page, path);
    DestroyWindow(page);
    g_PageData = kept;
    if (!saved) DebugLog().PrintLine("SavePagePicture %d: picture not saved (error %lu)", templateNumber, GetLastError());
    return saved;
}
