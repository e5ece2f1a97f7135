/*
 * Finds runs of clear.dex by name in a system process snapshot and waits on handles opened from
 * it, because the test did not start them and holds none. A wait for a finished run first polls
 * the log for its closing line, then spends what is left of the same timeout on the processes. The
 * clean-up class brackets a test: the same three files are deleted before it and, once the
 * processes are gone, after it.
 */
#include "support/cleardexrun.h"

#include <tlhelp32.h>

#include <vector>

#include "support/testutil.h"

namespace zevtest {

namespace {

// The system's Windows directory, which the setup run from outside uses (no test override).
std::string WindowsDir()
{
    char dir[MAX_PATH] = "";
    UINT n = GetWindowsDirectoryA(dir, sizeof dir);
    // The call returns 0 on failure and the needed size when the buffer is too short; both take
    // the fixed path.
    return n > 0 && n < sizeof dir ? dir : "C:\\windows";
}

bool EndsInDone(const std::string& log)
{
    const std::string last = "done\r\n";
    // The text must be a whole line: "x\r\ndone\r\n" passes, "undone\r\n" does not.
    return log.size() >= last.size() && log.compare(log.size() - last.size(), last.size(), last) == 0 &&
           (log.size() == last.size() || log[log.size() - last.size() - 1] == '\n');
}

// The clear.dex processes that run now, opened for waiting.
std::vector<HANDLE> RunningClearDex()
{
    std::vector<HANDLE> found;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return found;
    PROCESSENTRY32 entry = {};
    // Process32First fails unless the size is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        if (lstrcmpiA(entry.szExeFile, "clear.dex") != 0) continue;
        // Null when the process has ended since the snapshot; such a run needs no wait. The caller
        // closes the handles.
        HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, entry.th32ProcessID);
        if (process) found.push_back(process);
    }
    CloseHandle(snapshot);
    return found;
}

}  // namespace

std::string ClearDexProgram() { return ZEV_BINARY_DIR "\\standins\\clear.dex"; }

bool WaitForNoClearDex(DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    bool ended = true;
    // All processes share one deadline: with 90000 ms, a first wait of 60000 leaves 30000 for the
    // rest. After the deadline the loop goes on with waits of 0, so that every handle is still
    // closed.
    for (HANDLE process : RunningClearDex()) {
        DWORD elapsed = GetTickCount() - start;
        DWORD left = elapsed < timeoutMs ? timeoutMs - elapsed : 0;
        if (WaitForSingleObject(process, left) != WAIT_OBJECT_0) ended = false;
        CloseHandle(process);
    }
    return ended;
}

bool WaitForClearDexDone(const std::string& logPath, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    while (!EndsInDone(ReadFile(logPath))) {
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(50);
    }
    DWORD elapsed = GetTickCount() - start;
    return WaitForNoClearDex(elapsed < timeoutMs ? timeoutMs - elapsed : 0);
}

WindowsDirCleanUp::WindowsDirCleanUp() { Remove(); }

WindowsDirCleanUp::~WindowsDirCleanUp()
{
    // A run that the setup started has begun before the setup ended: it is in the process list.
    EXPECT_TRUE(WaitForNoClearDex()) << "clear.dex still runs";
    Remove();
}

std::string WindowsDirCleanUp::Program() const { return WindowsDir() + "\\clear.dex"; }
std::string WindowsDirCleanUp::Log() const { return WindowsDir() + "\\_ZEVDEL.LOG"; }
std::string WindowsDirCleanUp::List() const { return WindowsDir() + "\\_ZEVDEL.TXT"; }

void WindowsDirCleanUp::Remove() const
{
    for (const std::string& path : {Program(), Log(), List()}) {
        // DeleteFileA refuses a read-only file, so the attribute is cleared first.
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
    }
}

}  // namespace zevtest
