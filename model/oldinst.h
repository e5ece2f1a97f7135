#pragma once
// Checks against what an earlier installation may have left, run by start-up before the wizard.

// Removes remains of old driver generations. False when an old installation must first be
// removed by the clean-up program.
bool CheckForOldVersions();
// The answer Yes to the offer to remove the old installation (message 1016): what the old
// generation left on the Windows 95 family is taken away, so that the next start finds none: its
// virtual device driver (the type's base name with ".386") in the system directory, the line of
// system.ini that loads it (made a comment), and the class key of the old PC Card driver. The
// driver file, if it cannot be deleted now, goes at the next start of Windows (the clean-up
// program deletes nothing in the system directory).
void RemoveOldInstallation();
// False on Windows NT when the drivers of the other controller class (passive vs. active) are
// installed.
bool CheckDriver();
// The controller index written behind the switch in text (one character, a non-digit gives 0),
// with the switch and that character cut out of text; -1 when the switch is absent.
int GetCtrlName(char* text, const char* switchText);
