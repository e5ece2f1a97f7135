// The copy dialog, shown for real in the test's thread over a copy list of the test's own. The
// copy engine is replaced by a script per entry (which entries it was asked for, and what it
// answers), so that the dialog's own logic can be seen: the order of the entries, the entries it
// passes over, the progress by bytes on the real progress bar, each message of the failure
// table, and Cancel with its question.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/copydialog.h"
#include "app/dialogs.h"
#include "app/pagedata.h"
#include "app/res/resource.h"
#include "app/services/msgbox.h"
#include "app/services/waitwindow.h"
#include "app/stage/mainwnd.h"
#include "infra/environment.h"
#include "infra/filecopy.h"
#include "infra/msgboxseam.h"
#include "infra/msglookup.h"
#include "infra/textutil.h"
#include "model/controllerinfo.h"
#include "model/ctrltypes.h"
#include "support/realinput.h"
#include "support/testmedium.h"

using zevtest::ScriptedUser;
using zevtest::TestMedium;

namespace {

std::string Message(int id) { return GetStringByID(static_cast<unsigned>(id)); }

HINSTANCE Instance() { return GetModuleHandleA(nullptr); }

int BarPosition(HWND dialog)
{
    return static_cast<int>(SendDlgItemMessageA(dialog, IDC_COPY_PROGRESS, PBM_GETPOS, 0, 0));
}

std::string TextOf(HWND window)
{
    char text[1024] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// ---- What the engine was asked for, and how it answers

struct EngineCall {
    std::string target;
    bool viaTemporary;
    int barBefore;  // the real progress bar when the entry's copy began
};

std::vector<EngineCall> g_Calls;
HWND g_Dialog;
// Answers the call with the number (0 = the first entry asked for); 1 (copied) when unset.
std::function<int(HWND dialog, size_t call)> g_Answer;

int ScriptedEngine(HWND dialog, const CObjEntry* entry, bool viaTemporary)
{
    g_Dialog = dialog;
    g_Calls.push_back({entry->targetName, viaTemporary, BarPosition(dialog)});
    return g_Answer ? g_Answer(dialog, g_Calls.size() - 1) : CopyDone;
}

std::vector<std::string> TargetsAsked()
{
    std::vector<std::string> targets;
    for (const EngineCall& call : g_Calls) targets.push_back(call.target);
    return targets;
}

// ---- The percentages the dialog was told (message 1026, as taken from the queue)

std::vector<int> g_Percentages;
int g_FinalBar = -1;

LRESULT CALLBACK RecordPercentage(int code, WPARAM removal, LPARAM lParam)
{
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && removal == PM_REMOVE && msg->message == kMsgCopyProgress)
        g_Percentages.push_back(static_cast<int>(msg->wParam));
    return CallNextHookEx(nullptr, code, removal, lParam);
}

// The bar as it stands when the dialog is destroyed (the dialog is gone when ShowCopyDialog
// returns).
LRESULT CALLBACK RecordFinalBar(int code, WPARAM window, LPARAM lParam)
{
    if (code == HCBT_DESTROYWND && reinterpret_cast<HWND>(window) == g_Dialog && g_Dialog)
        g_FinalBar = BarPosition(g_Dialog);
    return CallNextHookEx(nullptr, code, window, lParam);
}

int g_Beeps;
void CountBeep() { ++g_Beeps; }

const int kNoProtocol = 16;

// A medium for Windows NT in InstallMode whose copy list the test fills; the real dialog, the
// scripted engine, counted beeps and recorded progress.
class CopyDialog : public ::testing::Test {
protected:
    CopyDialog() : m_Medium(WinNT40)
    {
        SetCurrentProgramMode(InstallMode);
        Info().m_SetupCardType = Info().m_pTypeTable->FindTypeByKeyName("R3pci");
        Info().m_FileList.RemoveAll();
        SetPageResponder(nullptr);  // the real dialog
        SetEntryCopier(ScriptedEngine);
        SetBeeper(CountBeep);
        g_Calls.clear();
        g_Answer = nullptr;
        g_Dialog = nullptr;
        g_Percentages.clear();
        g_FinalBar = -1;
        g_Beeps = 0;
        m_MessageHook = SetWindowsHookExA(WH_GETMESSAGE, RecordPercentage, nullptr, GetCurrentThreadId());
        m_CbtHook = SetWindowsHookExA(WH_CBT, RecordFinalBar, nullptr, GetCurrentThreadId());
    }
    ~CopyDialog() override
    {
        UnhookWindowsHookEx(m_MessageHook);
        UnhookWindowsHookEx(m_CbtHook);
        SetEntryCopier(nullptr);
        SetBeeper(nullptr);
        g_Answer = nullptr;
    }
    CControllerInfo& Info() { return m_Medium.Info(); }
    const TestMedium& Medium() const { return m_Medium; }
    std::string Log() const { return m_Medium.Log().Text(); }

