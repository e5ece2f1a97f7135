#pragma once
// The message lookup: every user-visible text, and most registry names, file names and
// switches of other programs, is a numbered message of the message table.

// The text of message id, with its placeholders filled (product title, program group,
// manufacturer class). The text stays valid for the next nine calls (a ring of ten results).
const char* GetStringByID(unsigned id);
// Frees the ring of results (program end).
void ReleaseStringRing();
