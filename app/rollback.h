#pragma once
// All or nothing: a run of setup either finishes, or leaves the machine as it was. The changes
// of the run are journalled (infra/journal.h); a run that does not finish undoes them
// (sysconfig/journalundo.h) and says so; the journal of a run that was killed is undone when
// setup starts the next time, before anything else.

#include <windows.h>

// How the end of a run went for its changes.
enum class RunChanges {
    Kept,        // the run finished (or changed nothing): its changes stay
    Undone,      // the run did not finish, and every change it had made was undone
    Incomplete,  // the run did not finish, and not every change could be undone (the log says which)
};

// The start of a run, once the message table is loaded: the journal of a run that was killed is
// undone (the user is told in one message), then the changes of this run are journalled.
void RecoverAndBeginJournal(HWND owner);
// Start-up is over: what it changed (the clean-up of older installations) is undone when an
// installation ends without finishing, but no message tells of it alone; in the other modes it
// stays (its part of the journal is ended).
void MarkStartUpChanges();
// The end of the run: finished keeps its changes (the journal goes); otherwise they are undone,
// and when the run had changed more than start-up did, one message says so.
RunChanges EndRunChanges(HWND owner, bool finished);
