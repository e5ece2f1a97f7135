#pragma once
// The exit codes of setup.exe with -Answer (an unattended run), for the scripts that start it.
// A run without -Answer keeps the program's own codes: 0 after a run, -1 when start-up refused.

enum UnattendedExitCode {
    kExitDone = 0,               // the walk ran to its end; nothing is left to do
    kExitCancelled = 1,          // the answer file left the wizard with Cancel (or Back off its first page)
    kExitRefusedAtStartUp = 2,   // start-up refused (wrong system, medium, old installation...)
    kExitActionFailed = 3,       // a step after the pages failed and reported it (copy, registry, group...)
    kExitRestartNeeded = 4,      // done, but Windows must be restarted (the restart was offered)
    kExitAnswerFileUnusable = 5, // the answer file is missing, unreadable or damaged: nothing was changed
    kExitAnswerRefused = 6,      // a page refused an answer (invalid input, a locked control, no such button)
    kExitQuestionUnanswered = 7, // a question the file does not answer took the safe answer, which ended the run
    kExitCommandLine = 8,        // -Record and -Answer together, or either without a file name
    // The run did not finish (a step failed, or the file cancelled after the run had changed
    // the machine) and every change it had made was undone: the machine is as it was. In place
    // of 3 and 1 whenever changes were undone.
    kExitUndone = 9,
    kExitUndoIncomplete = 10,    // as 9, but not every change could be undone (the log lists what is left)
};
