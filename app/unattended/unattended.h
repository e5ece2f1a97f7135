#pragma once
// Unattended runs: "-Record <file>" writes the walk of an interactive run through the wizard
// into an answer file (app/answerfile.h); "-Answer <file>" walks it again without a user and
// without windows. Both sit behind the two seams of the program: the pages' ShowPage (and the
// copy dialog) and the message boxes. The pages, the sequences and the closing actions are the
// same as in an interactive run; so are the pages' checks of what they are given.

#include <windows.h>

#include "app/unattended/answerfile.h"

// Cuts "-Record <file>", "-Answer <file>" and "-Shots <folder>" out of the command line (in place) and keeps what
// they ask for; everything else of the line stays for the program's own parsing. The file names
// are made full paths against the current directory at once.
void TakeUnattendedSwitches(char* commandLine);
bool IsAnswering();   // "-Answer" was given (also when its file turns out unusable)
bool IsRecording();   // "-Record" was given with a file name

// After the log is open: reads the answer file, or makes the record file, and installs the
// responders or observers. False when the run must not go on (the reason is in the log; for an
// interactive run with -Record it was shown too); UnattendedExitCode tells which.
bool StartUnattendedRun();
// The exit code of a run with -Answer: startedUp false when start-up refused, result the page
// sequence's result. Writes it to the log.
int UnattendedExitCode(bool startedUp, int result);
// The run did not finish and its changes were undone (complete: every one of them); the exit
// code then tells so in place of "a step failed" or "cancelled".
void NoteRunChanges(bool undone, bool complete);
// Uninstalls the responders and observers and forgets the run (also for the tests).
void StopUnattendedRun();

// The parts, for the tests. Answering: the page responder, the box responder and no windows,
// from file. Recording: the observers, writing the walk to path after each step (null path:
// kept in memory only).
void StartAnswering(const AnswerFile& file);
void StartRecording(const char* path);
const AnswerFile& RecordedWalk();
// While answering: a picture of each page answered into folder (created when missing), named
// NN-<page name>.bmp in the order passed (-Shots <folder>, only with -Answer).
void StartPictures(const char* folder);
