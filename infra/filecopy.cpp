#include "infra/filecopy.h"

#include <lzexpand.h>

#include <cstdint>
#include <cstring>

#include "infra/copystatus.h"
#include "infra/debugfile.h"
#include "infra/environment.h"
#include "infra/fileutil.h"
#include "infra/journal.h"
#include "infra/msglookup.h"
#include "infra/pathrules.h"
#include "infra/systemerror.h"
#include "infra/textutil.h"
#include "model/controllerinfo.h"
#include "model/ctrltypes.h"

char CopyStatusText[256];

namespace {

// Message numbers the engine uses.
const unsigned kMsgCopyingFile = 31;        // caption before the source path
const unsigned kMsgCopyTo = 32;             // caption before the destination path
const unsigned kMsgTempPrefix = 2020;       // prefix of temporary file names (first three used)
const unsigned kMsgDriversFolder = 2083;    // the drivers folder below the system directory
const unsigned kMsgRestartRenameFile = 5536;  // the restart rename file of the Windows 95 family
const int kMsgExpandFailed = 1026;
const int kMsgDiskFull = 5554;

const char kRenameSection[] = "Rename";
const char kBackupExtension[] = ".zev";

// The SZDD header of a file packed in the Windows compress format: magic, compression mode,
// the missing last character of the name, the expanded length (32 bits, little-endian).
const unsigned char kSzddMagic[8] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};
const size_t kSzddHeaderSize = 14;
const size_t kSzddLengthOffset = 10;

// The target directory of the design holds 255 characters with its terminator; one byte more
// shows a directory that does not fit instead of cutting it into another directory's name.
const size_t kTargetDirSize = 255;

// Removes a file that a failed step left half-written (also when it was made read-only).
void RemovePartialFile(const char* path)
{
    SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    if (DeleteFileA(path)) DebugLog().PrintLine("Removed unfinished file '%s'", path);
}

// A step from source to destination (a copy, an expansion) that the system refused: both files
// and the reason.
void LogFailedStep(const char* step, const char* source, const char* destination, DWORD error)
{
    char reason[256];
    DebugLog().PrintLine("%s '%s' -> '%s' failed, error %lu: %s", step, source, destination, error,
                         SystemErrorLine(error, reason, sizeof reason));
}

void LogFailedCopy(const char* source, const char* destination, DWORD error)
{
    LogFailedStep("CopyFile", source, destination, error);
}

bool IsDiskFullError(DWORD error) { return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL; }

