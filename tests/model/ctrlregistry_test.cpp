// The registry questions about the controllers, against the real registry of the test prefix.
// Each test works on its own scratch key; tests that need the fixed paths of the message table
// make exactly those keys and remove them again.
#include "model/ctrlregistry.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "infra/environment.h"
#include "infra/msglookup.h"
#include "model/controllerinfo.h"
#include "registry/regaccess.h"
#include "support/regscratch.h"
#include "support/scratchkey.h"
#include "support/testmedium.h"

using zevtest::FixedKey;
using zevtest::ScratchKey;
using zevtest::SetDwordValue;
using zevtest::SetRawValue;
using zevtest::SetTextValue;
using zevtest::TestMedium;

namespace {

// Controller types of the type table: an active PCI card, a passive PCI card, the serial link.
const int kActiveType = 36;
const int kPassiveType = 27;
const int kSerialType = 90;

// Copies the table text into a std::string, so a test can keep and join several texts whatever
// later lookups do.
std::string Msg(unsigned id) { return GetStringByID(id); }
std::string Join(const std::string& a, const std::string& b) { return a + "\\" + b; }
// The explicit size keeps embedded zero bytes: "4\0" with size 2 yields the digit and its
// terminator, as a text value is stored in the registry.
std::string Bytes(const char* data, size_t size) { return std::string(data, size); }

class CtrlRegistry : public ::testing::Test {
protected:
    // Runs after the locals of the test body are gone but before the fixture destroys scratch, so
    // the cached read and write keys are closed before the scratch key goes away.
    void TearDown() override
    {
        RegCloseWriteKey();
        RegCloseReadKey();
    }
    ScratchKey scratch;
};

// The controller index counts from 0 while the subkey name counts from 1, so index 1 reads the
// subkey "2" below RegSoft. Slot 1 holds an active card and slot 2 a passive one, which sends the
// same call down two different paths.
TEST_F(CtrlRegistry, CtrlValueReadsTheControllersSubkey)
{
    TestMedium medium(WinNT40);
    CControllerInfo& info = medium.Info();
    strcpy(info.RegSoft, scratch.Path().c_str());
    info.CurrentCards[1].typ = kActiveType;
    info.CurrentCards[2].typ = kPassiveType;
    ASSERT_TRUE(SetTextValue(scratch.Path("2"), "Serial", "4711"));

    char out[256] = "junk";
    EXPECT_TRUE(RegGetCtrlValue(1, "Serial", out));
    EXPECT_STREQ("4711", out);
    // Refilled so that the empty result below proves a missing value clears the buffer, although
    // the call still reports success.
    strcpy(out, "junk");
    EXPECT_TRUE(RegGetCtrlValue(1, "Absent", out));
    EXPECT_STREQ("", out);

    // From here on the buffer must stay as it is: a passive card, a blank value name and a refused
    // index all return without writing to it.
    strcpy(out, "keep");
    EXPECT_TRUE(RegGetCtrlValue(2, "Serial", out)) << "passive controllers: true, nothing read";
    EXPECT_STREQ("keep", out);
    EXPECT_FALSE(RegGetCtrlValue(1, " ", out));
    EXPECT_FALSE(RegGetCtrlValue(1, "Serial", nullptr));
    EXPECT_FALSE(RegGetCtrlValue(4, "Serial", out));
    EXPECT_FALSE(RegGetCtrlValue(-1, "Serial", out));
    EXPECT_STREQ("keep", out);
}

// Slot 0 holds an active card, the kind that is read on Windows NT, so the refusal can only come
// from the operating system.
TEST_F(CtrlRegistry, CtrlValueOnlyOnWindowsNT)
{
    TestMedium medium(Win98, zevtest::Win95SetupIni());
    medium.Info().CurrentCards[0].typ = kActiveType;
    char out[256] = "keep";
    EXPECT_FALSE(RegGetCtrlValue(0, "Serial", out));
    EXPECT_STREQ("keep", out);
}

// With an active card on Windows NT the answer comes from the Start value of the service key,
// whose path joins messages 2000 and 2005.
TEST_F(CtrlRegistry, AutostartOfNTFollowsTheLoadServiceStart)
{
    TestMedium medium(WinNT40);
    medium.Info().CardType = kActiveType;
    FixedKey service(Join(Msg(2000), Msg(2005)));
    struct Case {
        const char* label;
        DWORD type;
        std::string bytes;
        int expected;
    };
    // Start 2 means on, while 3 and 4 mean off. A value of the wrong type counts as on even though
    // its text is "4", just like a missing one. REG_NONE only marks the row for which nothing is
    // written.
    const Case cases[] = {
        {"automatic", REG_DWORD, zevtest::DwordBytes(2), 1},
        {"disabled", REG_DWORD, zevtest::DwordBytes(4), 0},
        {"on demand", REG_DWORD, zevtest::DwordBytes(3), 0},
        {"unreadable", REG_SZ, Bytes("4\0", 2), 1},
        {"missing", REG_NONE, std::string(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Removes what the previous row stored; otherwise the "missing" row would still find the
        // text value of the "unreadable" row.
        zevtest::DeleteRawValue(service.Path(), "Start");
        if (c.type != REG_NONE) {
            ASSERT_TRUE(SetRawValue(service.Path(), "Start", c.type, c.bytes));
        }
        EXPECT_EQ(c.expected, RegGetAutostart());
    }
    EXPECT_TRUE(medium.Log().Contains("RegGetAutostart\n"));
}

// An absent service key gives the same answer as a key without a usable Start value.
TEST_F(CtrlRegistry, AutostartOfNTWithoutLoadServiceIsOn)
{
    TestMedium medium(WinNT40);
    medium.Info().CardType = kActiveType;
    FixedKey service(Join(Msg(2000), Msg(2005)), false);
    EXPECT_EQ(1, RegGetAutostart());
}

TEST_F(CtrlRegistry, AutostartOfPassiveControllerIsAlwaysOn)
{
    TestMedium medium(WinNT40);
    medium.Info().CardType = kPassiveType;
    FixedKey service(Join(Msg(2000), Msg(2005)));
    // Start 4 turns an active card off, so the expected 1 shows that the passive type decides
    // before the service counts.
    ASSERT_TRUE(SetDwordValue(service.Path(), "Start", 4));
    EXPECT_EQ(1, RegGetAutostart());
}

TEST_F(CtrlRegistry, AutostartWithBit7ReadsTheDriversOwnSwitch)
{
    TestMedium medium(WinNT40);
    CControllerInfo& info = medium.Info();
    info.CardType = kActiveType;
    // 0x80 is bit 7 of the first option word. It moves the question from the service key to a
    // value below RegHard, in the subkey named by message 2048.
    info.m_AddInfo[0] = 0x80;
    strcpy(info.RegHard, scratch.Path().c_str());
    // The load service says off: with bit 7 it must not be asked.
    FixedKey service(Join(Msg(2000), Msg(2005)));
    ASSERT_TRUE(SetDwordValue(service.Path(), "Start", 4));
    std::string parameters = scratch.Path(Msg(2048));

    EXPECT_EQ(1, RegGetAutostart()) << "no switch: on";
    ASSERT_TRUE(SetDwordValue(parameters, Msg(2136), 0));
    EXPECT_EQ(0, RegGetAutostart());
    ASSERT_TRUE(SetDwordValue(parameters, Msg(2136), 1));
    EXPECT_EQ(1, RegGetAutostart());
}

// On Windows 95 the switch is a command text below RegSoft. A missing command and a real one both
// mean on; only a command that is present but blank means off.
TEST_F(CtrlRegistry, AutostartOfWindows95FollowsTheLoadCommand)
{
    TestMedium medium(Win98, zevtest::Win95SetupIni());
    CControllerInfo& info = medium.Info();
    info.CardType = kActiveType;
    strcpy(info.RegSoft, scratch.Path().c_str());
    std::string autostartKey = scratch.Path(Msg(2111));
    std::string load = Msg(2113);

    EXPECT_EQ(1, RegGetAutostart()) << "no command: on";
    ASSERT_TRUE(SetTextValue(autostartKey, load, "C:\\ZEV\\zevload.exe -1"));
    EXPECT_EQ(1, RegGetAutostart());
    // A space and a tab count as blank, so the text is judged by its content and not by its
    // length.
    ASSERT_TRUE(SetTextValue(autostartKey, load, " \t"));
    EXPECT_EQ(0, RegGetAutostart());
}

TEST_F(CtrlRegistry, SerialPortOnlyForTheSerialLinkOnEverySystem)
{
    TestMedium medium(Win98, zevtest::Win95SetupIni("GSMserial"));
    CControllerInfo& info = medium.Info();
    info.CardType = kSerialType;
    strcpy(info.RegSoft, scratch.Path().c_str());
    strcpy(info.CtrlName, "0000");
    std::string key = scratch.Path("0000");
    std::string comPort = Msg(2124);

    EXPECT_EQ(0, RegGetSIO()) << "no value";
    for (int port : {1, 2, 3, 4}) {
        ASSERT_TRUE(SetDwordValue(key, comPort, port));
        EXPECT_EQ(port, RegGetSIO());
    }
    for (DWORD stored : {0u, 5u, 0xFFFFFFFFu}) {
        ASSERT_TRUE(SetDwordValue(key, comPort, stored));
        EXPECT_EQ(0, RegGetSIO()) << stored;
    }
    ASSERT_TRUE(SetDwordValue(key, comPort, 2));
    info.CardType = kPassiveType;
    EXPECT_EQ(0, RegGetSIO()) << "not a serial controller";
    info.CardType = kSerialType;
    SetOsId(WinNT40);
    EXPECT_EQ(2, RegGetSIO()) << "Windows NT keeps the port in the controller key too";
    EXPECT_TRUE(medium.Log().Contains("RegGetSIO\n"));
}

TEST_F(CtrlRegistry, ErrorMessageFromTheDriversStartReport)
{
    TestMedium medium(WinNT40);
    strcpy(medium.Info().RegHard, scratch.Path().c_str());
    std::string report = Msg(2013);
    struct Case {
        const char* stored;  // null: no value
        BOOL result;
        std::string out;
    };
    // The number after "Error" and "=" must be closed by a comma, with white space allowed between
    // the parts: "Error=2 , Irq" gives 2, but "Error=2" fails for lack of the comma. Codes 0, 1, 3
    // and 4 have their own message, 2 and 9999 are shown as a number, and 5 is refused. A blank or
    // missing report is a success with empty text.
    const Case cases[] = {
        {"Error=0,Port=300", TRUE, Msg(1035)},
        {"Error=1,", TRUE, Msg(1036)},
        {"Start: Error = 2 , Irq", TRUE, "Code 2"},
        {"Error=3,", TRUE, Msg(1037)},
        {"Error=4,", TRUE, Msg(1038)},
        {"Error=9999,", TRUE, "Code 9999"},
        {"Error\t=\r\n3,", TRUE, Msg(1037)},
        {"Error=5,", FALSE, ""},
        {"Error=2", FALSE, ""},
        {"NoError", FALSE, ""},
        {" \t ", TRUE, ""},
        {nullptr, TRUE, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(no value)");
        // The last row expects no value at all, so the report of the row before must not survive.
        zevtest::DeleteRawValue(scratch.Path(), report);
        if (c.stored) {
            ASSERT_TRUE(SetTextValue(scratch.Path(), report, c.stored));
        }
        // The junk proves that the buffer is also emptied when the report is refused.
        char out[256] = "junk";
        EXPECT_EQ(c.result, RegGetErrorMsg(out));
        EXPECT_EQ(c.out, std::string(out));
    }
    EXPECT_TRUE(medium.Log().Contains("'Error=0,Port=300'\n"));
    EXPECT_TRUE(medium.Log().Contains("RegGetErrorMsg ()\n"));
    EXPECT_FALSE(RegGetErrorMsg(nullptr));
}

// Unlike a refused report on Windows NT, which empties the buffer, the call here leaves it
// untouched.
TEST_F(CtrlRegistry, ErrorMessageNotOnWindows95)
{
    TestMedium medium(Win98, zevtest::Win95SetupIni());
    strcpy(medium.Info().RegHard, scratch.Path().c_str());
    ASSERT_TRUE(SetTextValue(scratch.Path(), Msg(2013), "Error=2,"));
    char out[256] = "keep";
    EXPECT_FALSE(RegGetErrorMsg(out));
    EXPECT_STREQ("keep", out);
}

// ---------------------------------------------------------------------------------------------
// Resources

TEST_F(CtrlRegistry, NoHandleLeftOpenAfterTheCachedKeysAreClosed)
{
    TestMedium medium(WinNT40);
    CControllerInfo& info = medium.Info();
    info.CardType = kActiveType;
    strcpy(info.RegSoft, scratch.Path().c_str());
    strcpy(info.RegHard, scratch.Path().c_str());
    info.CurrentCards[0].typ = kActiveType;
    ASSERT_TRUE(SetTextValue(scratch.Path("1"), "Serial", "4711"));
    ASSERT_TRUE(SetTextValue(scratch.Path(), Msg(2013), "Error=1,"));

    // The first use of the root key may leave a lasting handle in the system's libraries.
    RegKeyExists(scratch.Path().c_str());
    // The baseline is counted without a cached read key, in the same state as the final count.
    RegCloseReadKey();
    long before = zevtest::CountProcessHandles();
    ASSERT_GT(before, 0) << "the handle count cannot be read";

    char text[256];
    // The results do not matter here; the calls are made only for the keys they open.
    RegGetCtrlValue(0, "Serial", text);
    RegGetAutostart();
    RegGetErrorMsg(text);
    // Switching the system sends the second RegGetAutostart through the Windows 95 path, so one
    // count covers both variants.
    SetOsId(Win98);
    RegGetAutostart();
    RegGetSIO();
    // Keys still cached would raise the count and look like a leak, so both are closed first.
    RegCloseReadKey();
    RegCloseWriteKey();
    EXPECT_EQ(before, zevtest::CountProcessHandles());
}

}  // namespace
