#pragma once
// A scripted Program Manager for tests: a DDE server (DDEML) on a thread of its own, registered
// under a service name the test chooses. Tests point the program's DDE service name at it, so
// that the prefix's own Program Manager of Wine (service "PROGMAN") is never reached.
//
// It accepts a conversation whose service and topic are both that name, records every execute
// command in order and acknowledges it (or refuses it by rule), and answers requests in CF_TEXT
// from a script. Item names are compared without regard to case, as DDE compares its names.

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace zevtest {

class ProgmanStandIn {
public:
    // A service name of this process's own ("ZEVPMTEST" and the process id): the test programs
    // run side by side in one prefix, and DDE connects to whichever server of a name answers first.
    static std::string UniqueServiceName();

    // Starts the server thread and waits until the service name is registered; a server that
    // does not come up within 5 seconds fails the test (Running() is then false).
    explicit ProgmanStandIn(const std::string& serviceName);
    ~ProgmanStandIn();  // Stop()
    ProgmanStandIn(const ProgmanStandIn&) = delete;
    ProgmanStandIn& operator=(const ProgmanStandIn&) = delete;

    // "The Program Manager went away": unregisters the name, ends the DDE instance and joins the
    // thread. Later connections find no server. Calling it twice is harmless.
    void Stop();
    bool Running() const { return m_Thread != nullptr; }

    // Execute commands that contain this text are answered DDE_FNOTPROCESSED (still recorded).
    void RefuseCommandsContaining(const std::string& part);
    // A request for the item is answered with the text and its terminating zero, in CF_TEXT.
    void AnswerRequest(const std::string& item, const std::string& text);
    // ... or with exactly these bytes (no terminating zero added): a malformed answer.
    void AnswerRequestWithBytes(const std::string& item, const std::string& bytes);
    // A request for an item without a script is answered with no data.

    // The execute command texts received so far (up to the first zero of each), in order.
    std::vector<std::string> Commands() const;
    // The item names of the requests received so far, in order.
    std::vector<std::string> Requests() const;

private:
    struct ScriptedAnswer {
        std::string item, bytes;
    };
    static DWORD WINAPI ThreadEntry(void* self);
    void Serve();
    void ReportStarted(bool started);
    HDDEDATA Callback(UINT type, UINT format, HSZ topic, HSZ name, HDDEDATA data);
    HDDEDATA OnExecute(HDDEDATA data);
    HDDEDATA OnRequest(UINT format, HSZ item);
    bool IsOurName(HSZ name) const;
    static HDDEDATA CALLBACK CallbackEntry(UINT type, UINT format, HCONV, HSZ topic, HSZ name, HDDEDATA data,
                                           ULONG_PTR, ULONG_PTR);

    std::string m_ServiceName;
    HANDLE m_Thread = nullptr;
    DWORD m_ThreadId = 0;
    HANDLE m_Started = nullptr;  // set by the server thread once it serves (or failed to)
    std::atomic<bool> m_StartedOk{false};
    std::atomic<bool> m_StopAsked{false};
    DWORD m_Instance = 0;        // used on the server thread only
    HSZ m_Name = nullptr;

    mutable std::mutex m_Lock;   // guards what the test and the server thread share below
    std::vector<std::string> m_Commands, m_Requests, m_Refused;
    std::vector<ScriptedAnswer> m_Answers;
};

}  // namespace zevtest
