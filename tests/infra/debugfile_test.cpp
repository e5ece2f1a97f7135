#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "infra/debugfile.h"
#include "infra/environment.h"
#include "infra/msgboxseam.h"
#include "support/testutil.h"

using zevtest::ReadText;
using zevtest::ScratchDir;

namespace {

void FixedClock(CDebugFile::Clock* now) { *now = {9, 5, 7, 12, 24, 1998}; }

// Counts the stamps made: each opening or closing line asks the clock once.
int g_StampsMade = 0;
void CountingClock(CDebugFile::Clock* now)
{
    ++g_StampsMade;
    FixedClock(now);
}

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
            ASSERT_TRUE(log.Open(path.c_str(), true));
            log.PrintLine("%s", c.text);
            log.Print("|");
            log.Print("%s", c.text);  // Print writes unchanged
            log.Print("|");
        }
        std::string body = ReadText(path);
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
    EXPECT_NE(std::string::npos, ReadText(path).find("CCI GetFirstNewCtrl 3\n0x1a\nNULL\nNULL\nclosed"));
}

TEST_F(DebugFileTest, NothingIsWrittenOrCreatedWhileClosed)
{
    CDebugFile log;
    log.PrintLine("lost");
    log.Print("lost");
    log.PrintValue(1);
    EXPECT_FALSE(log.IsOpen());
    EXPECT_EQ(1, log.GetLastError());
}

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

TEST_F(DebugFileTest, APathThatDoesNotFitIsAnOpenErrorNeverAShorterName)
{
    // Cut to the 254 characters of the log's path, each of these would name a file that can be
    // created: name.log's first 254 characters, or "zev.lo" in the Windows directory.
    std::string fullPath = dir.File(std::string(255 - dir.Path().size(), 'n')) + ".log";
    std::string windowsDir = dir.File(std::string(247 - dir.Path().size(), 'w'));
    ASSERT_TRUE(CreateDirectoryA(windowsDir.c_str(), nullptr));
    struct Case { std::string windowsDir, name; bool rewrite; int error; std::string cut; } cases[] = {
        {"C:\\windows", fullPath, true, 3, fullPath.substr(0, 254)},
        {"C:\\windows", fullPath, false, 2, fullPath.substr(0, 254)},
        {windowsDir, "zev.log", true, 3, windowsDir + "\\zev.lo"},
        {windowsDir, "zev.log", false, 2, windowsDir + "\\zev.lo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + (c.rewrite ? " rewrite" : " append"));
        OverrideSystemDirectories(c.windowsDir.c_str(), "C:\\windows\\system32");
        CDebugFile log;
        EXPECT_FALSE(log.Open(c.name.c_str(), c.rewrite));
        EXPECT_EQ(c.error, log.GetLastError());
        EXPECT_FALSE(log.IsOpen());
        EXPECT_STREQ("", log.GetPath());
        EXPECT_FALSE(zevtest::PathExists(c.cut));
    }

    // 254 characters fit.
    CDebugFile log;
    EXPECT_TRUE(log.Open(fullPath.substr(0, 254).c_str(), true));
    EXPECT_EQ(fullPath.substr(0, 254), log.GetPath());
}

TEST_F(DebugFileTest, AnUnknownWindowsDirectoryIsAnOpenError)
{
    // The system's answer did not fit, or there was none: without a directory the log would
    // land in the current directory.
    char previous[MAX_PATH];
    GetCurrentDirectoryA(sizeof previous, previous);
    SetCurrentDirectoryA(dir.Path().c_str());
    OverrideSystemDirectories("", "");
    CDebugFile log;
    EXPECT_FALSE(log.Open("zev.log", true));
    SetCurrentDirectoryA(previous);
    EXPECT_EQ(3, log.GetLastError());
    EXPECT_FALSE(zevtest::PathExists(dir.File("zev.log")));
}

TEST_F(DebugFileTest, AWriteFailureRecordsError5AndSwitchesTheLogOffWithoutAClosingLine)
{
    // Wine's Z: drive is the Linux root: /dev/full opens like a file and refuses every byte
    // (no space left on the device). With auto flush the first entry fails; without it the
    // entry that overflows the stream's buffer does.
    struct Case { bool autoFlush; int entries; } cases[] = {{true, 1}, {false, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.autoFlush ? "auto flush" : "buffered");
        CDebugFile::SetClockSource(CountingClock);
        g_StampsMade = 0;
        CDebugFile log;
        ASSERT_TRUE(log.Open("Z:\\dev\\full", true));
        ASSERT_EQ(1, g_StampsMade);
        log.SetAutoFlush(c.autoFlush);
        int written = 0;
        while (log.IsOpen() && written < c.entries) {
            log.PrintLine("entry %d of a log that cannot take data", written);
            ++written;
        }
        EXPECT_FALSE(log.IsOpen());
        EXPECT_EQ(5, log.GetLastError());
        EXPECT_STREQ("Could not write file! Disk full?", CDebugFile::GetErrorText(log.GetLastError()));

        log.PrintLine("ignored");   // the log stays off: no new attempt, no other error
        log.Close();
        EXPECT_EQ(5, log.GetLastError());
        EXPECT_EQ(1, g_StampsMade);  // no closing line was made
    }
}

TEST_F(DebugFileTest, ShowErrorShowsTheTextOfTheLastError)
{
    zevtest::ScriptedUser user;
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
    EXPECT_EQ(0u, ReadText(path).find("before\nopened "));
}

}  // namespace
