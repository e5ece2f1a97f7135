#pragma once
// Short, timed message pumps that keep the windows alive during long steps (there is one thread).

#include <windows.h>

// Dispatches waiting messages of the thread for the given time; the copy dialog's own steps
// (messages 1029 and 1038) are never dispatched. With remove false messages are only looked at.
void PumpMessages(DWORD milliseconds, bool remove = true);
// As PumpMessages (1029 and 1038 are not dispatched either: it runs inside the copy as well),
// but ends at once after it has dispatched a message 1036.
void PumpMessagesUntil(DWORD milliseconds, bool remove = true);
// Removes every queued message of that number for the window.
void FlushMessages(HWND window, UINT message);
