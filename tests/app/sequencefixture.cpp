#include "sequencefixture.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "app/copydialog.h"
#include "app/res/resource.h"
#include "app/unattended/unattended.h"
#include "infra/environment.h"
#include "infra/filecopy.h"
#include "infra/safeformat.h"
#include "infra/systemerror.h"
#include "infra/textutil.h"
#include "model/controllerinfo.h"
#include "support/scriptedpages.h"
#include "support/testutil.h"
#include "sysconfig/groups.h"
#include "sysconfig/regwrite.h"
#include "sysconfig/services.h"

namespace zevtest {
namespace sequences {

namespace {

// The clean-up program as the cases find it beside the program: a stand-in that is no program,
// so that its start is logged (with its kind and directory) and nothing runs. What a start
// leaves in the Windows directory (the list of a removal, the copy) is removed after the case.
class ClearDexStandIn {
public:
    explicit ClearDexStandIn(const ControllerMachine& machine)
    {
        machine.Medium().Dir().Write("clear.dex", "not a program, but more than 16 bytes");
    }
    ~ClearDexStandIn() { Remove(); }
    ClearDexStandIn(const ClearDexStandIn&) = delete;
    ClearDexStandIn& operator=(const ClearDexStandIn&) = delete;
    static void Remove()
    {
        for (const char* name : {"clear.dex", "_ZEVDEL.TXT"}) DeleteFileA((WindowsDir() + name).c_str());
    }
private:
    static std::string WindowsDir()
    {
        char dir[MAX_PATH] = "";
        UINT n = GetWindowsDirectoryA(dir, sizeof dir);
        return std::string(n > 0 && n < sizeof dir ? dir : "C:\\windows") + "\\";
    }
};

// The sequences run in the shared test prefix: the configuration writer that stands in for the
// real one (which the tests of the own-prefix program check) makes no machine-wide key or
// service. It leaves the controller as the real writer does: the written controller is enabled.
class ConfigurationWriterStandIn {
public:
    ConfigurationWriterStandIn() { SetConfigurationWriter(&Write); }
    ~ConfigurationWriterStandIn() { SetConfigurationWriter(nullptr); }
    ConfigurationWriterStandIn(const ConfigurationWriterStandIn&) = delete;
    ConfigurationWriterStandIn& operator=(const ConfigurationWriterStandIn&) = delete;

private:
    static BOOL Write(HWND)
    {
        CControllerInfo* info = g_ControllerList;
        if (!info || (info->State != StateNew && info->Changed == 0)) return TRUE;
        info->State = StateEnabled;
        if (info->AktController >= 0 && info->AktController < 4) info->CurrentCards[info->AktController].State = StateEnabled;
        return TRUE;
    }
};

// Nor does the driver of a passive controller go into the prefix's drivers folder (the copy
// step, which the script answers like a page, copied no variant to take it from): the driver's
// copy stands in, and succeeds unless a case says otherwise.
class DriverCopierStandIn {
public:
    DriverCopierStandIn() { SetDriverCopier(&Copy); }
    ~DriverCopierStandIn()
    {
        SetDriverCopier(nullptr);
        s_Result = true;
    }
    DriverCopierStandIn(const DriverCopierStandIn&) = delete;
    DriverCopierStandIn& operator=(const DriverCopierStandIn&) = delete;
    static bool s_Result;

private:
    static bool Copy() { return s_Result; }
};
bool DriverCopierStandIn::s_Result = true;

// Nor does it leave a program group in the prefix: the group's own tests run in prefixes of
// their own.
class ProgramGroupMakerStandIn {
public:
    ProgramGroupMakerStandIn() { SetProgramGroupMaker(&Make); }
    ~ProgramGroupMakerStandIn()
    {
        SetProgramGroupMaker(nullptr);
        s_Result = TRUE;
    }
    ProgramGroupMakerStandIn(const ProgramGroupMakerStandIn&) = delete;
    ProgramGroupMakerStandIn& operator=(const ProgramGroupMakerStandIn&) = delete;

