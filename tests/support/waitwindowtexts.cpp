#include "support/waitwindowtexts.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "app/res/resource.h"

namespace zevtest {

namespace {

HHOOK g_Hook;
std::vector<std::string>* g_Texts;

// A window about to be destroyed that holds the wait window's text control is a wait window.
LRESULT CALLBACK ReadBeforeDestruction(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_DESTROYWND && g_Texts) {
        HWND text = GetDlgItem(reinterpret_cast<HWND>(wParam), IDC_WAIT_TEXT);
        char buffer[1024] = "";
        if (text && GetWindowTextA(text, buffer, sizeof buffer) >= 0) g_Texts->push_back(buffer);
    }
    return CallNextHookEx(g_Hook, code, wParam, lParam);
}

}  // namespace

WaitWindowTexts::WaitWindowTexts()
{
    g_Texts = &m_Texts;
    g_Hook = SetWindowsHookExA(WH_CBT, ReadBeforeDestruction, nullptr, GetCurrentThreadId());
    EXPECT_NE(nullptr, g_Hook) << "no window hook: " << GetLastError();
}

WaitWindowTexts::~WaitWindowTexts()
{
    if (g_Hook) UnhookWindowsHookEx(g_Hook);
    g_Hook = nullptr;
    g_Texts = nullptr;
}

}  // namespace zevtest