    void AddEntry(const char* target, int size, int protocolCode = kNoProtocol)
    {
        CObjEntry* entry = new CObjEntry;
        strcpy(entry->section, "Programs");
        strcpy(entry->sourceName, target);
        strcpy(entry->targetName, target);
        entry->size = size;
        entry->protocolCode = protocolCode;
        Info().m_FileList.AddElement(entry);
    }
    // Three plain entries of 100, 300 and 600 bytes.
    void AddThreeEntries()
    {
        AddEntry("ZEVCAPI.DLL", 100);
        AddEntry("ZEVDRV.SYS", 300);
        AddEntry("README.WRI", 600);
    }
    int Show(HWND parent = nullptr) { return ShowCopyDialog("Test", IDD_COPY, parent); }

private:
    TestMedium m_Medium;
    HHOOK m_MessageHook = nullptr;
    HHOOK m_CbtHook = nullptr;
};

// ---- All copied

TEST_F(CopyDialog, CopiesEveryEntryInOrderAndEndsWith1)
{
    AddThreeEntries();
    ScriptedUser user;  // no box
    EXPECT_EQ(1, Show());
    EXPECT_EQ((std::vector<std::string>{"ZEVCAPI.DLL", "ZEVDRV.SYS", "README.WRI"}), TargetsAsked());
    for (const EngineCall& call : g_Calls) EXPECT_FALSE(call.viaTemporary) << call.target;
    std::string log = Log();
    EXPECT_NE(std::string::npos, log.find("ShowCopyDialog 'Test' 113")) << log;
    EXPECT_NE(std::string::npos, log.find("Kopier-Ergebnis: 1")) << log;
    EXPECT_NE(std::string::npos, log.find("copied 3 files of 3 files")) << log;
}

TEST_F(CopyDialog, IsShownLeftOfTheCentreWithTheProductTitleTheProgramIconAndTheWaitCursor)
{
    AddThreeEntries();
    HWND parent = CreateWindowA("Static", "parent", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, Instance(), nullptr);
    ASSERT_NE(nullptr, parent);
    HWND probe = CreateWindowA("#32770", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, Instance(), nullptr);
    ASSERT_NE(nullptr, probe);
    LONG_PTR iconBefore = GetClassLongPtrA(probe, GCLP_HICON);
    LONG_PTR cursorBefore = GetClassLongPtrA(probe, GCLP_HCURSOR);
    SetWaitCursor(true);
    HCURSOR wait = GetWaitCursor();
    bool looked = false;
    g_Answer = [&](HWND dialog, size_t call) {
        if (call != 0) return CopyDone;
        looked = true;
        // On screen from the first file on: the copy steps keep the queue busy, so a dialog
        // that waited for an idle queue to show itself would never be seen.
        EXPECT_TRUE(IsWindowVisible(dialog));
        EXPECT_EQ(GetCtrlDisplayName(Info().GetSetupCardType()), TextOf(dialog));
        EXPECT_EQ(Message(5531), TextOf(GetDlgItem(dialog, IDCANCEL)));
        EXPECT_EQ(dialog, GetCurrentDialog());
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDCANCEL));
        EXPECT_EQ(reinterpret_cast<LONG_PTR>(LoadIconA(Instance(), MAKEINTRESOURCEA(IDI_SETUP))),
                  GetClassLongPtrA(dialog, GCLP_HICON));
        EXPECT_EQ(reinterpret_cast<LONG_PTR>(wait), GetClassLongPtrA(dialog, GCLP_HCURSOR));
        RECT rect;
        GetWindowRect(dialog, &rect);
        EXPECT_EQ(-145 + GetSystemMetrics(SM_CXSCREEN) / 2 + (rect.left - rect.right) / 2, rect.left);
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN) / 2 + (rect.top - rect.bottom) / 2, rect.top);
        EXPECT_EQ(100, static_cast<int>(SendDlgItemMessageA(dialog, IDC_COPY_PROGRESS, PBM_GETRANGE, FALSE, 0)));
        return CopyDone;
    };
    ScriptedUser user;
    EXPECT_EQ(1, Show(parent));
    SetWaitCursor(false);
    EXPECT_TRUE(looked);
    // Closing gives everything back: the parent is the current dialog again, the dialog class
    // has its icon and cursor from before.
    EXPECT_EQ(parent, GetCurrentDialog());
    EXPECT_EQ(iconBefore, GetClassLongPtrA(probe, GCLP_HICON));
    EXPECT_EQ(cursorBefore, GetClassLongPtrA(probe, GCLP_HCURSOR));
    DestroyWindow(probe);
    DestroyWindow(parent);
}

