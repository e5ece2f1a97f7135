// The uninstall list _ZEVDEL.TXT and the start of the clean-up program clear.dex (which runs for
// real where a test needs it: support/cleardexrun.h).
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "infra/debugfile.h"
#include "infra/environment.h"
#include "infra/msglookup.h"
#include "infra/safeformat.h"
#include "infra/systemerror.h"
#include "infra/textutil.h"
#include "model/controllerinfo.h"
#include "support/cleardexrun.h"
#include "support/regscratch.h"
#include "support/testmedium.h"
#include "support/testutil.h"
#include "sysconfig/uninstall.h"

using zevtest::ScratchDir;
using zevtest::TestMedium;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Valid only while a test runs, because gtest has no current test info outside of one. ListMedium
// and ClearDexStart call it in their member initialisers, so both must be created inside a test
// body. The rounds of a table loop get the same name, and so the same folder names, one scene
// after the other.
std::string TestName() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

// The log text is in the ANSI code page, with \xe4 as the umlaut. The escape ends at the h because
// that is no hex digit; a letter from a to f in its place would be read as part of the number.
const char kNoUninstallDir[] = "kein Uninstall-Verzeichnis angegeben (oder \xe4hnliches)!";

// GetClearDexDestination gives the full path of clear.dex followed by one blank, to which
// StartClearDex appends the switches. An install path that is empty or blank falls back to the
// Windows directory; if that is unknown too, or the path does not fit, the result is false and an
// empty buffer.
TEST(ClearDexDestination, InstallDirectoryOrWindowsDirectoryNeverRelative)
{
    // 3 + 246 = 249 characters, then 11 for "\clear.dex " with its blank make 260, and the
    // terminating null fills the 261 bytes of the destination buffer exactly.
    const std::string longDir = "C:\\" + std::string(246, 'd');  // 249 characters: the path just fits
    // An empty expected text also stands for the return value false, so one column covers both
    // checks of the loop.
    const struct { const char* what; bool inInstallDir; std::string installPath; bool known; std::string expected; } cases[] = {
        {"install directory", true, "C:\\ZEV\\ISDN", true, "C:\\ZEV\\ISDN\\clear.dex "},
        {"install directory with backslash", true, "C:\\ZEV\\ISDN\\", true, "C:\\ZEV\\ISDN\\clear.dex "},
        {"no install directory", true, "  ", true, "C:\\WINNT\\clear.dex "},
        {"Windows directory", false, "C:\\ZEV\\ISDN", true, "C:\\WINNT\\clear.dex "},
        {"Windows directory not known", false, "", false, ""},
        {"not known either way", true, "", false, ""},
        {"249 characters", true, longDir, true, longDir + "\\clear.dex "},
        {"250 characters", true, longDir + "e", true, ""},  // 261 with the name: no room
    };
    // One medium serves all cases, so each round has to set the system directories and the install
    // path anew; otherwise the values of the round before would stay in force.
    TestMedium medium(WinNT40);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OverrideSystemDirectories(c.known ? "C:\\WINNT" : "", c.known ? "C:\\WINNT\\system32" : "");
        CopyText(medium.Info().szInstallPath, sizeof medium.Info().szInstallPath, c.installPath.c_str());
        // Filled beforehand so that a refused case shows whether the function really empties the
        // buffer: the comparison below then expects "", not "old".
        char destination[261] = "old";
        EXPECT_EQ(!c.expected.empty(), GetClearDexDestination(c.inInstallDir, destination, sizeof destination));
        EXPECT_EQ(c.expected, destination);
    }
}

// The box that tells the user the clean-up program did not start: message 1070 with the
// system's reason and the directory whose files stay.
std::string NotStartedText(const std::string& reason, const std::string& directory)
{
    // Put together from the same message resource that the box uses, so the tests compare the
    // inserted reason and directory without repeating the wording.
    char text[1024];
    FormatMessageArgs(text, sizeof text, GetStringByID(1070), {reason.c_str(), directory.c_str()});
    return text;
}

// Gives the system's text for an error as it appears in the box. Some system messages hold the
// insert %1, which becomes the program's name here; where a text has none, the second argument has
// no effect.
std::string SystemReason(DWORD error, const std::string& program = "clear.dex")
{
    char reason[256] = "";
    SystemErrorText(error, reason, sizeof reason);
    // System messages end in a line break, which must go before the reason is set into the middle
    // of message 1070.
    CutTrailingLineBreaks(reason);
    std::string text = reason;
    size_t at = text.find("%1");
    if (at != std::string::npos) text.replace(at, 2, program);
    return text;
}