// The size of the file at path, or -1 when it cannot be read.
long long SizeOfFile(const char* path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return -1;
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// A temporary file in directory, named with the first three characters of message 2020 and
// journalled before it is made; false (and the reason logged) when none can be made there.
bool MakeTemporaryFile(const char* directory, char* path)
{
    char prefix[256];
    CopyText(prefix, sizeof prefix, GetStringByID(kMsgTempPrefix));
    return JournalMakeTemporaryFile(directory, prefix, path);
}

// Where the system keeps the replacements at the restart on Windows NT (MoveFileEx writes it).
const char kSessionManagerKey[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const char kPendingRenames[] = "PendingFileRenameOperations";

// Writes the system's text for the last error between two separator lines.
void LogLastErrorText()
{
    DWORD error = GetLastError();
    char text[256];
    CutTrailingLineBreaks(SystemErrorText(error, text, sizeof text));
    DebugLog().PrintLine("-------");
    DebugLog().PrintLine("%s", text);
    DebugLog().PrintLine("-------");
}

// The path as the restart rename file of the Windows 95 family must hold it: wininit runs before
// Windows knows long names, so every part that exists is given by its short (8.3) name; a last
// part that does not exist yet (a new file, a backup) is kept as it is.
bool ShortPathForRename(const char* path, char* shortPath, size_t size)
{
    DWORD n = GetShortPathNameA(path, shortPath, static_cast<DWORD>(size));
    if (n > 0 && n < size) return true;
    const char* last = FindLastBackslash(path);
    if (!last || last == path) return CopyText(shortPath, size, path);
    char parent[MAX_PATH];
    size_t parentLength = static_cast<size_t>(last - path);
    if (parentLength >= sizeof parent) return false;
    memcpy(parent, path, parentLength);
    parent[parentLength] = '\0';
    char shortParent[MAX_PATH];
    // A drive ("C:") stays as it is: asked for its short name, it would be its current directory.
    bool drive = parentLength == 2 && parent[1] == ':';
    if (drive ? !CopyText(shortParent, sizeof shortParent, parent)
              : !ShortPathForRename(parent, shortParent, sizeof shortParent))
        return false;
    return JoinPath(shortParent, last + 1, shortPath, size) != nullptr;
}

// One replacement at the next restart: source is moved onto target (replacing it). The [Rename]
// section of the restart rename file on the Windows 95 family ("target=source", short names),
// the system's delayed move on Windows NT.
bool ScheduleMove(const char* source, const char* target)
{
    if (IsWin9x()) {
        char renameFile[MAX_PATH], shortSource[MAX_PATH], shortTarget[MAX_PATH];
        if (!JoinPath(GetWindowsDir(), GetStringByID(kMsgRestartRenameFile), renameFile, sizeof renameFile)) {
            DebugLog().PrintLine("Rename file path too long");
            return false;
        }
        if (!ShortPathForRename(source, shortSource, sizeof shortSource) ||
            !ShortPathForRename(target, shortTarget, sizeof shortTarget)) {
            DebugLog().PrintLine("Kurzer Name nicht zu bilden: '%s' / '%s'", source, target);
            return false;
        }
        if (JournalBeforeWrite(renameFile) &&
            WritePrivateProfileStringA(kRenameSection, shortTarget, shortSource, renameFile))
            return true;
    } else if (JournalRecordValueOf(HKEY_LOCAL_MACHINE, "HKLM", kSessionManagerKey, kPendingRenames) &&
               MoveFileExA(source, target, MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING)) {
        return true;
    }
    DebugLog().PrintLine("Replacement at restart not recorded, error %lu", GetLastError());
    return false;
}

// Has the temporary file put onto target at the next restart. With a backup path, the target
// in place becomes the backup first, in the same restart (a target in use that cannot be read
// now is backed up so, when it is replaced).
bool ScheduleReplacement(const char* temporary, const char* target, const char* backup = nullptr)
{
    if (backup && !ScheduleMove(target, backup)) return false;
    return ScheduleMove(temporary, target);
}

// The target directory of entry from the copy list; false when it does not fit the directory
// buffer of kTargetDirSize (a cut directory would be another directory).
bool TargetDirectoryOf(const CObjEntry* entry, char* directory)
{
    if (!g_ControllerList) return false;
    char whole[kTargetDirSize + 1];
    if (!g_ControllerList->m_FileList.GetTargetDir(entry, sizeof whole, whole)) return false;
    if (strlen(whole) >= kTargetDirSize) {
        DebugLog().PrintLine("Target directory too long: '%s'", whole);
        return false;
    }
    CopyText(directory, kTargetDirSize, whole);
    return true;
}

// Whether this copy makes the backups its entries ask for (a first installation).
bool g_BackupsMade = true;

// Copies target to its backup. A backup that is there already is kept: it holds the file as it
// was before the first installation, which the removal puts back; the file in place now may be
// the product's own copy. True when there is nothing to back up, the backup is kept or made.
bool MakeBackup(const char* target)
{
    char backup[MAX_PATH];
    if (!BackupPathOf(target, backup, sizeof backup)) return true;
    DWORD attributes = GetFileAttributesA(backup);
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        DebugLog().PrintLine("Backup '%s' kept", backup);
        return true;
    }
    if (!g_BackupsMade) {
        DebugLog().PrintLine("Backup '%s': not made by a later installation", backup);
        return true;
    }
    if (!JournalBeforeWrite(backup)) return false;
    if (CopyFileA(target, backup, FALSE)) return true;
    DebugLog().PrintLine("Backup '%s' failed, error %lu", backup, GetLastError());
    return false;
}

// Whether target is held by a program that lets no one read it now (the reason a backup of it
// cannot be made before it is replaced at the restart).
bool IsHeldAgainstReading(const char* target)
{
    HANDLE file = CreateFileA(target, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return false;
    }
    DWORD error = GetLastError();
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

// Step 7, the backup of an existing target whose entry asks for one. Made now; a target in use
// that cannot be read now (replaced through a temporary file) is backed up at the restart, when
// it is replaced: backupAtRestart then gets the backup's path. False when the backup can be made
// neither way: the copy must not replace the file then.
bool BackUpTarget(const char* target, bool viaTemporary, char* backupAtRestart, size_t size)
{
    backupAtRestart[0] = '\0';
    if (MakeBackup(target)) return true;
    if (!viaTemporary || !IsHeldAgainstReading(target) || !BackupPathOf(target, backupAtRestart, size)) return false;
    DebugLog().PrintLine("Backup '%s' at the restart", backupAtRestart);
    return true;
}

int ExpandInto(const char* source, const char* destination);

// Gives path the attributes unless it has them already: asking costs a small part of what
// setting them does (under Wine a setting opens the file and writes its attribute store).
bool EnsureAttributes(const char* path, DWORD attributes)
{
    if (GetFileAttributesA(path) == attributes) return true;
    return SetFileAttributesA(path, attributes) != FALSE;
}

// Copies source into the temporary file, which is then whole: as large as the source. One of
// CopyResult.
int CopyWhole(const char* source, const char* temporary)
{
    if (!CopyFileA(source, temporary, FALSE)) {
        DWORD error = GetLastError();
        LogFailedCopy(source, temporary, error);
        return IsDiskFullError(error) ? CopyDiskFull : CopyFailed;
    }
    long long copied = SizeOfFile(temporary), expected = SizeOfFile(source);
    if (copied == expected) return CopyDone;
    DebugLog().PrintLine("Copied %lld bytes, expected %lld", copied, expected);
    return CopyFailed;
}

// Step 9: the temporary file written from the source, expanded or copied, and whole (the
// expansion checks the length the compressed file announces). One of CopyResult.
int WriteWhole(const CObjEntry* entry, const char* source, const char* temporary)
{
    if (!(entry->packed && entry->expand)) return CopyWhole(source, temporary);
    // The last file error as the expansion of UnCompressFile leaves it.
    int error = g_LastFileError = ExpandInto(source, temporary);
    if (error == 0) return CopyDone;
    return error == kMsgDiskFull ? CopyDiskFull : CopyExpandFailed;
}

// A target that is not there is written under its own name, as a new file (journalled first, so
// that an undo removes it): nothing is replaced, so no temporary file is needed, and under Wine
// the copy then looks for no more missing names than the system's own copy does. Only a whole
// file that passed every check stays; anything else is removed again. One of CopyResult.
int WriteNewTarget(const CObjEntry* entry, const char* source, const char* target)
{
    if (!JournalBeforeNewFile(target)) return CopyFailed;
    int result = CopyDone;
    if (entry->packed && entry->expand) {
        int error = g_LastFileError = ExpandInto(source, target);
        if (error != 0) result = error == kMsgDiskFull ? CopyDiskFull : CopyExpandFailed;
    } else if (!CopyFileA(source, target, TRUE)) {
        DWORD error = GetLastError();
        LogFailedCopy(source, target, error);
        result = IsDiskFullError(error) ? CopyDiskFull : CopyFailed;
    } else if (SizeOfFile(target) != SizeOfFile(source)) {
        DebugLog().PrintLine("Copied %lld bytes, expected %lld", SizeOfFile(target), SizeOfFile(source));
        result = CopyFailed;
    }
    if (result == CopyDone) {
        EnsureAttributes(target, FILE_ATTRIBUTE_ARCHIVE | (entry->readOnly ? FILE_ATTRIBUTE_READONLY : 0));
        if (entry->verify && SizeOfFile(target) != entry->size) result = CopySizeMismatch;
    }
    if (result != CopyDone) RemovePartialFile(target);
    return result;
}

// Step 10 for the whole temporary file: its attributes, the size check of a verified entry, and
// then its place: the target now (which it replaces), or at the restart (with the backup that
// waits for it, if any). The target is replaced only by a file that passed every check. One of
// CopyResult.
int PutInPlace(const CObjEntry* entry, const char* temporary, const char* target, bool viaTemporary,
               const char* backupAtRestart, bool targetExists)
{
    DWORD attributes = FILE_ATTRIBUTE_ARCHIVE | (entry->readOnly ? FILE_ATTRIBUTE_READONLY : 0);
    EnsureAttributes(temporary, attributes);
    if (entry->verify && SizeOfFile(temporary) != entry->size) return CopySizeMismatch;
    if (viaTemporary)
        return ScheduleReplacement(temporary, target, *backupAtRestart ? backupAtRestart : nullptr) ? CopyDone
                                                                                                   : CopyFailed;
    if (JournalPutInPlace(temporary, target, targetExists ? kTargetThere : kTargetMissing)) return CopyDone;
    DebugLog().PrintLine("'%s' cannot be replaced, error %lu", target, GetLastError());
    return CopyFailed;
}

// The directory part of path (without its final backslash) into directory (MAX_PATH bytes).
bool DirectoryOfPath(const char* path, char* directory)
{
    const char* last = FindLastBackslash(path);
    if (!last || static_cast<size_t>(last - path) >= MAX_PATH) return false;
    size_t length = static_cast<size_t>(last - path);
    memcpy(directory, path, length);
    directory[length] = '\0';
    if (length == 2 && directory[1] == ':') CopyText(directory + 2, MAX_PATH - 2, "\\");  // a drive's root
    return true;
}

int LogCopyResult(int result)
{
    DebugLog().PrintLine("CopyFileEx(), siRetVal=%d", result);
    return result;
}

// The expanded length that an SZDD header announces; false for a file without the header
// (an uncompressed file, whose expected length is its size).
bool AnnouncedLength(HANDLE file, long long* length)
{
    unsigned char header[kSzddHeaderSize];
    DWORD got = 0;
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    bool read = ReadFile(file, header, sizeof header, &got, nullptr) && got == sizeof header;
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    if (!read || memcmp(header, kSzddMagic, sizeof kSzddMagic) != 0) return false;
    const unsigned char* p = header + kSzddLengthOffset;
    *length = static_cast<long long>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
    return true;
}

// Expands the opened source into the opened destination. 0 when done, else the message ID of
// the failure. Both handles are closed.
int ExpandOpenFiles(HANDLE source, HANDLE destination)
{
    long long expected = 0;
    if (!AnnouncedLength(source, &expected)) {
        LARGE_INTEGER size;
        expected = GetFileSizeEx(source, &size) ? size.QuadPart : -1;
    }
    // LZInit takes the file handle as the HFILE of the Win32 API; it closes it with LZClose.
    INT lz = LZInit(static_cast<HFILE>(reinterpret_cast<intptr_t>(source)));
    if (lz < 0) {
        DebugLog().PrintLine("LZInit failed, %d", lz);
        CloseHandle(source);
        CloseHandle(destination);
        return kMsgExpandFailed;
    }
    LONG written = LZCopy(lz, static_cast<HFILE>(reinterpret_cast<intptr_t>(destination)));
    LZClose(lz);
    CloseHandle(destination);
    if (written == LZERROR_BADOUTHANDLE || written == LZERROR_WRITE) {
        DebugLog().PrintLine("LZCopy could not write, %ld", written);
        return kMsgDiskFull;
    }
    if (written < 0) {
        DebugLog().PrintLine("LZCopy failed, %ld", written);
        return kMsgExpandFailed;
    }
    // A truncated or damaged file can expand to fewer (or more) bytes without an error.
    if (written != expected) {
        DebugLog().PrintLine("Expanded %ld bytes, expected %lld", written, expected);
        return kMsgExpandFailed;
    }
    return 0;
}

}  // namespace

bool BackupPathOf(const char* target, char* backup, size_t size)
{
    const char* nameStart = FindLastBackslash(target);
    nameStart = nameStart ? nameStart + 1 : target;
    const char* dot = strrchr(nameStart, '.');
    if (!dot) return false;
    size_t stem = static_cast<size_t>(dot - target);
    if (stem + sizeof kBackupExtension > size) return false;
    memcpy(backup, target, stem);
    memcpy(backup + stem, kBackupExtension, sizeof kBackupExtension);
    return true;
}

void SetBackupsMade(bool made) { g_BackupsMade = made; }

int CopyFileEx(HWND dialog, const CObjEntry* entry, bool viaTemporary)
{
    if (!entry) return LogCopyResult(CopyFailed);
    // The copy list refuses such names when it is read; the entry is checked again where its
    // names are joined to their directories, so that nothing reaches a place outside them.
    if (!IsPlainRelativeName(entry->sourceName) || !IsPlainRelativeName(entry->targetName)) {
        DebugLog().PrintLine("Dateiname nicht zul\xe4ssig: '%s' -> '%s'", entry->sourceName, entry->targetName);
        return LogCopyResult(CopyFailed);
    }
    char source[MAX_PATH];
    bool sourceFits = JoinPath(GetProgramDir(), entry->sourceName, source, sizeof source) != nullptr;
    char targetDir[kTargetDirSize];
    if (!TargetDirectoryOf(entry, targetDir)) return LogCopyResult(CopyFailed);
    // The copy is written into a temporary file in the target directory, never into the target:
    // the target is replaced only by a whole file (now, or with viaTemporary at the restart).
    char temporary[MAX_PATH] = "";
    if (viaTemporary) {
        if (!MakeTemporaryFile(targetDir, temporary)) return LogCopyResult(CopyFailed);
        DebugLog().PrintLine("Temp-File: '%s'", temporary);
    }
    // From here on a failure removes the temporary file again.
    auto fail = [&](int result) {
        if (temporary[0]) RemovePartialFile(temporary);
        return LogCopyResult(result);
    };
    char target[MAX_PATH];
    if (!JoinPath(targetDir, entry->targetName, target, sizeof target)) {
        DebugLog().PrintLine("Target path too long: '%s' + '%s'", targetDir, entry->targetName);
        return fail(CopyFailed);
    }
    const char* destination = viaTemporary ? temporary : target;

    char captionSource[256], captionDestination[256];
    CopyText(captionSource, sizeof captionSource, GetStringByID(kMsgCopyingFile));
    CopyText(captionDestination, sizeof captionDestination, GetStringByID(kMsgCopyTo));
    BuildCopyStatusText(CopyStatusText, sizeof CopyStatusText, captionSource, source, captionDestination,
                        destination);
    if (dialog) SendMessageA(dialog, WM_COPY_STATUS, 0, reinterpret_cast<LPARAM>(CopyStatusText));

    DebugLog().Print("Src-File: ");
    // The existence test on the two parts, so that an overlong source is reported as missing.
    if (!FileExists(GetProgramDir(), entry->sourceName) || !sourceFits) return fail(CopySourceMissing);

    // The target is looked for once: the backup step and the attribute step ask the same
    // question, and nothing between them makes or removes the target.
    DebugLog().Print("Dest-File: ");
    FileExistence targetFound;
    bool targetExists = FileExists(target, nullptr, &targetFound);
    char backupAtRestart[MAX_PATH] = "";
    if (targetExists && entry->backup && !BackUpTarget(target, viaTemporary, backupAtRestart, sizeof backupAtRestart))
        return fail(CopyFailed);

    DebugLog().Print("Verify copy: ");
    // A read-only target that the restart replaces would refuse the replacement; a target
    // replaced now is moved aside whole, its attributes with it.
    if (FileExistsAsFound(target, nullptr, targetFound) && viaTemporary &&
        GetFileAttributesA(target) != FILE_ATTRIBUTE_ARCHIVE) {
        if (!JournalBeforeAttributes(target)) return fail(CopyFailed);
        SetFileAttributesA(target, FILE_ATTRIBUTE_ARCHIVE);
    }
    if (!viaTemporary && !targetExists) return LogCopyResult(WriteNewTarget(entry, source, target));
    if (!viaTemporary) {
        if (!MakeTemporaryFile(targetDir, temporary)) return fail(CopyFailed);
        DebugLog().PrintLine("Temp-File: '%s'", temporary);
    }

    int result = WriteWhole(entry, source, temporary);
    if (result == CopyDone) result = PutInPlace(entry, temporary, target, viaTemporary, backupAtRestart, targetExists);
    if (result != CopyDone) return fail(result);
    return LogCopyResult(result);
}

namespace {

// Expands source into the file destination (made anew). 0 when done, else the message ID of the
// failure; what the failure wrote is removed.
int ExpandInto(const char* source, const char* destination)
{
    // CreateFile and LZInit instead of LZOpenFile, whose OFSTRUCT holds only 128 characters of
    // a path.
    HANDLE in = CreateFileA(source, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (in == INVALID_HANDLE_VALUE) {
        LogFailedStep("UnCompressFile", source, destination, GetLastError());
        return kMsgExpandFailed;
    }
    HANDLE out = CreateFileA(destination, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        DebugLog().PrintLine("Cannot create '%s', error %lu", destination, GetLastError());
        CloseHandle(in);
        return kMsgExpandFailed;
    }
    int error = ExpandOpenFiles(in, out);
    if (error != 0) RemovePartialFile(destination);
    return error;
}

}  // namespace

bool UnCompressFile(const char* source, const char* destination)
{
    g_LastFileError = 0;
    int error = kMsgExpandFailed;
    char directory[MAX_PATH], temporary[MAX_PATH];
    // Expanded beside the destination, which a whole expansion then replaces: a failed one
    // leaves the destination as it was.
    if (!IsBlank(source) && !IsBlank(destination) && DirectoryOfPath(destination, directory) &&
        MakeTemporaryFile(directory, temporary)) {
        error = ExpandInto(source, temporary);
        if (error == 0 && !JournalPutInPlace(temporary, destination)) {
            DebugLog().PrintLine("'%s' cannot be replaced, error %lu", destination, GetLastError());
            error = kMsgExpandFailed;
        }
        if (error != 0) RemovePartialFile(temporary);
    }
    g_LastFileError = error;
    DebugLog().PrintLine("UnCompressFile(), isOK=%u", error == 0 ? 1u : 0u);
    return error == 0;
}

namespace {

// The folder the driver of a passive controller goes into, with its final backslash.
bool DriverDirectory(int driverKind, char* directory, size_t size)
{
    char systemDir[MAX_PATH + 1];
    if (!CopyText(systemDir, sizeof systemDir, GetSystemDir())) return false;
    bool ok = true;
    if (IsWinNT()) {
        ok = JoinPath(systemDir, GetStringByID(kMsgDriversFolder), directory, size) != nullptr;
    } else if (GetOsId() == Win98 && driverKind == CIniInfo::DriverWdm) {
        ok = AppendText(systemDir, sizeof systemDir, "32") &&
             JoinPath(systemDir, GetStringByID(kMsgDriversFolder), directory, size) != nullptr;
    } else {
        ok = CopyText(directory, size, systemDir);
    }
    if (!ok) return false;
    size_t length = strlen(directory);
    if (length > 0 && directory[length - 1] == '\\') return true;
    return length + 1 < size && AppendText(directory, size, "\\");
}


// Copies source into a new temporary file in directory that replaces target at the restart.
bool CopyForRestart(const char* source, const char* directory, const char* target)
{
    char temporary[MAX_PATH];
    if (!MakeTemporaryFile(directory, temporary)) return false;
    bool ok = CopyFileA(source, temporary, FALSE) != FALSE;
    DWORD error = GetLastError();
    if (IsWinNT()) LogLastErrorText();
    if (!ok) LogFailedCopy(source, temporary, error);
    if (ok) ok = SetFileAttributesA(temporary, FILE_ATTRIBUTE_ARCHIVE) && ScheduleReplacement(temporary, target);
    if (!ok) RemovePartialFile(temporary);
    return ok;
}

bool InstallDriver(CControllerInfo& info)
{
    // Both names end in texts of the medium's message table (the driver file extensions).
    char firmware[256], driver[256];
    CopyText(firmware, sizeof firmware, GetFirmwareFileName(info.CardType, info.Protocol));
    int driverKind = info.GetDriverKind();
    CopyText(driver, sizeof driver, GetDriverFileName(info.CardType, driverKind));
    if (!IsPlainRelativeName(firmware) || !IsPlainRelativeName(driver)) {
        DebugLog().PrintLine("Dateiname nicht zul\xe4ssig: '%s' -> '%s'", firmware, driver);
        return false;
    }
    char source[MAX_PATH];
    if (!JoinPath(info.szInstallPath, firmware, source, sizeof source)) {
        DebugLog().PrintLine("Quelle: too long");
        return false;
    }
    DebugLog().PrintLine("Quelle: %s", source);
    char directory[MAX_PATH];
    char target[MAX_PATH];
    if (!DriverDirectory(driverKind, directory, sizeof directory) ||
        !JoinPath(directory, driver, target, sizeof target)) {
        DebugLog().PrintLine("Ziel: too long");
        return false;
    }
    DebugLog().PrintLine("Ziel: %s", target);
    if (!info.IsAnyFileInUse()) return CopyFileWhole(source, target);
    // Files in use take effect at the restart; only a configuration change brings a new
    // driver then (an installation copies the variant with the copy list).
    if (CurrentProgramMode() != KonfigMode) return true;
    return CopyForRestart(source, directory, target);
}

}  // namespace

namespace {
DriverCopier g_DriverCopier;
}  // namespace

bool CopyFileWhole(const char* source, const char* target)
{
    char directory[MAX_PATH], temporary[MAX_PATH];
    if (!DirectoryOfPath(target, directory) || !MakeTemporaryFile(directory, temporary)) return false;
    bool whole = CopyWhole(source, temporary) == CopyDone && SetFileAttributesA(temporary, FILE_ATTRIBUTE_ARCHIVE);
    if (whole && JournalPutInPlace(temporary, target)) return true;
    if (whole) DebugLog().PrintLine("'%s' cannot be replaced, error %lu", target, GetLastError());
    RemovePartialFile(temporary);
    return false;
}

void SetDriverCopier(DriverCopier copier) { g_DriverCopier = copier; }

bool CopyDriver()
{
    DebugLog().PrintLine("CopyDriver");
    if (g_DriverCopier) return g_DriverCopier();
    if (g_ControllerList && IsActiveType(g_ControllerList->CardType)) return true;
    bool ok = g_ControllerList && InstallDriver(*g_ControllerList);
    DebugLog().PrintLine("CopyDriver %s", ok ? "OK" : "Fehler");
    return ok;
}
