// The modeless windows of the wizard: the logo windows and the wait window, each placed, captioned
// and given back as it was.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/dialogs.h"
#include "app/res/resource.h"
#include "app/services/msgbox.h"
#include "app/services/waitwindow.h"
#include "app/stage/mainwnd.h"
#include "realpages.h"
#include "support/testutil.h"

namespace {

// Opens the logo and wait windows for real and checks what Windows then reports: place, texts,
// current dialog and class cursor. The tests that get a window give it an Owner, create it with
// CreateModelessWindow and end it with DestroyWindow or CloseWaitWindow. The current dialog, the
// dialog class's cursor and the rule for the first text outlive a single window, so the order of
// calls within a test matters.
HINSTANCE Instance() { return GetModuleHandleA(nullptr); }

// The buffer starts empty, so a window without a caption gives ""; a longer caption is cut at 255
// characters.
std::string Caption(HWND window)
{
    char text[256] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// A plain top-level window as the owner of the modeless windows.
class Owner {
public:
    Owner()
    {
        // No WS_VISIBLE, so the owner itself never appears on the screen; STATIC is a system class
        // and needs no registration.
        m_Window = CreateWindowA("STATIC", "Owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, Instance(), nullptr);
    }
    // Windows destroys owned windows together with their owner, so a window left open by a failed
    // ASSERT goes here too.
    ~Owner() { DestroyWindow(m_Window); }
    // A copy would destroy the same handle a second time.
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;
    HWND Get() const { return m_Window; }
private:
    HWND m_Window;
};

// ---- Modeless windows

TEST(ModelessWindows, EachIsCentredAndMovedByTheOffsetOfItsNumber)
{
    // The logos stand right of the pages; the wait window asked for as 125 stays centred.
    const struct { int requested, shown, dx, dy; } cases[] = {
        {IDD_LOGO_CAPI, IDD_LOGO_CAPI, 175, 0}, {IDD_LOGO_PCI, IDD_LOGO_PCI, 175, -135},
        {IDD_WAIT, IDD_WAIT, -145, 0},          {IDD_WAIT_REQUEST, IDD_WAIT, 0, 0},
        {IDD_LOGO_USB, IDD_LOGO_USB, 175, -116},
    };
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested);
        Owner owner;
        zevtest::CapturedLog log;
        HWND window = CreateModelessWindow("Test", c.requested, owner.Get());
        ASSERT_NE(nullptr, window);
        EXPECT_TRUE(IsWindowVisible(window));
        EXPECT_EQ(window, GetCurrentDialog());
        // The wait window holds the text control, the logos the picture control.
        EXPECT_EQ(c.shown == IDD_WAIT, GetDlgItem(window, IDC_WAIT_TEXT) != nullptr);
        RECT rect;
        GetWindowRect(window, &rect);
        int width = rect.right - rect.left, height = rect.bottom - rect.top;
        // Both halves are cut to whole pixels separately. On a screen 1024 wide a window of 301 at
        // offset 175 starts at 175 + 512 - 150 = 537; halving the difference instead would give
        // 536.
        EXPECT_EQ(c.dx + screenWidth / 2 - width / 2, rect.left);
        EXPECT_EQ(c.dy + screenHeight / 2 - height / 2, rect.top);
        if (HWND picture = GetDlgItem(window, IDC_LOGO_BITMAP)) {
            // A logo window ends 3 pixels beyond its picture.
            RECT pictureRect;
            GetWindowRect(picture, &pictureRect);
            EXPECT_EQ(pictureRect.right + 3, rect.right);
            EXPECT_EQ(pictureRect.bottom + 3, rect.bottom);
        }
        // The log names the number asked for, not the dialog shown: IDD_WAIT_REQUEST is logged as
        // itself although IDD_WAIT opens.
        EXPECT_TRUE(log.Contains("CreateModelessWindow 'Test' " + std::to_string(c.requested))) << log.Text();
        DestroyWindow(window);
        // Destroying the window hands the role of current dialog back to its owner.
        EXPECT_EQ(owner.Get(), GetCurrentDialog());
    }
}

// Destroying a window arms the rule, the next text sent sets both control and caption, and later
// texts reach the control alone until another window is gone.
TEST(ModelessWindows, TheFirstTextAfterAWindowWasDestroyedIsAlsoTheCaption)
{
    Owner owner;
    HWND first = CreateModelessWindow("Warten", IDD_WAIT_REQUEST, owner.Get());
    ASSERT_NE(nullptr, first);
    DestroyWindow(first);  // from here on the next first text is a caption

    HWND wait = CreateModelessWindow("Warten", IDD_WAIT_REQUEST, owner.Get());
    ASSERT_NE(nullptr, wait);
    // Kept to show below that the first text really replaced a different caption.
    std::string before = Caption(wait);
    SendMessageA(wait, kMsgSetWindowText, IDC_WAIT_TEXT, reinterpret_cast<LPARAM>("Reading setup.ini"));
    EXPECT_EQ("Reading setup.ini", zevtest::Text(wait, IDC_WAIT_TEXT));
    EXPECT_EQ("Reading setup.ini", Caption(wait));
    SendMessageA(wait, kMsgSetWindowText, IDC_WAIT_TEXT, reinterpret_cast<LPARAM>("Looking for controllers"));
    EXPECT_EQ("Looking for controllers", zevtest::Text(wait, IDC_WAIT_TEXT));
    EXPECT_EQ("Reading setup.ini", Caption(wait));
    EXPECT_NE(before, Caption(wait));
    // Closing arms the rule again just as DestroyWindow did, which the next window proves.
    CloseWaitWindow(wait);

    HWND next = CreateModelessWindow("Warten", IDD_WAIT_REQUEST, owner.Get());
    ASSERT_NE(nullptr, next);
    SendMessageA(next, kMsgSetWindowText, IDC_WAIT_TEXT, reinterpret_cast<LPARAM>("Checking controller 1 ..."));
    EXPECT_EQ("Checking controller 1 ...", Caption(next));
    CloseWaitWindow(next);
}

// 0x8002 is 32770, the atom of the system's dialog class. The structure is zeroed first, so a
// failed query gives a null cursor.
HCURSOR DialogClassCursor()
{
    WNDCLASSA dialogClass = {};
    GetClassInfoA(nullptr, reinterpret_cast<LPCSTR>(MAKEINTATOM(0x8002)), &dialogClass);
    return dialogClass.hCursor;
}

// The wait cursor must be on before the window is created; closing the window both switches it off
// and puts the old class cursor back.
TEST(ModelessWindows, TheWaitWindowTakesTheWaitCursorUntilItIsClosed)
{
    Owner owner;
    HCURSOR before = DialogClassCursor();
    SetWaitCursor(true);
    HWND wait = CreateModelessWindow("Warten", IDD_WAIT_REQUEST, owner.Get());
    ASSERT_NE(nullptr, wait);
    EXPECT_EQ(GetWaitCursor(), DialogClassCursor());
    CloseWaitWindow(wait);
    EXPECT_FALSE(IsWaitCursorOn());
    EXPECT_EQ(before, DialogClassCursor());

    // Without the wait cursor a logo leaves the class cursor alone.
    HWND logo = CreateModelessWindow("CAPI-Logo", IDD_LOGO_CAPI, owner.Get());
    EXPECT_EQ(before, DialogClassCursor());
    DestroyWindow(logo);
}

// The failure is logged under the number, not under the name "Nothing", and the caller gets null
// instead of a handle.
TEST(ModelessWindows, AWindowThatCannotBeCreatedIsNullAndLogged)
{
    zevtest::CapturedLog log;
    EXPECT_EQ(nullptr, CreateModelessWindow("Nothing", 999, nullptr));
    EXPECT_TRUE(log.Contains("CreateModelessWindow 999: dialog cannot be created")) << log.Text();
}

}  // namespace
