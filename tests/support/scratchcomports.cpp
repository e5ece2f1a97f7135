#include "support/scratchcomports.h"

#include <gtest/gtest.h>

#include <cctype>

#include "support/testutil.h"

namespace zevtest {

namespace {

const DWORD kShellTimeout = 15000;   // milliseconds for one shell run, on a loaded machine

// The Windows path of a Unix path (through Wine's Z: drive).
std::string WindowsPathOf(const std::string& unixPath)
{
    std::string path = "Z:" + unixPath;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// The shell gets the script as one argument in double quotes; the paths put into it are plain
// (letters, digits and / . _ - :), so that neither the command line nor the shell reads them.
bool IsPlainPath(const std::string& path)
{
    if (path.empty()) return false;
    for (char c : path)
        if (!isalnum(static_cast<unsigned char>(c)) && c != '/' && c != '.' && c != '_' && c != '-' && c != ':') return false;
    return true;
}

}  // namespace

ScratchComPorts::ScratchComPorts()
{
    m_Lock = CreateMutexA(nullptr, FALSE, "zevtest-comports");
    if (m_Lock) WaitForSingleObject(m_Lock, 120000);
    char prefix[MAX_PATH] = "";
    DWORD n = GetEnvironmentVariableA("WINEPREFIX", prefix, sizeof prefix);
    if (n == 0 || n >= sizeof prefix || prefix[0] != '/' || !IsPlainPath(prefix)) {
        ADD_FAILURE() << "the COM ports need WINEPREFIX, a plain Unix path: '" << prefix << "'";
        return;
    }
    m_Prefix = prefix;
    // Links saved by a test that did not finish are the prefix's own: they stay saved.
    std::string noDevice = kNoDevice;
    m_Ready = RunInDosDevices(
        "for n in 1 2 3 4; do "
        "if [ -L com$n ] && [ ! -L .zevtest-com$n ]; then mv com$n .zevtest-com$n; fi; rm -f com$n; "
        "done; [ -c " + noDevice + " ] || mknod " + noDevice + " c 240 0; "
        "for n in 1 2 3 4; do ln -s " + noDevice + " com$n; done");
}

ScratchComPorts::~ScratchComPorts()
{
    if (!m_Prefix.empty()) {
        RunInDosDevices("for n in 1 2 3 4; do rm -f com$n; "
                        "if [ -L .zevtest-com$n ]; then mv .zevtest-com$n com$n; fi; done; rm -f " +
                        std::string(kNoDevice));
    }
    if (m_Lock) {
        ReleaseMutex(m_Lock);
        CloseHandle(m_Lock);
    }
}

bool ScratchComPorts::Point(int port, const std::string& unixTarget)
{
    if (!m_Ready || port < 1 || port > 4 || !IsPlainPath(unixTarget)) {
        ADD_FAILURE() << "cannot point COM" << port << " at '" << unixTarget << "'";
        return false;
    }
    return RunInDosDevices("ln -sfn " + unixTarget + " com" + std::to_string(port));
}

bool ScratchComPorts::PointAtFile(int port, const std::string& windowsPath)
{
    // Wine's own export: the Unix path of a Windows path, in memory of the process heap.
    typedef char*(__cdecl * UnixFileNameFn)(const WCHAR*);
    auto unixFileName = reinterpret_cast<UnixFileNameFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixFileName) {
        ADD_FAILURE() << "wine_get_unix_file_name is missing: not running under Wine?";
        return false;
    }
    std::wstring wide(windowsPath.begin(), windowsPath.end());
    char* unixPath = unixFileName(wide.c_str());
    if (!unixPath) {
        ADD_FAILURE() << "no Unix path for " << windowsPath;
        return false;
    }
    std::string target = unixPath;
    HeapFree(GetProcessHeap(), 0, unixPath);
    return Point(port, target);
}

bool ScratchComPorts::RunInDosDevices(const std::string& script)
{
    std::string marker = ".zevtest-ports-done-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++m_Runs);
    std::string dosdevices = m_Prefix + "/dosdevices";
    // The marker is written whole (renamed into place) and tells whether the script succeeded.
    std::string whole = "cd " + dosdevices + " && { " + script + "; } && result=ok || result=failed; echo $result > " +
                        marker + ".tmp; mv " + marker + ".tmp " + marker;
    std::string commandLine = "/bin/sh -c \"" + whole + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        ADD_FAILURE() << "the shell did not start (" << GetLastError() << "): " << commandLine;
        return false;
    }
    // Wine gives no handle to wait on for a Unix process: the marker file says it is done.
    if (process.hThread) CloseHandle(process.hThread);
    if (process.hProcess) CloseHandle(process.hProcess);
    std::string markerPath = WindowsPathOf(dosdevices + "/" + marker);
    for (DWORD waited = 0; waited < kShellTimeout; waited += 10) {
        if (GetFileAttributesA(markerPath.c_str()) != INVALID_FILE_ATTRIBUTES) {
            std::string result = ReadText(markerPath);
            DeleteFileA(markerPath.c_str());
            if (result == "ok\n") return true;
            ADD_FAILURE() << "the shell failed: " << commandLine;
            return false;
        }
        Sleep(10);
    }
    ADD_FAILURE() << "the shell did not finish within " << kShellTimeout << " ms: " << commandLine;
    return false;
}

}  // namespace zevtest
