#pragma once
// Short, timed message pumps that keep the windows alive during long steps (there is one thread).

#include <windows.h>

// Dispatches waiting messages of the thread for the given time; the copy dialog's own steps
// (messages 1029 and 1038) are never dispatched. With remove false messages are only looked at.
void PumpMessages(DWORD milliseconds, bool remove = true);
// As PumpMessages (1029 and 1038 are not dispatched either: it runs inside the copy as well),
// but ends at once after it has dispatched a message 1036.
void PumpMessagesUntil(DWORD milliseconds, bool remove = true);
// The pause of a dialog that keeps posting itself its own work (the copy dialog): for the given
// time it takes and dispatches every waiting message but the copy steps (1029 and 1038): input,
// paints, timers, other windows' messages. Input for the dialog goes through the dialog manager,
// so that Escape, Enter and Tab act as on any dialog. Posted messages come before input and
// paints, so a dialog that only looked at its queue between its steps would never see either.
void PumpDialogMessages(HWND dialog, DWORD milliseconds);
// The pause of a long step that only lets the shown windows repaint (the wait window, the pages
// behind it): PumpMessagesUntil for the given time. In a run without windows (an unattended run)
// it returns at once: there is nothing to draw, and the next pump or page hands out the queue.
void KeepWindowsDrawn(DWORD milliseconds);
// Removes every queued message of that number for the window.
void FlushMessages(HWND window, UINT message);
