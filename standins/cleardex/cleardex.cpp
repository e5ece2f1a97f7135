// clear.dex: the clean-up program that the setup starts after an installation, a change or a
// removal. A stand-in of our own, not the maker's program: its behaviour is described in
// standins/README.md. It uses the Win32 API directly and none of the setup's classes.
//
// A GUI-subsystem program without a window: the setup starts it with a normal show command, and
// a console program would put an empty console window on the user's desktop for as long as it
// waits for the setup to end. What it has to say goes into its log file.

#include <windows.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kSetupSemaphore[] = "ZEV Setup Tool";
const char kListName[] = "_ZEVDEL.TXT";
const char kParentsName[] = "_ZEVDEL.DIR";   // the parents of line 1's directory to remove too
const char kLogName[] = "_ZEVDEL.LOG";
const char kWaitForSwitch[] = "-waitfor";    // the program's own hand-over: see RemoveOwnCopy
const DWORD kSetupWaitMs = 60000;   // the setup ends right after starting us; never wait longer
const DWORD kPollMs = 100;
// After its semaphore has gone, the setup still ends: its program file and its current directory
// may be held for a moment. Deletions refused as "in use" are tried again until then.
const DWORD kInUseGraceMs = 3000;
const DWORD kMaxListBytes = 1 << 20;  // far more than any copy list; a bigger file is no list of ours

enum ExitCode {
    ExitDone = 0,           // the run did what its switches asked (missing files included)
    ExitNoList = 1,         // no list, or one that cannot be read
    ExitBadSwitch = 2,      // an argument that is not one of our switches: nothing done
    ExitBadDirectory = 3,   // line 1 is no directory we may delete from: nothing done
    ExitNotAllDeleted = 4,  // a file that was to be deleted could not be
};

struct Switches {
    bool deleteFiles = false;  // -list
    bool removal = false;      // -Delete: delete the list itself at the end
    bool keepDrivers = false;  // -nodriver
    bool removeDir = false;    // -rmdir
    bool detailed = false;     // -log
    std::string given;         // the switches as received, for the log's first line
    std::string unknown;       // the first argument that is no switch
};

// The program's own log beside the list, appended, one line per action (CR LF).
class RunLog {
public:
    explicit RunLog(const std::string& path)
        : m_File(CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~RunLog() { Close(); }
    void Close()
    {
        if (m_File != INVALID_HANDLE_VALUE) CloseHandle(m_File);
        m_File = INVALID_HANDLE_VALUE;
    }
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    void SetDetailed(bool on) { m_Detailed = on; }
    // A summary line: always written.
    void Line(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        va_list args;
        va_start(args, format);
        Write(format, args);
        va_end(args);
    }
    // A detail line: written only with -log.
    void Detail(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        if (!m_Detailed) return;
        va_list args;
        va_start(args, format);
        Write(format, args);
        va_end(args);
    }

private:
    void Write(const char* format, va_list args)
    {
        if (m_File == INVALID_HANDLE_VALUE) return;
        char text[2048];
        int n = vsnprintf(text, sizeof text - 2, format, args);
        if (n < 0) return;
        size_t length = static_cast<size_t>(n) < sizeof text - 2 ? static_cast<size_t>(n) : sizeof text - 3;
        text[length++] = '\r';
        text[length++] = '\n';
        DWORD written = 0;
        WriteFile(m_File, text, static_cast<DWORD>(length), &written, nullptr);
    }

    HANDLE m_File;
    bool m_Detailed = false;
};

bool EqualNoCase(const std::string& a, const char* b) { return lstrcmpiA(a.c_str(), b) == 0; }

bool StartsWithNoCase(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() &&
           CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, text.c_str(), static_cast<int>(prefix.size()),
                          prefix.c_str(), static_cast<int>(prefix.size())) == CSTR_EQUAL;
}

bool EndsWithNoCase(const std::string& text, const char* suffix)
{
    size_t n = strlen(suffix);
    return text.size() >= n && lstrcmpiA(text.c_str() + text.size() - n, suffix) == 0;
}

