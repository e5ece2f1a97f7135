#include "infra/journal.h"

#include <cstdlib>
#include <cstring>
#include <set>

#include "infra/debugfile.h"
#include "infra/environment.h"
#include "infra/msglookup.h"
#include "infra/textutil.h"

const char kJournalFileName[] = "zevsetup.jnl";

namespace {

const unsigned kMsgTempPrefix = 2020;  // the prefix of the run's temporary files

std::string Lower(const std::string& text)
{
    std::string lower = text;
    for (char& c : lower) c = ToLowerChar(c);
    return lower;
}

struct Run {
    bool active = false;
    std::string path;             // the journal file
    std::string windowsDir;       // covered without a place of its own
    std::string installDir;
    int osId = 0;
    HANDLE file = INVALID_HANDLE_VALUE;
    unsigned number = 0;          // the number of the last line written (0: the header)
    unsigned changes = 0;
    unsigned earlierChanges = 0;  // made in the run's earlier parts, which stay (JournalKeepSoFar)
    unsigned killAfter = 0;       // the test seam: end the process after this change
    bool failed = false;          // the journal could not be written: no further change may be made
    LONGLONG ticks = 0;           // the time spent writing the journal and keeping copies
    std::vector<std::string> createdKeys;    // lower case
    std::set<std::string> recordedValues;    // lower-case key path, a line feed, the value name
    std::set<std::string> touchedFiles;      // lower case: created, kept or written by this run
    std::vector<std::string> places;         // lower case
    std::vector<std::string> keptCopies;     // as written: removed by the commit
    std::set<std::string> keptLower;         // the same, lower case
    // Directories removed that still hold the kept copies of what was in them: they go at the
    // commit, after the copies (deepest first, as they were removed).
    std::vector<std::string> removedDirs;
    std::set<std::string> removedLower;
};

Run g_Run;

// The name the system makes of a path: blanks and dots at the end of its last part dropped
// ("clear.dex " names clear.dex).
std::string Canonical(const std::string& path)
{
    std::string name = path;
    while (name.size() > 3 && (name.back() == ' ' || name.back() == '.')) name.pop_back();
    return name;
}

bool IsCovered(const std::string& path)
{
    if (IsPathAtOrBelow(path, g_Run.windowsDir)) return true;
    for (const std::string& place : g_Run.places)
        if (IsPathAtOrBelow(path, place)) return true;
    return false;
}

// The test seam: the change before this record (or the end) has been made.
void KillWhenAsked()
{
    unsigned changes = g_Run.earlierChanges + g_Run.changes;
    if (g_Run.killAfter == 0 || changes != g_Run.killAfter) return;
    DebugLog().PrintLine("Journal: Testabbruch nach der %u. \xc4nderung", changes);
    TerminateProcess(GetCurrentProcess(), kJournalKilledExitCode);
}

// Counts the time of the journal's own work while it lives (the measure of its cost).
class JournalTime {
public:
    JournalTime() { QueryPerformanceCounter(&m_Start); }
    ~JournalTime()
    {
        LARGE_INTEGER end;
        QueryPerformanceCounter(&end);
        g_Run.ticks += end.QuadPart - m_Start.QuadPart;
    }
    JournalTime(const JournalTime&) = delete;
    JournalTime& operator=(const JournalTime&) = delete;

private:
    LARGE_INTEGER m_Start;
};

unsigned JournalMilliseconds()
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart ? static_cast<unsigned>(g_Run.ticks * 1000 / frequency.QuadPart) : 0;
}

bool WriteLine(const std::string& line)
{
    JournalTime time;
    DWORD written = 0;
    if (!WriteFile(g_Run.file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) ||
        written != line.size() || !FlushFileBuffers(g_Run.file)) {
        DebugLog().PrintLine("Journal '%s' kann nicht geschrieben werden, Fehler %lu", g_Run.path.c_str(),
                             GetLastError());
        g_Run.failed = true;
        return false;
    }
    return true;
}