// The engine sends the status text of the file it copies (message 1028); 1027 puts the bar
// back to 0.
TEST_F(CopyDialog, ShowsTheEnginesStatusTextAndCanResetTheBar)
{
    AddThreeEntries();
    const std::string status = "Copying\nA:\\ZEVDRV.SYS\nto\nC:\\ZEV\\ISDN\\ZEVDRV.SYS";
    g_Answer = [&](HWND dialog, size_t call) {
        if (call != 1) return CopyDone;
        SendMessageA(dialog, WM_COPY_STATUS, 0, reinterpret_cast<LPARAM>(status.c_str()));
        EXPECT_EQ(status, TextOf(GetDlgItem(dialog, IDC_COPY_TEXT)));
        EXPECT_EQ(10, BarPosition(dialog));
        SendMessageA(dialog, kMsgCopyProgressReset, 0, 0);
        EXPECT_EQ(0, BarPosition(dialog));
        return CopyDone;
    };
    ScriptedUser user;
    EXPECT_EQ(1, Show());
    EXPECT_EQ(100, g_FinalBar);
}

// ---- Progress by bytes, and the entries passed over

TEST_F(CopyDialog, TheBarMovesByBytesAndEndsAtExactly100)
{
    const int ni1 = 3, fiveEss = 5;
    struct Entry {
        const char* target;
        int size;
        int protocolCode;
    };
    const struct {
        const char* what;
        std::vector<Entry> list;
        bool filesInUse;
        std::vector<std::string> copied;       // in order
        std::vector<int> barBefore;            // the bar when each copy began
        std::vector<int> percentages;          // told to the bar, one per entry
    } cases[] = {
        {"plain entries", {{"A", 100, kNoProtocol}, {"B", 300, kNoProtocol}, {"C", 600, kNoProtocol}}, false,
         {"A", "B", "C"}, {0, 10, 40}, {10, 40, 100}},
        // The protocol variants are installed after the copy step: passed over, their bytes
        // count, also when the last entry is one.
        {"protocol variants passed over",
         {{"A", 100, kNoProtocol}, {"B.NI1", 300, ni1}, {"C", 100, kNoProtocol}, {"D.5ESS", 500, fiveEss}}, false,
         {"A", "C"}, {0, 40}, {10, 40, 50, 100}},
        // Files in use: the variant of the current protocol (NI1) is copied too, through a
        // temporary file like every entry then.
        {"files in use", {{"A", 100, kNoProtocol}, {"B.NI1", 300, ni1}, {"C", 100, kNoProtocol}, {"D.5ESS", 500, fiveEss}},
         true, {"A", "B.NI1", "C"}, {0, 10, 40}, {10, 40, 50, 100}},
        // Sizes whose bytes times 100 do not fit an int.
        {"large files", {{"A", 30000000, kNoProtocol}, {"B", 1000000000, kNoProtocol}}, false, {"A", "B"}, {0, 2},
         {2, 100}},
        // No sizes at all: the bar moves by entries.
        {"no sizes", {{"A", 0, kNoProtocol}, {"B", 0, kNoProtocol}, {"C", 0, kNoProtocol}}, false, {"A", "B", "C"},
         {0, 33, 66}, {33, 66, 100}},
        {"only variants", {{"B.NI1", 300, ni1}, {"D.5ESS", 500, fiveEss}}, false, {}, {}, {37, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Info().m_FileList.RemoveAll();
        for (const Entry& entry : c.list) AddEntry(entry.target, entry.size, entry.protocolCode);
        Info().Protocol = ni1;
        SetFilesInUse(c.filesInUse);
        g_Calls.clear();
        g_Percentages.clear();
        g_FinalBar = -1;
        g_Dialog = nullptr;
        ScriptedUser user;
        EXPECT_EQ(1, Show());
        EXPECT_EQ(c.copied, TargetsAsked());
        for (size_t i = 0; i < g_Calls.size() && i < c.barBefore.size(); ++i) {
            EXPECT_EQ(c.barBefore[i], g_Calls[i].barBefore) << g_Calls[i].target;
            EXPECT_EQ(c.filesInUse, g_Calls[i].viaTemporary) << g_Calls[i].target;
        }
        EXPECT_EQ(c.percentages, g_Percentages);
        if (g_Dialog) {
            EXPECT_EQ(100, g_FinalBar);
        }
        std::string count = "copied " + std::to_string(c.copied.size()) + " files of " + std::to_string(c.list.size()) + " files";
        EXPECT_NE(std::string::npos, Log().find(count)) << count;
    }
    SetFilesInUse(false);
}

// ---- The failure table

TEST_F(CopyDialog, ACopyErrorShowsItsMessageAndEndsWith2)
{
    // The third entry fails; its target name and size fill message 1023.
    char sizeMismatch[1024];
    snprintf(sizeMismatch, sizeof sizeMismatch, Message(1023).c_str(), "README.WRI", 600);
    const struct {
        int result;
        std::string text;
    } cases[] = {
        {CopySizeMismatch, sizeMismatch},
        {CopySourceMissing, Message(1024)},
        {CopyExpandFailed, Message(1026)},
        {CopyFailed, Message(1027)},
        {CopyDiskFull, Message(2119) + Message(5554)},
    };
    ASSERT_NE(std::string::npos, Message(1023).find("%s")) << "message 1023 takes the target name";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        Info().m_FileList.RemoveAll();
        AddThreeEntries();
        AddEntry("LATER.DLL", 100);
        g_Calls.clear();
        g_Answer = [&](HWND, size_t call) { return call == 2 ? c.result : CopyDone; };
        ScriptedUser user;
        user.Answer(kIdOk);
        EXPECT_EQ(2, Show());
        EXPECT_EQ((std::vector<std::string>{"ZEVCAPI.DLL", "ZEVDRV.SYS", "README.WRI"}), TargetsAsked());
        ASSERT_EQ(1u, user.Boxes().size());
        EXPECT_EQ(c.text, user.Boxes()[0].text);
        EXPECT_EQ(Message(504), user.Boxes()[0].caption);
        EXPECT_EQ(static_cast<unsigned>(kMbOk | kMbIconWarning), user.Boxes()[0].style);
        std::string log = Log();
        EXPECT_NE(std::string::npos, log.find("Kopier-Ergebnis: " + std::to_string(c.result))) << log;
    }
}

// ---- Cancel

TEST_F(CopyDialog, CancelAnsweredNoGoesOnWithTheNextEntryAndEndsWith1)
{
    AddThreeEntries();
    AddEntry("LAST.DLL", 100);
    // Cancel while the second entry is copied; steps that arrive while the question is open (as
    // the system's message box would dispatch them) are dropped and the copy goes on once.
    g_Answer = [](HWND dialog, size_t call) {
        if (call == 1) PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        return CopyDone;
    };
    ScriptedUser user;
    user.Answer(kIdNo);
    user.WhenShown([](const zevtest::ShownBox&) {
        PostMessageA(g_Dialog, kMsgCopyNext, 2, 0);
        PostMessageA(g_Dialog, kMsgCopyDone, 1, 0);
        PostMessageA(g_Dialog, kMsgCopyNext, 1, 0);
    });
    EXPECT_EQ(1, Show());
    EXPECT_EQ((std::vector<std::string>{"ZEVCAPI.DLL", "ZEVDRV.SYS", "README.WRI", "LAST.DLL"}), TargetsAsked());
    ASSERT_EQ(1u, user.Boxes().size());
    EXPECT_EQ(Message(500), user.Boxes()[0].text);  // the question of an installation
    EXPECT_EQ(Message(505), user.Boxes()[0].caption);
    EXPECT_EQ(100, g_FinalBar);
}

TEST_F(CopyDialog, CancelAnsweredYesEndsWith2AfterTheEntryBeingCopied)
{
    AddThreeEntries();
    g_Answer = [](HWND dialog, size_t call) {
        if (call == 1) PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        return CopyDone;
    };
    ScriptedUser user;
    user.Answer(kIdYes);
    EXPECT_EQ(2, Show());
    EXPECT_EQ((std::vector<std::string>{"ZEVCAPI.DLL", "ZEVDRV.SYS"}), TargetsAsked());
    ASSERT_EQ(1u, user.Boxes().size());
    EXPECT_EQ(Message(500), user.Boxes()[0].text);
    EXPECT_EQ(std::string::npos, Log().find("copied ")) << Log();
}

// With the real engine: Cancel while the second of four files is copied. The files copied
// before the answer are complete, the ones after it were never begun, and nothing else (no
// temporary or partial file) is left in the install directory.
int RealEngineThenCancelAtTheSecond(HWND dialog, const CObjEntry* entry, bool viaTemporary)
{
    g_Calls.push_back({entry->targetName, viaTemporary, 0});
    if (g_Calls.size() == 2) PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    return CopyFileEx(dialog, entry, viaTemporary);
}

using zevtest::FilesIn;

TEST_F(CopyDialog, CancelInTheMiddleLeavesTheCopiedFilesWholeAndNoOtherFile)
{
    zevtest::ScratchDir install("copy-cancel-target");
    CopyText(Info().szInstallPath, sizeof Info().szInstallPath, install.Path().c_str());
    const char* names[] = {"FIRST.DLL", "SECOND.SYS", "THIRD.EXE", "FOURTH.HLP"};
    for (const char* name : names) {
        std::string content(64 * 1024, name[0]);  // large enough to be more than one write
        Medium().Dir().Write(name, content);
        AddEntry(name, static_cast<int>(content.size()));
    }
    SetEntryCopier(RealEngineThenCancelAtTheSecond);
    ScriptedUser user;
    user.Answer(kIdYes);
    EXPECT_EQ(2, Show());
    EXPECT_EQ((std::vector<std::string>{"FIRST.DLL", "SECOND.SYS"}), FilesIn(install.Path()));
    for (const char* name : {"FIRST.DLL", "SECOND.SYS"})
        EXPECT_EQ(zevtest::ReadFile(Medium().Dir().File(name)), zevtest::ReadFile(install.File(name))) << name;
    ASSERT_EQ(1u, user.Boxes().size());
    EXPECT_EQ(Message(500), user.Boxes()[0].text);
}

TEST_F(CopyDialog, CancelWhileTheQuestionIsOpenOnlyBeeps)
{
    AddThreeEntries();
    g_Answer = [](HWND dialog, size_t call) {
        if (call == 0) PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        return CopyDone;
    };
    ScriptedUser user;
    user.Answer(kIdNo);
    int beepsWhileOpen = -1;
    user.WhenShown([&](const zevtest::ShownBox&) {
        SendMessageA(g_Dialog, WM_COMMAND, IDCANCEL, 0);
        beepsWhileOpen = g_Beeps;
    });
    EXPECT_EQ(1, Show());
    EXPECT_EQ(1u, user.Boxes().size());  // no second question
    EXPECT_EQ(1, beepsWhileOpen);
    EXPECT_EQ(1, g_Beeps);
    EXPECT_EQ(3u, g_Calls.size());
}

// The Enter key sends OK; it must not end a copy that is not complete as if it were.
TEST_F(CopyDialog, OkBeforeTheLastEntryDoesNotEndTheCopy)
{
    AddThreeEntries();
    g_Answer = [](HWND dialog, size_t call) {
        if (call == 0) PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        return CopyDone;
    };
    ScriptedUser user;
    EXPECT_EQ(1, Show());
    EXPECT_EQ(3u, g_Calls.size());
}

// ---- The user's mouse and keyboard while the copy runs
//
// The copy runs for some seconds over many small entries, each copied in a few milliseconds;
// a user beside it (a thread of the test's own) clicks Cancel or presses Escape with the real
// mouse and keyboard, as a user does who sees the dialog: input that the dialog's own message
// loop has to take out of the queue between two files.

const int kManyEntries = 60;
const DWORD kEntryTime = 15;  // milliseconds the scripted engine takes for an entry

std::atomic<int> g_Asked;         // entries the engine was asked for, seen from the user's thread
std::atomic<HWND> g_CopyDialog;

int SlowScriptedEngine(HWND dialog, const CObjEntry* entry, bool viaTemporary)
{
    g_CopyDialog = dialog;
    Sleep(kEntryTime);
    int answer = ScriptedEngine(dialog, entry, viaTemporary);
    ++g_Asked;
    return answer;
}

// The real engine, a little slower (the files are small), counting the entries it copied.
int SlowRealEngine(HWND dialog, const CObjEntry* entry, bool viaTemporary)
{
    g_CopyDialog = dialog;
    g_Calls.push_back({entry->targetName, viaTemporary, 0});
    Sleep(kEntryTime);
    int result = CopyFileEx(dialog, entry, viaTemporary);
    ++g_Asked;
    return result;
}

// The user beside the copy: once the engine was asked for `after` entries, act(dialog) runs on
// a thread of its own, with the moment it ended kept.
class UserBesideTheCopy {
public:
    UserBesideTheCopy(int after, std::function<void(HWND dialog)> act)
        : m_Thread([this, after, act] {
              DWORD start = GetTickCount();
              while (g_Asked < after && GetTickCount() - start < 20000) Sleep(2);
              HWND dialog = g_CopyDialog;
              if (!dialog) return;
              act(dialog);
              m_ActedAt = GetTickCount();
          })
    {
    }
    ~UserBesideTheCopy() { Join(); }
    UserBesideTheCopy(const UserBesideTheCopy&) = delete;
    UserBesideTheCopy& operator=(const UserBesideTheCopy&) = delete;
    void Join()
    {
        if (m_Thread.joinable()) m_Thread.join();
    }
    DWORD ActedAt() const { return m_ActedAt; }

private:
    std::atomic<DWORD> m_ActedAt{0};
    std::thread m_Thread;
};

// When the question came, and how far the copy was then.
struct QuestionSeen {
    DWORD at = 0;
    int asked = -1;
};

class CopyDialogInput : public CopyDialog {
protected:
    CopyDialogInput()
    {
        g_Asked = 0;
        g_CopyDialog = nullptr;
        SetEntryCopier(SlowScriptedEngine);
    }
    void AddManyEntries()
    {
        for (int i = 0; i < kManyEntries; ++i) {
            char name[16];
            snprintf(name, sizeof name, "FILE%02d.DLL", i);
            AddEntry(name, 100);
        }
    }
    std::vector<std::string> AllEntries() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < kManyEntries; ++i) {
            char name[16];
            snprintf(name, sizeof name, "FILE%02d.DLL", i);
            names.push_back(name);
        }
        return names;
    }
    // The questions' moments, recorded while each is shown.
    void WatchQuestions(ScriptedUser& user)
    {
        user.WhenShown([this](const zevtest::ShownBox&) {
            QuestionSeen seen;
            seen.at = GetTickCount();
            seen.asked = g_Asked;
            m_Questions.push_back(seen);
        });
    }
    std::vector<QuestionSeen> m_Questions;
};