// The full path of this program; "" when it does not fit a path.
std::string OwnPath()
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    if (n == 0 || n >= sizeof path) return "";
    return std::string(path, n);
}

// The text of the command line after the program's own path. The setup does not quote that path
// (it may hold blanks), so the path is recognised as the module's own path when it is that.
std::string ArgumentText(const std::string& ownPath)
{
    std::string line = GetCommandLineA();
    size_t start;
    if (!ownPath.empty() && StartsWithNoCase(line, ownPath)) {
        start = ownPath.size();
    } else if (!line.empty() && line[0] == '"') {
        size_t close = line.find('"', 1);
        start = close == std::string::npos ? line.size() : close + 1;
    } else {
        start = line.find_first_of(" \t");
        if (start == std::string::npos) start = line.size();
    }
    return line.substr(start);
}

Switches ParseSwitches(const std::string& arguments)
{
    Switches switches;
    size_t pos = 0;
    while (pos < arguments.size()) {
        size_t begin = arguments.find_first_not_of(" \t", pos);
        if (begin == std::string::npos) break;
        size_t end = arguments.find_first_of(" \t", begin);
        if (end == std::string::npos) end = arguments.size();
        std::string word = arguments.substr(begin, end - begin);
        pos = end;
        if (!switches.given.empty()) switches.given += ' ';
        switches.given += word;
        if (EqualNoCase(word, "-list"))
            switches.deleteFiles = true;
        else if (EqualNoCase(word, "-Delete"))
            switches.removal = true;
        else if (EqualNoCase(word, "-nodriver"))
            switches.keepDrivers = true;
        else if (EqualNoCase(word, "-rmdir"))
            switches.removeDir = true;
        else if (EqualNoCase(word, "-log"))
            switches.detailed = true;
        else if (switches.unknown.empty())
            switches.unknown = word;
    }
    return switches;
}

// Waits while the setup's semaphore exists (the setup still runs), at most kSetupWaitMs.
// False when the setup still ran at the end of the wait.
bool WaitForSetupToEnd(RunLog& log)
{
    DWORD start = GetTickCount();
    bool waited = false;
    for (;;) {
        HANDLE semaphore = OpenSemaphoreA(SYNCHRONIZE, FALSE, kSetupSemaphore);
        // Only "no such object" means the setup has ended: a semaphore that we may not open exists.
        if (!semaphore && GetLastError() == ERROR_FILE_NOT_FOUND) {
            if (waited) log.Detail("the setup has ended");
            return true;
        }
        if (semaphore) CloseHandle(semaphore);
        if (!waited) log.Detail("waiting for the setup to end");
        waited = true;
        if (GetTickCount() - start >= kSetupWaitMs) return false;
        Sleep(kPollMs);
    }
}

// Reads the list into its lines (CR LF or LF ends; the empty piece after the last end dropped).
bool ReadList(const std::string& path, std::vector<std::string>* lines, DWORD* error)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *error = GetLastError();
        return false;
    }
    DWORD size = GetFileSize(file, nullptr);
    std::string content;
    bool ok = size != INVALID_FILE_SIZE && size <= kMaxListBytes;
    if (ok) {
        content.resize(size);
        DWORD read = 0;
        ok = size == 0 || (ReadFile(file, &content[0], size, &read, nullptr) && read == size);
    }
    *error = ok ? 0 : (size > kMaxListBytes && size != INVALID_FILE_SIZE ? ERROR_FILE_TOO_LARGE : GetLastError());
    CloseHandle(file);
    if (!ok) return false;
    size_t pos = 0;
    while (pos < content.size()) {
        size_t end = content.find('\n', pos);
        if (end == std::string::npos) end = content.size();
        std::string line = content.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines->push_back(line);
        pos = end + 1;
    }
    return true;
}

