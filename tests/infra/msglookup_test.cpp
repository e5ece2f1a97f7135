// The message lookup: a message's text from the table of the one controller info object, its
// placeholders filled from the setup configuration, and the texts of a failed lookup.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "infra/environment.h"
#include "infra/msglookup.h"
#include "infra/strtable.h"
#include "model/controllerinfo.h"
#include "support/testutil.h"
#include "tabletext.h"

using zevtest::CapturedLog;
using zevtest::ScratchDir;

namespace {

// The three insert sources differ, so that a message that takes the wrong one shows it.
std::string SetupIni(const std::string& extraLines = "")
{
    return "[Setup]\r\n"
           "OS=winnt\r\n"
           "Driver=sys\r\n"
           "CardType=R3pci\r\n"
           "ProgGroup=Group Name\r\n"
           "ManuClass=Class Name\r\n"
           "Sections=Files\r\n" +
           extraLines +
           "[Files]\r\n"
           "a.dll=,,,,,,,1\r\n";
}
const char kTitle[] = "Maker ISDN-Controller R3 PCI";  // 2020, then the type's display name

// A program directory with setup.ini and a message table of the required IDs, the maker name
// 2020 and the given english lines; the controller info object made from it as start-up does.
class MessageLookup : public ::testing::Test {
protected:
    void TearDown() override
    {
        delete g_ControllerList;
        g_ControllerList = nullptr;
        ReleaseStringRing();
        SetProgramDir(m_OldProgramDir.c_str());
    }
    void Open(const std::string& englishLines, const std::string& maker = "2020 \"Maker\"\r\n",
              const std::string& setupIni = SetupIni())
    {
        m_OldProgramDir = GetProgramDir();
        SetProgramDir(dir.Path().c_str());
        SetOsId(WinNT40);
        dir.Write("setup.ini", setupIni);
        dir.Write("ZEVstr.bin", zevtest::IndySection() + "[english]\r\n" + maker + englishLines);
        g_ControllerList = new CControllerInfo;
        ASSERT_FALSE(g_ControllerList->m_strTable->HasError()) << g_ControllerList->m_strTable->GetErrorText();
        ASSERT_TRUE(g_ControllerList->CIniInfo::GetInformation(dir.File("setup.ini").c_str()));
    }

    CapturedLog log;  // first: the message table keeps the log object for its life
    ScratchDir dir;

private:
    std::string m_OldProgramDir;
};

TEST_F(MessageLookup, InsertCodesTakeTitleGroupAndClass)
{
    Open("9101 \"[%s]\" 1\r\n"
         "9102 \"[%s]\" 2\r\n"
         "9103 \"[%s]\" 3\r\n"
         "9104 \"%s|%s|%s\" 3 1 2\r\n"
         "9105 \"%s, %s\" 2 4 3\r\n"
         "9106 \"plain\"\r\n");
    const struct { unsigned id; std::string text; } cases[] = {
        {9101, std::string("[") + kTitle + "]"},
        {9102, "[Group Name]"},
        {9103, "[Class Name]"},
        {9104, std::string("Class Name|") + kTitle + "|Group Name"},
        {9105, "Group Name, %s"},  // code 4 ends the filling
        {9106, "plain"},
        {2020, "Maker"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.text, GetStringByID(c.id));
    }
    EXPECT_TRUE(log.Contains("Falscher Index in GetStringByID() f\xfcr String-ID 9105!\n")) << log.Text();
}

TEST_F(MessageLookup, MainTextOfSetupIniIsTheTitle)
{
    Open("9101 \"[%s]\" 1\r\n", "2020 \"Maker\"\r\n", SetupIni("MainText=Main Title\r\n"));
    EXPECT_STREQ("[Main Title]", GetStringByID(9101));
}

TEST_F(MessageLookup, MissingIdGivesItsNumberAndIsLogged)
{
    Open("");
    EXPECT_STREQ("(string #9999 not found)", GetStringByID(9999));
    EXPECT_STREQ("(string #4294967295 not found)", GetStringByID(4294967295u));
    EXPECT_TRUE(log.Contains("\nGetStringByID()::pse==NULL!\n")) << log.Text();
}

TEST_F(MessageLookup, WithoutObjectOrTableTheTextSaysSo)
{
    Open("");
    CStringTable* table = g_ControllerList->m_strTable;
    g_ControllerList->m_strTable = nullptr;
    EXPECT_STREQ("FALSE==pre!", GetStringByID(2020));
    EXPECT_TRUE(log.Contains("\nGetStringByID()::g_ControllerList->m_strTable==NULL!\n")) << log.Text();
    g_ControllerList->m_strTable = table;

    CControllerInfo* info = g_ControllerList;
    g_ControllerList = nullptr;
    EXPECT_STREQ("FALSE==pre!", GetStringByID(2020));
    EXPECT_TRUE(log.Contains("\nGetStringByID()::g_ControllerList==NULL!\n")) << log.Text();
    g_ControllerList = info;
}

// The title asks for 2020; a table whose 2020 asks for the title again must not make the lookup
// run until the stack overflows. The 2020 inside the title is left empty, and the other inserts
// of the message keep their places.
TEST_F(MessageLookup, TitleThatRefersToItselfEndsAndIsLoggedOnce)
{
    Open("9101 \"[%s] in %s\" 1 2\r\n", "2020 \"%s\" 1\r\n");
    const std::string title = " ISDN-Controller R3 PCI";
    EXPECT_EQ("[" + title + "] in Group Name", GetStringByID(9101));
    EXPECT_EQ(title, GetStringByID(2020));
    EXPECT_EQ("[" + title + "] in Group Name", GetStringByID(9101));
    const std::string line = "GetStringByID()::String-ID 2020 braucht den Produkttitel, der gerade f\xfcr "
                             "String-ID 9101 gebildet wird: bleibt leer!\n";
    std::string text = log.Text();
    size_t first = text.find(line);
    ASSERT_NE(std::string::npos, first) << text;
    EXPECT_EQ(std::string::npos, text.find("Produkttitel", first + line.size()));  // once
}

// Inside the title, a message with the other insert codes is filled as usual: only the title
// itself cannot be had while it is built.
TEST_F(MessageLookup, TitleMayUseTheGroupAndTheClass)
{
    Open("9101 \"<%s>\" 1\r\n", "2020 \"%s/%s\" 3 2\r\n");
    EXPECT_STREQ("<Class Name/Group Name ISDN-Controller R3 PCI>", GetStringByID(9101));
    EXPECT_FALSE(log.Contains("Produkttitel")) << log.Text();
}

}  // namespace