void ClickCancel(HWND dialog) { zevtest::MouseClickOn(GetDlgItem(dialog, IDCANCEL)); }

void PressEscape(HWND dialog)
{
    zevtest::BringToForeground(dialog);
    zevtest::PressKey(VK_ESCAPE);
}

TEST_F(CopyDialogInput, AClickOnCancelAsksAtOnceAndNoGoesOnToTheEnd)
{
    AddManyEntries();
    ScriptedUser user;
    user.Answer(kIdNo);
    WatchQuestions(user);
    UserBesideTheCopy beside(10, ClickCancel);
    DWORD start = GetTickCount();
    EXPECT_EQ(1, Show());
    beside.Join();
    ASSERT_EQ(1u, m_Questions.size()) << "one question for one click";
    EXPECT_EQ(Message(500), user.Boxes()[0].text);
    EXPECT_LT(m_Questions[0].at - beside.ActedAt(), 500u) << "the question came late";
    EXPECT_LT(m_Questions[0].asked, kManyEntries / 2) << "the copy went on past the click";
    // No: every entry once, in order, and the copy took its time (it was not over before the click).
    EXPECT_EQ(AllEntries(), TargetsAsked());
    EXPECT_GT(GetTickCount() - start, 2000u);
    EXPECT_EQ(100, g_FinalBar);
}

