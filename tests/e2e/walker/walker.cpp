// The user of an interactive run of scripts/run.sh (with a display), for the check of the run
// command (tests/run/runcheck.sh): it waits for the setup's windows in the same Wine prefix and
// walks them with the mouse and the keyboard as a user would, by the same answer file that the
// run without a display replays:
//   walker.exe MEDIUM_DIR ANSWER_FILE [SECONDS]
// A page takes the file's first unused entry of its number: its radio buttons, check box and edit
// fields are clicked and typed into, then its button is clicked (a page the file leaves out gets
// Next). An entry's Info presses on the controller page check each controller and press the Info
// button; the report it opens is walked as a page. The copy dialog copies by itself (Cancel in
// the file clicks its Cancel). A message box
// takes the entry of its message number, told by its text (the message table of MEDIUM_DIR, in
// the language the setup shows): a warning that the file leaves out gets OK; a question it
// leaves out gets the answer that agrees to nothing, and the walker then ends with 1.
// It prints each step, and ends when the setup has ended (0), or with 2 after SECONDS (120)
// without one, 3 when no setup came at all. The input is the user's (tests/e2e/userinput.h).
#include <windows.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "app/res/resource.h"
#include "app/unattended/answerfile.h"
#include "infra/debugfile.h"
#include "infra/environment.h"
#include "infra/msglookup.h"
#include "infra/strtable.h"
#include "infra/msgboxseam.h"
#include "model/controllerinfo.h"
#include "support/testutil.h"
#include "userinput.h"
#include "windowdriver.h"

namespace {

// ---- The answer file

struct Walk {
    AnswerFile file;
    std::vector<bool> used;
    bool unanswered = false;
};

int TakeEntry(Walk& walk, AnswerKind kind, int number)
{
    for (size_t i = 0; i < walk.file.entries.size(); ++i) {
        const AnswerEntry& entry = walk.file.entries[i];
        if (walk.used[i] || entry.kind != kind || entry.number != number) continue;
        walk.used[i] = true;
        return static_cast<int>(i);
    }
    return -1;
}

const char* ButtonName(int button)
{
    switch (button) {
    case IDC_BACK: return "Back";
    case IDC_CANCEL_PAGE: return "Cancel";
    default: return "Next";
    }
}

// The pages the walk has acted on (each once).
std::set<HWND> g_Done;
DWORD g_ProcessId;

void ActOnPage(Walk& walk, HWND page, int number);

// The dialog that a press opened over page: the first enabled page of the setup not acted on
// yet, within five seconds.
HWND OpenedOver(HWND page)
{
    for (int waited = 0; waited < 50; ++waited) {
        for (HWND dialog : zevtest::ProgramDialogs(g_ProcessId))
            if (dialog != page && !g_Done.count(dialog) && IsWindowEnabled(dialog)) return dialog;
        Sleep(100);
    }
    return nullptr;
}

// The Info button for each controller the entry names: the controller checked, Info pressed,
// the report walked as a page of its own.
void PressInfos(Walk& walk, HWND page, const AnswerEntry& entry)
{
    for (int radio : entry.infos) {
        if (!zevtest::UserChoose(page, radio)) printf("walker: radio %d cannot be chosen\n", radio);
        printf("walker: page %d Info of %d\n", IDD_CONTROLLER, radio);
        fflush(stdout);
        if (!zevtest::UserPress(page, IDC_INFO)) printf("walker: the Info button cannot be pressed\n");
        HWND report = OpenedOver(page);
        if (!report) {
            printf("walker: no report came for %d\n", radio);
            continue;
        }
        Sleep(400);
        g_Done.insert(report);
        ActOnPage(walk, report, zevtest::TemplateOf(report));
    }
}

void ActOnPage(Walk& walk, HWND page, int number)
{
    int index = TakeEntry(walk, AnswerKind::Page, number);
    std::string what;
    int button = IDC_NEXT;
    if (index >= 0) {
        const AnswerEntry entry = walk.file.entries[static_cast<size_t>(index)];
        PressInfos(walk, page, entry);
        for (int group = 0; group < kRadioGroups; ++group) {
            int radio = entry.radios[group];
            if (!radio) continue;
            if (!zevtest::UserChoose(page, radio)) printf("walker: radio %d cannot be chosen\n", radio);
            what += " " + std::to_string(radio);
        }
        if (entry.checkBox >= 0) zevtest::UserSetCheck(page, IDC_CHECKBOX, entry.checkBox != 0);
        for (const AnswerEdit& edit : entry.edits) {
            if (!zevtest::UserType(page, edit.control, edit.text)) printf("walker: field %d does not take the text\n", edit.control);
            what += " '" + edit.text + "'";
        }
        if (entry.button) button = entry.button;
    }
    printf("walker: page %d%s %s%s\n", number, what.c_str(), ButtonName(button), index < 0 ? " (not in the file)" : "");
    fflush(stdout);
    // The copy dialog copies by itself: only a Cancel is a click.
    if (number == IDD_COPY && button != IDC_CANCEL_PAGE) return;
    if (!zevtest::UserPressUntilClosed(page, button)) printf("walker: page %d did not close on %s\n", number, ButtonName(button));
}

// The message number of a box, told by its text: the entry whose message text (up to its first
// printf field) the box shows. 0 when the file names none that it shows.
int BoxNumberOf(const Walk& walk, const std::string& text)
{
    for (const AnswerEntry& entry : walk.file.entries) {
        if (entry.kind != AnswerKind::Box) continue;
        std::string message = GetStringByID(static_cast<unsigned>(entry.number));
        message = message.substr(0, message.find('%'));
        if (message.size() >= 8 && text.find(message) != std::string::npos) return entry.number;
    }
    return 0;
}

const char* AnswerName(int answer)
{
    switch (answer) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDYES: return "Yes";
    case IDNO: return "No";
    default: return "?";
    }
}

