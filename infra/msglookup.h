#pragma once
// The message lookup: every user-visible text, and most registry names, file names and
// switches of other programs, is a numbered message of the message table.

// The text of message id, with its placeholders filled (product title, program group,
// manufacturer class). The text stays valid for the next nine calls (a ring of ten results).
// The product title asks for message 2020: a message that needs the title while the title is
// being built (a table whose 2020 carries insert code 1) gives an empty text, so that the lookup
// cannot run for ever; that is logged once.
const char* GetStringByID(unsigned id);
// Frees the ring of results (program end); the next cut of the title is logged again.
void ReleaseStringRing();
