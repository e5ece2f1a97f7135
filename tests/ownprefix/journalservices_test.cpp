// The services in a journalled run: a service that the run makes, starts, stops or removes is
// given back by the undo as it was, its configuration and its registry key included. Services
// are machine-wide: in a prefix of their own.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "infra/environment.h"
#include "infra/journal.h"
#include "support/regtree.h"
#include "support/scratchkey.h"
#include "support/standinservices.h"
#include "support/testmedium.h"
#include "support/testutil.h"
#include "sysconfig/journalundo.h"
#include "sysconfig/services.h"

namespace {

const char kServicesKey[] = "SYSTEM\\CurrentControlSet\\Services\\";

// The strings are copies, so a snapshot stays valid after the query buffer is gone. Two default
// snapshots compare equal, so a test must first check that its "before" snapshot was really read.
struct Configuration {
    DWORD type = 0, start = 0, errorControl = 0;
    std::string binaryPath, group, dependencies, displayName;
    bool operator==(const Configuration& o) const
    {
        return type == o.type && start == o.start && errorControl == o.errorControl && binaryPath == o.binaryPath &&
               group == o.group && dependencies == o.dependencies && displayName == o.displayName;
    }
};

// Gives a default Configuration when the manager, the service or the query fails; the caller gets
// no separate error.
Configuration ConfigurationOf(const std::string& name)
{
    Configuration config;
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    SC_HANDLE service = manager ? OpenServiceA(manager, name.c_str(), SERVICE_QUERY_CONFIG) : nullptr;
    // Receives the structure and also the strings its pointers refer to, hence far more than the
    // structure's size.
    std::vector<BYTE> buffer(8192);
    auto* query = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer.data());
    DWORD needed = 0;
    if (service && QueryServiceConfigA(service, query, static_cast<DWORD>(buffer.size()), &needed)) {
        config.type = query->dwServiceType;
        config.start = query->dwStartType;
        config.errorControl = query->dwErrorControl;
        config.binaryPath = query->lpBinaryPathName ? query->lpBinaryPathName : "";
        config.group = query->lpLoadOrderGroup ? query->lpLoadOrderGroup : "";
        // The list is a run of terminated strings ended by an empty one: "A\0B\0\0" becomes
        // "A;B;", and a null or empty list adds nothing.
        for (const char* d = query->lpDependencies; d && *d; d += strlen(d) + 1) config.dependencies += std::string(d) + ";";
        config.displayName = query->lpDisplayName ? query->lpDisplayName : "";
    }
    // A handle left open would delay the removal of a service marked for deletion, and one test
    // deletes the service after reading it here.
    if (service) CloseServiceHandle(service);
    if (manager) CloseServiceHandle(manager);
    return config;
}

class JournalledServices : public ::testing::Test {
protected:
    JournalledServices() : medium(WinNT40), windows("journal-services-windows")
    {
        zevtest::CopyStandin("r3cbase.sys", zevtest::SystemDirectory() + "\\drivers");
        zevtest::CopyStandin("zevlsvc.exe", zevtest::SystemDirectory());
    }
    // Runs before the members are destroyed, so the journal is reset while the scratch directory
    // still exists, also when an ASSERT ended the test early.
    ~JournalledServices() override { JournalReset(); }
    // The scratch path ends with a backslash, which is cut here because Undo() adds its own.
    std::string WindowsDir() const { return windows.Path().substr(0, windows.Path().size() - 1); }
    // Closes the journal first, then undoes it from its file by path. EXPECT is used because
    // ASSERT cannot stand in a function that returns a value.
    UndoOutcome Undo()
    {
        EXPECT_TRUE(JournalCloseForUndo());
        return UndoJournal((WindowsDir() + "\\" + kJournalFileName).c_str());
    }

    zevtest::TestMedium medium;
    zevtest::ScratchDir windows;
};

