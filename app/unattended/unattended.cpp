#include "app/unattended/unattended.h"

#include <string>
#include <vector>

#include "app/copydialog.h"
#include "app/dialogs.h"
#include "app/pagedata.h"
#include "app/res/resource.h"
#include "app/services/msgbox.h"
#include "app/services/outcome.h"
#include "app/unattended/exitcodes.h"
#include "app/unattended/pagepictures.h"
#include "infra/debugfile.h"
#include "infra/handle.h"
#include "infra/msgboxseam.h"
#include "infra/textutil.h"

namespace {

const DWORD kLargestAnswerFile = 1024 * 1024;  // 256 sections of a few lines fit many times over
const int kMostShowingsInARow = 16;

enum class Kind { None, Record, Answer };

struct Switches {
    Kind kind = Kind::None;
    char file[MAX_PATH + 1] = "";
    char shots[MAX_PATH + 1] = "";   // -Shots: the folder of the pages' pictures
    bool commandLineError = false;
    const char* commandLineReason = "";
};

struct AnswerRun {
    AnswerFile file;
    std::vector<bool> used;
    int lastPage = 0;           // the page answered last
    int lastButton = 0;         // and how
    int sameInARow = 0;         // showings of the last page one after the other
    bool boxSinceLastPage = false;
    bool ended = false;         // the run was ended here: every page Cancel, every box safe
    int endCode = 0;
    bool cancelledByFile = false;
    bool unanswered = false;
    bool restartOffered = false;
    bool fileUnusable = false;
    bool undone = false;        // the run's changes were undone
    bool undoComplete = false;  // all of them
};

// The pictures of the pages passed (-Shots): the folder, and how many were taken.
struct Pictures {
    std::string folder;
    int taken = 0;
};

struct RecordRun {
    AnswerFile walk;
    std::string path;
    bool writeFailed = false;
    std::vector<int> infos;     // the Info buttons pressed on the controller page that is up
};

Switches g_Switches;
Pictures g_Pictures;
// The responders that were installed before an answering run (tests install their own).
PageResponder g_PreviousPages;
MessageBoxResponder g_PreviousBoxes;
bool g_Installed;
AnswerRun g_Answer;
RecordRun g_Record;

const char* PageName(int number)
{
    const AnswerPage* page = FindAnswerPage(number);
    return page ? page->name : "?";
}

// A box text as one log line.
std::string OneLine(const char* text)
{
    std::string line;
    for (const char* c = text ? text : ""; *c; ++c) {
        if (*c == '\r') continue;
        if (*c == '\n')
            line += " / ";
        else
            line += *c;
    }
    return line;
}

// ---- Answering

// Ends the run from here: the current page is left with Cancel, later pages and boxes likewise.
int EndRun(int code, int page, const char* why)
{
    DebugLog().PrintLine("Antwort Seite %d (%s): %s - Ende des Laufs", page, PageName(page), why);
    g_Answer.ended = true;
    if (!g_Answer.endCode) g_Answer.endCode = code;
    return IDCANCEL;
}

// The first entry of the kind and number not used yet, or -1.
int TakeEntry(AnswerKind kind, int number)
{
    for (size_t i = 0; i < g_Answer.file.entries.size(); ++i) {
        const AnswerEntry& entry = g_Answer.file.entries[i];
        if (g_Answer.used[i] || entry.kind != kind || entry.number != number) continue;
        g_Answer.used[i] = true;
        return static_cast<int>(i);
    }
    return -1;
}

bool IsLocked(int control)
{
    const PageControlState* state = GetPageControlState(control);
    return state && (!state->enabled || !state->visible || state->readOnly);
}

// An answer may set only what the user could have set: a control the page locked (disabled,
// hidden, read-only) keeps the page's value; the file may repeat that value (a recorded walk
// does), not change it. Returns the reason of a refusal, or null.
const char* LockedAnswer(const AnswerEntry& entry, int* control)
{
    for (int group = 0; group < kRadioGroups; ++group) {
        int wanted = entry.radios[group];
        if (wanted && wanted != g_PageData.radios[group] && IsLocked(wanted)) {
            *control = wanted;
            return "Auswahl eines gesperrten Feldes";
        }
    }
    for (const AnswerEdit& edit : entry.edits) {
        if (edit.text != GetPageEditText(edit.control) && IsLocked(edit.control)) {
            *control = edit.control;
            return "Text eines gesperrten Feldes";
        }
    }
    if (entry.button == IDC_BACK && (IsLocked(IDC_BACK) || entry.number == IDD_WELCOME || entry.number == IDD_COPY)) {
        *control = IDC_BACK;
        return "Back, das die Seite nicht anbietet";
    }
    return nullptr;
}

// The Info button of the controller page, pressed for a controller the user could not check (or
// on a page that hides the button, the COM port page): the reason, or null.
const char* LockedInfo(const AnswerEntry& entry, int* control)
{
    const PageControlState* info = GetPageControlState(IDC_INFO);
    if (info && !info->visible) {
        *control = IDC_INFO;
        return "Info, das die Seite nicht anbietet";
    }
    for (int radio : entry.infos) {
        if (IsLocked(radio)) {
            *control = radio;
            return "Info eines gesperrten Feldes";
        }
    }
    return nullptr;
}

// Presses the Info button for each controller of the entry, as the dialog does: the report of
// that controller (a page of its own, answered from the file), after which the page stands as
// the user left it.
void PressInfoButtons(const AnswerEntry& entry, HWND parent)
{
    for (int radio : entry.infos) {
        DebugLog().PrintLine("Antwort Seite %d (%s), Zeile %d: Info %d", entry.number, PageName(entry.number), entry.line,
                             radio);
        PageData page = g_PageData;
        CurrentControllerReportShower()(parent, radio - IDC_RADIO_CONTROLLER1, false);
        g_PageData = page;
        if (g_Answer.ended) return;
    }
}

void ApplyEntry(const AnswerEntry& entry)
{
    for (int group = 0; group < kRadioGroups; ++group)
        if (entry.radios[group]) SetPageRadio(entry.radios[group]);
    if (entry.checkBox >= 0) g_PageData.checkBox = entry.checkBox != 0;
    for (const AnswerEdit& edit : entry.edits) SetPageEditText(edit.control, edit.text.c_str());
}

void LogAnswer(const AnswerEntry& entry, int button)
{
    std::string what;
    for (int group = 0; group < kRadioGroups; ++group)
        if (entry.radios[group]) what += std::string(RadioGroupKey(group)) + "=" + std::to_string(entry.radios[group]) + " ";
    if (entry.checkBox >= 0) what += entry.checkBox ? "CheckBox=1 " : "CheckBox=0 ";
    for (const AnswerEdit& edit : entry.edits) what += "Edit" + std::to_string(edit.control) + "='" + edit.text + "' ";
    DebugLog().PrintLine("Antwort Seite %d (%s), Zeile %d: %s%s", entry.number, PageName(entry.number), entry.line,
                         what.c_str(), PageButtonName(button));
}

// The page as answered, into the pictures' folder as NN-<name>.bmp (the copy dialog has none:
// made, it would start copying).
void TakePicture(int templateNumber)
{
    if (g_Pictures.folder.empty()) return;
    char path[MAX_PATH + 1];
    if (!FormatText(path, sizeof path, "%s\\%02d-%s.bmp", g_Pictures.folder.c_str(), g_Pictures.taken + 1,
                    PageName(templateNumber))) {
        DebugLog().PrintLine("Bild der Seite %d: Pfad zu lang", templateNumber);
        return;
    }
    if (SavePagePicture(templateNumber, path)) ++g_Pictures.taken;
}

// What the controller information page shows, one line of the log for each line of its report
// (no one sees the page of an unattended run: the log is where its reader looks).
void LogReport()
{
    std::string line;
    for (const char* c = g_PageData.report;; ++c) {
        if (*c == '\n' || *c == '\0') {
            if (!line.empty() && line != "SEPARATOR") DebugLog().PrintLine("Bericht: %s", line.c_str());
            line.clear();
            if (*c == '\0') break;
        } else if (*c == '\t') {
            line += ' ';
        } else if (*c != '\r') {
            line += *c;
        }
    }
}

// The same page again right after its Next, with a box between: the page refused the answer.
bool IsRefusal(int templateNumber)
{
    return templateNumber == g_Answer.lastPage && g_Answer.lastButton == IDOK && g_Answer.boxSinceLastPage;
}

// The closing page of a removal has no Cancel: the removal is done, and leaving the page any
// way but Back confirms it (ShowDeleteSuccess). A Cancel for it, written by hand or recorded from
// Escape, is its Next, so that the run is not told as cancelled.
int ButtonThePageHas(int templateNumber, int button)
{
    return templateNumber == IDD_DELETE_SUCCESS && button == IDCANCEL ? IDOK : button;
}

int AnswerPageFromFile(const char* name, int templateNumber, HWND parent)
{
    (void)name;
    if (g_Answer.ended) {
        DebugLog().PrintLine("Antwort Seite %d (%s): Lauf beendet, Cancel", templateNumber, PageName(templateNumber));
        return IDCANCEL;
    }
    bool refused = IsRefusal(templateNumber);
    g_Answer.boxSinceLastPage = false;
    g_Answer.sameInARow = templateNumber == g_Answer.lastPage ? g_Answer.sameInARow + 1 : 1;
    // A page shown again and again without a box between (no refusal told) would hold the run for
    // ever: no page of the wizard comes more than twice in a row (the two SPID steps).
    if (g_Answer.sameInARow > kMostShowingsInARow)
        return EndRun(kExitAnswerRefused, templateNumber, "Seite kommt immer wieder");
    int index = TakeEntry(AnswerKind::Page, templateNumber);
    // Given again after a refusal, the page's own values would only be refused again (or, worse,
    // taken where the file asked for something else): a refused page needs the file's next answer.
    if (refused && index < 0) return EndRun(kExitAnswerRefused, templateNumber, "Antwort abgelehnt");
    int button = IDOK;
    if (index < 0) {
        DebugLog().PrintLine("Antwort Seite %d (%s): nicht in der Datei, Vorgaben und Next", templateNumber,
                             PageName(templateNumber));
    } else {
        const AnswerEntry& entry = g_Answer.file.entries[static_cast<size_t>(index)];
        int control = 0;
        const char* why = LockedAnswer(entry, &control);
        if (!why && !entry.infos.empty()) why = LockedInfo(entry, &control);
        if (why) {
            char text[160];
            FormatText(text, sizeof text, "Zeile %d: %s %d", entry.line, why, control);
            return EndRun(kExitAnswerRefused, templateNumber, text);
        }
        PressInfoButtons(entry, parent);
        if (g_Answer.ended) return IDCANCEL;
        ApplyEntry(entry);
        if (entry.button) button = entry.button;
        button = ButtonThePageHas(templateNumber, button);
        LogAnswer(entry, button);
    }
    if (templateNumber == IDD_CONTROLLER_INFO) LogReport();
    if (button != IDCANCEL && templateNumber != IDD_COPY) TakePicture(templateNumber);
    g_Answer.lastPage = templateNumber;
    g_Answer.lastButton = button;
    if (button == IDCANCEL) {
        g_Answer.cancelledByFile = true;
        return IDCANCEL;
    }
    if (templateNumber == IDD_COPY) return CopyListWithoutDialog();
    return button;
}

bool HasButton(unsigned style, int button)
{
    switch (style & 0xF) {
    case kMbOk: return button == kIdOk;
    case kMbOkCancel: return button == kIdOk || button == kIdCancel;
    case kMbYesNo: return button == kIdYes || button == kIdNo;
    default: return false;
    }
}

// The answer that agrees to nothing: Cancel, else No, else OK.
int SafeAnswer(unsigned style)
{
    if (HasButton(style, kIdCancel)) return kIdCancel;
    if (HasButton(style, kIdNo)) return kIdNo;
    return kIdOk;
}

int AnswerBoxFromFile(void*, const char* text, const char*, unsigned style)
{
    int number = CurrentBoxNumber();
    g_Answer.boxSinceLastPage = true;
    if (number == kRestartOfferMessage) g_Answer.restartOffered = true;
    std::string shown = OneLine(text);
    bool question = !HasButton(style, kIdOk) || HasButton(style, kIdCancel);
    if (g_Answer.ended) {
        int answer = SafeAnswer(style);
        DebugLog().PrintLine("Antwort Frage %d: Lauf beendet, %s '%s'", number, BoxAnswerName(answer), shown.c_str());
        return answer;
    }
    int index = TakeEntry(AnswerKind::Box, number);
    if (index >= 0) {
        const AnswerEntry& entry = g_Answer.file.entries[static_cast<size_t>(index)];
        if (entry.answer && HasButton(style, entry.answer)) {
            DebugLog().PrintLine("Antwort Frage %d, Zeile %d: %s '%s'", number, entry.line, BoxAnswerName(entry.answer),
                                 shown.c_str());
            return entry.answer;
        }
        if (entry.answer) {
            int answer = SafeAnswer(style);
            DebugLog().PrintLine("Antwort Frage %d, Zeile %d: %s ist keine Taste dieser Frage, %s '%s'", number,
                                 entry.line, BoxAnswerName(entry.answer), BoxAnswerName(answer), shown.c_str());
            g_Answer.ended = true;
            if (!g_Answer.endCode) g_Answer.endCode = kExitAnswerRefused;
            return answer;
        }
    }
    int answer = SafeAnswer(style);
    if (question) {
        g_Answer.unanswered = true;
        DebugLog().PrintLine("Antwort Frage %d: nicht in der Datei, sichere Antwort %s '%s'", number,
                             BoxAnswerName(answer), shown.c_str());
    } else {
        DebugLog().PrintLine("Antwort Meldung %d: %s '%s'", number, BoxAnswerName(answer), shown.c_str());
    }
    return answer;
}

bool ReadWholeFile(const char* path, std::string* bytes, const char** why)
{
    FileHandle file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        *why = "kann nicht ge\xf6" "ffnet werden";
        return false;
    }
    DWORD high = 0;
    DWORD size = GetFileSize(file.Get(), &high);
    bool ok = size != INVALID_FILE_SIZE && high == 0 && size <= kLargestAnswerFile;
    if (!ok) *why = "zu gro\xdf";
    if (ok) {
        bytes->resize(size);
        DWORD read = 0;
        ok = size == 0 || (ReadFile(file.Get(), &(*bytes)[0], size, &read, nullptr) && read == size);
        if (!ok) *why = "kann nicht gelesen werden";
    }
    return ok;
}

