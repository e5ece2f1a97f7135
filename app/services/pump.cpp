#include "app/services/pump.h"

#include "app/dialogs.h"

namespace {

// The copy dialog's own steps: a pump inside the copy (a message box, a wait) must never start a
// second copy step, so no pump dispatches them; they stay queued for the dialog.
const UINT kCopyNext = 1029;
const UINT kCopyDone = 1038;

// Takes the next message, skipping (leaving queued) the two numbers skipA < skipB.
bool PeekExcept(MSG* msg, UINT skipA, UINT skipB, UINT flags)
{
    return PeekMessageA(msg, nullptr, 0, skipA - 1, flags) ||
           PeekMessageA(msg, nullptr, skipA + 1, skipB - 1, flags) ||
           PeekMessageA(msg, nullptr, skipB + 1, 0xFFFFFFFF, flags);
}

}  // namespace

void PumpMessages(DWORD milliseconds, bool remove)
{
    DWORD start = GetTickCount();
    MSG msg;
    while (GetTickCount() - start < milliseconds) {
        if (remove && PeekExcept(&msg, kCopyNext, kCopyDone, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        } else {
            if (!remove) PeekExcept(&msg, kCopyNext, kCopyDone, PM_NOREMOVE);
            Sleep(1);
        }
    }
}

void PumpDialogMessages(HWND dialog, DWORD milliseconds)
{
    DWORD start = GetTickCount();
    MSG msg;
    while (GetTickCount() - start < milliseconds) {
        if (!PeekExcept(&msg, kCopyNext, kCopyDone, PM_REMOVE)) {
            Sleep(1);
            continue;
        }
        if (dialog && IsWindow(dialog) && IsDialogMessageA(dialog, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void PumpMessagesUntil(DWORD milliseconds, bool remove)
{
    DWORD start = GetTickCount();
    MSG msg;
    while (GetTickCount() - start < milliseconds) {
        if (remove && PeekExcept(&msg, kCopyNext, kCopyDone, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            if (msg.message == 1036) return;
        } else {
            if (!remove) PeekExcept(&msg, kCopyNext, kCopyDone, PM_NOREMOVE);
            Sleep(1);
        }
    }
}

void KeepWindowsDrawn(DWORD milliseconds)
{
    if (!AreWindowsHidden()) PumpMessagesUntil(milliseconds);
}

void FlushMessages(HWND window, UINT message)
{
    MSG msg;
    while (PeekMessageA(&msg, window, message, message, PM_REMOVE)) {
    }
}
