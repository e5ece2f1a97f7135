#include "scenario.h"

#include "support/testutil.h"

namespace zevtest {

namespace {

const char kAppDefaults[] = "Software\\Wine\\AppDefaults\\setup.exe";

void CopyFolder(const std::string& from, const std::string& to)
{
    CreateDirectoryA(to.c_str(), nullptr);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((from + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            CopyFolder(from + "\\" + name, to + "\\" + name);
        else
            CopyFileA((from + "\\" + name).c_str(), (to + "\\" + name).c_str(), FALSE);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

struct BoxSearch {
    DWORD processId;
    std::vector<HWND> boxes;
};

BOOL CALLBACK CollectBoxes(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<BoxSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char className[64] = "";
    GetClassNameA(window, className, sizeof className);
    if (owner == search->processId && strcmp(className, "#32770") == 0 && IsWindowVisible(window))
        search->boxes.push_back(window);
    return TRUE;
}

std::string WindowText(HWND window)
{
    wchar_t wide[2048] = L"";
    SendMessageW(window, WM_GETTEXT, sizeof wide / sizeof wide[0], reinterpret_cast<LPARAM>(wide));
    char text[4096] = "";
    WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
    return text;
}

}  // namespace

std::string Scenario::WindowsDir()
{
    char dir[MAX_PATH] = "";
    GetWindowsDirectoryA(dir, sizeof dir);
    return dir;
}

Scenario::Scenario(const std::string& version)
{
    CreateDirectoryA("C:\\zevtest", nullptr);
    m_Medium = "C:\\zevtest\\e2e-medium\\";
    RemoveTree(m_Medium);
    CopyFolder(ZEV_DEMO_DIR, "C:\\zevtest\\e2e-medium");
    DeleteFileA(LogPath().c_str());
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kAppDefaults, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
        RegSetValueExA(key, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version.c_str()),
                       static_cast<DWORD>(version.size() + 1));
        RegCloseKey(key);
    }
}

Scenario::~Scenario()
{
    RegDeleteKeyA(HKEY_CURRENT_USER, kAppDefaults);
    RemoveTree(m_Medium);
}

void Scenario::SetIniValue(const char* section, const char* key, const char* value)
{
    WritePrivateProfileStringA(section, key, value, (m_Medium + "setup.ini").c_str());
}

HANDLE Scenario::Start(const std::string& arguments, DWORD* processId)
{
    std::string line = "\"" + m_Medium + "setup.exe\"" + (arguments.empty() ? "" : " " + arguments);
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, m_CurrentDir.empty() ? m_Medium.c_str() : m_CurrentDir.c_str(), &startup,
                        &process))
        return nullptr;
    CloseHandle(process.hThread);
    if (processId) *processId = process.dwProcessId;
    return process.hProcess;
}

std::vector<std::string> Scenario::AnswerBoxes(DWORD processId)
{
    BoxSearch search = {processId, {}};
    EnumWindows(CollectBoxes, reinterpret_cast<LPARAM>(&search));
    std::vector<std::string> texts;
    for (HWND box : search.boxes) {
        HWND textControl = GetDlgItem(box, 0xFFFF);  // the text of a message box
        texts.push_back(textControl ? WindowText(textControl) : "");
        int button = IDOK;
        if (GetDlgItem(box, IDYES)) {
            button = IDNO;
            if (!m_Answers.empty()) {
                button = m_Answers.front();
                m_Answers.erase(m_Answers.begin());
            }
        } else if (!GetDlgItem(box, IDOK)) {
            button = IDCANCEL;
        }
        SendMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    }
    return texts;
}

SetupRun Scenario::Run(const std::string& arguments, DWORD timeoutMs)
{
    SetupRun run;
    DWORD processId = 0;
    HANDLE process = Start(arguments, &processId);
    if (!process) {
        run.timedOut = true;
        return run;
    }
    DWORD waited = 0;
    while (WaitForSingleObject(process, 100) == WAIT_TIMEOUT) {
        for (const std::string& text : AnswerBoxes(processId)) run.boxes.push_back(text);
        waited += 100;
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
    return run;
}

}  // namespace zevtest
