#pragma once
// Runs the real setup.exe of the demo medium under Wine and watches it from outside: a copy of
// the medium in a scratch folder, the Windows version that Wine reports to it, the message boxes
// it shows (read and answered here), its exit code and the log it leaves.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace zevtest {

struct SetupRun {
    DWORD exitCode = 0;
    bool timedOut = false;              // also when setup.exe could not be started
    DWORD startError = 0;               // GetLastError of a start that failed
    std::vector<std::string> boxes;     // texts of the message boxes, in order
    std::vector<std::string> captions;  // their captions
    std::string log;                    // zev.log in the Windows directory afterwards
    std::vector<int> pages;             // template numbers of the wizard pages seen, in order
    bool unexpectedPage = false;        // a page came that the script did not expect (run ended)
};

class Scenario {
public:
    // version: win95, win98, nt351, nt40 or win2k (Wine's names). The medium is a copy of the
    // demo medium (or of the medium folder given: ZEV_DEMO_WIN9X_DIR, the one for Windows 95/98).
    explicit Scenario(const std::string& version, const std::string& medium = ZEV_DEMO_DIR);
    ~Scenario();
    Scenario(const Scenario&) = delete;
    Scenario& operator=(const Scenario&) = delete;

    const std::string& MediumDir() const { return m_Medium; }   // with final backslash
    // Moves the medium (and the default current directory) into dir, which is created with
    // its parents (backslash-separated, without final backslash); removed again at the end.
    void MoveMediumTo(const std::string& dir);
    void SetIniValue(const char* section, const char* key, const char* value);
    // The answer to the next box of the runs (IDOK, IDYES, IDNO, IDCANCEL): one for each box the
    // test expects, in order. Strict, as the unit tests' scripted user: a box without an
    // answer left, or one that lacks the scripted button, fails the test and is answered
    // safely (Cancel, else No, else OK); answers that no box of a run used fail the test at
    // the end of that run.
    void Answer(int button) { m_Answers.push_back(button); }

    // The next wizard page of the runs must be templateNumber; act drives it (read it, set its
    // controls, click a button: windowdriver.h). Strict as the answers: a page shown that the
    // script does not expect next fails the test and ends the run at once (no page is left
    // waiting for a user who is not there); expected pages that never came fail at the end.
    void ExpectPage(int templateNumber, std::function<void(HWND page)> act);
    // The usual end of a run that only looks at start-up: Cancel on the welcome page and Yes to
    // the question whether to end setup.
    void LeaveAtWelcome();

    SetupRun Run(const std::string& arguments, DWORD timeoutMs = 60000);
    // The same for a whole command line as the system runs it (the uninstall command of an
    // installation, for one): the pages and boxes of that program's run, from the script.
    SetupRun RunCommandLine(const std::string& commandLine, DWORD timeoutMs = 60000);
    // Called about every 100 milliseconds while a run waits for setup.exe, after its message
    // boxes were answered: the place to look at and drive its dialogs (windowdriver.h).
    void WhileRunning(std::function<void(DWORD processId)> look) { m_WhileRunning = std::move(look); }
    // The current directory of the next runs (default: the medium folder).
    void SetCurrentDirectory(const std::string& dir) { m_CurrentDir = dir; }
    // The next runs start the setup.exe in dir (with its final backslash), an installed copy,
    // instead of the medium's; the current directory is then dir unless one is set.
    void RunProgramIn(const std::string& dir) { m_ProgramDir = dir; }
    // Starts setup.exe without waiting (for the tests of the single-instance handshake).
    HANDLE Start(const std::string& arguments, DWORD* processId);
    // Answers the message boxes of process id that are shown now, from the script; returns
    // their texts (and adds their captions to captions when given).
    std::vector<std::string> AnswerBoxes(DWORD processId, std::vector<std::string>* captions = nullptr);
    // Acts on a page of process id that came since the last look, from the page script (adding
    // it to run.pages); false when the page was not expected: the test has failed and the
    // process must be ended.
    bool DrivePages(DWORD processId, SetupRun& run);
    // Fails the test for every scripted answer left unused, and forgets them.
    void ExpectAllAnswersUsed();

    // The text of message id from the message table of this scenario's medium, as setup.exe
    // shows it (same file and language; insert codes see no product title).
    std::string Message(int id) const;
    // The text of message id as the pages of setup.exe show it: its inserts (product title,
    // program group, manufacturer class) filled from the medium's setup.ini.
    std::string ShownMessage(int id) const;
    // The product title that the pages carry as their caption.
    std::string ProductTitle() const;
    // The display name of the base type of the medium's card type (the shortcuts' names begin
    // with it).
    std::string BaseDisplayName() const;
    // The load error of that message table ("" when it loads).
    std::string MessageTableError() const;

    static std::string WindowsDir();
    static std::string LogPath() { return WindowsDir() + "\\zev.log"; }

private:
    HANDLE StartLine(const std::string& commandLine, DWORD* processId);
    // The folder of the setup.exe that runs: the medium's, or the one RunProgramIn named.
    const std::string& ProgramDir() const { return m_ProgramDir.empty() ? m_Medium : m_ProgramDir; }
    int ScriptedButton(HWND box, const std::string& text);
    std::string m_Version;
    std::string m_Medium;
    struct PageStep {
        int templateNumber;
        std::function<void(HWND page)> act;
    };
    void ExpectAllPagesShown();
    std::vector<int> m_Answers;
    std::vector<PageStep> m_Pages;
    HWND m_ActedOn = nullptr;  // the page acted on last: not acted on again while it is shown
    std::string m_CurrentDir;
    std::string m_ProgramDir;  // "" for the medium
    std::function<void(DWORD processId)> m_WhileRunning;
};

// Next on each page of a first installation of the medium's controller with DSS1 into
// installDir, up to the controller information page, where the wizard ends.
void ScriptFirstInstallation(Scenario& scenario, const std::string& installDir);

}  // namespace zevtest
