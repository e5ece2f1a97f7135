#pragma once
// The page sequences of the wizard. Each returns a navigation code: 1 forward (finished),
// 2 cancel or an error already reported, 1002 back; any other value ends the sequence as it is.

#include <windows.h>

enum NavigationCode { NavNext = 1, NavCancel = 2, NavBack = 1002 };

int InstallDlgSequence(HWND parent, HWND capiLogo, HWND busLogo);
int DeleteDlgSequence(HWND parent, HWND capiLogo, HWND busLogo);
int ChangeSPIDandDNDlgSequence(int variant);

// The welcome page (not shown in KonfigMode and DeleteMode).
int Welcome(HWND parent);
// The file copy step of an installation: the copy dialog's result (1 all files copied, 2
// cancelled or stopped by an error, -1 the dialog could not be created).
int InstallFiles(HWND parent);
