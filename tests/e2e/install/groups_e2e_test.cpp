// The program group of an installation on Windows NT 3.51, through the real windows of setup.exe:
// setup drives the Program Manager by DDE, and Wine's Program Manager server (in the desktop
// process, so it answers whatever version setup.exe is told) makes a folder of shell links below
// the user's Programs folder, one link per item, named by the item. What setup asked for is read
// from its log; what the server made is read from the links by lnkinfo, outside Wine
// (support/lnkinfo.h).
//
// Two things of Wine's server shape the test:
// - Its AddItem looks the whole command line up as one file name, arguments and all, and refuses
//   the item when no such file exists (measured: "zevmon.exe -all" is refused, "zevmon.exe" is
//   accepted). Files named like those command lines in the install directory let it accept the
//   items with arguments; their links then hold the command line exactly as setup sent it.
// - CreateGroup and ShowGroup open an explorer window on the group folder, in a process of its
//   own, a second or so later. The window driver only looks at setup.exe's windows, so they do
//   not disturb the run; the prefix of the test ends them with its server.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/res/resource.h"
#include "scenario.h"
#include "support/lnkinfo.h"
#include "support/standinservices.h"
#include "support/testmedium.h"
#include "support/testutil.h"
#include "windowdriver.h"

using zevtest::Scenario;
using zevtest::SetupRun;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const char kInstallDir[] = "C:\\zevtest\\e2e-groups";

std::string InInstallDir(const std::string& file) { return std::string(kInstallDir) + "\\" + file; }

// The user's Programs folder, where Wine's Program Manager keeps its groups.
std::string ProgramsFolder()
{
    char path[MAX_PATH] = "";
    SHGetSpecialFolderPathA(nullptr, path, CSIDL_PROGRAMS, FALSE);
    return path;
}

// One item of the group as setup describes it to the Program Manager.
struct ExpectedItem {
    std::string name;     // the item name
    std::string program;  // the program or file it starts, in the install directory
    std::string arguments;
    int iconIndex;
    std::string CommandLine() const { return arguments.empty() ? program : program + " " + arguments; }
};

// The items of the demo medium's active PCI card on Windows NT 3.51, in the order setup adds
// them: monitor, readme, test program, loader start and stop; no help item on this system.
std::vector<ExpectedItem> ExpectedItems(const Scenario& scenario)
{
    const std::string prefix = scenario.BaseDisplayName();
    return {
        {prefix + scenario.Message(5550), InInstallDir("zevmon.exe"), scenario.Message(5506), 0},
        {prefix + scenario.Message(5525), InInstallDir("readme.wri"), "", 0},
        {prefix + scenario.Message(5526), InInstallDir("r3test.exe"), "", 0},
        {prefix + scenario.Message(5517), InInstallDir("zevload.exe"), scenario.Message(5501), 0},
        {prefix + scenario.Message(5518), InInstallDir("zevload.exe"), scenario.Message(5503), 1},
    };
}

// What Wine's server needs to find to accept the items with arguments (see above).
void PlaceCommandLineFiles(const std::vector<ExpectedItem>& items)
{
    CreateDirectoryA("C:\\zevtest", nullptr);
    CreateDirectoryA(kInstallDir, nullptr);
    for (const ExpectedItem& item : items)
        if (!item.arguments.empty()) zevtest::WriteFile(item.CommandLine(), "stands for a command line\r\n");
}

// An item of the Program Manager as Wine's server keeps it: a link file in the group's folder,
// named by the item (its content does not matter to a removal).
void PlaceItem(const std::string& folder, const std::string& linkFile)
{
    CreateDirectoryA(folder.c_str(), nullptr);
    zevtest::WriteFile(folder + "\\" + linkFile, "an item placed by the test\r\n");
}

using zevtest::FilesIn;

// The files the group folder must hold, sorted.
std::vector<std::string> LinkFilesOf(const std::vector<ExpectedItem>& items)
{
    std::vector<std::string> names;
    for (const ExpectedItem& item : items) names.push_back(item.name + ".lnk");
    std::sort(names.begin(), names.end());
    return names;
}

// The folder's files once they are the expected ones, or as they are after 10 seconds: the
// server writes each link before it answers, but setup waits a second for an answer, so a server
// slower than that may still be writing when setup has gone on (and asked about the item).
std::vector<std::string> WaitForFiles(const std::string& folder, const std::vector<std::string>& expected)
{
    std::vector<std::string> names = FilesIn(folder);
    for (int waited = 0; waited < 100 && names != expected; ++waited) {
        Sleep(100);
        names = FilesIn(folder);
    }
    return names;
}

