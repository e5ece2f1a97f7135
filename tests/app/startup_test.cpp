#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "app/startup.h"
#include "infra/environment.h"
#include "infra/msglookup.h"
#include "infra/textutil.h"
#include "model/controllerinfo.h"
#include "support/testmedium.h"
#include "support/testutil.h"

using zevtest::ScriptedUser;
using zevtest::TestMedium;

namespace {

// The record's values are, in order: whether the query succeeded, platform, major, minor and
// build. A failed query gives WinUnknown even when the other values would fit NT 4.0.
struct VersionCase {
    const char* what;
    WindowsVersionRecord record;
    int osId;
};

TEST(WindowsVersion, TheOsTableDecidesFromTheVersionRecord)
{
    // The build rows stand on both sides of each limit: 1080/1081, 1111/1112 and 1500/1501. In
    // 0x040A07CE the high word 0x040A repeats version 4.10 and the low word 0x07CE is build 1998.
    // Major 0x104 has 4 in its low byte and therefore counts as NT 4.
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
    // WinNT351 is the row that separates IsWinNT from IsWinNT4OrLater. Win3x32s and WinUnknown
    // belong to neither family, so code that asks only "9x or NT" gets false twice for them.
    const struct { int osId; bool win9x, nt, nt4; } cases[] = {
        {Win3x32s, false, false, false}, {Win95, true, false, false}, {Win98, true, false, false},
        {WinNT351, false, true, false}, {WinNT40, false, true, true}, {WinNT50, false, true, true},
        {WinUnknown, false, false, false},
    };
    for (const auto& c : cases) {
        // The family tests take no argument and read this global id. The last row leaves
        // WinUnknown set, so a test that depends on the id sets its own, as TestMedium(WinNT40)
        // does elsewhere.
        SetOsId(c.osId);
        EXPECT_EQ(c.win9x, IsWin9x()) << c.osId;
        EXPECT_EQ(c.nt, IsWinNT()) << c.osId;
        EXPECT_EQ(c.nt4, IsWinNT4OrLater()) << c.osId;
    }
    EXPECT_STREQ("WinNT40", GetOsName(WinNT40));
    EXPECT_STREQ("?", GetOsName(WinUnknown));
    EXPECT_STREQ("", GetModeName(DeinstallMode));
}

// A null remaining means that the text is not compared, as in the rows refused with message 1007.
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
        {" -?", NoMode, " -?", nullptr, -1},                      // the help: no wrong command line
        {"stray -?", NoMode, "stray -?", nullptr, -1},
        {"-delete", NoMode, "-delete", "CmdLine Error:'-delete'", -1},  // switches are case-sensitive
    };
    TestMedium medium(WinNT40);
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.commandLine);
        ScriptedUser user;
        // The answer is queued before GetProgramMode runs, because the box comes up inside that
        // call. A new ScriptedUser for each row keeps Boxes() free of the boxes of earlier rows.
        if (c.box) user.Answer(kIdOk);
        // No row expects 7, so a row with 0, 2 or 3 passes only if GetProgramMode really stored
        // the controller index.
        medium.Info().AktController = 7;
        // GetProgramMode cuts the switches out of the text in place, so it needs a writable copy.
        // From "-SetSPID2 -Ctrl3 rest" both switches go and both blanks stay, which leaves "
        // rest".
        char text[256];
        strcpy(text, c.commandLine);
        EXPECT_EQ(c.mode, GetProgramMode(text));
        if (c.remaining) {
            EXPECT_STREQ(c.remaining, text);
        }
        if (c.box) {
            ASSERT_EQ(1u, user.Boxes().size());
            // A number is looked up here, while the medium's message table is loaded; other texts
            // are compared as they stand.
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

// The first log line shows the command line as it came in, the second the text after both switches
// were cut: the two blanks that stood before "-Ctrl2" and "-x" are now side by side.
TEST(CommandLine, RefusalAndControllerSwitchAreLogged)
{
    TestMedium medium(WinNT40);
    char text[256] = "-SetSPID1 -Ctrl2 -x";
    EXPECT_EQ(SetSPIDMode1, GetProgramMode(text));
    EXPECT_TRUE(medium.Log().Contains("GetProgramMode: '-SetSPID1 -Ctrl2 -x'"));
    EXPECT_TRUE(medium.Log().Contains("GetCtrlName: '  -x' '-Ctrl' 2"));
}

// The answers of the system at start-up, in the test's place.
std::string g_ProgramPath;
// With size 260, a path of 300 characters gives 259 characters, a terminator and the result 260,
// while a path of 259 fits and gives 259. A result equal to size therefore means "cut". The size
// must be at least 1, since size - 1 is unsigned.
DWORD ProgramPathForTest(char* buffer, DWORD size)
{
    // As GetModuleFileName: a path that does not fit comes back cut, with the size as length.
    DWORD length = static_cast<DWORD>(g_ProgramPath.size());
    DWORD copied = length < size ? length : size - 1;
    memcpy(buffer, g_ProgramPath.data(), copied);
    buffer[copied] = '\0';
    return length < size ? length : size;
}
WindowsVersionRecord g_Version;
WindowsVersionRecord VersionForTest() { return g_Version; }

// The state of the program when it starts from a medium in a scratch folder, with the current
// directory elsewhere (an empty folder): no program directory, no system directories, no
// controller info object, the system's answers from the test.
class ProgramStart {
public:
    ProgramStart()
        : m_Medium("medium-" + TestName()), m_Current("current-" + TestName()), m_Windows("windows-" + TestName())
    {
        // setup.ini and the message table are on the medium before the program path points there,
        // so a start that finds its directory finds both files.
        m_Medium.Write("setup.ini", zevtest::DemoSetupIni());
        CopyFileA(ZEV_MEDIUM_SOURCE "\\zevstr.txt", m_Medium.File("ZEVstr.bin").c_str(), FALSE);
        g_ProgramPath = m_Medium.File("setup.exe");
        g_Version = {true, VER_PLATFORM_WIN32_NT, 4, 0, 1381};
        SetProgramPathQuery(ProgramPathForTest);
        SetVersionQuery(VersionForTest);
        // Saved before the change on the next line, since the destructor needs the old directory
        // to go back to.
        GetCurrentDirectoryA(sizeof m_PreviousCurrent, m_PreviousCurrent);
        SetCurrentDirectoryA(m_Current.Path().c_str());
        // Both system directories lead to the same scratch folder, so a file meant for the Windows
        // directory lands in m_Windows and not in the real one.
        OverrideSystemDirectories(m_Windows.Path().c_str(), m_Windows.Path().c_str());
        ForgetSystemDirectories();
        // Kept as a copy before it is emptied, so that the destructor can give later tests their
        // program directory back.
        m_PreviousProgramDir = GetProgramDir();
        SetProgramDir("");
    }
    ~ProgramStart()
    {
        // InfoOpen can leave a list behind. It is deleted and set to null because a later test
        // checks for null to prove that nothing was loaded; deleting null does nothing.
        delete g_ControllerList;
        g_ControllerList = nullptr;
        ReleaseStringRing();
        // The scratch folders are members and are destroyed after this body. Windows does not
        // remove a folder that is a process's current directory, so the process leaves m_Current
        // first.
        SetCurrentDirectoryA(m_PreviousCurrent);
        SetProgramPathQuery(nullptr);
        SetVersionQuery(nullptr);
        SetProgramDir(m_PreviousProgramDir.c_str());
    }
    const zevtest::ScratchDir& Medium() const { return m_Medium; }
    const zevtest::ScratchDir& Windows() const { return m_Windows; }

private:
    // current_test_info() is null outside a running test, so a ProgramStart can be built only
    // inside one.
    static std::string TestName() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }
    zevtest::ScratchDir m_Medium, m_Current, m_Windows;
    char m_PreviousCurrent[MAX_PATH];
    std::string m_PreviousProgramDir;
};

