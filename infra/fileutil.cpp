#include "infra/fileutil.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "infra/debugfile.h"
#include "infra/handle.h"
#include "infra/journal.h"
#include "infra/systemerror.h"
#include "infra/textutil.h"

int g_LastFileError = 0;

namespace {

// Name of the directory that UTisRO creates to see whether a drive can be written.
const char kWriteTestDir[] = "zev$%$%$%";

// Writes the system's text for code to the log. The text ends in its own line break, which is
// written as a plain newline (the log is a text stream: CR LF would become CR CR LF); no line
// break is added to it.
void LogSystemText(DWORD code)
{
    char text[256];
    if (!*SystemErrorText(code, text, sizeof text)) return;
    bool hadLineBreak = CutTrailingLineBreaks(text);
    DebugLog().Print("%s%s", text, hadLineBreak ? "\n" : "");
}

// The path FileExists tests: directory joined with name, or the directory alone when the name
// is blank. False when it does not fit path (size bytes); path then is empty.
bool ExistencePath(const char* directory, const char* name, char* path, size_t size)
{
    if (IsBlank(name)) {
        if (CopyText(path, size, directory)) return true;
        path[0] = '\0';
        return false;
    }
    return JoinPath(directory, name, path, size) != nullptr;
}

// Logs a path too long to be tested as the missing file it is, in the pieces it came in.
void LogOverlongPath(const char* directory, const char* name)
{
    const char* last = FindLastBackslash(directory);
    bool separator = !IsBlank(directory) && !IsBlank(name) && !(last && last[1] == '\0');
    DebugLog().Print("File %s", directory ? directory : "");
    DebugLog().PrintLine("%s%s doesn't exist", separator ? "\\" : "", IsBlank(name) ? "" : name);
}

}  // namespace

namespace {

// What an existence test found for directory and name, without a word to the log.
FileExistence FindFile(const char* directory, const char* name, FileExistsStyle style)
{
    FileExistence found;
    // Room beyond MAX_PATH, so that an overlong path reaches the system whole and fails there
    // instead of being cut into the name of another file.
    char path[2 * MAX_PATH];
    if (!ExistencePath(directory, name, path, sizeof path)) {
        // Cut, it would name another file; whole, the system could not open it either.
        found.outcome = FileExistence::TooLong;
        found.error = ERROR_FILENAME_EXCED_RANGE;
        return found;
    }
    if (IsBlank(path)) {
        found.outcome = FileExistence::NoName;
        return found;
    }
    // CreateFile instead of OpenFile, whose path is limited to 128 characters.
    DWORD access = style == kFileReadTest ? GENERIC_READ : 0;
    DWORD sharing = style == kFileReadTest ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    FileHandle file(CreateFileA(path, access, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.IsValid()) {
        found.outcome = FileExistence::Exists;
        return found;
    }
    found.outcome = FileExistence::Missing;
    found.error = static_cast<int>(GetLastError());
    return found;
}

// Tells what a test found as the test tells it: the log lines and g_LastFileError.
bool TellFound(const char* directory, const char* name, const FileExistence& found)
{
    char path[2 * MAX_PATH] = "";
    ExistencePath(directory, name, path, sizeof path);
    switch (found.outcome) {
    case FileExistence::Exists:
        g_LastFileError = 0;
        DebugLog().PrintLine("File %s exists", path);
        return true;
    case FileExistence::TooLong:
        g_LastFileError = found.error;
        LogOverlongPath(directory, name);
        LogSystemText(static_cast<DWORD>(found.error));
        return false;
    case FileExistence::NoName:
        g_LastFileError = 0;
        DebugLog().PrintLine("No Filename!");
        return false;
    case FileExistence::Missing:
        break;
    }
    g_LastFileError = found.error;
    DebugLog().PrintLine("File %s doesn't exist", path);
    LogSystemText(static_cast<DWORD>(found.error));
    return false;
}

}  // namespace

bool FileExists(const char* directory, const char* name, FileExistsStyle style)
{
    return TellFound(directory, name, FindFile(directory, name, style));
}

bool FileExists(const char* directory, const char* name, FileExistence* found)
{
    *found = FindFile(directory, name, kFileExistenceTest);
    return TellFound(directory, name, *found);
}

bool FileExistsAsFound(const char* directory, const char* name, const FileExistence& found)
{
    return TellFound(directory, name, found);
}

bool DirectoryExists(const char* path)
{
    if (IsBlank(path)) return false;
    DWORD needed = GetCurrentDirectoryA(0, nullptr);
    std::vector<char> previous(needed + 1, '\0');
    DWORD got = needed ? GetCurrentDirectoryA(static_cast<DWORD>(previous.size()), previous.data()) : 0;
    if (got == 0 || got >= previous.size()) {
        // Without the old directory we could not go back: do not move at all.
        g_LastFileError = static_cast<int>(GetLastError());
        return false;
    }
    if (!SetCurrentDirectoryA(path)) {
        g_LastFileError = static_cast<int>(GetLastError());
        return false;
    }
    SetCurrentDirectoryA(previous.data());
    return true;
}

int KillFile(const char* path)
{
    if (!FileExists(path, nullptr, kFileExistenceTest)) return -1;
    DebugLog().PrintLine("KillFile: %s ...", path);
    // While the run is journalled, a file of before the run is moved aside until the run ends.
    if (JournalMovesAside(path)) {
        if (JournalDeleteFile(path)) {
            DebugLog().PrintLine("File deleted");
            return 0;
        }
        DebugLog().PrintLine("unknown error 1");
        return -1;
    }
    if (DeleteFileA(path)) {
        DebugLog().PrintLine("File deleted");
        return 0;
    }
    if (GetLastError() != ERROR_ACCESS_DENIED) {
        DebugLog().PrintLine("unknown error 1");
        return -1;
    }
    DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
        if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
    }
    if (attributes == INVALID_FILE_ATTRIBUTES || !SetFileAttributesA(path, attributes)) {
        DebugLog().PrintLine("File not found or not accessible");
        return -1;
    }
    DebugLog().PrintLine("readonly attrib changed");
    if (DeleteFileA(path)) {
        DebugLog().PrintLine("File deleted");
        return 0;
    }
    DebugLog().PrintLine("unknown error 2");
    return -1;
}

