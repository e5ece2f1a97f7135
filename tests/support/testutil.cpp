#include "support/testutil.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/dialogs.h"
#include "app/pagedata.h"
#include "app/services/outcome.h"
#include "infra/debugfile.h"
#include "infra/environment.h"
#include "infra/filecopy.h"
#include "infra/msgboxseam.h"
#include "support/scriptedpages.h"

namespace zevtest {

namespace {

// The answer that ends a box without agreeing to anything: Cancel, else No, else OK.
int SafeAnswer(unsigned style)
{
    std::vector<int> offered = ScriptedUser::ButtonsOf(style);
    for (int safe : {kIdCancel, kIdNo})
        if (std::find(offered.begin(), offered.end(), safe) != offered.end()) return safe;
    // ButtonsOf never returns an empty list, so front() is valid. A box with neither Cancel nor No
    // gets its first button: OK for MB_OK, IDABORT for MB_ABORTRETRYIGNORE.
    return offered.front();
}

int UnexpectedBox(void*, const char* text, const char* caption, unsigned style)
{
    ADD_FAILURE() << "message box while no ScriptedUser answers \"" << (caption ? caption : "") << "\": "
                  << (text ? text : "");
    return SafeAnswer(style);
}

std::string CurrentTestName()
{
    // Null outside a running test, for example while a test environment is set up; the name is
    // then "global".
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "global";
    // Parameterized tests have slashes in their names: "Suite/Case.Name/0" becomes
    // "Suite_Case.Name_0", one folder instead of a nested path.
    for (char& c : name)
        if (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?') c = '_';
    return name;
}

}  // namespace

void ProgramEnvironment::SetUp()
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    // A path that was cut off comes back with n equal to the buffer size; the program directory is
    // then left as it was.
    if (n > 0 && n < sizeof path) {
        char* slash = strrchr(path, '\\');
        if (slash) slash[1] = '\0';
        SetProgramDir(path);
    }
}

void StateResetListener::OnTestStart(const ::testing::TestInfo&)
{
    SetOsId(WinUnknown);
    SetCurrentProgramMode(NoMode);
    // The override is dropped before the fetch, so that the directories are not fetched while
    // those of an earlier test are still set.
    OverrideSystemDirectories(nullptr, nullptr);
    FetchSystemDirectories();
    // GoogleTest calls this before it makes the fixture, so a ScriptedUser that is a fixture
    // member still replaces this responder.
    SetMessageBoxResponder(UnexpectedBox);
    SetPageResponder(UnexpectedPage);
    ResetPageData();
    ForgetOutcome();
    SetBackupsMade(true);
}

void StateResetListener::OnTestEnd(const ::testing::TestInfo&)
{
    SetMessageBoxResponder(nullptr);
    SetPageResponder(nullptr);
    OverrideSystemDirectories(nullptr, nullptr);
}

// A second unnamed ScratchDir in the same test would get the same folder and empty it; further
// folders need the constructor with a name.
ScratchDir::ScratchDir() : ScratchDir(CurrentTestName()) {}

ScratchDir::ScratchDir(const std::string& name)
{
    CreateDirectoryA("C:\\zevtest", nullptr);
    m_Path = "C:\\zevtest\\" + name + "\\";
    // Clears what an aborted run may have left, since its destructor never ran.
    RemoveTree(m_Path);
    CreateDirectoryA(m_Path.c_str(), nullptr);
}

ScratchDir::~ScratchDir() { RemoveTree(m_Path); }

void ScratchDir::Write(const std::string& name, const std::string& content) const
{
    WriteFile(m_Path + name, content);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    // A file that is missing or cannot be opened reads as "", just like an empty one.
    out << in.rdbuf();
    return out.str();
}

std::string ReadText(const std::string& path)
{
    std::string bytes = ReadFile(path), text;
    // Only a CR right before an LF is dropped: "a\r\r\nb" gives "a\r\nb", and a lone CR stays.
    for (size_t i = 0; i < bytes.size(); ++i)
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) text += bytes[i];
    return text;
}

void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