// The text of a message in the medium's table, looked up before the test's own start.
std::string ReferenceMessage(int id)
{
    // The medium lives only until the return; the text is already in the returned string when it
    // goes.
    TestMedium reference(WinNT40);
    return GetStringByID(static_cast<unsigned>(id));
}

TEST(InfoOpen, UnknownWindowsVersionIsShownFromTheProgramsOwnMessageTable)
{
    // Fetched before ProgramStart clears the program directory, so that the expected text does not
    // depend on the start being checked.
    std::string expected = ReferenceMessage(1008);
    ProgramStart start;
    g_Version = {true, VER_PLATFORM_WIN32_WINDOWS, 4, 0, 1501};  // a build that no OS id knows
    zevtest::CapturedLog log;
    ScriptedUser user;
    user.Answer(kIdOk);
    char commandLine[256] = "";
    EXPECT_FALSE(InfoOpen(nullptr, commandLine));
    EXPECT_EQ(WinUnknown, GetOsId());
    EXPECT_EQ(start.Medium().Path(), GetProgramDir());
    ASSERT_EQ(1u, user.Boxes().size());
    EXPECT_EQ(expected, user.Boxes()[0].text);
}

TEST(ProgramDirectory, PathOf255CharactersOrMoreLeavesItEmpty)
{
    const struct { size_t length; bool known; } cases[] = {{254, true}, {255, false}, {300, false}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        // "C:\" has 3 characters and "\setup.exe" has 10, hence length - 13 letters between them:
        // 241 for 254. The expected directory drops the 9 characters of "setup.exe" and keeps the
        // backslash, giving 245.
        g_ProgramPath = c.length ? "C:\\" + std::string(c.length - 13, 'd') + "\\setup.exe" : "";
        ASSERT_EQ(c.length, g_ProgramPath.size());
        SetProgramPathQuery(ProgramPathForTest);
        // An old directory is set first, so the failing rows prove that it is emptied and not
        // merely left alone.
        SetProgramDir("C:\\before\\");
        EXPECT_EQ(c.known, DetermineProgramDirectory());
        EXPECT_EQ(c.known ? g_ProgramPath.substr(0, c.length - 9) : "", GetProgramDir());
        SetProgramPathQuery(nullptr);
    }
}

