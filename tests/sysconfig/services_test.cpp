#include <gtest/gtest.h>

#include <string>

#include "infra/systemerror.h"
#include "support/testutil.h"
#include "sysconfig/services.h"

namespace {

const char kService[] = "ZEVTestService";

TEST(ServiceWrappers, InstallQueryStopAndDelete)
{
    zevtest::CapturedLog log;
    ServiceDelete(kService);  // a leftover of an earlier run
    EXPECT_EQ(0u, ServiceGetState(kService));
    EXPECT_EQ(SvcMissing, GetServiceLastError());

    ASSERT_TRUE(ServiceInstall(kService, "ZEV test service", SERVICE_DEMAND_START, SERVICE_WIN32_OWN_PROCESS,
                               "C:\\windows\\system32\\notthere.exe", "ZEV CAPI", nullptr));
    EXPECT_TRUE(log.Contains("Service created"));
    // A second install leaves the service as it is.
    EXPECT_TRUE(ServiceInstall(kService, "other", SERVICE_AUTO_START, SERVICE_WIN32_OWN_PROCESS, "x", nullptr, nullptr));
    EXPECT_TRUE(log.Contains("already installed"));
    EXPECT_EQ(static_cast<DWORD>(SERVICE_STOPPED), ServiceGetState(kService));
    EXPECT_EQ(SvcNoError, GetServiceLastError());

    // Stopping a stopped service: the stop control fails, the state says stopped.
    EXPECT_TRUE(ServiceStartStop(0, kService));
    EXPECT_FALSE(ServiceStartStop(1, kService));  // its program does not exist
    EXPECT_EQ(SvcStartFailed, GetServiceLastError());

    EXPECT_TRUE(ServiceDelete(kService));
    EXPECT_TRUE(log.Contains("Service deleted"));
    EXPECT_FALSE(ServiceDelete(kService));
    EXPECT_EQ(SvcNotStopped, GetServiceLastError());
}

// A call of the service manager that fails leaves the system's error number beside the service
// code: the wrapper logs it with the system's text, and the caller's line names both.
TEST(ServiceWrappers, AFailedCallLogsTheSystemsErrorBesideTheServiceCode)
{
    zevtest::CapturedLog log;
    ServiceDelete(kService);
    auto text = [](DWORD error) {
        char line[256];
        return std::string(SystemErrorLine(error, line, sizeof line));
    };

    EXPECT_EQ(0u, ServiceGetState(kService));
    EXPECT_EQ(SvcMissing, GetServiceLastError());
    EXPECT_EQ(static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST), GetServiceLastSystemError());
    EXPECT_TRUE(log.Contains("OpenService = 1060\n" + text(1060) + "\n")) << log.Text();
    LogServiceFailure("LoadService", kService);
    EXPECT_TRUE(log.Contains(std::string("LoadService ") + kService + " : 2 (Systemfehler 1060: " + text(1060) + ")\n"))
        << log.Text();

    ASSERT_TRUE(ServiceInstall(kService, "ZEV test service", SERVICE_DEMAND_START, SERVICE_WIN32_OWN_PROCESS,
                               "C:\\windows\\system32\\notthere.exe", "ZEV CAPI", nullptr));
    EXPECT_EQ(0u, GetServiceLastSystemError()) << "a wrapper that succeeds leaves no system error";
    EXPECT_FALSE(ServiceStartStop(1, kService));  // its program does not exist
    EXPECT_EQ(SvcStartFailed, GetServiceLastError());
    DWORD startError = GetServiceLastSystemError();
    EXPECT_NE(0u, startError);
    EXPECT_TRUE(log.Contains("StartService = " + std::to_string(startError) + "\n" + text(startError) + "\n"))
        << log.Text();
    LogServiceFailure("Treiber", kService);
    EXPECT_TRUE(log.Contains(std::string("Treiber ") + kService + " : 6 (Systemfehler " + std::to_string(startError)))
        << log.Text();
    EXPECT_TRUE(ServiceDelete(kService));
    // Without a system error behind it the line keeps its plain form.
    LogServiceFailure("Treiber", kService);
    EXPECT_TRUE(log.Contains(std::string("Treiber ") + kService + " : 0\n")) << log.Text();
}

}  // namespace
