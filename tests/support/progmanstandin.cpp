/*
 * Runs a DDE server on a thread of its own that plays Program Manager under a given service name.
 * The constructor returns only after the server has reported its start or the wait has timed out;
 * from then on clients' commands and requests arrive as DDEML callbacks on the server thread. They
 * are recorded there and answered from lists that the test fills from its own thread, with m_Lock
 * guarding both sides. Stopping asks the thread to take down its DDE instance and waits for its
 * end, so the object outlives each callback.
 */
#include "support/progmanstandin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace zevtest {

namespace {

const DWORD kStartTimeoutMs = 5000;
const UINT kStopMessage = WM_APP + 1;

// The DDEML callback has no user pointer; it runs on the server thread that made the instance,
// and each server thread serves one stand-in.
std::mutex g_ServingLock;
std::map<DWORD, ProgmanStandIn*> g_Serving;  // by server thread id

ProgmanStandIn* ServedByThisThread()
{
    std::lock_guard<std::mutex> guard(g_ServingLock);
    auto found = g_Serving.find(GetCurrentThreadId());
    return found == g_Serving.end() ? nullptr : found->second;
}

void SetServedByThisThread(ProgmanStandIn* standIn)
{
    std::lock_guard<std::mutex> guard(g_ServingLock);
    if (standIn)
        g_Serving[GetCurrentThreadId()] = standIn;
    else
        g_Serving.erase(GetCurrentThreadId());
}

bool SameNoCase(const std::string& a, const std::string& b)
{
    // The sizes are compared first, as _strnicmp alone would accept a longer b that merely begins
    // with a.
    return a.size() == b.size() && _strnicmp(a.c_str(), b.c_str(), a.size()) == 0;
}

}  // namespace

// The process id keeps test programs that run at the same time from answering each other's
// clients.
std::string ProgmanStandIn::UniqueServiceName() { return "ZEVPMTEST" + std::to_string(GetCurrentProcessId()); }

ProgmanStandIn::ProgmanStandIn(const std::string& serviceName) : m_ServiceName(serviceName)
{
    // A manual-reset event that starts unsignalled; it stays set once the thread has reported.
    m_Started = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_Thread = CreateThread(nullptr, 0, &ProgmanStandIn::ThreadEntry, this, 0, &m_ThreadId);
    if (!m_Thread) {
        ADD_FAILURE() << "the Program Manager stand-in \"" << serviceName << "\" got no thread";
        return;
    }
    bool signalled = WaitForSingleObject(m_Started, kStartTimeoutMs) == WAIT_OBJECT_0;
    // m_StartedOk has a meaning only after the event: the thread writes it before it signals.
    if (!signalled || !m_StartedOk) {
        ADD_FAILURE() << "the Program Manager stand-in \"" << serviceName << "\" did not come up"
                      << (signalled ? " (DDE instance or name registration failed)" : " within 5 s");
        // Joins the thread and clears m_Thread, so the destructor's own call returns at once.
        Stop();
    }
}

ProgmanStandIn::~ProgmanStandIn()
{
    Stop();
    // Closed after the thread has ended, because the thread signals this event.
    CloseHandle(m_Started);
}

void ProgmanStandIn::Stop()
{
    if (!m_Thread) return;
    // The DDE instance belongs to the server thread: it ends it itself when asked. The message
    // wakes its loop; the flag covers a thread that has not reached the loop yet.
    m_StopAsked = true;
    // The post is repeated every 50 ms because PostThreadMessageA fails while the thread has no
    // message queue yet.
    while (WaitForSingleObject(m_Thread, 0) == WAIT_TIMEOUT) {
        PostThreadMessageA(m_ThreadId, kStopMessage, 0, 0);
        if (WaitForSingleObject(m_Thread, 50) == WAIT_OBJECT_0) break;
    }
    CloseHandle(m_Thread);
    m_Thread = nullptr;
}

DWORD WINAPI ProgmanStandIn::ThreadEntry(void* self)
{
    auto standIn = static_cast<ProgmanStandIn*>(self);
    SetServedByThisThread(standIn);
    standIn->Serve();
    SetServedByThisThread(nullptr);
    return 0;
}

void ProgmanStandIn::ReportStarted(bool started)
{
    m_StartedOk = started;
    SetEvent(m_Started);
}

