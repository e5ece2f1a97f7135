// The message boxes of the program, the offer to restart Windows and the wait cursor.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "app/services/msgbox.h"
#include "app/services/waitwindow.h"
#include "infra/environment.h"
#include "infra/msgboxseam.h"
#include "infra/msglookup.h"
#include "infra/safeformat.h"
#include "infra/systemerror.h"
#include "support/testmedium.h"

using zevtest::ScriptedUser;
using zevtest::ShownBox;
using zevtest::TestMedium;

namespace {

std::string Message(int id) { return GetStringByID(static_cast<unsigned>(id)); }

TEST(MessageBoxes, AskCancelSetupAsksByProgramMode)
{
    const struct { int mode; int message; } cases[] = {  // message 0: an empty text
        {InstallMode, 500}, {DeleteMode, 501}, {DeinstallMode, 501}, {KonfigMode, 502},
        {SetSPIDMode, 503}, {SetSPIDMode1, 503}, {SetSPIDMode2, 503}, {TestSPIDMode, 0}, {NoMode, 0},
    };
    TestMedium medium(WinNT40);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        SetCurrentProgramMode(c.mode);
        ScriptedUser user;
        user.Answer(kIdNo);
        EXPECT_EQ(kIdNo, AskCancelSetup(nullptr));
        ASSERT_EQ(1u, user.Boxes().size());
        EXPECT_EQ(c.message ? Message(c.message) : "", user.Boxes()[0].text);
        EXPECT_EQ(Message(505), user.Boxes()[0].caption);
        // No is the default button: Enter does not cancel the setup.
        EXPECT_EQ(kMbYesNo | kMbIconQuestion | kMbDefButton2, user.Boxes()[0].style);
    }
}

TEST(MessageBoxes, AskPrefixedUsesTheNumberWhenTheTextIsBlank)
{
    const struct { const char* text; BOOL errorStyle; int answer; const char* shown; unsigned style; } cases[] = {
        {nullptr, FALSE, kIdYes, nullptr, kMbYesNo | kMbIconQuestion},
        {"", FALSE, kIdNo, nullptr, kMbYesNo | kMbIconQuestion},
        {" \t\r\n", TRUE, kIdCancel, nullptr, kMbOkCancel | kMbIconError},
        {"Given text", TRUE, kIdOk, "Given text", kMbOkCancel | kMbIconError},
    };
    TestMedium medium(WinNT40);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown ? c.shown : "blank");
        ScriptedUser user;
        user.Answer(c.answer);
        EXPECT_EQ(c.answer, AskPrefixed(nullptr, 1019, c.text, c.errorStyle));
        ASSERT_EQ(1u, user.Boxes().size());
        EXPECT_EQ(Message(2119) + (c.shown ? c.shown : Message(1019)), user.Boxes()[0].text);
        EXPECT_EQ(Message(504), user.Boxes()[0].caption);
        EXPECT_EQ(c.style, user.Boxes()[0].style);
    }
}

TEST(MessageBoxes, ShowWarningWithALiteralTextLogsItFirstAndLooksNothingUp)
{
    TestMedium medium(WinNT40);
    ScriptedUser user;
    user.Answer(kIdOk);
    std::string logAtBox;
    user.WhenShown([&](const ShownBox&) { logAtBox = medium.Log().Text(); });
    ShowWarning(nullptr, 9990, "A literal warning");  // 9990 is no message of the table
    ASSERT_EQ(1u, user.Boxes().size());
    EXPECT_EQ("A literal warning", user.Boxes()[0].text);
    EXPECT_EQ(Message(504), user.Boxes()[0].caption);
    EXPECT_EQ(kMbOk | kMbIconWarning, user.Boxes()[0].style);
    EXPECT_NE(std::string::npos, logAtBox.find("A literal warning\n")) << logAtBox;
    EXPECT_EQ(std::string::npos, medium.Log().Text().find("pse==NULL")) << "the number was looked up";
}

TEST(MessageBoxes, PrefixedWarningLogsTheTextWithoutThePrefix)
{
    TestMedium medium(WinNT40);
    ScriptedUser user;
    user.Answer(kIdOk);
    ShowWarningPrefixed(nullptr, 1055);
    ASSERT_EQ(1u, user.Boxes().size());
    EXPECT_EQ(Message(2119) + Message(1055), user.Boxes()[0].text);
    std::string log = medium.Log().Text();
    EXPECT_NE(std::string::npos, log.find("\n" + Message(1055) + "\n")) << log;
}