// With false as second argument the target is the Windows directory, which is unknown here. The
// valid install path does not rescue the start; it only appears in the box as the directory whose
// files stay.
TEST(ClearDexDestination, StartWithoutATargetStartsNothing)
{
    TestMedium medium(WinNT40);
    CopyText(medium.Info().szInstallPath, sizeof medium.Info().szInstallPath, "C:\\ZEV\\ISDN");
    OverrideSystemDirectories("", "");
    zevtest::ScriptedUser user;
    // The answer has to be queued before the call, because the box comes up inside StartClearDex.
    user.Answer(kIdOk);
    StartClearDex(ClearRestore, false);
    std::string log = medium.Log().Text();
    EXPECT_NE(std::string::npos, log.find("StartClearDex\nStartClearDex: Zielpfad unbekannt oder zu lang!\n")) << log;
    EXPECT_EQ(std::string::npos, log.find("not built")) << log;
    ASSERT_EQ(1u, user.Boxes().size());
    EXPECT_EQ(NotStartedText(SystemReason(ERROR_PATH_NOT_FOUND), "C:\\ZEV\\ISDN"), user.Boxes()[0].text);
}

// ---- The uninstall list ----------------------------------------------------------------------

// setup.ini of a medium for the list: a copy list with entries for two target directories (the
// install directory and the drivers' directory) and the given system, driver model and type.
std::string ListSetupIni(const std::string& os, const std::string& driver, const std::string& cardType)
{
    // The key liesmich.wri and the first field readme.wri differ so that the tests can tell which
    // name reaches the list: the expected lines hold readme.wri.
    return "[Setup]\r\n"
           "OS=" + os + "\r\n"
           "Driver=" + driver + "\r\n"
           "CardType=" + cardType + "\r\n"
           "Sections=Programs,Drv\r\n"
           "\r\n"
           "[Programs]\r\n"
           "setup.exe=setup.exe,1,0,0,0,0,0,100\r\n"
           "liesmich.wri=readme.wri,1,0,0,0,0,0,100\r\n"
           "\r\n"
           "[Drv]\r\n"
           "r3cbase.sys=r3cbase.sys,1,0,0,0,0,0,100\r\n";
}

// Overlaps with the copy list only in r3cbase.sys: zevcapi.dll is only here, setup.exe and
// readme.wri only there, so the content of a list shows its source. The ",2" must not turn up in a
// list line.
const char kListInf[] =
    "[ZEV.Files]\r\n"
    "zevcapi.dll\r\n"
    "r3cbase.sys,2\r\n";

// Relies on the order of the system ids: those of the NT systems must lie together between
// WinNT351 and WinNT50, with the Windows 95 and 98 ids outside that range.
bool IsNt(int osId) { return osId >= WinNT351 && osId <= WinNT50; }

// A medium for the list of the given system and setup card type, its copy list and INF file list
// read; the Windows directory and the install directory are scratch folders of the test.
class ListMedium {
public:
    // The members are built in the order of their declaration, the medium last, with a setup.ini
    // that matches the system: "winnt" and "sys" for NT, "win95" and "vxd" otherwise.
    ListMedium(int osId, const std::string& cardType)
        : m_Windows("windows-" + TestName()),
          m_Install("install-" + TestName()),
          m_Medium(osId, ListSetupIni(IsNt(osId) ? "winnt" : "win95", IsNt(osId) ? "sys" : "vxd", cardType))
    {
        // The Windows directory and its system directory are the same scratch folder, so a list
        // meant for the Windows directory lands where WindowsList() looks.
        OverrideSystemDirectories(m_Windows.Path().c_str(), m_Windows.Path().c_str());
        CControllerInfo& info = Info();
        // EXPECT and not ASSERT, here and below: a fatal assertion returns from the function it
        // stands in, which gtest does not support in a constructor.
        EXPECT_TRUE(info.GetInformation(m_Medium.IniPath().c_str()));  // setup.ini: the copy list
        m_Medium.Dir().Write("list.inf", kListInf);
        EXPECT_TRUE(info.m_InfInfo.m_AllFilesList->FillListFromFile(m_Medium.Dir().File("list.inf").c_str(),
                                                                    GetStringByID(2115)));
        SetInstallPath(InstallDir());
    }
    CControllerInfo& Info() { return m_Medium.Info(); }
    const TestMedium& Medium() const { return m_Medium; }
    // Path() ends in a backslash, which is cut here so that the install path has the plain form.
    // Tests that want the other form set it through SetInstallPath.
    std::string InstallDir() const { return m_Install.Path().substr(0, m_Install.Path().size() - 1); }
    std::string WindowsList() const { return m_Windows.File("_ZEVDEL.TXT"); }
    std::string InstallList() const { return m_Install.File("_ZEVDEL.TXT"); }
    void SetInstallPath(const std::string& path) { CopyText(Info().szInstallPath, sizeof Info().szInstallPath, path.c_str()); }
    void SetUninstallDir(const std::string& path) { CopyText(Info().szUninstDir, sizeof Info().szUninstDir, path.c_str()); }

private:
    ScratchDir m_Windows, m_Install;
    TestMedium m_Medium;
};

