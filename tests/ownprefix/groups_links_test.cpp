// The program group as shell link files: which links are written where, and what each holds, read
// back with lnkinfo (a reader independent of the shell that wrote them); the question when links
// could not be made; the removal of the links of earlier versions. They write into the Programs
// and Startup folders of the machine: each test runs in a prefix of its own.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "infra/environment.h"
#include "infra/msglookup.h"
#include "infra/safeformat.h"
#include "model/controllerinfo.h"
#include "support/lnkinfo.h"
#include "support/testmedium.h"
#include "support/testutil.h"
#include "sysconfig/groups.h"

using zevtest::LinkFields;
using zevtest::ReadLinkWithLnkinfo;
using zevtest::RemoveTree;
using zevtest::ScriptedUser;
using zevtest::TestMedium;

namespace {

const char kInstallDir[] = "C:\\ZEV\\ISDN";
const char kGroup[] = "ZEV ISDN";
const int kR3pci = 36;      // active: the loader's start and stop
const int kKorvoPci = 27;   // passive

// The language line goes with the expected link names further down, which are the German ones such
// as "R3 Beenden". The group can be replaced so that a test can hand in a name the setup must
// refuse.
std::string SetupIni(const std::string& os, const std::string& group = kGroup)
{
    return "[Setup]\r\nLanguage=deutsch\r\nOS=" + os + "\r\nProgGroup=" + group + "\r\n";
}

// Asks the registry anew at each call, so a value deleted or put back during a test takes effect
// at once. A missing value leaves the buffer as it was set up, and the result is an empty string.
std::string ShellFolder(HKEY root, const char* name)
{
    char value[MAX_PATH] = "";
    DWORD size = sizeof value;
    RegGetValueA(root, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", name, RRF_RT_REG_SZ,
                 nullptr, value, &size);
    return value;
}
std::string UserPrograms() { return ShellFolder(HKEY_CURRENT_USER, "Programs"); }
std::string CommonPrograms() { return ShellFolder(HKEY_LOCAL_MACHINE, "Common Programs"); }
std::string UserStartup() { return ShellFolder(HKEY_CURRENT_USER, "Startup"); }
std::string CommonStartup() { return ShellFolder(HKEY_LOCAL_MACHINE, "Common Startup"); }

using zevtest::FilesIn;

// The content does not matter: the tests look at which files exist, and at what the links hold.
void Touch(const std::string& path) { zevtest::WriteFile(path, "x"); }

// A controller of the given type installed in C:\ZEV\ISDN with its program files (and the help
// file when asked), on the system the medium is for; the group folders are removed before and
// after.
class InstalledFiles {
public:
    // The medium comes first because its controller record is filled in here. The files and the
    // cleared group folders must be in place before a test calls the group functions.
    InstalledFiles(int osId, const std::string& os, int cardType, bool withHelp, const std::string& group = kGroup)
        : m_Medium(osId, SetupIni(os, group))
    {
        // The qualified call runs the base class's reading and no override of it. Card type and
        // install path are set afterwards, so that this reading cannot replace them.
        m_Medium.Info().CIniInfo::GetInformation(m_Medium.IniPath().c_str());
        m_Medium.Info().CardType = cardType;
        strcpy(m_Medium.Info().szInstallPath, kInstallDir);
        CreateDirectoryA("C:\\ZEV", nullptr);
        CreateDirectoryA(kInstallDir, nullptr);
        // Both readme files and both test programs are laid down for every type and system. Which
        // of them gets a link is therefore the choice of the code under test: readme.wri on
        // Windows NT and readme.doc on Windows 98, r3test.exe for the R3 and kpcitest.exe for the
        // KORVO!Card.
        for (const char* file : {"zevmon.exe", "readme.wri", "readme.doc", "r3test.exe", "kpcitest.exe", "zevload.exe"})
            Touch(std::string(kInstallDir) + "\\" + file);
        if (withHelp) Touch(std::string(kInstallDir) + "\\zevisdn.hlp");
        RemoveGroups();
    }
    // Runs at the end of each round where a test declares the object inside its loop, so the next
    // case starts without the links and program files of the last one.
    ~InstalledFiles()
    {
        RemoveGroups();
        RemoveTree("C:\\ZEV");
    }
    CControllerInfo& Info() { return m_Medium.Info(); }
    const zevtest::CapturedLog& Log() const { return m_Medium.Log(); }

private:
    // Clears the user's and the common folder whatever the system is, since tests also check that
    // the folder of the other system stays empty. It goes by kGroup, not by the group name given
    // to the constructor, and it does not touch the Startup folders.
    void RemoveGroups()
    {
        RemoveTree(UserPrograms() + "\\" + kGroup);
        RemoveTree(CommonPrograms() + "\\" + kGroup);
    }
    TestMedium m_Medium;
};

std::string In(const char* file) { return std::string(kInstallDir) + "\\" + file; }

// What one link must hold; file is the name within the group folder, with its extension. The
// working directory has no field because it is kInstallDir for each link checked this way.
struct ExpectedLink {
    const char* file;
    std::string target, arguments, icon;
    int iconIndex;
};

// Checks the folder as a whole first: a link too many fails as well as a missing one. Then each
// link is read back and compared field by field. The expected names are sorted because FilesIn is
// compared as a sorted list, so callers may give them in any order.
void ExpectLinks(const std::string& dir, const std::vector<ExpectedLink>& expected)
{
    std::vector<std::string> names;
    for (const ExpectedLink& link : expected) names.push_back(link.file);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, FilesIn(dir));
    for (const ExpectedLink& link : expected) {
        SCOPED_TRACE(link.file);
        LinkFields read = ReadLinkWithLnkinfo(dir + "\\" + link.file);
        // Ends only this function, not the calling test: the links after an unreadable one are not
        // looked at, but the caller's own checks still run.
        ASSERT_TRUE(read.read) << read.raw;
        EXPECT_EQ(link.target, read.localPath) << read.raw;
        EXPECT_EQ(link.arguments, read.arguments) << read.raw;
        EXPECT_EQ(kInstallDir, read.workingDirectory) << read.raw;
        EXPECT_EQ(link.icon, read.iconLocation) << read.raw;
        EXPECT_EQ(link.iconIndex, read.iconIndex) << read.raw;
    }
}