// The fields of each "ShellCreateLinkEx()" block of the log, in order: "LnkDest", "CmdLine",
// "CmdArgs", "Desc", "WorkDir", "IconSrc", "IconOff" with their values (quotes removed).
std::vector<std::map<std::string, std::string>> LinkDescriptionsIn(const std::string& log)
{
    std::vector<std::map<std::string, std::string>> blocks;
    for (const std::string& text : zevtest::SplitLines(log)) {
        if (text.find("ShellCreateLinkEx()") != std::string::npos) {
            blocks.emplace_back();
            continue;
        }
        if (blocks.empty() || blocks.back().size() == 7) continue;
        size_t colon = text.find(": ");
        if (colon == std::string::npos) continue;
        std::string label = text.substr(0, colon), value = text.substr(colon + 2);
        label.erase(label.find_last_not_of(' ') + 1);
        if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') value = value.substr(1, value.size() - 2);
        blocks.back().emplace(label, value);
    }
    return blocks;
}

// The group folder holds exactly the items, each link as setup described the item: the command
// line (program and arguments, as the server took them), the item name, the program's icon.
// kept: other files that must still be there.
void ExpectGroupFolder(const std::string& folder, const std::vector<ExpectedItem>& items,
                       const std::vector<std::string>& kept)
{
    std::vector<std::string> expected = LinkFilesOf(items);
    expected.insert(expected.end(), kept.begin(), kept.end());
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(expected, WaitForFiles(folder, expected));
    for (const ExpectedItem& item : items) {
        SCOPED_TRACE(item.name);
        zevtest::LinkFields link = zevtest::ReadLinkWithLnkinfo(folder + "\\" + item.name + ".lnk");
        ASSERT_TRUE(link.read) << link.raw;
        EXPECT_EQ(item.CommandLine(), link.localPath) << link.raw;
        EXPECT_EQ(item.name, link.description) << link.raw;
        EXPECT_EQ(item.program, link.iconLocation) << link.raw;
        EXPECT_EQ(item.iconIndex, link.iconIndex) << link.raw;
    }
}

// Setup's own account of the items in its log, in the order it added them: the item name (and
// the link name of the other systems), program, arguments, icon, working directory.
void ExpectItemsDescribed(const std::string& log, const std::vector<ExpectedItem>& items, const std::string& linkEnding)
{
    std::vector<std::map<std::string, std::string>> described = LinkDescriptionsIn(log);
    ASSERT_EQ(items.size(), described.size());
    for (size_t k = 0; k < items.size(); ++k) {
        SCOPED_TRACE(items[k].name);
        std::map<std::string, std::string>& fields = described[k];
        EXPECT_EQ(items[k].name, fields["Desc"]);
        EXPECT_EQ(items[k].name + linkEnding, fields["LnkDest"]);
        EXPECT_EQ(items[k].program, fields["CmdLine"]);
        EXPECT_EQ(items[k].arguments, fields["CmdArgs"]);
        EXPECT_EQ(items[k].program, fields["IconSrc"]);
        EXPECT_EQ(std::to_string(items[k].iconIndex), fields["IconOff"]);
        EXPECT_EQ(kInstallDir, fields["WorkDir"]);
    }
}

// What a finished installation leaves in the prefix, for a run of the program by hand (each test
// of the program has a prefix of its own under CTest).
class InstallationCleanUp {
public:
    explicit InstallationCleanUp(const std::string& group) : m_Group(group) {}
    ~InstallationCleanUp()
    {
        for (const char* name : {"ZEVLoad", "r3cbase"}) zevtest::RemoveService(name);
        zevtest::RemoveTree(std::string(kInstallDir) + "\\");
        zevtest::RemoveTree(m_Group + "\\");
        for (const std::string& item : m_StartupItems) DeleteFileA(item.c_str());
    }
    // Files placed in the startup group, removed at the end whatever setup did with them.
    void AlsoRemove(const std::string& path) { m_StartupItems.push_back(path); }

private:
    std::string m_Group;
    std::vector<std::string> m_StartupItems;
};