bool PathExists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void RemoveTree(const std::string& path)
{
    std::string dir = path;
    while (!dir.empty() && dir.back() == '\\') dir.pop_back();
    DWORD attributes = GetFileAttributesA(dir.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        // DeleteFileA refuses a read-only file, and tests do make such files.
        SetFileAttributesA(dir.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(dir.c_str());
        return;
    }
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((dir + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            if (name != "." && name != "..") RemoveTree(dir + "\\" + name);
        } while (FindNextFileA(search, &found));
        // Windows removes a directory only once its last handle is closed, so the search has to
        // end before RemoveDirectoryA.
        FindClose(search);
    }
    SetFileAttributesA(dir.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryA(dir.c_str());
}

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::string pattern = folder;
    if (pattern.empty() || pattern.back() != '\\') pattern += '\\';
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((pattern + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    // The order of a directory search depends on the file system; sorting lets tests compare whole
    // lists.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    // A final line end adds no empty line: "a\r\nb\n" gives "a" and "b", and an empty text gives
    // no lines.
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

CapturedLog::CapturedLog()
{
    CreateDirectoryA("C:\\zevtest", nullptr);
    m_Path = "C:\\zevtest\\" + CurrentTestName() + ".log";
    DeleteFileA(m_Path.c_str());
    delete g_DebugFile;
    g_DebugFile = new CDebugFile;
    g_DebugFile->Open(m_Path.c_str(), true);
    // Text() reads the file while the log is still open, so each entry has to reach it at once.
    g_DebugFile->SetAutoFlush(true);
}

CapturedLog::~CapturedLog()
{
    delete g_DebugFile;
    g_DebugFile = nullptr;
    DeleteFileA(m_Path.c_str());
}

std::string CapturedLog::Text() const { return ReadText(m_Path); }

ScriptedUser* ScriptedUser::s_Current = nullptr;

ScriptedUser::ScriptedUser() : m_Previous(s_Current)
{
    s_Current = this;
    SetMessageBoxResponder(Respond);
}

ScriptedUser::~ScriptedUser()
{
    if (!m_Answers.empty()) {
        std::ostringstream left;
        for (int answer : m_Answers) left << " " << answer;
        ADD_FAILURE() << m_Answers.size() << " scripted answer(s) left unused (no box came for them):" << left.str();
    }
    // Nested objects must end in the reverse order of their creation, as scopes do, or s_Current
    // would point to one that is gone.
    s_Current = m_Previous;
    SetMessageBoxResponder(m_Previous ? Respond : UnexpectedBox);
}

std::vector<int> ScriptedUser::ButtonsOf(unsigned style)
{
    // The low four bits hold the button set; icon and default button bits do not count: MB_YESNO |
    // MB_ICONQUESTION is 0x24 and gives 4, MB_YESNO.
    switch (style & 0xF) {
    case MB_OK:               return {kIdOk};
    case MB_OKCANCEL:         return {kIdOk, kIdCancel};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:      return {kIdYes, kIdNo, kIdCancel};
    case MB_YESNO:            return {kIdYes, kIdNo};
    case MB_RETRYCANCEL:      return {IDRETRY, kIdCancel};
    default:                  return {kIdOk};
    }
}

int ScriptedUser::Respond(void*, const char* text, const char* caption, unsigned style)
{
    ScriptedUser* self = s_Current;
    // Recorded before m_Look runs, so that the callback already finds this box in Boxes().
    self->m_Boxes.push_back({text ? text : "", caption ? caption : "", style});
    const ShownBox& box = self->m_Boxes.back();
    if (self->m_Look) self->m_Look(box);
    return self->AnswerFor(box);
}

int ScriptedUser::AnswerFor(const ShownBox& box)
{
    if (m_Answers.empty()) {
        ADD_FAILURE() << "message box without a scripted answer \"" << box.caption << "\": " << box.text;
        return SafeAnswer(box.style);
    }
    int answer = m_Answers.front();
    // The answer is used up even when the box does not offer it, so later boxes still get the
    // answers meant for them.
    m_Answers.pop_front();
    std::vector<int> offered = ButtonsOf(box.style);
    if (std::find(offered.begin(), offered.end(), answer) == offered.end()) {
        ADD_FAILURE() << "scripted answer " << answer << " is not a button of the message box \"" << box.caption
                      << "\": " << box.text;
        return SafeAnswer(box.style);
    }
    return answer;
}

}  // namespace zevtest