TEST(MessageBoxes, QuestionsKeepTheirCaptions)
{
    TestMedium medium(WinNT40);
    ScriptedUser user;
    user.Answer(kIdYes);
    user.Answer(kIdNo);
    EXPECT_EQ(kIdYes, AskYesNoTitled(nullptr, 1009));
    EXPECT_EQ(kIdNo, AskYesNo(nullptr, 0, "Literal question?"));
    ASSERT_EQ(2u, user.Boxes().size());
    EXPECT_EQ(Message(1009), user.Boxes()[0].text);
    EXPECT_EQ(Message(5527), user.Boxes()[0].caption);
    EXPECT_EQ("Literal question?", user.Boxes()[1].text);
    EXPECT_EQ(Message(504), user.Boxes()[1].caption);
    for (const ShownBox& box : user.Boxes()) EXPECT_EQ(kMbYesNo | kMbIconQuestion, box.style);
}

// The restart request and the token of the shutdown privilege, in the test's place.
std::vector<UINT> g_RestartRequests;
BOOL RecordRestart(UINT flags)
{
    g_RestartRequests.push_back(flags);
    return TRUE;
}
int g_TokenRequests;
BOOL RefuseToken(DWORD, HANDLE*)
{
    ++g_TokenRequests;
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}
BOOL CountToken(DWORD access, HANDLE* token)
{
    ++g_TokenRequests;
    return OpenProcessToken(GetCurrentProcess(), access, token);
}

class Restart : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_RestartRequests.clear();
        g_TokenRequests = 0;
        SetRestartRequester(RecordRestart);
        SetProcessTokenOpener(CountToken);
    }
    void TearDown() override
    {
        SetRestartRequester(nullptr);
        SetProcessTokenOpener(nullptr);
    }
};

TEST_F(Restart, NoLeavesWindowsRunning)
{
    TestMedium medium(WinNT40);
    ScriptedUser user;
    user.Answer(kIdNo);
    EXPECT_FALSE(OfferRestart(nullptr));
    ASSERT_EQ(1u, user.Boxes().size());
    EXPECT_EQ(Message(2119) + Message(37) + "\n" + Message(1028), user.Boxes()[0].text);
    EXPECT_EQ(Message(506), user.Boxes()[0].caption);
    EXPECT_EQ(kMbYesNo | kMbIconQuestion, user.Boxes()[0].style);
    EXPECT_TRUE(g_RestartRequests.empty());
    EXPECT_EQ(0, g_TokenRequests);
}

TEST_F(Restart, YesRequestsTheRestart)
{
    const struct { int osId; int tokenRequests; } cases[] = {{WinNT40, 1}, {Win95, 0}};  // the privilege is NT's
    for (const auto& c : cases) {
        SCOPED_TRACE(c.osId);
        g_RestartRequests.clear();
        g_TokenRequests = 0;
        TestMedium medium(c.osId, c.osId == Win95 ? zevtest::Win95SetupIni() : zevtest::DemoSetupIni());
        ScriptedUser user;
        user.Answer(kIdYes);
        EXPECT_TRUE(OfferRestart(nullptr));
        EXPECT_EQ(std::vector<UINT>{EWX_REBOOT}, g_RestartRequests);
        EXPECT_EQ(c.tokenRequests, g_TokenRequests);
        EXPECT_EQ(std::string::npos, medium.Log().Text().find("OpenProcessToken"));
    }
}

TEST_F(Restart, ATokenThatCannotBeOpenedIsLoggedAndTheRestartStillRequested)
{
    SetProcessTokenOpener(RefuseToken);
    TestMedium medium(WinNT40);
    ScriptedUser user;
    user.Answer(kIdYes);
    EXPECT_TRUE(OfferRestart(nullptr));
    EXPECT_EQ(1, g_TokenRequests);
    EXPECT_NE(std::string::npos, medium.Log().Text().find("OpenProcessToken\n"));
    EXPECT_EQ(std::vector<UINT>{EWX_REBOOT}, g_RestartRequests);
}

// Windows refuses the restart (on Windows NT a user without the shutdown privilege): the user
// learns that he must restart Windows himself, with the system's reason (message 1061), and the
// offer does not report a restart that was not made.
BOOL RefuseRestart(UINT flags)
{
    g_RestartRequests.push_back(flags);
    SetLastError(ERROR_PRIVILEGE_NOT_HELD);
    return FALSE;
}

