#include "app/pump.h"

namespace {

// Takes the next message, skipping (leaving queued) the numbers in [skipFirst, skipLast].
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
        if (remove && PeekExcept(&msg, 1029, 1038, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        } else {
            if (!remove) PeekExcept(&msg, 1029, 1038, PM_NOREMOVE);
            Sleep(1);
        }
    }
}

void PumpMessagesUntil(DWORD milliseconds, bool remove)
{
    DWORD start = GetTickCount();
    MSG msg;
    while (GetTickCount() - start < milliseconds) {
        if (remove && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            if (msg.message == 1036) return;
        } else {
            if (!remove) PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
            Sleep(1);
        }
    }
}

void FlushMessages(HWND window, UINT message)
{
    MSG msg;
    while (PeekMessageA(&msg, window, message, message, PM_REMOVE)) {
    }
}