// Ends every line in CR LF, the last one too, because the result is compared with the raw bytes of
// the list file.
std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

// The argument of WriteUninstallList decides source and place. True takes the copy list and writes
// to the Windows directory; false takes the INF files and writes to the install directory. The
// first line is the directory itself, then one line per file. For the copy list the uninstall
// directory goes before the install directory; for the INF files only a usable uninstall directory
// counts.
TEST(UninstallList, WhatItNamesAndWhere)
{
    enum Place { InWindowsDir, InInstallDir };
    const struct {
        const char* what;
        int osId;
        const char* cardType;
        bool allFiles;
        const char* installPath;  // nullptr: the scratch install directory
        const char* uninstallDir;
        // Blocks the list of the INF files only; the list of every copied file is written all the
        // same.
        bool newController;
        Place place;
        // A directory given with a trailing backslash keeps it in the first line, yet the file
        // lines do not double it: "C:\ISDN\" is followed by "C:\ISDN\setup.exe".
        std::vector<std::string> lines;  // empty: no list, false
    } cases[] = {
        {"every copied file, under the install directory whatever its target", WinNT40, "R3pci", true, "C:\\ISDN\\", "",
         false, InWindowsDir,
         {"C:\\ISDN\\", "C:\\ISDN\\setup.exe", "C:\\ISDN\\readme.wri", "C:\\ISDN\\r3cbase.sys"}},
        {"every copied file, under the uninstall directory", Win95, "KORVOpnp", true, "C:\\ISDN", "C:\\ZEVTMP", false,
         InWindowsDir, {"C:\\ZEVTMP", "C:\\ZEVTMP\\setup.exe", "C:\\ZEVTMP\\readme.wri", "C:\\ZEVTMP\\r3cbase.sys"}},
        {"every copied file, even with a new controller", WinNT40, "R3pci", true, "C:\\ISDN", "", true, InWindowsDir,
         {"C:\\ISDN", "C:\\ISDN\\setup.exe", "C:\\ISDN\\readme.wri", "C:\\ISDN\\r3cbase.sys"}},
        {"the INF files, Windows 95", Win95, "KORVOpnp", false, nullptr, "C:\\ZEVTMP\\", false, InInstallDir,
         {"C:\\ZEVTMP\\", "C:\\ZEVTMP\\zevcapi.dll", "C:\\ZEVTMP\\r3cbase.sys"}},
        {"the INF files, Windows 98", Win98, "KORVOpci", false, nullptr, "C:\\ZEVTMP", false, InInstallDir,
         {"C:\\ZEVTMP", "C:\\ZEVTMP\\zevcapi.dll", "C:\\ZEVTMP\\r3cbase.sys"}},
        {"the INF files, NT 4.0 ISA Plug and Play", WinNT40, "KORVOpnp", false, nullptr, "C:\\ZEVTMP", false,
         InInstallDir, {"C:\\ZEVTMP", "C:\\ZEVTMP\\zevcapi.dll", "C:\\ZEVTMP\\r3cbase.sys"}},
        {"the INF files, NT 4.0 PCI", WinNT40, "R3pci", false, nullptr, "C:\\ZEVTMP", false, InInstallDir, {}},
        {"the INF files, a new controller", Win95, "KORVOpnp", false, nullptr, "C:\\ZEVTMP", true, InInstallDir, {}},
        {"the INF files, no uninstall directory", Win95, "KORVOpnp", false, nullptr, " ", false, InInstallDir, {}},
        {"every copied file, no directory at all", WinNT40, "R3pci", true, "", "", false, InWindowsDir, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ListMedium medium(c.osId, c.cardType);
        CControllerInfo& info = medium.Info();
        if (c.installPath) medium.SetInstallPath(c.installPath);
        medium.SetUninstallDir(c.uninstallDir);
        // Turns the card type text of setup.ini into the number that the check of the uninstall
        // directory works with, so it must come after the ListMedium constructor has read
        // setup.ini.
        info.CardType = info.GetSetupCardType();
        // One new controller is enough, and it need not be in the first slot: slot 2 here, slot 3
        // in the test of IsUninstallDirUsable.
        if (c.newController) info.CurrentCards[2].State = StateNew;
        std::string path = c.place == InWindowsDir ? medium.WindowsList() : medium.InstallList();
        // The old list tests both outcomes: a successful call must replace its content, not append
        // to it, and a failing call must remove the file.
        zevtest::WriteFile(path, "C:\\OLD\r\nC:\\OLD\\file.dll\r\n");  // a list of an earlier run
        bool written = !c.lines.empty();

        EXPECT_EQ(written, WriteUninstallList(c.allFiles));

        std::string log = medium.Medium().Log().Text();
        EXPECT_TRUE(Has(log, "\ncreate _ZEVDEL.TXT\n")) << log;
        if (written) {
            // Reads the bytes unchanged, so that a list with bare line feeds would fail here.
            EXPECT_EQ(Lines(c.lines), zevtest::ReadFile(path));  // written anew, CR LF
            EXPECT_TRUE(Has(log, "\n" + path + "\n")) << log;
        } else {
            // No list is left that the clean-up program could take for this run's.
            EXPECT_FALSE(zevtest::PathExists(path));
            EXPECT_TRUE(Has(log, std::string("\n") + kNoUninstallDir + "\n")) << log;
        }
    }
}

// With 248 characters of directory, setup.exe gives 258 and readme.wri 259 characters, which still
// fit; only r3cbase.sys reaches 260 and leaves no room for the null within MAX_PATH. That single
// line must cost the whole list, as a partial one would leave files behind unnoticed.
TEST(UninstallList, LineThatDoesNotFitAPathFailsTheWholeList)
{
    // The longest line is the directory and "\r3cbase.sys" (12 characters).
    const struct { size_t directory; bool written; } cases[] = {
        {247, true},   // 259 characters: fits a path
        {248, false},  // 260 characters: it does not
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.directory);
        ListMedium medium(WinNT40, "R3pci");
        // "C:\" already takes 3 of the wanted characters.
        std::string directory = "C:\\" + std::string(c.directory - 3, 'd');
        medium.SetInstallPath(directory);
        // Without this file the check of the failing case would hold even if the function left an
        // old list in place.
        zevtest::WriteFile(medium.WindowsList(), "C:\\OLD\r\n");
        EXPECT_EQ(c.written, WriteUninstallList(true));
        EXPECT_EQ(c.written, zevtest::PathExists(medium.WindowsList()));
        if (c.written) {
            std::vector<std::string> lines = zevtest::SplitLines(zevtest::ReadText(medium.WindowsList()));
            // The directory and the three files of the copy list. It has to be fatal, since
            // lines[3] is read next.
            ASSERT_EQ(4u, lines.size());
            EXPECT_EQ(directory + "\\r3cbase.sys", lines[3]);
        }
    }
}

