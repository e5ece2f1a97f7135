// The window driver tells each dialog of the program by its controls; checked here on the
// program's own templates.
#include <gtest/gtest.h>

#include <windows.h>

#include "app/res/resource.h"
#include "windowdriver.h"

namespace {

INT_PTR CALLBACK PlainDlgProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

TEST(WindowDriver, TellsEachTemplateByItsControls)
{
    for (int number : {IDD_WELCOME, IDD_INSTALL_PATH, IDD_LOGO_CAPI, IDD_PROTOCOL3, IDD_IO_IRQ, IDD_CONTROLLER,
                       IDD_DELETE_SUCCESS, IDD_MODE, IDD_HELP, IDD_AUTOSTART, IDD_SPID_DN, IDD_CONTROLLER_INFO,
                       IDD_LOGO_PCI, IDD_PROTOCOL5, IDD_WAIT, IDD_LOGO_USB}) {
        SCOPED_TRACE(number);
        HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(number), nullptr, PlainDlgProc, 0);
        ASSERT_NE(nullptr, dialog);
        EXPECT_EQ(number, zevtest::TemplateOf(dialog));
        EXPECT_FALSE(zevtest::IsMessageBox(dialog));
        DestroyWindow(dialog);
    }
}

// A control's place in its dialog's client area, in pixels.
RECT PlaceOf(HWND dialog, int control)
{
    RECT rect;
    GetWindowRect(GetDlgItem(dialog, control), &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The help dialog's header shows the title of the page that asked for help; the welcome page's
// title has four lines (greeting, blank line, two lines naming the product), which must all be
// seen above the help text.
TEST(Templates, HelpHeaderHoldsTheWelcomePagesFourLineTitle)
{
    HWND help = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_HELP), nullptr, PlainDlgProc, 0);
    ASSERT_NE(nullptr, help);
    HWND title = GetDlgItem(help, IDC_TEXT_TITLE);
    RECT box;
    GetClientRect(title, &box);
    HDC dc = GetDC(title);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(help, WM_GETFONT, 0, 0)));
    RECT needed = box;
    DrawTextA(dc, "Welcome!\n\nThis program installs\nthe software.", -1, &needed, DT_CALCRECT | DT_WORDBREAK);
    SelectObject(dc, old);
    ReleaseDC(title, dc);
    EXPECT_LE(needed.bottom - needed.top, box.bottom - box.top);
    EXPECT_GE(PlaceOf(help, IDC_EDIT_PATH).top, PlaceOf(help, IDC_TEXT_TITLE).bottom);  // not covered
    DestroyWindow(help);
}

}  // namespace
