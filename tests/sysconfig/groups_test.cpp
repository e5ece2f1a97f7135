// Which shortcuts the program group gets and how they are named and filled, and the Program
// Manager path of Windows NT 3.51 against a scripted Program Manager: the commands it is sent,
// its answers about a group's items, and what happens when it refuses or is not there. No file is
// written here (the link files have their own tests, in prefixes of their own).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "infra/environment.h"
#include "infra/journal.h"
#include "infra/msglookup.h"
#include "infra/safeformat.h"
#include "model/controllerinfo.h"
#include "model/ctrltypes.h"
#include "support/progmanstandin.h"
#include "support/testmedium.h"
#include "support/testutil.h"
#include "sysconfig/groups.h"
#include "sysconfig/journalundo.h"
#include "sysconfig/progman.h"

using zevtest::ProgmanStandIn;
using zevtest::ScriptedUser;
using zevtest::TestMedium;

namespace {

// The card type of most tests here; the names of its shortcuts begin with "R3".
const int kR3pci = 36;
// Without a final backslash: this is also the working directory expected of every link, while the
// expected file paths add the backslash themselves.
const char kInstallDir[] = "C:\\ZEV\\ISDN";

std::string SetupIni(const std::string& group = "ZEV ISDN")
{
    return "[Setup]\r\nLanguage=deutsch\r\nOS=winnt\r\nProgGroup=" + group + "\r\n";
}

// The medium of a test, with the Program Manager's service name pointed at the test's own
// stand-in, and the current controller of the given type in C:\ZEV\ISDN.
class Medium {
public:
    Medium(int osId, int cardType, const std::string& serviceName, const std::string& group = "ZEV ISDN")
        : m_Medium(osId, SetupIni(group), std::map<unsigned, std::string>{{5548, serviceName}})
    {
        // The qualified call runs just the CIniInfo part of the reading. Type and folder are set
        // afterwards, so they hold whatever the reading put there.
        m_Medium.Info().CIniInfo::GetInformation(m_Medium.IniPath().c_str());
        m_Medium.Info().CardType = cardType;
        strcpy(m_Medium.Info().szInstallPath, kInstallDir);
    }
    const zevtest::CapturedLog& Log() const { return m_Medium.Log(); }

private:
    TestMedium m_Medium;
};

// ------------------------------------------------------------------------------ which shortcuts

std::vector<int> KindsFor(const ShortcutFacts& facts)
{
    int kinds[kShortcutKinds];
    // Only the first count entries of the array are filled; the vector takes those and leaves the
    // rest unread.
    int count = ShortcutKindsToMake(facts, kinds);
    return std::vector<int>(kinds, kinds + count);
}

// Facts set by hand let the plan be tested for any mix of type, system and files, without a
// medium. The fourth one stands for the help file being present, not for a shortcut being wanted.
ShortcutFacts Facts(int type, bool active, bool nt351, bool help, bool mobile = false)
{
    ShortcutFacts facts;
    facts.cardType = type;
    facts.active = active;
    facts.programManager = nt351;
    facts.helpFilePresent = help;
    facts.mobile = mobile;
    return facts;
}

TEST(ShortcutPlan, KindsInTheirOrderByTypeAndSystem)
{
    // The numbers are the kinds whose fields the next test spells out, and their order counts as
    // well. Kinds 3 and 4 need an active controller; kind 8 needs the help file and a system other
    // than NT 3.51. Type 65 has 5, 6 and 7 in place of the test program, and they come before 3
    // and 4 although their numbers are higher.
    struct Case { const char* what; ShortcutFacts facts; std::vector<int> kinds; } cases[] = {
        {"active", Facts(kR3pci, true, false, false), {0, 1, 2, 3, 4}},
        {"active with help", Facts(kR3pci, true, false, true), {0, 1, 2, 3, 4, 8}},
        {"help on NT 3.51", Facts(kR3pci, true, true, true), {0, 1, 2, 3, 4}},
        {"passive", Facts(27, false, false, false), {0, 1, 2}},
        {"type 21: no test program", Facts(21, false, false, true), {0, 1, 8}},
        {"type 65: firmware after the readme", Facts(65, true, false, true), {0, 1, 5, 6, 7, 3, 4, 8}},
        {"type 65 passive", Facts(65, false, false, false), {0, 1, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.kinds, KindsFor(c.facts));
    }
}

// What one kind of shortcut must hold. The working directory is missing here because it is the
// same for all of them.
struct LinkCase {
    int kind;
    std::string lnkDest, desc, cmdLine, cmdArgs, iconSrc;
    int iconOff;
};

void ExpectLink(const LinkCase& c, const ShellLinkInfo& link)
{
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(c.lnkDest, link.LnkDest);
    EXPECT_EQ(c.desc, link.Desc);
    EXPECT_EQ(c.cmdLine, link.CmdLine);
    EXPECT_EQ(c.cmdArgs, link.CmdArgs);
    EXPECT_EQ(c.iconSrc, link.IconSrc);
    EXPECT_EQ(c.iconOff, link.IconOff);
    // Both sides are character arrays, which EXPECT_EQ would compare by address; the fields above
    // are compared with a std::string and so by content.
    EXPECT_STREQ(kInstallDir, link.WorkDir);
}

TEST(ShortcutFields, EveryKindInAGroupFolder)
{
    // No Program Manager is contacted when the fields are filled, so the service name does not
    // matter.
    Medium medium(WinNT40, kR3pci, "unused");
    const std::string g = "C:\\Programme\\ZEV ISDN\\";
    const std::string i = "C:\\ZEV\\ISDN\\";
    // In each row the description is the link path without ".lnk". The loader and firmware
    // shortcuts use a program's further icons, and the help shortcut borrows icon 3 of zevmon.exe,
    // as its own target is a help file.
    const LinkCase cases[] = {
        {0, g + "R3 ISDN-Monitor.lnk", g + "R3 ISDN-Monitor", i + "zevmon.exe", "-all", i + "zevmon.exe", 0},
        {1, g + "R3 Liesmich.lnk", g + "R3 Liesmich", i + "readme.wri", "", i + "readme.wri", 0},
        {2, g + "R3 Testprogramm.lnk", g + "R3 Testprogramm", i + "r3test.exe", "", i + "r3test.exe", 0},
        {3, g + "R3 Starten.lnk", g + "R3 Starten", i + "zevload.exe", "-load -show", i + "zevload.exe", 1},
        {4, g + "R3 Beenden.lnk", g + "R3 Beenden", i + "zevload.exe", "-unload -show", i + "zevload.exe", 2},
        {5, g + "R3 DSS1 Starten.lnk", g + "R3 DSS1 Starten", i + "zevfwsel.exe", "-f r3.t4 -p 0 -l zevload.exe",
         i + "zevfwsel.exe", 1},
        {6, g + "R3 1TR6 Starten.lnk", g + "R3 1TR6 Starten", i + "zevfwsel.exe", "-f r3tr6.t4 -p 6 -l zevload.exe",
         i + "zevfwsel.exe", 1},
        {7, g + "R3 GSM Starten.lnk", g + "R3 GSM Starten", i + "zevfwsel.exe", "-f r3.t4 -p 7 -l zevload.exe",
         i + "zevfwsel.exe", 1},
        {8, g + "ZEV ISDN Hilfe.lnk", g + "ZEV ISDN Hilfe", i + "zevisdn.hlp", "", i + "zevmon.exe", 3},
    };
    for (const LinkCase& c : cases) {
        ShellLinkInfo link;
        // The plan is not asked here: this type gets no kinds 5 to 7 from it, yet their fields can
        // still be filled. The link is a new one for each case, so no field can pass by holding a
        // value from the case before.
        ASSERT_TRUE(ShellCreateLinkFor(Facts(kR3pci, true, false, true), "C:\\Programme\\ZEV ISDN", &link, c.kind));
        ExpectLink(c, link);
    }
    // These are the log lines of the last link made, kind 8. Empty arguments are logged too, as
    // ''.
    for (const char* line : {"ShellCreateLinkEx()", "LnkDest: 'C:\\Programme\\ZEV ISDN\\ZEV ISDN Hilfe.lnk'",
                             "CmdLine: 'C:\\ZEV\\ISDN\\zevisdn.hlp'", "CmdArgs: ''", "Desc   : 'C:\\Programme\\ZEV ISDN\\ZEV ISDN Hilfe'",
                             "WorkDir: 'C:\\ZEV\\ISDN'", "IconSrc: 'C:\\ZEV\\ISDN\\zevmon.exe'", "IconOff: 3"})
        EXPECT_TRUE(medium.Log().Contains(line)) << line;
}

TEST(ShortcutFields, MobileNamesAndTheProgramManagersItemNames)
{
    // A mobile type's names begin with the mobile prefix, except the help shortcut's; the
    // Program Manager's item names are the bare names, without a folder or a backslash.
    Medium medium(WinNT351, kR3pci, "unused");
    // The program manager fact is false although the medium runs as NT 3.51: the facts passed in
    // decide how a link is filled. Hence the help shortcut still has its fields and icon 3 here.
    ShortcutFacts mobile = Facts(kR3pci, true, false, true, true);
    // With an empty folder no backslash is put before the name: kind 0 gives "Mobile R3
    // ISDN-Monitor", not "\Mobile R3 ISDN-Monitor".
    struct Case { int kind; const char* dir; std::string desc, lnkDest; int iconOff; } cases[] = {
        {0, "C:\\G", "C:\\G\\Mobile R3 ISDN-Monitor", "C:\\G\\Mobile R3 ISDN-Monitor.lnk", 0},
        {5, "C:\\G", "C:\\G\\Mobile R3 DSS1 Starten", "C:\\G\\Mobile R3 DSS1 Starten.lnk", 1},
        {8, "C:\\G", "C:\\G\\ZEV ISDN Hilfe", "C:\\G\\ZEV ISDN Hilfe.lnk", 3},
        {0, "", "Mobile R3 ISDN-Monitor", "Mobile R3 ISDN-Monitor.lnk", 0},
        {1, "", "Mobile R3 Liesmich", "Mobile R3 Liesmich.lnk", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        ShellLinkInfo link;
        ASSERT_TRUE(ShellCreateLinkFor(mobile, c.dir, &link, c.kind));
        EXPECT_EQ(c.desc, link.Desc);
        EXPECT_EQ(c.lnkDest, link.LnkDest);
    }
    // The Program Manager's icon indexes of the loader's shortcuts, and no help item there.
    ShortcutFacts progman = Facts(kR3pci, true, true, true);
    // For the Program Manager the loader's start and stop icons are 0 and 1 where a link file has
    // 1 and 2; the firmware shortcut, kind 5, keeps 1 in both.
    struct IconCase { int kind; int iconOff; } icons[] = {{3, 0}, {4, 1}, {5, 1}};
    for (const IconCase& c : icons) {
        ShellLinkInfo link;
        ASSERT_TRUE(ShellCreateLinkFor(progman, "", &link, c.kind));
        EXPECT_EQ(c.iconOff, link.IconOff) << c.kind;
        EXPECT_EQ(std::string("R3") + (c.kind == 3 ? " Starten" : c.kind == 4 ? " Beenden" : " DSS1 Starten"), link.Desc);
    }
    ShellLinkInfo help;
    // Success with empty fields means that there is nothing to make; the return value alone does
    // not tell that a link was filled.
    EXPECT_TRUE(ShellCreateLinkFor(progman, "", &help, LinkHelp));
    EXPECT_STREQ("", help.LnkDest);
    EXPECT_STREQ("", help.CmdLine);
}

TEST(ShortcutFields, ATextThatDoesNotFitMakesNoLink)
{
    Medium medium(WinNT40, kR3pci, "unused");
    // The folder has 253 characters; a backslash, the 10 of "R3 Starten" and the 4 of ".lnk" bring
    // it to 268.
    std::string longDir = "C:\\" + std::string(250, 'd');   // 268 characters with the link name
    ShellLinkInfo link;
    EXPECT_FALSE(ShellCreateLinkFor(Facts(kR3pci, true, false, false), longDir.c_str(), &link, LinkLoaderStart));
    EXPECT_TRUE(medium.Log().Contains("ShellCreateLinkEx: Text zu lang"));
    // The same object is used again after the failure: a short folder makes the link, so it was
    // the length alone that stopped it.
    EXPECT_TRUE(ShellCreateLinkFor(Facts(kR3pci, true, false, false), "C:\\G", &link, LinkLoaderStart));
}

// ------------------------------------------------------------------------------ Program Manager

std::string Show(const std::string& group, int command)
{
    return "[ShowGroup(\"" + group + "\"," + std::to_string(command) + ")]";
}
// The command names no group: the Program Manager deletes from the group that is active, so a
// ShowGroup for the right group has to come before it.
std::string Delete(const std::string& item) { return "[DeleteItem(\"" + item + "\")]"; }

TEST(ProgramManagerGroup, NtThreeFiftyOneSendsTheOldItemsRemovalThenTheGroupAndItsItems)
{
    std::string service = ProgmanStandIn::UniqueServiceName();
    ProgmanStandIn progman(service);
    Medium medium(WinNT351, kR3pci, service);
    // No answer is scripted, so any message box fails the test: a run in which every command is
    // accepted asks nothing.
    ScriptedUser user;
    EXPECT_TRUE(AddProgramGroups(nullptr));

    const std::string g = "ZEV ISDN";
    // The whole sequence is compared, so an extra, missing or moved command fails. First the old
    // items leave the program group and then the Autostart group, and only then is the group
    // created and filled. "R3 Setup" and "ZEV Autostart" are deleted but not added again. The
    // loader's icons are 0 and 1, the Program Manager's numbering.
    std::vector<std::string> expected = {
        Show(g, 1),
        Show(g, 1), Delete("R3 Liesmich"), Delete("R3 Testprogramm"), Delete("R3 ISDN-Monitor"), Delete("R3 Starten"),
        Delete("R3 Beenden"), Delete("R3 Setup"), Show(g, 7),
        Show(g, 7),
        Show("Autostart", 1), Delete("R3 Starten"), Delete("ZEV Autostart"), Show("Autostart", 7),
        "[CreateGroup(\"ZEV ISDN\")]",
        Show(g, 1),
        "[AddItem(\"C:\\ZEV\\ISDN\\zevmon.exe -all\",\"R3 ISDN-Monitor\",\"C:\\ZEV\\ISDN\\zevmon.exe\",0)]",
        "[AddItem(\"C:\\ZEV\\ISDN\\readme.wri\",\"R3 Liesmich\",\"C:\\ZEV\\ISDN\\readme.wri\",0)]",
        "[AddItem(\"C:\\ZEV\\ISDN\\r3test.exe\",\"R3 Testprogramm\",\"C:\\ZEV\\ISDN\\r3test.exe\",0)]",
        "[AddItem(\"C:\\ZEV\\ISDN\\zevload.exe -load -show\",\"R3 Starten\",\"C:\\ZEV\\ISDN\\zevload.exe\",0)]",
        "[AddItem(\"C:\\ZEV\\ISDN\\zevload.exe -unload -show\",\"R3 Beenden\",\"C:\\ZEV\\ISDN\\zevload.exe\",1)]",
        Show(g, 7),
    };
    EXPECT_EQ(expected, progman.Commands());
    // Making the group without a journal does not ask for its items, so no request may arrive.
    EXPECT_TRUE(progman.Requests().empty());
}

TEST(ProgramManagerGroup, OldPcCardItemsGoAndTheGroupOnlyWhenItIsEmpty)
{
    // The third field of the answer is the number of items. Only a count of 0 that was really read
    // deletes the group; without a readable count it stays, as it might still hold something.
    struct Case { const char* what; const char* answer; bool groupDeleted; } cases[] = {
        {"empty group", "ZEV ISDN,C:\\WINNT\\ZEVISDN.GRP,0,0,0,640,480", true},
        {"items left", "ZEV ISDN,C:\\WINNT\\ZEVISDN.GRP,2,0,0,640,480", false},
        {"unreadable answer", "ZEV ISDN", false},
        {"no answer", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string service = ProgmanStandIn::UniqueServiceName();
        ProgmanStandIn progman(service);
        if (c.answer) progman.AnswerRequest("ZEV ISDN", c.answer);
        Medium medium(WinNT351, 17, service);
        ProgmanRemoveOldItems("E5 PC Card", true);
        std::vector<std::string> expected = {Show("ZEV ISDN", 1),
                                             Delete("E5 PC Card Liesmich"),
                                             Delete("E5 PC Card Testprogramm"),
                                             Delete("E5 PC Card ISDN-Monitor"),
                                             Delete("E5 PC Card Starten"),
                                             Delete("E5 PC Card Beenden"),
                                             Delete("E5 PC Card Setup"),
                                             Show("ZEV ISDN", 7)};
        // Here the deletion follows the closing ShowGroup with 7; in RemoveProgramGroups it takes
        // that command's place.
        if (c.groupDeleted) expected.push_back("[DeleteGroup(\"ZEV ISDN\")]");
        EXPECT_EQ(expected, progman.Commands());
        EXPECT_EQ(std::vector<std::string>{"ZEV ISDN"}, progman.Requests());
    }
}

// The removal of the last controller on Windows NT 3.51: the installation's items, then the
// group when it holds no more than the installation made (a Program Manager that takes no item
// deletion, as Wine's, still counts them); a group with an item of the user's stays.
TEST(ProgramManagerGroup, TheRemovalTakesTheItemsAndThenTheGroup)
{
    // This type has five items, kinds 0 to 4, so 5 is the highest count at which the group may go.
    // With 6 at least one item must be somebody else's.
    struct Case { const char* what; const char* answer; bool groupDeleted; } cases[] = {
        {"the items deleted", "ZEV ISDN,C:\\WINNT\\ZEVISDN.GRP,0,0,0,640,480", true},
        {"the items not deleted by the Program Manager", "ZEV ISDN,C:\\WINNT\\ZEVISDN.GRP,5,0,0,640,480", true},
        {"an item of the user's besides", "ZEV ISDN,C:\\WINNT\\ZEVISDN.GRP,6,0,0,640,480", false},
        {"no answer", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string service = ProgmanStandIn::UniqueServiceName();
        ProgmanStandIn progman(service);
        if (c.answer) progman.AnswerRequest("ZEV ISDN", c.answer);
        Medium medium(WinNT351, kR3pci, service);
        // No ScriptedUser exists here, so the responder set before each test fails this one if the
        // removal shows a message box.
        RemoveProgramGroups();
        const std::string g = "ZEV ISDN";
        std::vector<std::string> expected = {Show(g, 1), Delete("R3 ISDN-Monitor"), Delete("R3 Liesmich"),
                                             Delete("R3 Testprogramm"), Delete("R3 Starten"), Delete("R3 Beenden")};
        // The group is either deleted or shown with 7, never both: after the deletion there is
        // nothing left to show.
        expected.push_back(c.groupDeleted ? "[DeleteGroup(\"ZEV ISDN\")]" : Show(g, 7));
        EXPECT_EQ(expected, progman.Commands());
    }
}

TEST(ProgramManagerGroup, ItemCountFromTheAnswersOfTheProgramManager)
{
    std::string service = ProgmanStandIn::UniqueServiceName();
    ProgmanStandIn progman(service);
    Medium medium(WinNT351, kR3pci, service);
    progman.AnswerRequest("three", "three,three.grp,3,0,0");
    // The number ends with the data, without a zero behind it, and must still be read as 42 and no
    // further. The next answer stops right before its number and so has no count.
    progman.AnswerRequestWithBytes("unterminated", "u,u.grp,42");
    progman.AnswerRequestWithBytes("cut", "c,c.grp,");
    progman.AnswerRequest("one comma", "one comma,x");
    EXPECT_EQ(3, ProgmanGetItemCount("three"));
    EXPECT_EQ(42, ProgmanGetItemCount("unterminated"));
    EXPECT_EQ(-1, ProgmanGetItemCount("cut"));
    EXPECT_EQ(-1, ProgmanGetItemCount("one comma"));
    EXPECT_EQ(-1, ProgmanGetItemCount("not scripted"));
    progman.Stop();
    // Without a Program Manager the count is 0, while one that gives no readable answer yields -1.
    // Callers can tell an absent one from one whose group must be left alone.
    EXPECT_EQ(0, ProgmanGetItemCount("three"));
}

std::string QuestionText(const std::string& group, const std::string& missing)
{
    char text[1024];
    // The expected text is built from the program's own message 1057, so the tests check which
    // names are put in and not the wording. Several missing names are separated by line feeds.
    FormatMessageArgs(text, sizeof text, GetStringByID(1057), {group.c_str(), missing.c_str()});
    return text;
}

TEST(ProgramManagerGroup, WithoutAProgramManagerTheUserIsToldWhatIsMissingAndDecides)
{
    // The answer decides the result: Yes goes on without the group and returns TRUE, No returns
    // FALSE.
    struct Case { int answer; BOOL result; } cases[] = {{kIdNo, FALSE}, {kIdYes, TRUE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        std::string service = ProgmanStandIn::UniqueServiceName();   // nobody serves it
        Medium medium(WinNT351, kR3pci, service);
        ScriptedUser user;
        user.Answer(c.answer);
        EXPECT_EQ(c.result, AddProgramGroups(nullptr));
        // One question for the whole run, although every command fails. An ASSERT, because
        // Boxes()[0] is read next.
        ASSERT_EQ(1u, user.Boxes().size());
        // The group comes first, then its items in the order of the plan. The old items that could
        // not be removed are not mentioned.
        EXPECT_EQ(QuestionText("ZEV ISDN", "ZEV ISDN\nR3 ISDN-Monitor\nR3 Liesmich\nR3 Testprogramm\nR3 Starten\nR3 Beenden"),
                  user.Boxes()[0].text);
        EXPECT_TRUE(medium.Log().Contains("ProgmanExecute: keine DDE-Verbindung"));
    }
}

TEST(ProgramManagerGroup, ARefusedItemIsNamedInTheQuestion)
{
    std::string service = ProgmanStandIn::UniqueServiceName();
    ProgmanStandIn progman(service);
    // The comma after the quote matters: it matches the AddItem command, where the icon path
    // follows the name, but not DeleteItem("R3 Liesmich"), which ends with a bracket. So the
    // removal of the old item is accepted and only the new one is refused.
    progman.RefuseCommandsContaining("R3 Liesmich\",");
    Medium medium(WinNT351, kR3pci, service);
    ScriptedUser user;
    user.Answer(kIdNo);
    EXPECT_FALSE(AddProgramGroups(nullptr));
    ASSERT_EQ(1u, user.Boxes().size());
    // Only the refused item is listed; the group and the other four were accepted.
    EXPECT_EQ(QuestionText("ZEV ISDN", "R3 Liesmich"), user.Boxes()[0].text);
    EXPECT_TRUE(medium.Log().Contains("ProgmanExecute: abgelehnt"));
}

// A journalled run that makes the group (one the Program Manager did not know: it could not tell
// its items) and adds its items: the undo deletes the items and the group again.
TEST(ProgramManagerGroup, TheGroupAndItsItemsOfAJournalledRunAreDeletedByTheUndo)
{
    std::string service = ProgmanStandIn::UniqueServiceName();
    ProgmanStandIn progman(service);
    Medium medium(WinNT351, kR3pci, service);
    ScriptedUser user;
    // A name of its own keeps this folder apart from one called after the test, which would be
    // emptied if both were the same.
    zevtest::ScratchDir windows("journal-progman");
    // ScratchDir paths end with a backslash; it is cut off here because the journal's path is
    // joined with one below.
    std::string windowsDir = windows.Path().substr(0, windows.Path().size() - 1);
    JournalBeginRun(windowsDir.c_str(), WinNT351);
    EXPECT_TRUE(AddProgramGroups(nullptr));
    // Deleting the old items before the group is made adds nothing to the count.
    EXPECT_EQ(6u, JournalChangeCount());  // the group and its five items
    // Marks where the run's commands end, so that those of the undo can be compared alone.
    size_t made = progman.Commands().size();
    ASSERT_TRUE(JournalCloseForUndo());
    UndoOutcome outcome = UndoJournal((windowsDir + "\\" + kJournalFileName).c_str());
    EXPECT_TRUE(outcome.Complete());
    std::vector<std::string> commands = progman.Commands();
    std::vector<std::string> undone(commands.begin() + static_cast<std::ptrdiff_t>(made), commands.end());
    const std::string g = "ZEV ISDN";
    // The undo goes backwards: the item added last goes first and the group, made first, goes
    // last. Each item is undone by itself, so a ShowGroup precedes every DeleteItem instead of one
    // serving them all.
    EXPECT_EQ((std::vector<std::string>{Show(g, 1), Delete("R3 Beenden"), Show(g, 1), Delete("R3 Starten"), Show(g, 1),
                                        Delete("R3 Testprogramm"), Show(g, 1), Delete("R3 Liesmich"), Show(g, 1),
                                        Delete("R3 ISDN-Monitor"), "[DeleteGroup(\"ZEV ISDN\")]"}),
              undone);
    // The reset between tests does not cover the journal, so this test has to leave it clean
    // itself.
    JournalReset();
}

TEST(ProgramManagerGroup, AGroupNameWithAQuoteIsNeverSent)
{
    // The quote would end the name inside the command and run the rest as commands of its own.
    const std::string group = "ZEV\")][DeleteGroup(\"Zubeh\xF6r";
    std::string service = ProgmanStandIn::UniqueServiceName();
    ProgmanStandIn progman(service);
    Medium medium(WinNT351, kR3pci, service, group);
    ScriptedUser user;
    user.Answer(kIdNo);
    EXPECT_FALSE(AddProgramGroups(nullptr));
    // Nothing else in this run deletes a group, so the word in any command could only come from
    // the group's name.
    for (const std::string& command : progman.Commands()) EXPECT_EQ(std::string::npos, command.find("DeleteGroup")) << command;
    ASSERT_EQ(1u, user.Boxes().size());
    // Just the group is listed as missing, not its five items, unlike the run without a Program
    // Manager.
    EXPECT_EQ(QuestionText(group, group), user.Boxes()[0].text);
}

}  // namespace
