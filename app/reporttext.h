#pragma once
// The text rules of the controller information report that need no window: the status line
// made from an error message, and the break of a long last value after its "*". Free of
// <windows.h>, so that they also build natively under the sanitizers.

#include <cstddef>

// The statement that a message makes before its closing question: the text up to and with the
// last "." before its last "?"; the whole text when it holds no "?". False, and out empty, when
// it holds a "?" but no "." before it, or when the statement does not fit out (size bytes).
bool StatementBeforeQuestion(const char* message, char* out, size_t size);

// The report's last value (the part from its last tab on) is broken when it is longer than 35
// characters and holds a "*": everything after its last "*" moves to a new line that begins with
// a tab and two blanks. Text has room for size bytes. True when the report was broken; false
// and the report unchanged when there was nothing to break or the broken report would not fit.
bool BreakLongValueAfterStar(char* report, size_t size);
