#pragma once
// The one place where the program shows a message box. Every box (the numbered messages of the
// application, the log's error box, the type table's and the medium's internal errors) goes
// through ShowSystemMessageBox, so that tests can answer in the user's place and record what
// the user would have seen. The header is free of <windows.h>: owner is a window handle,
// style and the result are the system's MB_ and ID values (mirrored below).

enum : unsigned {
    kMbOk = 0x0, kMbOkCancel = 0x1, kMbYesNo = 0x4,
    kMbIconError = 0x10, kMbIconQuestion = 0x20, kMbIconWarning = 0x30, kMbIconInformation = 0x40,
    kMbDefButton2 = 0x100,
};
enum : int { kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7 };

// Answers a box instead of the user; returns the button chosen.
typedef int (*MessageBoxResponder)(void* owner, const char* text, const char* caption, unsigned style);

int ShowSystemMessageBox(void* owner, const char* text, const char* caption, unsigned style);
// Installs a responder (null: real boxes again); returns the previous one.
MessageBoxResponder SetMessageBoxResponder(MessageBoxResponder responder);
