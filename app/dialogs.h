#pragma once
// The dialog machinery of the wizard: the pages (ShowPage and the one dialog procedure of all
// pages, WizardDlgProc), the help dialog, the modeless windows (the logos and the wait window)
// and the launcher of the links. The lists of the pages are filled by app/listfill.h.

#include <windows.h>

// Shows a page: a modal dialog of the template number from the program's resources, run by
// the wizard's dialog procedure on the page data. Returns the dialog's result, or -1 (logged)
// when the dialog cannot be created. The name serves the log.
int ShowPage(const char* name, int templateNumber, HWND parent);

// Writes "ok", "cancel" or "back" to the debug log for the page results 1, 2 and 1002 (nothing
// for any other result, such as -1) and returns the result unchanged, so that a page can end
// with `return LogPageResult(ShowPage(...));`.
int LogPageResult(int result);

// Test seam: answers ShowPage instead of the user (reading and writing g_PageData); returns the
// page's result. Null: the real dialogs again. Returns the previous responder.
typedef int (*PageResponder)(const char* name, int templateNumber, HWND parent);
PageResponder SetPageResponder(PageResponder responder);
// The responder installed now, or null. The copy dialog is answered by it too, so that a test
// of a sequence scripts the copy step like a page.
PageResponder CurrentPageResponder();

// Called after a real page dialog (and the copy dialog) ended with result, while the page data
// still holds what the user left on it: the recorder of an unattended run. Returns the
// previous observer; null: none.
typedef void (*PageObserver)(const char* name, int templateNumber, int result);
PageObserver SetPageObserver(PageObserver observer);
void NotifyPageObserver(const char* name, int templateNumber, int result);
// Called when the user presses the controller page's Info button, with the index of the
// controller whose report it opens, before the report: the recorder of an unattended run.
typedef void (*InfoObserver)(int index);
InfoObserver SetInfoObserver(InfoObserver observer);

// A run without windows (-Answer): the modeless windows (logos, wait window) and the help dialog
// are not created but logged, so nothing appears on the screen.
void SetWindowsHidden(bool hidden);
bool AreWindowsHidden();

// The dialog procedure of every page: copies the page data into whatever controls the page's
// template has, handles the common buttons, and copies the user's input back on Next and Back.
INT_PTR CALLBACK WizardDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Moves window so that it is centred on the screen and then shifted by dx, dy pixels.
void CentreWindow(HWND window, int dx, int dy);

// A modeless dialog from the program's resources (template 125 means the wait window 135),
// centred on the screen, moved by the offset of its number, shown. Null (logged) when it
// cannot be created.
HWND CreateModelessWindow(const char* name, int templateNumber, HWND parent);
INT_PTR CALLBACK ModelessDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Sent to a modeless window: wParam a control number, lParam its new text.
const UINT kMsgSetWindowText = WM_USER + 1;

// The help dialog with the text of the message (0: the page's own help text, or 600 when the
// page has none). Returns the dialog's result (-1 when it cannot be created).
int ShowHelp(HWND parent, int number);
INT_PTR CALLBACK HelpDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Opens file with the shell. False, after three beeps, when the shell could not.
bool RunProgram(HWND owner, const char* file);

// Shared by the other dialogs of the wizard (the copy dialog): the product title as caption, the
// button texts and the free texts of the page data; the read-only controls of the page data made
// writable again before a dialog ends; the default beep (through the beeper seam below).
void ShowCaptionAndTexts(HWND dialog);
void MakeControlsWritable(HWND dialog);
void DialogBeep();

// Test seams. The default beep of the dialogs (MessageBeep); the controller report that the Info
// button opens (ShowControllerReport). Null: the real ones again. Each returns the previous.
typedef void (*Beeper)();
Beeper SetBeeper(Beeper beeper);
typedef int (*ControllerReportShower)(HWND parent, int index, bool refresh);
ControllerReportShower SetControllerReportShower(ControllerReportShower shower);
// The report the Info button opens now (an answered run presses it as the dialog does).
ControllerReportShower CurrentControllerReportShower();
