#pragma once
// The real dialogs of the program in the test's own thread: ShowPage (or any modal dialog call)
// runs for real, and the test plays the user from inside the dialog's message loop. Each step
// runs on a timer tick against the dialog that is current at that moment (the one the dialog
// procedures record), once that dialog is visible; a step that opens another dialog (the help,
// the report) lets the next step run on that one. A dialog still open when the steps are used
// up fails the test after a few seconds and is ended with -99.

#include <gtest/gtest.h>

#include <windows.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/dialogs.h"
#include "app/stage/mainwnd.h"

namespace zevtest {

class RealPages {
public:
    typedef std::function<void(HWND dialog)> Step;

    // The real ShowPage instead of the scripted pages that the tests' state reset installs.
    RealPages() : m_PreviousResponder(SetPageResponder(nullptr)) {}
    ~RealPages()
    {
        SetPageResponder(m_PreviousResponder);
        if (!m_Steps.empty()) ADD_FAILURE() << m_Steps.size() << " step(s) of the user left unused";
    }
    RealPages(const RealPages&) = delete;
    RealPages& operator=(const RealPages&) = delete;

    RealPages& Then(Step step)
    {
        m_Steps.push_back(std::move(step));
        return *this;
    }

    // Runs call (which shows a modal dialog) with the steps playing the user; its result.
    int Run(const std::function<int()>& call)
    {
        s_Current = this;
        m_IdleTicks = 0;
        UINT_PTR timer = SetTimer(nullptr, 0, 20, Tick);
        int result = call();
        KillTimer(nullptr, timer);
        s_Current = nullptr;
        return result;
    }
    int Show(int templateNumber, HWND parent = nullptr)
    {
        return Run([&] { return ShowPage("Test", templateNumber, parent); });
    }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        RealPages* self = s_Current;
        if (!self) return;
        HWND dialog = GetCurrentDialog();
        if (!dialog || !IsWindowVisible(dialog)) return;
        if (self->m_Steps.empty()) {
            if (++self->m_IdleTicks == 150) {  // three seconds
                ADD_FAILURE() << "a dialog is still open after the user's last step; ended with -99";
                EndDialog(dialog, -99);
            }
            return;
        }
        self->m_IdleTicks = 0;
        Step step = std::move(self->m_Steps.front());
        self->m_Steps.pop_front();
        step(dialog);  // may open a dialog of its own, whose loop runs the next tick
    }

    std::deque<Step> m_Steps;
    int m_IdleTicks = 0;
    PageResponder m_PreviousResponder;
    static inline RealPages* s_Current = nullptr;
};

// Clicks a button (or a link, or a radio button: checking it first, as the mouse would).
inline void Click(HWND dialog, int control)
{
    HWND window = GetDlgItem(dialog, control);
    char className[16] = "";
    if (window) GetClassNameA(window, className, sizeof className);
    if (window && lstrcmpiA(className, "Button") == 0) {
        LONG type = GetWindowLongA(window, GWL_STYLE) & BS_TYPEMASK;
        if (type == BS_AUTORADIOBUTTON) {
            // An automatic radio button clears the others of its group and checks itself.
            SendMessageA(window, BM_CLICK, 0, 0);
            return;
        }
    }
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(control, BN_CLICKED), reinterpret_cast<LPARAM>(window));
}

inline std::string Text(HWND dialog, int control)
{
    char text[1024] = "";
    GetDlgItemTextA(dialog, control, text, sizeof text);
    return text;
}

inline std::vector<std::string> ListEntries(HWND list)
{
    std::vector<std::string> entries;
    LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        std::string entry(static_cast<size_t>(SendMessageA(list, LB_GETTEXTLEN, i, 0)), '\0');
        std::vector<char> buffer(entry.size() + 1);
        SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buffer.data()));
        entries.push_back(buffer.data());
    }
    return entries;
}

inline bool IsCheckedControl(HWND dialog, int control) { return IsDlgButtonChecked(dialog, control) == BST_CHECKED; }

// The checked control of a range, or 0.
inline int CheckedIn(HWND dialog, int first, int last)
{
    for (int control = first; control <= last; ++control)
        if (GetDlgItem(dialog, control) && IsCheckedControl(dialog, control)) return control;
    return 0;
}

}  // namespace zevtest