void ActOnBox(Walk& walk, HWND box)
{
    std::string text = zevtest::ControlText(box, 0xFFFF);
    int number = BoxNumberOf(walk, text);
    int index = number ? TakeEntry(walk, AnswerKind::Box, number) : -1;
    int answer = 0;
    if (index >= 0) answer = walk.file.entries[static_cast<size_t>(index)].answer;
    bool question = GetDlgItem(box, IDYES) || GetDlgItem(box, IDCANCEL);
    if (!answer || !GetDlgItem(box, answer)) {
        answer = GetDlgItem(box, IDCANCEL) ? IDCANCEL : GetDlgItem(box, IDNO) ? IDNO : IDOK;
        if (question) walk.unanswered = true;
    }
    std::string shown = text;
    for (char& c : shown)
        if (c == '\n' || c == '\r') c = ' ';
    printf("walker: box %d %s '%s'%s\n", number, AnswerName(answer), shown.substr(0, 120).c_str(),
           index < 0 && question ? " (a question the file does not answer)" : "");
    fflush(stdout);
    if (!zevtest::UserPressUntilClosed(box, answer)) printf("walker: the box did not close on %s\n", AnswerName(answer));
}

bool IsWalkedPage(int templateNumber)
{
    switch (templateNumber) {
    case IDD_WELCOME: case IDD_INSTALL_PATH: case IDD_PROTOCOL3: case IDD_IO_IRQ: case IDD_CONTROLLER:
    case IDD_DELETE_SUCCESS: case IDD_MODE: case IDD_AUTOSTART: case IDD_SPID_DN: case IDD_CONTROLLER_INFO:
    case IDD_PROTOCOL5: case IDD_COPY:
        return true;
    default:
        return false;
    }
}

// The message table of the medium, as the setup loads it there.
class MediumTexts {
public:
    explicit MediumTexts(const std::string& medium)
    {
        SetProgramDir(medium.c_str());
        g_ControllerList = new CControllerInfo;
    }
    ~MediumTexts()
    {
        delete g_ControllerList;
        g_ControllerList = nullptr;
    }
    MediumTexts(const MediumTexts&) = delete;
    MediumTexts& operator=(const MediumTexts&) = delete;
private:
    zevtest::CapturedLog m_Log;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "walker.exe MEDIUM_DIR ANSWER_FILE [SECONDS]\n");
        return 4;
    }
    std::string medium = argv[1];
    if (medium.back() != '\\') medium += '\\';
    int seconds = argc > 3 ? atoi(argv[3]) : 120;

    Walk walk;
    std::string bytes = zevtest::ReadFile(argv[2]);
    AnswerFileError error;
    if (bytes.empty() || !ReadAnswerFile(bytes.data(), bytes.size(), &walk.file, &error)) {
        fprintf(stderr, "walker: the answer file %s cannot be read (line %d: %s)\n", argv[2], error.line, error.reason.c_str());
        return 4;
    }
    walk.used.assign(walk.file.entries.size(), false);
    MediumTexts texts(medium);

    // The setup: its main window.
    DWORD processId = 0;
    for (int waited = 0; waited < seconds * 10 && !processId; ++waited) {
        if (HWND main = FindWindowA("ZEVSetupMain", nullptr)) GetWindowThreadProcessId(main, &processId);
        if (!processId) Sleep(100);
    }
    if (!processId) {
        fprintf(stderr, "walker: no setup came\n");
        return 3;
    }
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    g_ProcessId = processId;
    std::set<HWND>& done = g_Done;
    DWORD started = GetTickCount();
    while (process && WaitForSingleObject(process, 150) == WAIT_TIMEOUT) {
        if (GetTickCount() - started > static_cast<DWORD>(seconds) * 1000) {
            fprintf(stderr, "walker: the setup did not end within %d seconds\n", seconds);
            return 2;
        }
        bool acted = false;
        for (HWND box : zevtest::MessageBoxesOf(processId)) {
            if (done.count(box)) continue;
            Sleep(300);  // shown and painted
            done.insert(box);
            ActOnBox(walk, box);
            acted = true;
            break;
        }
        if (acted) continue;
        for (HWND page : zevtest::ProgramDialogs(processId)) {
            int number = zevtest::TemplateOf(page);
            // A page behind a box (disabled while the box is up) waits for the box.
            if (done.count(page) || !IsWalkedPage(number) || !IsWindowEnabled(page)) continue;
            Sleep(400);
            done.insert(page);
            ActOnPage(walk, page, number);
            break;
        }
    }
    if (process) CloseHandle(process);
    for (size_t i = 0; i < walk.used.size(); ++i)
        if (!walk.used[i])
            printf("walker: line %d: %s %d not needed\n", walk.file.entries[i].line,
                   walk.file.entries[i].kind == AnswerKind::Page ? "page" : "box", walk.file.entries[i].number);
    printf("walker: the setup has ended\n");
    return walk.unanswered ? 1 : 0;
}
