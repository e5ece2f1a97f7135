#pragma once
// The directory chooser of the install path page (dialog 1537): a path field, the tree of the
// directories on the way to the current directory and below it, and the drive list. It moves
// by changing the process's current directory (also when it is cancelled). Its moves and
// questions are in app/choosermove.h, its text logic in app/choosertree.h.

#include <windows.h>

// Shows the chooser, starting at the path in edit field 1003 of the page data; on OK the chosen
// path is there. Returns 1 (OK) or 2 (Cancel, or the dialog could not be shown or could not
// make its pictures: logged). The page data is cleared before and after (the edit fields stay).
int ChooseDirectory(HWND owner);

// Messages of the chooser: Enter in the path field, Enter in the tree (from the message filter).
const UINT kMsgPathEntered = 1032;
const UINT kMsgTreeEntered = 1033;

INT_PTR CALLBACK ChooserDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
