// The chooser's moves on real directories of the test prefix: the tree of where it stands, the
// way up to the upper of two same-named directories, a typed path shortened by No answers or
// created on request, a drive without a medium, and the path taken on OK.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "app/chooser/choosermove.h"
#include "app/chooser/choosertree.h"
#include "app/dialogs.h"
#include "chooserhelpers.h"
#include "infra/environment.h"
#include "infra/msgboxseam.h"
#include "infra/msglookup.h"
#include "infra/safeformat.h"
#include "support/testmedium.h"
#include "support/testutil.h"

using zevtest::ScratchDir;
using zevtest::ScriptedUser;
using zevtest::TestMedium;

namespace {

using zevtest::chooser::Lower;
using zevtest::chooser::Message;
using zevtest::chooser::MessageWith;

// Directories as the system spells them back, compared without regard to case.
#define EXPECT_SAME_DIR(expected, actual) EXPECT_EQ(Lower(expected), Lower(actual))

std::string WithoutSlash(const std::string& path)
{
    return path.size() > 3 && path.back() == '\\' ? path.substr(0, path.size() - 1) : path;
}

// A drive letter that the system does not have.
std::string FreeDrive()
{
    DWORD drives = GetLogicalDrives();
    for (char letter = 'Y'; letter > 'D'; --letter)
        if (!(drives & (1u << (letter - 'A')))) return std::string(1, letter) + ":";
    return std::string();
}

UINT CdRomType(const char*) { return DRIVE_CDROM; }
UINT RemoteType(const char*) { return DRIVE_REMOTE; }
bool ServerConnection(const char*, char* name, size_t size)
{
    snprintf(name, size, "%s", "\\\\server\\isdn");
    return true;
}

int g_Beeps = 0;
void CountBeep() { ++g_Beeps; }

// Each test stands in a scratch tree and leaves the process's current directory as it was.
class ChooserMoves : public ::testing::Test {
protected:
    ChooserMoves() : m_Medium(WinNT40), m_Dir("chooser_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        char old[MAX_PATH];
        GetCurrentDirectoryA(sizeof old, old);
        m_OldDirectory = old;
    }
    ~ChooserMoves() override
    {
        SetCurrentDirectoryA(m_OldDirectory.c_str());
        SetDriveTypeReader(nullptr);
        SetConnectionNameReader(nullptr);
        SetBeeper(nullptr);
    }
    std::string Path(const std::string& relative) const { return m_Dir.Path() + relative; }
    void MakeDirs(const std::string& relative) const { zevtest::chooser::MakeDirsBelow(m_Dir.Path(), relative); }
    void StandIn(const std::string& relative) const { ASSERT_TRUE(SetCurrentDirectoryA(Path(relative).c_str())); }

