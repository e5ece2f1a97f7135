#pragma once
// The file copy engine: one entry of the copy list copied (or expanded) into its target
// directory, directly or through a temporary file that Windows puts in place at the next
// restart; the expansion of compressed files; the protocol variant of a passive controller's
// driver.

#include <windows.h>

#include "infra/lists.h"

// The Win32 headers define CopyFileEx as a macro for CopyFileExA. The copy engine's own
// CopyFileEx below is a different function with a different signature: the macro must not
// rename it. Code that wants the system's function calls CopyFileExA by its own name.
#ifdef CopyFileEx
#undef CopyFileEx
#endif

// The window message that carries the status text of the file being copied to the copy dialog;
// its lParam is the address of CopyStatusText.
const UINT WM_COPY_STATUS = WM_USER + 4;

// The status text of the file being copied: message 31, the source path, message 32, the
// destination path, one per line; paths over 40 characters shortened to 20 + "..." + 20.
extern char CopyStatusText[256];

// Results of CopyFileEx.
enum CopyResult {
    CopyDone = 1,            // copied
    CopySizeMismatch = 0,    // copied, but a verified entry does not have its listed size
    CopySourceMissing = -1,  // the source does not exist on the medium
    CopyExpandFailed = -3,   // the expansion of a compressed source failed
    CopyFailed = -4,         // the system's copy failed
    CopyDiskFull = -5,       // the target's disk is full
};

// Copies entry of the copy list from the program's directory into its target directory: into a
// new temporary file there that replaces the target once it is whole and checked, or with
// viaTemporary at the next restart. A copy that fails leaves the target as it was.
// Sends WM_COPY_STATUS to dialog (when not null) before the copy. One of CopyResult.
int CopyFileEx(HWND dialog, const CObjEntry* entry, bool viaTemporary);

// The backup of a file that an entry with the backup flag replaces: the path up to the last "."
// of the file name, then ".zev". False when the name has no "." (a dot of a directory does not
// count: the backup would land outside the directory) or the result does not fit into size.
bool BackupPathOf(const char* target, char* backup, size_t size);
// Whether the copies make backups (default: they do). The backup keeps the file as it was before
// the product's first installation; a later installation (another controller, a reinstall) finds
// the product's own copy in place and makes none. A backup that exists is never replaced.
void SetBackupsMade(bool made);

// Expands source (SZDD) into destination; an uncompressed source is copied unchanged. The
// expansion goes into a temporary file beside destination, which replaces destination only when
// whole: on failure destination is as it was, and g_LastFileError is 1026, or 5554 when the
// expansion could not be written (the disk is full).
bool UnCompressFile(const char* source, const char* destination);

// Copies source onto target the same way: through a temporary file beside target that replaces
// it only when whole, leaving the archive attribute. False (target as it was) on failure.
bool CopyFileWhole(const char* source, const char* target);

// Installs the driver of the current controller's protocol under the driver's own name (passive
// controllers only; true at once for an active one). False when the copy failed.
bool CopyDriver();
// Test seam: what CopyDriver does after its log line, instead of the copy (null: the copy again),
// for the tests of the sequences, which run where the system's drivers folder is shared.
typedef bool (*DriverCopier)();
void SetDriverCopier(DriverCopier copier);
