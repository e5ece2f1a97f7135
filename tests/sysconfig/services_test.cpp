#include <gtest/gtest.h>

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

}  // namespace
