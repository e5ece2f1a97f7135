/*
 * Drives a real setup.exe process from the test process and turns what it does into a SetupRun.
 * Tests first queue answers and page steps; a run then starts the program and polls it about every
 * 100 ms, answering message boxes, calling the test's own callback and acting on new wizard pages,
 * each from the front of its queue. A box or page that departs from the script is a test failure,
 * and leftovers are reported and dropped when the run ends. Separately, the text getters load the
 * medium's message table into this process by swapping the product's globals for a moment, so
 * expected texts come from the product's own code.
 */
#include "scenario.h"

#include <gtest/gtest.h>

#include "windowdriver.h"

#include "app/res/resource.h"

#include "infra/environment.h"
#include "infra/msglookup.h"
#include "infra/strtable.h"
#include "model/controllerinfo.h"
#include "model/ctrltypes.h"
#include "support/testutil.h"

namespace zevtest {

namespace {

// Wine looks up this key by the program's file name, so the version set here also holds for an
// installed copy named setup.exe, but not for programs with other names.
const char kAppDefaults[] = "Software\\Wine\\AppDefaults\\setup.exe";

// Copies a tree recursively, overwriting files that exist. Both paths come without a final
// backslash. Only the last folder of the target is created, so its parent must exist.
void CopyFolder(const std::string& from, const std::string& to)
{
    CreateDirectoryA(to.c_str(), nullptr);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((from + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        std::string name = found.cFileName;
        // Following these two entries would recurse without end.
        if (name == "." || name == "..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            CopyFolder(from + "\\" + name, to + "\\" + name);
        else
            CopyFileA((from + "\\" + name).c_str(), (to + "\\" + name).c_str(), FALSE);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

}  // namespace

std::string Scenario::WindowsDir()
{
    char dir[MAX_PATH] = "";
    GetWindowsDirectoryA(dir, sizeof dir);
    return dir;
}

// Clears what an earlier scenario may have left before it copies: old medium files would mix with
// the new ones, and an old log would be read as this run's. The log is deleted only here, not
// between two runs of one scenario.
Scenario::Scenario(const std::string& version, const std::string& medium) : m_Version(version)
{
    CreateDirectoryA("C:\\zevtest", nullptr);
    m_Medium = "C:\\zevtest\\e2e-medium\\";
    RemoveTree(m_Medium);
    CopyFolder(medium, "C:\\zevtest\\e2e-medium");
    DeleteFileA(LogPath().c_str());
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kAppDefaults, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
        // The size of a REG_SZ value counts the terminating null, hence the + 1.
        RegSetValueExA(key, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version.c_str()),
                       static_cast<DWORD>(version.size() + 1));
        RegCloseKey(key);
    }
}

// Run has already checked and emptied both queues; the checks here catch scripts that were used
// with Start or never run at all.
Scenario::~Scenario()
{
    ExpectAllAnswersUsed();
    ExpectAllPagesShown();
    RegDeleteKeyA(HKEY_CURRENT_USER, kAppDefaults);
    RemoveTree(m_Medium);
}

void Scenario::MoveMediumTo(const std::string& dir)
{
    // The search starts behind the drive's "C:\", and each further backslash ends one parent. For
    // C:\zevtest\e2e-installed the only hit is at 10, which creates C:\zevtest; CopyFolder makes
    // the last folder itself.
    for (size_t at = dir.find('\\', 3); at != std::string::npos; at = dir.find('\\', at + 1))
        CreateDirectoryA(dir.substr(0, at).c_str(), nullptr);
    // m_Medium ends in a backslash, which CopyFolder must not get.
    CopyFolder(m_Medium.substr(0, m_Medium.size() - 1), dir);
    RemoveTree(m_Medium);
    m_Medium = dir + "\\";
}

void Scenario::SetIniValue(const char* section, const char* key, const char* value)
{
    // The full path matters: the profile functions look for a bare file name in the Windows
    // directory.
    WritePrivateProfileStringA(section, key, value, (m_Medium + "setup.ini").c_str());
}

HANDLE Scenario::Start(const std::string& arguments, DWORD* processId)
{
    return StartLine("\"" + ProgramDir() + "setup.exe\"" + (arguments.empty() ? "" : " " + arguments), processId);
}

// Returns the process handle, which the caller must close, or null with the reason in
// GetLastError.
HANDLE Scenario::StartLine(const std::string& line, DWORD* processId)
{
    const std::string& programDir = ProgramDir();
    // CreateProcess takes the command line as a writable buffer, so it gets a copy with its own
    // terminator.
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // Without an application name the program is taken from the line itself, which is why the
    // callers quote its path.
    if (!CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        m_CurrentDir.empty() ? programDir.c_str() : m_CurrentDir.c_str(), &startup, &process))
        return nullptr;
    CloseHandle(process.hThread);
    if (processId) *processId = process.dwProcessId;
    return process.hProcess;
}

// The button that ends a box without agreeing to anything: Cancel, else No, else OK.
static int SafeButton(HWND box)
{
    for (int button : {IDCANCEL, IDNO})
        if (GetDlgItem(box, button)) return button;
    return IDOK;
}

int Scenario::ScriptedButton(HWND box, const std::string& text)
{
    if (m_Answers.empty()) {
        ADD_FAILURE() << "message box without a scripted answer: " << text;
        return SafeButton(box);
    }
    // The answer is used up even when the box lacks that button, so one mismatch does not shift
    // the answers of later boxes.
    int button = m_Answers.front();
    m_Answers.erase(m_Answers.begin());
    if (!GetDlgItem(box, button)) {
        ADD_FAILURE() << "scripted answer " << button << " is not a button of the message box: " << text;
        return SafeButton(box);
    }
    return button;
}

std::vector<std::string> Scenario::AnswerBoxes(DWORD processId, std::vector<std::string>* captions)
{
    std::vector<std::string> texts;
    for (HWND box : MessageBoxesOf(processId)) {
        std::string text = ControlText(box, 0xFFFF);  // the text of a message box
        texts.push_back(text);
        if (captions) captions->push_back(WindowTextOf(box));
        // Text and caption are read before this, since the click ends the box. The message is what
        // the box would get from its own button, without the button's handle.
        SendMessageA(box, WM_COMMAND, MAKEWPARAM(ScriptedButton(box, text), BN_CLICKED), 0);
    }
    return texts;
}

void Scenario::ExpectAllAnswersUsed()
{
    if (m_Answers.empty()) return;
    std::string left;
    for (int answer : m_Answers) left += " " + std::to_string(answer);
    ADD_FAILURE() << m_Answers.size() << " scripted answer(s) left unused (no box came for them):" << left;
    // Emptied so that the same leftovers are not reported again by the destructor or charged to
    // the next run.
    m_Answers.clear();
}

void Scenario::ExpectPage(int templateNumber, std::function<void(HWND page)> act)
{
    m_Pages.push_back({templateNumber, std::move(act)});
}

// The Yes goes behind the answers already queued, so answers for boxes that come before the
// welcome page must be scripted first.
void Scenario::LeaveAtWelcome()
{
    ExpectPage(IDD_WELCOME, [](HWND page) { ClickControl(page, IDC_CANCEL_PAGE); });
    Answer(IDYES);
}

namespace {

// The wizard's pages, told from the program's other dialogs (logos, wait window, help, copy
// dialog, directory chooser), which come and go on their own.
bool IsWizardPage(int templateNumber)
{
    // A new wizard page must be added here: a dialog not listed is passed over without a failure,
    // and the run would wait on it until the timeout.
    switch (templateNumber) {
    case IDD_WELCOME: case IDD_INSTALL_PATH: case IDD_PROTOCOL3: case IDD_IO_IRQ: case IDD_CONTROLLER:
    case IDD_DELETE_SUCCESS: case IDD_MODE: case IDD_AUTOSTART: case IDD_SPID_DN: case IDD_CONTROLLER_INFO:
    case IDD_PROTOCOL5:
        return true;
    default:
        return false;
    }
}

}  // namespace

bool Scenario::DrivePages(DWORD processId, SetupRun& run)
{
    for (HWND dialog : ProgramDialogs(processId)) {
        int templateNumber = TemplateOf(dialog);
        // A page can still be on screen at the next look after its button was clicked; comparing
        // the window keeps its step from running twice. A second page of the same template is a
        // different window and needs its own step.
        if (!IsWizardPage(templateNumber) || dialog == m_ActedOn) continue;
        // A modal page is alone: one new page per look.
        run.pages.push_back(templateNumber);
        if (m_Pages.empty() || m_Pages.front().templateNumber != templateNumber) {
            ADD_FAILURE() << "page " << templateNumber << " \"" << WindowTextOf(dialog) << "\" came, but the script expects "
                          << (m_Pages.empty() ? std::string("no more pages") : "page " + std::to_string(m_Pages.front().templateNumber));
            run.unexpectedPage = true;
            return false;
        }
        // Taken out before the erase, which destroys the queued step. An empty act only records
        // the page and leaves it open.
        std::function<void(HWND)> act = std::move(m_Pages.front().act);
        m_Pages.erase(m_Pages.begin());
        m_ActedOn = dialog;
        if (act) act(dialog);
        return true;
    }
    return true;
}

void Scenario::ExpectAllPagesShown()
{
    if (m_Pages.empty()) return;
    std::string left;
    for (const PageStep& step : m_Pages) left += " " + std::to_string(step.templateNumber);
    ADD_FAILURE() << m_Pages.size() << " scripted page(s) never shown:" << left;
    m_Pages.clear();
}

namespace {

// The controller info object as setup.exe makes it on the medium: the message table from the
// program directory, in the language that the medium's setup.ini asks for.
class MediumInfo {
public:
    // With the default osId the current OS id stays as it is. The directory and the OS id are set
    // before the object is created, and the previous values are kept for the destructor.
    explicit MediumInfo(const std::string& medium, int osId = -1)
        : m_PreviousDir(GetProgramDir()), m_Previous(g_ControllerList), m_PreviousOs(GetOsId())
    {
        SetProgramDir(medium.c_str());
        // The type table of the system that setup.exe sees (none for an unknown one).
        if (osId >= 0) SetOsId(osId);
        g_ControllerList = new CControllerInfo;
    }
    // Puts back all three globals, so a getter leaves the test process as it found it. The object
    // made here is deleted before the pointer to it is overwritten.
    ~MediumInfo()
    {
        delete g_ControllerList;
        g_ControllerList = m_Previous;
        ReleaseStringRing();
        SetProgramDir(m_PreviousDir.c_str());
        SetOsId(m_PreviousOs);
    }
    // Reads the medium's setup.ini as start-up does, for the texts that depend on it.
    void ReadSetupIni(const std::string& medium) { Info().CIniInfo::GetInformation((medium + "setup.ini").c_str()); }
    MediumInfo(const MediumInfo&) = delete;
    MediumInfo& operator=(const MediumInfo&) = delete;
    CControllerInfo& Info() { return *g_ControllerList; }
private:
    // Declared first, so it exists before the constructor's body creates the controller info and
    // outlives the delete in the destructor's body.
    CapturedLog m_Log;  // the table needs a log object
    std::string m_PreviousDir;
    CControllerInfo* m_Previous;
    int m_PreviousOs;
};

// The OS id that setup.exe finds under Wine's version name.
int OsIdOf(const std::string& version)
{
    if (version == "win95") return Win95;
    if (version == "win98") return Win98;
    if (version == "nt351") return WinNT351;
    if (version == "nt40") return WinNT40;
    if (version == "win2k") return WinNT50;
    return WinUnknown;
}

}  // namespace

// The result is built as a string of its own before medium is destroyed and the globals change
// back.
std::string Scenario::Message(int id) const
{
    MediumInfo medium(m_Medium);
    return GetStringByID(static_cast<unsigned>(id));
}

// Unlike Message, this also sets the OS id of the scenario's version and reads setup.ini, which
// the inserts depend on.
std::string Scenario::ShownMessage(int id) const
{
    MediumInfo medium(m_Medium, OsIdOf(m_Version));
    medium.ReadSetupIni(m_Medium);
    return GetStringByID(static_cast<unsigned>(id));
}

std::string Scenario::ProductTitle() const
{
    MediumInfo medium(m_Medium, OsIdOf(m_Version));
    medium.ReadSetupIni(m_Medium);
    return GetCtrlDisplayName(medium.Info().GetSetupCardType());
}

std::string Scenario::BaseDisplayName() const
{
    MediumInfo medium(m_Medium, OsIdOf(m_Version));
    medium.ReadSetupIni(m_Medium);
    CCtrlTypeTable* table = GetTypeTable();
    // An unknown system has no type table, which gives an empty name.
    return table ? table->GetBaseDisplayName(medium.Info().GetSetupCardType()) : "";
}

std::string Scenario::MessageTableError() const
{
    MediumInfo medium(m_Medium);
    CStringTable* table = medium.Info().m_strTable;
    return table && table->HasError() ? table->GetErrorText() : "";
}

SetupRun Scenario::Run(const std::string& arguments, DWORD timeoutMs)
{
    return RunCommandLine("\"" + ProgramDir() + "setup.exe\"" + (arguments.empty() ? "" : " " + arguments), timeoutMs);
}

SetupRun Scenario::RunCommandLine(const std::string& line, DWORD timeoutMs)
{
    SetupRun run;
    DWORD processId = 0;
    HANDLE process = StartLine(line, &processId);
    if (!process) {
        // Read before the failure is reported, as later calls may overwrite it.
        run.startError = GetLastError();
        run.timedOut = true;
        ADD_FAILURE() << line << " did not start, error " << run.startError;
        return run;
    }
    // Counts looks, not clock time: 60000 allows 600 looks of 100 ms, and time spent in answers,
    // callbacks and page steps comes on top.
    DWORD waited = 0;
    // Windows may reuse a window handle, so a page of an earlier run must not hide one of this
    // run.
    m_ActedOn = nullptr;
    // The wait is also the pause between looks, and it ends at once when the program exits.
    while (WaitForSingleObject(process, 100) == WAIT_TIMEOUT) {
        for (const std::string& text : AnswerBoxes(processId, &run.captions)) run.boxes.push_back(text);
        if (m_WhileRunning) m_WhileRunning(processId);
        waited += 100;
        if (!DrivePages(processId, run)) {
            // Exit code 98 marks a run ended for an unexpected page, 99 one ended by the timeout.
            TerminateProcess(process, 98);
            // TerminateProcess returns before the process is gone; without the wait the exit code
            // could still read as STILL_ACTIVE and its files could still be open.
            WaitForSingleObject(process, 5000);
            break;
        }
        if (waited >= timeoutMs) {
            TerminateProcess(process, 99);
            WaitForSingleObject(process, 5000);
            run.timedOut = true;
            break;
        }
    }
    GetExitCodeProcess(process, &run.exitCode);
    CloseHandle(process);
    run.log = ReadText(LogPath());
    // Also reached after a forced end, so the rest of an aborted script is reported and the next
    // run starts with empty queues.
    ExpectAllAnswersUsed();
    ExpectAllPagesShown();
    return run;
}

// Only queues the page steps; the caller starts the run and scripts the answers to any message
// boxes.
void ScriptFirstInstallation(Scenario& scenario, const std::string& installDir)
{
    scenario.ExpectPage(IDD_WELCOME, [](HWND page) { ClickControl(page, IDC_NEXT); });
    scenario.ExpectPage(IDD_CONTROLLER, [](HWND page) {
        CheckControl(page, IDC_RADIO_NEW_CONTROLLER);
        ClickControl(page, IDC_NEXT);
    });
    // installDir is captured by value because the step runs later, during the run, when the
    // caller's string may be gone.
    scenario.ExpectPage(IDD_INSTALL_PATH, [installDir](HWND page) {
        TypeText(page, IDC_EDIT_PATH, installDir);
        ClickControl(page, IDC_NEXT);
    });
    scenario.ExpectPage(IDD_PROTOCOL3, [](HWND page) { ClickControl(page, IDC_NEXT); });
    scenario.ExpectPage(IDD_CONTROLLER_INFO, [](HWND page) { ClickControl(page, IDC_NEXT); });
}

}  // namespace zevtest
