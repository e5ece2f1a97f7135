#pragma once
// The message boxes of the program, each with its fixed caption, icon and buttons, showing a
// given text or the text of a message number, and the offer to restart Windows. One of the
// services that the lower rooms may call (app/services/).
// All boxes go through ShowSystemMessageBox (infra/msgboxseam.h), where tests answer them.

#include <windows.h>

// OK box with the warning icon, caption message 504; the text is written to the log first.
void ShowWarning(HWND owner, int number, const char* text = nullptr);
// As ShowWarning, the text prefixed with message 2119 (the log gets it without the prefix).
void ShowWarningPrefixed(HWND owner, int number, const char* text = nullptr);
// Yes/No question, caption message 504 (AskYesNoTitled: message 5527). Returns IDYES or IDNO.
int AskYesNo(HWND owner, int number, const char* text = nullptr);
int AskYesNoTitled(HWND owner, int number, const char* text = nullptr);
// Message 2119 followed by the text (message number when the text is blank); errorStyle gives
// OK/Cancel with the error icon, else Yes/No with the question icon.
int AskPrefixed(HWND owner, int number, const char* text, BOOL errorStyle);
// Whether to cancel the setup; the text depends on the program mode; No is the default.
int AskCancelSetup(HWND owner);
// Asks whether to restart Windows and requests the restart on Yes; true when the system took
// the request. A refused request is told (message 1061 with the system's reason): false.
bool OfferRestart(HWND owner);

// The number of the message shown as the restart offer (its text: 2119, 37, 1028).
const int kRestartOfferMessage = 37;

// The message number of the box open now (0 when none is, or the box has a given text only):
// the box answerer of an unattended run answers by it.
int CurrentBoxNumber();
// Called after every box of this module with its number, the text shown, its style and the
// answer (the recorder of an unattended run). Returns the previous observer; null: none.
typedef void (*BoxObserver)(int number, const char* text, unsigned style, int answer);
BoxObserver SetBoxObserver(BoxObserver observer);

// Test seams (null: the system's own call again). The restart request (ExitWindowsEx) returns
// what the system answered; the token opener stands for OpenProcessToken of this process.
typedef BOOL (*RestartRequester)(UINT flags);
void SetRestartRequester(RestartRequester requester);
typedef BOOL (*ProcessTokenOpener)(DWORD access, HANDLE* token);
void SetProcessTokenOpener(ProcessTokenOpener opener);
