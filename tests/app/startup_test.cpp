#include <gtest/gtest.h>

#include <cstring>

#include "app/startup.h"
#include "infra/environment.h"
#include "infra/msglookup.h"
#include "model/controllerinfo.h"
#include "support/testmedium.h"

using zevtest::ScriptedUser;
using zevtest::TestMedium;

namespace {

struct VersionCase {
    const char* what;
    WindowsVersionRecord record;
    int osId;
};

TEST(WindowsVersion, TheOsTableDecidesFromTheVersionRecord)
{
    const VersionCase cases[] = {
        {"query failed", {false, VER_PLATFORM_WIN32_NT, 4, 0, 1381}, WinUnknown},
        {"Win32s", {true, VER_PLATFORM_WIN32s, 1, 30, 0}, Win3x32s},
        {"Windows 95", {true, VER_PLATFORM_WIN32_WINDOWS, 4, 0, 950}, Win95},
        {"95 build 1080", {true, VER_PLATFORM_WIN32_WINDOWS, 4, 0, 1080}, Win95},
        {"95 build 1081", {true, VER_PLATFORM_WIN32_WINDOWS, 4, 0, 1081}, Win95b20},
        {"95 build 1111", {true, VER_PLATFORM_WIN32_WINDOWS, 4, 0, 1111}, Win95b20},
        {"95 build 1112", {true, VER_PLATFORM_WIN32_WINDOWS, 4, 0, 1112}, Win95b21},
        {"95 build 1500", {true, VER_PLATFORM_WIN32_WINDOWS, 4, 0, 1500}, Win95b21},
        {"98 (4.10.1998)", {true, VER_PLATFORM_WIN32_WINDOWS, 4, 10, 1998}, Win98},
        {"98, version in the high word", {true, VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0x040A07CE}, Win98},
        {"Me (4.90)", {true, VER_PLATFORM_WIN32_WINDOWS, 4, 90, 3000}, Win98},
        {"build above 1500 on 4.0", {true, VER_PLATFORM_WIN32_WINDOWS, 4, 0, 1501}, WinUnknown},
        {"NT 3.51", {true, VER_PLATFORM_WIN32_NT, 3, 51, 1057}, WinNT351},
        {"NT 4.0", {true, VER_PLATFORM_WIN32_NT, 4, 0, 1381}, WinNT40},
        {"NT 5.0", {true, VER_PLATFORM_WIN32_NT, 5, 0, 2195}, WinNT50},
        {"NT 6.1 counts as NT 3.51", {true, VER_PLATFORM_WIN32_NT, 6, 1, 7601}, WinNT351},
        {"major in the low byte", {true, VER_PLATFORM_WIN32_NT, 0x104, 0, 1381}, WinNT40},
        {"unknown platform", {true, 3, 4, 0, 0}, WinUnknown},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.osId, ClassifyWindowsVersion(c.record));
    }
}

TEST(WindowsVersion, FamilyTestsFollowTheOsId)
{
    const struct { int osId; bool win9x, nt, nt4; } cases[] = {
        {Win3x32s, false, false, false}, {Win95, true, false, false}, {Win98, true, false, false},
        {WinNT351, false, true, false}, {WinNT40, false, true, true}, {WinNT50, false, true, true},
        {WinUnknown, false, false, false},
    };
    for (const auto& c : cases) {
        SetOsId(c.osId);
        EXPECT_EQ(c.win9x, IsWin9x()) << c.osId;
        EXPECT_EQ(c.nt, IsWinNT()) << c.osId;
        EXPECT_EQ(c.nt4, IsWinNT4OrLater()) << c.osId;
    }
    EXPECT_STREQ("WinNT40", GetOsName(WinNT40));
    EXPECT_STREQ("?", GetOsName(WinUnknown));
    EXPECT_STREQ("", GetModeName(DeinstallMode));
}

struct ModeCase {
    const char* commandLine;
    int mode;
    const char* remaining;   // the text after the switches were cut out
    const char* box;         // null: no box; "1007": message 1007; else the literal text
    int controller;          // AktController afterwards, -1: not checked
};

TEST(CommandLine, SwitchesGiveTheProgramMode)
{
    const ModeCase cases[] = {
        {"", NoMode, "", nullptr, -1},
        {"   ", NoMode, "   ", nullptr, -1},
        {"-Delete", DeleteMode, "", nullptr, -1},
        {"-Delete -x", DeleteMode, " -x", nullptr, -1},
        {"-SetProt", KonfigMode, "", nullptr, -1},
        {"-Test", TestSPIDMode, "", nullptr, -1},
        {"-SetSPID", SetSPIDMode, "", nullptr, -1},
        {"-SetSPID1 -Ctrl2", SetSPIDMode1, " ", nullptr, 2},   // the blank before the switch stays
        {"-SetSPID2 -Ctrl3 rest", SetSPIDMode2, "  rest", nullptr, 3},
        {"-SetSPID1 -Ctrlx", SetSPIDMode1, " ", nullptr, 0},     // a letter selects index 0
        {"-Delete -SetProt", NoMode, nullptr, "1007", -1},
        {"-SetProt -Test", NoMode, nullptr, "1007", -1},
        {"-Test -SetSPID", NoMode, nullptr, "1007", -1},
        {"-SetSPID1", NoMode, nullptr, "1007", -1},              // no controller switch
        {"-SetSPID -SetSPID", NoMode, nullptr, "1007", -1},      // "SetSPID" twice
        {"-SetSPID1 -SetSPID2 -Ctrl1", NoMode, nullptr, "1007", -1},
        {"hello", NoMode, "hello", "CmdLine Error:'hello'", -1},
        {"-delete", NoMode, "-delete", "CmdLine Error:'-delete'", -1},  // switches are case-sensitive
    };
    TestMedium medium(WinNT40);
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.commandLine);
        ScriptedUser user;
        medium.Info().AktController = 7;
        char text[256];
        strcpy(text, c.commandLine);
        EXPECT_EQ(c.mode, GetProgramMode(text));
        if (c.remaining) {
            EXPECT_STREQ(c.remaining, text);
        }
        if (c.box) {
            ASSERT_EQ(1u, user.Boxes().size());
            std::string expected = strcmp(c.box, "1007") == 0 ? GetStringByID(1007) : c.box;
            EXPECT_EQ(expected, user.Boxes()[0].text);
            EXPECT_EQ(std::string(GetStringByID(504)), user.Boxes()[0].caption);
        } else {
            EXPECT_TRUE(user.Boxes().empty());
        }
        if (c.controller >= 0) {
            EXPECT_EQ(c.controller, medium.Info().AktController);
        }
    }
}

TEST(CommandLine, RefusalAndControllerSwitchAreLogged)
{
    TestMedium medium(WinNT40);
    char text[256] = "-SetSPID1 -Ctrl2 -x";
    EXPECT_EQ(SetSPIDMode1, GetProgramMode(text));
    EXPECT_TRUE(medium.Log().Contains("GetProgramMode: '-SetSPID1 -Ctrl2 -x'"));
    EXPECT_TRUE(medium.Log().Contains("GetCtrlName: '  -x' '-Ctrl' 2"));
}

}  // namespace
