#pragma once
// The system's own text for an error number (GetLastError and the registry's and services'
// codes), for the log and for the boxes that have no message of their own.

#include <cstddef>

// Writes the system's text for code into text (size bytes) as the system gives it (most texts
// end in a line break; infra/textutil.h's CutTrailingLineBreaks takes it off), cut to fit.
// Returns text; empty when the system has no text for code.
char* SystemErrorText(unsigned long code, char* text, size_t size);
// The same as one line for a box or the log: without its final line break; the number itself
// when the system has no text for it.
char* SystemErrorLine(unsigned long code, char* text, size_t size);
