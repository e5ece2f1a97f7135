#pragma once
// The user's mouse and keyboard: input through SendInput, which goes into the system's input
// queue as a real device's would, and is taken and dispatched by the message loop of whichever
// window it reaches (the window under the pointer, the focus of the foreground window). Nothing
// is posted or sent to a window directly, so what the program's message loops and dialog
// procedures do with input is what is tested.

#include <windows.h>

#include <string>

namespace zevtest {

// A press and release of the left button in the middle of the window (a control, a dialog).
void MouseClickOn(HWND window);
// A press and release of a key (a virtual key code: VK_ESCAPE, VK_RETURN, VK_TAB, 'N').
void PressKey(WORD key);
// The access key of a control: Alt held, the letter or digit pressed, Alt released.
void PressAltKey(char letter);
// The window's top-level window becomes the foreground window, so that keys reach it; waits
// (up to a second) until the system reports it in front.
bool BringToForeground(HWND window);
// The window or control that has the keyboard focus in the thread that owns window (any
// process), or null.
HWND FocusOfThreadOf(HWND window);

// The access key of a control's text: the character after a single "&" ("&&" is a plain
// ampersand), as an upper-case letter or digit; 0 when the text has none.
char AccessKeyOf(const std::string& text);

}  // namespace zevtest
