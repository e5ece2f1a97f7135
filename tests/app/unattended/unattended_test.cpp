// Unattended runs: the answer file takes the user's place behind the pages and the boxes. An
// answered installation ends as the scripted one; a page the file leaves out takes its
// defaults; a question it leaves out takes the safe answer; an answer a page refuses ends the
// run with its exit code instead of asking again for ever. The recorder writes what the user left
// on each page and answered in each box.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <functional>
#include <string>

#include "app/dialogs.h"
#include "app/pagedata.h"
#include "app/pagefixture.h"
#include "app/pages.h"
#include "app/res/resource.h"
#include "app/sequencefixture.h"
#include "app/sequences.h"
#include "app/services/msgbox.h"
#include "app/services/outcome.h"
#include "app/services/waitwindow.h"
#include "app/unattended/answerfile.h"
#include "app/unattended/exitcodes.h"
#include "app/unattended/pagepictures.h"
#include "app/unattended/unattended.h"
#include "infra/environment.h"
#include "infra/msgboxseam.h"
#include "model/controllerinfo.h"
#include "model/ctrltypes.h"
#include "support/scriptedpages.h"
#include "support/testutil.h"

using zevtest::ControllerMachine;
using zevtest::Message;
using zevtest::NtIni;
using zevtest::ScriptedPages;
using zevtest::ScriptedUser;
using zevtest::Slot;
using zevtest::Win9xIni;
using namespace zevtest::sequences;