namespace {

// Whether path names nothing: not found, as opposed to there or not to be looked at.
bool IsMissing(const char* path)
{
    if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) return false;
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Creates one directory whose parent is there, journalled first.
bool CreateOneDirectory(const char* path)
{
    return JournalRecordDirectory(path) && CreateDirectoryA(path, nullptr);
}

// path is our own copy (at most MAX_PATH - 1 characters, no trailing backslash but for a root).
bool CreateDirectoryChain(char* path)
{
    // A directory that is there (or cannot be looked at) is not created: its parents exist too.
    if (!IsMissing(path)) return false;
    char* last = const_cast<char*>(FindLastBackslash(path));
    if (last) {
        *last = '\0';
        bool parentThere = *path && (!IsMissing(path) || CreateDirectoryChain(path));
        *last = '\\';
        if (!parentThere) return false;
    }
    return CreateOneDirectory(path);
}

}  // namespace

bool CreateDirectoryPath(const char* path)
{
    if (IsBlank(path) || strlen(path) >= MAX_PATH) return false;
    char copy[MAX_PATH];
    CopyText(copy, sizeof copy, path);
    // C:\A\B\ names the directory C:\A\B: without this, the last step would create C:\A\B
    // through the parent chain and then fail on the same directory with the backslash.
    for (;;) {
        const char* last = FindLastBackslash(copy);
        size_t len = strlen(copy);
        if (!last || last != copy + len - 1 || len <= 1 || copy[len - 2] == ':') break;
        copy[len - 1] = '\0';
    }
    return CreateDirectoryChain(copy);
}

