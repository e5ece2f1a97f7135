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

}  // namespace
