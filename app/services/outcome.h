#pragma once
// What the steps of a run reported beyond the page sequence's result, for the exit code of an
// unattended run (app/unattended/exitcodes.h): a refusal within the sequence (nothing was
// changed, like a refusal at start-up) and a step that failed while the run went on to its end.
// One of the services that the lower rooms may call (app/services/).

// The sequence refused before it changed anything (all controller places taken, the first
// controller left to Windows, the registry rights missing): the run counts as refused.
void NoteRefusal();
// A step after the pages failed and told the user, but the run went on (the driver or its
// loader did not start): the run does not count as done.
void NoteFailedStep();

bool WasRefused();
bool HadFailedStep();
// Forgets both (at the start and end of a run, and for the tests).
void ForgetOutcome();
