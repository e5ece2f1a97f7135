// The probe of the serial ports COM1 to COM4, against ports of the test prefix pointed at real
// devices and files (see support/scratchcomports.h for what Wine answers).
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "infra/environment.h"
#include "model/comports.h"
#include "model/controllerinfo.h"
#include "support/scratchcomports.h"
#include "support/testmedium.h"

using zevtest::ScratchComPorts;
using zevtest::ScratchDir;

namespace {

// A port that cannot be opened is in use if it exists but refuses access or is held by another
// handle, and missing if nothing answers under its name.
TEST(ComPorts, ProbeTellsWhetherAPortOpensIsHeldOrMissing)
{
    ScratchComPorts ports;
    ScratchDir dir;
    dir.Write("held", "a port another handle holds");
    dir.Write("free", "a port nobody holds");
    // Share mode 0 makes every further open of this file fail for as long as the handle exists,
    // which imitates a serial port that another program has opened.
    HANDLE held = CreateFileA(dir.File("held").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    // A row has either a file or a device: a windowsFile that is not empty takes precedence, and
    // device is then null.
    const struct { const char* what; std::string windowsFile; const char* device; ComPortState state; } cases[] = {
        {"a device that opens", "", ScratchComPorts::kOpens, ComPortAvailable},
        {"access denied", "", ScratchComPorts::kAccessDenied, ComPortInUse},
        {"a device no driver serves", "", ScratchComPorts::kNoDevice, ComPortMissing},
        {"held without sharing", dir.File("held"), nullptr, ComPortInUse},
        {"not held", dir.File("free"), nullptr, ComPortAvailable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All four ports get the target before the first probe, so each port number is tried in
        // each state.
        for (int port = 1; port <= 4; ++port) {
            if (!c.windowsFile.empty())
                ASSERT_TRUE(ports.PointAtFile(port, c.windowsFile));
            else
                ASSERT_TRUE(ports.Point(port, c.device));
        }
        for (int port = 1; port <= 4; ++port) EXPECT_EQ(c.state, ProbeComPort(port)) << port;
    }
    // Closed only after the last row, since the "held" case depends on the open handle.
    CloseHandle(held);
    // Numbers outside 1 to 4 count as missing, directly below and directly above the range.
    EXPECT_EQ(ComPortMissing, ProbeComPort(0));
    EXPECT_EQ(ComPortMissing, ProbeComPort(5));
}

// A port in use does not count as available. The one port that opens stands last in one row and
// first in another, so a search that skips either end fails.
TEST(ComPorts, AnyPortThatOpensMakesThemAvailable)
{
    const struct { const char* targets[4]; bool available; } cases[] = {
        {{ScratchComPorts::kNoDevice, ScratchComPorts::kNoDevice, ScratchComPorts::kNoDevice, ScratchComPorts::kNoDevice}, false},
        {{ScratchComPorts::kAccessDenied, ScratchComPorts::kAccessDenied, ScratchComPorts::kNoDevice,
          ScratchComPorts::kAccessDenied}, false},
        {{ScratchComPorts::kNoDevice, ScratchComPorts::kNoDevice, ScratchComPorts::kNoDevice, ScratchComPorts::kOpens}, true},
        {{ScratchComPorts::kOpens, ScratchComPorts::kNoDevice, ScratchComPorts::kNoDevice, ScratchComPorts::kNoDevice}, true},
    };
    // Shared by the rows; nothing carries over, because each row points all four ports anew.
    ScratchComPorts ports;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.targets[0]) + " " + c.targets[3]);
        for (int port = 1; port <= 4; ++port) ASSERT_TRUE(ports.Point(port, c.targets[port - 1]));
        EXPECT_EQ(c.available, IsComPortAvailable());
    }
}

TEST(ComPorts, TheSerialLinkNeedsAPortThatOpens)
{
    zevtest::VendorLibraries libraries;
    zevtest::Simulation simulation("[Config]\r\nRegistry=0\r\n");   // no controller configured
    ScratchComPorts ports;
    for (bool opens : {false, true}) {
        SCOPED_TRACE(opens);
        // Only COM3 changes between the two rounds, so the different results come from this port.
        // The refused access comes first and must end in the error 2123.
        ASSERT_TRUE(ports.Point(3, opens ? ScratchComPorts::kOpens : ScratchComPorts::kAccessDenied));
        zevtest::TestMedium medium(WinNT40, "[Setup]\r\nOS=winnt\r\nDriver=sys\r\nCardType=GSMserial\r\n"
                                            "Sections=Programs\r\n[Programs]\r\nreadme.wri=,1,0,0,0,0,0,10\r\n");
        SetCurrentProgramMode(KonfigMode);   // no rights needed
        CControllerInfo& info = medium.Info();
        // The qualified name calls the base class's version directly: it reads setup.ini without
        // anything CControllerInfo does in a version of its own. InitCurrentCards is then called
        // as a separate step, so its result can be checked alone.
        ASSERT_TRUE(info.CIniInfo::GetInformation(medium.IniPath().c_str()));
        EXPECT_EQ(opens ? TRUE : FALSE, info.InitCurrentCards(nullptr));
        EXPECT_EQ(opens ? 0 : 2123, info.GetErrorID());
    }
}

}  // namespace