TEST_F(CopyDialogInput, EscapeAsksAtOnceAndYesEndsAfterTheFileBeingCopiedWithNoPartialFile)
{
    zevtest::ScratchDir install("copy-escape-target");
    CopyText(Info().szInstallPath, sizeof Info().szInstallPath, install.Path().c_str());
    std::vector<std::string> names;
    for (int i = 0; i < kManyEntries; ++i) {
        char name[16];
        snprintf(name, sizeof name, "PART%02d.DLL", i);
        std::string content(16 * 1024 + i, static_cast<char>('A' + i % 26));
        Medium().Dir().Write(name, content);
        AddEntry(name, static_cast<int>(content.size()));
        names.push_back(name);
    }
    SetEntryCopier(SlowRealEngine);
    ScriptedUser user;
    user.Answer(kIdYes);
    WatchQuestions(user);
    UserBesideTheCopy beside(10, PressEscape);
    EXPECT_EQ(2, Show());
    beside.Join();
    ASSERT_EQ(1u, m_Questions.size());
    EXPECT_LT(m_Questions[0].at - beside.ActedAt(), 500u) << "the question came late";
    // Yes: the copy ended with the entry it was copying when the question came; those copied
    // are whole, and nothing else is in the install directory.
    int copied = m_Questions[0].asked;
    ASSERT_GE(copied, 10);
    ASSERT_LT(copied, kManyEntries);
    EXPECT_EQ(static_cast<size_t>(copied), g_Calls.size()) << "an entry was begun after the question";
    std::vector<std::string> expected(names.begin(), names.begin() + copied);
    EXPECT_EQ(expected, FilesIn(install.Path()));
    for (const std::string& name : expected)
        EXPECT_EQ(zevtest::ReadFile(Medium().Dir().File(name)), zevtest::ReadFile(install.File(name))) << name;
}

