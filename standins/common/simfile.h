#pragma once
// The simulation file zevsim.ini in the Windows directory: describes the machine that the
// stand-in libraries report, and the faults they inject (format: standins/README.md).
// Every read goes to the file as it is now; without the file every read gives its default.

#include <cstdint>

namespace zevsim {

// Copies the value of key in section into out (size bytes, cut to fit, always terminated).
// False, with out empty, when the key is absent.
bool ReadText(const char* section, const char* key, char* out, int size);
// The value as a number (decimal, 0x hex, with sign), or def when absent or not a number.
int32_t ReadNumber(const char* section, const char* key, int32_t def);
// True when the file has the section, with at least one key.
bool HasSection(const char* section);
// True when number appears in the value of key, a list of numbers split by blanks or commas.
bool ListContains(const char* section, const char* key, int32_t number);
// Appends one line, formatted like printf, to the file that [Trace] File names; nothing when it
// names none. Tests read it to see which objects the libraries made and took back.
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace zevsim
