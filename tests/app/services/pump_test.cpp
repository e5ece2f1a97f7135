// The short message pumps that keep the windows alive during long steps, and the flush of one
// message number.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "app/dialogs.h"
#include "app/res/resource.h"
#include "app/services/pump.h"
#include "support/realinput.h"

namespace {

std::vector<UINT> g_Dispatched;

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message >= WM_USER) g_Dispatched.push_back(message);
    return DefWindowProcA(window, message, wParam, lParam);
}

// A hidden window of the test's own that records the user messages dispatched to it.
class Recorder {
public:
    Recorder()
    {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = RecordingProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "ZevTestPump";
        RegisterClassA(&windowClass);
        m_Window = CreateWindowA("ZevTestPump", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        g_Dispatched.clear();
    }
    ~Recorder() { DestroyWindow(m_Window); }
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    HWND Get() const { return m_Window; }
    void Post(std::initializer_list<UINT> messages) const
    {
        for (UINT message : messages) PostMessageA(m_Window, message, 0, 0);
    }
    // The messages still queued for the window, in order (taken from the queue).
    std::vector<UINT> Queued() const
    {
        std::vector<UINT> queued;
        MSG msg;
        while (PeekMessageA(&msg, m_Window, WM_USER, 0xFFFF, PM_REMOVE)) queued.push_back(msg.message);
        return queued;
    }
private:
    HWND m_Window;
};

TEST(PumpMessages, DispatchesAllButTheCopySteps)
{
    Recorder window;
    window.Post({1028, 1029, 1030, 1038, 1039});
    PumpMessages(50);
    EXPECT_EQ((std::vector<UINT>{1028, 1030, 1039}), g_Dispatched);
    EXPECT_EQ((std::vector<UINT>{1029, 1038}), window.Queued());
}

TEST(PumpMessages, WithoutRemovingOnlyLooks)
{
    Recorder window;
    window.Post({1028, 1030});
    PumpMessages(30, false);
    EXPECT_TRUE(g_Dispatched.empty());
    EXPECT_EQ((std::vector<UINT>{1028, 1030}), window.Queued());
}

TEST(PumpMessagesUntil, StopsRightAfterMessage1036)
{
    Recorder window;
    window.Post({1028, 1036, 1040});
    DWORD start = GetTickCount();
    PumpMessagesUntil(5000);
    EXPECT_LT(GetTickCount() - start, 2000u);
    EXPECT_EQ((std::vector<UINT>{1028, 1036}), g_Dispatched);
    EXPECT_EQ((std::vector<UINT>{1040}), window.Queued());
}

// The waits of the start-up and of the driver start use this pump too; run inside the copy, it
// must not start a second copy step either.
TEST(PumpMessagesUntil, NeverDispatchesTheCopySteps)
{
    Recorder window;
    window.Post({1029, 1038, 1030, 1029});
    PumpMessagesUntil(50);
    EXPECT_EQ((std::vector<UINT>{1030}), g_Dispatched);
    EXPECT_EQ((std::vector<UINT>{1029, 1038, 1029}), window.Queued());
    window.Post({1038, 1036});
    PumpMessagesUntil(5000);
    EXPECT_EQ((std::vector<UINT>{1030, 1036}), g_Dispatched);
    EXPECT_EQ((std::vector<UINT>{1038}), window.Queued());
}

// The pause of the copy dialog: everything but the copy steps is taken, and a key pressed on the
// keyboard reaches the dialog through the dialog manager (Escape is its Cancel).
std::vector<int> g_Commands;

INT_PTR CALLBACK CommandRecorder(HWND, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND) g_Commands.push_back(LOWORD(wParam));
    return message == WM_INITDIALOG;
}

TEST(PumpDialogMessages, TakesInputAndPaintsThroughTheDialogButLeavesTheCopySteps)
{
    HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_COPY), nullptr, CommandRecorder, 0);
    ASSERT_NE(nullptr, dialog);
    ShowWindow(dialog, SW_SHOW);
    ASSERT_TRUE(zevtest::BringToForeground(dialog));
    SetFocus(GetDlgItem(dialog, IDCANCEL));
    g_Commands.clear();
    Recorder window;
    window.Post({1029, 1028, 1038});
    zevtest::PressKey(VK_ESCAPE);
    PumpDialogMessages(dialog, 300);
    EXPECT_EQ(std::vector<int>{IDCANCEL}, g_Commands);
    EXPECT_FALSE(GetUpdateRect(dialog, nullptr, FALSE)) << "the dialog was not painted";
    EXPECT_EQ((std::vector<UINT>{1028}), g_Dispatched);
    EXPECT_EQ((std::vector<UINT>{1029, 1038}), window.Queued());
    DestroyWindow(dialog);
}

// With windows the pause lets them repaint for its whole time; without (an unattended run)
// there is nothing to draw, and it does not wait.
TEST(KeepWindowsDrawn, PumpsForItsTimeWithWindowsAndReturnsAtOnceWithout)
{
    Recorder window;
    window.Post({1028, 1029});
    DWORD start = GetTickCount();
    KeepWindowsDrawn(200);
    EXPECT_GE(GetTickCount() - start, 200u);
    EXPECT_EQ((std::vector<UINT>{1028}), g_Dispatched);
    EXPECT_EQ((std::vector<UINT>{1029}), window.Queued());

    g_Dispatched.clear();
    SetWindowsHidden(true);
    window.Post({1028});
    start = GetTickCount();
    KeepWindowsDrawn(2000);
    DWORD hidden = GetTickCount() - start;
    SetWindowsHidden(false);
    EXPECT_LT(hidden, 100u);
    // Left for the next pump or page.
    EXPECT_TRUE(g_Dispatched.empty());
    EXPECT_EQ((std::vector<UINT>{1028}), window.Queued());
}

TEST(FlushMessages, RemovesOnlyThatNumberForThatWindow)
{
    Recorder window, other;
    window.Post({1040, 1041, 1040});
    other.Post({1040});
    FlushMessages(window.Get(), 1040);
    EXPECT_EQ((std::vector<UINT>{1041}), window.Queued());
    EXPECT_EQ((std::vector<UINT>{1040}), other.Queued());
    EXPECT_TRUE(g_Dispatched.empty());
}

}  // namespace