    TestMedium m_Medium;
    ScratchDir m_Dir;
    std::string m_OldDirectory;
};

TEST_F(ChooserMoves, TheTreeOfWhereItStands)
{
    MakeDirs("isdn\\drv\\beta");
    MakeDirs("isdn\\drv\\Alpha");
    m_Dir.Write("isdn\\drv\\file.txt", "not a directory");
    StandIn("isdn\\drv");
    std::vector<std::string> expected = BuildTreeEntries(WithoutSlash(Path("isdn\\drv")), {"Alpha", "beta"});
    std::vector<std::string> tree = CurrentTreeEntries();
    ASSERT_EQ(expected.size(), tree.size());
    for (size_t i = 0; i < tree.size(); ++i) EXPECT_EQ(Lower(expected[i]), Lower(tree[i])) << i;
    EXPECT_EQ("1c:\\", tree[0]);
    EXPECT_EQ('0', TreeEntryLevel(tree[tree.size() - 3]));
}

TEST_F(ChooserMoves, AChosenNameMovesUpToItsOwnComponent)
{
    MakeDirs("same\\mid\\same\\same");
    const struct { int sameNamesAbove; const char* lands; } cases[] = {
        {0, "same"},                      // the upper of the two on the way
        {1, "same\\mid\\same"},           // the lower one: where the chooser stands
        {2, "same\\mid\\same\\same"},     // the subdirectory of that name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lands);
        StandIn("same\\mid\\same");
        std::vector<std::string> tree = CurrentTreeEntries();
        int index = -1, seen = 0;
        for (size_t i = 0; i < tree.size(); ++i)
            if (Lower(TreeEntryName(tree[i])) == "same" && seen++ == c.sameNamesAbove) index = static_cast<int>(i);
        ASSERT_GE(index, 0);
        EXPECT_TRUE(GoToTreeName(tree, index));
        EXPECT_SAME_DIR(WithoutSlash(Path(c.lands)), CurrentDirectoryText());
    }
}

TEST_F(ChooserMoves, ANameThatHasGoneIsLoggedAndTheChooserStays)
{
    MakeDirs("isdn\\gone");
    StandIn("isdn");
    std::vector<std::string> tree = CurrentTreeEntries();
    ASSERT_TRUE(RemoveDirectoryA(Path("isdn\\gone").c_str()));
    EXPECT_FALSE(GoToTreeName(tree, FirstSubdirectoryEntry(tree) + 1));
    EXPECT_SAME_DIR(WithoutSlash(Path("isdn")), CurrentDirectoryText());
    EXPECT_TRUE(m_Medium.Log().Contains("Unbekanntes Verzeichnis: '" + Path("isdn\\gone") + "'"));
}

TEST_F(ChooserMoves, ATypedPathIsShortenedByNoAnswers)
{
    MakeDirs("exists");
    StandIn("");
    ScriptedUser user;
    user.Answer(kIdNo);
    user.Answer(kIdNo);
    EXPECT_EQ(TypedPathOutcome::Entered, EnterTypedPath(nullptr, Path("exists\\n1\\n2").c_str()));
    EXPECT_SAME_DIR(WithoutSlash(Path("exists")), CurrentDirectoryText());
    ASSERT_EQ(2u, user.Boxes().size());
    EXPECT_EQ(MessageWith(1030, Path("exists\\n1\\n2")), user.Boxes()[0].text);
    EXPECT_EQ(MessageWith(1030, Path("exists\\n1")), user.Boxes()[1].text);
    EXPECT_EQ(Message(5527), user.Boxes()[0].caption);
    EXPECT_FALSE(zevtest::PathExists(Path("exists\\n1")));
}

TEST_F(ChooserMoves, ARelativeNameAnsweredNoLeavesTheChooserWhereItWas)
{
    MakeDirs("here");
    StandIn("here");
    ScriptedUser user;
    user.Answer(kIdNo);
    EXPECT_EQ(TypedPathOutcome::GaveUp, EnterTypedPath(nullptr, "missing"));
    EXPECT_SAME_DIR(WithoutSlash(Path("here")), CurrentDirectoryText());
    EXPECT_FALSE(zevtest::PathExists(Path("here\\missing")));
}

TEST_F(ChooserMoves, ATypedPathIsCreatedOnRequest)
{
    StandIn("");
    ScriptedUser user;
    user.Answer(kIdYes);
    EXPECT_EQ(TypedPathOutcome::Created, EnterTypedPath(nullptr, Path("new\\deeper").c_str()));
    EXPECT_SAME_DIR(WithoutSlash(Path("new\\deeper")), CurrentDirectoryText());
    ASSERT_EQ(1u, user.Boxes().size());
    EXPECT_EQ(MessageWith(1030, Path("new\\deeper")), user.Boxes()[0].text);
}

TEST_F(ChooserMoves, TypedPathsThatAreRefused)
{
    m_Dir.Write("file.txt", "a file stands where a directory would have to be");
    std::string drive = FreeDrive();
    ASSERT_FALSE(drive.empty());
    const struct { std::string typed; std::vector<int> answers; std::vector<std::string> texts; } cases[] = {
        {Path("with blank"), {kIdOk}, {Message(1052)}},
        {Path("file.txt\\sub"), {kIdYes, kIdOk}, {MessageWith(1030, Path("file.txt\\sub")), Message(1031)}},
        {drive + "\\isdn", {kIdOk}, {MessageWith(1029, Lower(drive))}},  // a drive that is not there
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        StandIn("");
        ScriptedUser user;
        for (int answer : c.answers) user.Answer(answer);
        EXPECT_EQ(TypedPathOutcome::Refused, EnterTypedPath(nullptr, c.typed.c_str()));
        EXPECT_SAME_DIR(m_Dir.Path(), CurrentDirectoryText() + "\\");
        ASSERT_EQ(c.texts.size(), user.Boxes().size());
        for (size_t i = 0; i < c.texts.size(); ++i) EXPECT_EQ(c.texts[i], user.Boxes()[i].text);
        EXPECT_FALSE(zevtest::PathExists(c.typed));
    }
}

TEST_F(ChooserMoves, ACdRomDriveWithoutMedium)
{
    std::string drive = FreeDrive();
    ASSERT_FALSE(drive.empty());
    SetDriveTypeReader(CdRomType);
    StandIn("");
    // The drive list shows message 1029 for it.
    EXPECT_EQ(MessageWith(1029, Lower(drive)), DriveEntryText((drive + "\\").c_str()));
    // Typed: message 1029, no question whether to create it.
    {
        ScriptedUser user;
        user.Answer(kIdOk);
        EXPECT_EQ(TypedPathOutcome::Refused, EnterTypedPath(nullptr, (drive + "\\isdn").c_str()));
        ASSERT_EQ(1u, user.Boxes().size());
        EXPECT_EQ(MessageWith(1029, Lower(drive)), user.Boxes()[0].text);
    }
    // Chosen in the drive list: the entry is read again, message 1029, the chooser stays, and
    // the failure is remembered until the next move succeeds.
    ScriptedUser user;
    user.Answer(kIdOk);
    bool failed = false;
    int refreshed = 0;
    EXPECT_FALSE(GoToDrive(nullptr, Lower(drive).c_str(), &failed, [&] { ++refreshed; }));
    EXPECT_TRUE(failed);
    EXPECT_EQ(1, refreshed);
    EXPECT_SAME_DIR(m_Dir.Path(), CurrentDirectoryText() + "\\");
    ASSERT_EQ(1u, user.Boxes().size());
    EXPECT_EQ(MessageWith(1029, Lower(drive)), user.Boxes()[0].text);
    EXPECT_EQ(Message(504), user.Boxes()[0].caption);
    EXPECT_TRUE(GoToDrive(nullptr, "c:", &failed, [&] { ++refreshed; }));
    EXPECT_FALSE(failed);
}

TEST_F(ChooserMoves, TheCurrentDriveMovesToItsRoot)
{
    MakeDirs("isdn");
    StandIn("isdn");
    bool failed = false;
    EXPECT_TRUE(GoToDrive(nullptr, "c:", &failed, nullptr));
    EXPECT_SAME_DIR("C:\\", CurrentDirectoryText());
}

TEST_F(ChooserMoves, TheStartPathOrItsDeepestExistingParent)
{
    MakeDirs("isdn\\drv");
    std::string drive = FreeDrive();
    const struct { std::string start; bool entered; std::string lands; } cases[] = {
        {Path("isdn\\drv"), true, Path("isdn\\drv")},
        {Path("isdn\\missing\\deeper"), true, Path("isdn")},
        {drive + "\\isdn\\drv", false, Path("")},  // a drive that does not exist: stays
        {"", false, Path("")},
        {"nowhere", false, Path("")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        StandIn("");
        EXPECT_EQ(c.entered, EnterStartPath(c.start.c_str()));
        EXPECT_SAME_DIR(WithoutSlash(c.lands), CurrentDirectoryText());
    }
}

TEST_F(ChooserMoves, ThePathTakenOnOk)
{
    MakeDirs("exists");
    SetBeeper(CountBeep);
    g_Beeps = 0;
    const struct { std::string path; std::vector<int> answers; bool accepted; std::vector<std::string> texts; bool created; } cases[] = {
        {Path("exists"), {}, true, {}, true},
        {Path("has blank"), {kIdOk}, false, {Message(1052)}, false},
        {Path("new"), {kIdNo}, false, {MessageWith(1030, Path("new"))}, false},
        {Path("made\\deep"), {kIdYes}, true, {MessageWith(1030, Path("made\\deep"))}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ScriptedUser user;
        for (int answer : c.answers) user.Answer(answer);
        EXPECT_EQ(c.accepted, AcceptChosenPath(nullptr, c.path.c_str()));
        ASSERT_EQ(c.texts.size(), user.Boxes().size());
        for (size_t i = 0; i < c.texts.size(); ++i) EXPECT_EQ(c.texts[i], user.Boxes()[i].text);
        EXPECT_EQ(c.created, zevtest::PathExists(c.path));
    }
    EXPECT_EQ(0, g_Beeps);
    EXPECT_FALSE(AcceptChosenPath(nullptr, ""));  // nothing to take: a beep, no question
    EXPECT_EQ(1, g_Beeps);
}

TEST_F(ChooserMoves, ANetworkDriveShowsItsConnection)
{
    // Wine offers no network connections (WNetGetConnection answers "not connected"), so the
    // network provider and the drive type stand in; the volume read is the real one of C:.
    char label[MAX_PATH] = "";
    ASSERT_TRUE(GetVolumeInformationA("C:\\", label, sizeof label, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(std::string("c: ") + label, DriveEntryText("C:\\"));
    SetDriveTypeReader(RemoteType);
    EXPECT_EQ(std::string("c: ") + label, DriveEntryText("C:\\"));  // no connection known: the label
    SetConnectionNameReader(ServerConnection);
    EXPECT_EQ("c: \\\\server\\isdn", DriveEntryText("C:\\"));
}

}  // namespace