// Besides writing the list, WriteUninstallList blanks the stored uninstall directory in at most
// one of two registry keys. The list of every copied file is used, so the call succeeds in each
// case, even without an uninstall directory, where the install directory takes its place.
TEST(UninstallList, UninstallDirectoryValueIsBlankedInTheKeyOfTheSystem)
{
    enum Key { None, Soft, Hard };
    const struct { const char* what; int osId; const char* cardType; const char* uninstallDir; Key blanked; } cases[] = {
        {"Windows 95: software key", Win95, "KORVOpnp", "C:\\ZEVTMP", Soft},
        {"Windows 98: software key", Win98, "KORVOpci", "C:\\ZEVTMP", Soft},
        {"NT 4.0 ISA Plug and Play: hardware key", WinNT40, "KORVOpnp", "C:\\ZEVTMP", Hard},
        {"NT 4.0 PCI: neither", WinNT40, "R3pci", "C:\\ZEVTMP", None},
        {"NT 5.0 ISA Plug and Play: neither", WinNT50, "KORVOpnp", "C:\\ZEVTMP", None},
        {"no uninstall directory: neither", Win95, "KORVOpnp", "", None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zevtest::RegScratch scratch(HKEY_LOCAL_MACHINE);
        ListMedium medium(c.osId, c.cardType);
        CControllerInfo& info = medium.Info();
        medium.SetUninstallDir(c.uninstallDir);
        const std::string valueName = GetStringByID(2093);
        // Both keys start with the same value, so the key that is not concerned can be checked for
        // being left alone.
        for (const char* sub : {"soft", "hard"}) scratch.SetText(sub, valueName, "C:\\ZEVTMP");
        // The two key paths must point to the scratch keys before the call, because
        // WriteUninstallList finds the value through them.
        CopyText(info.RegSoft, sizeof info.RegSoft, scratch.PathOf("soft").c_str());
        CopyText(info.RegHard, sizeof info.RegHard, scratch.PathOf("hard").c_str());

        EXPECT_TRUE(WriteUninstallList(true));

        for (Key key : {Soft, Hard}) {
            DWORD type = 0;
            std::string bytes;
            ASSERT_TRUE(scratch.QueryValue(key == Soft ? "soft" : "hard", valueName, &type, &bytes));
            EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
            // The bytes include the terminating null: a blanked value is one space and a null, 2
            // bytes, and an untouched one is 9 characters and a null, 10 bytes. The lengths are
            // given because a plain literal would lose the null. The value is blanked, not
            // deleted.
            EXPECT_EQ(key == c.blanked ? std::string(" ", 2) : std::string("C:\\ZEVTMP", 10), bytes)
                << (key == Soft ? "software key" : "hardware key");
        }
    }
}

// On Windows 95 and 98 the card type does not matter in these cases; on NT 4.0 and 5.0 only type
// 26, KORVOpnp, passes, and on NT 3.51 not even that. A new controller or a blank directory rules
// it out. NT 5.0 with type 26 is usable here although the test above finds neither registry value
// blanked there.
TEST(UninstallDirectory, UsableOnlyWhereTheSystemKeepsOne)
{
    const struct { const char* what; int osId; int cardType; bool newController; const char* dir; bool usable; } cases[] = {
        {"Windows 95", Win95, 36, false, "C:\\ZEVTMP", true},
        {"Windows 95 OSR2", Win95b20, 36, false, "C:\\ZEVTMP", true},
        {"Windows 98", Win98, 16, false, "C:\\ZEVTMP", true},
        {"NT 4.0 ISA Plug and Play", WinNT40, 26, false, "C:\\ZEVTMP", true},
        {"NT 4.0 PCI", WinNT40, 36, false, "C:\\ZEVTMP", false},
        {"NT 4.0 ISA", WinNT40, 16, false, "C:\\ZEVTMP", false},
        {"NT 5.0 ISA Plug and Play", WinNT50, 26, false, "C:\\ZEVTMP", true},
        {"NT 5.0 USB", WinNT50, 38, false, "C:\\ZEVTMP", false},
        {"NT 3.51 ISA Plug and Play", WinNT351, 26, false, "C:\\ZEVTMP", false},
        {"Windows 95 with a new controller", Win95, 36, true, "C:\\ZEVTMP", false},
        {"NT 4.0 ISA Plug and Play with a new controller", WinNT40, 26, true, "C:\\ZEVTMP", false},
        {"Windows 95 without directory", Win95, 36, false, "", false},
        {"Windows 98 with a blank directory", Win98, 36, false, " \t", false},
        {"unknown system", WinUnknown, 26, false, "C:\\ZEVTMP", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestMedium medium(c.osId);
        CControllerInfo& info = medium.Info();
        // Set directly as a number, since no card type is derived from a setup.ini in this test.
        info.CardType = c.cardType;
        if (c.newController) info.CurrentCards[3].State = StateNew;
        CopyText(info.szUninstDir, sizeof info.szUninstDir, c.dir);
        EXPECT_EQ(c.usable, IsUninstallDirUsable());
    }
}

// ---- The start of the clean-up program -----------------------------------------------------

// The scene of a start: the medium (the program directory), a current directory, the Windows
// directory and the install directory, each a scratch folder; the current directory is given
// back at the end, and no clear.dex started is left running.
class ClearDexStart {
public:
    // By default it is an NT 4.0 scene. Neither the medium nor the folders get a clear.dex here;
    // each test puts one where it wants it found.
    explicit ClearDexStart(int osId = WinNT40, const std::string& setupIni = zevtest::DemoSetupIni())
        : m_Windows("windows-" + TestName()),
          m_Install("install-" + TestName()),
          m_Current("current-" + TestName()),
          m_Medium(osId, setupIni)
    {
        // Has to be saved before the change below. StartClearDex changes the current directory as
        // well, so the tests could not restore it on their own.
        GetCurrentDirectoryA(sizeof m_PreviousCurrent, m_PreviousCurrent);
        SetCurrentDirectoryA(m_Current.Path().c_str());
        OverrideSystemDirectories(m_Windows.Path().c_str(), m_Windows.Path().c_str());
        CopyText(Info().szInstallPath, sizeof Info().szInstallPath, InstallDir().c_str());
    }
    ~ClearDexStart()
    {
        // The destructor body runs before the scratch folders are destroyed, and Windows does not
        // remove a folder that is the current directory of a process.
        SetCurrentDirectoryA(m_PreviousCurrent);
        // clear.dex writes its log into the directory it was started in, which is one of these two
        // depending on the second argument of StartClearDex. A log that exists means a run that
        // has to end before its folder goes.
        for (const auto& log : {Windows().File("_ZEVDEL.LOG"), Install().File("_ZEVDEL.LOG")})
            if (zevtest::PathExists(log)) {
                EXPECT_TRUE(zevtest::WaitForClearDexDone(log)) << log;
            }
    }
    CControllerInfo& Info() { return m_Medium.Info(); }
    const TestMedium& Medium() const { return m_Medium; }
    const ScratchDir& Windows() const { return m_Windows; }
    const ScratchDir& Install() const { return m_Install; }
    const ScratchDir& Current() const { return m_Current; }
    std::string InstallDir() const { return m_Install.Path().substr(0, m_Install.Path().size() - 1); }
    std::string Log() const { return m_Medium.Log().Text(); }

private:
    ScratchDir m_Windows, m_Install, m_Current;
    TestMedium m_Medium;
    char m_PreviousCurrent[MAX_PATH];
};

// Must return void, because ASSERT_TRUE leaves the function with a plain return. A failure ends
// only this helper; the calling test goes on. FALSE lets the copy replace an existing file.
void CopyBuiltClearDex(const std::string& to) { ASSERT_TRUE(CopyFileA(zevtest::ClearDexProgram().c_str(), to.c_str(), FALSE)) << to; }

// Runs the real program for each kind, with the setup's log open and closed. The kind decides the
// switches, and an open log adds " -log" at the end.
TEST(ClearDexStart, CommandLineOfEachRunKind)
{
    // Each text begins with a blank and the destination already ends in one, so the exact command
    // line holds two: "clear.dex  -list -log" for ClearAfterChange with the log open.
    const struct { int kind; const char* switches; } cases[] = {
        {ClearAfterInstall, " -list -nodriver"},
        {ClearAfterChange, " -list"},
        {ClearOldInstallation, " -list -Delete"},  // the list names what the old installation left
        {ClearRestore, ""},
        {ClearAll, " -list -Delete -rmdir"},
    };
    for (bool logOpen : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(logOpen ? "log open, " : "log closed, ") + "kind " + std::to_string(c.kind));
            ClearDexStart start;
            // The installed copy is the one found: copied to the Windows directory and started there.
            CopyBuiltClearDex(start.Install().File("clear.dex"));
            // A new scene starts with its log open, so only the other half of the cases has to
            // act, and it must do so before the start, when the switches are put together.
            if (!logOpen) g_DebugFile->Close();
            std::string commandLine = start.Windows().File("clear.dex ") + c.switches + (logOpen ? " -log" : "");

            StartClearDex(c.kind, false);

            // What the program received, as its own log tells.
            std::string cleanUpLog = start.Windows().File("_ZEVDEL.LOG");
            // The program is a process of its own, so its log is complete only after this wait.
            ASSERT_TRUE(zevtest::WaitForClearDexDone(cleanUpLog));
            std::vector<std::string> lines = zevtest::SplitLines(zevtest::ReadText(cleanUpLog));
            // The first line of the log names the switches, the second the command line; lines[1]
            // may only be read when both exist.
            ASSERT_GE(lines.size(), 2u);
            EXPECT_EQ("command line: '" + commandLine + "'", lines[1]);
            // Compares for equality, so the copy must carry no other attribute, such as read-only
            // or hidden.
            EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE),
                      GetFileAttributesA(start.Windows().File("clear.dex").c_str()));
            // With the log closed the setup has nowhere to write this line; the program's own log
            // above is then the only witness.
            if (logOpen) {
                EXPECT_TRUE(Has(start.Log(), "\ncommand line: '" + commandLine + "'\n")) << start.Log();
            }
        }
    }
}