// The engine that holds the copy at entry `at` until the user beside it is done: input given
// meanwhile waits in the dialog's queue, as it does behind a file that takes long to copy.
std::atomic<bool> g_UserDone;
const int kHeldEntry = 10;

int EngineHeldForTheUser(HWND dialog, const CObjEntry* entry, bool viaTemporary)
{
    if (g_Asked == kHeldEntry) {
        DWORD start = GetTickCount();
        while (!g_UserDone && GetTickCount() - start < 10000) Sleep(2);
    }
    return SlowScriptedEngine(dialog, entry, viaTemporary);
}

// Two clicks in quick succession: the second comes while the first is handled; it must not
// open a second question, neither at once nor after the first is answered. Both clicks are
// given while the copy of an entry holds the dialog, so that the second one is in the queue
// when the first is handled, however loaded the machine is.
TEST_F(CopyDialogInput, ASecondClickWhileTheFirstIsHandledAsksNoSecondQuestion)
{
    AddManyEntries();
    g_UserDone = false;
    SetEntryCopier(EngineHeldForTheUser);
    ScriptedUser user;
    user.Answer(kIdNo);
    WatchQuestions(user);
    UserBesideTheCopy beside(kHeldEntry, [](HWND dialog) {
        ClickCancel(dialog);
        Sleep(40);
        ClickCancel(dialog);
        g_UserDone = true;
    });
    EXPECT_EQ(1, Show());
    beside.Join();
    EXPECT_EQ(1u, m_Questions.size());
    EXPECT_EQ(AllEntries(), TargetsAsked());
}

