#pragma once
// The journal of a run: every change that this run of setup makes to the machine is written to
// the journal file (the Windows directory's zevsetup.jnl) and flushed to disk before the change
// is made. A run that fails or is cancelled is undone from it (sysconfig/journalundo.h); a run
// that is killed leaves it, and the next start undoes it; a run that finishes removes it.
// Only what this run changed is written down, and so only that is ever undone.
//
// The writers of the machine call the Record and file functions below right before their
// change; each returns false when the journal could not be written, and the change must then
// not be made (it could not be undone). While no run is journalled (before JournalBeginRun,
// after the end, in the tests of single functions) every call does nothing and succeeds, and
// the file functions make their change without a copy.
//
// The records and the file format: infra/journalformat.h and docs/journal.md.

#include <windows.h>

#include <string>
#include <vector>

#include "infra/journalformat.h"

// The journal file's name, in the Windows directory.
extern const char kJournalFileName[];
// The exit code of a process that the test seam ended (ZEV_KILL_AFTER_CHANGE).
const UINT kJournalKilledExitCode = 99;

// ---- The run

// Journals the changes of the run from now on into windowsDir\zevsetup.jnl, which is made at
// the first change. The test seam: with the environment variable ZEV_KILL_AFTER_CHANGE=<n> the
// process ends (exit code kJournalKilledExitCode) without any clean-up right after its n-th
// change, when the next change or the end of the run is about to be written; a run of fewer
// changes ends so at its end, before the journal is closed (the log names the change). The
// measuring seam: with ZEV_JOURNAL_OFF=1 nothing is journalled (the benchmark of the journal's
// cost compares runs with and without it).
void JournalBeginRun(const char* windowsDir, int osId);
bool JournalIsActive();
// The changes written so far (the header, the places and the end not counted).
unsigned JournalChangeCount();
// The journal file of the Windows directory (empty before JournalBeginRun or JournalSetPath).
const char* JournalFilePath();
// The journal's place for windowsDir, without beginning a run (for the start-up's recovery).
void JournalSetPath(const char* windowsDir);
// The run has made all its changes: the end is written, the kept copies and the journal are
// removed, and journalling stops. True when nothing was to be written or all went well.
bool JournalCommit();
// What the run changed so far stays (committed as JournalCommit does), and the rest of the run is
// journalled anew; the test seam goes on counting the run's changes.
bool JournalKeepSoFar();
// Journalling stops and the file is closed, left for the undo, which reads and removes it.
// True when there is a journal to undo (the run changed something).
bool JournalCloseForUndo();
// Forgets the run without touching the file (the tests).
void JournalReset();
// The directory of the installation: changes below it are followed by an undo after a crash.
void JournalSetInstallDirectory(const char* dir);

// ---- What the registry, the services and the program groups record (before the change)

// True when a change of a value in keyPath (or the key itself) needs a record: a run is
// journalled and the key is not one that this run created (whose removal undoes everything in it).
bool JournalNeedsRecordFor(const char* keyPath);
// The same for one value, also false when the value's first state of the run is written already.
bool JournalNeedsValueRecord(const char* keyPath, const char* valueName);
// The value's state as it is now (its type and bytes, or that it is not there); false when it
// cannot be read.
bool JournalReadValue(HKEY key, const char* name, JournalValue* state);
// Records the state of the value of the key path below root (of the name rootName: "HKLM")
// before the system changes it on the program's behalf (a restart replacement of MoveFileEx).
bool JournalRecordValueOf(HKEY root, const char* rootName, const char* path, const char* name);
bool JournalRecordKeyCreated(const char* keyPath);
bool JournalRecordValue(const char* keyPath, const JournalValue& before);
bool JournalRecordKeyGone(const char* keyPath, const std::vector<JournalValue>& values);
bool JournalRecordAcl(const char* keyPath, const std::string& descriptor);
bool JournalRecordServiceCreated(const char* name);
bool JournalRecordServiceDeleted(const char* name, const JournalService& configuration);
bool JournalRecordServiceStarted(const char* name);
bool JournalRecordServiceStopped(const char* name);
bool JournalRecordProgmanGroup(const char* group);
bool JournalRecordProgmanItem(const char* group, const char* item);

// ---- Files

// Before a directory is created.
bool JournalRecordDirectory(const char* path);
// Removes an empty directory; while a run is journalled it is journalled first, to be made again
// by an undo, and one that holds nothing but the copies the run keeps of the files it deleted
// there (and directories removed so) goes with them at the end of the run. False with the
// system's error (GetLastError) when it holds anything else.
bool JournalRemoveDirectory(const char* path);
// Before the attributes of an existing file change (the earlier ones are written down, for a file
// this run has not touched yet).
bool JournalBeforeAttributes(const char* path);
// Before a file is written in place (created, or an existing one overwritten): an existing file
// that this run has not touched yet is first copied beside it, to be put back by an undo.
bool JournalBeforeWrite(const char* path);
// Whether path is one of the copies this run keeps of the files it replaced or deleted (named as
// temporary files are, ZEV1A2B.tmp, beside their file): no clean-up of temporary files may take it.
bool JournalIsKeptCopy(const char* path);
// Before a file is made at path, which the caller's own existence test found missing (so that
// it is not looked for again): the new file is written down, to be removed by an undo.
bool JournalBeforeNewFile(const char* path);
// Whether JournalDeleteFile of path moves it aside (a run is journalled, and the file is one
// that was there before the run) rather than deleting it.
bool JournalMovesAside(const char* path);
// Deletes a file. While a run is journalled, a file that was there before the run is not
// deleted but moved aside (kept) until the run ends. False with the system's error (GetLastError).
bool JournalDeleteFile(const char* path);
// A new, empty temporary file in directory (named with the first three characters of prefix,
// as the system's temporary files are), recorded before it is made; path receives its name
// (room for MAX_PATH). False (the system's error logged) when none can be made there.
bool JournalMakeTemporaryFile(const char* directory, const char* prefix, char* path);
// Puts the whole file temporary in the place of target. While a run is journalled, a target that
// was there before the run is moved aside (kept) until the run ends; otherwise it is replaced
// (MoveFileEx with replace on Windows NT; delete, then MoveFile, on the Windows 95 family).
// False with the system's error when target is in use or the move fails; target is then as it was.
// known: what the caller's own existence test found of target (the test is then not repeated:
// under Wine each look for a name that is not there reads the whole directory).
enum JournalTargetState { kTargetUnknown, kTargetThere, kTargetMissing };
bool JournalPutInPlace(const char* temporary, const char* target, JournalTargetState known = kTargetUnknown);
// A free name for a file in directory, as the temporary files are named (nothing is made).
bool JournalFreeFileName(const char* directory, const char* prefix, char* path);