// ------------------------------------------------------------------------------ the links

TEST(ProgramGroupLinks, WindowsNtWritesEveryKindIntoTheCommonProgramsFolder)
{
    InstalledFiles installed(WinNT50, "winnt", kR3pci, true);
    std::string dir = CommonPrograms() + "\\" + kGroup;
    CreateDirectoryA(dir.c_str(), nullptr);
    Touch(dir + "\\ZEV ISDN Info.lnk");   // the help link of an earlier version

    ScriptedUser user;
    EXPECT_TRUE(AddProgramGroups(nullptr));

    // The old Info link is not in the list, so this also proves that AddProgramGroups removed it.
    // The help link is the odd one: its name lacks the card's prefix, and its icon is number 3 of
    // zevmon.exe because the target is a help file. The two loader links differ in arguments and
    // icon number only.
    ExpectLinks(dir, {
        {"R3 ISDN-Monitor.lnk", In("zevmon.exe"), "-all", In("zevmon.exe"), 0},
        {"R3 Liesmich.lnk", In("readme.wri"), "", In("readme.wri"), 0},
        {"R3 Testprogramm.lnk", In("r3test.exe"), "", In("r3test.exe"), 0},
        {"R3 Starten.lnk", In("zevload.exe"), "-load -show", In("zevload.exe"), 1},
        {"R3 Beenden.lnk", In("zevload.exe"), "-unload -show", In("zevload.exe"), 2},
        {"ZEV ISDN Hilfe.lnk", In("zevisdn.hlp"), "", In("zevmon.exe"), 3},
    });
    // The constructor removed this folder, so a file found here could only come from the call
    // above.
    EXPECT_TRUE(FilesIn(UserPrograms() + "\\" + kGroup).empty());
    EXPECT_TRUE(installed.Log().Contains("LnkDest: '" + dir + "\\R3 Starten.lnk'"));
    // Icon 2 belongs to the "R3 Beenden" link, the only one in the list with that number.
    EXPECT_TRUE(installed.Log().Contains("IconOff: 2"));
}

