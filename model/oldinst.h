#pragma once
// Checks against what an earlier installation may have left, run by start-up before the wizard.

// Removes remains of old driver generations. False when an old installation must first be
// removed by the clean-up program.
bool CheckForOldVersions();
// False on Windows NT when the drivers of the other controller class (passive vs. active) are
// installed.
bool CheckDriver();
// The controller index written behind the switch in text (one character, a non-digit gives 0),
// with the switch and that character cut out of text; -1 when the switch is absent.
int GetCtrlName(char* text, const char* switchText);
