#pragma once
// The clean-up program clear.dex as the build makes it, and waiting for runs of it that the
// setup started (not children of the test: the test knows them only by their log).
//
// The program waits while the setup's semaphore "ZEV Setup Tool" exists. A test source that runs
// it (it names ClearDexProgram) therefore takes the lock of the end-to-end tests, whose
// setup.exe holds that semaphore (tests/CMakeLists.txt).

#include <windows.h>

#include <string>

namespace zevtest {

// build\standins\clear.dex.
std::string ClearDexProgram();

// Waits until the clean-up log at logPath ends in the program's last line "done", then until no
// clear.dex process is left in the prefix. False when either takes longer than timeoutMs.
bool WaitForClearDexDone(const std::string& logPath, DWORD timeoutMs = 90000);

// Waits until no clear.dex process is left in the prefix; false after timeoutMs.
bool WaitForNoClearDex(DWORD timeoutMs = 90000);

// The clean-up program's files in the Windows directory (C:\windows under Wine): the copy that a
// "-restore" start or the removal of the last controller puts there, its log, and the list.
// Removed before the test and at its end, after any run of the program has ended.
class WindowsDirCleanUp {
public:
    WindowsDirCleanUp();
    ~WindowsDirCleanUp();
    WindowsDirCleanUp(const WindowsDirCleanUp&) = delete;
    WindowsDirCleanUp& operator=(const WindowsDirCleanUp&) = delete;
    std::string Program() const;
    std::string Log() const;
    std::string List() const;
private:
    void Remove() const;
};

}  // namespace zevtest
