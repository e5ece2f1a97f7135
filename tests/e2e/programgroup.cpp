/*
 * Compares the group folder on disk with a table of links built from the medium's own message
 * texts and the installation directory. The file names are matched first as one sorted list, then
 * each link is read back and compared field by field. ProgramsFolder finds the folder for both the
 * check and the removal, so the two work on the same places.
 */
#include "programgroup.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "scenario.h"
#include "support/lnkinfo.h"
#include "support/testutil.h"

namespace zevtest {

namespace {

const char kGroup[] = "ZEV ISDN";   // ProgGroup of the demo medium


struct ExpectedLink {
    std::string name, target, arguments, icon;
    int iconIndex;
};

}  // namespace

std::string ProgramsFolder(bool common)
{
    char value[MAX_PATH] = "";
    DWORD size = sizeof value;
    // The buffer starts out empty, so a value that the registry does not hold gives an empty
    // string.
    RegGetValueA(common ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER,
                 "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                 common ? "Common Programs" : "Programs", RRF_RT_REG_SZ, nullptr, value, &size);
    return value;
}

void ExpectProgramGroupLinks(const Scenario& scenario, bool commonFolder, const std::string& installDir,
                             const std::string& readme, const std::string& testProgram)
{
    const std::string prefix = scenario.BaseDisplayName();
    auto in = [&installDir](const std::string& file) { return installDir + "\\" + file; };
    // Five names carry the card type's base display name in front, the help link does not. The two
    // zevload.exe links differ in arguments and icon index (1 and 2), and the help link takes its
    // icon from zevmon.exe, not from its own target.
    const std::vector<ExpectedLink> expected = {
        {prefix + scenario.Message(5550), in("zevmon.exe"), "-all", in("zevmon.exe"), 0},
        {prefix + scenario.Message(5525), in(readme), "", in(readme), 0},
        {prefix + scenario.Message(5526), in(testProgram), "", in(testProgram), 0},
        {prefix + scenario.Message(5517), in("zevload.exe"), "-load -show", in("zevload.exe"), 1},
        {prefix + scenario.Message(5518), in("zevload.exe"), "-unload -show", in("zevload.exe"), 2},
        {scenario.Message(5522), in("zevisdn.hlp"), "", in("zevmon.exe"), 3},
    };
    const std::string dir = ProgramsFolder(commonFolder) + "\\" + kGroup;
    std::vector<std::string> names;
    for (const ExpectedLink& link : expected) names.push_back(link.name + ".lnk");
    // The lists are compared element by element, so the names must be in sorted order and not in
    // that of the table.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, FilesIn(dir)) << dir;
    // Links placed in the other Programs folder would escape the comparison above.
    EXPECT_TRUE(FilesIn(ProgramsFolder(!commonFolder) + "\\" + kGroup).empty());
    for (const ExpectedLink& link : expected) {
        SCOPED_TRACE(link.name);
        LinkFields read = ReadLinkWithLnkinfo(dir + "\\" + link.name + ".lnk");
        // An unreadable link ends this function, so the links after it are not compared, but the
        // calling test goes on.
        ASSERT_TRUE(read.read) << read.raw;
        EXPECT_EQ(link.target, read.localPath) << read.raw;
        EXPECT_EQ(link.arguments, read.arguments) << read.raw;
        EXPECT_EQ(installDir, read.workingDirectory) << read.raw;
        EXPECT_EQ(link.icon, read.iconLocation) << read.raw;
        EXPECT_EQ(link.iconIndex, read.iconIndex) << read.raw;
    }
}

void RemoveProgramGroup()
{
    RemoveTree(ProgramsFolder(true) + "\\" + kGroup);
    RemoveTree(ProgramsFolder(false) + "\\" + kGroup);
}

}  // namespace zevtest
