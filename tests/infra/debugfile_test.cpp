/*
 * Checks the log file class: what its print methods write, where the file is placed, and how
 * opening and its errors behave. The tests write into a scratch directory and read the file back
 * as text. A log adds an opening line and a closing line with the time, so the fixture puts in a
 * fixed clock to make them predictable. Where the whole content counts, the log lives in an inner
 * block, whose end closes the file before it is read.
 */
#include <gtest/gtest.h>

#include "infra/debugfile.h"
#include "infra/environment.h"
#include "support/testutil.h"

using zevtest::ReadText;
using zevtest::ScratchDir;

namespace {

// The order is hour, minute, second, month, day, year, as the expected "09:05:07 12/24/98" shows;
// the log pads with zeros and prints two digits of the year.
void FixedClock(CDebugFile::Clock* now) { *now = {9, 5, 7, 12, 24, 1998}; }

// The clock source is static and thus shared by all CDebugFile objects; TearDown takes the fixed
// one back so that it does not reach other tests.
class DebugFileTest : public ::testing::Test {
protected:
    void SetUp() override { CDebugFile::SetClockSource(FixedClock); }
    void TearDown() override { CDebugFile::SetClockSource(nullptr); }
    ScratchDir dir;
};

TEST_F(DebugFileTest, OpeningAndClosingLinesCarryTimeAndDate)
{
    {
        CDebugFile log;
        ASSERT_TRUE(log.Open(dir.File("t.log").c_str(), true));
        log.PrintLine("middle");
    }
    EXPECT_EQ("opened 09:05:07 12/24/98\nmiddle\nclosed 09:05:07 12/24/98\n", ReadText(dir.File("t.log")));
}

// PrintLine ends its text with a newline if none is there, while Print writes the text as it is.
// The bars mark where each output ends.
TEST_F(DebugFileTest, NewlineRuleOfPrintLine)
{
    struct Case { const char* text; const char* written; } cases[] = {
        {"abc\n  ", "abc\n"},    // blanks behind the final newline are dropped
        {"abc", "abc\n"},        // a newline is added
        {"", "\n"},              // an empty text is a lone newline
        {"a\tb \t", "a\tb \t\n"},// blanks without a newline before them stay
        {"x\n\n", "x\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CDebugFile::SetClockSource(FixedClock);
        std::string path = dir.File("n.log");
        {
            CDebugFile log;
            // With true, Open starts the file afresh, so the cases can share one name without
            // seeing each other's text.
            ASSERT_TRUE(log.Open(path.c_str(), true));
            log.PrintLine("%s", c.text);
            log.Print("|");
            log.Print("%s", c.text);  // Print writes unchanged
            log.Print("|");
        }
        std::string body = ReadText(path);
        // Cuts off the opening line, up to the first newline, and the closing line, from the last
        // "closed". For "abc\n  " this leaves "abc\n|abc\n  |".
        body = body.substr(body.find('\n') + 1);
        body = body.substr(0, body.rfind("closed"));
        EXPECT_EQ(std::string(c.written) + "|" + c.text + "|", body);
    }
}

TEST_F(DebugFileTest, PrintValueFinishesALineStartedByPrint)
{
    std::string path = dir.File("v.log");
    {
        CDebugFile log;
        ASSERT_TRUE(log.Open(path.c_str(), true));
        log.Print("CCI GetFirstNewCtrl ");
        log.PrintValue(3);
        log.PrintValue(26, "0x%x");
        log.Print(nullptr);
        log.PrintLine(nullptr);
    }
    // PrintValue writes a decimal number unless given a format (26 is 0x1a) and ends the line. A
    // null text becomes a NULL line of its own, even from Print, which otherwise adds no newline.
    EXPECT_NE(std::string::npos, ReadText(path).find("CCI GetFirstNewCtrl 3\n0x1a\nNULL\nNULL\nclosed"));
}

// Printing without an open file drops the text and leaves error 1.
TEST_F(DebugFileTest, NothingIsWrittenOrCreatedWhileClosed)
{
    CDebugFile log;
    log.PrintLine("lost");
    log.Print("lost");
    log.PrintValue(1);
    EXPECT_FALSE(log.IsOpen());
    EXPECT_EQ(1, log.GetLastError());
}

// Only a backslash makes a name a path: "sub/zev.log" has none and still goes below the Windows
// directory. A directory that already ends in a backslash, such as "C:\", gets no second one.
TEST_F(DebugFileTest, NameWithoutBackslashGoesIntoTheWindowsDirectory)
{
    struct Case { const char* windowsDir; const char* name; std::string expected; } cases[] = {
        {"C:\\WINNT", "zev.log", "C:\\WINNT\\zev.log"},
        {"C:\\", "zev.log", "C:\\zev.log"},
        {"C:\\WINNT", "sub/zev.log", "C:\\WINNT\\sub/zev.log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OverrideSystemDirectories(c.windowsDir, "C:\\WINNT\\system32");
        CDebugFile log;
        log.Open(c.name, true);   // may fail to create; the path is what counts
        EXPECT_EQ(c.expected, log.GetPath());
    }
}

TEST_F(DebugFileTest, FullPathIsUsedUnchanged)
{
    std::string path = dir.File("full.txt");
    CDebugFile log;
    ASSERT_TRUE(log.Open(path.c_str(), false));
    EXPECT_EQ(path, log.GetPath());
}

// While a file is open, Open returns true without looking at the name, so even a blank one, which
// otherwise fails, is accepted. To change files, the log must be closed first.
TEST_F(DebugFileTest, SecondOpenKeepsTheFirstFile)
{
    CDebugFile log;
    ASSERT_TRUE(log.Open(dir.File("first.log").c_str(), true));
    EXPECT_TRUE(log.Open(dir.File("second.log").c_str(), true));
    EXPECT_TRUE(log.Open("   ", true));  // a blank name while open: still true
    log.PrintLine("here");
    log.Close();
    EXPECT_NE(std::string::npos, ReadText(dir.File("first.log")).find("here"));
    EXPECT_FALSE(zevtest::PathExists(dir.File("second.log")));
}

// A blank name gives error 4. In a missing directory the error depends on the mode: 3 when the
// file was to be created, 2 when it was to be appended to. Code 0 has no text of its own.
TEST_F(DebugFileTest, OpenErrors)
{
    CDebugFile log;
    EXPECT_FALSE(log.Open(" \t", true));
    EXPECT_EQ(4, log.GetLastError());
    EXPECT_FALSE(log.Open(dir.File("missing\\dir\\x.log").c_str(), true));
    EXPECT_EQ(3, log.GetLastError());
    EXPECT_FALSE(log.Open(dir.File("missing\\dir\\x.log").c_str(), false));
    EXPECT_EQ(2, log.GetLastError());
    EXPECT_STREQ("Cannot open File to append!", CDebugFile::GetErrorText(2));
    EXPECT_STREQ("Unknown error code", CDebugFile::GetErrorText(0));
}

TEST_F(DebugFileTest, ShowErrorShowsTheTextOfTheLastError)
{
    zevtest::ScriptedUser user;
    // Queued first, since ShowError opens its message box during the call.
    user.Answer(kIdOk);
    CDebugFile log;
    log.Open("", true);
    log.ShowError();
    ASSERT_EQ(1u, user.Boxes().size());
    EXPECT_EQ("No filename specified!", user.Boxes()[0].text);
    EXPECT_EQ("ErrorMessage", user.Boxes()[0].caption);
}

TEST_F(DebugFileTest, AppendKeepsEarlierContent)
{
    std::string path = dir.File("a.log");
    zevtest::WriteFile(path, "before\n");
    {
        CDebugFile log;
        ASSERT_TRUE(log.Open(path.c_str(), false));
    }
    // Position 0 shows that the old text still starts the file and that the new opening line
    // follows it directly.
    EXPECT_EQ(0u, ReadText(path).find("before\nopened "));
}

}  // namespace
