#pragma once
// The texts of the program group: its folder name, the commands for the Program Manager built
// from the message table's formats, and the Program Manager's answer about a group's items. Free
// of Win32, so that they can be checked natively.

#include <cstddef>
#include <initializer_list>

#include "infra/safeformat.h"

// Room for one command, its terminating zero included.
const size_t kProgmanCommandSize = 256;

// Formats one command into out (kProgmanCommandSize bytes). The arguments stand inside double
// quotes in the command, and the Program Manager knows no escape for a quote: an argument that
// holds one would end early and let the rest of the text run as commands of its own. False (out
// empty) for such an argument, and for a command that would not fit, since a cut command is a
// different command.
bool BuildProgmanCommand(char* out, const char* format, std::initializer_list<FormatArg> args);

// The number of items from the Program Manager's answer about a group, "name,file,count,...":
// the decimal number right after the second comma, read up to the first character that is not a
// digit. Reads no more than length bytes (the answer need not end in a zero). -1 when there is no
// answer, fewer than two commas, no digit right after the second one, or a number beyond int.
int ParseProgmanItemCount(const char* answer, size_t length);

// Whether a program group name (from setup.ini) names a folder below the Programs folder and
// nothing else: not blank, no drive, no leading or trailing backslash, no empty, "." or ".."
// part, and none of the characters that a file name or a Program Manager command cannot hold.
// Parts separated by backslashes (a group inside a group) are allowed.
bool IsProgramGroupName(const char* name);