    static BOOL s_Result;

private:
    static BOOL Make(HWND) { return s_Result; }
};
BOOL ProgramGroupMakerStandIn::s_Result = TRUE;

}  // namespace

void FailProgramGroupInThisCase() { ProgramGroupMakerStandIn::s_Result = FALSE; }

namespace {

class InstallDirRemoved {
public:
    InstallDirRemoved() { RemoveTree(ScratchInstallDir()); }
    ~InstallDirRemoved() { RemoveTree(ScratchInstallDir()); }
    InstallDirRemoved(const InstallDirRemoved&) = delete;
    InstallDirRemoved& operator=(const InstallDirRemoved&) = delete;
};

std::string BoxText(const Box& box)
{
    if (box.text) return box.text();
    std::string text = box.prefixed ? Message(2119) : "";
    for (size_t i = 0; i < box.messages.size(); ++i) text += (i ? "\n" : "") + Message(box.messages[i]);
    return text;
}

}  // namespace

std::string ScratchInstallDir() { return "C:\\zevtest\\sequences-installed"; }

Box ClearDexNotStarted(unsigned long error, const std::string& program, const std::string& directory)
{
    return {{1070}, false, kIdOk, [error, program, directory] {
                char system[256] = "";
                SystemErrorText(error, system, sizeof system);
                CutTrailingLineBreaks(system);
                std::string reason = system;
                size_t at = reason.find("%1");
                if (at != std::string::npos) reason.replace(at, 2, program);
                char text[1024];
                FormatMessageArgs(text, sizeof text, Message(1070).c_str(), {reason.c_str(), directory.c_str()});
                return std::string(text);
            }};
}

void EnterScratchInstallDir(PageData&) { SetPageEditText(IDC_EDIT_PATH, ScratchInstallDir().c_str()); }

std::string ClearDexStart(int kind, const std::string& directory)
{
    std::string target = directory;
    if (target.empty() || target.back() != '\\') target += '\\';
    // The switches of the kind: the texts of messages 5512, 5508, 5556 and 5515 of the demo
    // table; then the log's (5513), which is open in the cases.
    const char* switches = "";
    switch (kind) {
    case 0: switches = " -list -nodriver"; break;
    case 1: switches = " -list"; break;
    case 3: switches = " -Delete"; break;
    case 5: switches = " -list -Delete -rmdir"; break;
    default: break;
    }
    return "command line: '" + target + "clear.dex " + switches + " -log'";
}

::testing::AssertionResult LoggedInOrder(const std::string& log, const std::vector<std::string>& lineStarts)
{
    std::vector<std::string> lines = SplitLines(log);
    size_t at = 0;
    for (const std::string& start : lineStarts) {
        while (at < lines.size() && lines[at].compare(0, start.size(), start) != 0) ++at;
        if (at == lines.size())
            return ::testing::AssertionFailure() << "no line \"" << start << "...\" (in this order) in:\n" << log;
        ++at;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult NotLogged(const std::string& log, const std::vector<std::string>& parts)
{
    for (const std::string& part : parts)
        if (log.find(part) != std::string::npos)
            return ::testing::AssertionFailure() << "\"" << part << "\" logged in:\n" << log;
    return ::testing::AssertionSuccess();
}

namespace {

// The machine of a case around one run: drive runs the sequence with its user (scripted or
// answered) and returns its result.
void RunInMachine(const SequenceCase& c, const std::function<int()>& drive,
                  const std::function<void(ControllerMachine&)>& setUp,
                  const std::function<void(ControllerMachine&)>& check)
{
    SCOPED_TRACE(c.what);
    ConfigurationWriterStandIn writer;
    DriverCopierStandIn driverCopier;
    ProgramGroupMakerStandIn groupMaker;
    InstallDirRemoved installDir;
    ControllerMachine machine(c.machine.osId, c.machine.setupIni, c.machine.slots);
    ClearDexStandIn clearDex(machine);
    for (int i = 0; i < 4; ++i)
        if (c.machine.installed & (1u << i)) machine.Install(i);
    SetCurrentProgramMode(c.machine.mode);
    ResetPageData();
    if (setUp) setUp(machine);
    size_t logStart = machine.Log().Text().size();
    EXPECT_EQ(c.result, drive());
    std::string log = machine.Log().Text().substr(logStart);
    EXPECT_TRUE(LoggedInOrder(log, c.logged));
    EXPECT_TRUE(NotLogged(log, c.notLogged));
    if (check) check(machine);
}

// The copy of an unattended run in the shared prefix: counted, nothing copied.
int g_EntriesCopied;
int CountCopy(HWND, const CObjEntry*, bool)
{
    ++g_EntriesCopied;
    return CopyDone;
}

}  // namespace

int EntriesCopiedInThisCase() { return g_EntriesCopied; }

void FailDriverCopyInThisCase() { DriverCopierStandIn::s_Result = false; }

void RunAnsweredCase(const SequenceCase& c, const AnswerFile& answers, const std::function<int()>& run,
                     const std::function<void(ControllerMachine&)>& setUp,
                     const std::function<void(ControllerMachine&)>& check, int* exitCode)
{
    g_EntriesCopied = 0;
    EntryCopier copier = SetEntryCopier(CountCopy);
    RunInMachine(c, [&] {
        StartAnswering(answers);
        int result = run();
        int code = UnattendedExitCode(true, result);
        if (exitCode) *exitCode = code;
        StopUnattendedRun();
        return result;
    }, setUp, check);
    SetEntryCopier(copier);
}

void RunCase(const SequenceCase& c, const std::function<int()>& run,
             const std::function<void(ControllerMachine&)>& setUp,
             const std::function<void(ControllerMachine&)>& check)
{
    RunInMachine(c, [&] {
        ScriptedUser user;
        for (const Box& box : c.boxes) user.Answer(box.answer);
        int result;
        {
            ScriptedPages pages;
            for (const Page& page : c.pages) pages.Expect(page.templateNumber, page.result, page.act);
            result = run();
        }
        EXPECT_EQ(c.boxes.size(), user.Boxes().size());
        for (size_t i = 0; i < c.boxes.size() && i < user.Boxes().size(); ++i)
            EXPECT_EQ(BoxText(c.boxes[i]), user.Boxes()[i].text) << "box " << i;
        return result;
    }, setUp, check);
}

StoppedService::StoppedService(const std::string& name) : m_Name(name)
{
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE);
    if (!manager) {
        ADD_FAILURE() << "no service manager: " << GetLastError();
        return;
    }
    SC_HANDLE service = CreateServiceA(manager, m_Name.c_str(), m_Name.c_str(), SERVICE_ALL_ACCESS,
                                       SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                                       "C:\\windows\\system32\\notthere.exe", nullptr, nullptr, nullptr, nullptr,
                                       nullptr);
    if (!service) ADD_FAILURE() << "service " << m_Name << " not created: " << GetLastError();
    if (service) CloseServiceHandle(service);
    CloseServiceHandle(manager);
}

StoppedService::~StoppedService()
{
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    SC_HANDLE service = manager ? OpenServiceA(manager, m_Name.c_str(), DELETE) : nullptr;
    if (service) {
        DeleteService(service);
        CloseServiceHandle(service);
    }
    if (manager) CloseServiceHandle(manager);
}

void MakeServiceErrorMissing()
{
    ServiceGetState("ZEVNoSuchService");
    ASSERT_EQ(SvcMissing, GetServiceLastError());
}

void MakeServiceErrorNone()
{
    const char name[] = "ZEVSequenceTestService";
    StoppedService present(name);
    ServiceGetState(name);
    ASSERT_EQ(SvcNoError, GetServiceLastError());
}

}  // namespace sequences
}  // namespace zevtest