bool IsAbsolute(const std::string& path)
{
    bool drive = path.size() >= 3 && isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
                 (path[2] == '\\' || path[2] == '/');
    bool unc = path.size() >= 2 && (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/');
    return drive || unc;
}

// A ".." component, which could lead a listed path out of the directory.
bool HasParentStep(const std::string& path)
{
    size_t pos = 0;
    while ((pos = path.find("..", pos)) != std::string::npos) {
        bool startsComponent = pos == 0 || path[pos - 1] == '\\' || path[pos - 1] == '/';
        size_t after = pos + 2;
        bool endsComponent = after == path.size() || path[after] == '\\' || path[after] == '/';
        if (startsComponent && endsComponent) return true;
        pos = after;
    }
    return false;
}

// The full path of an absolute path, as the system resolves it; "" when it does not fit.
std::string FullPath(const std::string& path)
{
    char full[MAX_PATH];
    char* name = nullptr;
    DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, &name);
    if (n == 0 || n >= sizeof full) return "";
    return std::string(full, n);
}

// A drive's root or a share's root: never a directory whose files we delete.
bool IsRoot(const std::string& fullDir)
{
    std::string dir = fullDir;
    while (!dir.empty() && dir.back() == '\\') dir.pop_back();
    if (dir.size() <= 2) return true;  // "C:" or less
    if (dir[0] == '\\' && dir[1] == '\\') {
        size_t server = dir.find('\\', 2);
        if (server == std::string::npos) return true;
        return dir.find('\\', server + 1) == std::string::npos;  // "\\server\share"
    }
    return false;
}

std::string WithoutFinalBackslash(std::string dir)
{
    while (dir.size() > 2 && dir.back() == '\\') dir.pop_back();
    return dir;
}

// Whether outer is inner or one of its parents (full paths without a final backslash).
bool IsAtOrAbove(const std::string& outer, const std::string& inner)
{
    return !outer.empty() && StartsWithNoCase(inner, outer) &&
           (inner.size() == outer.size() || inner[outer.size()] == '\\');
}

// The Windows directory, the system directory, the drivers directory (of both families) and the
// 16-bit system directory of Windows NT, and every parent of them (the drive's root among them):
// never a directory whose files we delete.
bool IsSystemDirectoryOrParent(const std::string& fullDir)
{
    char windows[MAX_PATH] = "", system[MAX_PATH] = "";
    UINT w = GetWindowsDirectoryA(windows, sizeof windows);
    UINT y = GetSystemDirectoryA(system, sizeof system);
    std::vector<std::string> dirs;
    if (w > 0 && w < sizeof windows) {
        for (const char* below : {"", "\\system", "\\system32", "\\system32\\drivers"}) dirs.push_back(std::string(windows) + below);
    }
    if (y > 0 && y < sizeof system) {
        dirs.push_back(system);
        dirs.push_back(std::string(system) + "\\drivers");
    }
    std::string dir = WithoutFinalBackslash(fullDir);
    for (const std::string& systemDir : dirs) {
        std::string full = WithoutFinalBackslash(FullPath(systemDir));
        if (IsAtOrAbove(dir, full.empty() ? systemDir : full)) return true;
    }
    return false;
}