TEST_F(Restart, ARestartThatWindowsRefusesIsToldAndNotReportedAsMade)
{
    SetRestartRequester(RefuseRestart);
    TestMedium medium(WinNT40);
    ScriptedUser user;
    user.Answer(kIdYes);
    user.Answer(kIdOk);
    EXPECT_FALSE(OfferRestart(nullptr));
    EXPECT_EQ(std::vector<UINT>{EWX_REBOOT}, g_RestartRequests);
    ASSERT_EQ(2u, user.Boxes().size());
    char reason[256], expected[1024];
    SystemErrorLine(ERROR_PRIVILEGE_NOT_HELD, reason, sizeof reason);
    FormatMessageArgs(expected, sizeof expected, Message(1061).c_str(), {reason});
    EXPECT_EQ(expected, user.Boxes()[1].text);
    EXPECT_EQ(kMbOk | kMbIconWarning, user.Boxes()[1].style);
    EXPECT_NE(std::string::npos, medium.Log().Text().find("ExitWindowsEx (1314): " + std::string(reason)));
}

// Whether the shutdown privilege of this process's token is enabled now.
bool ShutdownPrivilegeEnabled()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    LUID shutdown;
    PRIVILEGE_SET set = {};
    set.PrivilegeCount = 1;
    BOOL enabled = FALSE;
    bool ok = LookupPrivilegeValueA(nullptr, SE_SHUTDOWN_NAME, &shutdown);
    set.Privilege[0].Luid = shutdown;
    ok = ok && PrivilegeCheck(token, &set, &enabled);
    CloseHandle(token);
    return ok && enabled;
}

void SetShutdownPrivilege(bool enabled)
{
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token));
    TOKEN_PRIVILEGES privileges = {};
    privileges.PrivilegeCount = 1;
    ASSERT_TRUE(LookupPrivilegeValueA(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid));
    privileges.Privileges[0].Attributes = enabled ? SE_PRIVILEGE_ENABLED : 0;
    AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    ASSERT_EQ(static_cast<DWORD>(ERROR_SUCCESS), GetLastError()) << "the token has no shutdown privilege";
    CloseHandle(token);
}

bool g_PrivilegeAtTheRequest;
BOOL RecordPrivilege(UINT flags)
{
    g_RestartRequests.push_back(flags);
    g_PrivilegeAtTheRequest = ShutdownPrivilegeEnabled();
    return TRUE;
}

// Windows NT restarts only for a process that holds the shutdown privilege enabled: the offer
// enables it before it asks (the token's privilege is off before, as Windows hands it out).
TEST_F(Restart, TheShutdownPrivilegeIsEnabledWhenTheRestartIsAsked)
{
    SetShutdownPrivilege(false);
    ASSERT_FALSE(ShutdownPrivilegeEnabled());
    SetRestartRequester(RecordPrivilege);
    g_PrivilegeAtTheRequest = false;
    TestMedium medium(WinNT40);
    ScriptedUser user;
    user.Answer(kIdYes);
    EXPECT_TRUE(OfferRestart(nullptr));
    EXPECT_TRUE(g_PrivilegeAtTheRequest);
    EXPECT_EQ(std::string::npos, medium.Log().Text().find("AdjustTokenPrivileges"));
    SetShutdownPrivilege(false);
}

// The cursor display count of this thread.
int DisplayCount()
{
    int count = ShowCursor(TRUE) - 1;
    ShowCursor(FALSE);
    return count;
}

TEST(WaitCursor, OffUndoesWhatOnDid)
{
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    SetCursor(arrow);
    int count = DisplayCount();

    SetWaitCursor(false);  // not on: nothing to undo
    EXPECT_EQ(arrow, GetCursor());
    EXPECT_EQ(count, DisplayCount());

    SetWaitCursor(true);
    EXPECT_TRUE(IsWaitCursorOn());
    EXPECT_EQ(LoadCursor(nullptr, IDC_WAIT), GetCursor());
    EXPECT_EQ(GetWaitCursor(), GetCursor());
    EXPECT_EQ(count + 1, DisplayCount());

    SetWaitCursor(true);  // on twice, off once
    EXPECT_EQ(count + 1, DisplayCount());
    SetWaitCursor(false);
    EXPECT_FALSE(IsWaitCursorOn());
    EXPECT_EQ(arrow, GetCursor());
    EXPECT_EQ(count, DisplayCount());

    SetWaitCursor(false);
    EXPECT_EQ(count, DisplayCount());
    EXPECT_EQ(nullptr, GetWaitCursor());
}

TEST(WaitCursor, ClosingTheWaitWindowSwitchesItOff)
{
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    SetCursor(arrow);
    int count = DisplayCount();
    SetWaitCursor(true);
    EXPECT_EQ(7, CloseWaitWindow(nullptr, 7));
    EXPECT_FALSE(IsWaitCursorOn());
    EXPECT_EQ(arrow, GetCursor());
    EXPECT_EQ(count, DisplayCount());
}

}  // namespace
