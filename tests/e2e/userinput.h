#pragma once
// The user's own input on another program's windows, through the system's input queue
// (SendInput), as the user's keys and clicks arrive: a window is made the foreground one first,
// as the user's eyes are on it.
//
// Buttons are pressed with the keyboard, as the dialog manager offers them: Enter for the
// default button, Escape for Cancel, Alt and the underlined letter for the others. (A mouse
// click on a button of a window of another program that has just come up is often lost under
// Wine 8: the button takes the focus but is not pressed; a second click a moment later works.
// Clicking again cannot be told from a late first click, which would press the button of the
// next page standing in the same place; the keys are exact.) Radio buttons, check boxes and edit
// fields are clicked, and the click is given again until the control shows it took it.

#include <windows.h>

#include <string>

namespace zevtest {

// Presses a button of a dialog or message box with the keyboard; false when the button cannot
// be reached by a key (not the default button, not Cancel, no underlined letter).
bool UserPress(HWND window, int button);
// Presses a button and waits (up to five seconds) until the window has closed or is disabled
// behind a window it opened; false when it did not.
bool UserPressUntilClosed(HWND window, int button);
// Clicks a radio button until it is the checked one of its group; false when it never was.
bool UserChoose(HWND dialog, int radio);
// Clicks a check box until it shows the state wanted.
bool UserSetCheck(HWND dialog, int checkBox, bool checked);
// Clicks into the edit field, selects what it holds (Home, Shift+End) and types text over it,
// until the field holds the text.
bool UserType(HWND dialog, int field, const std::string& text);

}  // namespace zevtest
