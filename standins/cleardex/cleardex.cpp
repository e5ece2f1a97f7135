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
const char kLogName[] = "_ZEVDEL.LOG";
const DWORD kSetupWaitMs = 60000;   // the setup ends right after starting us; never wait longer
const DWORD kPollMs = 100;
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
    ~RunLog()
    {
        if (m_File != INVALID_HANDLE_VALUE) CloseHandle(m_File);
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
    if (DeleteFileA(full.c_str())) {
        ++counts.deleted;
        log.Line("deleted: %s", full.c_str());
        return;
    }
    DWORD error = GetLastError();
    SetFileAttributesA(full.c_str(), attributes);  // as it was: we did not delete it
    ++counts.failed;
    log.Line("not deleted (error %lu): %s", error, full.c_str());
}

void RemoveDirectoryIfEmpty(const std::string& fullDir, RunLog& log)
{
    std::string dir = fullDir;
    while (!dir.empty() && dir.back() == '\\') dir.pop_back();
    if (RemoveDirectoryA(dir.c_str())) {
        log.Line("directory removed: %s", dir.c_str());
        return;
    }
    DWORD error = GetLastError();
    if (error == ERROR_DIR_NOT_EMPTY)
        log.Line("directory kept (not empty): %s", dir.c_str());
    else
        log.Line("directory not removed (error %lu): %s", error, dir.c_str());
}

int Run()
{
    std::string ownPath = OwnPath();
    size_t slash = ownPath.rfind('\\');
    if (slash == std::string::npos) return ExitNoList;
    std::string ownDir = ownPath.substr(0, slash + 1);
    // Hold no other directory open as current directory: it may be the one to remove.
    SetCurrentDirectoryA(ownDir.c_str());

    RunLog log(ownDir + kLogName);
    Switches switches = ParseSwitches(ArgumentText(ownPath));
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
    if (fullDir.empty() || IsRoot(fullDir)) {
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

    if (switches.removeDir) RemoveDirectoryIfEmpty(fullDir, log);
    if (switches.removal) {
        if (DeleteFileA(listPath.c_str()))
            log.Line("list deleted: %s", listPath.c_str());
        else
            log.Line("list not deleted (error %lu): %s", GetLastError(), listPath.c_str());
    }
    log.Line("done");
    return counts.failed ? ExitNotAllDeleted : ExitDone;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    return Run();
}