// Makes the file with its header at the first record.
bool OpenFile()
{
    if (g_Run.file != INVALID_HANDLE_VALUE) return true;
    g_Run.file = CreateFileA(g_Run.path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (g_Run.file == INVALID_HANDLE_VALUE) {
        DebugLog().PrintLine("Journal '%s' kann nicht angelegt werden, Fehler %lu", g_Run.path.c_str(), GetLastError());
        g_Run.failed = true;
        return false;
    }
    JournalRecord header;
    header.kind = JournalKind::Header;
    header.version = kJournalVersion;
    header.osId = g_Run.osId;
    g_Run.number = 0;
    return WriteLine(FormatJournalRecord(header));
}

// The records that name a file or directory, which are written as the system names them.
bool IsFileKind(JournalKind kind)
{
    switch (kind) {
    case JournalKind::Place:
    case JournalKind::Dir:
    case JournalKind::DirGone:
    case JournalKind::New:
    case JournalKind::Temp:
    case JournalKind::Kept:
    case JournalKind::Attributes:
        return true;
    default:
        return false;
    }
}

// Writes the record as the next line. A change counts; the place and the end do not.
bool Append(JournalRecord record)
{
    if (!g_Run.active) return true;
    if (g_Run.failed) return false;
    bool change = record.kind != JournalKind::Place && record.kind != JournalKind::Commit;
    if (IsFileKind(record.kind)) {
        record.path = Canonical(record.path);
        if (record.kind == JournalKind::Kept) record.second = Canonical(record.second);
    }
    KillWhenAsked();
    if (!OpenFile()) return false;
    record.number = g_Run.number + 1;
    if (!WriteLine(FormatJournalRecord(record))) return false;
    g_Run.number = record.number;
    if (change) ++g_Run.changes;
    DebugLog().PrintLine("Journal %u: %s '%s'%s%s", record.number, JournalKindName(record.kind), record.path.c_str(),
                         record.second.empty() ? "" : " ", record.second.empty() ? "" : record.second.c_str());
    return true;
}

// A file or directory outside the Windows directory: its place first (the install directory
// when it lies there, else its own directory), so that an undo after a crash may follow it.
bool NotePlaceOf(const std::string& path)
{
    if (IsCovered(path)) return true;
    std::string place = !g_Run.installDir.empty() && IsPathAtOrBelow(path, g_Run.installDir) ? g_Run.installDir
                                                                                            : DirectoryOf(path);
    if (place.size() == 2) place += '\\';  // a drive's root (which an undo after a crash does not follow)
    JournalRecord record;
    record.kind = JournalKind::Place;
    record.path = place;
    if (!Append(record)) return false;
    g_Run.places.push_back(Lower(place));
    return true;
}

bool IsTouched(const std::string& path) { return g_Run.touchedFiles.count(Lower(Canonical(path))) != 0; }
void Touch(const std::string& path) { g_Run.touchedFiles.insert(Lower(Canonical(path))); }

// The kept copy of path was recorded, but the file could not be moved aside: it is still the
// file of before the run, and a later change must keep it again.
void ForgetKeptCopy(const std::string& path)
{
    g_Run.touchedFiles.erase(Lower(path));
    if (g_Run.keptCopies.empty()) return;
    g_Run.keptLower.erase(Lower(g_Run.keptCopies.back()));
    g_Run.keptCopies.pop_back();
}

// Whether the directory holds nothing but what the run keeps until its end (the copies of the
// files it deleted there, and directories it removed in the same way); empty counts too.
bool HoldsOnlyWhatTheRunKeeps(const std::string& dir)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((dir + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    bool ours = true;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        std::string inside = Lower(dir + "\\" + name);
        bool isDir = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        ours = isDir ? g_Run.removedLower.count(inside) != 0 : g_Run.keptLower.count(inside) != 0;
    } while (ours && FindNextFileA(search, &found));
    FindClose(search);
    return ours;
}

bool FileIsThere(const char* path)
{
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

const char* TempPrefix(const char* prefix)
{
    static char fallback[] = "ZEV";
    return prefix && *prefix ? prefix : fallback;
}

// A copy of an existing file that this run has not touched: a free name beside it, recorded.
bool RecordKeptCopy(const char* path, char* copy)
{
    if (!JournalFreeFileName(DirectoryOf(path).c_str(), GetStringByID(kMsgTempPrefix), copy)) return false;
    if (!NotePlaceOf(path)) return false;
    JournalRecord record;
    record.kind = JournalKind::Kept;
    record.path = path;
    record.second = copy;
    if (!Append(record)) return false;
    Touch(path);
    g_Run.keptCopies.push_back(copy);
    g_Run.keptLower.insert(Lower(copy));
    return true;
}

bool RecordNewFile(const char* path)
{
    if (!NotePlaceOf(path)) return false;
    JournalRecord record;
    record.kind = JournalKind::New;
    record.path = path;
    if (!Append(record)) return false;
    Touch(path);
    return true;
}

// Removes a file the run no longer needs, also a read-only one.
bool RemoveFile(const char* path)
{
    SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    return DeleteFileA(path) != FALSE;
}

// Replaces target with temporary where both are the run's own or no run is journalled.
bool ReplaceDirectly(const char* temporary, const char* target, bool targetThere)
{
    if (!targetThere) return MoveFileA(temporary, target) != FALSE;
    // A read-only file refuses to be replaced; it is replaced all the same.
    SetFileAttributesA(target, FILE_ATTRIBUTE_NORMAL);
    if (!IsWin9x()) return MoveFileExA(temporary, target, MOVEFILE_REPLACE_EXISTING) != FALSE;
    // The Windows 95 family has no MoveFileEx: the old file goes first.
    if (!RemoveFile(target)) return false;
    return MoveFileA(temporary, target) != FALSE;
}

std::string ValueKey(const char* keyPath, const char* valueName)
{
    return Lower(keyPath) + "\n" + Lower(valueName ? valueName : "");
}

bool IsBelowCreatedKey(const char* keyPath)
{
    std::string lower = Lower(keyPath);
    for (const std::string& created : g_Run.createdKeys)
        if (lower.size() >= created.size() && lower.compare(0, created.size(), created) == 0 &&
            (lower.size() == created.size() || lower[created.size()] == '\\'))
            return true;
    return false;
}

void ReadKillSeam()
{
    char text[32] = "";
    DWORD length = GetEnvironmentVariableA("ZEV_KILL_AFTER_CHANGE", text, sizeof text);
    g_Run.killAfter = length > 0 && length < sizeof text ? static_cast<unsigned>(strtoul(text, nullptr, 10)) : 0;
    if (g_Run.killAfter) DebugLog().PrintLine("Journal: Testabbruch nach der %u. \xc4nderung verlangt", g_Run.killAfter);
}

// The measuring seam: ZEV_JOURNAL_OFF=1 runs without a journal (the benchmark of its cost).
bool JournalSwitchedOff()
{
    char text[8] = "";
    DWORD length = GetEnvironmentVariableA("ZEV_JOURNAL_OFF", text, sizeof text);
    return length == 1 && text[0] == '1';
}

}  // namespace

void JournalSetPath(const char* windowsDir)
{
    char path[MAX_PATH];
    g_Run.windowsDir = windowsDir ? windowsDir : "";
    if (!g_Run.windowsDir.empty() && g_Run.windowsDir.back() == '\\') g_Run.windowsDir.pop_back();
    g_Run.path = JoinPath(g_Run.windowsDir.c_str(), kJournalFileName, path, sizeof path) ? path : "";
}

void JournalBeginRun(const char* windowsDir, int osId)
{
    JournalReset();
    JournalSetPath(windowsDir);
    g_Run.osId = osId;
    g_Run.active = !g_Run.path.empty() && !JournalSwitchedOff();
    if (!g_Run.active && !g_Run.path.empty()) DebugLog().PrintLine("Journal: ausgeschaltet (ZEV_JOURNAL_OFF)");
    ReadKillSeam();
}

bool JournalIsActive() { return g_Run.active; }
unsigned JournalChangeCount() { return g_Run.earlierChanges + g_Run.changes; }
const char* JournalFilePath() { return g_Run.path.c_str(); }

void JournalSetInstallDirectory(const char* dir)
{
    g_Run.installDir = dir ? dir : "";
    while (g_Run.installDir.size() > 3 && g_Run.installDir.back() == '\\') g_Run.installDir.pop_back();
}

void JournalReset()
{
    if (g_Run.file != INVALID_HANDLE_VALUE) CloseHandle(g_Run.file);
    std::string path = g_Run.path, windowsDir = g_Run.windowsDir;
    g_Run = Run();
    g_Run.path = path;
    g_Run.windowsDir = windowsDir;
}

bool JournalCommit()
{
    if (!g_Run.active) return true;
    bool wrote = g_Run.file != INVALID_HANDLE_VALUE;
    bool ok = true;
    if (wrote) {
        // The last change of the run has been made: the test seam's last point, which a seam
        // asked for a later change takes too.
        if (g_Run.killAfter != 0 && JournalChangeCount() < g_Run.killAfter) g_Run.killAfter = JournalChangeCount();
        JournalRecord end;
        end.kind = JournalKind::Commit;
        ok = Append(end);
        JournalTime time;
        for (const std::string& copy : g_Run.keptCopies) {
            if (FileIsThere(copy.c_str()) && !RemoveFile(copy.c_str())) {
                DebugLog().PrintLine("Journal: Kopie '%s' bleibt, Fehler %lu", copy.c_str(), GetLastError());
                ok = false;
            }
        }
        for (const std::string& dir : g_Run.removedDirs) {
            if (!RemoveDirectoryA(dir.c_str())) {
                DebugLog().PrintLine("Journal: Verzeichnis '%s' bleibt, Fehler %lu", dir.c_str(), GetLastError());
                ok = false;
            }
        }
        CloseHandle(g_Run.file);
        g_Run.file = INVALID_HANDLE_VALUE;
        if (ok && !DeleteFileA(g_Run.path.c_str())) ok = false;
    }
    if (wrote)
        DebugLog().PrintLine("Journal: %u \xc4nderungen, abgeschlossen (%u ms f\xfcr das Journal)", g_Run.changes,
                             JournalMilliseconds());
    JournalReset();
    return ok;
}

bool JournalKeepSoFar()
{
    if (!g_Run.active || g_Run.file == INVALID_HANDLE_VALUE) return true;  // nothing changed yet
    unsigned killAfter = g_Run.killAfter, changes = JournalChangeCount();
    // The test seam counts the changes of the whole run: this end of its first part is no end of
    // the run, unless the seam asked for the part's last change.
    if (killAfter > changes) g_Run.killAfter = 0;
    int osId = g_Run.osId;
    std::string windowsDir = g_Run.windowsDir;
    bool ok = JournalCommit();
    JournalBeginRun(windowsDir.c_str(), osId);
    g_Run.earlierChanges = changes;
    return ok;
}

bool JournalCloseForUndo()
{
    bool any = g_Run.file != INVALID_HANDLE_VALUE;
    if (any) DebugLog().PrintLine("Journal: %u \xc4nderungen werden r\xfc" "ckg\xe4ngig gemacht", g_Run.changes);
    JournalReset();
    return any;
}

bool JournalNeedsRecordFor(const char* keyPath)
{
    return g_Run.active && keyPath && !IsBelowCreatedKey(keyPath);
}

bool JournalNeedsValueRecord(const char* keyPath, const char* valueName)
{
    return JournalNeedsRecordFor(keyPath) && g_Run.recordedValues.count(ValueKey(keyPath, valueName)) == 0;
}

bool JournalRecordKeyCreated(const char* keyPath)
{
    if (!JournalNeedsRecordFor(keyPath)) return true;
    JournalRecord record;
    record.kind = JournalKind::Key;
    record.path = keyPath;
    if (!Append(record)) return false;
    g_Run.createdKeys.push_back(Lower(keyPath));
    return true;
}

bool JournalRecordValue(const char* keyPath, const JournalValue& before)
{
    if (!JournalNeedsValueRecord(keyPath, before.name.c_str())) return true;
    JournalRecord record;
    record.kind = JournalKind::Value;
    record.path = keyPath;
    record.second = before.name;
    record.values.push_back(before);
    if (!Append(record)) return false;
    g_Run.recordedValues.insert(ValueKey(keyPath, before.name.c_str()));
    return true;
}

bool JournalReadValue(HKEY key, const char* name, JournalValue* state)
{
    state->name = name ? name : "";
    DWORD type = 0, size = 0;
    LONG result = RegQueryValueExA(key, name, nullptr, &type, nullptr, &size);
    if (result == ERROR_FILE_NOT_FOUND) {
        state->exists = false;
        return true;
    }
    if (result != ERROR_SUCCESS) return false;
    std::string data(size, '\0');
    DWORD got = size;
    result = RegQueryValueExA(key, name, nullptr, &type, size ? reinterpret_cast<BYTE*>(&data[0]) : nullptr, &got);
    if (result != ERROR_SUCCESS) return false;
    data.resize(got);
    state->exists = true;
    state->type = type;
    state->data = data;
    return true;
}

bool JournalRecordValueOf(HKEY root, const char* rootName, const char* path, const char* name)
{
    std::string keyPath = std::string(rootName) + "\\" + path;
    if (!JournalNeedsValueRecord(keyPath.c_str(), name)) return true;
    JournalValue before;
    before.name = name ? name : "";
    HKEY key = nullptr;
    LONG opened = RegOpenKeyExA(root, path, 0, KEY_QUERY_VALUE, &key);
    if (opened == ERROR_SUCCESS) {
        bool read = JournalReadValue(key, name, &before);
        RegCloseKey(key);
        if (!read) return false;
    } else if (opened != ERROR_FILE_NOT_FOUND) {
        return false;
    }
    return JournalRecordValue(keyPath.c_str(), before);
}

bool JournalRecordKeyGone(const char* keyPath, const std::vector<JournalValue>& values)
{
    if (!JournalNeedsRecordFor(keyPath)) return true;
    JournalRecord record;
    record.kind = JournalKind::KeyGone;
    record.path = keyPath;
    record.values = values;
    return Append(record);
}

bool JournalRecordAcl(const char* keyPath, const std::string& descriptor)
{
    if (!JournalNeedsRecordFor(keyPath)) return true;
    JournalRecord record;
    record.kind = JournalKind::Acl;
    record.path = keyPath;
    record.data = descriptor;
    return Append(record);
}

namespace {

bool AppendNamed(JournalKind kind, const char* name, const char* second = nullptr)
{
    JournalRecord record;
    record.kind = kind;
    record.path = name ? name : "";
    record.second = second ? second : "";
    return Append(record);
}

}  // namespace

bool JournalRecordServiceCreated(const char* name) { return AppendNamed(JournalKind::ServiceCreated, name); }
bool JournalRecordServiceStarted(const char* name) { return AppendNamed(JournalKind::ServiceStarted, name); }
bool JournalRecordServiceStopped(const char* name) { return AppendNamed(JournalKind::ServiceStopped, name); }
bool JournalRecordProgmanGroup(const char* group) { return AppendNamed(JournalKind::ProgmanGroup, group); }
bool JournalRecordProgmanItem(const char* group, const char* item)
{
    return AppendNamed(JournalKind::ProgmanItem, group, item);
}

bool JournalRecordServiceDeleted(const char* name, const JournalService& configuration)
{
    JournalRecord record;
    record.kind = JournalKind::ServiceDeleted;
    record.path = name ? name : "";
    record.service = configuration;
    return Append(record);
}

// ---- Files

bool JournalRecordDirectory(const char* path)
{
    if (!g_Run.active) return true;
    // The first directory made outside the run's places is a place of its own.
    if (!IsCovered(path)) {
        JournalRecord place;
        place.kind = JournalKind::Place;
        place.path = path;
        if (!Append(place)) return false;
        g_Run.places.push_back(Lower(path));
    }
    JournalRecord record;
    record.kind = JournalKind::Dir;
    record.path = path;
    return Append(record);
}

bool JournalRemoveDirectory(const char* path)
{
    DWORD attributes = GetFileAttributesA(path);
    if (!g_Run.active || attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return RemoveDirectoryA(path) != FALSE;  // the system's error for what is not a directory
    std::string dir = Canonical(path);
    while (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
    // A directory with files of others in it stays, as RemoveDirectory would leave it.
    if (!HoldsOnlyWhatTheRunKeeps(dir)) {
        SetLastError(ERROR_DIR_NOT_EMPTY);
        return false;
    }
    if (!NotePlaceOf(dir)) return false;
    JournalRecord record;
    record.kind = JournalKind::DirGone;
    record.path = dir;
    if (!Append(record)) {
        SetLastError(ERROR_WRITE_FAULT);
        return false;
    }
    if (RemoveDirectoryA(dir.c_str())) return true;
    // What was in it is kept in it until the run ends: it goes with them at the commit.
    g_Run.removedDirs.push_back(dir);
    g_Run.removedLower.insert(Lower(dir));
    return true;
}

bool JournalBeforeAttributes(const char* path)
{
    if (!g_Run.active || IsTouched(path)) return true;
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    if (!NotePlaceOf(path)) return false;
    JournalRecord record;
    record.kind = JournalKind::Attributes;
    record.path = path;
    record.attributes = attributes;
    return Append(record);
}

bool JournalBeforeNewFile(const char* path)
{
    if (!g_Run.active || IsTouched(path)) return true;
    if (RecordNewFile(path)) return true;
    SetLastError(ERROR_WRITE_FAULT);
    return false;
}

bool JournalBeforeWrite(const char* path)
{
    if (!g_Run.active || IsTouched(path)) return true;
    if (!FileIsThere(path)) return RecordNewFile(path);
    char copy[MAX_PATH];
    if (!RecordKeptCopy(path, copy)) return false;
    JournalTime time;
    if (CopyFileA(path, copy, TRUE)) return true;
    DebugLog().PrintLine("Journal: Kopie von '%s' misslungen, Fehler %lu", path, GetLastError());
    return false;
}

bool JournalMovesAside(const char* path) { return g_Run.active && !IsTouched(path); }

bool JournalIsKeptCopy(const char* path) { return g_Run.active && g_Run.keptLower.count(Lower(path)) != 0; }

bool JournalDeleteFile(const char* path)
{
    if (!g_Run.active || IsTouched(path)) {
        if (DeleteFileA(path)) return true;
        if (GetLastError() != ERROR_ACCESS_DENIED) return false;
        DWORD attributes = GetFileAttributesA(path);
        if (attributes == INVALID_FILE_ATTRIBUTES) return false;
        attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
        if (!SetFileAttributesA(path, attributes ? attributes : FILE_ATTRIBUTE_NORMAL)) return false;
        return DeleteFileA(path) != FALSE;
    }
    char copy[MAX_PATH];
    if (!RecordKeptCopy(path, copy)) {
        SetLastError(ERROR_WRITE_FAULT);
        return false;
    }
    if (MoveFileA(path, copy)) return true;
    DWORD error = GetLastError();
    ForgetKeptCopy(path);
    SetLastError(error);
    return false;
}

bool JournalFreeFileName(const char* directory, const char* prefix, char* path)
{
    // Where the search starts: different for each call and each process.
    static UINT next = (GetTickCount() ^ (GetCurrentProcessId() << 4)) & 0xFFFF;
    for (UINT tries = 0; tries < 0x10000; ++tries) {
        UINT unique = next++ & 0xFFFF;
        if (unique == 0) continue;
        if (GetTempFileNameA(directory, TempPrefix(prefix), unique, path) == 0) break;
        if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return true;
    }
    DebugLog().PrintLine("Kein freier Dateiname in '%s', Fehler %lu", directory ? directory : "", GetLastError());
    path[0] = '\0';
    return false;
}

bool JournalMakeTemporaryFile(const char* directory, const char* prefix, char* path)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        if (!JournalFreeFileName(directory, prefix, path)) return false;
        if (g_Run.active) {
            if (!NotePlaceOf(path)) return false;
            JournalRecord record;
            record.kind = JournalKind::Temp;
            record.path = path;
            if (!Append(record)) return false;
            Touch(path);
        }
        HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            return true;
        }
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    DebugLog().PrintLine("Temp-File in '%s' misslungen, Fehler %lu", directory ? directory : "", GetLastError());
    path[0] = '\0';
    return false;
}

bool JournalPutInPlace(const char* temporary, const char* target, JournalTargetState known)
{
    bool there = known == kTargetUnknown ? FileIsThere(target) : known == kTargetThere;
    if (!g_Run.active || IsTouched(target)) return ReplaceDirectly(temporary, target, there);
    if (!there) {
        if (!RecordNewFile(target)) {
            SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        return MoveFileA(temporary, target) != FALSE;
    }
    char copy[MAX_PATH];
    if (!RecordKeptCopy(target, copy)) {
        SetLastError(ERROR_WRITE_FAULT);
        return false;
    }
    // The old file aside (a file in use refuses), then the new one in its place.
    if (!MoveFileA(target, copy)) {
        DWORD error = GetLastError();
        ForgetKeptCopy(target);
        SetLastError(error);
        return false;
    }
    if (MoveFileA(temporary, target)) return true;
    DWORD error = GetLastError();
    MoveFileA(copy, target);
    ForgetKeptCopy(target);
    SetLastError(error);
    return false;
}