TEST(ClearDexStart, WhereTheProgramIsLookedFor)
{
    // One bit per place, so that a case can add up several: ProgramPacked | CurrentPacked |
    // InstallPlain is 2 + 4 + 16 = 22. The search order under test is the medium's plain file, its
    // compressed one, the current directory's compressed one, then the installed copy.
    enum Place { ProgramPlain = 1, ProgramPacked = 2, CurrentPacked = 4, CurrentPlain = 8, InstallPlain = 16 };
    const struct { const char* what; int places; int found; } cases[] = {
        {"everywhere: the medium's plain one", ProgramPlain | ProgramPacked | CurrentPacked | InstallPlain, ProgramPlain},
        {"the medium's compressed one before the current directory's", ProgramPacked | CurrentPacked | InstallPlain,
         ProgramPacked},
        {"the current directory's compressed one before the installed one", CurrentPacked | InstallPlain, CurrentPacked},
        {"the installed one last", InstallPlain | CurrentPlain, InstallPlain},
        {"a plain one in the current directory is not looked for", CurrentPlain, 0},
        {"none", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearDexStart start;
        const std::string medium = start.Medium().Dir().Path();
        const std::string current = start.Current().Path();
        const std::string install = start.Install().Path();
        // Stand-ins that are no program: whatever is found, nothing runs.
        const struct { Place place; std::string path; } files[] = {
            {ProgramPlain, medium + "clear.dex"},   {ProgramPacked, medium + "clear.de_"},
            {CurrentPacked, current + "clear.de_"}, {CurrentPlain, current + "clear.dex"},
            {InstallPlain, install + "clear.dex"},
        };
        std::string expected;
        for (const auto& f : files) {
            if (c.places & f.place) zevtest::WriteFile(f.path, "not a program, but more than 16 bytes");
            // Stays empty when nothing is to be found, and is not used then.
            if (c.found == f.place) expected = f.path;
        }

        // Whatever is found is no program: the user is told that it could not be started, or
        // that there was none.
        zevtest::ScriptedUser user;
        user.Answer(kIdOk);
        StartClearDex(ClearAfterChange, false);

        std::string log = start.Log();
        ASSERT_EQ(1u, user.Boxes().size());
        if (c.found) {
            EXPECT_TRUE(Has(log, "\nClear.dex gefunden: '" + expected + "'\n")) << log;
            EXPECT_TRUE(Has(log, "\ncommand line: '" + start.Windows().File("clear.dex ") + " -list -log'\n")) << log;
            // The reason names the full path in the Windows directory, where the copy was started,
            // while the second insert is the install directory, whose files stay.
            EXPECT_EQ(NotStartedText(SystemReason(ERROR_BAD_EXE_FORMAT, start.Windows().File("clear.dex")), start.InstallDir()),
                      user.Boxes()[0].text);
        } else {
            EXPECT_TRUE(Has(log, "\nClear.dex wurde nicht gefunden!\n")) << log;
            EXPECT_FALSE(Has(log, "command line:")) << log;
            // No program was found, so there is no path to name; the system's reason is "file not
            // found" and no command line was logged.
            EXPECT_EQ(NotStartedText(SystemReason(ERROR_FILE_NOT_FOUND), start.InstallDir()), user.Boxes()[0].text);
        }
        // The installed copy goes through the system's copy; the others through the expansion.
        if (c.found == InstallPlain) {
            EXPECT_TRUE(zevtest::PathExists(start.Windows().File("clear.dex")));
        }
    }
}

// Source and destination are the same file in both cases. Copying or expanding it onto itself
// could destroy it, so the content must be unchanged after the start.
TEST(ClearDexStart, ProgramAlreadyInItsPlaceIsLeftAsItIs)
{
    // The setup runs from the install directory (a configuration), where its clean-up program
    // lies too: that is the one found, and also the destination.
    const struct { const char* what; bool programDirIsInstallDir; } cases[] = {
        {"found beside the program", true},
        {"found as the installed copy", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearDexStart start;
        const std::string content = "not a program, but more than 16 bytes";
        start.Install().Write("clear.dex", content);
        // Now the first place searched already gives the file. Without this the medium and the
        // current directory hold none, and the search ends at the installed copy.
        if (c.programDirIsInstallDir) SetProgramDir(start.Install().Path().c_str());

        zevtest::ScriptedUser user;
        user.Answer(kIdOk);  // it is no program: it does not start
        StartClearDex(ClearAfterChange, true);
        ASSERT_EQ(1u, user.Boxes().size());

        EXPECT_EQ(content, zevtest::ReadFile(start.Install().File("clear.dex")));
        EXPECT_TRUE(Has(start.Log(), "\nClear.dex gefunden: '" + start.Install().File("clear.dex") + "'\n")) << start.Log();
        EXPECT_TRUE(Has(start.Log(), "\ncommand line: '" + start.Install().File("clear.dex ") + " -list -log'\n"))
            << start.Log();
    }
}

// Covers the whole path: WriteUninstallList puts the list into the install directory,
// StartClearDex starts the program there, and the program deletes what the list names except for
// the driver.
TEST(ClearDexStart, AfterAnInstallationTheTemporaryFilesGoButTheDriverStays)
{
    // Windows 95 with an ISA Plug and Play controller: the uninstall directory holds the files
    // of the INF file; the list goes into the install directory, where the program is started.
    ClearDexStart start(Win95, zevtest::Win95SetupIni("KORVOpnp"));
    CControllerInfo& info = start.Info();
    ScratchDir temporary("tmp-" + TestName());
    temporary.Write("zevcapi.dll", "a file of the software");
    temporary.Write("kpnp.vxd", "a driver of the software");
    // Names both files, so kpnp.vxd is in the list too; that it survives is due to -nodriver and
    // not to its missing from the list.
    start.Medium().Dir().Write("list.inf", "[ZEV.Files]\r\nzevcapi.dll\r\nkpnp.vxd\r\n");
    ASSERT_TRUE(info.m_InfInfo.m_AllFilesList->FillListFromFile(start.Medium().Dir().File("list.inf").c_str(),
                                                                GetStringByID(2115)));
    // Together with Windows 95 and no new controller, this makes the uninstall directory usable,
    // without which WriteUninstallList(false) would fail.
    CopyText(info.szUninstDir, sizeof info.szUninstDir, temporary.Path().c_str());
    info.CardType = 26;  // KORVOpnp
    CopyBuiltClearDex(start.Install().File("clear.dex"));
    g_DebugFile->Close();  // as in a run without -Log

    // The list must exist before the program starts. The arguments belong together: false puts the
    // list into the install directory, and true starts the program in that same directory, where
    // its log is looked for below.
    ASSERT_TRUE(WriteUninstallList(false));
    StartClearDex(ClearAfterInstall, true);

    // It was started in the install directory, which is now the current directory.
    char current[MAX_PATH];
    GetCurrentDirectoryA(sizeof current, current);
    // GetCurrentDirectory gives a folder without a closing backslash, which is the form of
    // InstallDir().
    EXPECT_EQ(start.InstallDir(), current);
    std::string cleanUpLog = start.Install().File("_ZEVDEL.LOG");
    ASSERT_TRUE(zevtest::WaitForClearDexDone(cleanUpLog));
    std::string log = zevtest::ReadText(cleanUpLog);
    // A position of 0 means that the log begins with these two lines. Neither has -log, since the
    // setup's log was closed before the start.
    EXPECT_EQ(0u, log.find("switches: -list -nodriver\ncommand line: '" + start.Install().File("clear.dex ") +
                           " -list -nodriver'\n")) << log;
    EXPECT_FALSE(zevtest::PathExists(temporary.File("zevcapi.dll")));
    EXPECT_TRUE(zevtest::PathExists(temporary.File("kpnp.vxd")));
    EXPECT_TRUE(zevtest::PathExists(start.Install().File("_ZEVDEL.TXT")));  // no -Delete after an installation
}

// The compressed clean-up program alone on the medium is expanded into place and runs.
TEST(ClearDexStart, CompressedProgramIsExpandedAndRuns)
{
    ClearDexStart start;
    // The macro has to be a string literal, because it is joined to the file name at compile time.
    // No plain clear.dex lies in any of the places searched, so the compressed file is the one
    // taken.
    ASSERT_TRUE(CopyFileA(ZEV_DEMO_DIR "\\clear.de_", start.Medium().Dir().File("clear.de_").c_str(), FALSE));

    StartClearDex(ClearRestore, false);

    // Byte for byte the same as the built program, so the compressed file of the demo directory
    // must come from the same build.
    EXPECT_EQ(zevtest::ReadFile(zevtest::ClearDexProgram()), zevtest::ReadFile(start.Windows().File("clear.dex")));
    std::string cleanUpLog = start.Windows().File("_ZEVDEL.LOG");
    ASSERT_TRUE(zevtest::WaitForClearDexDone(cleanUpLog));
    // ClearRestore brings no switches of its own; -log is there because the scene's log is still
    // open.
    EXPECT_EQ(0u, zevtest::ReadText(cleanUpLog).find("switches: -log\n")) << zevtest::ReadText(cleanUpLog);
}

}  // namespace