TEST(ProgramGroupLinks, Windows98WritesIntoTheUsersProgramsFolder)
{
    // A passive controller without the help file: no loader links, no help link; the readme is
    // the document of the Windows 95 family.
    InstalledFiles installed(Win98, "win98", kKorvoPci, false);
    ScriptedUser user;
    EXPECT_TRUE(AddProgramGroups(nullptr));

    std::string dir = UserPrograms() + "\\" + kGroup;
    ExpectLinks(dir, {
        {"KORVO!Card PCI ISDN-Monitor.lnk", In("zevmon.exe"), "-all", In("zevmon.exe"), 0},
        {"KORVO!Card PCI Liesmich.lnk", In("readme.doc"), "", In("readme.doc"), 0},
        {"KORVO!Card PCI Testprogramm.lnk", In("kpcitest.exe"), "", In("kpcitest.exe"), 0},
    });
    EXPECT_TRUE(FilesIn(CommonPrograms() + "\\" + kGroup).empty());
}

TEST(ProgramGroupLinks, AnExistingGroupFolderIsReusedAndItsOtherFilesStay)
{
    InstalledFiles installed(WinNT40, "winnt", kR3pci, false);
    std::string dir = CommonPrograms() + "\\" + kGroup;
    CreateDirectoryA(dir.c_str(), nullptr);
    Touch(dir + "\\Notizen.txt");
    ScriptedUser user;
    EXPECT_TRUE(AddProgramGroups(nullptr));
    std::vector<std::string> files = FilesIn(dir);
    // Five links, since the help file is not installed, and the user's Notizen.txt.
    EXPECT_EQ(6u, files.size());
    EXPECT_NE(files.end(), std::find(files.begin(), files.end(), "Notizen.txt"));
}