namespace {

AnswerFile Answers(const std::string& text)
{
    AnswerFile file;
    AnswerFileError error;
    EXPECT_TRUE(ReadAnswerFile(text.data(), text.size(), &file, &error))
        << error.line << ":" << error.column << " " << error.reason;
    return file;
}

// Answering for the life of the object (the responders of the test come back afterwards).
class Answering {
public:
    explicit Answering(const std::string& text) { StartAnswering(Answers(text)); }
    ~Answering() { StopUnattendedRun(); }
    Answering(const Answering&) = delete;
    Answering& operator=(const Answering&) = delete;
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

int RunInstallSequence() { return InstallDlgSequence(nullptr, nullptr, nullptr); }

Machine NtInstallNothingInstalled() { return {WinNT50, NtIni("R3pci"), "", 0, InstallMode}; }

// What both the scripted and the answered installation log, in this order.
const std::vector<std::string> kInstallWalk = {
    ">> InstallDlgSequence <<", "* Welcome() *", "ok", "* SelectInstallDeinstall() *", "ok",
    "* SelectController() *", "ok", "* InstallPath() *", "ok", "* GetProtocol() *", "ok",
    "Create : " + ScratchInstallDir(), "* InstallFiles() *", "ShowCopyDialog 'InstallFiles' 113",
    "AddProgramGroups()", "CopyDriver", "WriteBackCtrlInfo()", "* ShowControllerInfo() *",
};

void CheckInstalled(ControllerMachine& machine)
{
    CControllerInfo& info = machine.Info();
    EXPECT_EQ(InstallMode, CurrentProgramMode());
    EXPECT_EQ(0, info.AktController);
    EXPECT_EQ(36, info.CardType);
    EXPECT_EQ(ProtoDSS1, info.Protocol);
    EXPECT_STREQ(ScratchInstallDir().c_str(), info.szInstallPath);
}

}  // namespace

TEST(Unattended, AnAnsweredInstallationEndsAsTheScriptedOne)
{
    SequenceCase scripted = {
        "scripted", NtInstallNothingInstalled(),
        {{IDD_WELCOME, 1, kNoAct},
         {IDD_MODE, 1, kNoAct},
         {IDD_CONTROLLER, 1, kNoAct},
         {IDD_INSTALL_PATH, 1, EnterScratchInstallDir},
         {IDD_PROTOCOL3, 1, kNoAct},
         {IDD_COPY, 1, kNoAct},
         {IDD_CONTROLLER_INFO, 1, kNoAct}},
        {}, 1, kInstallWalk, {}};
    RunCase(scripted, RunInstallSequence, nullptr, CheckInstalled);

    SequenceCase answered = scripted;
    answered.what = "answered";
    answered.pages.clear();
    answered.logged.push_back("Antwort Seite 130 (ControllerInfo)");
    answered.logged.insert(answered.logged.begin() + 2, "Antwort Seite 101 (Welcome), Zeile 2: Next");
    answered.notLogged = {"nicht in der Datei", "Ende des Laufs"};
    const std::string file = "; the walk of the scripted case\n"
                             "[Page 101]\nButton=Next\n"
                             "[Page 123]\nName=Mode\nMode=451\nButton=Next\n"
                             "[Page 117]\nController=459\nButton=Next\n"
                             "[Page 103]\nEdit2000=" + ScratchInstallDir() + "\nButton=Next\n"
                             "[Page 111]\nOption=4001\nCheckBox=0\nButton=Next\n"
                             "[Page 113]\nButton=Next\n"
                             "[Page 130]\nButton=Next\n";
    RunAnsweredCase(answered, Answers(file), RunInstallSequence, nullptr, CheckInstalled);
    // The copy ran without its dialog, through the copy engine.
    EXPECT_LT(0, EntriesCopiedInThisCase());
}

// A refusal within the sequence changes nothing, like a refusal at start-up, and ends the run
// with 2: every controller place taken when the file asks for a new one (message 1200), the
// first controller of a Plug and Play system left to the system (message 2131).
TEST(Unattended, ARefusalWithinTheSequenceEndsTheRunWith2)
{
    const std::string four = zevtest::Slot(0, 36) + zevtest::Slot(1, 36) + zevtest::Slot(2, 36) + zevtest::Slot(3, 36);
    const struct {
        const char* what;
        Machine machine;
        std::string answers;
        int message;
    } cases[] = {
        {"NT 4.0, four controllers, a new one asked for", {WinNT40, NtIni("R3pci"), four, 0xF, InstallMode},
         "[Page 117]\nController=459\n", 1200},
        {"95, the first Plug and Play controller", {Win95, Win9xIni("R3pci"), "", 0, InstallMode}, "", 2131},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SequenceCase sequence = {c.what, c.machine, {}, {}, 2,
                                 {"Antwort Meldung " + std::to_string(c.message) + ": OK '", "Ablauf: abgelehnt"},
                                 {"* InstallPath() *"}};
        int exitCode = -1;
        RunAnsweredCase(sequence, Answers(c.answers), RunInstallSequence, nullptr, nullptr, &exitCode);
        EXPECT_EQ(kExitRefusedAtStartUp, exitCode);
    }
}

// A step after the pages that failed while the run went on to its end (the driver or its loader
// did not start) does not count as done.
TEST(Unattended, AFailedStepOfARunThatWentOnEndsItWith3)
{
    ControllerMachine machine(WinNT40, NtIni("R3pci"));
    Answering answering("");
    EXPECT_EQ(kExitDone, UnattendedExitCode(true, 1));
    NoteFailedStep();
    EXPECT_EQ(kExitActionFailed, UnattendedExitCode(true, 1));
    // A refusal counts only where the sequence ended with it.
    ForgetOutcome();
    NoteRefusal();
    EXPECT_EQ(kExitDone, UnattendedExitCode(true, 1));
    EXPECT_EQ(kExitRefusedAtStartUp, UnattendedExitCode(true, 2));
}

TEST(Unattended, APageTheFileLeavesOutTakesItsDefaultsAndNext)
{
    SequenceCase c = {
        "only the install path answered", NtInstallNothingInstalled(), {}, {}, 1,
        {"Antwort Seite 101 (Welcome): nicht in der Datei, Vorgaben und Next",
         "Antwort Seite 123 (Mode): nicht in der Datei, Vorgaben und Next",
         "Antwort Seite 117 (Controller): nicht in der Datei, Vorgaben und Next",
         "Antwort Seite 103 (InstallPath), Zeile 1: Edit2000='" + ScratchInstallDir() + "' Next",
         "Antwort Seite 111 (Protocol): nicht in der Datei, Vorgaben und Next", "WriteBackCtrlInfo()"},
        {}};
    RunAnsweredCase(c, Answers("[Page 103]\nEdit2000=" + ScratchInstallDir() + "\n"), RunInstallSequence, nullptr,
                    CheckInstalled);
}

TEST(Unattended, AFileCancelEndsTheSequenceAsTheUsersCancel)
{
    SequenceCase c = {"cancel on the controller page", NtInstallNothingInstalled(), {}, {}, 2,
                      {"* SelectController() *", "cancel"}, {"* InstallPath() *", "AskCancel"}};
    int exitCode = -1;
    RunAnsweredCase(c, Answers("[Page 117]\nButton=Cancel\n"), RunInstallSequence, nullptr, nullptr, &exitCode);
    EXPECT_EQ(kExitCancelled, exitCode);
}

struct QuestionCase {
    const char* what;
    std::function<int()> ask;
    int number;
    const char* file;
    int answer;
    const char* logged;   // the head of the log line, before the message's text
};

TEST(Unattended, AQuestionIsAnsweredFromTheFileOrSafely)
{
    ControllerMachine machine(WinNT40, NtIni("R3pci"));
    SetCurrentProgramMode(InstallMode);
    const QuestionCase cases[] = {
        {"yes/no, not in the file", [] { return AskYesNo(nullptr, 1016); }, 1016, "", kIdNo,
         "Antwort Frage 1016: nicht in der Datei, sichere Antwort No '"},
        {"OK/Cancel, not in the file", [] { return AskPrefixed(nullptr, 1017, nullptr, TRUE); }, 1017, "", kIdCancel,
         "Antwort Frage 1017: nicht in der Datei, sichere Antwort Cancel '"},
        {"the cancel question, not in the file", [] { return AskCancelSetup(nullptr); }, 500, "", kIdNo,
         "Antwort Frage 500: nicht in der Datei, sichere Antwort No '"},
        {"yes/no, answered", [] { return AskYesNo(nullptr, 1016); }, 1016, "[Box 1016]\nAnswer=Yes\n", kIdYes,
         "Antwort Frage 1016, Zeile 1: Yes '"},
        {"a warning needs no answer", [] {
             ShowWarning(nullptr, 1010);
             return kIdOk;
         },
         1010, "", kIdOk, "Antwort Meldung 1010: OK '"},
    };
    for (const QuestionCase& c : cases) {
        SCOPED_TRACE(c.what);
        Answering answering(c.file);
        size_t logStart = machine.Log().Text().size();
        EXPECT_EQ(c.answer, c.ask());
        std::string log = machine.Log().Text().substr(logStart);
        // The log names the message and holds the text that was answered (after the product's
        // prefix of a prefixed question).
        size_t line = log.find(c.logged);
        ASSERT_NE(std::string::npos, line) << log;
        std::string answered = log.substr(line, log.find('\n', line) - line);
        EXPECT_TRUE(Has(answered, Message(c.number).substr(0, 40))) << answered;
    }
}

TEST(Unattended, AnUnansweredQuestionThatEndsTheRunGivesItsExitCode)
{
    ControllerMachine machine(WinNT40, NtIni("R3pci"));
    Answering answering("");
    EXPECT_EQ(kIdNo, AskYesNo(nullptr, 1057, "Go on without the shortcuts?"));
    EXPECT_EQ(kExitQuestionUnanswered, UnattendedExitCode(true, 2));
    // The same question unanswered in a run that still ended well is no failure.
    EXPECT_EQ(kExitDone, UnattendedExitCode(true, 1));
}

// A run that did not finish after it had changed the machine, and whose changes were undone,
// ends with 9 in place of 3 (a step failed) and 1 (the file cancelled); with 10 when not every
// change could be undone. Without changes undone the codes stay.
TEST(Unattended, AnUndoneRunEndsWithTheCodesOfTheUndo)
{
    ControllerMachine machine(WinNT40, NtIni("R3pci"));
    const struct {
        const char* what;
        const char* file;
        int result;
        bool undone, complete;
        int code;
    } cases[] = {
        {"a step failed, nothing to undo", "", 2, false, false, kExitActionFailed},
        {"a step failed, undone", "", 2, true, true, kExitUndone},
        {"a step failed, not all undone", "", 2, true, false, kExitUndoIncomplete},
        {"the file cancelled, nothing to undo", "[Page 101]\nButton=Cancel\n", 2, false, false, kExitCancelled},
        {"the file cancelled after changes, undone", "[Page 101]\nButton=Cancel\n", 2, true, true, kExitUndone},
        {"finished", "", 1, false, false, kExitDone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Answering answering(c.file);
        if (*c.file) {
            EXPECT_EQ(2, Welcome(nullptr));
        }
        NoteRunChanges(c.undone, c.complete);
        EXPECT_EQ(c.code, UnattendedExitCode(true, c.result));
        EXPECT_TRUE(Has(machine.Log().Text(), "Unbeaufsichtigt: Ende mit " + std::to_string(c.code)));
    }
    // An unanswered question that ended the run keeps its own code: the file lacks an answer.
    Answering answering("");
    EXPECT_EQ(kIdNo, AskYesNo(nullptr, 1057, "Go on without the shortcuts?"));
    NoteRunChanges(true, true);
    EXPECT_EQ(kExitQuestionUnanswered, UnattendedExitCode(true, 2));
}

TEST(Unattended, AnAnswerThatIsNoButtonOfTheBoxEndsTheRun)
{
    ControllerMachine machine(WinNT40, NtIni("R3pci"));
    Answering answering("[Box 1016]\nAnswer=OK\n");
    EXPECT_EQ(kIdNo, AskYesNo(nullptr, 1016));
    EXPECT_TRUE(Has(machine.Log().Text(), "Antwort Frage 1016, Zeile 1: OK ist keine Taste dieser Frage, No '" +
                                              Message(1016).substr(0, 30)))
        << machine.Log().Text();
    EXPECT_EQ(kExitAnswerRefused, UnattendedExitCode(true, 2));
}

TEST(Unattended, AnInvalidPathEndsTheRunWithItsCodeAndNamesThePage)
{
    ControllerMachine machine(WinNT40, NtIni("R3pci"));
    CControllerInfo& info = machine.Info();
    SetCurrentProgramMode(InstallMode);
    std::string before = info.szInstallPath;
    {
        Answering answering("[Page 103]\nEdit2000=ZEV\\ISDN\n");
        EXPECT_EQ(2, InstallPath(nullptr, 1));
        const std::string log = machine.Log().Text();
        EXPECT_TRUE(LoggedInOrder(log, {"Antwort Seite 103 (InstallPath), Zeile 1: Edit2000='ZEV\\ISDN' Next",
                                        "Antwort Meldung 1010: OK '" + Message(1010).substr(0, 30),
                                        "Antwort Seite 103 (InstallPath): Antwort abgelehnt - Ende des Laufs", "cancel"}));
        EXPECT_EQ(kExitAnswerRefused, UnattendedExitCode(true, 2));
    }
    // Neither the refused path nor the page's proposal was taken in its place.
    EXPECT_EQ(before, info.szInstallPath);
}

TEST(Unattended, ARecordedCorrectionOfARefusedPathIsReplayed)
{
    ControllerMachine machine(WinNT40, NtIni("R3pci"));
    CControllerInfo& info = machine.Info();
    SetCurrentProgramMode(InstallMode);
    std::string target = machine.Medium().Dir().Path() + "Target";
    Answering answering("[Page 103]\nEdit2000=ZEV\\ISDN\n[Box 1010]\nAnswer=OK\n[Page 103]\nEdit2000=" + target + "\n");
    EXPECT_EQ(1, InstallPath(nullptr, 1));
    EXPECT_EQ(target, info.szInstallPath);
    EXPECT_EQ(kExitDone, UnattendedExitCode(true, 1));
}

TEST(Unattended, ABackThePageDoesNotOfferEndsTheRun)
{
    ControllerMachine machine(WinNT40, NtIni("R3pci"));
    SetCurrentProgramMode(InstallMode);
    Answering answering("[Page 101]\nButton=Back\n");
    EXPECT_EQ(2, Welcome(nullptr));
    EXPECT_TRUE(Has(machine.Log().Text(), "Antwort Seite 101 (Welcome): Zeile 1: Back, das die Seite nicht anbietet"))
        << machine.Log().Text();
    EXPECT_EQ(kExitAnswerRefused, UnattendedExitCode(true, 2));
}

TEST(Unattended, NoWindowIsCreatedWhileAnswering)
{
    ControllerMachine machine(WinNT40, NtIni("R3pci"));
    Answering answering("");
    EXPECT_EQ(nullptr, CreateModelessWindow("CAPI-Logo", IDD_LOGO_CAPI, nullptr));
    HWND wait = OpenWaitWindow(nullptr, "Bitte warten");
    EXPECT_EQ(nullptr, wait);
    CloseWaitWindow(wait);
    EXPECT_EQ(IDOK, ShowHelp(nullptr, 601));
    EXPECT_TRUE(LoggedInOrder(machine.Log().Text(), {"CreateModelessWindow 104: ohne Fenster nicht gezeigt",
                                                     "Warten: Bitte warten", "ShowHelp 601: ohne Fenster"}));
}

TEST(Unattended, TheRecorderKeepsWhatThePageLeftAndWhatEachBoxWasAnswered)
{
    ControllerMachine machine(WinNT40, NtIni("R3pci"));
    SetCurrentProgramMode(InstallMode);
    zevtest::ScratchDir dir;
    std::string path = dir.Path() + "walk.ini";
    StartRecording(path.c_str());
    // As the dialog leaves the protocol page on Next: the option, the check box; the edit text
    // of another page stays in the page data but is no field of this page.
    ResetPageData();
    SetPageRadio(4002);
    g_PageData.checkBox = true;
    SetPageEditText(IDC_EDIT_PATH, "C:\\elsewhere");
    NotifyPageObserver("Protocol", IDD_PROTOCOL3, 1);
    NotifyPageObserver("Chooser", IDD_DIRECTORY_CHOOSER, 1);   // no page of the wizard: not kept
    ScriptedUser user;
    user.Answer(kIdYes);
    AskYesNo(nullptr, 1016);
    SetPageEditText(IDC_EDIT_PATH, "C:\\ZEV");
    NotifyPageObserver("InstallPath", IDD_INSTALL_PATH, IDC_BACK);
    AnswerFile walk = RecordedWalk();
    StopUnattendedRun();

    ASSERT_EQ(3u, walk.entries.size());
    const AnswerEntry& protocol = walk.entries[0];
    EXPECT_EQ(IDD_PROTOCOL3, protocol.number);
    EXPECT_EQ(4002, protocol.radios[RadioOption]);
    EXPECT_EQ(0, protocol.radios[RadioController]);
    EXPECT_EQ(1, protocol.checkBox);
    EXPECT_TRUE(protocol.edits.empty());
    EXPECT_EQ(1, protocol.button);
    const AnswerEntry& box = walk.entries[1];
    EXPECT_EQ(AnswerKind::Box, box.kind);
    EXPECT_EQ(1016, box.number);
    EXPECT_EQ(kIdYes, box.answer);
    EXPECT_EQ(Message(1016), box.text);
    const AnswerEntry& installPath = walk.entries[2];
    ASSERT_EQ(1u, installPath.edits.size());
    EXPECT_EQ("C:\\ZEV", installPath.edits[0].text);
    EXPECT_EQ(IDC_BACK, installPath.button);
    // The file holds the walk after each step, in the form the answering run reads.
    EXPECT_EQ(WriteAnswerFile(walk), zevtest::ReadText(path));
}

TEST(Unattended, EachPageAnsweredIsSavedAsAPictureOfTheRealDialog)
{
    ControllerMachine machine(WinNT40, NtIni("R3pci"));
    SetCurrentProgramMode(InstallMode);
    zevtest::ScratchDir dir;
    Answering answering("[Page 101]\nButton=Next\n[Page 103]\nEdit2000=C:\\Pictured\\Path\nButton=Cancel\n");
    StartPictures((dir.Path() + "shots").c_str());
    EXPECT_EQ(1, Welcome(nullptr));
    EXPECT_EQ(2, InstallPath(nullptr, 1));   // left with Cancel: no picture
    EXPECT_EQ((std::vector<std::string>{"01-Welcome.bmp"}), zevtest::FilesIn(dir.Path() + "shots"));
    const std::string bmp = zevtest::ReadFile(dir.Path() + "shots\\01-Welcome.bmp");
    ASSERT_GT(bmp.size(), 54u);
    EXPECT_EQ("BM", bmp.substr(0, 2));
    const BITMAPINFOHEADER* header = reinterpret_cast<const BITMAPINFOHEADER*>(bmp.data() + sizeof(BITMAPFILEHEADER));
    EXPECT_EQ(24, header->biBitCount);
    // The size of the welcome page's dialog, and more than one colour on it.
    HWND page = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_WELCOME), nullptr,
                                   [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_NE(nullptr, page);
    RECT r;
    GetWindowRect(page, &r);
    DestroyWindow(page);
    EXPECT_EQ(r.right - r.left, header->biWidth);
    EXPECT_EQ(r.bottom - r.top, header->biHeight);
    EXPECT_EQ(54u + ((static_cast<size_t>(header->biWidth) * 3 + 3) & ~3u) * static_cast<size_t>(header->biHeight),
              bmp.size());
    // What the pixels show is not checked here: they are read from the screen, which the suite
    // shares with the windows of tests running beside this one (scripts/run.sh gives the pictures
    // a screen of their own).
    // Taken of the page as answered.
    EXPECT_TRUE(LoggedInOrder(machine.Log().Text(), {"Antwort Seite 101 (Welcome)", "SavePagePicture 101"}));
}

struct SwitchLine {
    const char* line;
    const char* rest;       // what the program's own parsing gets
    bool answering, recording;
    bool startsUp;          // StartUnattendedRun
    int exitCode;           // when it does not
};

TEST(Unattended, TheSwitchesAreTakenFromTheCommandLineAndCheckedBeforeTheRun)
{
    ControllerMachine machine(WinNT40, NtIni("R3pci"));
    zevtest::ScratchDir dir;
    const std::string answers = dir.Path() + "a.ini";
    zevtest::WriteFile(answers, "[Page 101]\nButton=Next\n");
    const std::string damaged = dir.Path() + "d.ini";
    zevtest::WriteFile(damaged, "[Page 101]\nButton=Next\n\n[Page 103]\nEdit2001=x\n");
    const std::string answerLine = "-Delete -Answer " + answers + " -Log";
    const std::string quoted = "-Answer \"" + answers + "\"";
    const std::string broken = "-Answer " + damaged;
    const std::string record = "-Record " + dir.Path() + "r.ini -SetProt";
    const std::string both = "-Record x.ini -Answer " + answers;
    const std::string shots = "-Answer " + answers + " -Shots " + dir.Path() + "pictures";
    const SwitchLine cases[] = {
        {answerLine.c_str(), "-Delete -Log", true, false, true, 0},
        {quoted.c_str(), "", true, false, true, 0},
        {broken.c_str(), "", true, false, false, kExitAnswerFileUnusable},
        {"-Answer C:\\zevtest\\not-there.ini", "", true, false, false, kExitAnswerFileUnusable},
        {record.c_str(), "-SetProt", false, true, true, 0},
        {both.c_str(), "", true, false, false, kExitCommandLine},
        {"-Answer", "", true, false, false, kExitCommandLine},
        {shots.c_str(), "", true, false, true, 0},
        {"-Shots C:\\x -Log", "-Log", false, false, true, 0},   // without -Answer: refused below
        {"-Log Word", "-Log Word", false, false, true, 0},
    };
    for (const SwitchLine& c : cases) {
        SCOPED_TRACE(c.line);
        char line[256];
        strcpy(line, c.line);
        size_t logStart = machine.Log().Text().size();
        TakeUnattendedSwitches(line);
        EXPECT_STREQ(c.rest, line);
        EXPECT_EQ(c.answering, IsAnswering());
        EXPECT_EQ(c.recording, IsRecording());
        bool shotsAlone = strncmp(c.line, "-Shots", 6) == 0;
        ScriptedUser user;
        if (shotsAlone) user.Answer(kIdOk);
        EXPECT_EQ(c.startsUp && !shotsAlone, StartUnattendedRun());
        if (!c.startsUp) {
            EXPECT_EQ(c.exitCode, UnattendedExitCode(false, 0));
        }
        if (shotsAlone) {
            // An interactive run is told why (the log too).
            ASSERT_EQ(1u, user.Boxes().size());
            EXPECT_EQ("-Shots nur mit -Answer", user.Boxes()[0].text);
            EXPECT_EQ(kExitCommandLine, UnattendedExitCode(false, 0));
        }
        if (c.line == broken) {
            EXPECT_TRUE(Has(machine.Log().Text().substr(logStart), "d.ini' Zeile 5, Spalte 1: Seite 103 hat kein Eingabefeld 2001"))
                << machine.Log().Text().substr(logStart);
        }
        StopUnattendedRun();
    }
}

TEST(Unattended, TheCopyStepIsRecordedAsCancelledOnlyWhenTheUserCancelledIt)
{
    ControllerMachine machine(WinNT40, NtIni("R3pci"));
    SetCurrentProgramMode(InstallMode);
    StartRecording(nullptr);
    ScriptedUser user;
    user.Answer(kIdOk);
    user.Answer(kIdYes);
    ShowWarning(nullptr, 1024);                  // a copy error ends the copy dialog with Cancel
    NotifyPageObserver("InstallFiles", IDD_COPY, IDCANCEL);
    AskCancelSetup(nullptr);                     // the user's Cancel, confirmed
    NotifyPageObserver("InstallFiles", IDD_COPY, IDCANCEL);
    AnswerFile walk = RecordedWalk();
    StopUnattendedRun();
    ASSERT_EQ(4u, walk.entries.size());
    EXPECT_EQ(1, walk.entries[1].button);        // replayed, the copy runs again
    EXPECT_EQ(500, walk.entries[2].number);
    EXPECT_EQ(2, walk.entries[3].button);
}

// The closing page of a removal has no Cancel: a Cancel for it in a file (or recorded from
// Escape there) confirms the removal that is done, and the run is not told as cancelled.
TEST(Unattended, ACancelOnTheClosingPageOfARemovalIsItsNext)
{
    SequenceCase c = {"Cancel on the closing page",
                      {WinNT40, NtIni("R3pci"), zevtest::Slot(0, 36) + zevtest::Slot(1, 36), 3, DeleteMode},
                      {}, {}, 1,
                      {"DeleteController", "* ShowDeleteSuccess() *", "Antwort Seite 121 (DeleteSuccess), Zeile 1: Next"},
                      {}};
    int exitCode = -1;
    RunAnsweredCase(c, Answers("[Page 121]\nButton=Cancel\n"), [] { return DeleteDlgSequence(nullptr, nullptr, nullptr); },
                    nullptr, nullptr, &exitCode);
    EXPECT_EQ(kExitDone, exitCode);

    ControllerMachine machine(WinNT40, NtIni("R3pci"));
    SetCurrentProgramMode(DeleteMode);
    StartRecording(nullptr);
    NotifyPageObserver("DeleteSuccess", IDD_DELETE_SUCCESS, IDCANCEL);  // Escape on the page
    AnswerFile walk = RecordedWalk();
    StopUnattendedRun();
    ASSERT_EQ(1u, walk.entries.size());
    EXPECT_EQ(IDOK, walk.entries[0].button);
}

TEST(Unattended, ARecordFileThatCannotBeWrittenIsToldBeforeTheFirstPage)
{
    ControllerMachine machine(WinNT40, NtIni("R3pci"));
    char line[256] = "-Record C:\\zevtest\\no\\such\\folder\\walk.ini";
    TakeUnattendedSwitches(line);
    ScriptedUser user;
    user.Answer(kIdOk);
    EXPECT_FALSE(StartUnattendedRun());
    ASSERT_EQ(1u, user.Boxes().size());
    EXPECT_EQ("Die Antwortdatei kann nicht geschrieben werden: C:\\zevtest\\no\\such\\folder\\walk.ini",
              user.Boxes()[0].text);
    StopUnattendedRun();
}

TEST(Unattended, APageShownAgainAndAgainWithoutABoxEndsTheRun)
{
    ControllerMachine machine(WinNT40, NtIni("R3pci"));
    Answering answering("");
    int shown = 0;
    while (ShowPage("Welcome", IDD_WELCOME, nullptr) == 1 && shown < 100) ++shown;
    EXPECT_EQ(16, shown);
    EXPECT_TRUE(Has(machine.Log().Text(), "Antwort Seite 101 (Welcome): Seite kommt immer wieder - Ende des Laufs"));
    EXPECT_EQ(kExitAnswerRefused, UnattendedExitCode(true, 2));
}

namespace {

std::vector<int> g_ReportsShown;

int RecordReportShown(HWND, int index, bool)
{
    g_ReportsShown.push_back(index);
    return 1;
}

}  // namespace

TEST(Unattended, TheInfoButtonIsPressedForEachControllerTheFileNamesBeforeThePageIsLeft)
{
    ControllerMachine machine(WinNT40, NtIni("R3pci"), Slot(0, 36) + Slot(1, 36));
    machine.Install(0);
    machine.Install(1);
    SetCurrentProgramMode(KonfigMode);
    {
        // The real report of each controller, answered from the file; then the page's choice.
        Answering answering("[Page 117]\nController=456\nInfo=455,456\n"
                            "[Page 130]\nButton=Next\n[Page 130]\nButton=Next\n");
        EXPECT_EQ(1, SelectController(nullptr, 1, nullptr));
        EXPECT_EQ(1, machine.Info().AktController);
        EXPECT_TRUE(LoggedInOrder(machine.Log().Text(),
                                  {"Antwort Seite 117 (Controller), Zeile 1: Info 455", "* ShowControllerReport() *",
                                   "Antwort Seite 130 (ControllerInfo), Zeile 4: Next", "Bericht: Controller : 1",
                                   "Antwort Seite 117 (Controller), Zeile 1: Info 456", "* ShowControllerReport() *",
                                   "Antwort Seite 130 (ControllerInfo), Zeile 6: Next", "Bericht: Controller : 2",
                                   "Antwort Seite 117 (Controller), Zeile 1: Controller=456 Next"}))
            << machine.Log().Text();
        EXPECT_EQ(kExitDone, UnattendedExitCode(true, 1));
    }
    // The report opened is the one the dialog's Info button opens.
    g_ReportsShown.clear();
    ControllerReportShower previous = SetControllerReportShower(RecordReportShown);
    {
        Answering answering("[Page 117]\nController=455\nInfo=456,455,456\n");
        EXPECT_EQ(1, SelectController(nullptr, 1, nullptr));
    }
    SetControllerReportShower(previous);
    EXPECT_EQ((std::vector<int>{1, 0, 1}), g_ReportsShown);
    EXPECT_EQ(0, machine.Info().AktController);
}

TEST(Unattended, AnInfoTheUserCouldNotPressEndsTheRun)
{
    ControllerMachine machine(WinNT40, NtIni("R3pci"), Slot(0, 36));
    machine.Install(0);
    SetCurrentProgramMode(KonfigMode);
    // Controller 2 is not installed: its radio is disabled, nobody can check it for its report.
    Answering answering("[Page 117]\nController=455\nInfo=455,456\n");
    EXPECT_EQ(2, SelectController(nullptr, 1, nullptr));
    EXPECT_TRUE(Has(machine.Log().Text(), "Antwort Seite 117 (Controller): Zeile 1: Info eines gesperrten Feldes 456"))
        << machine.Log().Text();
    EXPECT_EQ(std::string::npos, machine.Log().Text().find("* ShowControllerReport() *"));
    EXPECT_EQ(kExitAnswerRefused, UnattendedExitCode(true, 2));
}

TEST(Unattended, TheRecorderKeepsTheInfoButtonsPressedWithTheControllerPage)
{
    ControllerMachine machine(WinNT40, NtIni("R3pci"));
    SetCurrentProgramMode(KonfigMode);
    zevtest::ScratchDir dir;
    std::string path = dir.Path() + "walk.ini";
    StartRecording(path.c_str());
    ResetPageData();
    // As the dialog does it: the Info button for controller 2, its report (a page of its own),
    // then for controller 1, then Next on the controller page with controller 1 checked.
    for (int index : {1, 0}) {
        InfoObserver observer = SetInfoObserver(nullptr);
        SetInfoObserver(observer);
        ASSERT_NE(nullptr, observer);
        observer(index);
        NotifyPageObserver("Controller Information", IDD_CONTROLLER_INFO, 1);
    }
    SetPageRadio(IDC_RADIO_CONTROLLER1);
    NotifyPageObserver("Select Controller", IDD_CONTROLLER, 1);
    NotifyPageObserver("InstallPath", IDD_INSTALL_PATH, 1);
    AnswerFile walk = RecordedWalk();
    StopUnattendedRun();
    ASSERT_EQ(4u, walk.entries.size());
    EXPECT_EQ(IDD_CONTROLLER, walk.entries[2].number);
    EXPECT_EQ((std::vector<int>{456, 455}), walk.entries[2].infos);
    EXPECT_TRUE(walk.entries[3].infos.empty());
    EXPECT_NE(std::string::npos, zevtest::ReadText(path).find("Controller=455\nInfo=456,455\nButton=Next\n"));
}

// The refusals within the sequences beside those above: a removal with nothing installed
// (message 1022), and on Windows 95 an error of the detection that the user is asked about
// before the controller pages (here 1017, answered No): nothing was changed, the run ends with 2.
TEST(Unattended, ARemovalWithNothingInstalledAndAnErrorOfTheDetectionEndTheRunWith2)
{
    struct RefusalCase {
        SequenceCase c;
        std::function<int()> run;
        std::function<void(ControllerMachine&)> setUp;
        const char* answers;
    };
    const RefusalCase cases[] = {
        {{"-Delete with nothing installed", {WinNT40, NtIni("KORVOpci"), "", 0, DeleteMode}, {}, {}, 2,
          {">> Delete <<", "Antwort Meldung 1022: OK"}, {"DeleteController"}},
         [] { return DeleteDlgSequence(nullptr, nullptr, nullptr); }, nullptr, ""},
        {{"95, one controller, the driver check's question pending", {Win95, Win9xIni("R3pci"), zevtest::Slot(0, 36), 1,
                                                                      InstallMode},
          {}, {}, 2, {"Antwort Frage 1017, Zeile 1: No"}, {"* SelectController() *"}},
         RunInstallSequence, [](ControllerMachine& machine) { machine.Info().SetErrorID(1017); },
         "[Box 1017]\nAnswer=No\n"},
    };
    for (const RefusalCase& r : cases) {
        int exitCode = -1;
        RunAnsweredCase(r.c, Answers(r.answers), r.run, r.setUp, nullptr, &exitCode);
        EXPECT_EQ(kExitRefusedAtStartUp, exitCode) << r.c.what;
    }
}