// The dialog is painted while it copies: in the middle of the copy no part of it waits for a
// paint, and the Cancel button on the screen shows its caption (text pixels on the button face).
TEST_F(CopyDialogInput, InTheMiddleOfTheCopyTheDialogAndItsCancelButtonAreDrawn)
{
    AddManyEntries();
    ScriptedUser user;
    bool pending = true;
    int textPixels = 0, facePixels = 0;
    UserBesideTheCopy beside(20, [&](HWND dialog) {
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        pending = GetUpdateRect(dialog, nullptr, FALSE) || GetUpdateRect(cancel, nullptr, FALSE);
        RECT rect;
        GetWindowRect(cancel, &rect);
        HDC screen = GetDC(nullptr);
        COLORREF text = GetSysColor(COLOR_BTNTEXT), face = GetSysColor(COLOR_BTNFACE);
        for (int y = rect.top + 2; y < rect.bottom - 2; ++y)
            for (int x = rect.left + 2; x < rect.right - 2; ++x) {
                COLORREF pixel = GetPixel(screen, x, y);
                if (pixel == text) ++textPixels;
                if (pixel == face) ++facePixels;
            }
        ReleaseDC(nullptr, screen);
    });
    EXPECT_EQ(1, Show());
    beside.Join();
    EXPECT_FALSE(pending) << "the dialog waits for a paint in the middle of the copy";
    EXPECT_GT(textPixels, 20) << "no caption on the Cancel button";
    EXPECT_GT(facePixels, 100) << "no button face";
}

