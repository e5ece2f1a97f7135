#pragma once
// Runs the real setup.exe of the demo medium under Wine and watches it from outside: a copy of
// the medium in a scratch folder, the Windows version that Wine reports to it, the message boxes
// it shows (read and answered here), its exit code and the log it leaves.

#include <windows.h>

#include <string>
#include <vector>

namespace zevtest {

struct SetupRun {
    DWORD exitCode = 0;
    bool timedOut = false;
    std::vector<std::string> boxes;  // texts of the message boxes, in order
    std::string log;                 // zev.log in the Windows directory afterwards
};

class Scenario {
public:
    // version: win95, win98, nt351, nt40 or win2k (Wine's names).
    explicit Scenario(const std::string& version);
    ~Scenario();
    Scenario(const Scenario&) = delete;
    Scenario& operator=(const Scenario&) = delete;

    const std::string& MediumDir() const { return m_Medium; }   // with final backslash
    void SetIniValue(const char* section, const char* key, const char* value);
    // Answers for Yes/No boxes, in order (IDYES/IDNO); OK boxes are confirmed.
    void Answer(int button) { m_Answers.push_back(button); }

    SetupRun Run(const std::string& arguments, DWORD timeoutMs = 60000);
    // The current directory of the next runs (default: the medium folder).
    void SetCurrentDirectory(const std::string& dir) { m_CurrentDir = dir; }
    // Starts setup.exe without waiting (for the tests of the single-instance handshake).
    HANDLE Start(const std::string& arguments, DWORD* processId);
    // Answers the message boxes of process id that are shown now; returns their texts.
    std::vector<std::string> AnswerBoxes(DWORD processId);

    static std::string WindowsDir();
    static std::string LogPath() { return WindowsDir() + "\\zev.log"; }

private:
    std::string m_Medium;
    std::vector<int> m_Answers;
    std::string m_CurrentDir;
};

}  // namespace zevtest
