#include "app/services/msgbox.h"

#include "infra/debugfile.h"
#include "infra/environment.h"
#include "infra/handle.h"
#include "infra/msgboxseam.h"
#include "infra/msglookup.h"
#include "infra/safeformat.h"
#include "infra/systemerror.h"
#include "infra/textutil.h"

namespace {

const size_t kCombined = 1020;  // combined texts: at most 1019 characters

const char* TextOrMessage(int number, const char* text) { return text ? text : GetStringByID(number); }

void Prefixed(char* out, const char* text)
{
    CopyText(out, kCombined, GetStringByID(2119));
    AppendText(out, kCombined, text);
}

BOOL SystemRestart(UINT flags) { return ExitWindowsEx(flags, 0); }
RestartRequester g_Restart = SystemRestart;

BOOL SystemOpenToken(DWORD access, HANDLE* token) { return OpenProcessToken(GetCurrentProcess(), access, token); }
ProcessTokenOpener g_OpenToken = SystemOpenToken;

// The message number of the box being shown (0: a box of a given text only), and whoever
// watches the boxes' answers.
int g_BoxNumber;
BoxObserver g_BoxObserver;

// Every box of this module: the number is known to the box's answerer while it is open, and the
// observer learns the answer afterwards.
int ShowNumberedBox(HWND owner, int number, const char* text, const char* caption, unsigned style)
{
    int outer = g_BoxNumber;  // a box shown while another is open (never today) keeps the order
    g_BoxNumber = number;
    int answer = ShowSystemMessageBox(owner, text, caption, style);
    g_BoxNumber = outer;
    if (g_BoxObserver) g_BoxObserver(number, text, style, answer);
    return answer;
}
}  // namespace

void ShowWarning(HWND owner, int number, const char* text)
{
    char shown[kCombined];
    CopyText(shown, sizeof shown, TextOrMessage(number, text));
    DebugLog().PrintLine("%s", shown);
    ShowNumberedBox(owner, number, shown, GetStringByID(504), kMbOk | kMbIconWarning);
}

void ShowWarningPrefixed(HWND owner, int number, const char* text)
{
    char plain[kCombined];
    CopyText(plain, sizeof plain, TextOrMessage(number, text));
    DebugLog().PrintLine("%s", plain);
    char shown[kCombined];
    Prefixed(shown, plain);
    ShowNumberedBox(owner, number, shown, GetStringByID(504), kMbOk | kMbIconWarning);
}

int AskYesNo(HWND owner, int number, const char* text)
{
    char shown[kCombined];
    CopyText(shown, sizeof shown, TextOrMessage(number, text));
    return ShowNumberedBox(owner, number, shown, GetStringByID(504), kMbYesNo | kMbIconQuestion);
}

int AskYesNoTitled(HWND owner, int number, const char* text)
{
    char shown[kCombined];
    CopyText(shown, sizeof shown, TextOrMessage(number, text));
    return ShowNumberedBox(owner, number, shown, GetStringByID(5527), kMbYesNo | kMbIconQuestion);
}

int AskPrefixed(HWND owner, int number, const char* text, BOOL errorStyle)
{
    char plain[kCombined];
    CopyText(plain, sizeof plain, IsBlank(text) ? GetStringByID(number) : text);
    char shown[kCombined];
    Prefixed(shown, plain);
    unsigned style = errorStyle ? (kMbOkCancel | kMbIconError) : (kMbYesNo | kMbIconQuestion);
    return ShowNumberedBox(owner, number, shown, GetStringByID(504), style);
}

int AskCancelSetup(HWND owner)
{
    char shown[kCombined] = "";
    int number = 0;
    switch (CurrentProgramMode()) {
    case InstallMode:   number = 500; break;
    case DeleteMode:
    case DeinstallMode: number = 501; break;
    case KonfigMode:    number = 502; break;
    case SetSPIDMode:
    case SetSPIDMode1:
    case SetSPIDMode2:  number = 503; break;
    default:            break;
    }
    if (number) CopyText(shown, sizeof shown, GetStringByID(number));
    return ShowNumberedBox(owner, number, shown, GetStringByID(505), kMbYesNo | kMbIconQuestion | kMbDefButton2);
}

int CurrentBoxNumber() { return g_BoxNumber; }

BoxObserver SetBoxObserver(BoxObserver observer)
{
    BoxObserver previous = g_BoxObserver;
    g_BoxObserver = observer;
    return previous;
}

void SetRestartRequester(RestartRequester requester) { g_Restart = requester ? requester : SystemRestart; }
void SetProcessTokenOpener(ProcessTokenOpener opener) { g_OpenToken = opener ? opener : SystemOpenToken; }

// Shutting down needs the shutdown privilege on Windows NT. Failures here are only logged: the
// restart request is made in any case, and the system decides.
static void EnableShutdownPrivilege()
{
    HANDLE opened = nullptr;
    if (!g_OpenToken(TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &opened)) {
        DebugLog().PrintLine("OpenProcessToken");
        return;  // without a token there is no privilege to enable
    }
    KernelHandle token(opened);
    TOKEN_PRIVILEGES privileges = {};
    LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid);
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    AdjustTokenPrivileges(token.Get(), FALSE, &privileges, 0, nullptr, nullptr);
    // AdjustTokenPrivileges succeeds even when it could not enable the privilege: only the
    // last error tells.
    if (GetLastError() != ERROR_SUCCESS) DebugLog().PrintLine("AdjustTokenPrivileges");
}

bool OfferRestart(HWND owner)
{
    char shown[kCombined];
    CopyText(shown, sizeof shown, GetStringByID(2119));
    AppendText(shown, sizeof shown, GetStringByID(37));
    AppendText(shown, sizeof shown, "\n");
    AppendText(shown, sizeof shown, GetStringByID(1028));
    if (ShowNumberedBox(owner, kRestartOfferMessage, shown, GetStringByID(506), kMbYesNo | kMbIconQuestion) != kIdYes)
        return false;
    if (IsWinNT()) EnableShutdownPrivilege();
    if (g_Restart(EWX_REBOOT)) return true;
    // Refused (on Windows NT without the shutdown privilege): the user restarts Windows himself.
    DWORD error = GetLastError();
    char reason[256], text[kCombined];
    SystemErrorLine(error, reason, sizeof reason);
    DebugLog().PrintLine("ExitWindowsEx (%lu): %s", error, reason);
    FormatMessageArgs(text, sizeof text, GetStringByID(1061), {reason});
    ShowWarning(owner, 1061, text);
    return false;
}
