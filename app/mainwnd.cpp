/*
 * Registers the window class, opens one borderless window over the whole screen and keeps its
 * three texts in a static block. CreateMainWindow puts the title and sub text there before the
 * window exists; afterwards WM_SETTEXT and two private messages replace the texts. The window
 * passes the bring-to-front message on to the dialog last given to SetCurrentDialog, and its
 * destruction posts the quit message.
 */
#include "app/mainwnd.h"

#include "app/res/resource.h"
#include "infra/textutil.h"
#include "model/controllerinfo.h"

const char kMainWindowClass[] = "ZEVSetupMain";

namespace {

struct MainTexts {
    char title[256];
    char subText[256];
    char copyRight[256];
} g_Texts;

HWND g_CurrentDialog;

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    // Breaks instead of returning, so that DefWindowProcA still sets the window's real caption.
    case WM_SETTEXT:
        CopyText(g_Texts.title, sizeof g_Texts.title, reinterpret_cast<const char*>(lParam));
        break;
    case kMsgBringToFront:
        // The stored handle can outlive its dialog, so it is tested before the send.
        if (g_CurrentDialog && IsWindow(g_CurrentDialog)) SendMessageA(g_CurrentDialog, kMsgBringToFront, 0, 0);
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

void SetCurrentDialog(HWND dialog) { g_CurrentDialog = dialog; }
HWND GetCurrentDialog() { return g_CurrentDialog; }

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
    // With both sources blank the buffer keeps what it held, at first an empty string. The title
    // must be settled here because CreateWindowA takes the caption from the buffer.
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
