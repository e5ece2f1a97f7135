#include "sysconfig/progman.h"

#include <windows.h>
#include <ddeml.h>

#include <cstring>
#include <string>

#include "infra/debugfile.h"
#include "infra/journal.h"
#include "infra/msglookup.h"
#include "infra/textutil.h"
#include "sysconfig/grouptext.h"

namespace {

// Both limits are in milliseconds. The transactions are synchronous, so the caller is blocked for
// up to this long.
const DWORD kExecuteTimeout = 1000;
const DWORD kRequestTimeout = 5000;

// The client answers no transaction of its own.
HDDEDATA CALLBACK IgnoreTransactions(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) { return nullptr; }

// One DDE conversation with the Program Manager: the client instance and, when it came up, the
// conversation; both ended when the object goes out of scope.
class ProgmanConversation {
public:
    ProgmanConversation()
    {
        if (DdeInitializeA(&m_Instance, IgnoreTransactions, APPCMD_CLIENTONLY | CBF_FAIL_ALLSVRXACTIONS, 0) !=
            DMLERR_NO_ERROR) {
            // Zero tells the destructor that there is no instance to uninitialize.
            m_Instance = 0;
            return;
        }
        HSZ name = DdeCreateStringHandleA(m_Instance, GetStringByID(5548), CP_WINANSI);
        if (!name) return;
        m_Conversation = DdeConnect(m_Instance, name, name, nullptr);
        // The handle is needed only for connecting and is freed whether or not the connection came
        // up.
        DdeFreeStringHandle(m_Instance, name);
    }
    ~ProgmanConversation()
    {
        // The conversation belongs to the instance, so it has to end first.
        if (m_Conversation) DdeDisconnect(m_Conversation);
        if (m_Instance) DdeUninitialize(m_Instance);
    }
    // A copy would disconnect and uninitialize the same handles a second time.
    ProgmanConversation(const ProgmanConversation&) = delete;
    ProgmanConversation& operator=(const ProgmanConversation&) = delete;

    DWORD Instance() const { return m_Instance; }
    HCONV Conversation() const { return m_Conversation; }
    explicit operator bool() const { return m_Conversation != nullptr; }

private:
    DWORD m_Instance = 0;
    HCONV m_Conversation = nullptr;
};

// Builds a command from message id and sends it; false when it cannot be built (logged).
bool SendCommand(unsigned id, std::initializer_list<FormatArg> args)
{
    char command[kProgmanCommandSize];
    if (!BuildProgmanCommand(command, GetStringByID(id), args)) {
        DebugLog().PrintLine("Progman: Befehl %u nicht gesendet (Anf\xFChrungszeichen oder zu lang)", id);
        return false;
    }
    return ProgmanExecute(command);
}

// Keeps the low 16 bits as an unsigned number: 3 stays 3, while -1 becomes 65535.
int AsShort(int number) { return static_cast<int>(static_cast<unsigned short>(number)); }

}  // namespace

bool ProgmanExecute(const char* command)
{
    DebugLog().PrintLine("ProgmanExecute '%s'", command ? command : "");
    ProgmanConversation progman;
    if (!progman) {
        DebugLog().PrintLine("ProgmanExecute: keine DDE-Verbindung zu '%s'", GetStringByID(5548));
        return false;
    }
    const char* text = command ? command : "";
    // An execute transaction carries the command as its data, closing zero included, and takes
    // neither an item name nor a clipboard format. Its result is only a success flag, not a data
    // handle to free.
    HDDEDATA result = DdeClientTransaction(reinterpret_cast<LPBYTE>(const_cast<char*>(text)),
                                           static_cast<DWORD>(strlen(text) + 1), progman.Conversation(), nullptr, 0,
                                           XTYP_EXECUTE, kExecuteTimeout, nullptr);
    if (!result) {
        // The error code is kept per instance, so it is read while progman is still alive.
        DebugLog().PrintLine("ProgmanExecute: abgelehnt (%u)", DdeGetLastError(progman.Instance()));
        return false;
    }
    return true;
}

int ProgmanGetItemCount(const char* group)
{
    DebugLog().PrintLine("ProgmanGetItemCount '%s'", group ? group : "");
    ProgmanConversation progman;
    if (!progman) return 0;
    HSZ item = DdeCreateStringHandleA(progman.Instance(), group ? group : "", CP_WINANSI);
    if (!item) return -1;
    HDDEDATA data = DdeClientTransaction(nullptr, 0, progman.Conversation(), item, CF_TEXT, XTYP_REQUEST,
                                         kRequestTimeout, nullptr);
    // The request has finished by now, so the item name can go before the answer is read.
    DdeFreeStringHandle(progman.Instance(), item);
    int count = -1;
    if (data) {
        DWORD length = 0;
        const char* answer = reinterpret_cast<const char*>(DdeAccessData(data, &length));
        if (answer) {
            // The parser gets the length of the data block and so stays inside it even if the
            // answer has no closing zero.
            count = ParseProgmanItemCount(answer, length);
            DdeUnaccessData(data);
        }
        // The data handle of a synchronous request belongs to the client, so it is freed even when
        // its contents could not be accessed.
        DdeFreeDataHandle(data);
    }
    DebugLog().PrintLine("ProgmanGetItemCount: %d", count);
    return count;
}

namespace {

// The group that the items added go into: the one created or shown last.
std::string g_CurrentGroup;

}  // namespace

bool ProgmanCreateGroup(const char* name, const char* groupFile)
{
    g_CurrentGroup = name ? name : "";
    // A group that the Program Manager does not know (it cannot tell its items) is new: an undo
    // removes it. An existing group is only shown by this command, and stays.
    if (JournalIsActive() && !IsBlank(name) && ProgmanGetItemCount(name) < 0 && !JournalRecordProgmanGroup(name))
        return false;
    if (!IsBlank(groupFile)) return SendCommand(5541, {name, groupFile});
    return SendCommand(5542, {name});
}

bool ProgmanDeleteGroup(const char* name)
{
    if (!name || !*name) return ProgmanExecute("");
    return SendCommand(5543, {name});
}

bool ProgmanShowGroup(const char* name, int showCommand)
{
    g_CurrentGroup = name ? name : "";
    if (!name || !*name) return ProgmanExecute("");
    return SendCommand(5544, {name, AsShort(showCommand)});
}

bool ProgmanAddItem(const char* commandLine, const char* itemName, const char* iconFile, int iconIndex)
{
    if (!IsBlank(itemName) && !g_CurrentGroup.empty() && !JournalRecordProgmanItem(g_CurrentGroup.c_str(), itemName))
        return false;
    if (!IsBlank(iconFile)) return SendCommand(5545, {commandLine, itemName, iconFile, AsShort(iconIndex)});
    return SendCommand(5546, {commandLine, itemName});
}

bool ProgmanDeleteItem(const char* name)
{
    if (!name || !*name) return ProgmanExecute("");
    return SendCommand(5547, {name});
}