TEST(InfoOpen, ProgramPathTooLongIsRefusedBeforeAnythingIsRead)
{
    ProgramStart start;
    // 3 + 250 + 10 = 263 characters, which is beyond the longest accepted path of 254.
    g_ProgramPath = "C:\\" + std::string(250, 'd') + "\\setup.exe";
    zevtest::CapturedLog log;
    ScriptedUser user;
    user.Answer(kIdOk);
    char commandLine[256] = "-Log";
    EXPECT_FALSE(InfoOpen(nullptr, commandLine));
    ASSERT_EQ(1u, user.Boxes().size());
    // The text is a constant of the program, because without a program directory there is no
    // message table to take it from.
    EXPECT_EQ(kProgramPathTooLong, user.Boxes()[0].text);
    EXPECT_EQ("Error", user.Boxes()[0].caption);
    EXPECT_EQ(kMbOk | kMbIconWarning, user.Boxes()[0].style);
    EXPECT_EQ(nullptr, g_ControllerList);  // no message table, no setup.ini from elsewhere
}

TEST(RestoreStart, KnowsItsDirectoriesBeforeTheCleanUpStarts)
{
    ProgramStart start;
    // A stand-in that is no program: it is found and copied, and nothing runs.
    start.Medium().Write("clear.dex", "not a program, but more than 16 bytes");
    zevtest::CapturedLog log;
    // It does not start, and the user is told so in both languages (the start has no message
    // table), with the system's reason.
    zevtest::ScriptedUser user;
    user.Answer(kIdOk);
    EXPECT_TRUE(StartRestoreCleanUp());
    ASSERT_EQ(1u, user.Boxes().size());
    const std::string& box = user.Boxes()[0].text;
    EXPECT_EQ(0u, box.find("Das Aufr\xe4umprogramm clear.dex konnte nicht gestartet werden:\n")) << box;
    EXPECT_NE(std::string::npos, box.find("\n\nThe clean-up program clear.dex could not be started:\n")) << box;
    EXPECT_NE(std::string::npos, box.find(start.Windows().Path() + "clear.dex")) << "the reason names it: " << box;
    EXPECT_EQ(start.Medium().Path(), GetProgramDir());
    // The clean-up program is taken from the program's directory and goes into the Windows
    // directory, never to a relative path; with no switch (there is no message table to take them
    // from, not even the log's, which is open in this test).
    EXPECT_NE(std::string::npos, log.Text().find("Clear.dex gefunden: '" + start.Medium().File("clear.dex") + "'\n"))
        << log.Text();
    std::string target = start.Windows().Path() + "clear.dex ";
    EXPECT_NE(std::string::npos, log.Text().find("\ncommand line: '" + target + "'\n")) << log.Text();
    EXPECT_EQ(std::string::npos, log.Text().find("Zielpfad unbekannt")) << log.Text();
}

TEST(ModeDispatch, InstallModeBecomesKonfigModeInTheInstallDirectory)
{
    TestMedium medium(WinNT40);
    std::string programDir = GetProgramDir();  // with its final backslash
    std::string withoutBackslash = programDir.substr(0, programDir.size() - 1);
    std::string otherCase = withoutBackslash;
    // Swaps the case of each letter, so the path names the same folder but differs as text. The
    // cast is needed because islower is undefined for negative char values.
    for (char& ch : otherCase) ch = static_cast<char>(islower(static_cast<unsigned char>(ch)) ? toupper(ch) : tolower(ch));
    // Only InstallMode changes, and only when the path equals the program directory without its
    // final backslash, whatever the case. With "C:\a\b\" as program directory, "C:\a\b" matches,
    // but "C:\a\b\", "C:\a\b\sub" and "C:\a" do not.
    const struct { const char* what; int mode; std::string installPath; int after; } cases[] = {
        {"same, other case", InstallMode, otherCase, KonfigMode},
        {"same", InstallMode, withoutBackslash, KonfigMode},
        {"with the final backslash", InstallMode, programDir, InstallMode},
        {"a folder below", InstallMode, withoutBackslash + "\\sub", InstallMode},
        {"the parent", InstallMode, withoutBackslash.substr(0, withoutBackslash.rfind('\\')), InstallMode},
        {"blank", InstallMode, "  ", InstallMode},
        {"KonfigMode elsewhere", KonfigMode, "C:\\ZEV\\ISDN", KonfigMode},
        {"DeleteMode in the install directory", DeleteMode, withoutBackslash, DeleteMode},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.after, ModeInTheInstallDirectory(c.mode, c.installPath.c_str()));
    }
}

}  // namespace