bool IsInUse(DWORD error)
{
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

// When the grace for files in use began (the setup had ended).
DWORD g_GraceStart = 0;

// Tries attempt until it succeeds, fails for another reason than "in use", or the grace after
// the setup's end is over. 0 on success, else the last error.
template <typename Attempt>
DWORD TryWhileInUse(Attempt attempt)
{
    for (;;) {
        if (attempt()) return 0;
        DWORD error = GetLastError();
        if (!IsInUse(error) || GetTickCount() - g_GraceStart >= kInUseGraceMs) return error;
        Sleep(kPollMs);
    }
}

struct Counts {
    unsigned deleted = 0, kept = 0, missing = 0, failed = 0;
};

// What happens to one listed file (with -list).
void TreatListedFile(const std::string& line, const std::string& dirWithSlash, const Switches& switches, RunLog& log,
                     Counts& counts)
{
    std::string full = IsAbsolute(line) && !HasParentStep(line) && line.find_first_of("*?") == std::string::npos
                           ? FullPath(line)
                           : "";
    if (full.empty() || full.size() <= dirWithSlash.size() || !StartsWithNoCase(full, dirWithSlash)) {
        ++counts.kept;
        log.Line("kept (not a full path inside the directory): %s", line.c_str());
        return;
    }
    log.Detail("full path: %s", full.c_str());
    DWORD attributes = GetFileAttributesA(full.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            ++counts.missing;
            log.Line("missing: %s", full.c_str());
        } else {
            ++counts.failed;
            log.Line("not deleted (error %lu): %s", error, full.c_str());
        }
        return;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        ++counts.kept;
        log.Line("kept (a directory): %s", full.c_str());
        return;
    }
    if (switches.keepDrivers && (EndsWithNoCase(full, ".sys") || EndsWithNoCase(full, ".vxd"))) {
        ++counts.kept;
        log.Line("kept (driver): %s", full.c_str());
        return;
    }
    if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesA(full.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    DWORD error = TryWhileInUse([&] { return DeleteFileA(full.c_str()) != FALSE; });
    if (error == 0) {
        ++counts.deleted;
        log.Line("deleted: %s", full.c_str());
        return;
    }
    SetFileAttributesA(full.c_str(), attributes);  // as it was: we did not delete it
    ++counts.failed;
    log.Line("not deleted (error %lu): %s", error, full.c_str());
}

bool RemoveDirectoryIfEmpty(const std::string& fullDir, RunLog& log)
{
    std::string dir = WithoutFinalBackslash(fullDir);
    // The setup that ran from this directory may still hold it as its current directory.
    DWORD error = TryWhileInUse([&] { return RemoveDirectoryA(dir.c_str()) != FALSE; });
    if (error == 0) {
        log.Line("directory removed: %s", dir.c_str());
        return true;
    }
    if (error == ERROR_DIR_NOT_EMPTY)
        log.Line("directory kept (not empty): %s", dir.c_str());
    else
        log.Line("directory not removed (error %lu): %s", error, dir.c_str());
    return false;
}

// With -rmdir, after the directory of line 1: its parents that the installation created, as the
// file beside the list names them (innermost first), each while it is empty. Only parents of
// that directory count, and never a root or a directory of the system.
void RemoveRecordedParents(const std::string& parentsPath, const std::string& fullDir, RunLog& log)
{
    std::vector<std::string> lines;
    DWORD error = 0;
    if (!ReadList(parentsPath, &lines, &error)) return;   // none recorded
    std::string dir = WithoutFinalBackslash(fullDir);
    for (const std::string& line : lines) {
        if (line.empty()) continue;
        std::string parent = IsAbsolute(line) && !HasParentStep(line) ? WithoutFinalBackslash(FullPath(line)) : "";
        if (parent.empty() || parent.size() >= dir.size() || !IsAtOrAbove(parent, dir) || IsRoot(parent) ||
            IsSystemDirectoryOrParent(parent)) {
            log.Line("kept (not a parent of the directory): %s", line.c_str());
            return;
        }
        // A parent that stays keeps the ones above it too.
        if (!RemoveDirectoryIfEmpty(parent, log)) return;
    }
}

void DeleteListFile(const std::string& path, RunLog& log, bool mustExist)
{
    if (!mustExist && GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return;
    if (DeleteFileA(path.c_str()))
        log.Line("list deleted: %s", path.c_str());
    else
        log.Line("list not deleted (error %lu): %s", GetLastError(), path.c_str());
}

// The event by which the second run of the hand-over tells the first that it waits for it.
std::string WaitingEventName(DWORD processId) { return "ZEV clear.dex waits for " + std::to_string(processId); }

// Waits until the second run waits (the event), or the interpreter has ended without it; at most
// as long as for the setup.
void WaitUntilTheSecondRunWaits(HANDLE waiting, HANDLE interpreter)
{
    HANDLE objects[2] = {waiting, interpreter};
    WaitForMultipleObjects(2, objects, FALSE, kSetupWaitMs);
}

// A removal leaves nothing of the clean-up program. Its copy cannot delete itself while it runs:
// the system's command interpreter deletes it once it has ended. The interpreter waits for a
// second run of the copy ("-waitfor" and this process's id), which ends with this one. Where no
// interpreter can do that (the Windows 95 family, or it cannot be started), Windows deletes the
// copy at its next start.
void RemoveOwnCopy(const std::string& ownPath, RunLog& log)
{
    char windows[MAX_PATH] = "";
    GetWindowsDirectoryA(windows, sizeof windows);
    bool nt = (GetVersion() & 0x80000000u) == 0;
    if (nt) {
        char interpreter[MAX_PATH] = "";
        DWORD n = GetEnvironmentVariableA("ComSpec", interpreter, sizeof interpreter);
        if (n == 0 || n >= sizeof interpreter) {
            UINT m = GetSystemDirectoryA(interpreter, sizeof interpreter);
            if (m == 0 || m >= sizeof interpreter - 8) interpreter[0] = '\0';
            else strcat(interpreter, "\\cmd.exe");
        }
        std::string line = std::string("\"") + interpreter + "\" /d /c start \"\" /wait \"" + ownPath + "\" " +
                           kWaitForSwitch + " " + std::to_string(GetCurrentProcessId()) + " & del \"" + ownPath + "\"";
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
        PROCESS_INFORMATION process = {};
        // The second run says when it waits for this one: until then this one does not end, so
        // that a program of the removal runs without a gap until the interpreter deletes the copy.
        HANDLE waiting = CreateEventA(nullptr, TRUE, FALSE, WaitingEventName(GetCurrentProcessId()).c_str());
        if (interpreter[0] && CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                                             windows[0] ? windows : nullptr, &startup, &process)) {
            CloseHandle(process.hThread);
            if (waiting) WaitUntilTheSecondRunWaits(waiting, process.hProcess);
            CloseHandle(process.hProcess);
            if (waiting) CloseHandle(waiting);
            log.Line("program removed after the run: %s", ownPath.c_str());
            return;
        }
        if (waiting) CloseHandle(waiting);
        log.Line("no command interpreter (error %lu): '%s'", GetLastError(), interpreter);
        if (MoveFileExA(ownPath.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) {
            log.Line("program removed when Windows starts: %s", ownPath.c_str());
            return;
        }
    } else if (windows[0]) {
        // wininit.ini: "NUL=<file>" in its section [rename] deletes the file at the next start.
        std::string wininit = std::string(windows) + "\\wininit.ini";
        std::vector<char> section(32768, '\0');
        DWORD n = GetPrivateProfileSectionA("rename", section.data(), static_cast<DWORD>(section.size()), wininit.c_str());
        if (n < section.size() - 2) {
            std::string lines(section.data(), n);
            lines += "NUL=" + ownPath;
            lines.append(2, '\0');
            if (WritePrivateProfileSectionA("rename", lines.data(), wininit.c_str())) {
                log.Line("program removed when Windows starts: %s", ownPath.c_str());
                return;
            }
        }
    }
    log.Line("program not removed (error %lu): %s", GetLastError(), ownPath.c_str());
}

// The second run of the hand-over: "-waitfor <process id>". Waits for that process to end (at
// most as long as for the setup) and does nothing else.
bool IsWaitForCall(const std::string& arguments, DWORD* processId)
{
    size_t begin = arguments.find_first_not_of(" \t");
    if (begin == std::string::npos || arguments.compare(begin, strlen(kWaitForSwitch), kWaitForSwitch) != 0) return false;
    size_t number = arguments.find_first_not_of(" \t", begin + strlen(kWaitForSwitch));
    if (number == std::string::npos || number == begin + strlen(kWaitForSwitch)) return false;
    size_t end = arguments.find_first_not_of("0123456789", number);
    if (end == number || (end != std::string::npos && arguments.find_first_not_of(" \t", end) != std::string::npos))
        return false;
    *processId = static_cast<DWORD>(strtoul(arguments.c_str() + number, nullptr, 10));
    return true;
}

int WaitForProgramToEnd(DWORD processId)
{
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    HANDLE waiting = OpenEventA(EVENT_MODIFY_STATE, FALSE, WaitingEventName(processId).c_str());
    if (waiting) {
        SetEvent(waiting);
        CloseHandle(waiting);
    }
    if (process) {
        WaitForSingleObject(process, kSetupWaitMs);
        CloseHandle(process);
    }
    return ExitDone;
}

int Run()
{
    std::string ownPath = OwnPath();
    size_t slash = ownPath.rfind('\\');
    if (slash == std::string::npos) return ExitNoList;
    std::string ownDir = ownPath.substr(0, slash + 1);
    std::string arguments = ArgumentText(ownPath);
    DWORD waitedFor = 0;
    if (IsWaitForCall(arguments, &waitedFor)) return WaitForProgramToEnd(waitedFor);
    // Hold no other directory open as current directory: it may be the one to remove.
    SetCurrentDirectoryA(ownDir.c_str());

    std::string logPath = ownDir + kLogName;
    RunLog log(logPath);
    Switches switches = ParseSwitches(arguments);
    log.SetDetailed(switches.detailed);
    log.Line("switches: %s", switches.given.empty() ? "(none)" : switches.given.c_str());
    log.Line("command line: '%s'", GetCommandLineA());
    if (!switches.unknown.empty()) {
        log.Line("unknown switch '%s': nothing done", switches.unknown.c_str());
        log.Line("done");
        return ExitBadSwitch;
    }
    // The list may name the setup program that started us: let it end first.
    if (!WaitForSetupToEnd(log)) log.Line("the setup still runs after %lu seconds: going on", kSetupWaitMs / 1000);
    g_GraceStart = GetTickCount();

    std::string listPath = ownDir + kListName;
    std::vector<std::string> lines;
    DWORD error = 0;
    if (!ReadList(listPath, &lines, &error)) {
        log.Line("no list (error %lu): %s", error, listPath.c_str());
        log.Line("done");
        return ExitNoList;
    }
    log.Detail("list: %s, %u lines", listPath.c_str(), static_cast<unsigned>(lines.size()));

    std::string dirLine = lines.empty() ? "" : lines[0];
    std::string fullDir = IsAbsolute(dirLine) && !HasParentStep(dirLine) ? FullPath(dirLine) : "";
    if (fullDir.empty() || IsRoot(fullDir) || IsSystemDirectoryOrParent(fullDir)) {
        log.Line("no directory to delete from in line 1 ('%s'): nothing done", dirLine.c_str());
        log.Line("done");
        return ExitBadDirectory;
    }
    std::string dirWithSlash = fullDir.back() == '\\' ? fullDir : fullDir + "\\";
    log.Line("directory: %s", dirWithSlash.c_str());

    Counts counts;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        log.Detail("line %u: '%s'", static_cast<unsigned>(i + 1), line.c_str());
        if (line.empty()) continue;
        if (switches.deleteFiles)
            TreatListedFile(line, dirWithSlash, switches, log, counts);
        else
            log.Detail("kept (no -list)");
    }
    if (switches.deleteFiles)
        log.Line("%u deleted, %u kept, %u missing, %u not deleted", counts.deleted, counts.kept, counts.missing,
                 counts.failed);
    else
        log.Line("no -list: no file deleted");

    std::string parentsPath = ownDir + kParentsName;
    if (switches.removeDir && RemoveDirectoryIfEmpty(fullDir, log)) RemoveRecordedParents(parentsPath, fullDir, log);
    int code = counts.failed ? ExitNotAllDeleted : ExitDone;
    if (!switches.removal) {
        log.Line("done");
        return code;
    }
    DeleteListFile(listPath, log, true);
    DeleteListFile(parentsPath, log, false);
    RemoveOwnCopy(ownPath, log);
    log.Line("done");
    // A removal that did everything leaves no log either, unless one was asked for (-log).
    log.Close();
    if (code == ExitDone && !switches.detailed) DeleteFileA(logPath.c_str());
    return code;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    return Run();
}