// An error step that is already queued when Cancel comes ends the copy with its message; the
// question whether to cancel is not asked after it. (The Cancel here is the command itself, as
// it stands in the queue before the error step: real input is only taken after posted steps,
// so a user cannot place it there.)
TEST_F(CopyDialogInput, AnErrorQueuedBeforeCancelIsShownAndNoQuestionFollows)
{
    AddManyEntries();
    SetEntryCopier(ScriptedEngine);
    g_Answer = [](HWND dialog, size_t call) {
        if (call != 3) return CopyDone;
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        return CopyFailed;
    };
    ScriptedUser user;
    user.Answer(kIdOk);
    EXPECT_EQ(2, Show());
    ASSERT_EQ(1u, user.Boxes().size());
    EXPECT_EQ(Message(1027), user.Boxes()[0].text);
    EXPECT_EQ(4u, g_Calls.size());
}

// ---- A dialog that cannot be created

// There is always a display in this suite: a template that the program's resources do not hold
// stands for a dialog that cannot be created.
TEST_F(CopyDialog, ADialogThatCannotBeCreatedGivesMinus1)
{
    AddThreeEntries();
    ScriptedUser user;
    EXPECT_EQ(-1, ShowCopyDialog("Test", 9999, nullptr));
    EXPECT_TRUE(g_Calls.empty());
    EXPECT_NE(std::string::npos, Log().find("ShowCopyDialog 'Test' 9999: dialog cannot be created")) << Log();
}

TEST_F(CopyDialog, TheProgressBarIsACommonControl)
{
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    HWND dialog = CreateDialogParamA(Instance(), MAKEINTRESOURCEA(IDD_COPY), nullptr,
                                     [](HWND, UINT message, WPARAM, LPARAM) -> INT_PTR { return message == WM_INITDIALOG; }, 0);
    ASSERT_NE(nullptr, dialog);
    char name[64] = "";
    GetClassNameA(GetDlgItem(dialog, IDC_COPY_PROGRESS), name, sizeof name);
    EXPECT_STREQ(PROGRESS_CLASSA, name);
    DestroyWindow(dialog);
}

}  // namespace