void ProgmanStandIn::Serve()
{
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue, before anyone posts
    // With these flags DDEML itself refuses pokes and advise loops and sends no registration
    // notices, so the callback need not handle them.
    if (DdeInitializeA(&m_Instance, &ProgmanStandIn::CallbackEntry,
                       APPCLASS_STANDARD | CBF_SKIP_REGISTRATIONS | CBF_SKIP_UNREGISTRATIONS | CBF_FAIL_POKES |
                           CBF_FAIL_ADVISES,
                       0) != DMLERR_NO_ERROR) {
        ReportStarted(false);
        return;
    }
    m_Name = DdeCreateStringHandleA(m_Instance, m_ServiceName.c_str(), CP_WINANSI);
    // Each failure undoes what was made so far before it is reported, and the thread then ends
    // without entering the loop.
    if (!m_Name || !DdeNameService(m_Instance, m_Name, nullptr, DNS_REGISTER)) {
        if (m_Name) DdeFreeStringHandle(m_Instance, m_Name);
        DdeUninitialize(m_Instance);
        ReportStarted(false);
        return;
    }
    ReportStarted(true);
    // DDEML delivers its transactions through window messages of this thread, so no callback comes
    // unless this loop runs. GetMessageA gives 0 for WM_QUIT and -1 for an error; both end it.
    while (!m_StopAsked && GetMessageA(&message, nullptr, 0, 0) > 0) {
        // A posted thread message has no window, so a window's message with the same number does
        // not stop the server.
        if (!message.hwnd && message.message == kStopMessage) break;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    // Must run on this thread, which made the instance; the handle is freed before the instance it
    // belongs to.
    DdeNameService(m_Instance, m_Name, nullptr, DNS_UNREGISTER);
    DdeFreeStringHandle(m_Instance, m_Name);
    DdeUninitialize(m_Instance);
    m_Name = nullptr;
    m_Instance = 0;
}

HDDEDATA CALLBACK ProgmanStandIn::CallbackEntry(UINT type, UINT format, HCONV, HSZ topic, HSZ name, HDDEDATA data,
                                                ULONG_PTR, ULONG_PTR)
{
    ProgmanStandIn* standIn = ServedByThisThread();
    return standIn ? standIn->Callback(type, format, topic, name, data) : nullptr;
}

// DdeCmpStringHandles gives 0 for equal names and ignores case.
bool ProgmanStandIn::IsOurName(HSZ name) const { return name && DdeCmpStringHandles(name, m_Name) == 0; }

HDDEDATA ProgmanStandIn::Callback(UINT type, UINT format, HSZ topic, HSZ name, HDDEDATA data)
{
    switch (type) {
    case XTYP_CONNECT:  // topic, service
        // The service name doubles as the topic: a client must give it for both. A non-zero result
        // accepts the conversation.
        return reinterpret_cast<HDDEDATA>(static_cast<ULONG_PTR>(IsOurName(topic) && IsOurName(name)));
    case XTYP_EXECUTE:
        return OnExecute(data);
    case XTYP_REQUEST:  // topic, item
        return OnRequest(format, name);
    default:
        return nullptr;
    }
}

HDDEDATA ProgmanStandIn::OnExecute(HDDEDATA data)
{
    DWORD size = 0;
    const BYTE* bytes = DdeAccessData(data, &size);
    std::string command;
    if (bytes) {
        const char* text = reinterpret_cast<const char*>(bytes);
        // The text ends at its null or at the end of the data, whichever comes first: "[A]" and a
        // null in a block of 16 bytes is stored as 3 characters.
        command.assign(text, strnlen(text, size));
        DdeUnaccessData(data);
    }
    std::lock_guard<std::mutex> guard(m_Lock);
    // Recorded before the refusals are checked, so Commands also lists the refused ones. Data that
    // cannot be accessed counts as an empty command.
    m_Commands.push_back(command);
    for (const std::string& part : m_Refused)
        if (command.find(part) != std::string::npos) return reinterpret_cast<HDDEDATA>(DDE_FNOTPROCESSED);
    return reinterpret_cast<HDDEDATA>(DDE_FACK);
}

HDDEDATA ProgmanStandIn::OnRequest(UINT format, HSZ item)
{
    char name[256] = "";
    DdeQueryStringA(m_Instance, item, name, sizeof name, CP_WINANSI);
    std::string bytes;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        // Requests that get no answer are recorded too.
        m_Requests.push_back(name);
        // Searched from the back, so the latest answer given for an item replaces earlier ones.
        auto answer = m_Answers.rbegin();
        while (answer != m_Answers.rend() && !SameNoCase(answer->item, name)) ++answer;
        if (format != CF_TEXT || answer == m_Answers.rend()) return nullptr;
        bytes = answer->bytes;
    }
    // DDEML copies the bytes into the new handle, so the local string may end here.
    return DdeCreateDataHandle(m_Instance, reinterpret_cast<BYTE*>(&bytes[0]), static_cast<DWORD>(bytes.size()), 0,
                               item, CF_TEXT, 0);
}

// Matches any part of a command, case included, and applies to commands that arrive after the
// call.
void ProgmanStandIn::RefuseCommandsContaining(const std::string& part)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Refused.push_back(part);
}

void ProgmanStandIn::AnswerRequest(const std::string& item, const std::string& text)
{
    // The size takes in the terminating null that CF_TEXT data carries: "ab" is sent as 3 bytes.
    // AnswerRequestWithBytes adds nothing, so it can send data without one.
    AnswerRequestWithBytes(item, std::string(text.c_str(), text.size() + 1));
}

void ProgmanStandIn::AnswerRequestWithBytes(const std::string& item, const std::string& bytes)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Answers.push_back({item, bytes});
}

// Returns a copy made under the lock, since the server thread may add to the list at any time.
std::vector<std::string> ProgmanStandIn::Commands() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Commands;
}

std::vector<std::string> ProgmanStandIn::Requests() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Requests;
}

}  // namespace zevtest