bool LoadAnswerFile(const char* path)
{
    std::string bytes;
    const char* why = "";
    if (!ReadWholeFile(path, &bytes, &why)) {
        DebugLog().PrintLine("Antwortdatei '%s' %s", path, why);
        return false;
    }
    AnswerFile file;
    AnswerFileError error;
    if (!ReadAnswerFile(bytes.data(), bytes.size(), &file, &error)) {
        DebugLog().PrintLine("Antwortdatei '%s' Zeile %d, Spalte %d: %s", path, error.line, error.column,
                             error.reason.c_str());
        return false;
    }
    DebugLog().PrintLine("Antwortdatei '%s': %u Eintr\xe4ge", path, static_cast<unsigned>(file.entries.size()));
    StartAnswering(file);
    return true;
}

// ---- Recording

void WriteRecord()
{
    if (g_Record.path.empty() || g_Record.writeFailed) return;
    std::string text = WriteAnswerFile(g_Record.walk);
    DWORD written = 0;
    bool ok = false;
    {
        FileHandle file(CreateFileA(g_Record.path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        ok = file && WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
             written == text.size();
    }
    if (!ok) {
        g_Record.writeFailed = true;
        DebugLog().PrintLine("Antwortdatei '%s' kann nicht geschrieben werden (%lu)", g_Record.path.c_str(), GetLastError());
    }
}

void Append(const AnswerEntry& entry)
{
    if (g_Record.walk.entries.size() >= kAnswerEntries) {
        DebugLog().PrintLine("Antwortdatei: mehr als %u Schritte, der Rest wird nicht aufgezeichnet",
                             static_cast<unsigned>(kAnswerEntries));
        return;
    }
    g_Record.walk.entries.push_back(entry);
    WriteRecord();
}

// The step recorded last is the question whether to cancel the setup (messages 500 to 503),
// answered Yes.
bool LastStepWasCancelConfirmed()
{
    if (g_Record.walk.entries.empty()) return false;
    const AnswerEntry& last = g_Record.walk.entries.back();
    return last.kind == AnswerKind::Box && last.number >= 500 && last.number <= 503 && last.answer == kIdYes;
}

// What the user left on the page: the radio groups, check box and edit fields the page has.
void RecordPage(const char*, int templateNumber, int result)
{
    const AnswerPage* page = FindAnswerPage(templateNumber);
    if (!page || !*PageButtonName(result)) return;
    AnswerEntry entry;
    entry.kind = AnswerKind::Page;
    entry.number = templateNumber;
    entry.button = result;
    // The copy dialog ends with Cancel both when the user cancelled and after a copy error; only
    // the user's Cancel is an answer (a replay of an error copies again).
    if (templateNumber == IDD_COPY && result == IDCANCEL && !LastStepWasCancelConfirmed()) entry.button = IDOK;
    entry.button = ButtonThePageHas(templateNumber, entry.button);
    for (int i = 0; i < 2; ++i) {
        if (!page->radioFirst[i]) continue;
        int group = RadioGroupOf(page->radioFirst[i]);
        int checked = group >= 0 ? g_PageData.radios[group] : 0;
        if (checked && PageHasControl(*page, checked)) entry.radios[group] = checked;
    }
    if (page->checkBox) entry.checkBox = g_PageData.checkBox ? 1 : 0;
    for (int control : page->edits)
        if (control) entry.edits.push_back({control, GetPageEditText(control)});
    if (page->infoButton) {
        entry.infos.swap(g_Record.infos);
        g_Record.infos.clear();
    }
    Append(entry);
}

// The Info button of the controller page: kept for that page's entry (the report it opens is
// recorded as a page of its own before the controller page ends).
void RecordInfo(int index)
{
    if (g_Record.infos.size() < kAnswerInfos) g_Record.infos.push_back(IDC_RADIO_CONTROLLER1 + index);
}

// A box of an interactive run, in the log as the answering run writes its boxes (without the
// "Antwort"): what the user was told and what he answered, for whoever reads the log afterwards.
void LogBox(int number, const char* text, unsigned style, int answer)
{
    bool question = !HasButton(style, kIdOk) || HasButton(style, kIdCancel);
    DebugLog().PrintLine("%s %d: %s '%s'", question ? "Frage" : "Meldung", number, BoxAnswerName(answer),
                         OneLine(text).c_str());
}

void RecordBox(int number, const char* text, unsigned style, int answer)
{
    LogBox(number, text, style, answer);
    AnswerEntry entry;
    entry.kind = AnswerKind::Box;
    entry.number = number;
    entry.answer = answer;
    entry.text = text ? text : "";
    Append(entry);
}

}  // namespace

void TakeUnattendedSwitches(char* commandLine)
{
    StopUnattendedRun();
    char record[MAX_PATH + 1] = "", answer[MAX_PATH + 1] = "";
    int recordTaken = TakeFileSwitch(commandLine, "-Record", record, sizeof record);
    int answerTaken = TakeFileSwitch(commandLine, "-Answer", answer, sizeof answer);
    char shots[MAX_PATH + 1] = "";
    int shotsTaken = TakeFileSwitch(commandLine, "-Shots", shots, sizeof shots);
    if (answerTaken != 0) g_Switches.kind = Kind::Answer;
    else if (recordTaken != 0) g_Switches.kind = Kind::Record;
    if (recordTaken != 0 && answerTaken != 0) {
        g_Switches.commandLineError = true;
        g_Switches.commandLineReason = "-Record und -Answer schlie\xdf" "en einander aus";
    } else if (recordTaken < 0 || answerTaken < 0 || shotsTaken < 0) {
        g_Switches.commandLineError = true;
        g_Switches.commandLineReason = "-Record, -Answer oder -Shots ohne Datei- oder Ordnernamen";
    } else if (shotsTaken > 0 && answerTaken == 0) {
        g_Switches.commandLineError = true;
        g_Switches.commandLineReason = "-Shots nur mit -Answer";
    }
    // From here on nothing is shown: a refusal of start-up before the file is read is answered
    // (and logged) like any box of the run.
    if (g_Switches.kind == Kind::Answer) StartAnswering(AnswerFile());
    const char* given = answerTaken > 0 ? answer : record;
    if (g_Switches.commandLineError || !*given) return;
    DWORD length = GetFullPathNameA(given, sizeof g_Switches.file, g_Switches.file, nullptr);
    if (length == 0 || length >= sizeof g_Switches.file) {
        g_Switches.commandLineError = true;
        g_Switches.commandLineReason = "Dateiname zu lang";
        g_Switches.file[0] = '\0';
    }
    if (shotsTaken <= 0) return;
    length = GetFullPathNameA(shots, sizeof g_Switches.shots, g_Switches.shots, nullptr);
    if (length == 0 || length >= sizeof g_Switches.shots) {
        g_Switches.commandLineError = true;
        g_Switches.commandLineReason = "Ordnername zu lang";
        g_Switches.shots[0] = '\0';
    }
}

bool IsAnswering() { return g_Switches.kind == Kind::Answer; }
bool IsRecording() { return g_Switches.kind == Kind::Record && !g_Switches.commandLineError; }

bool StartUnattendedRun()
{
    if (g_Switches.commandLineError) {
        DebugLog().PrintLine("CmdLine Error: %s", g_Switches.commandLineReason);
        if (!IsAnswering()) ShowWarning(nullptr, 0, g_Switches.commandLineReason);
        return false;
    }
    if (g_Switches.kind == Kind::None) {
        SetBoxObserver(LogBox);
        return true;
    }
    if (IsAnswering()) {
        SetWindowsHidden(true);  // before anything could be shown
        if (LoadAnswerFile(g_Switches.file)) {
            if (*g_Switches.shots) StartPictures(g_Switches.shots);
            return true;
        }
        g_Answer.fileUnusable = true;
        return false;
    }
    StartRecording(g_Switches.file);
    if (!g_Record.writeFailed) return true;
    char text[400];
    FormatText(text, sizeof text, "Die Antwortdatei kann nicht geschrieben werden: %s", g_Switches.file);
    ShowWarning(nullptr, 0, text);
    return false;
}

void StartAnswering(const AnswerFile& file)
{
    g_Answer = AnswerRun();
    g_Answer.file = file;
    g_Answer.used.assign(file.entries.size(), false);
    SetWindowsHidden(true);
    PageResponder pages = SetPageResponder(AnswerPageFromFile);
    MessageBoxResponder boxes = SetMessageBoxResponder(AnswerBoxFromFile);
    if (!g_Installed) {
        g_PreviousPages = pages;
        g_PreviousBoxes = boxes;
        g_Installed = true;
    }
}

void StartRecording(const char* path)
{
    g_Record = RecordRun();
    g_Record.path = path ? path : "";
    WriteRecord();  // an empty walk first: a file that cannot be written is known before the first page
    SetPageObserver(RecordPage);
    SetInfoObserver(RecordInfo);
    SetBoxObserver(RecordBox);
}

const AnswerFile& RecordedWalk() { return g_Record.walk; }

void StartPictures(const char* folder)
{
    g_Pictures = Pictures();
    if (!CreateDirectoryA(folder, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        DebugLog().PrintLine("Ordner der Bilder '%s' kann nicht angelegt werden (%lu)", folder, GetLastError());
    g_Pictures.folder = folder;
}

int UnattendedExitCode(bool startedUp, int result)
{
    int code;
    if (g_Switches.commandLineError) code = kExitCommandLine;
    else if (g_Answer.fileUnusable) code = kExitAnswerFileUnusable;
    else if (!startedUp) code = kExitRefusedAtStartUp;
    else if (g_Answer.ended && g_Answer.endCode) code = g_Answer.endCode;
    else if (g_Answer.undone && !g_Answer.undoComplete && !g_Answer.unanswered) code = kExitUndoIncomplete;
    else if (g_Answer.undone && (g_Answer.cancelledByFile || result == IDC_BACK)) code = kExitUndone;
    else if (g_Answer.cancelledByFile || result == IDC_BACK) code = kExitCancelled;
    else if (result == IDOK && HadFailedStep()) code = kExitActionFailed;
    else if (result == IDOK) code = g_Answer.restartOffered ? kExitRestartNeeded : kExitDone;
    else if (g_Answer.unanswered) code = kExitQuestionUnanswered;
    else if (WasRefused()) code = kExitRefusedAtStartUp;
    else code = g_Answer.undone ? kExitUndone : kExitActionFailed;
    for (size_t i = 0; i < g_Answer.used.size(); ++i) {
        if (g_Answer.used[i]) continue;
        const AnswerEntry& entry = g_Answer.file.entries[i];
        DebugLog().PrintLine("Antwortdatei Zeile %d: %s %d nicht gebraucht", entry.line,
                             entry.kind == AnswerKind::Page ? "Seite" : "Frage", entry.number);
    }
    DebugLog().PrintLine("Unbeaufsichtigt: Ende mit %d", code);
    return code;
}

void NoteRunChanges(bool undone, bool complete)
{
    g_Answer.undone = undone;
    g_Answer.undoComplete = complete;
}

void StopUnattendedRun()
{
    if (g_Installed) {
        SetPageResponder(g_PreviousPages);
        SetMessageBoxResponder(g_PreviousBoxes);
        g_Installed = false;
    }
    SetPageObserver(nullptr);
    SetInfoObserver(nullptr);
    SetBoxObserver(nullptr);
    SetWindowsHidden(false);
    g_Answer = AnswerRun();
    g_Record = RecordRun();
    g_Pictures = Pictures();
    g_Switches = Switches();
    ForgetOutcome();
}