// The program group that the medium's setup.ini names.
std::string ProgramGroupOf(const Scenario& scenario)
{
    char name[256] = "";
    GetPrivateProfileStringA("Setup", "ProgGroup", "", name, sizeof name, (scenario.MediumDir() + "setup.ini").c_str());
    return name;
}

}  // namespace

TEST(ProgramGroup, Nt351InstallationMakesTheProgramManagerItemsOnce)
{
    Scenario scenario("nt351");
    zevtest::Simulation card("[Card0]\r\nSerial=SN 4711\r\n");
    const std::string group = ProgramsFolder() + "\\" + ProgramGroupOf(scenario);
    const std::string startup = ProgramsFolder() + "\\" + scenario.Message(5540);
    InstallationCleanUp cleanUp(group);
    const std::vector<ExpectedItem> items = ExpectedItems(scenario);
    const std::string prefix = scenario.BaseDisplayName();
    PlaceCommandLineFiles(items);
    // Items of earlier versions of the software, which setup removes: the setup item of the
    // group and the autostart items of the Program Manager's startup group; and an item of the
    // user's own in the group, which stays.
    const std::string oldSetupItem = prefix + scenario.Message(5558) + ".lnk";
    const std::string ownItem = "Own notes.lnk";
    const std::vector<std::string> oldStartupItems = {scenario.Message(5549) + ".lnk", prefix + scenario.Message(5517) + ".lnk"};
    PlaceItem(group, oldSetupItem);
    PlaceItem(group, ownItem);
    for (const std::string& item : oldStartupItems) {
        PlaceItem(startup, item);
        cleanUp.AlsoRemove(startup + "\\" + item);
    }

    // 1. The installation: the group with its five items beside the user's own, the old ones
    // gone; the help file is installed, but the Program Manager gets no item for it.
    zevtest::ScriptFirstInstallation(scenario, kInstallDir);
    SetupRun install = scenario.Run("-Log");
    ASSERT_FALSE(install.timedOut);
    EXPECT_EQ(0u, install.exitCode);
    EXPECT_TRUE(install.boxes.empty()) << install.boxes[0];
    ASSERT_TRUE(zevtest::PathExists(InInstallDir(scenario.Message(5003)))) << install.log;
    ExpectGroupFolder(group, items, {ownItem});
    for (const std::string& item : oldStartupItems)
        EXPECT_FALSE(zevtest::PathExists(startup + "\\" + item)) << item << " is still in the startup group";
    EXPECT_TRUE(Has(install.log, "AddProgramGroups()")) << install.log;
    ExpectItemsDescribed(install.log, items, scenario.Message(5538));
    ASSERT_FALSE(HasFailure()) << install.log;

    // 2. The same installation again, over the installed controller. Its files are in use (the
    // driver runs), so they wait for the restart, which setup offers instead of the information
    // page. The group holds each item once, as before; an old item that came back in between is
    // removed again. (Wine's server names a link by its item, so an item added twice would
    // replace its link: the removal of the items that setup made is not visible here.)
    PlaceItem(group, oldSetupItem);
    scenario.ExpectPage(IDD_WELCOME, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    scenario.ExpectPage(IDD_MODE, [](HWND page) {
        EXPECT_TRUE(zevtest::IsControlChecked(page, IDC_RADIO_INSTALL));
        zevtest::ClickControl(page, IDC_NEXT);
    });
    scenario.ExpectPage(IDD_CONTROLLER, [](HWND page) {
        EXPECT_TRUE(zevtest::IsControlChecked(page, IDC_RADIO_CONTROLLER1));
        zevtest::ClickControl(page, IDC_NEXT);
    });
    scenario.ExpectPage(IDD_INSTALL_PATH, [](HWND page) {
        EXPECT_EQ(kInstallDir, zevtest::ControlText(page, IDC_EDIT_PATH));
        zevtest::ClickControl(page, IDC_NEXT);
    });
    scenario.ExpectPage(IDD_PROTOCOL3, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    scenario.Answer(IDNO);  // the restart
    SetupRun again = scenario.Run("-Log");
    ASSERT_FALSE(again.timedOut);
    EXPECT_EQ(0u, again.exitCode);
    ASSERT_EQ(1u, again.boxes.size());
    EXPECT_TRUE(Has(again.boxes[0], scenario.Message(37))) << again.boxes[0];
    ExpectGroupFolder(group, items, {ownItem});
    ExpectItemsDescribed(again.log, items, scenario.Message(5538));
    EXPECT_FALSE(HasFailure()) << again.log;
}
