#pragma once
// The windows of another process (setup.exe), read and driven from outside as a user would:
// which of the program's dialogs is shown, what its controls hold, and clicks, checks and typing.
// Texts cross the process boundary as wide characters (an ANSI list box text does not).
// The clicks and typing below are posted, so that a click that opens a modal dialog does not
// hold the driver: they script the way through the wizard. What a click or a key itself does
// is driven with the real mouse and keyboard (MouseClick, PressKeyOn, PressAccessKeyOn).

#include <windows.h>

#include <string>
#include <vector>

namespace zevtest {

// A system message box (its text is control 0xFFFF; no dialog of the program has that number).
bool IsMessageBox(HWND window);
// The visible dialogs of the process that are not message boxes.
std::vector<HWND> ProgramDialogs(DWORD processId);
// The visible message boxes of the process.
std::vector<HWND> MessageBoxesOf(DWORD processId);
// The template a dialog of the program was made from, told by its controls (0: not ours).
int TemplateOf(HWND dialog);
// The visible dialog of the process made from the template, or null.
HWND FindProgramDialog(DWORD processId, int templateNumber);

std::string WindowTextOf(HWND window);
std::string ControlText(HWND dialog, int control);
std::vector<std::string> ListEntriesOf(HWND dialog, int control);
bool IsControlChecked(HWND dialog, int control);
bool IsControlEnabled(HWND dialog, int control);
bool IsControlVisible(HWND dialog, int control);
// An edit field that the user cannot change (ES_READONLY).
bool IsControlReadOnly(HWND dialog, int control);
// The entries of a word-wrapped list joined with blanks, each run of white space (line breaks
// included) made one blank: what the user reads, wherever the list broke its lines.
std::string ReadingOf(const std::vector<std::string>& entries);
std::string ReadingOf(const std::string& text);

// A click on a button (Next, Back, Cancel, Info...) or a link.
void ClickControl(HWND dialog, int control);
// Checks a radio button or check box as a click would (the others of its group cleared).
void CheckControl(HWND dialog, int control);
void TypeText(HWND dialog, int control, const std::string& text);

// The real mouse and keyboard (SendInput): a click in the middle of a control; a key, or an
// access key (Alt and the letter), pressed while the dialog is in front (it is brought there
// first).
void MouseClick(HWND dialog, int control);
void PressKeyOn(HWND dialog, WORD key);
void PressAccessKeyOn(HWND dialog, char letter);
// The control that has the keyboard focus in the dialog's thread (another process's), or null.
HWND FocusedControl(HWND dialog);

}  // namespace zevtest