TEST_F(JournalledServices, AServiceTheRunMadeAndStartedIsGoneAfterTheUndo)
{
    JournalBeginRun(WindowsDir().c_str(), WinNT40);
    ASSERT_TRUE(ServiceInstall("r3cbase", "ZEV ISDN-Controller", SERVICE_DEMAND_START, SERVICE_KERNEL_DRIVER,
                               "\\SystemRoot\\System32\\drivers\\r3cbase.sys", "ZEV CAPI", nullptr));
    ASSERT_TRUE(ServiceStartStop(1, "r3cbase"));
    ASSERT_EQ(static_cast<DWORD>(SERVICE_RUNNING), zevtest::ServiceStateOf("r3cbase"));
    UndoOutcome outcome = Undo();
    EXPECT_TRUE(outcome.Complete()) << ::testing::PrintToString(outcome.notUndone);
    // One change for the install and one for the start.
    EXPECT_EQ(2u, outcome.undone);
    // Service states start at 1 (stopped), so 0 tells a missing service from a stopped one.
    EXPECT_EQ(0u, zevtest::ServiceStateOf("r3cbase"));
    EXPECT_TRUE(zevtest::RegistryTree(HKEY_LOCAL_MACHINE, std::string(kServicesKey) + "r3cbase").empty());
}

TEST_F(JournalledServices, AServiceTheRunRemovedComesBackWithItsConfigurationItsKeyAndRunning)
{
    ASSERT_TRUE(zevtest::CreateDriverService("r3cbase", "r3cbase.sys"));
    const std::string key = std::string(kServicesKey) + "r3cbase";
    // A nested key and an extra value that creating the service anew would not produce, so they
    // return only if the undo restores the key's whole tree.
    ASSERT_TRUE(zevtest::SetDwordValue(key + "\\Kept\\Deeper", "Number", 10));
    ASSERT_TRUE(zevtest::SetTextValue(key, "Remark", "kept with the service"));
    ASSERT_TRUE(zevtest::StartNamedService("r3cbase"));
    Configuration before = ConfigurationOf("r3cbase");
    std::vector<std::string> keyBefore = zevtest::RegistryTree(HKEY_LOCAL_MACHINE, key);
    ASSERT_FALSE(before.binaryPath.empty());

    JournalBeginRun(WindowsDir().c_str(), WinNT40);
    ASSERT_TRUE(ServiceDelete("r3cbase"));
    ASSERT_EQ(0u, zevtest::ServiceStateOf("r3cbase"));
    UndoOutcome outcome = Undo();
    EXPECT_TRUE(outcome.Complete()) << ::testing::PrintToString(outcome.notUndone);
    EXPECT_TRUE(before == ConfigurationOf("r3cbase")) << ConfigurationOf("r3cbase").binaryPath;
    EXPECT_EQ(keyBefore, zevtest::RegistryTree(HKEY_LOCAL_MACHINE, key));
    EXPECT_EQ(static_cast<DWORD>(SERVICE_RUNNING), zevtest::ServiceStateOf("r3cbase"));
    zevtest::RemoveService("r3cbase");
}

TEST_F(JournalledServices, AServiceTheRunStoppedRunsAgainAfterTheUndo)
{
    ASSERT_TRUE(zevtest::CreateDriverService("r3cbase", "r3cbase.sys"));
    ASSERT_TRUE(zevtest::StartNamedService("r3cbase"));
    // The run begins after the start, so the stop is the only change for the undo to reverse.
    JournalBeginRun(WindowsDir().c_str(), WinNT40);
    ASSERT_TRUE(ServiceStartStop(0, "r3cbase"));
    // Stopping a stopped service again is no change.
    ASSERT_TRUE(ServiceStartStop(0, "r3cbase"));
    EXPECT_EQ(1u, JournalChangeCount());
    UndoOutcome outcome = Undo();
    EXPECT_TRUE(outcome.Complete());
    EXPECT_EQ(static_cast<DWORD>(SERVICE_RUNNING), zevtest::ServiceStateOf("r3cbase"));
    zevtest::RemoveService("r3cbase");
}

}  // namespace
