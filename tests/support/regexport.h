#pragma once
// A readable, stable text of registry keys under HKEY_LOCAL_MACHINE, read directly through
// Win32 (not through the program's registry classes), for comparing whole keys with expected
// files written by hand.
//
// Format: for each key (the given ones and all their subkeys) a line "[path]", keys sorted by
// path without regard to case; below it one line per value, sorted by name:
//   "name" = text "data"          REG_SZ
//   "name" = expand text "data"   REG_EXPAND_SZ
//   "name" = number 4             REG_DWORD, decimal (0xFFFFFFFF is 4294967295)
//   "name" = list "a" "b"         REG_MULTI_SZ, its texts up to the first empty one
//   "name" = binary 01 0a         any other type: its type number and bytes in hex
// The default value's name is @. Texts are written as stored; a byte below 32 or above 126
// appears as <hh>. A given key that does not exist gives the line "[path] missing".

#include <string>
#include <vector>

namespace zevtest {

std::string ExportKeys(const std::vector<std::string>& hklmPaths);

// The text of an expected file of tests/data/<relative path> with the lines that begin with ';'
// (comments) and empty lines removed; "(file missing: ...)" when it cannot be read.
std::string ReadExpectedExport(const std::string& relativePath);

// The same cleaning for an export text (drops nothing an export makes; for symmetry in tests).
std::string WithoutComments(const std::string& text);

}  // namespace zevtest