// The removal of the last controller takes the installation's links and then the group folder;
// a file that the user put into the folder keeps it, with that file; another group stays.
TEST(ProgramGroupLinks, TheRemovalTakesTheLinksAndThenTheEmptyFolder)
{
    const struct {
        const char* what;
        int osId;
        const char* os;
        bool userFile;
    } cases[] = {
        {"Windows NT, nothing else in the folder", WinNT40, "winnt", false},
        {"Windows 98, nothing else in the folder", Win98, "win98", false},
        {"a file of the user's in the folder", WinNT50, "winnt", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InstalledFiles installed(c.osId, c.os, kR3pci, true);
        const std::string programs = c.osId == Win98 ? UserPrograms() : CommonPrograms();
        const std::string dir = programs + "\\" + kGroup, other = programs + "\\Other Group";
        ScriptedUser user;
        ASSERT_TRUE(AddProgramGroups(nullptr));
        // Here the help file is installed, so the sixth file is the help link. The count makes
        // sure that there is something to remove.
        ASSERT_EQ(6u, FilesIn(dir).size());
        if (c.userFile) Touch(dir + "\\Notizen.txt");
        CreateDirectoryA(other.c_str(), nullptr);
        // The same file name as one of the installation's links: the removal has to stay within
        // its own group folder and must not go by the name alone.
        Touch(other + "\\R3 Starten.lnk");

        RemoveProgramGroups();

        // The folder may outlive the removal only in the case with the user's file.
        EXPECT_EQ(c.userFile, zevtest::PathExists(dir));
        if (c.userFile) {
            EXPECT_EQ((std::vector<std::string>{"Notizen.txt"}), FilesIn(dir));
        }
        EXPECT_EQ((std::vector<std::string>{"R3 Starten.lnk"}), FilesIn(other));
        // The fixture clears only the folders named kGroup, so this one has to be removed here
        // before the next case.
        RemoveTree(other);
    }
}

TEST(ProgramGroupLinks, AnIconIndexOutside0To10IsWrittenAs0)
{
    InstalledFiles installed(WinNT40, "winnt", kR3pci, false);
    std::string dir = CommonPrograms() + "\\" + kGroup;
    CreateDirectoryA(dir.c_str(), nullptr);
    // ShellCreateLink is called directly here and works with the shell's COM objects, so the test
    // opens COM itself. The tests that go through AddProgramGroups do not do this.
    CoInitialize(nullptr);
    // The values next to both limits and the limits themselves: 11 and -1 become 0, while 10 and 0
    // are kept. Each round writes the same file, and with 10 before 0 the last round also shows
    // that the link was really rewritten, as an old one would still read 10.
    struct Case { int index, written; } cases[] = {{11, 0}, {-1, 0}, {10, 10}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        std::string path = dir + "\\index.lnk";
        ShellLinkInfo link;
        link.LnkDest = path.c_str();
        link.CmdLine = "C:\\ZEV\\ISDN\\zevmon.exe";
        link.IconSrc = link.CmdLine;
        link.WorkDir = kInstallDir;
        link.IconOff = c.index;
        EXPECT_TRUE(ShellCreateLink(&link));
        LinkFields read = ReadLinkWithLnkinfo(path);
        ASSERT_TRUE(read.read) << read.raw;
        EXPECT_EQ(c.written, read.iconIndex) << read.raw;
    }
    CoUninitialize();
}

TEST(ProgramGroupLinks, WithoutAWorkingDirectoryTheProgramsOwnFolderIsTaken)
{
    InstalledFiles installed(WinNT40, "winnt", kR3pci, false);
    std::string dir = CommonPrograms() + "\\" + kGroup;
    CreateDirectoryA(dir.c_str(), nullptr);
    CoInitialize(nullptr);
    std::string path = dir + "\\workdir.lnk";
    // WorkDir is left unset on purpose. The folder is then cut from the program's path:
    // "C:\ZEV\ISDN\zevload.exe" gives "C:\ZEV\ISDN\", with the closing backslash that the links of
    // AddProgramGroups do not have.
    ShellLinkInfo link;
    link.LnkDest = path.c_str();
    link.CmdLine = "C:\\ZEV\\ISDN\\zevload.exe";
    link.IconSrc = link.CmdLine;
    link.CmdArgs = "-load";
    EXPECT_TRUE(ShellCreateLink(&link));
    CoUninitialize();
    LinkFields read = ReadLinkWithLnkinfo(path);
    ASSERT_TRUE(read.read) << read.raw;
    // Up to and including the last backslash, as the link holds it.
    EXPECT_EQ("C:\\ZEV\\ISDN\\", read.workingDirectory) << read.raw;
    EXPECT_EQ("-load", read.arguments);
}

// ------------------------------------------------------------------------------ failures

std::string QuestionText(const std::string& missing)
{
    // Built from the same message as the question itself, so the test checks which group and which
    // links are named and does not depend on the wording.
    char text[1024];
    FormatMessageArgs(text, sizeof text, GetStringByID(1057), {kGroup, missing.c_str()});
    return text;
}

TEST(ProgramGroupLinks, ALinkThatCannotBeSavedIsNamedAndTheUserDecides)
{
    // The links written are the same in both rounds; only the answer to the question decides what
    // AddProgramGroups returns.
    struct Case { int answer; BOOL result; } cases[] = {{kIdYes, TRUE}, {kIdNo, FALSE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        InstalledFiles installed(WinNT40, "winnt", kR3pci, false);
        std::string dir = CommonPrograms() + "\\" + kGroup;
        CreateDirectoryA(dir.c_str(), nullptr);
        // A folder under the link's name: the link file cannot be written there.
        CreateDirectoryA((dir + "\\R3 Liesmich.lnk").c_str(), nullptr);
        ScriptedUser user;
        // The answer has to be laid ready beforehand, because the question is asked inside
        // AddProgramGroups.
        user.Answer(c.answer);
        EXPECT_EQ(c.result, AddProgramGroups(nullptr));
        ASSERT_EQ(1u, user.Boxes().size());
        // The question names the link without its extension.
        EXPECT_EQ(QuestionText("R3 Liesmich"), user.Boxes()[0].text);
        EXPECT_TRUE(installed.Log().Contains("Fehler: Save"));
        // The others are written all the same.
        EXPECT_EQ(4u, FilesIn(dir).size());
    }
}

TEST(ProgramGroupLinks, NoGroupWithoutAProgramsFolderOrWithAGroupNameThatLeavesIt)
{
    struct Case { const char* what; const char* group; bool removeFolderValue; } cases[] = {
        {"programs folder unknown", kGroup, true},
        {"group name leading out", "..\\Startup", false},
        {"group name with a drive", "C:\\ZEV", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstalledFiles installed(WinNT40, "winnt", kR3pci, false, c.group);
        // Read before the value is deleted below: the path is needed afterwards for the check of
        // the Startup folder and for putting the value back.
        std::string programs = CommonPrograms();
        HKEY key;
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                                               0, KEY_SET_VALUE, &key));
        if (c.removeFolderValue) RegDeleteValueA(key, "Common Programs");
        // "..\Startup" seen from the Programs folder is the Startup folder beside it, where a link
        // would run at each logon. Its content is noted so that any new file shows.
        std::vector<std::string> startupBefore = FilesIn(CommonStartup());
        ScriptedUser user;
        user.Answer(kIdNo);
        EXPECT_FALSE(AddProgramGroups(nullptr));
        ASSERT_EQ(1u, user.Boxes().size());
        char text[1024];
        // The group name stands in both places: without a group folder it is the whole group that
        // is reported missing, not a single link.
        FormatMessageArgs(text, sizeof text, GetStringByID(1057), {c.group, c.group});
        EXPECT_EQ(text, user.Boxes()[0].text);
        EXPECT_EQ(startupBefore, FilesIn(CommonStartup()));
        // Nothing written where the name would have led.
        EXPECT_FALSE(zevtest::PathExists(programs + "\\..\\Startup\\R3 Liesmich.lnk"));
        EXPECT_FALSE(zevtest::PathExists("C:\\ZEV\\R3 Liesmich.lnk"));
        // Has to happen before the round ends: the fixture's destructor and the next round both
        // ask the registry for this folder again.
        if (c.removeFolderValue)
            RegSetValueExA(key, "Common Programs", 0, REG_SZ, reinterpret_cast<const BYTE*>(programs.c_str()),
                           static_cast<DWORD>(programs.size() + 1));
        RegCloseKey(key);
    }
}

// ------------------------------------------------------------------------------ old links

struct OldLinkCase {
    // One card type with the old links that its removal takes and the files that it must leave.
    // Both lists are laid into the folder before the call.
    const char* what;
    int cardType;
    std::vector<std::string> removed;   // in the group folder
    std::vector<std::string> kept;
};

TEST(OldShortcuts, TheLinksOfEarlierVersionsAreRemovedOthersStay)
{
    const std::vector<std::string> e5 = {"E5 PC Card Liesmich.lnk",     "E5 PC Card ISDN-Monitor.lnk", "E5 PC Card Beenden.lnk",
                                         "E5 PC Card Starten.lnk",      "E5 PC Card Testprogramm.lnk", "E5 PC Card Setup.lnk",
                                         "E5 PC CardZEV ISDN Hilfe.lnk"};
    std::vector<std::string> r3 = e5;
    // Only the two letters in front change: "E5 PC Card Setup.lnk" becomes "R3 PC Card Setup.lnk".
    for (std::string& name : r3) name.replace(0, 2, "R3");
    std::vector<std::string> both = e5;
    both.insert(both.end(), r3.begin(), r3.end());
    std::vector<std::string> firmware65 = {
        "Mobile ISDN Starten GSM.lnk",   "Mobile ISDN Starten GSM Firmware.lnk",  "Mobile ISDN Starten DSS1.lnk",
        "Mobile ISDN Starten DSS1 Firmware.lnk", "Mobile ISDN Starten 1TR6.lnk", "Mobile ISDN Starten 1TR6 Firmware.lnk",
        "Mobile ISDN Liesmich.lnk",      "Mobile ISDN ISDN-Monitor.lnk",          "Mobile ISDN Beenden.lnk",
        "Mobile ISDN Starten.lnk"};
    firmware65.insert(firmware65.end(), both.begin(), both.end());
    // Near misses: the right name with another extension, a link of the present version without
    // "PC Card", and the card's name with nothing after it.
    const std::vector<std::string> strangers = {"E5 PC Card Liesmich.txt", "R3 ISDN-Monitor.lnk", "E5 PC Card.lnk"};

    // The sets build on each other: type 17 loses the E5 links, type 35 those and the R3 ones,
    // type 65 both and the Mobile ISDN links. A type outside these three loses nothing, so there
    // the same names stand in the list of files kept.
    std::vector<OldLinkCase> cases = {
        {"E5 PC Card", 17, e5, strangers},
        {"R3 PC Card", 35, both, strangers},
        {"firmware choice", 65, firmware65, strangers},
        {"other type", kR3pci, {}, both},
    };
    for (const OldLinkCase& c : cases) {
        SCOPED_TRACE(c.what);
        InstalledFiles installed(WinNT40, "winnt", c.cardType, false);
        std::string dir = CommonPrograms() + "\\" + kGroup;
        CreateDirectoryA(dir.c_str(), nullptr);
        for (const std::string& name : c.removed) Touch(dir + "\\" + name);
        for (const std::string& name : c.kept) Touch(dir + "\\" + name);
        RemoveOldShortcuts();
        std::vector<std::string> kept = c.kept;
        std::sort(kept.begin(), kept.end());
        // The equality works both ways: an old link left behind fails as well as a file removed by
        // mistake.
        EXPECT_EQ(kept, FilesIn(dir));
    }
}

TEST(OldShortcuts, TheStartupLinksGoFromTheFolderOfTheSystem)
{
    // The two folders change places between the cases, so each one is once the folder to be
    // cleaned and once the one to be left alone.
    struct Case { int osId; const char* os; std::string startup, other; } cases[] = {
        {WinNT40, "winnt", CommonStartup(), UserStartup()},
        {Win98, "win98", UserStartup(), CommonStartup()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.os);
        InstalledFiles installed(c.osId, c.os, kR3pci, false);
        for (const std::string& dir : {c.startup, c.other}) {
            CreateDirectoryA(dir.c_str(), nullptr);
            Touch(dir + "\\ZEV Autostart.lnk");
            Touch(dir + "\\R3 Starten.lnk");
            Touch(dir + "\\R3 Beenden.lnk");
        }
        RemoveOldShortcuts();
        // The autostart link and the start link named after the installed card are gone; the stop
        // link stays, although it bears the same card name.
        EXPECT_EQ(std::vector<std::string>{"R3 Beenden.lnk"}, FilesIn(c.startup));
        EXPECT_EQ(3u, FilesIn(c.other).size());
        // The fixture does not clear the Startup folders, so the links are deleted here, including
        // those that were rightly kept.
        for (const std::string& dir : {c.startup, c.other})
            for (const char* name : {"ZEV Autostart.lnk", "R3 Starten.lnk", "R3 Beenden.lnk"}) DeleteFileA((dir + "\\" + name).c_str());
    }
}

}  // namespace
