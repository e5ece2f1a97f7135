#pragma once
// The pages of the wizard. Each page operation receives the parent window and the code with
// which it is entered (1 from the previous page, 1002 back from the next one), decides whether
// it applies, fills the page data, shows its dialog with ShowPage, stores the user's choice in
// the controller info object and returns a navigation code (1 forward, 2 cancel or an error
// already reported, 1002 back; -1 when its dialog could not be created).

#include <windows.h>

// Choosing what and where (mode, autostart, controller, install path, closing pages).
int SelectInstallDeinstall(HWND parent, int entry);
int SelectAutostart(HWND parent, int entry);
// firstVisit is owned by the sequence; the page clears it when it acts on it.
int SelectController(HWND parent, int entry, int* firstVisit);
int InstallPath(HWND parent, int entry);
// The closing page of a removal that is done: 1 also when it is left with Escape or its close box
// (it has no Cancel), 1002 for Back.
int ShowDeleteSuccess(HWND parent);
int ShowControllerInfo(HWND parent);

// The line side (protocol, line type, I/O address and interrupt, SPID and directory number,
// COM port). lineTypeChosen is 0 from the sequence and 1 from GetServerProtocol.
int GetProtocol(HWND parent, int entry, int lineTypeChosen);
int GetServerProtocol(HWND parent, int entry);
int GetIoAndIrq(HWND parent, int entry);
int GetSpidAndDn(HWND parent, int entry);
int GetSIO(HWND parent);
// IsComPortAvailable, the probe of COM1 to COM4 that the controller check shares, is in
// model/comports.h.

// The controller information report (dialog 130) for one controller; the dialog's result.
int ShowControllerReport(HWND parent, int index, bool refresh);
// The report lines of a controller whose record is not present.
void AppendMissingControllerReport(int typeId);