namespace {

// UTisRO on an existing directory: creates and removes the test directory in the current
// directory of drive. 0 when that works, else the system's error code.
int WriteTestInDrive(const char* drive)
{
    char testDir[MAX_PATH];
    // Cut, the test would create and remove a directory of another name.
    if (!CopyText(testDir, sizeof testDir, drive) || !AppendText(testDir, sizeof testDir, kWriteTestDir)) {
        DebugLog().PrintLine("UTisRO()::c");
        return ERROR_FILENAME_EXCED_RANGE;
    }
    if (!CreateDirectoryA(testDir, nullptr)) {
        int error = static_cast<int>(GetLastError());
        DebugLog().PrintLine("UTisRO()::c");
        return error;
    }
    RemoveDirectoryA(testDir);
    DebugLog().PrintLine("UTisRO()::b");
    return 0;
}

// UTisRO on a missing path: creates and removes path itself. 0 when that works, else the
// system's error code.
// The directories of path that do not exist yet, deepest first: path itself, then its parents
// up to the first one that exists (or the drive). False when path is too long to test.
bool MissingDirectories(const char* path, std::vector<std::string>* missing)
{
    char current[MAX_PATH];
    if (!CopyText(current, sizeof current, path)) return false;
    // "C:\A\B\" names C:\A\B (a final byte 0x5C that ends a double-byte character is kept).
    size_t end = strlen(current);
    while (end > 1 && current[end - 2] != ':' && FindLastBackslash(current) == current + end - 1) current[--end] = '\0';
    // On a drive that does not exist only the path itself is tried: its error is the answer.
    bool driveExists = true;
    if (current[0] && current[1] == ':') {
        const char root[] = {current[0], ':', '\\', '\0'};
        driveExists = GetFileAttributesA(root) != INVALID_FILE_ATTRIBUTES;
    }
    for (;;) {
        size_t length = strlen(current);
        if (length == 0 || current[length - 1] == ':' || GetFileAttributesA(current) != INVALID_FILE_ATTRIBUTES) break;
        missing->push_back(current);
        if (!driveExists) break;
        char* last = const_cast<char*>(FindLastBackslash(current));
        if (!last) break;
        *last = '\0';
    }
    return true;
}

// UTisRO on a path that does not exist: creates it as a directory, with the parents that are
// missing as well (the installation creates them too, so a new folder below a new folder is a
// place that can be written), and removes all it created again. 0 when that works, else the
// system's error code of the directory that could not be created.
int CreateTestOfPath(const char* path)
{
    std::vector<std::string> missing;
    int error = IsBlank(path) ? ERROR_INVALID_NAME : MissingDirectories(path, &missing) ? 0 : ERROR_FILENAME_EXCED_RANGE;
    size_t created = 0;
    for (auto dir = missing.rbegin(); error == 0 && dir != missing.rend(); ++dir) {
        if (CreateDirectoryA(dir->c_str(), nullptr))
            ++created;
        else
            error = static_cast<int>(GetLastError());
    }
    for (size_t i = missing.size() - created; i < missing.size(); ++i) RemoveDirectoryA(missing[i].c_str());
    DebugLog().PrintLine(error == 0 ? "UTisRO()::d" : "UTisRO()::e");
    return error;
}

}  // namespace

int UTisRO(const char* drive, const char* path, bool* isSystemError)
{
    DWORD attributes = IsBlank(path) ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(path);
    int result;
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        result = CreateTestOfPath(path);
    } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        result = WriteTestInDrive(drive);
    } else {
        DebugLog().PrintLine("UTisRO()::a");
        if (isSystemError) *isSystemError = false;
        return 1000;
    }
    if (isSystemError) *isSystemError = result != 0;
    return result;
}

void UTcopyDriveLetter(char* path, size_t size, const char* source)
{
    if (!path || size == 0) return;
    PathParts target, from;
    bool whole = SplitPath(path, &target);
    SplitPath(source, &from);  // a source that does not split has no drive to give
    DebugLog().PrintLine("UTcopyDriveLetter(), SourceDrive: \"%s\"", from.drive);
    if (!whole) return;  // rebuilt from cut parts, path would name another place
    if (from.drive[0]) CopyText(target.drive, sizeof target.drive, from.drive);
    MakePath(path, size, target);  // leaves path alone when the result would not fit
}
